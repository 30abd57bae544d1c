// SPDX-License-Identifier: GPL-3.0-or-later
// Editing from the keyboard: the cell cursor and its keys, samples typed as numbers, the order
// list's keys and Space; every change one undo step, and the mouse as before.
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QUrl>
#include <QtTest>
#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "pulse/loop_pitch.h"
#include "tracker/notes/bank_notes.h"

#include "tracker/ui/tracker_ui_support.h"
#include "tracker/ui/tracker_window.h"

namespace tonvar::tracker {
namespace {

using tonvar::testing::TempDir;
using tonvar::testing::WriteBytes;
using namespace tonvar::tracker::testing;

const QRgb kYellow = qRgb(255, 255, 0);

// A window over a fresh folder with a bank, active, its pattern view holding the focus.
struct Tracker {
  Tracker() {
    WriteBytes("samples", BankText());
    form.show();
    form.activateWindow();
  }
  bool WaitUntilReady() {
    return QTest::qWaitForWindowActive(&form) && QTest::qWaitFor([this] {
             return form.Activated() && form.patternSelector->count() > 0;
           }) &&
           QTest::qWaitFor([this] { return form.Strip(1)->hasFocus(); });
  }
  PatternStore& cells() { return form.Document().State().song.patterns; }
  // Keys as QKeySequence writes them, separated by spaces: "Right 1 2 Shift+Tab".
  void Type(QWidget* control, const QString& keys) {
    for (const QString& name : keys.split(' ', Qt::SkipEmptyParts)) {
      const QKeyCombination key = QKeySequence::fromString(name)[0];
      QTest::keyClick(control, key.key(), key.keyboardModifiers());
    }
  }
  const QImage& StripImage(int block) const {
    const ui::RetainedImage* strips[] = {form.Strip(1), form.Strip(2), form.Strip(3),
                                         form.Strip(4)};
    return strips[block]->Image();
  }
  void Undo() { QTest::keyClick(&form, Qt::Key_Z, Qt::ControlModifier); }
  void Redo() { QTest::keyClick(&form, Qt::Key_Y, Qt::ControlModifier); }

  FakePlayer player;
  FakeFileNames names;
  TrackerWindow form{player, &names};
};

// Whether the frame around a strip's cell is drawn in colour.
bool Framed(const QImage& image, int cell, QRgb colour) {
  const int left = cell * 10;
  return image.pixel(left, 5) == colour && image.pixel(left + 10, 5) == colour &&
         image.pixel(left + 5, 0) == colour && image.pixel(left + 5, 10) == colour;
}

// Cells as "block:row=value", separated by spaces.
QString CellsText(const PatternStore& cells, int pattern) {
  QStringList text;
  for (int b = 0; b < 4; ++b)
    for (int r = 0; r < 64; ++r)
      if (const int value = cells.Cell(pattern, b, r); value != 0)
        text << QStringLiteral("%1:%2=%3").arg(b).arg(r).arg(value);
  return text.join(' ');
}

// Sample n loops n 1 bits and n 0 bits: a square wave whose frequency falls as 1/n, so that
// some semitones have a sample and others none.
std::string SquareWaveBank() {
  std::string text = "0\r\n";
  for (int n = 1; n < 48; ++n)
    text += std::string(static_cast<size_t>(n), '1') + std::string(static_cast<size_t>(n), '0') +
            ",0\r\n";
  return text;
}

}  // namespace

class TrackerKeysTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { unexpected_.Start(); }
  void cleanup() { unexpected_.Check(); }

