// SPDX-License-Identifier: GPL-3.0-or-later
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
#include "tracker/document/tracker_document.h"
#include "tracker/ui/sample_editor_dialog.h"
#include "tracker/ui/sample_texts.h"
#include "tracker/ui/tracker_ui_support.h"

namespace tonvar::tracker {
namespace {

using tonvar::testing::ReadText;
using tonvar::testing::TempDir;
using tonvar::testing::WriteBytes;
using namespace tonvar::tracker::testing;

// A document holding the test's bank; its file is written only when an edit is stored.
struct Document {
  Document() { ParseSamples(document.State().bank, BankText()); }
  TrackerDocument document;
  SampleBank& bank() { return document.State().bank; }
};

// Opens sample n, lets edit act on the open dialog, and stores what it returns as the window
// does.
void Edit(SampleEditorDialog& editor, Document& d, int n,
          std::function<void(SampleEditorDialog*)> edit) {
  WhenModal<SampleEditorDialog>(std::move(edit));
  if (std::optional<SmpRec> edited = editor.AskSample(d.bank(), n))
    d.document.StoreSample(n, std::move(*edited));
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
    SampleEditorDialog editor(nullptr);
    QCOMPARE(editor.windowTitle(), QString("Sample editor"));
    // The form's 146 and the pitch line; at least the form's width, more where the fonts are
    // wide.
    QCOMPARE(editor.height(), 162);
    QVERIFY(editor.width() >= 500);
    QVERIFY(!(editor.windowFlags() & Qt::WindowCloseButtonHint));
    QVERIFY(!editor.saveButton->autoDefault() && !editor.saveButton->isDefault());
    QVERIFY(QFontInfo(editor.bitsEdit->font()).fixedPitch());
    Document d;
    d.bank()[5].Loop = 2;
    QString title, text, length, loop;
    Edit(editor, d, 5, [&](SampleEditorDialog* e) {
      title = e->windowTitle();
      text = e->bitsEdit->toPlainText();
      length = e->lengthLabel->text();
      loop = e->loopEdit->text();
      QTest::keyClick(e->bitsEdit, Qt::Key_End);
      QTest::keyClicks(e->bitsEdit, "01");
      length += " / " + e->lengthLabel->text();
      Click(e->cancelButton);
    });
    QCOMPARE(title, QString("Sample: 5"));
    QCOMPARE(text, QString("1100"));
    QCOMPARE(length, QString("Len: 4 / Len: 6"));
    QCOMPARE(loop, QString("2"));
    QVERIFY(!std::filesystem::exists("samples"));

    // The cancelled text is gone at the next opening.
    Edit(editor, d, 5, [&](SampleEditorDialog* e) {
      text = e->bitsEdit->toPlainText();
      Click(e->cancelButton);
    });
    QCOMPARE(text, QString("1100"));
  }

