// SPDX-License-Identifier: GPL-3.0-or-later
// "Export…": which tape image or audio file of the song to write, where, and from which entry.
// The window asks through an interface that tests answer without a dialog, and writes what the
// answer names.
#pragma once

#include <QDialog>
#include <QString>
#include <filesystem>
#include <optional>

#include "pulse/timing_profile.h"
#include "tracker/engine/engine_operations.h"

class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QSpinBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace tonvar::tracker {

// The audio to share is WAV, or FLAC for a ".flac" name; stems go into a folder.
enum class TapeExport { kTzx, kTap, kTapeWav, kAudio, kStems };

struct ExportChoice {
  TapeExport kind;
  QString path;
  int loops = 1;  // the audio: how many times the song plays, then the fade
  double fadeSeconds = 0;
  // The whole song unless the musician chose to start at the selected entry.
  bool fromSelected = false;
};

// What the dialog is asked about: the module the files are named after, the window's timing,
// and the order list with how long it plays whole and from the selected entry.
struct ExportOffer {
  std::filesystem::path module;
  QString timing;
  int entries = 0;
  std::optional<int> selected;  // the selected entry, from 0; nothing when none is
  // Seconds at the timing; nothing when the song cannot be rendered (an entry naming no
  // pattern), which the export itself then reports.
  std::optional<double> wholeSeconds;
  std::optional<double> selectedSeconds;
};

// The offer for the song in state: its length worked out from the first and from the selected
// entry at the timing.
ExportOffer OfferOf(const TrackerState& state, const std::filesystem::path& module,
                    const TimingProfile& timing, const QString& timingName,
                    std::optional<int> selected);

// The entries from first (counted from 0) to the end of a list of `entries`, counted from 1 as
// the musician counts them: "entries 4–8 of 8", or "entry 8 of 8".
QString EntryRangeText(int first, int entries);

// The file suggested for an image of the module: beside it and named after it ("demo.tzx",
// "demo.tap", "demo-tape.wav", "demo.wav", the folder "demo-stems"); for a song without a
// file, "untitled..." in the working folder.
QString SuggestedExportFile(const std::filesystem::path& module, TapeExport kind);

class ExportQuestion {
 public:
  virtual ~ExportQuestion() = default;
  // The image, the file and the range the user chose for the offered song, or nothing when the
  // user cancelled.
  virtual std::optional<ExportChoice> AskExport(const ExportOffer& offer) = 0;
};

// The dialog: the images and the audio, each with what it is for, the file with its suggested
// name, the range of entries it writes with how long they play, and the timing the window has.
class ExportDialog : public QDialog {
  Q_OBJECT

 public:
  explicit ExportDialog(QWidget* parent);

  // Sets the dialog up for the offer: TZX chosen, its name suggested, the whole song.
  void Offer(const ExportOffer& offer);
  ExportChoice Choice() const;

  QRadioButton* tzxButton;
  QRadioButton* tapButton;
  QRadioButton* tapeWavButton;
  QRadioButton* audioButton;
  QRadioButton* stemsButton;
  QSpinBox* loopsBox;
  QDoubleSpinBox* fadeBox;
  QLineEdit* fileEdit;
  QPushButton* chooseButton;
  // The entries the export writes and how long they play: "entries 1–8 of 8, 11.84 s".
  QLabel* rangeLabel;
  QCheckBox* fromSelectedBox;
  QLabel* timingLabel;
  QPushButton* exportButton;
  QPushButton* cancelButton;

 private:
  TapeExport Kind() const;
  // A name the user has not changed follows the kind chosen.
  void OnKindChosen();
  void OnChooseClicked();
  void ShowRange();

  ExportOffer offer_;
  QString suggested_;
};

// Asks in the window's own export dialog.
class DialogExportQuestion final : public ExportQuestion {
 public:
  explicit DialogExportQuestion(ExportDialog* dialog) : dialog_(dialog) {}
  std::optional<ExportChoice> AskExport(const ExportOffer& offer) override;

 private:
  ExportDialog* dialog_;
};

}  // namespace tonvar::tracker
