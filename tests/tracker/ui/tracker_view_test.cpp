// SPDX-License-Identifier: GPL-3.0-or-later
// What the main window shows while a musician works: the row length beside the tempo bar,
// the mark of the current sample, the tool tips of cells and samples with their pitch, mute
// and solo per channel, and the cursor that follows the sound; and the sample editor's pitch
// line and length label.
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSettings>
#include <QSlider>
#include <QToolTip>
#include <QtTest>
#include <memory>

#include "tracker/engine/engine_operations.h"
#include "tracker/ui/channel_mute.h"
#include "tracker/ui/pattern_view.h"
#include "tracker/ui/playback_cursor.h"
#include "tracker/ui/sample_editor_dialog.h"
#include "tracker/ui/sample_texts.h"
#include "tracker/ui/tracker_ui_support.h"
#include "tracker/ui/tracker_window.h"

namespace tonvar::tracker {
namespace {

using tonvar::testing::ReadBytes;
using tonvar::testing::TempDir;
using tonvar::testing::WriteBytes;
using namespace tonvar::tracker::testing;

const QRgb kWhite = qRgb(255, 255, 255);
const QRgb kBlack = qRgb(0, 0, 0);

struct Tracker {
  Tracker() {
    WriteBytes("samples", BankText());
    form.show();
  }
  bool WaitUntilActive() {
    return QTest::qWaitFor(
        [this] { return form.Activated() && form.patternSelector->count() > 0; });
  }
  TrackerState& state() { return form.Document().State(); }
  PatternStore& cells() { return form.Document().State().song.patterns; }
  void ChoosePattern(int p) {
    form.patternSelector->setCurrentIndex(p);
    emit form.patternSelector->activated(p);
  }

  FakePlayer player;
  FakeFileNames names;
  TrackerWindow form{player, &names};
};

// Whether the frame around cell k of a strip or of the palette is drawn, and in which colour:
// its left and right columns and its top and bottom lines.
bool Framed(const QImage& image, int cell, QRgb colour) {
  const int left = cell * 10;
  return image.pixel(left, 5) == colour && image.pixel(left + 10, 5) == colour &&
         image.pixel(left + 5, 0) == colour && image.pixel(left + 5, 10) == colour;
}

// The rows of the four strips framed as playing.
QList<int> FramedRows(Tracker& t) {
  QList<int> rows;
  for (int row = 0; row < 64; ++row) {
    bool all = true;
    for (const ui::RetainedImage* strip :
         {t.form.Strip(1), t.form.Strip(2), t.form.Strip(3), t.form.Strip(4)})
      all = all && Framed(strip->Image(), row, kWhite);
    if (all) rows << row;
  }
  return rows;
}

// The first microsecond at which the device has played past the given sample.
qint64 UsecsAt(uint64_t sample) {
  return static_cast<qint64>((sample * 1'000'000 + 44'099) / 44'100);
}

void Click(QAbstractButton* button) {
  QTest::mouseClick(button, Qt::LeftButton);
}

// Pattern p with all four channels busy, on samples that differ.
void FillPattern(Tracker& t, int p) {
  for (int r = 0; r < 64; ++r)
    for (int b = 0; b < 4; ++b) t.cells().Cell(p, b, r) = static_cast<uint8_t>(b + 1 + (r / 8) % 3);
}

}  // namespace

class TrackerViewTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { unexpected_.Start(); }
  void cleanup() { unexpected_.Check(); }

