// SPDX-License-Identifier: GPL-3.0-or-later
#include "tracker/ui/sample_editor_dialog.h"

#include <QFontDatabase>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>

#include "desktop/ui/form_controls.h"
#include "desktop/ui/tonvar_application.h"
#include "tracker/edit/sample_edits.h"

namespace tonvar::tracker {

namespace {

// The form's places: the main window at 192, 112 and the editor at 218, 126.
const QPoint kOffsetFromOwner(26, 14);

// The text box reads a paste or a drop itself: plain text only, cleaned as a sample keeps it.
// Qt's own reader is never reached: in Qt 6.4 it takes the first offered format without
// asking whether there is one, and a clipboard whose program has ended offers none.
class BitsEdit final : public QPlainTextEdit {
 public:
  using QPlainTextEdit::QPlainTextEdit;

 protected:
  bool canInsertFromMimeData(const QMimeData* source) const override {
    return source != nullptr && source->hasFormat(QStringLiteral("text/plain"));
  }
  void insertFromMimeData(const QMimeData* source) override {
    if (!canInsertFromMimeData(source)) return;
    ui::RunHandler([&] {
      insertPlainText(QString::fromStdString(CleanSampleText(source->text().toStdString())));
    });
  }
};

}  // namespace

SampleEditorDialog::SampleEditorDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::MSWindowsFixedSizeDialogHint) {
  setObjectName(QStringLiteral("Form5"));
  setWindowTitle(QStringLiteral("Sample editor"));
  ui::SetFormFont(*this);
  setFixedSize(500, 146);
  move(218, 126);

  bitsEdit = new BitsEdit(QStringLiteral("Memo1"), this);
  bitsEdit->setObjectName(QStringLiteral("Memo1"));
  bitsEdit->setGeometry(8, 8, 433, 113);
  // The system's own fixed-width family: a named one may be missing, and its stand-in
  // proportional.
  QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  mono.setPointSize(10);
  bitsEdit->setFont(mono);
  bitsEdit->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  bitsEdit->setWordWrapMode(QTextOption::WrapAnywhere);
  bitsEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  bitsEdit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  bitsEdit->setTabChangesFocus(true);

  lengthLabel = new QLabel(QStringLiteral("Len: "), this);
  lengthLabel->setObjectName(QStringLiteral("Label1"));
  lengthLabel->setGeometry(448, 8, 49, 13);

  loopEdit = new QLineEdit(QStringLiteral("Edit1"), this);
  loopEdit->setObjectName(QStringLiteral("Edit1"));
  loopEdit->setGeometry(448, 24, 49, 21);
  loopEdit->setToolTip(QStringLiteral("Sample loop (set value from 0 to Len-1)"));

  // Neither button is a default: Enter saves from the text and the loop through the event
  // filter, and on a button it does what the button does.
  saveButton = new QPushButton(QStringLiteral("Save"), this);
  saveButton->setObjectName(QStringLiteral("Button1"));
  saveButton->setGeometry(448, 80, 43, 17);
  saveButton->setAutoDefault(false);
  cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
  cancelButton->setObjectName(QStringLiteral("Button2"));
  cancelButton->setGeometry(448, 104, 43, 17);
  cancelButton->setAutoDefault(false);

  playButton = new QPushButton(QStringLiteral("play"), this);
  playButton->setObjectName(QStringLiteral("PlayButton"));
  playButton->setGeometry(448, 56, 43, 17);
  playButton->setAutoDefault(false);
  playButton->setToolTip(QStringLiteral("Play the sample as it is edited, looped"));
  playButton->setVisible(false);

  noteLabel = new QLabel(QStringLiteral("Note: for sample data use only 0 and 1!"), this);
  noteLabel->setObjectName(QStringLiteral("Label2"));
  noteLabel->setGeometry(8, 128, 433, 13);

  setTabOrder(bitsEdit, saveButton);
  setTabOrder(saveButton, cancelButton);
  setTabOrder(cancelButton, loopEdit);

  for (QWidget* control : {static_cast<QWidget*>(bitsEdit), static_cast<QWidget*>(loopEdit),
                           static_cast<QWidget*>(saveButton), static_cast<QWidget*>(cancelButton)})
    control->installEventFilter(this);
  connect(bitsEdit, &QPlainTextEdit::textChanged, this,
          [this] { ui::RunHandler([this] { OnBitsChanged(); }); });
  connect(saveButton, &QPushButton::clicked, this,
          [this] { ui::RunHandler([this] { OnSaveClicked(); }); });
  connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
  connect(playButton, &QPushButton::clicked, this,
          [this] { ui::RunHandler([this] { OnPlayClicked(); }); });
  connect(loopEdit, &QLineEdit::textChanged, this,
          [this] { ui::RunHandler([this] { HearEdit(); }); });
  CreatePitchLine();
}