  // Pattern 1 starts with 9 in channel 2, row 20; the cursor starts at channel 3, row 20, and
  // the current sample is 5. The steps are undone one by one and redone.
  void keysMoveTheCursorAndWriteCells_data() {
    QTest::addColumn<QString>("keys");
    QTest::addColumn<int>("block");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("cells");
    QTest::addColumn<int>("sample");
    QTest::addColumn<int>("steps");
    const QString start = "1:20=9";
    QTest::newRow("arrows") << "Right Right Right Up" << 1 << 23 << start << 5 << 0;
    QTest::newRow("arrows stop at the edges")
        << "Down Down Down Left Home Left" << 3 << 0 << start << 5 << 0;
    QTest::newRow("pages of 16 rows") << "PgDown PgDown PgUp" << 2 << 36 << start << 5 << 0;
    QTest::newRow("pages stop at the ends") << "PgDown PgDown PgDown" << 2 << 63 << start << 5 << 0;
    QTest::newRow("End") << "End" << 2 << 63 << start << 5 << 0;
    QTest::newRow("Tab and Shift+Tab") << "Shift+Tab Shift+Tab Tab" << 1 << 20 << start << 5 << 0;
    QTest::newRow("Enter writes the sample and steps on")
        << "Return Enter" << 2 << 22 << "1:20=9 2:20=5 2:21=5" << 5 << 2;
    QTest::newRow("Delete clears and steps on") << "Up Delete" << 1 << 21 << "" << 5 << 1;
    QTest::newRow("Backspace clears in place") << "Up Backspace" << 1 << 20 << "" << 5 << 1;
    QTest::newRow("two digits are one number, one step")
        << "1 2" << 2 << 20 << "1:20=9 2:20=12" << 5 << 1;
    QTest::newRow("a digit past 47 starts a new number")
        << "4 8" << 2 << 20 << "1:20=9 2:20=8" << 5 << 2;
    QTest::newRow("a move starts a new number")
        << "1 Right 2" << 2 << 21 << "1:20=9 2:20=1 2:21=2" << 5 << 2;
    QTest::newRow("a number begun over its own value is a step of its own")
        << "1 Right 0 5" << 2 << 21 << "1:20=9 2:20=1 2:21=5" << 5 << 2;
    QTest::newRow("a digit over the same value is no step") << "Up 9" << 1 << 20 << start << 5 << 0;
    QTest::newRow("0 clears") << "Up 0" << 1 << 20 << "" << 5 << 1;
    QTest::newRow("+ and - choose what Enter writes")
        << "+ + - = Return" << 2 << 21 << "1:20=9 2:20=7" << 7 << 1;
    QTest::newRow("- stops at sample 0") << "- - - - - - Return" << 2 << 21 << start << 0 << 0;
    QTest::newRow("keys with Ctrl or Alt are not edits")
        << "Ctrl+Right Alt+Return Ctrl+7" << 2 << 20 << start << 5 << 0;
  }

  void keysMoveTheCursorAndWriteCells() {
    QFETCH(QString, keys);
    QFETCH(int, block);
    QFETCH(int, row);
    QFETCH(QString, cells);
    QFETCH(int, sample);
    QFETCH(int, steps);
    TempDir dir;
    Tracker t;
    QVERIFY(t.WaitUntilReady());
    t.cells().Cell(1, 1, 20) = 9;
    const QString start = CellsText(t.cells(), 1);
    t.form.Editing().currentSample = 5;
    t.form.Editing().cursor = {2, 20};
    QTest::mouseClick(t.form.nextPatternLabel, Qt::LeftButton);  // shows pattern 1

    t.Type(t.form.Strip(1), keys);
    QCOMPARE(t.form.Editing().cursor, (CellCursor{block, row}));
    QCOMPARE(CellsText(t.cells(), 1), cells);
    QCOMPARE(t.form.Editing().currentSample, sample);
    QCOMPARE(t.form.Document().History().Size(), steps);
    QVERIFY(Framed(t.StripImage(block), row, kYellow));

    for (int i = 0; i < steps; ++i) t.Undo();
    QCOMPARE(CellsText(t.cells(), 1), start);
    for (int i = 0; i < steps; ++i) t.Redo();
    QCOMPARE(CellsText(t.cells(), 1), cells);
  }

