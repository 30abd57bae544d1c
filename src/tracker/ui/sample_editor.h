// The sample editor: a modal dialog that edits the bit text and loop of one sample and, when
// saved, writes the whole bank back to its file.
#pragma once

#include <QDialog>
#include <optional>
#include <string>

#include "tracker/song/sample_bank.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace tonvar::tracker {

class TForm5 : public QDialog {
  Q_OBJECT

 public:
  explicit TForm5(QWidget* parent);

  // Opens the editor on sample n (1..47) and waits. "Save" takes only an edit that the bank
  // can keep; otherwise it says why and the dialog stays open with the user's text. Returns
  // the sample saved, or nothing when the edit was cancelled.
  std::optional<SmpRec> AskSample(const SampleBank& bank, int n);
  // AskSample, then stores the sample and writes the whole bank.
  void EditSample(SampleBank& bank, int n);

  // The memo's text as a sample holds it: a line break is CR LF, so it counts as two.
  std::string MemoText() const;

  QPlainTextEdit* Memo1;
  QLabel* Label1;
  QLineEdit* Edit1;
  QPushButton* Button1;
  QPushButton* Button2;
  QLabel* Label2;
  // The loop's pitch, live while the text and the loop are typed.
  QLabel* PitchLabel = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void Memo1Change();
  void Button1Click();
  // sample_editor_pitch.cpp
  void CreatePitchLine();
  void ShowPitch();
  void FitLengthLabel();

  SmpRec accepted_;
};

}  // namespace tonvar::tracker