std::optional<SmpRec> SampleEditorDialog::AskSample(const SampleBank& bank, int n) {
  const SmpRec& sample = bank[n];
  setWindowTitle(QStringLiteral("Sample: %1").arg(n));
  bitsEdit->setPlainText(QString::fromUtf8(sample.Data));
  loopEdit->setText(QString::number(sample.Loop));
  bitsEdit->setFocus();
  sample_ = n;
  audition_.bank = bank;
  // Where the form puts it beside the main window at its first place, wherever that is now.
  if (parentWidget()) move(parentWidget()->window()->pos() + kOffsetFromOwner);
  const int result = exec();
  StopPlaying();
  if (result != QDialog::Accepted) return std::nullopt;
  return accepted_;
}

std::string SampleEditorDialog::BitsText() const {
  return bitsEdit->toPlainText().replace(QLatin1Char('\n'), QLatin1String("\r\n")).toStdString();
}

// The length counts the bytes the samples file would hold.
void SampleEditorDialog::OnBitsChanged() {
  lengthLabel->setText(QStringLiteral("Len: %1").arg(BitsText().size()));
  HearEdit();
}

void SampleEditorDialog::SetPlayer(ui::PreviewPlayer* player, std::function<void()> beforePlay) {
  player_ = player;
  beforePlay_ = std::move(beforePlay);
  playButton->setVisible(player != nullptr);
}

// Sample n on channel 1 of the audition pattern, the others on sample 0, as the palette
// auditions a stored sample.
void SampleEditorDialog::OnPlayClicked() {
  if (playing_) {
    StopPlaying();
    return;
  }
  if (beforePlay_) beforePlay_();
  audition_.song = {};
  for (int row = 0; row < kRowsPerPattern; ++row)
    audition_.song.patterns.Cell(kAuditionPattern, 0, row) = static_cast<uint8_t>(sample_);
  HearEdit();
  playing_ =
      std::make_unique<LiveFeed>(LiveRenderer::Pattern(kAuditionPattern, ChannelSet{}, timing_),
                                 std::make_shared<const LiveState>(audition_));
  // No preview file is written for an edit not yet stored.
  player_->StartLive(QString(), *playing_);
  playButton->setText(QStringLiteral("stop"));
}

void SampleEditorDialog::HearEdit() {
  try {
    audition_.bank.samples[static_cast<size_t>(sample_)] =
        CheckSampleEdit(BitsText(), loopEdit->text().toStdString());
  } catch (const Error&) {
    audition_.bank.samples[static_cast<size_t>(sample_)] = {"0", 0};
  }
  if (playing_) playing_->Publish(std::make_shared<const LiveState>(audition_));
}

void SampleEditorDialog::StopPlaying() {
  if (!playing_) return;
  player_->Stop();
  playing_.reset();
  playButton->setText(QStringLiteral("play"));
}

void SampleEditorDialog::OnSaveClicked() {
  accepted_ = CheckSampleEdit(BitsText(), loopEdit->text().toStdString());
  accept();
}

// Escape in any control cancels the edit. Enter in the text or the loop stores it as "Save"
// does: a line break is nothing a sample can hold.
bool SampleEditorDialog::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
  const int key = static_cast<QKeyEvent*>(event)->key();
  if (key == Qt::Key_Escape) {
    reject();
    return true;
  }
  if ((key == Qt::Key_Return || key == Qt::Key_Enter) &&
      (watched == bitsEdit || watched == loopEdit)) {
    ui::RunHandler([this] { OnSaveClicked(); });
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace tonvar::tracker