  void tempoLabelShowsTheRowLengthWhileTheBarMoves() {
    TempDir dir;
    Tracker t;
    QLabel* label = t.form.tempoLabel;
    QCOMPARE(label->text(), QString("Row: 15.6 ms"));
    const struct {
      int tempo;
      const char* text;
      const char* tip;
    } cases[] = {{50, "Row: 46.9 ms", "21.3 rows a second"},
                 {100, "Row: 78.1 ms", "12.8 rows a second"},
                 {3, "Row: 17.5 ms", "57.1 rows a second"}};
    for (const auto& c : cases) {
      t.form.tempoBar->setValue(c.tempo);
      QCOMPARE(label->text(), QString(c.text));
      QCOMPARE(label->toolTip(), QString(c.tip));
      QCOMPARE(t.state().song.tempo, c.tempo);
      QVERIFY(label->fontMetrics().horizontalAdvance(label->text()) <= label->width());
    }
    // Beside the bar, clear of the pattern buttons and the bar itself.
    QVERIFY(!label->geometry().intersects(t.form.tempoBar->geometry()));
    QVERIFY(!label->geometry().intersects(t.form.nextPatternLabel->geometry()));
  }

  void paletteMarksTheSampleThatLeftClicksChoose() {
    TempDir dir;
    Tracker t;
    QVERIFY(t.WaitUntilActive());
    const QImage& palette = t.form.palette->Image();
    QVERIFY(Framed(palette, 0, kWhite));
    QTest::mouseClick(t.form.palette, Qt::LeftButton, {}, QPoint(35, 5));
    QVERIFY(Framed(palette, 3, kWhite));
    QVERIFY(!Framed(palette, 0, kWhite));
    QCOMPARE(QColor(palette.pixel(32, 2)), QColor(255, 255, 0));  // the colour stays
    // Editing sample 5 leaves the mark, and the painting sample, on 3.
    WhenModal<SampleEditorDialog>([](SampleEditorDialog* editor) { Click(editor->cancelButton); });
    QTest::mouseClick(t.form.palette, Qt::RightButton, {}, QPoint(55, 5));
    QVERIFY(Framed(palette, 3, kWhite));
    QVERIFY(!Framed(palette, 5, kWhite));
    QCOMPARE(t.form.Editing().currentSample, 3);
  }

  void toolTipsTellTheSampleItsLoopAndItsPitch() {
    TempDir dir;
    Tracker t;
    QVERIFY(t.WaitUntilActive());
    t.state().bank[5] = {"1100", 0};
    t.state().bank[6] = {"1100", 3};
    t.cells().Cell(0, 1, 2) = 5;
    t.cells().Cell(0, 2, 63) = 6;

    // 1100 plays 41 + 41 + 21 + 21 samples a period: 44100 / 124 Hz, 31.5 cents above F4.
    const QString tip = t.form.TipAt(t.form.Strip(2), QPoint(25, 5));
    const QString head =
        "Channel 2, row 2\nSample 5: 4 bits, loop from bit 0 (4 bits repeat)\n"
        "Pitch: 355.6 Hz, F4 +32 cents; strongest harmonic ";
    QVERIFY2(tip.startsWith(head), qPrintable(tip));
    const auto harmonic = QRegularExpression(R"(harmonic (\d+) \((\d+) Hz\)$)").match(tip);
    QVERIFY2(harmonic.hasMatch(), qPrintable(tip));
    QCOMPARE(harmonic.captured(2).toInt(), qRound(harmonic.captured(1).toInt() * 44100.0 / 124));

    // A bank tuned away from standard pitch names the note in its tuning too.
    QCOMPARE(SampleTip(t.state().bank, 5, kPreviewTiming, 30),
             SampleTip(t.state().bank, 5) + "\nIn the bank's tuning (+30 cents): F4 +2 cents");
    QCOMPARE(SampleTip(t.state().bank, 6, kPreviewTiming, 30), SampleTip(t.state().bank, 6));

    // Past the right end the last row answers; a loop of one bit value has no pitch.
    QCOMPARE(t.form.TipAt(t.form.Strip(3), QPoint(700, 5)),
             QString("Channel 3, row 63\nSample 6: 4 bits, loop from bit 3 (1 bits repeat)\n"
                     "Pitch: none (the loop repeats one bit value)"));

    // The palette's tip, shown by the tool tip event as the user's pointer would raise it.
    QHelpEvent hover(QEvent::ToolTip, QPoint(55, 5), t.form.palette->mapToGlobal(QPoint(55, 5)));
    QApplication::sendEvent(t.form.palette, &hover);
    QVERIFY(QToolTip::isVisible());
    QVERIFY2(QToolTip::text().startsWith(head.mid(head.indexOf("Sample 5"))),
             qPrintable(QToolTip::text()));
    QVERIFY(QToolTip::text().endsWith(
        "\nSample (click left mouse button for select, right mouse button for edit)"));
    QToolTip::hideText();

    // A cell value from a module that no sample has.
    t.cells().Cell(0, 0, 0) = 60;
    QCOMPARE(t.form.TipAt(t.form.Strip(1), QPoint(3, 5)),
             QString("Channel 1, row 0\nSample 60: not in the bank (0..47)"));
  }

