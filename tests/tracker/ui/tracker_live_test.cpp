// SPDX-License-Identifier: GPL-3.0-or-later
// The transport while the song plays live: what the captions say after any sequence of
// actions, and what the player is handed while the musician mutes and jams.
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QtTest>
#include <algorithm>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "tracker/notes/bank_notes.h"
#include "tracker/song/module_file.h"
#include "tracker/ui/playback_cursor.h"
#include "tracker/ui/tracker_ui_support.h"

namespace tonvar::tracker {

using testing::FakeFileNames;
using testing::FakePlayer;
using testing::FakeQuestion;
using tonvar::testing::TempDir;
using tonvar::testing::WriteBytes;

namespace {

// Samples of 0s, but for 1 (1100 looped whole) and 2 (111000 looped whole).
std::string LoopingBank() {
  std::string text;
  for (int i = 0; i < kSampleCount; ++i)
    text += (i == 1 ? "1100,0" : i == 2 ? "111000,0" : "0") + std::string("\r\n");
  return text;
}

// A window with a song of channel 1 only, sample 2 on every row of pattern 1.
struct Tracker {
  Tracker() {
    WriteBytes("samples", LoopingBank());
    SongData song;
    song.tempo = 40;
    for (int r = 0; r < 64; ++r) song.patterns.Cell(1, 0, r) = 2;
    song.orderList = {1, 0};
    SaveModule(song, "song.tnv");
    form.OpenAfterActivation("song.tnv");
    form.show();
    form.activateWindow();
  }
  bool WaitUntilReady() {
    return QTest::qWaitForWindowActive(&form) &&
           QTest::qWaitFor([this] { return form.Document().ModuleFile() == "song.tnv"; });
  }
  // What the captions say: "idle", "pattern", "song", or "both" (never right).
  QString Transport() const {
    const bool pattern = form.playPatternButton->text() == "Stop playing";
    const bool song = form.playSongButton->text() == "stop";
    return pattern && song ? "both" : pattern ? "pattern" : song ? "song" : "idle";
  }

  FakePlayer player;
  FakeFileNames names;
  FakeQuestion question{SaveQuestion::Answer::Discard};
  TrackerWindow form{player, &names, &question};
};

// Pulses of more than 21 samples are 1 bits (at the preview's timing a 0 bit is 21 samples).
size_t OneBits(const std::vector<int16_t>& pcm, size_t from) {
  size_t ones = 0;
  size_t i = from;
  while (i < pcm.size() && pcm[i] != 0) ++i;  // to the start of a pulse
  while (i < pcm.size()) {
    const size_t start = i;
    while (i < pcm.size() && pcm[i] == 0) ++i;
    while (i < pcm.size() && pcm[i] != 0) ++i;
    ones += i - start > 21 && i < pcm.size();
  }
  return ones;
}

// The longest row of the song is 3.6 bits' worth of 1s at tempo 40: 41 ms, 1800 samples of
// preview; after a change, what the device was already handed and one row play on.
constexpr qint64 kOneRowUSecs = 50'000;

}  // namespace

class TrackerLiveTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { unexpected_.Start(); }
  void cleanup() { unexpected_.Check(); }

