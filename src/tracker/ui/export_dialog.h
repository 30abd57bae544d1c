// SPDX-License-Identifier: GPL-3.0-or-later
// "Export…": which tape image or audio file of the song to write, and where. The window asks
// through an interface that tests answer without a dialog, and writes what the answer names.
#pragma once

#include <QDialog>
#include <QString>
#include <filesystem>
#include <optional>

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
};

// The file suggested for an image of the module: beside it and named after it ("demo.tzx",
// "demo.tap", "demo-tape.wav", "demo.wav", the folder "demo-stems"); for a song without a
// file, "untitled..." in the working folder.
QString SuggestedExportFile(const std::filesystem::path& module, TapeExport kind);

class ExportQuestion {
 public:
  virtual ~ExportQuestion() = default;
  // The image and the file the user chose for the module's song at the named timing, or
  // nothing when the user cancelled.
  virtual std::optional<ExportChoice> AskExport(const std::filesystem::path& module,
                                                const QString& timing) = 0;
};

// The dialog: the three images, each with what it is for, the file with its suggested name,
// and the timing the window has.
class ExportDialog : public QDialog {
  Q_OBJECT

 public:
  explicit ExportDialog(QWidget* parent);

  // Sets the dialog up for the module at the timing: TZX chosen, its name suggested.
  void Offer(const std::filesystem::path& module, const QString& timing);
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
  QLabel* timingLabel;
  QPushButton* exportButton;
  QPushButton* cancelButton;

 private:
  TapeExport Kind() const;
  // A name the user has not changed follows the kind chosen.
  void OnKindChosen();
  void OnChooseClicked();

  std::filesystem::path module_;
  QString suggested_;
};

// Asks in the window's own export dialog.
class DialogExportQuestion final : public ExportQuestion {
 public:
  explicit DialogExportQuestion(ExportDialog* dialog) : dialog_(dialog) {}
  std::optional<ExportChoice> AskExport(const std::filesystem::path& module,
                                        const QString& timing) override;

 private:
  ExportDialog* dialog_;
};

}  // namespace tonvar::tracker