  // Pattern 1 starts with 9 and 8 in channel 2, rows 20 and 21, and 7 in channel 3, row 20;
  // the cursor starts at channel 2, row 20. Sample s loops "1" and s zeros: the higher the
  // number, the lower the pitch. The steps are undone and redone.
  void blockKeysSelectCopyPasteClearAndTranspose_data() {
    QTest::addColumn<QString>("keys");
    QTest::addColumn<int>("block");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("cells");
    QTest::addColumn<int>("steps");
    const QString start = "1:20=9 1:21=8 2:20=7";
    QTest::newRow("copy a block and paste it at the cursor")
        << "Shift+Right Shift+Down Ctrl+C Right Right Right Ctrl+V" << 2 << 24
        << "1:20=9 1:21=8 2:20=7 2:24=9 2:25=8 3:24=7" << 1;
    QTest::newRow("paste clipped at the last row")
        << "Shift+Right Ctrl+C End Ctrl+V" << 1 << 63 << "1:20=9 1:21=8 1:63=9 2:20=7" << 1;
    QTest::newRow("paste clipped at the last channel")
        << "Shift+Down Ctrl+C Down Down Ctrl+V" << 3 << 20 << "1:20=9 1:21=8 2:20=7 3:20=9" << 1;
    QTest::newRow("cut") << "Shift+Right Ctrl+X" << 1 << 21 << "2:20=7" << 1;
    QTest::newRow("cut then paste moves the block")
        << "Shift+Right Ctrl+X Left Left Ctrl+V" << 1 << 19 << "1:19=9 1:20=8 2:20=7" << 2;
    QTest::newRow("Delete clears the block and stays")
        << "Shift+Right Shift+Down Delete" << 2 << 21 << "" << 1;
    QTest::newRow("Escape lets the block go: Delete clears one cell")
        << "Shift+Right Escape Delete" << 1 << 22 << "1:20=9 2:20=7" << 1;
    QTest::newRow("a plain move lets the block go")
        << "Shift+Right Left Delete" << 1 << 21 << "1:21=8 2:20=7" << 1;
    QTest::newRow("nothing copied: paste does nothing") << "Ctrl+V" << 1 << 20 << start << 0;
    QTest::newRow("transpose the block up a step")
        << "Shift+Right Shift+Down Ctrl+Up" << 2 << 21 << "1:20=8 1:21=7 2:20=6" << 1;
    QTest::newRow("transpose the cell under the cursor down")
        << "Ctrl+Down" << 1 << 20 << "1:20=10 1:21=8 2:20=7" << 1;
    QTest::newRow("the empty cell stays empty")
        << "Home Shift+End Shift+Down Ctrl+Down" << 2 << 63 << "1:20=10 1:21=9 2:20=8" << 1;
  }

  void blockKeysSelectCopyPasteClearAndTranspose() {
    QFETCH(QString, keys);
    QFETCH(int, block);
    QFETCH(int, row);
    QFETCH(QString, cells);
    QFETCH(int, steps);
    TempDir dir;
    Tracker t;
    QVERIFY(t.WaitUntilReady());
    for (int s = 1; s < 48; ++s) {
      std::string bits(size_t(s) + 1, '0');
      bits[0] = '1';
      SetSample(t.form.Document().State().bank, s, std::move(bits), 0);
    }
    t.cells().Cell(1, 1, 20) = 9;
    t.cells().Cell(1, 1, 21) = 8;
    t.cells().Cell(1, 2, 20) = 7;
    const QString start = CellsText(t.cells(), 1);
    t.form.Editing().cursor = {1, 20};
    QTest::mouseClick(t.form.nextPatternLabel, Qt::LeftButton);

    t.Type(t.form.Strip(1), keys);
    QCOMPARE(t.form.Editing().cursor, (CellCursor{block, row}));
    QCOMPARE(CellsText(t.cells(), 1), cells);
    QCOMPARE(t.form.Document().History().Size(), steps);
    for (int i = 0; i < steps; ++i) t.Undo();
    QCOMPARE(CellsText(t.cells(), 1), start);
    for (int i = 0; i < steps; ++i) t.Redo();
    QCOMPARE(CellsText(t.cells(), 1), cells);
  }

