// SPDX-License-Identifier: GPL-3.0-or-later
// The composer's editor: the notes the cells play, a tuning typed in cents, note keys that
// audition their sample while nothing plays, and the modules loaded or saved last.
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QtTest>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tracker/engine/engine_operations.h"
#include "tracker/ui/pattern_view.h"
#include "tracker/ui/recent_modules_menu.h"
#include "tracker/ui/tracker_ui_support.h"
#include "tracker/ui/tracker_window.h"

namespace tonvar::tracker {
namespace {

using tonvar::testing::ReadBytes;
using tonvar::testing::TempDir;
using tonvar::testing::WriteBytes;
using namespace tonvar::tracker::testing;
using Paths = std::vector<std::filesystem::path>;

// Sample n loops n 1 bits and n 0 bits, 711.3 / n Hz: at standard pitch sample 5 plays C#3 45
// cents sharp and sample 2 F4 32 cents sharp; no sample lies within 50 cents of D3. Sample 47
// loops 1 bits only and has no pitch.
std::string NoteBank() {
  std::string text = "0\r\n";
  for (int n = 1; n < 47; ++n)
    text += std::string(static_cast<size_t>(n), '1') + std::string(static_cast<size_t>(n), '0') +
            ",0\r\n";
  return text + "11111,0\r\n";
}

// A window over the current folder with NoteBank, reading settings when given, shown and active.
struct Tracker {
  explicit Tracker(QSettings* settings = nullptr) {
    WriteBytes("samples", NoteBank());
    if (settings) form.RememberIn(settings);
    form.Notes().SetTuningQuestion([this](const QString& question, const QString&) {
      asked = question;
      return std::exchange(tuningAnswer, std::nullopt);
    });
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
  void ShowPattern(int p) {
    form.patternSelector->setCurrentIndex(p);
    emit form.patternSelector->activated(p);
  }
  // A key of the window's. A modal dialog that closed may leave no window active, as a window
  // manager would not.
  void Shortcut(QKeyCombination key) {
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QTest::keyClick(&form, key.key(), key.keyboardModifiers());
  }
  // Alt+T, answered with text (nothing: Cancel); the question it asked.
  QString TypeTuning(std::optional<QString> text) {
    asked.clear();
    tuningAnswer = std::move(text);
    Shortcut(Qt::ALT | Qt::Key_T);
    return asked;
  }
  std::optional<QString> tuningAnswer;
  QString asked;

  FakePlayer player;
  FakeFileNames names;
  FakeQuestion question{SaveQuestion::Answer::Discard};
  TrackerWindow form{player, &names, &question};
};

// Channel 2 of pattern 0 as the window should draw it with texts in the cells at scale.
struct Drawn {
  QImage strip;
  QImage overlay;
};
Drawn NotesOfChannel2(const PatternStore& cells,
                      const std::vector<std::pair<int, std::string>>& texts, int scale,
                      bool dim = false) {
  Drawn drawn{
      QImage(kStripWidth, kStripHeight, QImage::Format_ARGB32_Premultiplied),
      QImage(kStripWidth * scale, kStripHeight * scale, QImage::Format_ARGB32_Premultiplied)};
  DrawChannelStrip(drawn.strip, cells, 0, 1);
  std::vector<std::string> rows(kRowsPerPattern);
  for (const auto& [row, text] : texts) rows[static_cast<size_t>(row)] = text;
  DrawCellNotes(drawn.strip, drawn.overlay, rows, dim);
  if (dim) DimStrip(drawn.strip);
  return drawn;
}

QStringList MenuTexts(const QMenu* menu) {
  QStringList texts;
  for (const QAction* action : menu->actions())
    texts << (action->isEnabled() ? "" : "(off) ") + action->text();
  return texts;
}

QAction* MenuEntry(const QMenu* menu, const QString& text) {
  for (QAction* action : menu->actions())
    if (action->text() == text) return action;
  return nullptr;
}

QString Name(const std::filesystem::path& file) {
  return QString::fromStdString(file.string());
}

}  // namespace

class TrackerEditorTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { unexpected_.Start(); }
  void cleanup() { unexpected_.Check(); }

