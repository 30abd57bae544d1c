// The sample editor's pitch line below the form's controls, and the length label that grows
// with its text.
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <algorithm>

#include "common/ui/tonvar_application.h"
#include "tracker/edit/sample_edits.h"
#include "tracker/ui/sample_editor.h"
#include "tracker/ui/sample_texts.h"

namespace tonvar::tracker {

namespace {

constexpr int kPitchLineTop = 144;
constexpr int kPitchLineHeight = 13;

}  // namespace

void TForm5::CreatePitchLine() {
  // Room beside the text box for a five-digit length in the fonts at hand.
  const int lengthRight = Label1->x() + Label1->fontMetrics().horizontalAdvance("Len: 99999") + 4;
  setFixedSize(std::max(width(), lengthRight), kPitchLineTop + kPitchLineHeight + 5);
  PitchLabel = new QLabel(this);
  PitchLabel->setObjectName(QStringLiteral("PitchLabel"));
  PitchLabel->setGeometry(8, kPitchLineTop, width() - 16, kPitchLineHeight);
  // Connected after Memo1Change, so that the length label holds its new text already.
  connect(Memo1, &QPlainTextEdit::textChanged, this, [this] {
    ui::RunHandler([this] {
      FitLengthLabel();
      ShowPitch();
    });
  });
  connect(Edit1, &QLineEdit::textChanged, this,
          [this] { ui::RunHandler([this] { ShowPitch(); }); });
}

void TForm5::ShowPitch() {
  const std::optional<int32_t> loop = TypedLoop(Edit1->text().toStdString());
  PitchLabel->setText(loop ? PitchText(MemoText(), *loop)
                           : QStringLiteral("Pitch: none (the loop is not a number)"));
}

// The fonts here are wider than the form's: the label takes the width its text needs, from
// where the form puts it.
void TForm5::FitLengthLabel() {
  Label1->resize(Label1->sizeHint().width(), Label1->height());
}

}  // namespace tonvar::tracker