  // Which edits the bank can keep is the edit library's table; here the dialog's part: the
  // text's line breaks, the stored line, and staying open with the reason.
  // Stored with "Save" or with Enter in the text or the loop. The pitch line shows the pitch of
  // what would be stored (empty: PitchText of the stored sample) or why nothing would be.
  void saveStoresOnlyWhatTheBankCanKeep_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("loop");
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("refusal");  // empty when the edit is stored
    QTest::addColumn<int>("storedLoop");
    QTest::addColumn<QString>("pitch");
    const QString oneValue = "Pitch: none (the loop repeats one bit value)";
    QTest::newRow("loop on the last bit") << "1100"
                                          << "3"
                                          << "Save"
                                          << "" << 3 << oneValue;
    QTest::newRow("loop at the start") << "1100"
                                       << "$0"
                                       << "Save"
                                       << "" << 0 << "";
    QTest::newRow("Enter in the text") << "1100"
                                       << "0"
                                       << "text"
                                       << "" << 0 << "";
    QTest::newRow("Enter in the loop, blanks around the bits") << " 10100 "
                                                               << "1"
                                                               << "loop"
                                                               << "" << 1 << "";
    const QString pastEnd = "The loop must lie from 0 to Len-1 (0 to 3)";
    QTest::newRow("loop past the end") << "1100"
                                       << "4"
                                       << "Save" << pastEnd << 0 << "Pitch: none (" + pastEnd + ")";
    QTest::newRow("loop past the end, Enter")
        << "1100"
        << "4"
        << "loop" << pastEnd << 0 << "Pitch: none (" + pastEnd + ")";
    QTest::newRow("loop is no number") << "1100"
                                       << "abc"
                                       << "Save"
                                       << "'abc' is not a valid integer value" << 0
                                       << "Pitch: none ('abc' is not a valid integer value)";
    const QString noBreak =
        "A sample cannot hold a comma or a line break: the samples file keeps one sample per "
        "line, with its loop behind a comma";
    // Its two characters once read as two 0 bits of a pitch that could never be stored.
    QTest::newRow("line break") << "11\n00"
                                << "1"
                                << "Save" << noBreak << 0 << "Pitch: none (" + noBreak + ")";
    QTest::newRow("another character") << "11a0"
                                       << "0"
                                       << "text"
                                       << "A sample holds only 0 and 1, not \"a\"" << 0
                                       << "Pitch: none (A sample holds only 0 and 1, not \"a\")";
  }
  void saveStoresOnlyWhatTheBankCanKeep() {
    QFETCH(QString, text);
    QFETCH(QString, loop);
    QFETCH(QString, how);
    QFETCH(QString, refusal);
    QFETCH(int, storedLoop);
    QFETCH(QString, pitch);
    TempDir dir;
    Reports reports;
    SampleEditorDialog editor(nullptr);
    Document d;
    const SmpRec before = d.bank()[7];
    bool stayedOpen = false;
    QString shownText, pitchLine;
    Edit(editor, d, 7, [&](SampleEditorDialog* e) {
      e->bitsEdit->setPlainText(text);
      e->loopEdit->setText(loop);
      pitchLine = e->pitchLabel->text();
      if (how == "Save")
        Click(e->saveButton);
      else
        QTest::keyClick(how == "text" ? static_cast<QWidget*>(e->bitsEdit) : e->loopEdit,
                        how == "text" ? Qt::Key_Return : Qt::Key_Enter);
      stayedOpen = e->isVisible();
      shownText = e->bitsEdit->toPlainText();
      if (stayedOpen) Click(e->cancelButton);
    });
    const QString bits = text.trimmed();
    QCOMPARE(pitchLine, pitch.isEmpty() ? PitchText(bits.toStdString(), storedLoop) : pitch);
    if (refusal.isEmpty()) {
      QVERIFY(reports.messages.isEmpty());
      QVERIFY(!stayedOpen);
      // Only the bits are stored, without the blanks around them.
      QCOMPARE(d.bank()[7].Data, bits.toStdString());
      QCOMPARE(d.bank()[7].Loop, storedLoop);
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
      QCOMPARE(d.bank()[7].Data, before.Data);
      QCOMPARE(d.bank()[7].Loop, before.Loop);
      QVERIFY(!std::filesystem::exists("samples"));
    }
  }

