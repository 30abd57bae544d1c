// The sample editor: a modal dialog that edits the bit text and loop of one sample; the window
// stores what it returns.
#pragma once

#include <QDialog>
#include <optional>
#include <string>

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

  QPlainTextEdit* bitsEdit;
  QLabel* lengthLabel;
  QLineEdit* loopEdit;
  QPushButton* saveButton;
  QPushButton* cancelButton;
  QLabel* noteLabel;
  // The pitch of what "Save" would store, live while the text and the loop are typed, or
  // why "Save" would refuse it.
  QLabel* pitchLabel = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void OnBitsChanged();
  void OnSaveClicked();
  // sample_editor_pitch.cpp
  void CreatePitchLine();
  void ShowPitch();
  void FitLengthLabel();

  SmpRec accepted_;
  TimingProfile timing_ = kPreviewTiming;
};

}  // namespace tonvar::tracker