  // F2 goes from the numbers on to the notes, which raise 100% to 200% for room; they follow
  // the tuning, dim with their channel, keep 200% as the least, and leave the window as it
  // was at 100% when they go. A zoom chosen while they show stays.
  void cellsShowTheNotesTheyPlay() {
    TempDir dir;
    Tracker t;
    QVERIFY(t.WaitUntilReady());
    t.cells().Cell(0, 1, 4) = 5;
    t.cells().Cell(0, 1, 9) = 47;
    t.cells().Cell(0, 1, 10) = 2;
    t.ShowPattern(0);
    t.form.statusLine->clear();
    const QImage atOne = t.form.grab().toImage();

    QTest::keyClick(&t.form, Qt::Key_F2);
    QVERIFY(t.form.statusLine->text().contains("F2 shows the notes they play"));
    QTest::keyClick(&t.form, Qt::Key_F2);
    QCOMPARE(t.form.ShownText(), CellText::kNotes);
    QCOMPARE(t.form.Zoom(), 2);
    QVERIFY2(t.form.statusLine->text().contains("at 200% for room"),
             qPrintable(t.form.statusLine->text()));
    QVERIFY(t.form.statusLine->fontMetrics().horizontalAdvance(t.form.statusLine->text()) <=
            t.form.statusLine->width());
    Drawn expected = NotesOfChannel2(t.cells(), {{4, "C#3"}, {9, "--"}, {10, "F4"}}, 2);
    QCOMPARE(t.form.Strip(2)->Image(), expected.strip);
    QCOMPARE(t.form.Strip(2)->OverlayImage(), expected.overlay);
    // On the screen too: the control shows the names' ink over the cells.
    const QImage shown = t.form.Strip(2)->grab().toImage();
    int inked = 0;
    for (int y = 0; y < expected.overlay.height(); ++y)
      for (int x = 0; x < expected.overlay.width(); ++x)
        if (qAlpha(expected.overlay.pixel(x, y)) != 0) {
          QCOMPARE(shown.pixel(x, y) | 0xff000000u, expected.overlay.pixel(x, y));
          ++inked;
        }
    QVERIFY(inked > 20);

    QVERIFY(t.TypeTuning("-30").contains("Tuning offset in cents"));
    expected = NotesOfChannel2(t.cells(), {{4, "D3"}, {9, "--"}, {10, "F#4"}}, 2);
    QCOMPARE(t.form.Strip(2)->OverlayImage(), expected.overlay);
    // The 48K machine plays the loops lower: the names follow the timing chosen.
    const SampleNoteTexts at48k =
        NoteTextsOfSamples(PitchedSamples(t.form.Document().Bank(), k48kTiming), -30);
    QVERIFY(at48k[5] != "D3" || at48k[2] != "F#4");
    t.form.timingBox->setCurrentIndex(1);
    emit t.form.timingBox->activated(1);
    QCOMPARE(t.form.Timing(), k48kTiming);
    expected = NotesOfChannel2(t.cells(), {{4, at48k[5]}, {9, at48k[47]}, {10, at48k[2]}}, 2);
    QCOMPARE(t.form.Strip(2)->OverlayImage(), expected.overlay);
    t.form.timingBox->setCurrentIndex(0);
    emit t.form.timingBox->activated(0);

    QTest::mouseClick(t.form.channelLabels[1], Qt::LeftButton);
    expected = NotesOfChannel2(t.cells(), {{4, "D3"}, {9, "--"}, {10, "F#4"}}, 2, true);
    QCOMPARE(t.form.Strip(2)->Image(), expected.strip);
    QCOMPARE(t.form.Strip(2)->OverlayImage(), expected.overlay);
    QTest::mouseClick(t.form.channelLabels[1], Qt::LeftButton);

    t.Shortcut(Qt::CTRL | Qt::Key_0);
    QCOMPARE(t.form.Zoom(), 2);
    QVERIFY(t.form.statusLine->text().contains("need 200%"));
    QVERIFY(t.form.statusLine->fontMetrics().horizontalAdvance(t.form.statusLine->text()) <=
            t.form.statusLine->width());
    QVERIFY(t.form.Strip(2)->HasOverlay());

    QTest::keyClick(&t.form, Qt::Key_F2);
    QCOMPARE(t.form.ShownText(), CellText::kColours);
    QCOMPARE(t.form.Zoom(), 1);
    QVERIFY(!t.form.Strip(2)->HasOverlay());
    t.form.statusLine->clear();
    QCOMPARE(t.form.grab().toImage(), atOne);

    QTest::keyClick(&t.form, Qt::Key_F2);
    QTest::keyClick(&t.form, Qt::Key_F2);
    QTest::keyClick(&t.form, Qt::Key_Plus, Qt::ControlModifier);
    QCOMPARE(t.form.Zoom(), 3);
    expected = NotesOfChannel2(t.cells(), {{4, "D3"}, {9, "--"}, {10, "F#4"}}, 3);
    QCOMPARE(t.form.Strip(2)->OverlayImage(), expected.overlay);
    QTest::keyClick(&t.form, Qt::Key_F2);
    QCOMPARE(t.form.ShownText(), CellText::kColours);
    QCOMPARE(t.form.Zoom(), 3);
  }