  // What another program puts on the clipboard: only its plain text is pasted, cleaned like
  // a typed text; anything else leaves the text box as it was.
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
    SampleEditorDialog editor(nullptr);
    Document d;
    QString text, length;
    Edit(editor, d, 5, [&](SampleEditorDialog* e) {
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
      QTest::keyClick(e->bitsEdit, Qt::Key_A, Qt::ControlModifier);
      QTest::keyClick(e->bitsEdit, Qt::Key_V, Qt::ControlModifier);
      text = e->bitsEdit->toPlainText();
      length = e->lengthLabel->text();
      Click(e->cancelButton);
    });
    QGuiApplication::clipboard()->clear();
    QCOMPARE(text, shown);
    QCOMPARE(length, "Len: " + QString::number(shown.size()));
    QCOMPARE(reports.messages, refusal.isEmpty() ? QStringList() : QStringList{refusal});
  }

  void escapeCancelsFromEveryControl() {
    TempDir dir;
    SampleEditorDialog editor(nullptr);
    Document d;
    for (int focus = 0; focus < 4; ++focus) {
      bool closedByEscape = false;
      Edit(editor, d, 5, [&](SampleEditorDialog* e) {
        e->bitsEdit->setPlainText("1");
        e->loopEdit->setText("0");
        QWidget* const targets[] = {e->bitsEdit, e->loopEdit, e->saveButton, e->cancelButton};
        QTest::keyClick(targets[focus], Qt::Key_Escape);
        closedByEscape = !e->isVisible();
        if (!closedByEscape) Click(e->cancelButton);
      });
      QVERIFY2(closedByEscape, qPrintable(QString::number(focus)));
      QCOMPARE(d.bank()[5].Data, std::string("1100"));
    }
  }

  // Over the window it edits for, at the form's distance, wherever that window has gone.
  void opensOverItsWindow() {
    TempDir dir;
    QWidget owner;
    owner.move(400, 300);
    owner.resize(200, 100);
    owner.show();
    SampleEditorDialog editor(&owner);
    Document d;
    QPoint at;
    Edit(editor, d, 5, [&](SampleEditorDialog* e) {
      at = e->pos();
      Click(e->cancelButton);
    });
    QCOMPARE(at, owner.pos() + QPoint(26, 14));
  }

  void bankFileErrorIsReportedAfterTheSampleChanged() {
    TempDir dir;
    std::filesystem::create_directory("samples");
    SampleEditorDialog editor(nullptr);
    Document d;
    bool failed = false;
    try {
      Edit(editor, d, 3, [](SampleEditorDialog* e) {
        e->bitsEdit->setPlainText("10");
        e->loopEdit->setText("1");
        Click(e->saveButton);
      });
    } catch (const InOutError&) {
      failed = true;
    }
    QVERIFY(failed);
    QCOMPARE(d.bank()[3].Data, std::string("10"));
  }

  // "play" sounds the text being edited, looped, as it is typed and before it is stored; the
  // window's own sound is stopped first, and closing the editor stops it.
  void playSoundsTheEditAsItIsTyped() {
    TempDir dir;
    SampleEditorDialog editor(nullptr);
    FakePlayer player;
    int windowStops = 0;
    editor.SetPlayer(&player, [&] { ++windowStops; });
    Document d;
    const std::string stored = d.bank()[7].Data;
    // Pulses of 41 samples are 1 bits, of 21 are 0 bits; the rest of a row may follow a change.
    const auto bitsFrom = [&](size_t from) {
      std::string bits;
      size_t i = from;
      while (i < player.handed.size() && player.handed[i] != 0) ++i;
      while (i < player.handed.size()) {
        const size_t start = i;
        while (i < player.handed.size() && player.handed[i] == 0) ++i;
        while (i < player.handed.size() && player.handed[i] != 0) ++i;
        if (i < player.handed.size()) bits += i - start == 41 ? '1' : i - start == 21 ? '0' : '?';
      }
      return bits;
    };
    std::string whileOnes, afterZero;
    bool stoppedAtClose = false;
    WhenModal<SampleEditorDialog>([&](SampleEditorDialog* e) {
      e->bitsEdit->setPlainText("1");
      e->loopEdit->setText("0");
      QTest::mouseClick(e->playButton, Qt::LeftButton);
      QCOMPARE(e->playButton->text(), QString("stop"));
      player.PlayTo(200'000);
      whileOnes = bitsFrom(0);
      e->bitsEdit->setPlainText("0");
      const size_t changed = player.handed.size() + 4000;  // a row at tempo 0 and a margin
      player.PlayTo(400'000);
      afterZero = bitsFrom(changed);
      QTest::mouseClick(e->cancelButton, Qt::LeftButton);
    });
    QVERIFY(!editor.AskSample(d.bank(), 7));
    stoppedAtClose = !player.live && player.Names().back() == "stop";
    QCOMPARE(windowStops, 1);
    QVERIFY(whileOnes.size() > 100);
    QCOMPARE(whileOnes, std::string(whileOnes.size(), '1'));
    QVERIFY(afterZero.size() > 100);
    QCOMPARE(afterZero, std::string(afterZero.size(), '0'));
    QVERIFY(stoppedAtClose);
    QCOMPARE(editor.playButton->text(), QString("play"));
    QCOMPARE(d.bank()[7].Data, stored);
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