  // p and s click "Play pattern" and "play", ' ' types Space while "make" has the focus, j
  // presses and releases the palette, l loads the song again, n starts a new song, x makes the
  // song's one entry name pattern 120, which no render accepts.
  void captionsSayWhatPlays_data() {
    QTest::addColumn<QString>("actions");
    QTest::addColumn<QString>("expected");
    QTest::newRow("pattern") << "p"
                             << "pattern";
    QTest::newRow("pattern twice") << "pp"
                                   << "idle";
    QTest::newRow("song takes over from the pattern") << "ps"
                                                      << "song";
    QTest::newRow("pattern takes over from the song") << "sp"
                                                      << "pattern";
    QTest::newRow("Space plays the song") << " "
                                          << "song";
    QTest::newRow("Space stops the pattern") << "p "
                                             << "idle";
    QTest::newRow("Space twice") << "  "
                                 << "idle";
    QTest::newRow("a jam keeps the song") << "sj"
                                          << "song";
    QTest::newRow("a jam keeps the pattern") << "pj"
                                             << "pattern";
    QTest::newRow("a load stops the song") << "sl"
                                           << "idle";
    QTest::newRow("a load stops the pattern") << "pl"
                                              << "idle";
    QTest::newRow("a new song stops the song") << "sn"
                                               << "idle";
    QTest::newRow("a failed play leaves it idle") << "xs"
                                                  << "idle";
    QTest::newRow("a failed play stops what played") << "pxs"
                                                     << "idle";
  }
  void captionsSayWhatPlays() {
    QFETCH(QString, actions);
    QFETCH(QString, expected);
    TempDir dir;
    testing::Reports reports;
    Tracker t;
    QVERIFY(t.WaitUntilReady());
    for (const QChar action : actions) {
      switch (action.toLatin1()) {
        case 'p':
          QTest::mouseClick(t.form.playPatternButton, Qt::LeftButton);
          break;
        case 's':
          QTest::mouseClick(t.form.playSongButton, Qt::LeftButton);
          break;
        case ' ':
          t.form.makeButton->setFocus();
          QTest::keyClick(t.form.makeButton, Qt::Key_Space);
          QVERIFY2(!std::filesystem::exists(kTapeFileName), "Space pressed \"make\"");
          break;
        case 'j':
          QTest::mouseClick(t.form.palette, Qt::LeftButton, {}, QPoint(25, 5));
          break;
        case 'l':
          t.names.open = "song.tnv";
          QTest::mouseClick(t.form.loadButton, Qt::LeftButton);
          break;
        case 'n':
          QTest::keyClick(&t.form, Qt::Key_N, Qt::ControlModifier);
          break;
        case 'x':
          t.form.Document().State().song.orderList = {120};
          break;
      }
      // At every moment: at most one toggle reads "stop", and one does exactly while the
      // player is handed the live sound.
      QVERIFY2(t.Transport() != "both", qPrintable(actions));
      QCOMPARE(t.player.live != nullptr, t.Transport() != "idle");
    }
    QCOMPARE(t.Transport(), expected);
    QCOMPARE(reports.messages.size(), actions.contains('x') ? 1 : 0);
  }

  void closingStopsThePlayback() {
    TempDir dir;
    Tracker t;
    QVERIFY(t.WaitUntilReady());
    QTest::mouseClick(t.form.playSongButton, Qt::LeftButton);
    QVERIFY(t.player.live);
    QVERIFY(t.form.close());
    QVERIFY(!t.player.live);
    QCOMPARE(t.player.Names().back(), std::string("stop"));
  }

