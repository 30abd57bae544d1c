// SPDX-License-Identifier: GPL-3.0-or-later
// The sample editor: a modal dialog that edits the bit text and loop of one sample; the window
// stores what it returns.
#pragma once

#include <QDialog>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "desktop/ui/preview_player.h"
#include "tracker/live/live_feed.h"

#include "pulse/timing_profile.h"
#include "tracker/song/sample_bank.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace tonvar::tracker {

class SampleEditorDialog : public QDialog {
  Q_OBJECT

 public:
  explicit SampleEditorDialog(QWidget* parent);

  // Opens the editor on sample n (1..47) and waits. "Save" takes only an edit that the bank
  // can keep; otherwise it says why and the dialog stays open with the user's text. Returns
  // the sample saved, or nothing when the edit was cancelled.
  std::optional<SmpRec> AskSample(const SampleBank& bank, int n);

  // The bits as a sample holds them: a line break is CR LF, so it counts as two.
  std::string BitsText() const;

  // The timing the pitch line gives the pitch at: the song window's.
  void SetTiming(const TimingProfile& timing);
  // Where "play" sounds the sample being edited; beforePlay runs first (the window stops its
  // own sound there).
  void SetPlayer(ui::PreviewPlayer* player, std::function<void()> beforePlay);

  QPlainTextEdit* bitsEdit;
  QLabel* lengthLabel;
  QLineEdit* loopEdit;
  QPushButton* saveButton;
  QPushButton* cancelButton;
  // "play" / "stop": the text and loop being edited, looped as the palette auditions a stored
  // sample, heard as they are typed.
  QPushButton* playButton = nullptr;
  QLabel* noteLabel;
  // The pitch of what "Save" would store, live while the text and the loop are typed, or
  // why "Save" would refuse it.
  QLabel* pitchLabel = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void OnBitsChanged();
  void OnSaveClicked();
  void OnPlayClicked();
  // The audition's sample follows the text and the loop; an edit that cannot be stored is
  // silent.
  void HearEdit();
  void StopPlaying();
  // sample_editor_pitch.cpp
  void CreatePitchLine();
  void ShowPitch();
  void FitLengthLabel();

  SmpRec accepted_;
  TimingProfile timing_ = kPreviewTiming;
  ui::PreviewPlayer* player_ = nullptr;
  std::function<void()> beforePlay_;
  int sample_ = 0;
  // The audition's own song and bank: the window's bank with the edit in place of the sample.
  // What "play" sounds: the sample being edited on every row of the audition pattern.
  LiveState audition_;
  std::unique_ptr<LiveFeed> playing_;
};

}  // namespace tonvar::tracker