  // Ctrl+plus and Ctrl+minus show the strips 1..3 times as large, each pixel a sharp square,
  // with the controls below them moved down; Ctrl+0 gives back the form pixel for pixel.
  void zoomScalesThePatternViewSharplyAndBack() {
    TempDir dir;
    Tracker t;
    QVERIFY(t.WaitUntilActive());
    t.cells().Cell(0, 1, 3) = 5;
    t.ChoosePattern(0);
    const QImage atOne = t.form.grab().toImage();
    const QPoint statusAtOne = t.form.statusLine->pos();

    for (int i = 0; i < 3; ++i) QTest::keyClick(&t.form, Qt::Key_Plus, Qt::ControlModifier);
    QCOMPARE(t.form.Zoom(), 3);
    QTest::keyClick(&t.form, Qt::Key_Minus, Qt::ControlModifier);
    QCOMPARE(t.form.Zoom(), 2);
    QCOMPARE(t.form.Strip(2)->size(), QSize(1282, 22));
    QCOMPARE(t.form.Strip(2)->pos(), QPoint(16, 72 + 32));
    QCOMPARE(t.form.Strip(4)->pos(), QPoint(16, 72 + 96));
    QCOMPARE(t.form.statusLine->pos(), statusAtOne + QPoint(0, 64));
    QCOMPARE(t.form.channelLabels[3]->geometry(), QRect(2, 72 + 96, 13, 22));
    QCOMPARE(t.form.size(), QSize(16 + 1282 + 9, 462 + 64));
    QCOMPARE(t.form.minimumSize(), t.form.size());

    // Every pixel of cell 3 (x 31..39) is a 2 x 2 square of its colour, none blended.
    const QImage strip = t.form.Strip(2)->grab().toImage();
    const QSet<QRgb> allowed = {qRgb(0, 0, 0), qRgb(80, 80, 80), qRgb(255, 0, 255)};
    for (int y = 0; y < strip.height(); ++y)
      for (int x = 0; x < strip.width(); ++x)
        QVERIFY2(allowed.contains(strip.pixel(x, y) | 0xff000000u),
                 qPrintable(QString("%1, %2").arg(x).arg(y)));
    QCOMPARE(strip.pixel(62, 2) | 0xff000000u, qRgb(255, 0, 255));
    QCOMPARE(strip.pixel(61, 2) | 0xff000000u, qRgb(0, 0, 0));  // the gap before cell 3
    QCOMPARE(strip.pixel(79, 19) | 0xff000000u, qRgb(255, 0, 255));

    // The pointer and the tips work in cells, however large they are shown.
    t.form.Editing().currentSample = 7;
    QTest::mouseClick(t.form.Strip(3), Qt::LeftButton, {}, QPoint(2 * 45 + 1, 5));
    QCOMPARE(int{t.cells().Cell(0, 2, 4)}, 7);
    QVERIFY(t.form.TipAt(t.form.Strip(3), QPoint(45, 5)).startsWith("Channel 3, row 4\n"));
    t.cells().Cell(0, 2, 4) = 0;
    t.form.Editing().cursor = {};
    t.ChoosePattern(0);

    QTest::keyClick(&t.form, Qt::Key_0, Qt::ControlModifier);
    QCOMPARE(t.form.Zoom(), 1);
    QCOMPARE(t.form.size(), QSize(666, 462));
    QCOMPARE(t.form.statusLine->pos(), statusAtOne);
    QCOMPARE(t.form.grab().toImage(), atOne);
  }