  // Channel 1 alone sounds 1 bits; muted, the player is handed none after the rows already
  // handed; unmuted, they come back.
  void aMuteIsHeardWithinARow() {
    TempDir dir;
    Tracker t;
    QVERIFY(t.WaitUntilReady());
    QTest::mouseClick(t.form.playSongButton, Qt::LeftButton);
    t.player.PlayTo(500'000);
    QVERIFY(OneBits(t.player.handed, 0) > 100);
    QTest::keyClick(&t.form, Qt::Key_1, Qt::ControlModifier);
    const size_t muted = t.player.handed.size();
    t.player.PlayTo(1'000'000);
    QCOMPARE(OneBits(t.player.handed, muted + 44100 * kOneRowUSecs / 1'000'000), size_t{0});
    QTest::keyClick(&t.form, Qt::Key_1, Qt::ControlModifier);
    const size_t heard = t.player.handed.size();
    t.player.PlayTo(1'500'000);
    QVERIFY(OneBits(t.player.handed, heard + 44100 * kOneRowUSecs / 1'000'000) > 100);
  }

  // An edit that reaches the document in any way, not only through the window's controls, is
  // heard at once and shown; while nothing changes, the sound is handed no new copy.
  void anEditOfTheDocumentIsHeardAndShown() {
    TempDir dir;
    Tracker t;
    QVERIFY(t.WaitUntilReady());
    QTest::mouseClick(t.form.playSongButton, Qt::LeftButton);
    auto* feed = dynamic_cast<LiveFeed*>(t.player.live);
    QVERIFY(feed);
    const std::shared_ptr<const LiveState> idle = feed->Published();
    QTest::qWait(200);
    QCOMPARE(feed->Published(), idle);
    const QImage shown = t.form.Strip(2)->Image();
    const EditPlace place{0, {1, 0}};
    QVERIFY(t.form.Document().WriteCell(place, 1, place));
    QCOMPARE(feed->Published()->song.patterns.Cell(0, 1, 0), 1);
    QTRY_VERIFY(t.form.Strip(2)->Image() != shown);
    QTRY_VERIFY(t.form.windowTitle().endsWith(" *"));
  }

  // Following, the view shows the pattern heard and the list selects its entry; Ctrl+F, or a
  // move of the cell cursor, leaves the view where it is.
  void theViewFollowsTheSong() {
    TempDir dir;
    Tracker t;
    QVERIFY(t.WaitUntilReady());
    QVERIFY(t.form.followBox->isChecked());
    const auto heard = [&](qint64 usecs) {
      t.player.PlayTo(usecs);
      t.form.Cursor().Poll();
      return std::pair(t.form.Editing().currentPattern, t.form.orderListBox->ItemIndex());
    };
    QTest::mouseClick(t.form.playSongButton, Qt::LeftButton);
    // Each entry sounds for 64 rows of about 44 ms.
    QCOMPARE(heard(1'000'000), std::pair(1, 0));
    QCOMPARE(t.form.patternSelector->currentIndex(), 1);
    QCOMPARE(heard(4'000'000), std::pair(0, 1));
    QCOMPARE(heard(6'500'000), std::pair(1, 0));

    QTest::keyClick(&t.form, Qt::Key_F, Qt::ControlModifier);
    QVERIFY(!t.form.followBox->isChecked());
    QCOMPARE(heard(9'500'000), std::pair(1, 0));
    QTest::keyClick(&t.form, Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(heard(9'600'000), std::pair(0, 1));

    t.form.Strip(1)->setFocus();
    QTest::keyClick(t.form.Strip(1), Qt::Key_Down);
    QVERIFY(!t.form.followBox->isChecked());
    QCOMPARE(heard(12'500'000).first, 0);
  }

  // Choosing an entry of the order list while the song plays (a click, or the list's own keys)
  // leaves the entry heard to the musician's choice: follow goes off as for a move of the cell
  // cursor, and "del", Delete, Insert and Enter work on the entry chosen. The order list is
  // [2, 0, 1], and entry 0 plays while the musician chooses entry 2.
  void theOrderListKeepsTheEntryChosenWhileTheSongPlays_data() {
    QTest::addColumn<QString>("choose");
    QTest::addColumn<QString>("act");
    QTest::addColumn<QList<int>>("order");
    QTest::addColumn<int>("shown");
    QTest::newRow("click, del") << "click"
                                << "del" << QList<int>{2, 0} << 2;
    QTest::newRow("click, Delete") << "click"
                                   << "Delete" << QList<int>{2, 0} << 2;
    QTest::newRow("click, Insert") << "click"
                                   << "Insert" << QList<int>{2, 0, 2, 1} << 2;
    QTest::newRow("click, Enter") << "click"
                                  << "Enter" << QList<int>{2, 0, 1} << 1;
    QTest::newRow("keys, Delete") << "keys"
                                  << "Delete" << QList<int>{2, 0} << 2;
  }
  void theOrderListKeepsTheEntryChosenWhileTheSongPlays() {
    QFETCH(QString, choose);
    QFETCH(QString, act);
    QFETCH(QList<int>, order);
    QFETCH(int, shown);
    TempDir dir;
    Tracker t;
    QVERIFY(t.WaitUntilReady());
    OrderListBox* list = t.form.orderListBox;
    t.form.OrderList().Replace([&] { t.form.Document().State().song.orderList = {2, 0, 1}; });
    QTest::mouseClick(t.form.playSongButton, Qt::LeftButton);
    const auto poll = [&](qint64 usecs) {
      t.player.PlayTo(usecs);
      t.form.Cursor().Poll();
    };
    poll(100'000);
    QCOMPARE(list->ItemIndex(), 0);
    QCOMPARE(t.form.Editing().currentPattern, 2);

    list->setFocus();
    if (choose == "click") {
      QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                        list->visualRect(list->model()->index(2, 0)).center());
    } else {
      QTest::keyClick(list, Qt::Key_Down);
      QTest::keyClick(list, Qt::Key_Down);
    }
    QCOMPARE(list->ItemIndex(), 2);
    poll(200'000);  // entry 0 still plays
    QCOMPARE(list->ItemIndex(), 2);
    QVERIFY(!t.form.followBox->isChecked());

    if (act == "del") QTest::mouseClick(t.form.deleteButton, Qt::LeftButton);
    if (act == "Delete") QTest::keyClick(list, Qt::Key_Delete);
    if (act == "Insert") QTest::keyClick(list, Qt::Key_Insert);
    if (act == "Enter") QTest::keyClick(list, Qt::Key_Return);
    poll(300'000);
    const std::vector<int>& entries = t.form.Document().Song().orderList;
    QCOMPARE(QList<int>(entries.begin(), entries.end()), order);
    QCOMPARE(t.form.Editing().currentPattern, shown);
  }

  // Over the song's silent pattern 0, a held palette press sounds sample 1: 1
  // bits while held, none once released; the song plays on and the sample is chosen.
  void aJamSoundsWhileHeld() {
    TempDir dir;
    Tracker t;
    QVERIFY(t.WaitUntilReady());
    t.form.orderListBox->SetItemIndex(1);
    QTest::mouseClick(t.form.playSongButton, Qt::LeftButton);
    t.player.PlayTo(300'000);
    QCOMPARE(OneBits(t.player.handed, 0), size_t{0});
    QTest::mousePress(t.form.palette, Qt::LeftButton, {}, QPoint(15, 5));
    QCOMPARE(t.form.Editing().currentSample, 1);
    const size_t pressed = t.player.handed.size();
    t.player.PlayTo(600'000);
    QVERIFY(OneBits(t.player.handed, pressed + 44100 * kOneRowUSecs / 1'000'000) > 50);
    QTest::mouseRelease(t.form.palette, Qt::LeftButton, {}, QPoint(15, 5));
    const size_t released = t.player.handed.size();
    t.player.PlayTo(900'000);
    QCOMPARE(OneBits(t.player.handed, released + 44100 * kOneRowUSecs / 1'000'000), size_t{0});
    QCOMPARE(t.Transport(), QString("song"));
  }

  // With note entry on, a held note key sounds its sample over the silent pattern 0 as the
  // palette's jam does, and its release ends the sound; the note goes to pattern 2, which the
  // song does not play.
  void aHeldNoteKeySoundsWhileHeld() {
    TempDir dir;
    Tracker t;
    QVERIFY(t.WaitUntilReady());
    t.form.Document().NeedBank();
    const std::vector<PitchedSample> pitched =
        PitchedSamples(t.form.Document().Bank(), t.form.Timing());
    QVERIFY(!pitched.empty() && pitched.front().sample == 1);
    const int key = NoteOfHz(pitched.front().hz, 0).key;
    t.form.Notes().Piano().octave = key / 12 - 1;
    t.form.Editing().currentPattern = 2;
    const Qt::Key lowerRow[] = {Qt::Key_Z, Qt::Key_S, Qt::Key_X, Qt::Key_D, Qt::Key_C, Qt::Key_V,
                                Qt::Key_G, Qt::Key_B, Qt::Key_H, Qt::Key_N, Qt::Key_J, Qt::Key_M};
    const Qt::Key note = lowerRow[key % 12];
    t.form.orderListBox->SetItemIndex(1);
    QTest::mouseClick(t.form.playSongButton, Qt::LeftButton);
    t.form.Strip(1)->setFocus();
    QTest::keyClick(&t.form, Qt::Key_F3);
    t.player.PlayTo(300'000);
    QCOMPARE(OneBits(t.player.handed, 0), size_t{0});
    QTest::keyPress(t.form.Strip(1), note);
    QCOMPARE(t.form.Document().Song().patterns.Cell(2, 0, 0), 1);
    const size_t pressed = t.player.handed.size();
    t.player.PlayTo(600'000);
    QVERIFY(OneBits(t.player.handed, pressed + 44100 * kOneRowUSecs / 1'000'000) > 50);
    QTest::keyRelease(t.form.Strip(1), note);
    const size_t released = t.player.handed.size();
    t.player.PlayTo(900'000);
    QCOMPARE(OneBits(t.player.handed, released + 44100 * kOneRowUSecs / 1'000'000), size_t{0});
    QCOMPARE(t.Transport(), QString("song"));
  }

 private:
  testing::UnexpectedReports unexpected_;
};

}  // namespace tonvar::tracker

QTEST_MAIN(tonvar::tracker::TrackerLiveTest)
#include "tracker_live_test.moc"
