// The sample editor: what it shows when opened, what "Save" stores and writes, the edits it
// refuses with the reason while staying open, and the keys that close it.
#include <QClipboard>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

#include "common/errors.h"
#include "tracker/ui/sample_editor.h"
#include "tracker/ui/tracker_ui_support.h"

namespace tonvar::tracker {
namespace {

using tonvar::testing::ReadText;
using tonvar::testing::TempDir;
using tonvar::testing::WriteBytes;
using namespace tonvar::tracker::testing;

SampleBank Bank() {
  SampleBank bank;
  ParseSamples(bank, BankText());
  return bank;
}

// Opens sample n, then lets edit act on the open dialog.
void Edit(TForm5& editor, SampleBank& bank, int n, std::function<void(TForm5*)> edit) {
  WhenModal<TForm5>(std::move(edit));
  editor.EditSample(bank, n);
}

}  // namespace

class SampleEditorTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { unexpected_.Start(); }
  void cleanup() { unexpected_.Check(); }

  void openingShowsTheSample() {
    TempDir dir;
    // As on a system where a named fixed-width family stands for a proportional one: an
    // installed family, not an alias that the system resolves itself.
    QString proportional;
    for (const QString& family : QFontDatabase::families())
      if (!QFontDatabase::isFixedPitch(family) && QFontInfo(QFont(family)).family() == family)
        proportional = family;
    QVERIFY(!proportional.isEmpty());
    QFont::insertSubstitution("Courier New", proportional);
    const auto restore = qScopeGuard([] { QFont::removeSubstitutions("Courier New"); });
    TForm5 editor(nullptr);
    QCOMPARE(editor.windowTitle(), QString("Sample editor"));
    // The form's 146 and the pitch line; at least the form's width, more where the fonts are
    // wide.
    QCOMPARE(editor.height(), 162);
    QVERIFY(editor.width() >= 500);
    QVERIFY(!(editor.windowFlags() & Qt::WindowCloseButtonHint));
    QVERIFY(!editor.Button1->autoDefault() && !editor.Button1->isDefault());
    QVERIFY(QFontInfo(editor.Memo1->font()).fixedPitch());
    SampleBank bank = Bank();
    bank[5].Loop = 2;
    QString title, text, length, loop;
    Edit(editor, bank, 5, [&](TForm5* e) {
      title = e->windowTitle();
      text = e->Memo1->toPlainText();
      length = e->Label1->text();
      loop = e->Edit1->text();
      QTest::keyClick(e->Memo1, Qt::Key_End);
      QTest::keyClick(e->Memo1, Qt::Key_Return);
      length += " / " + e->Label1->text();
      QTest::keyClicks(e->Memo1, "01");
      length += " / " + e->Label1->text();
      Click(e->Button2);
    });
    QCOMPARE(title, QString("Sample: 5"));
    QCOMPARE(text, QString("1100"));
    QCOMPARE(length, QString("Len: 4 / Len: 6 / Len: 8"));  // a line break counts as two
    QCOMPARE(loop, QString("2"));
    QVERIFY(!std::filesystem::exists("samples"));

    // The cancelled text is gone at the next opening.
    Edit(editor, bank, 5, [&](TForm5* e) {
      text = e->Memo1->toPlainText();
      Click(e->Button2);
    });
    QCOMPARE(text, QString("1100"));
  }