  // The settings keep the notes and the zoom the musician had, not the one the notes raised.
  void theNotesAndTheMusiciansZoomAreKept() {
    TempDir dir;
    QSettings settings(QStringLiteral("tracker.ini"), QSettings::IniFormat);
    {
      Tracker t(&settings);
      QVERIFY(t.WaitUntilReady());
      QTest::keyClick(&t.form, Qt::Key_F2);
      QTest::keyClick(&t.form, Qt::Key_F2);
      QCOMPARE(t.form.Zoom(), 2);
      QVERIFY(t.form.close());
    }
    QCOMPARE(settings.value("view/zoom").toInt(), 1);
    Tracker t(&settings);
    QVERIFY(t.WaitUntilReady());
    QCOMPARE(t.form.ShownText(), CellText::kNotes);
    QCOMPARE(t.form.Zoom(), 2);
    QVERIFY(t.form.Strip(1)->HasOverlay());
    QTest::keyClick(&t.form, Qt::Key_F2);
    QCOMPARE(t.form.Zoom(), 1);
  }

  // Alt+T takes an offset in cents: at -30 D3 has a sample, which it had not at standard
  // pitch. Other values are refused by the field's name and change nothing, and a new window
  // plays the bank in the offset typed.
  void aTypedTuningChoosesTheKeysSampleAndIsKept() {
    TempDir dir;
    QSettings settings(QStringLiteral("tracker.ini"), QSettings::IniFormat);
    auto t = std::make_unique<Tracker>(&settings);
    QVERIFY(t->WaitUntilReady());
    QTest::keyClick(&t->form, Qt::Key_F3);
    QTest::keyClick(t->form.Strip(1), Qt::Key_X);
    QVERIFY2(t->form.statusLine->text().startsWith("No sample plays D3:"),
             qPrintable(t->form.statusLine->text()));
    QCOMPARE(int{t->cells().Cell(0, 0, 0)}, 0);

    QVERIFY(t->TypeTuning("-30").contains("Tuning offset in cents (-100 to +100)"));
    QCOMPARE(t->form.Notes().TuningCents(), -30);
    QVERIFY(t->form.statusLine->text().contains("tuning -30 cents"));
    QTest::keyClick(t->form.Strip(1), Qt::Key_X);
    QCOMPARE(int{t->cells().Cell(0, 0, 0)}, 5);
    // The tool tips name the note in the offset typed.
    QVERIFY2(t->form.TipAt(t->form.Strip(1), QPoint(5, 5)).contains("(-30 cents): D3"),
             qPrintable(t->form.TipAt(t->form.Strip(1), QPoint(5, 5))));

    for (const QString refused : {"150", "-101", "ten", "2.5"}) {
      Reports reports;
      t->TypeTuning(refused);
      QCOMPARE(reports.messages,
               QStringList("Tuning offset in cents must be a whole number from -100 to +100, "
                           "not '" +
                           refused + "'"));
      QCOMPARE(t->form.Notes().TuningCents(), -30);
    }
    QVERIFY(!t->TypeTuning(std::nullopt).isEmpty());
    QCOMPARE(t->form.Notes().TuningCents(), -30);

    t.reset();
    Tracker again(&settings);
    QCOMPARE(again.form.Notes().TuningCents(), -30);
    QVERIFY(again.WaitUntilReady());
    QTest::keyClick(&again.form, Qt::Key_F3);
    QTest::keyClick(again.form.Strip(1), Qt::Key_X);
    QCOMPARE(int{again.cells().Cell(0, 0, 0)}, 5);
  }

