// SPDX-License-Identifier: GPL-3.0-or-later
// The sample editor's pitch line below the form's controls, and the length label that grows
// with its text.
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <algorithm>

#include "common/errors.h"
#include "desktop/ui/tonvar_application.h"
#include "tracker/edit/sample_edits.h"
#include "tracker/ui/sample_editor_dialog.h"
#include "tracker/ui/sample_texts.h"

namespace tonvar::tracker {

namespace {

constexpr int kPitchLineTop = 144;
constexpr int kPitchLineHeight = 13;

}  // namespace

void SampleEditorDialog::CreatePitchLine() {
  // Room beside the text box for a five-digit length in the fonts at hand.
  const int lengthRight =
      lengthLabel->x() + lengthLabel->fontMetrics().horizontalAdvance("Len: 99999") + 4;
  setFixedSize(std::max(width(), lengthRight), kPitchLineTop + kPitchLineHeight + 5);
  pitchLabel = new QLabel(this);
  pitchLabel->setObjectName(QStringLiteral("PitchLabel"));
  pitchLabel->setGeometry(8, kPitchLineTop, width() - 16, kPitchLineHeight);
  // Connected after OnBitsChanged, so that the length label holds its new text already.
  connect(bitsEdit, &QPlainTextEdit::textChanged, this, [this] {
    ui::RunHandler([this] {
      FitLengthLabel();
      ShowPitch();
    });
  });
  connect(loopEdit, &QLineEdit::textChanged, this,
          [this] { ui::RunHandler([this] { ShowPitch(); }); });
}

void SampleEditorDialog::ShowPitch() {
  try {
    const SmpRec stored = CheckSampleEdit(BitsText(), loopEdit->text().toStdString());
    pitchLabel->setText(PitchText(stored.Data, stored.Loop, timing_));
  } catch (const Error& refusal) {
    pitchLabel->setText(
        QStringLiteral("Pitch: none (%1)").arg(QString::fromStdString(refusal.what())));
  }
}

void SampleEditorDialog::SetTiming(const TimingProfile& timing) {
  timing_ = timing;
  ShowPitch();
}

// The fonts here are wider than the form's: the label takes the width its text needs, from
// where the form puts it.
void SampleEditorDialog::FitLengthLabel() {
  lengthLabel->resize(lengthLabel->sizeHint().width(), lengthLabel->height());
}

}  // namespace tonvar::tracker