  // Shift with a press and a drag selects across the strips and paints nothing; the block is
  // drawn framed, and a click without Shift lets it go.
  void shiftDragSelectsAndTheBlockIsDrawn() {
    TempDir dir;
    Tracker t;
    QVERIFY(t.WaitUntilReady());
    t.form.Editing().currentSample = 5;
    QTest::mousePress(t.form.Strip(2), Qt::LeftButton, Qt::ShiftModifier, QPoint(205, 5));
    QTest::mouseMove(t.form.Strip(2), QPoint(225, 5 + 16));
    QTest::mouseRelease(t.form.Strip(2), Qt::LeftButton, Qt::ShiftModifier, QPoint(225, 21));
    QCOMPARE(CellsText(t.cells(), 0), QString());
    QCOMPARE(t.form.Editing().Selection(), std::optional(CellBlock{1, 2, 20, 22}));
    QCOMPARE(t.form.Editing().cursor, (CellCursor{2, 22}));
    const QRgb blue = qRgb(0, 160, 255);
    for (int r : {20, 21, 22}) QVERIFY(Framed(t.StripImage(1), r, blue));
    QVERIFY(Framed(t.StripImage(2), 20, blue));
    QVERIFY(Framed(t.StripImage(2), 22, kYellow));  // the cursor over the block
    QVERIFY(!Framed(t.StripImage(1), 23, blue));
    QVERIFY(!Framed(t.StripImage(3), 20, blue));

    t.Type(t.form.Strip(1), "Ctrl+C");
    QCOMPARE(t.form.Editing().blockClip.blocks, 2);
    QCOMPARE(t.form.Editing().blockClip.rows, 3);
    QTest::mouseClick(t.form.Strip(1), Qt::LeftButton, {}, QPoint(5, 5));
    QVERIFY(!t.form.Editing().Selection());
    QVERIFY(!Framed(t.StripImage(1), 21, blue));
    QCOMPARE(CellsText(t.cells(), 0), QString("0:0=5"));
  }

  // Undo shows the pattern and puts the cursor on the cell it takes back; redo puts the cursor
  // where the keyboard went on after writing it.
  void undoPutsTheCursorBackWithTheCells() {
    TempDir dir;
    Tracker t;
    QVERIFY(t.WaitUntilReady());
    t.form.Editing().currentSample = 5;
    QTest::mouseClick(t.form.nextPatternLabel, Qt::LeftButton);
    t.Type(t.form.Strip(1), "Down Right Right Return End Up");
    QCOMPARE(t.cells().Cell(1, 1, 2), 5);
    QTest::mouseClick(t.form.nextPatternLabel, Qt::LeftButton);
    QCOMPARE(t.form.Editing().currentPattern, 2);

    t.Undo();
    QCOMPARE(t.cells().Cell(1, 1, 2), 0);
    QCOMPARE(t.form.Editing().currentPattern, 1);
    QCOMPARE(t.form.patternSelector->currentIndex(), 1);
    QCOMPARE(t.form.Editing().cursor, (CellCursor{1, 2}));
    QVERIFY(Framed(t.StripImage(1), 2, kYellow));
    t.Type(t.form.Strip(1), "Home");
    t.Redo();
    QCOMPARE(t.cells().Cell(1, 1, 2), 5);
    QCOMPARE(t.form.Editing().cursor, (CellCursor{1, 3}));
    QVERIFY(Framed(t.StripImage(1), 3, kYellow));
    QVERIFY(!Framed(t.StripImage(1), 0, kYellow));
  }

  void tabLeavesTheViewPastTheLastChannelAndComesBack() {
    TempDir dir;
    Tracker t;
    QVERIFY(t.WaitUntilReady());
    t.Type(t.form.Strip(1), "Right Tab Tab Tab");
    QCOMPARE(t.form.Editing().cursor, (CellCursor{3, 1}));
    QVERIFY(t.form.Strip(1)->hasFocus());
    t.Type(t.form.Strip(1), "Tab");
    QVERIFY(t.form.patternSelector->hasFocus());
    QVERIFY(!Framed(t.form.Strip(4)->Image(), 1, kYellow));  // no cursor without the focus
    t.Type(t.form.patternSelector, "Shift+Tab");
    QVERIFY(t.form.Strip(1)->hasFocus());
    QVERIFY(Framed(t.form.Strip(4)->Image(), 1, kYellow));
    t.Type(t.form.Strip(1), "Up Up Up Shift+Tab");
    QCOMPARE(t.form.Editing().cursor, (CellCursor{0, 1}));
    QVERIFY(!t.form.Strip(1)->hasFocus());
  }