  // With nothing playing a note key writes its sample and sounds it, rendered as a press on the
  // palette renders it, until its release; repeats of the held key do nothing, and a tap
  // whose release comes while the sound stops leaves nothing playing. Over music the key jams
  // and never stops the music.
  void aNoteKeyAuditionsItsSampleWhileNothingPlays() {
    TempDir dir;
    Tracker t;
    QVERIFY(t.WaitUntilReady());
    QTest::keyClick(&t.form, Qt::Key_F3);
    t.player.calls.clear();
    QTest::keyPress(t.form.Strip(1), Qt::Key_S);  // C#3: sample 5
    QCOMPARE(int{t.cells().Cell(0, 0, 0)}, 5);
    QCOMPARE(t.form.Editing().cursor.row, 1);
    QCOMPARE(t.player.Names(), (std::vector<std::string>{"stop", kStartPreview}));
    auto reference = std::make_unique<TrackerState>();
    reference->bank = t.form.Document().Bank();
    AuditionSample(*reference, 5, "reference.wav");
    QVERIFY(t.player.calls[1].preview);
    QVERIFY(*t.player.calls[1].preview == ReadBytes("reference.wav"));

    QKeyEvent repeatPress(QEvent::KeyPress, Qt::Key_S, Qt::NoModifier, "s", true);
    QKeyEvent repeatRelease(QEvent::KeyRelease, Qt::Key_S, Qt::NoModifier, "s", true);
    for (int i = 0; i < 3; ++i) {
      QApplication::sendEvent(t.form.Strip(1), &repeatRelease);
      QApplication::sendEvent(t.form.Strip(1), &repeatPress);
    }
    QCOMPARE(t.player.calls.size(), size_t{2});
    QCOMPARE(int{t.cells().Cell(0, 0, 1)}, 0);
    QCOMPARE(t.form.Editing().cursor.row, 1);
    QTest::keyRelease(t.form.Strip(1), Qt::Key_S);
    QCOMPARE(t.player.Names(), (std::vector<std::string>{"stop", kStartPreview, "stop"}));

    t.player.calls.clear();
    t.player.duringNextStop = [&] { QTest::keyRelease(t.form.Strip(1), Qt::Key_S); };
    QTest::keyPress(t.form.Strip(1), Qt::Key_S);
    QCOMPARE(int{t.cells().Cell(0, 0, 1)}, 5);
    QCOMPARE(t.player.Names(), (std::vector<std::string>{"stop", "stop"}));

    QTest::mouseClick(t.form.playPatternButton, Qt::LeftButton);
    t.form.Strip(1)->setFocus();
    t.player.calls.clear();
    QTest::keyPress(t.form.Strip(1), Qt::Key_S);
    QTest::keyRelease(t.form.Strip(1), Qt::Key_S);
    QCOMPARE(int{t.cells().Cell(0, 0, 2)}, 5);
    QVERIFY(t.player.calls.empty());
    QCOMPARE(t.form.playPatternButton->text(), QString("Stop playing"));
  }