  // F2: the sample numbers in the cells, then the notes they play, and back to colours only.
  void cellsShowTheirNumbers() {
    TempDir dir;
    Tracker t;
    QVERIFY(t.WaitUntilActive());
    t.cells().Cell(0, 0, 1) = 12;
    t.ChoosePattern(0);
    const QImage colours = t.form.Strip(1)->Image();

    QTest::keyClick(&t.form, Qt::Key_F2);
    QCOMPARE(t.form.ShownText(), CellText::kNumbers);
    QVERIFY(t.form.statusLine->text().contains("F2 shows the notes they play"));
    QImage numbers = t.form.Strip(1)->Image();
    QImage expected = colours;
    DrawCellNumbers(expected, t.cells(), 0, 0);
    QCOMPARE(numbers, expected);
    QVERIFY(numbers != colours);

    QTest::keyClick(&t.form, Qt::Key_F2);
    QCOMPARE(t.form.ShownText(), CellText::kNotes);
    QVERIFY(t.form.statusLine->text().contains("F2 shows colours only"));
    QTest::keyClick(&t.form, Qt::Key_F2);
    QCOMPARE(t.form.ShownText(), CellText::kColours);
    QCOMPARE(t.form.Strip(1)->Image(), colours);
  }

  // The zoom, what the cells show, the window's size and the last module's folder come back
  // in the next run; without settings nothing is kept.
  void settingsKeepTheViewAndTheModuleFolder() {
    TempDir dir;
    std::filesystem::create_directory("songs");
    QSettings settings(QStringLiteral("tracker.ini"), QSettings::IniFormat);
    {
      Tracker t;
      QVERIFY(t.WaitUntilActive());
      t.form.RememberIn(&settings);
      QCOMPARE(t.form.Zoom(), 1);
      QTest::keyClick(&t.form, Qt::Key_Plus, Qt::ControlModifier);
      QTest::keyClick(&t.form, Qt::Key_F2);
      t.names.save = "songs/one.tnv";
      QTest::mouseClick(t.form.saveButton, Qt::LeftButton);
      QVERIFY(t.form.close());
    }
    Tracker t;
    QVERIFY(t.WaitUntilActive());
    QCOMPARE(t.form.Zoom(), 1);
    t.form.RememberIn(&settings);
    QCOMPARE(t.form.Zoom(), 2);
    QCOMPARE(t.form.ShownText(), CellText::kNumbers);
    QCOMPARE(t.form.size(), QSize(16 + 1282 + 9, 462 + 64));
    QCOMPARE(t.form.openDialog->directory().absolutePath(), QDir("songs").absolutePath());
    QCOMPARE(t.form.saveDialog->directory().absolutePath(), QDir("songs").absolutePath());
  }

