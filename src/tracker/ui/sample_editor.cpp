#include "tracker/ui/sample_editor.h"

#include <QFontDatabase>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>

#include "common/ui/form_controls.h"
#include "common/ui/tonvar_application.h"
#include "tracker/edit/sample_edits.h"

namespace tonvar::tracker {

namespace {

// The memo reads a paste or a drop itself: plain text only, cleaned as a sample keeps it.
// Qt's own reader is never reached: in Qt 6.4 it takes the first offered format without
// asking whether there is one, and a clipboard whose program has ended offers none.
class SampleMemo final : public QPlainTextEdit {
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

TForm5::TForm5(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::MSWindowsFixedSizeDialogHint) {
  setObjectName(QStringLiteral("Form5"));
  setWindowTitle(QStringLiteral("Sample editor"));
  ui::SetFormFont(*this);
  setFixedSize(500, 146);
  move(218, 126);

  Memo1 = new SampleMemo(QStringLiteral("Memo1"), this);
  Memo1->setObjectName(QStringLiteral("Memo1"));
  Memo1->setGeometry(8, 8, 433, 113);
  // The system's own fixed-width family: a named one may be missing, and its stand-in
  // proportional.
  QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  mono.setPointSize(10);
  Memo1->setFont(mono);
  Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  Memo1->setWordWrapMode(QTextOption::WrapAnywhere);
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Memo1->setTabChangesFocus(true);

  Label1 = new QLabel(QStringLiteral("Len: "), this);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setGeometry(448, 8, 49, 13);

  Edit1 = new QLineEdit(QStringLiteral("Edit1"), this);
  Edit1->setObjectName(QStringLiteral("Edit1"));
  Edit1->setGeometry(448, 24, 49, 21);
  Edit1->setToolTip(QStringLiteral("Sample loop (set value from 0 to Len-1)"));

  // Neither button is a default: Enter does not save.
  Button1 = new QPushButton(QStringLiteral("Save"), this);
  Button1->setObjectName(QStringLiteral("Button1"));
  Button1->setGeometry(448, 80, 43, 17);
  Button1->setAutoDefault(false);
  Button2 = new QPushButton(QStringLiteral("Cancel"), this);
  Button2->setObjectName(QStringLiteral("Button2"));
  Button2->setGeometry(448, 104, 43, 17);
  Button2->setAutoDefault(false);

  Label2 = new QLabel(QStringLiteral("Note: for sample data use only 0 and 1!"), this);
  Label2->setObjectName(QStringLiteral("Label2"));
  Label2->setGeometry(8, 128, 433, 13);

  setTabOrder(Memo1, Button1);
  setTabOrder(Button1, Button2);
  setTabOrder(Button2, Edit1);

  for (QWidget* control : {static_cast<QWidget*>(Memo1), static_cast<QWidget*>(Button1),
                           static_cast<QWidget*>(Button2)})
    control->installEventFilter(this);
  connect(Memo1, &QPlainTextEdit::textChanged, this,
          [this] { ui::RunHandler([this] { Memo1Change(); }); });
  connect(Button1, &QPushButton::clicked, this,
          [this] { ui::RunHandler([this] { Button1Click(); }); });
  connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
  CreatePitchLine();
}

std::optional<SmpRec> TForm5::AskSample(const SampleBank& bank, int n) {
  const SmpRec& sample = bank[n];
  setWindowTitle(QStringLiteral("Sample: %1").arg(n));
  Memo1->setPlainText(QString::fromUtf8(sample.Data));
  Edit1->setText(QString::number(sample.Loop));
  Memo1->setFocus();
  if (exec() != QDialog::Accepted) return std::nullopt;
  return accepted_;
}

void TForm5::EditSample(SampleBank& bank, int n) {
  std::optional<SmpRec> edited = AskSample(bank, n);
  if (!edited) return;
  StoreSample(bank, n, std::move(*edited));
  SaveSamples(bank);
}

std::string TForm5::MemoText() const {
  return Memo1->toPlainText().replace(QLatin1Char('\n'), QLatin1String("\r\n")).toStdString();
}

// The length counts the bytes the samples file would hold.
void TForm5::Memo1Change() {
  Label1->setText(QStringLiteral("Len: %1").arg(MemoText().size()));
}

void TForm5::Button1Click() {
  accepted_ = CheckSampleEdit(MemoText(), Edit1->text().toStdString());
  accept();
}

// Memo1KeyPress: Escape in the memo or on either button cancels the edit.
bool TForm5::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
    reject();
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

// Escape anywhere else, in the loop field, does nothing.
void TForm5::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    event->ignore();
    return;
  }
  QDialog::keyPressEvent(event);
}

}  // namespace tonvar::tracker