  // Loads and saves put modules first in the list, eight at most, kept in the settings; the
  // menu of "Load mod" drops those that are gone, and an entry loads its module as "Load mod"
  // does: it asks about changes, stops what plays, and a module that cannot be read is
  // reported and stays listed.
  void recentModulesLoadAsLoadModDoes() {
    TempDir dir;
    QSettings settings(QStringLiteral("tracker.ini"), QSettings::IniFormat);
    const auto file = [](const char* name) { return std::filesystem::current_path() / name; };
    auto t = std::make_unique<Tracker>(&settings);
    QVERIFY(t->WaitUntilReady());
    QMenu* menu = t->form.Recent().Menu();
    QTest::keyClick(&t->form, Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(menu->isVisible());
    QCOMPARE(MenuTexts(menu),
             QStringList("(off) No recent modules: those loaded or saved come here"));
    menu->hide();

    t->cells().Cell(0, 0, 0) = 7;
    t->names.save = "a.tnv";
    QTest::mouseClick(t->form.saveButton, Qt::LeftButton);
    t->cells().Cell(0, 0, 0) = 8;
    t->names.save = "b.tnv";
    QTest::mouseClick(t->form.saveButton, Qt::LeftButton);
    t->names.open = "a.tnv";
    QTest::mouseClick(t->form.loadButton, Qt::LeftButton);
    QCOMPARE(t->form.Recent().Modules(), (Paths{file("a.tnv"), file("b.tnv")}));
    std::filesystem::create_directory("songs");
    t->names.save = "songs/c.tnv";
    QTest::keyClick(&t->form, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    const std::filesystem::path c = file("songs") / "c.tnv";
    QCOMPARE(t->form.Recent().Modules(), (Paths{c, file("a.tnv"), file("b.tnv")}));
    QCOMPARE(settings.value("modules/recent").toStringList(),
             (QStringList{Name(c), Name(file("a.tnv")), Name(file("b.tnv"))}));

    std::filesystem::remove("b.tnv");
    // What the platform sends for a right click (QTest's clicks send none).
    QContextMenuEvent rightClick(QContextMenuEvent::Mouse, QPoint(5, 5),
                                 t->form.loadButton->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(t->form.loadButton, &rightClick);
    QVERIFY(menu->isVisible());
    QCOMPARE(MenuTexts(menu), (QStringList{"&1 " + Name(c), "&2 " + Name(file("a.tnv"))}));
    QCOMPARE(t->form.Recent().Modules(), (Paths{c, file("a.tnv")}));
    QCOMPARE(settings.value("modules/recent").toStringList(),
             (QStringList{Name(c), Name(file("a.tnv"))}));

    t->cells().Cell(0, 3, 3) = 9;
    QTest::mouseClick(t->form.playPatternButton, Qt::LeftButton);
    MenuEntry(menu, "&2 " + Name(file("a.tnv")))->trigger();
    menu->hide();
    QCOMPARE(t->question.asked, QStringList("c.tnv"));
    QCOMPARE(t->player.Names().back(), std::string("stop"));
    QCOMPARE(t->form.playPatternButton->text(), QString("Play pattern"));
    QCOMPARE(t->form.Document().ModuleFile(), file("a.tnv"));
    QCOMPARE(int{t->cells().Cell(0, 0, 0)}, 7);
    QCOMPARE(int{t->cells().Cell(0, 3, 3)}, 0);
    QCOMPARE(t->form.Recent().Modules(), (Paths{file("a.tnv"), c}));

    // Cancelled at the question: the song stays.
    t->question.answer = SaveQuestion::Answer::Cancel;
    t->cells().Cell(0, 3, 3) = 9;
    QTest::keyClick(&t->form, Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
    MenuEntry(menu, "&2 " + Name(c))->trigger();
    menu->hide();
    QCOMPARE(t->form.Document().ModuleFile(), file("a.tnv"));
    QCOMPARE(int{t->cells().Cell(0, 3, 3)}, 9);
    t->cells().Cell(0, 3, 3) = 0;

    {
      Reports reports;
      WriteBytes(c, std::string(100, '\0'));
      QTest::keyClick(&t->form, Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
      MenuEntry(menu, "&2 " + Name(c))->trigger();
      menu->hide();
      QCOMPARE(reports.messages.size(), qsizetype{1});
      QVERIFY2(reports.messages.first().contains("Read beyond end of file"),
               qPrintable(reports.messages.first()));
    }
    QCOMPARE(t->form.Document().ModuleFile(), file("a.tnv"));
    QCOMPARE(t->form.Recent().Modules(), (Paths{file("a.tnv"), c}));

    Paths eight;
    for (int i = 9; i >= 2; --i) eight.push_back(file(("s" + std::to_string(i) + ".tnv").c_str()));
    for (int i = 0; i < 10; ++i) {
      t->names.save = QString("s%1.tnv").arg(i);
      QTest::mouseClick(t->form.saveButton, Qt::LeftButton);
    }
    QCOMPARE(t->form.Recent().Modules(), eight);
    t.reset();
    Tracker again(&settings);
    QCOMPARE(again.form.Recent().Modules(), eight);
  }

 private:
  UnexpectedReports unexpected_;
};

}  // namespace tonvar::tracker

int main(int argc, char** argv) {
  tonvar::ui::TonvarApplication app(argc, argv, QStringLiteral("Tonvar Tracker"));
  tonvar::tracker::TrackerEditorTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "tracker_editor_test.moc"