  void muteAndSoloSilenceChannelsInThePreviewOnly() {
    TempDir dir;
    Tracker t;
    QVERIFY(t.WaitUntilActive());
    FillPattern(t, 0);
    t.ChoosePattern(0);
    t.state().song.orderList = {0};
    const Rgb heard = SampleColour(t.cells().Cell(0, 1, 0));
    QVERIFY(t.form.channelLabels[0]->toolTip().contains("\"make\" always compiles all four"));

    // A click mutes channel 2: dimmed, and heard as zeros.
    QTest::mouseClick(t.form.channelLabels[1], Qt::LeftButton);
    QCOMPARE(QColor(t.form.Strip(2)->Image().pixel(2, 2)),
             QColor(heard.r / 2, heard.g / 2, heard.b / 2));
    QCOMPARE(QColor(t.form.Strip(1)->Image().pixel(2, 2)),
             QColor(qRgb(SampleColour(t.cells().Cell(0, 0, 0)).r,
                         SampleColour(t.cells().Cell(0, 0, 0)).g,
                         SampleColour(t.cells().Cell(0, 0, 0)).b)));
    // A right click solos channel 3: only it is heard, channel 2 stays muted behind the solo.
    QTest::mouseClick(t.form.channelLabels[2], Qt::RightButton);
    QCOMPARE(int{t.form.Mutes().Audible()}, 0b0100);

    struct Case {
      const char* what;
      std::vector<int> silent;
    };
    for (const Case& c : {Case{"channel 3 solo", {0, 1, 3}}, Case{"channel 2 muted", {1}}}) {
      if (std::string(c.what) == "channel 2 muted")
        QTest::mouseClick(t.form.channelLabels[2], Qt::RightButton);  // the solo ends
      auto reference = std::make_unique<TrackerState>();
      reference->song = t.state().song;
      reference->bank = t.state().bank;
      for (int b : c.silent)
        for (int r = 0; r < 64; ++r) reference->song.patterns.Cell(0, b, r) = 0;
      PlayPattern(*reference, 0, "expected.wav");
      t.player.calls.clear();
      Click(t.form.playPatternButton);
      Click(t.form.playPatternButton);
      const auto expected = ReadBytes("expected.wav");
      QVERIFY2(t.player.calls[1].preview == expected, c.what);
    }

    // "make" compiles all four channels whatever is muted.
    auto full = std::make_unique<TrackerState>();
    full->song = t.state().song;
    full->bank = t.state().bank;
    MakeBinary(*full, 0, "expected.bin");
    Click(t.form.makeButton);
    QCOMPARE(ReadBytes("Kobtap.bin"), ReadBytes("expected.bin"));

    // Unmuted, the strip shows its colours again.
    QTest::mouseClick(t.form.channelLabels[1], Qt::LeftButton);
    QCOMPARE(int{t.form.Mutes().Audible()}, 0b1111);
    QCOMPARE(QColor(t.form.Strip(2)->Image().pixel(2, 2)), QColor(heard.r, heard.g, heard.b));

    // The keys: Ctrl with a channel's number mutes it, Alt solos it.
    t.form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&t.form));
    QTest::keyClick(&t.form, Qt::Key_2, Qt::ControlModifier);
    QCOMPARE(int{t.form.Mutes().Audible()}, 0b1101);
    QTest::keyClick(&t.form, Qt::Key_4, Qt::AltModifier);
    QCOMPARE(int{t.form.Mutes().Audible()}, 0b1000);
  }

  void channelMutesFollowOneScheme() {
    ChannelMutes mutes;
    mutes.ToggleMute(1);
    QCOMPARE(int{mutes.Audible()}, 0b1110);
    mutes.ToggleSolo(1);  // a solo unmutes
    QCOMPARE(int{mutes.Audible()}, 0b0001);
    mutes.ToggleSolo(4);
    QCOMPARE(int{mutes.Audible()}, 0b1001);
    mutes.ToggleMute(4);  // a mute ends the solo
    QCOMPARE(int{mutes.Audible()}, 0b0001);
    mutes.ToggleSolo(1);
    QCOMPARE(int{mutes.Audible()}, 0b0111);
  }

  void cursorMarksTheRowThePlayerReports() {
    TempDir dir;
    Tracker t;
    QVERIFY(t.WaitUntilActive());
    FillPattern(t, 2);
    t.ChoosePattern(2);
    auto reference = std::make_unique<TrackerState>();
    reference->song = t.state().song;
    reference->bank = t.state().bank;
    const RenderReport expected = PlayPattern(*reference, 2, "reference.wav");
    const uint64_t loop = (expected.previewBytes - 44) / 2;

    Click(t.form.playPatternButton);
    PlaybackCursor& cursor = t.form.Cursor();
    const struct {
      qint64 usecs;
      int row;
    } cases[] = {
        {0, 0},
        {UsecsAt(expected.rows[1].previewSample) - 1, 0},
        {UsecsAt(expected.rows[1].previewSample), 1},
        {UsecsAt(expected.rows[37].previewSample) + 500, 37},
        {UsecsAt(loop) - 1, 63},
        // The loop starts over: the position counts on, the cursor goes round.
        {UsecsAt(loop + expected.rows[5].previewSample), 5},
        {UsecsAt(3 * loop + expected.rows[62].previewSample), 62},
    };
    for (const auto& c : cases) {
      t.player.PlayTo(c.usecs);
      cursor.Poll();
      QCOMPARE(FramedRows(t), QList<int>{c.row});
      QCOMPARE(cursor.Current()->row, c.row);
      QCOMPARE(cursor.Current()->entry, -1);
    }

    // Another pattern shown: the cursor is not in it. Back again: it is.
    t.ChoosePattern(3);
    QCOMPARE(FramedRows(t), QList<int>{});
    t.ChoosePattern(2);
    QCOMPARE(FramedRows(t), QList<int>{62});

    // Stopping takes the marks away.
    Click(t.form.playPatternButton);
    cursor.Poll();
    QCOMPARE(FramedRows(t), QList<int>{});
    QVERIFY(!cursor.Current());
  }

  void cursorMarksTheOrderListEntryPlaying() {
    TempDir dir;
    Tracker t;
    QVERIFY(t.WaitUntilActive());
    FillPattern(t, 1);
    FillPattern(t, 2);
    t.form.OrderList().Replace([&] { t.state().song.orderList = {1, 2, 1}; });
    t.ChoosePattern(2);
    auto reference = std::make_unique<TrackerState>();
    reference->song = t.state().song;
    reference->bank = t.state().bank;
    const RenderReport expected = PlaySong(*reference, 0, "reference.wav");

    // Not following the song: the view stays on pattern 2.
    t.form.followBox->setChecked(false);
    Click(t.form.playSongButton);
    auto& playing = t.form.PlayingEntry();
    const struct {
      size_t row;  // in the report
      int entry;
      QList<int> framed;
    } cases[] = {{3, 0, {}}, {64 + 10, 1, {10}}, {128 + 63, 2, {}}};
    for (const auto& c : cases) {
      t.player.PlayTo(UsecsAt(expected.rows[c.row].previewSample));
      t.form.Cursor().Poll();
      QCOMPARE(playing.playing, c.entry);
      QCOMPARE(FramedRows(t), c.framed);
      const QRect rect =
          t.form.orderListBox->visualRect(t.form.orderListBox->model()->index(c.entry, 0));
      const QImage shown = t.form.orderListBox->viewport()->grab().toImage();
      QCOMPARE(QColor(shown.pixel(rect.right() - 1, rect.center().y())),
               PlayingEntryDelegate::kPlayingColour);
    }
    // An entry added while the song plays moves the others: none is marked until the next play.
    t.form.orderListBox->SetItemIndex(0);
    Click(t.form.addButton);
    t.form.Cursor().Poll();
    QCOMPARE(playing.playing, -1);
    QCOMPARE(FramedRows(t), QList<int>{});
    t.player.PlayTo(UsecsAt(expected.rows[64 + 10].previewSample));
    t.form.Cursor().Poll();
    QCOMPARE(playing.playing, -1);
    QCOMPARE(FramedRows(t), QList<int>{10});  // the row heard is still marked

    Click(t.form.playSongButton);
    t.form.Cursor().Poll();
    QCOMPARE(playing.playing, -1);
  }

  void orderListShowsThreeDigitEntries() {
    TempDir dir;
    Tracker t;
    QVERIFY(t.WaitUntilActive());
    // Enough entries for the scroll bar, which takes its share of the width.
    t.form.OrderList().Replace([&] { t.state().song.orderList.assign(40, 254); });
    QListView* list = t.form.orderListBox;
    QVERIFY(QTest::qWaitFor([list] { return list->verticalScrollBar()->isVisible(); }));
    QVERIFY2(list->sizeHintForColumn(0) <= list->viewport()->width(),
             qPrintable(QString("entries need %1 pixels, the list shows %2")
                            .arg(list->sizeHintForColumn(0))
                            .arg(list->viewport()->width())));
    QVERIFY(list->geometry().right() < t.form.addButton->x());
  }

  void sampleEditorShowsThePitchWhileTyping() {
    TempDir dir;
    SampleEditorDialog editor(nullptr);
    const struct {
      const char* text;
      const char* loop;
      const char* pitch;
    } cases[] = {
        {"1100", "0", "Pitch: 355.6 Hz, F4 +32 cents; strongest harmonic "},
        {"1100", "3", "Pitch: none (the loop repeats one bit value)"},
        // What "Save" would refuse has no pitch, for the reason "Save" would give.
        {"1100", "4", "Pitch: none (The loop must lie from 0 to Len-1 (0 to 3))"},
        {"1100", "x", "Pitch: none ('x' is not a valid integer value)"},
        // The loop is read as "Save" reads it.
        {"1100", " $0", "Pitch: 355.6 Hz, F4 +32 cents; strongest harmonic "},
        {"1100", "+0x3", "Pitch: none (the loop repeats one bit value)"},
        {"1100", "0 ", "Pitch: none ('0 ' is not a valid integer value)"},
        {"", "0", "Pitch: none (A sample needs at least one character)"},
        // A line break is no bits: "Save" refuses it.
        {"1\n10", "3", "Pitch: none (A sample cannot hold a comma or a line break"},
        // The blanks "Save" takes off are no bits either.
        {" 1100\t", "0", "Pitch: 355.6 Hz, F4 +32 cents; strongest harmonic "},
    };
    for (const auto& c : cases) {
      editor.bitsEdit->setPlainText(c.text);
      editor.loopEdit->setText(c.loop);
      QVERIFY2(editor.pitchLabel->text().startsWith(c.pitch),
               qPrintable(editor.pitchLabel->text()));
    }
    // Typing in the text changes the pitch at once: 1110 is 41 * 3 + 21 = 144 samples.
    editor.loopEdit->setText("0");
    editor.bitsEdit->setPlainText("111");
    QTest::keyClick(editor.bitsEdit, Qt::Key_0);
    QVERIFY2(editor.pitchLabel->text().contains(" Hz, D#4 -27 cents"),
             qPrintable(editor.pitchLabel->text()));
    QVERIFY(editor.pitchLabel->geometry().bottom() < editor.height());
  }

  void sampleEditorFitsLongTexts() {
    TempDir dir;
    SampleEditorDialog editor(nullptr);
    editor.show();
    for (int length : {1023, 2047}) {
      editor.bitsEdit->setPlainText(QString(length, '1'));
      QCOMPARE(editor.lengthLabel->text(), QString("Len: %1").arg(length));
      QVERIFY(editor.lengthLabel->fontMetrics().horizontalAdvance(editor.lengthLabel->text()) <=
              editor.lengthLabel->width());
      QCOMPARE(editor.lengthLabel->pos(), QPoint(448, 8));
      QVERIFY2(editor.lengthLabel->geometry().right() < editor.width(),
               qPrintable(QString::number(editor.lengthLabel->geometry().right())));
    }
    // 2047 characters run past the box: a scroll bar reaches them.
    QScrollBar* bar = editor.bitsEdit->verticalScrollBar();
    QVERIFY(bar->maximum() > 0);
    QVERIFY(QTest::qWaitFor([bar] { return bar->isVisible(); }));
  }

 private:
  UnexpectedReports unexpected_;
};

}  // namespace tonvar::tracker

int main(int argc, char** argv) {
  tonvar::ui::TonvarApplication app(argc, argv, QStringLiteral("Tonvar Tracker"));
  tonvar::tracker::TrackerViewTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "tracker_view_test.moc"