  // Which edits the bank can keep is the edit library's table; here the dialog's part: the
  // memo's line breaks, the stored line, and staying open with the reason.
  void saveStoresOnlyWhatTheBankCanKeep_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("loop");
    QTest::addColumn<QString>("refusal");  // empty when the edit is stored
    QTest::addColumn<int>("storedLoop");
    QTest::newRow("loop on the last bit") << "1100"
                                          << "3"
                                          << "" << 3;
    QTest::newRow("loop at the start") << "1100"
                                       << "$0"
                                       << "" << 0;
    QTest::newRow("loop past the end") << "1100"
                                       << "4"
                                       << "The loop must lie from 0 to Len-1 (0 to 3)" << 0;
    QTest::newRow("loop is no number") << "1100"
                                       << "abc"
                                       << "'abc' is not a valid integer value" << 0;
    const QString noBreak =
        "A sample cannot hold a comma or a line break: the samples file keeps one sample per "
        "line, with its loop behind a comma";
    QTest::newRow("line break") << "11\n00"
                                << "1" << noBreak << 0;
  }
  void saveStoresOnlyWhatTheBankCanKeep() {
    QFETCH(QString, text);
    QFETCH(QString, loop);
    QFETCH(QString, refusal);
    QFETCH(int, storedLoop);
    TempDir dir;
    Reports reports;
    TForm5 editor(nullptr);
    SampleBank bank = Bank();
    const SmpRec before = bank[7];
    bool stayedOpen = false;
    QString shownText;
    Edit(editor, bank, 7, [&](TForm5* e) {
      e->Memo1->setPlainText(text);
      e->Edit1->setText(loop);
      Click(e->Button1);
      stayedOpen = e->isVisible();
      shownText = e->Memo1->toPlainText();
      if (stayedOpen) Click(e->Button2);
    });
    if (refusal.isEmpty()) {
      QVERIFY(reports.messages.isEmpty());
      QVERIFY(!stayedOpen);
      // Only the bits are stored, without the blanks around them.
      const QString bits = text.trimmed();
      QCOMPARE(bank[7].Data, bits.toStdString());
      QCOMPARE(bank[7].Loop, storedLoop);
      // The whole bank is written, this sample's line with its loop unless that is its end.
      QStringList lines = QString::fromStdString(ReadText("samples")).split("\r\n");
      QCOMPARE(lines.size(), 49);
      const bool loopAtEnd = storedLoop == bits.size() - 1;
      QCOMPARE(lines[7], loopAtEnd ? bits : bits + "," + QString::number(storedLoop));
      lines[7] = QString::fromStdString(BankText()).split("\r\n")[7];
      QCOMPARE(lines.join("\r\n"), QString::fromStdString(BankText()));
    } else {
      QCOMPARE(reports.messages, QStringList{refusal});
      QVERIFY(stayedOpen);
      QCOMPARE(shownText, QString(text).replace('\r', '\n'));
      QCOMPARE(bank[7].Data, before.Data);
      QCOMPARE(bank[7].Loop, before.Loop);
      QVERIFY(!std::filesystem::exists("samples"));
    }
  }

  // What another program puts on the clipboard: only its plain text is pasted, cleaned like
  // a typed text; anything else leaves the memo as it was.
  void pasteTakesCleanPlainTextOnly_data() {
    QTest::addColumn<QString>("plain");  // null: no text/plain on the clipboard
    QTest::addColumn<bool>("withForeignData");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("indented loop beside rich text and an image") << "   011\n"
                                                                 << true << "011"
                                                                 << "";
    // What the clipboard offers when the program that copied has ended.
    QTest::newRow("no format at all") << QString() << false << "1100"
                                      << "";
    QTest::newRow("rich text and an image alone") << QString() << true << "1100"
                                                  << "";
    QTest::newRow("letter in the text") << "  01x1" << false << "1100"
                                        << "A sample holds only 0 and 1, not \"x\"";
    QTest::newRow("comma and loop") << "011,3" << false << "1100"
                                    << "A sample cannot hold a comma or a line break: the "
                                       "samples file keeps one sample per line, with its loop "
                                       "behind a comma";
  }
  void pasteTakesCleanPlainTextOnly() {
    QFETCH(QString, plain);
    QFETCH(bool, withForeignData);
    QFETCH(QString, shown);
    QFETCH(QString, refusal);
    TempDir dir;
    Reports reports;
    TForm5 editor(nullptr);
    SampleBank bank = Bank();
    QString text, length;
    Edit(editor, bank, 5, [&](TForm5* e) {
      auto* data = new QMimeData;
      if (withForeignData) {
        data->setHtml("<p style='color:red'><b>1111</b><img src='x.png'></p>");
        QImage image(4, 4, QImage::Format_ARGB32);
        image.fill(Qt::red);
        data->setImageData(image);
        data->setData("application/x-qrichtext", QByteArray("\xff\x00\xfe", 3));
        data->setData("application/octet-stream", QByteArray(64, '\xa5'));
      }
      if (!plain.isNull()) data->setText(plain);
      QGuiApplication::clipboard()->setMimeData(data);
      QTest::keyClick(e->Memo1, Qt::Key_A, Qt::ControlModifier);
      QTest::keyClick(e->Memo1, Qt::Key_V, Qt::ControlModifier);
      text = e->Memo1->toPlainText();
      length = e->Label1->text();
      Click(e->Button2);
    });
    QGuiApplication::clipboard()->clear();
    QCOMPARE(text, shown);
    QCOMPARE(length, "Len: " + QString::number(shown.size()));
    QCOMPARE(reports.messages, refusal.isEmpty() ? QStringList() : QStringList{refusal});
  }

  void escapeCancelsFromTheMemoAndTheButtonsOnly() {
    TempDir dir;
    TForm5 editor(nullptr);
    SampleBank bank = Bank();
    for (int focus = 0; focus < 3; ++focus) {
      bool closedByEscape = false;
      Edit(editor, bank, 5, [&](TForm5* e) {
        e->Memo1->setPlainText("1");
        e->Edit1->setText("0");
        QWidget* target = focus == 0   ? static_cast<QWidget*>(e->Memo1)
                          : focus == 1 ? e->Button1
                                       : e->Button2;
        QTest::keyClick(target, Qt::Key_Escape);
        closedByEscape = !e->isVisible();
        if (!closedByEscape) Click(e->Button2);
      });
      QVERIFY2(closedByEscape, qPrintable(QString::number(focus)));
      QCOMPARE(bank[5].Data, std::string("1100"));
    }
    bool open = false;
    Edit(editor, bank, 5, [&](TForm5* e) {
      QTest::keyClick(e->Edit1, Qt::Key_Escape);
      QTest::keyClick(e->Edit1, Qt::Key_Return);
      QTest::keyClick(e->Memo1, Qt::Key_Return);
      open = e->isVisible();
      Click(e->Button2);
    });
    QVERIFY(open);
  }

  void bankFileErrorIsReportedAfterTheSampleChanged() {
    TempDir dir;
    std::filesystem::create_directory("samples");
    TForm5 editor(nullptr);
    SampleBank bank = Bank();
    bool failed = false;
    try {
      Edit(editor, bank, 3, [](TForm5* e) {
        e->Memo1->setPlainText("10");
        e->Edit1->setText("1");
        Click(e->Button1);
      });
    } catch (const InOutError&) {
      failed = true;
    }
    QVERIFY(failed);
    QCOMPARE(bank[3].Data, std::string("10"));
  }

 private:
  UnexpectedReports unexpected_;
  static void Click(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
};

}  // namespace tonvar::tracker

int main(int argc, char** argv) {
  tonvar::ui::TonvarApplication app(argc, argv, QStringLiteral("Tonvar Tracker"));
  tonvar::tracker::SampleEditorTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "sample_editor_test.moc"