  // A click paints as before, and the keyboard goes on from the cell clicked.
  void mouseStillPaintsAndPlacesTheCursor() {
    TempDir dir;
    Tracker t;
    QVERIFY(t.WaitUntilReady());
    t.form.patternSelector->setFocus();
    t.form.Editing().currentSample = 3;
    QTest::mouseClick(t.form.Strip(3), Qt::LeftButton, {}, QPoint(75, 5));
    QCOMPARE(t.cells().Cell(0, 2, 7), 3);
    QVERIFY(t.form.Strip(1)->hasFocus());
    QCOMPARE(t.form.Editing().cursor, (CellCursor{2, 7}));
    QVERIFY(Framed(t.form.Strip(3)->Image(), 7, kYellow));
    t.Type(t.form.Strip(1), "Return 4 Down");
    QCOMPARE(CellsText(t.cells(), 0), QString("2:7=3 2:8=4"));
    QCOMPARE(t.form.Editing().cursor, (CellCursor{3, 8}));
    QVERIFY(!Framed(t.form.Strip(3)->Image(), 8, kYellow));
    QVERIFY(Framed(t.form.Strip(4)->Image(), 8, kYellow));
  }

  // A key in the middle of a stroke would be undone out of order: it waits for the release.
  void keysWaitForTheMouseStroke() {
    TempDir dir;
    Tracker t;
    QVERIFY(t.WaitUntilReady());
    t.form.Editing().currentSample = 3;
    QTest::mousePress(t.form.Strip(1), Qt::LeftButton, {}, QPoint(5, 5));
    t.Type(t.form.Strip(1), "Right 7");
    QTest::mouseRelease(t.form.Strip(1), Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(CellsText(t.cells(), 0), QString("0:0=3"));
    QCOMPARE(t.form.Document().History().Size(), 1);
  }

  void orderListKeysAddDeleteAndShow() {
    TempDir dir;
    Tracker t;
    QVERIFY(t.WaitUntilReady());
    std::vector<int>& order = t.form.Document().State().song.orderList;
    t.form.OrderList().Replace([&] { order = {4, 5, 6}; });
    QTest::mouseClick(t.form.nextPatternLabel, Qt::LeftButton);  // pattern 1 shown
    t.form.orderListBox->setFocus();
    t.form.orderListBox->SetItemIndex(1);

    t.Type(t.form.orderListBox, "Ins");
    QCOMPARE(order, (std::vector<int>{4, 1, 5, 6}));
    QCOMPARE(t.form.orderListBox->ItemIndex(), 1);
    t.Type(t.form.orderListBox, "Del Del");
    QCOMPARE(order, (std::vector<int>{4, 6}));
    QCOMPARE(t.form.orderListBox->ItemIndex(), 1);  // Delete can be held
    t.Type(t.form.orderListBox, "Return");
    QCOMPARE(t.form.Editing().currentPattern, 6);
    QCOMPARE(t.form.patternSelector->currentIndex(), 6);

    for (int i = 0; i < 3; ++i) t.Undo();
    QCOMPARE(order, (std::vector<int>{4, 5, 6}));
    t.form.orderListBox->SetItemIndex(-1);
    t.Type(t.form.orderListBox, "Del Ins");
    QCOMPARE(order, (std::vector<int>{4, 5, 6, 6}));  // without a selection Insert appends
  }

  // Space plays the song from the selected entry and stops it; a pattern playing is stopped.
  // Each key of the layout writes the sample whose loop lies within 50 cents of its note (the
  // nearest, then the lower number) and steps on, one undo step each; a note without one is
  // refused by name and writes nothing. The lower row starts at C3; * and / move it.
  void noteKeysWriteTheSampleOfTheirNote() {
    TempDir dir;
    Tracker t;
    WriteBytes("samples", SquareWaveBank());
    QVERIFY(t.WaitUntilReady());
    t.form.Document().NeedBank();
    const std::vector<BankNote> notes =
        BankNotes(PitchedSamples(t.form.Document().Bank(), t.form.Timing()), 0);
    QVERIFY(!notes.empty());
    QTest::keyClick(&t.form, Qt::Key_F3);
    QCOMPARE(t.form.statusLine->text(),
             QString("Note entry on (F3): Z plays C3, step 1, tuning +0 cents"));
    // The lower row's octave is the one of the bank's lowest note.
    const int octave = notes.front().key / 12 - 1;
    for (int i = 3; i < octave; ++i) t.Type(t.form.Strip(1), "*");
    for (int i = 3; i > octave; --i) t.Type(t.form.Strip(1), "/");
    QVERIFY(t.form.statusLine->text().contains(QString("Z plays C%1,").arg(octave)));

    const QString layout = "ZSXDCVGBHNJMQ2W3ER5T6Y7U";
    int written = 0;
    for (int semitone = 0; semitone < layout.size(); ++semitone) {
      const int key = 12 * (octave + 1) + semitone;
      std::optional<BankNote> expected;
      for (const BankNote& note : notes)
        if (note.key == key && (!expected || std::abs(note.cents) < std::abs(expected->cents)))
          expected = note;
      const CellCursor before = t.form.Editing().cursor;
      t.Type(t.form.Strip(1), layout.mid(semitone, 1));
      const QString what = layout.mid(semitone, 1) + " " + QString::fromStdString(KeyName(key));
      if (expected) {
        QVERIFY2(t.cells().Cell(0, 0, before.row) == expected->sample, qPrintable(what));
        QCOMPARE(t.form.Editing().cursor.row, before.row + 1);
        ++written;
      } else {
        QVERIFY2(
            t.form.statusLine->text().startsWith(QString("No sample plays %1: the nearest, sample ")
                                                     .arg(QString::fromStdString(KeyName(key)))),
            qPrintable(what + ": " + t.form.statusLine->text()));
        QCOMPARE(t.form.Editing().cursor, before);
      }
    }
    QVERIFY(written > 0 && written < layout.size());
    QCOMPARE(t.form.Document().History().Size(), written);
    t.Undo();
    QCOMPARE(t.form.Editing().cursor.row, written - 1);
    QCOMPARE(t.cells().Cell(0, 0, written - 1), 0);
  }

  // Ctrl+] and Ctrl+[ set how far a note moves the cursor, 0 keeping it; with note entry off
  // the digits type sample numbers again, and with it on 2 is a note, not sample 2.
  void theEditStepAndTheDigits() {
    TempDir dir;
    Tracker t;
    WriteBytes("samples", SquareWaveBank());
    QVERIFY(t.WaitUntilReady());
    t.form.Document().NeedBank();
    const std::vector<BankNote> notes =
        BankNotes(PitchedSamples(t.form.Document().Bank(), t.form.Timing()), 0);
    QVERIFY(!notes.empty());
    t.form.Notes().Piano().octave = notes.front().key / 12 - 1;
    const QString key = QString("ZSXDCVGBHNJMQ2W3ER5T6Y7U").at(notes.front().key % 12);
    QTest::keyClick(&t.form, Qt::Key_F3);
    QTest::keyClick(&t.form, Qt::Key_BracketRight, Qt::ControlModifier);
    QVERIFY(t.form.statusLine->text().contains("step 2,"));
    t.Type(t.form.Strip(1), key);
    QCOMPARE(t.form.Editing().cursor.row, 2);
    for (int i = 0; i < 3; ++i) QTest::keyClick(&t.form, Qt::Key_BracketLeft, Qt::ControlModifier);
    QVERIFY(t.form.statusLine->text().contains("step 0,"));
    t.Type(t.form.Strip(1), key);
    QCOMPARE(t.form.Editing().cursor.row, 2);
    QCOMPARE(t.cells().Cell(0, 0, 2), notes.front().sample);
    t.Type(t.form.Strip(1), "Right 2");
    QVERIFY(t.cells().Cell(0, 0, 3) != 2);
    t.Type(t.form.Strip(1), "Right 1 4");
    QCOMPARE(t.cells().Cell(0, 0, 4), 0);

    QTest::keyClick(&t.form, Qt::Key_F3);
    QVERIFY(t.form.statusLine->text().startsWith("Note entry off (F3)"));
    t.Type(t.form.Strip(1), "Right 2 Right Z");
    QCOMPARE(t.cells().Cell(0, 0, 5), 2);
    QCOMPARE(t.cells().Cell(0, 0, 6), 0);
  }

  // The shipped bank was chosen at its own base: in standard pitch its D3 lies 55 cents from
  // the nearest loop and is refused; Ctrl+T fits the tuning, which then plays it, and the
  // settings keep the tuning for that bank file; Ctrl+Shift+T goes back to standard pitch.
  void fittingTheTuningPlaysTheShippedBanksNotes() {
    TempDir dir;
    {
      QFile shipped(TONVAR_SHIPPED_BANK);
      QVERIFY(shipped.open(QIODevice::ReadOnly));
      WriteBytes("samples", shipped.readAll().toStdString());
    }
    QSettings settings("tracker.ini", QSettings::IniFormat);
    FakePlayer player;
    FakeFileNames names;
    auto form = std::make_unique<TrackerWindow>(player, &names);
    form->RememberIn(&settings);
    form->show();
    QVERIFY(
        QTest::qWaitFor([&] { return form->Activated() && form->patternSelector->count() > 0; }));
    form->Strip(1)->setFocus();
    QTest::keyClick(form.get(), Qt::Key_F3);
    QTest::keyClick(form->Strip(1), Qt::Key_X);
    QVERIFY2(form->statusLine->text().startsWith("No sample plays D3:"),
             qPrintable(form->statusLine->text()));
    QCOMPARE(form->Document().Song().patterns.Cell(0, 0, 0), 0);

    QTest::keyClick(form.get(), Qt::Key_T, Qt::ControlModifier);
    const int fitted = form->Notes().TuningCents();
    QVERIFY(fitted != 0);
    QVERIFY(form->statusLine->text().contains(QString("tuning %1 cents").arg(fitted)) ||
            form->statusLine->text().contains(QString("tuning +%1 cents").arg(fitted)));
    QTest::keyClick(form->Strip(1), Qt::Key_X);
    const int sample = form->Document().Song().patterns.Cell(0, 0, 0);
    QVERIFY2(sample != 0, qPrintable(form->statusLine->text()));
    const auto pitched = PitchedSamples(form->Document().Bank(), form->Timing());
    const auto played = std::find_if(pitched.begin(), pitched.end(),
                                     [&](const PitchedSample& p) { return p.sample == sample; });
    QVERIFY(played != pitched.end());
    QCOMPARE(NoteOfHz(played->hz, fitted).Name(), std::string("D3"));

    const QString key =
        QString("tuning/") + QUrl::toPercentEncoding(QDir::current().absoluteFilePath("samples"));
    QCOMPARE(settings.value(key).toInt(), fitted);
    QTest::keyClick(form.get(), Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(form->Notes().TuningCents(), 0);
    QCOMPARE(settings.value(key).toInt(), 0);
    QTest::keyClick(form.get(), Qt::Key_T, Qt::ControlModifier);

    form.reset();
    TrackerWindow again(player, &names);
    again.RememberIn(&settings);
    QCOMPARE(again.Notes().TuningCents(), fitted);
  }

  void spaceStartsAndStopsTheSong() {
    TempDir dir;
    Tracker t;
    QVERIFY(t.WaitUntilReady());
    t.Type(t.form.Strip(1), "Space");
    QVERIFY(t.player.calls.empty());
    QVERIFY(t.form.statusLine->text().startsWith("The order list is empty"));

    t.form.OrderList().Replace([&] { t.form.Document().State().song.orderList = {0}; });
    t.Type(t.form.Strip(1), "Space");
    QCOMPARE(t.player.Names(), (std::vector<std::string>{"stop", kStartPreview}));
    QCOMPARE(t.form.playSongButton->text(), QString("stop"));
    t.form.orderListBox->setFocus();
    t.Type(t.form.orderListBox, "Space");
    QCOMPARE(t.player.Names().back(), "stop");
    QCOMPARE(t.form.playSongButton->text(), QString("play"));

    QTest::mouseClick(t.form.playPatternButton, Qt::LeftButton);
    QCOMPARE(t.form.playPatternButton->text(), QString("Stop playing"));
    t.form.Strip(1)->setFocus();
    t.Type(t.form.Strip(1), "Space");
    QCOMPARE(t.form.playPatternButton->text(), QString("Play pattern"));
    QCOMPARE(t.player.Names().back(), "stop");
    QCOMPARE(t.form.playSongButton->text(), QString("play"));
  }

 private:
  UnexpectedReports unexpected_;
};

}  // namespace tonvar::tracker

int main(int argc, char** argv) {
  tonvar::ui::TonvarApplication app(argc, argv, QStringLiteral("Tonvar Tracker"));
  tonvar::tracker::TrackerKeysTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "tracker_keys_test.moc"
