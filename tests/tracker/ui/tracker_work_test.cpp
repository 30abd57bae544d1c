// SPDX-License-Identifier: GPL-3.0-or-later
// The main window keeps the musician's work: every edit of the song and of the sample bank
// is one undo step, the title shows the module and whether it changed, and nothing changed is
// dropped on close, load or drop without asking.
#include <QComboBox>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QUrl>
#include <QtTest>

#include "support/midi_bytes.h"
#include "tracker/song/module_file.h"
#include "tracker/ui/sample_editor_dialog.h"
#include "tracker/ui/tracker_ui_support.h"
#include "tracker/ui/tracker_window.h"

namespace tonvar::tracker {
namespace {

using tonvar::testing::ReadText;
using tonvar::testing::TempDir;
using tonvar::testing::WriteBytes;
using namespace tonvar::tracker::testing;
using Answer = SaveQuestion::Answer;

// A window over a fresh folder holding a sample bank, shown, active and with its bank loaded.
struct Tracker {
  Tracker() {
    WriteBytes("samples", BankText());
    form.show();
    form.activateWindow();
  }
  bool WaitUntilReady() {
    return QTest::qWaitForWindowActive(&form) && QTest::qWaitFor([this] {
             return form.Activated() && form.patternSelector->count() > 0;
           });
  }
  SongData& song() { return form.Document().State().song; }
  QPoint Row(int row) const {
    return form.orderListBox->visualRect(form.orderListBox->model()->index(row, 0)).center();
  }
  void SetOrderList(std::vector<int> entries) {
    form.OrderList().Replace([&] { song().orderList = std::move(entries); });
  }

  FakePlayer player;
  FakeFileNames names;
  FakeQuestion question{Answer::Cancel};
  TrackerWindow form{player, &names, &question};
};

// What an edit may change: the song, the bank and the bank's file.
struct Snapshot {
  std::vector<uint8_t> cells;
  std::vector<int> order;
  int tempo;
  std::string bank;
  std::string bankFile;

  static Snapshot Of(Tracker& t) {
    const auto& bytes = t.song().patterns.Bytes();
    return {{bytes.begin(), bytes.end()},
            t.song().orderList,
            t.song().tempo,
            FormatSamples(t.form.Document().State().bank),
            ReadText("samples")};
  }
  bool operator==(const Snapshot&) const = default;
};

QString Differs(const Snapshot& a, const Snapshot& b) {
  QStringList parts;
  if (a.cells != b.cells) parts << "cells";
  if (a.order != b.order) parts << "order list";
  if (a.tempo != b.tempo) parts << "tempo";
  if (a.bank != b.bank) parts << "bank";
  if (a.bankFile != b.bankFile) parts << "bank file";
  return parts.join(", ");
}

// Where the song and its views disagree, or nothing.
QString ViewsDiffer(Tracker& t) {
  if (t.form.tempoBar->value() != t.song().tempo) return "the slider is not at the tempo";
  if (t.form.orderListBox->count() != static_cast<int>(t.song().orderList.size()))
    return "the list does not show the order list";
  for (int i = 0; i < t.form.orderListBox->count(); ++i)
    if (t.form.orderListBox->ItemText(i) != QString::number(t.song().orderList[size_t(i)]))
      return "the list does not show the order list";
  return {};
}

void Click(QAbstractButton* button) {
  QTest::mouseClick(button, Qt::LeftButton);
}

using Edit = std::function<void(Tracker&)>;

// Each user action that changes the song or the bank once, from a song with a little in it.
struct EditCase {
  const char* name;
  Edit apply;
};

void Prepare(Tracker& t) {
  for (int r = 0; r < 64; r += 3) t.song().patterns.Cell(0, 1, r) = 4;
  t.SetOrderList({3, 5, 7, 9});
}

const std::vector<EditCase>& EditCases() {
  static const std::vector<EditCase> cases = {
      {"paint stroke",
       [](Tracker& t) {
         t.form.Editing().currentSample = 7;
         QTest::mousePress(t.form.Strip(3), Qt::LeftButton, {}, QPoint(15, 5));
         QTest::mouseMove(t.form.Strip(3), QPoint(125, 5));
         QTest::mouseMove(t.form.Strip(3), QPoint(305, 5));
         QTest::mouseRelease(t.form.Strip(3), Qt::LeftButton, {}, QPoint(305, 5));
       }},
      {"erase stroke",
       [](Tracker& t) {
         QTest::mousePress(t.form.Strip(2), Qt::RightButton, {}, QPoint(5, 5));
         QTest::mouseMove(t.form.Strip(2), QPoint(95, 5));
         QTest::mouseRelease(t.form.Strip(2), Qt::RightButton, {}, QPoint(95, 5));
       }},
      {"paste chan",
       [](Tracker& t) {
         Click(t.form.copyChannelButtons[1]);
         Click(t.form.pasteChannelButtons[3]);
       }},
      {"paste pattern",
       [](Tracker& t) {
         Click(t.form.copyPatternButton);
         QTest::mouseClick(t.form.nextPatternLabel, Qt::LeftButton);
         Click(t.form.pastePatternButton);
       }},
      {"clear pattern", [](Tracker& t) { Click(t.form.clearPatternButton); }},
      {"cut block",
       [](Tracker& t) {
         t.form.Strip(1)->setFocus();
         QTest::keyClick(t.form.Strip(1), Qt::Key_Right, Qt::ShiftModifier);
         QTest::keyClick(t.form.Strip(1), Qt::Key_Down, Qt::ShiftModifier);
         QTest::keyClick(t.form.Strip(1), Qt::Key_X, Qt::ControlModifier);
       }},
      {"add",
       [](Tracker& t) {
         QTest::mouseClick(t.form.orderListBox->viewport(), Qt::LeftButton, {}, t.Row(1));
         Click(t.form.addButton);
       }},
      {"del",
       [](Tracker& t) {
         QTest::mouseClick(t.form.orderListBox->viewport(), Qt::LeftButton, {}, t.Row(2));
         Click(t.form.deleteButton);
       }},
      {"order drag",
       [](Tracker& t) {
         QWidget* list = t.form.orderListBox->viewport();
         QTest::mousePress(list, Qt::LeftButton, {}, t.Row(0));
         QTest::mouseMove(list, t.Row(2));
         QTest::mouseMove(list, t.Row(3));
         QTest::mouseRelease(list, Qt::LeftButton, {}, t.Row(3));
       }},
      {"tempo drag",
       [](Tracker& t) {
         t.form.tempoBar->setSliderDown(true);
         for (int tempo : {10, 40, 25}) t.form.tempoBar->setSliderPosition(tempo);
         t.form.tempoBar->setSliderDown(false);
       }},
      {"tempo key", [](Tracker& t) { QTest::keyClick(t.form.tempoBar, Qt::Key_PageUp); }},
      {"stored sample",
       [](Tracker& t) {
         WhenModal<SampleEditorDialog>([](SampleEditorDialog* editor) {
           editor->bitsEdit->setPlainText("1010");
           editor->loopEdit->setText("1");
           Click(editor->saveButton);
         });
         QTest::mouseClick(t.form.palette, Qt::RightButton, {}, QPoint(55, 5));
       }},
  };
  return cases;
}

// The keys go to the control that has the focus; the shortcuts belong to the window.
// A modal dialog that closed may leave no window active, as a window manager would not.
void Key(QWidget* focus, QKeyCombination key) {
  focus->window()->activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(focus->window()));
  focus->setFocus();
  QTest::keyClick(focus, key.key(), key.keyboardModifiers());
}

}  // namespace

class TrackerWorkTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { unexpected_.Start(); }
  void cleanup() { unexpected_.Check(); }

  void everyEditIsOneStepThatUndoesAndRedoes_data() {
    QTest::addColumn<int>("edit");
    QTest::addColumn<QString>("focus");
    const QStringList focuses = {"list", "slider", "selector"};
    for (size_t i = 0; i < EditCases().size(); ++i)
      QTest::newRow(EditCases()[i].name) << int(i) << focuses[int(i) % focuses.size()];
  }
  void everyEditIsOneStepThatUndoesAndRedoes() {
    QFETCH(int, edit);
    QFETCH(QString, focus);
    TempDir dir;
    Tracker t;
    QVERIFY(t.WaitUntilReady());
    Prepare(t);
    QWidget* target = focus == "list"     ? static_cast<QWidget*>(t.form.orderListBox)
                      : focus == "slider" ? static_cast<QWidget*>(t.form.tempoBar)
                                          : static_cast<QWidget*>(t.form.patternSelector);
    const Snapshot before = Snapshot::Of(t);
    EditCases()[size_t(edit)].apply(t);
    const Snapshot after = Snapshot::Of(t);
    QVERIFY2(!(after == before), "the edit changed nothing");
    QCOMPARE(t.form.Document().History().Size(), 1);

    const std::pair<QKeyCombination, const Snapshot*> steps[] = {
        {Qt::CTRL | Qt::Key_Z, &before}, {Qt::CTRL | Qt::SHIFT | Qt::Key_Z, &after},
        {Qt::CTRL | Qt::Key_Z, &before}, {Qt::CTRL | Qt::Key_Y, &after},
        {Qt::CTRL | Qt::Key_Y, &after},  // nothing left to redo
    };
    int step = 0;
    for (auto [key, expected] : steps) {
      Key(target, key);
      const Snapshot now = Snapshot::Of(t);
      QVERIFY2(now == *expected,
               qPrintable(QString("after key %1: %2").arg(step).arg(Differs(now, *expected))));
      QCOMPARE(ViewsDiffer(t), QString());
      ++step;
    }
  }

  void undoShowsThePatternItChanged() {
    TempDir dir;
    Tracker t;
    QVERIFY(t.WaitUntilReady());
    t.form.Editing().currentSample = 3;
    QTest::mouseClick(t.form.Strip(1), Qt::LeftButton, {}, QPoint(15, 5));
    QTest::keyClick(t.form.patternSelector, Qt::Key_Down);
    QCOMPARE(t.form.Editing().currentPattern, 1);
    Key(t.form.patternSelector, Qt::CTRL | Qt::Key_Z);
    QCOMPARE(t.form.Editing().currentPattern, 0);
    QCOMPARE(t.form.patternSelector->currentIndex(), 0);
    QCOMPARE(int{t.song().patterns.Cell(0, 0, 1)}, 0);
    QCOMPARE(QColor(t.form.Strip(1)->Image().pixel(12, 3)), QColor(80, 80, 80));
  }

  void loadingStartsAFreshHistory() {
    TempDir dir;
    Tracker t;
    QVERIFY(t.WaitUntilReady());
    t.names.save = "demo.tnv";
    Click(t.form.saveButton);
    Click(t.form.addButton);
    QCOMPARE(t.form.Document().History().Size(), 1);
    t.question.answer = Answer::Discard;
    t.names.open = "demo.tnv";
    Click(t.form.loadButton);
    QCOMPARE(t.form.Document().History().Size(), 0);
    QVERIFY(t.song().orderList.empty());

    // A stroke under way ends with the load: its release records no step back to the cells
    // of the song before.
    t.form.Editing().currentSample = 5;
    QTest::mouseClick(t.form.Strip(1), Qt::LeftButton, {}, QPoint(15, 5));
    QTest::mousePress(t.form.Strip(1), Qt::LeftButton, {}, QPoint(5, 5));
    Key(t.form.Strip(1), Qt::CTRL | Qt::Key_O);
    QTest::mouseRelease(t.form.Strip(1), Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(t.form.Document().History().Size(), 0);
    QCOMPARE(int{t.song().patterns.Cell(0, 0, 1)}, 0);
    QVERIFY(!t.form.Document().SongModified());
  }

  // Ctrl+N asks before a changed song is lost, then empties patterns, order list, name and
  // history, with the tempo back at its start.
  void newSongAsksThenStartsEmpty() {
    TempDir dir;
    Tracker t;
    QVERIFY(t.WaitUntilReady());
    t.names.save = "demo.tnv";
    Click(t.form.saveButton);
    t.form.tempoBar->setValue(30);
    Click(t.form.addButton);
    QTest::mouseClick(t.form.nextPatternLabel, Qt::LeftButton);
    t.form.Editing().currentSample = 5;
    QTest::mouseClick(t.form.Strip(2), Qt::LeftButton, {}, QPoint(15, 5));

    t.question.answer = Answer::Cancel;
    Key(t.form.orderListBox, Qt::CTRL | Qt::Key_N);
    QCOMPARE(t.question.asked, QStringList{"demo.tnv"});
    QCOMPARE(int{t.song().patterns.Cell(1, 1, 1)}, 5);
    QCOMPARE(t.form.Document().History().Size(), 3);

    t.question.answer = Answer::Discard;
    Key(t.form.orderListBox, Qt::CTRL | Qt::Key_N);
    QCOMPARE(t.song().patterns.Bytes(), PatternStore().Bytes());
    QVERIFY(t.song().orderList.empty());
    QCOMPARE(t.form.orderListBox->count(), 0);
    QCOMPARE(t.song().tempo, 0);
    QCOMPARE(t.form.tempoBar->value(), 0);
    QCOMPARE(t.form.Editing().currentPattern, 0);
    QCOMPARE(t.form.patternSelector->currentIndex(), 0);
    QCOMPARE(t.form.Document().History().Size(), 0);
    QCOMPARE(t.form.windowTitle(), QString("Tonvar Tracker - untitled"));
    QCOMPARE(ReadText("demo.tnv").size(), size_t{kModuleSize});

    t.question.asked.clear();
    Key(t.form.orderListBox, Qt::CTRL | Qt::Key_N);
    QCOMPARE(t.question.asked, QStringList());
  }

  void titleShowsTheModuleAndTheModifiedMark() {
    TempDir dir;
    Tracker t;
    QVERIFY(t.WaitUntilReady());
    QCOMPARE(t.form.windowTitle(), QString("Tonvar Tracker - untitled"));
    Click(t.form.addButton);
    QCOMPARE(t.form.windowTitle(), QString("Tonvar Tracker - untitled *"));
    Key(t.form.orderListBox, Qt::CTRL | Qt::Key_Z);
    QCOMPARE(t.form.windowTitle(), QString("Tonvar Tracker - untitled"));
    Key(t.form.orderListBox, Qt::CTRL | Qt::Key_Y);

    std::filesystem::create_directory("songs");
    t.names.save = "songs/demo.tnv";
    Click(t.form.saveButton);
    QCOMPARE(t.form.windowTitle(), QString("Tonvar Tracker - demo.tnv"));
    QTest::keyClick(t.form.tempoBar, Qt::Key_PageUp);
    QCOMPARE(t.form.windowTitle(), QString("Tonvar Tracker - demo.tnv *"));
    // Back where it was saved is no change, and neither is a sample heard from the palette.
    QTest::keyClick(t.form.tempoBar, Qt::Key_PageDown);
    QTest::mouseClick(t.form.palette, Qt::LeftButton, {}, QPoint(35, 5));
    QCOMPARE(int{t.song().patterns.Cell(kAuditionPattern, 0, 0)}, 3);
    QCOMPARE(t.form.windowTitle(), QString("Tonvar Tracker - demo.tnv"));
    QVERIFY(!t.form.Document().SongModified());
  }

  // Ctrl+S asks for a name only the first time; "Save mod" and Ctrl+Shift+S always ask,
  // offering the current file.
  void saveKeysAndSaveMod() {
    TempDir dir;
    Tracker t;
    QVERIFY(t.WaitUntilReady());
    t.form.tempoBar->setValue(12);
    t.names.save.reset();
    Key(t.form.orderListBox, Qt::CTRL | Qt::Key_S);
    QCOMPARE(t.names.asked, 1);
    QCOMPARE(t.names.suggested, QString());
    QVERIFY(!std::filesystem::exists("first.tnv"));

    t.names.save = "first.tnv";
    Key(t.form.orderListBox, Qt::CTRL | Qt::Key_S);
    QCOMPARE(t.names.asked, 2);
    QCOMPARE(ReadText("first.tnv").size(), size_t{kModuleSize});

    t.form.tempoBar->setValue(30);
    Key(t.form.tempoBar, Qt::CTRL | Qt::Key_S);
    QCOMPARE(t.names.asked, 2);
    QCOMPARE(int{static_cast<uint8_t>(ReadText("first.tnv")[0])}, 30);
    QCOMPARE(t.form.windowTitle(), QString("Tonvar Tracker - first.tnv"));

    t.names.save = "second.tnv";
    Key(t.form.patternSelector, Qt::CTRL | Qt::SHIFT | Qt::Key_S);
    QCOMPARE(t.names.asked, 3);
    QCOMPARE(t.names.suggested, QString("first.tnv"));
    QVERIFY(std::filesystem::exists("second.tnv"));
    t.names.save.reset();
    Click(t.form.saveButton);
    QCOMPARE(t.names.asked, 4);
    QCOMPARE(t.names.suggested, QString("second.tnv"));
    QCOMPARE(t.form.Document().ModuleFile(), std::filesystem::path("second.tnv"));

    // Ctrl+O is "Load mod".
    t.names.open = "first.tnv";
    Key(t.form.orderListBox, Qt::CTRL | Qt::Key_O);
    QCOMPARE(t.song().tempo, 30);
    QCOMPARE(t.form.windowTitle(), QString("Tonvar Tracker - first.tnv"));
  }

  // Close, "Load mod" and a dropped module ask before a changed song is lost.
  void changesAreNeverDroppedWithoutAsking_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("answer");
    for (const char* action : {"close", "load", "drop"})
      for (auto [name, answer] :
           {std::pair{"save", Answer::Save}, std::pair{"discard", Answer::Discard},
            std::pair{"cancel", Answer::Cancel}})
        QTest::addRow("%s %s", action, name) << QString(action) << int(answer);
  }
  void changesAreNeverDroppedWithoutAsking() {
    QFETCH(QString, action);
    QFETCH(int, answer);
    TempDir dir;
    Tracker t;
    QVERIFY(t.WaitUntilReady());
    SongData other;
    other.tempo = 77;
    SaveModule(other, "other.tnv");
    t.names.save = "demo.tnv";
    Click(t.form.saveButton);
    Click(t.form.addButton);
    t.question.answer = static_cast<Answer>(answer);
    t.names.open = "other.tnv";

    auto act = [&] {
      if (action == "close") return void(t.form.close());
      if (action == "load") return Click(t.form.loadButton);
      QMimeData data;
      data.setUrls({QUrl::fromLocalFile(QDir::current().absoluteFilePath("other.tnv"))});
      QDragEnterEvent enter({10, 10}, Qt::CopyAction, &data, Qt::LeftButton, {});
      QApplication::sendEvent(&t.form, &enter);
      QVERIFY(enter.isAccepted());
      QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, {});
      QApplication::sendEvent(&t.form, &drop);
      QVERIFY(drop.isAccepted());
      // The module is loaded once the drop is over, from the event queue.
      QCOMPARE(t.question.asked.size(), 0);
      QCoreApplication::processEvents();
    };
    act();
    QCOMPARE(t.question.asked, QStringList{"demo.tnv"});
    const bool saved = ReadText("demo.tnv")[kModuleOrderListOffset] == 0;
    QCOMPARE(saved, t.question.answer == Answer::Save);
    if (t.question.answer == Answer::Cancel) {
      QVERIFY(t.form.isVisible());
      QCOMPARE(t.song().orderList, std::vector<int>{0});
      QCOMPARE(t.form.windowTitle(), QString("Tonvar Tracker - demo.tnv *"));
      QCOMPARE(t.form.Document().History().Size(), 1);
      return;
    }
    if (action == "close") {
      QVERIFY(!t.form.isVisible());
      return;
    }
    QCOMPARE(t.song().tempo, 77);
    QCOMPARE(t.form.windowTitle(), QString("Tonvar Tracker - other.tnv"));

    // Unchanged, nothing is asked.
    t.question.asked.clear();
    act();
    QCOMPARE(t.question.asked, QStringList());
  }

  // A bank edit that cannot be written stays in memory, marked unsaved, and closing asks.
  void unwrittenBankIsMarkedAndAskedAboutOnClose() {
    TempDir dir;
    Reports reports;
    Tracker t;
    QVERIFY(t.WaitUntilReady());
    std::filesystem::remove("samples");
    std::filesystem::create_directory("samples");
    WhenModal<SampleEditorDialog>([](SampleEditorDialog* editor) {
      editor->bitsEdit->setPlainText("10");
      editor->loopEdit->setText("0");
      Click(editor->saveButton);
    });
    QTest::mouseClick(t.form.palette, Qt::RightButton, {}, QPoint(55, 5));
    QCOMPARE(reports.messages, QStringList{"File access denied"});
    QVERIFY(reports.details[0].contains("The bank was not written"));
    QCOMPARE(t.form.Document().State().bank[5].Data, std::string("10"));
    QVERIFY(t.form.Document().BankUnsaved());
    QCOMPARE(t.form.windowTitle(), QString("Tonvar Tracker - untitled *"));

    t.question.answer = Answer::Cancel;
    t.form.close();
    QCOMPARE(t.question.asked, QStringList{"samples"});
    QVERIFY(t.form.isVisible());

    // Once the folder may be written, "Save" writes the bank and the window closes.
    std::filesystem::remove("samples");
    t.question.answer = Answer::Save;
    t.form.close();
    QVERIFY(!t.form.isVisible());
    QVERIFY(!t.form.Document().BankUnsaved());
    QVERIFY(ReadText("samples").find("\r\n10,0\r\n") != std::string::npos);
  }

  // Another window stores a sample into the same bank file, as an atomic save does: this
  // window takes it in, and its own stores keep it.
  void bankChangedOnDiskIsTakenIn() {
    TempDir dir;
    Tracker t;
    QVERIFY(t.WaitUntilReady());
    QCOMPARE(t.form.Document().Bank()[10].Data, std::string("111100"));
    StoreSampleInFile("samples", 10, {"1011", 1});
    QTRY_COMPARE(t.form.Document().Bank()[10], (SmpRec{"1011", 1}));

    WhenModal<SampleEditorDialog>([](SampleEditorDialog* editor) {
      editor->bitsEdit->setPlainText("10");
      editor->loopEdit->setText("0");
      Click(editor->saveButton);
    });
    QTest::mouseClick(t.form.palette, Qt::RightButton, {}, QPoint(55, 5));
    SampleBank onDisk;
    LoadSamples(onDisk, "samples");
    QCOMPARE(onDisk[10], (SmpRec{"1011", 1}));
    QCOMPARE(onDisk[5], (SmpRec{"10", 0}));
    QCOMPARE(t.form.windowTitle(), QString("Tonvar Tracker - untitled"));

    // A bank file damaged elsewhere is said on the status line; the window keeps its bank.
    WriteBytes("damaged", std::string("10,x\r\n"));
    std::filesystem::rename("damaged", "samples");
    QTRY_VERIFY(t.form.statusLine->text().contains("changed on disk and cannot be read"));
    QCOMPARE(t.form.Document().Bank()[10], (SmpRec{"1011", 1}));
  }

  // Notices that need no answer go to the status line, not into a box.
  void makeAndAMissingSoundOutputAreToldOnTheStatusLine() {
    TempDir dir;
    Tracker t;
    QVERIFY(t.WaitUntilReady());
    const QString folder = QDir::currentPath();
    QCOMPARE(t.form.statusLine->text(), QString());
    t.SetOrderList({0, 0, 0});
    Click(t.form.makeButton);
    QCOMPARE(t.form.statusLine->text(),
             QString("make: entries 1\u20133 of 3, %1 bytes to \"Kobtap.bin\" in the folder %2.")
                 .arg(std::filesystem::file_size("Kobtap.bin"))
                 .arg(folder));
    // "make" compiles from the selected entry, as it always has, and the line says which
    // entries went in.
    t.form.orderListBox->SetItemIndex(1);
    Click(t.form.makeButton);
    QCOMPARE(t.form.statusLine->text(),
             QString("make: entries 2\u20133 of 3, %1 bytes to \"Kobtap.bin\" in the folder %2.")
                 .arg(std::filesystem::file_size("Kobtap.bin"))
                 .arg(folder));
    t.form.orderListBox->SetItemIndex(2);
    Click(t.form.makeButton);
    QVERIFY(t.form.statusLine->text().startsWith(QString("make: entry 3 of 3, ")));
    t.form.orderListBox->SetItemIndex(-1);

    t.player.noOutput = true;
    Click(t.form.playPatternButton);
    const QString noSound =
        "No sound output could be opened; the preview is written to \"Kobsnd.wav\" in the "
        "folder " +
        folder + ".";
    QCOMPARE(t.form.statusLine->text(), noSound);
    QVERIFY(std::filesystem::exists("Kobsnd.wav"));
    // Said once: the next preview without sound leaves the line as it is.
    Click(t.form.makeButton);
    Click(t.form.playPatternButton);
    Click(t.form.playPatternButton);
    QVERIFY(t.form.statusLine->text().startsWith("make: "));
  }

  // A folder or a file whose name is no UTF-8 text: the status line shows its stray bytes
  // escaped, as the error box does, not as replacement characters.
  void namesThatAreNoUtf8TextAreShownEscaped() {
    TempDir dir;
    std::filesystem::create_directory("f\xff");
    std::filesystem::current_path("f\xff");
    const auto back = qScopeGuard([] { std::filesystem::current_path(".."); });
    Reports reports;
    Tracker t;
    QVERIFY(t.WaitUntilReady());
    t.player.noOutput = true;
    Click(t.form.playPatternButton);
    const QString folder = QDir::current().absolutePath();
    QVERIFY2(t.form.statusLine->text().endsWith("in the folder " + folder.chopped(1) + "\\xff."),
             qPrintable(t.form.statusLine->text()));
    t.names.save = "missing/song.tnv";
    Click(t.form.saveButton);
    QCOMPARE(reports.messages.size(), 1);
    QVERIFY2(reports.details.first().contains("\"song.tnv\" in the folder " + folder.chopped(1) +
                                              "\\xff/missing"),
             qPrintable(reports.details.first()));
  }

  // The status line runs to the timing box, which keeps to the window's right edge, at every
  // zoom and whatever size the window is given; at the form's size it keeps the form's place.
  void theStatusLineTakesTheWindowsWidth() {
    TempDir dir;
    Tracker t;
    QVERIFY(t.WaitUntilReady());
    QCOMPARE(t.form.statusLine->geometry(), QRect(128, 432, 404, 17));
    QCOMPARE(t.form.timingBox->geometry(), QRect(580, 430, 78, 21));
    const auto check = [&](const char* when) {
      const QRect line = t.form.statusLine->geometry();
      const QRect label = t.form.timingLabel->geometry();
      const QRect box = t.form.timingBox->geometry();
      const QString where = QString("%1: line %2..%3, label %4..%5, box %6..%7 in %8")
                                .arg(when)
                                .arg(line.left())
                                .arg(line.right())
                                .arg(label.left())
                                .arg(label.right())
                                .arg(box.left())
                                .arg(box.right())
                                .arg(t.form.width());
      QVERIFY2(line.left() == 128 && label.left() - line.right() == 5, qPrintable(where));
      QVERIFY2(box.left() - label.right() == 5 && t.form.width() - box.right() == 9,
               qPrintable(where));
      QVERIFY2(line.top() == label.top() && box.top() == line.top() - 2, qPrintable(where));
    };
    check("100%");
    t.form.resize(1000, 500);
    QVERIFY(QTest::qWaitFor([&] { return t.form.width() == 1000; }));
    check("resized");
    QTest::keyClick(&t.form, Qt::Key_Plus, Qt::ControlModifier);
    QTest::keyClick(&t.form, Qt::Key_Plus, Qt::ControlModifier);
    check("300%");
    // A notice that needs most of that width is read whole.
    const QString notice = "Note entry off (F3), digits type samples: " + QString(100, 'x');
    t.form.statusLine->setText(notice);
    QVERIFY(t.form.statusLine->fontMetrics().horizontalAdvance(notice) <=
            t.form.statusLine->width());
    QTest::keyClick(&t.form, Qt::Key_0, Qt::ControlModifier);
    check("back to 100%");
    QCOMPARE(t.form.statusLine->geometry(), QRect(128, 432, 404, 17));
  }

  // A notice is about the song it was given for: a new song, an import and a load clear the line
  // and its tool tip (where the import's whole report was).
  void aNewSongOrALoadClearsTheStatusLine() {
    TempDir dir;
    SongData loaded;
    loaded.orderList = {0};
    SaveModule(loaded, "song.tnv");
    WriteBytes("tune.mid", test::MidiFile(0, 96, {test::TrackBody(test::Notes(1, {{0, 96, 77}}))}));
    Tracker t;
    t.question.answer = Answer::Discard;
    QVERIFY(t.WaitUntilReady());
    t.form.Document().State().bank[12] = {"01", 0};  // the one sample with a note
    const auto cleared = [&] {
      return t.form.statusLine->text().isEmpty() && t.form.statusLine->toolTip().isEmpty();
    };
    t.names.midi = "tune.mid";
    QTest::keyClick(&t.form, Qt::Key_I, Qt::ControlModifier);
    QVERIFY(t.form.statusLine->text().startsWith("Imported 1 notes"));
    QVERIFY(t.form.statusLine->toolTip().contains("notes imported: 1"));
    QTest::keyClick(&t.form, Qt::Key_N, Qt::ControlModifier);
    QVERIFY(cleared());

    // Space on the empty order list says so; the loaded song has entries, and the notice goes.
    t.form.Strip(1)->setFocus();
    QTest::keyClick(t.form.Strip(1), Qt::Key_Space);
    QVERIFY(t.form.statusLine->text().startsWith("The order list is empty"));
    t.names.open = "song.tnv";
    Click(t.form.loadButton);
    QCOMPARE(t.form.Document().ModuleFile(), std::filesystem::path("song.tnv"));
    QVERIFY(cleared());

    // The import, after a notice, shows its own report.
    QTest::keyClick(t.form.Strip(1), Qt::Key_F2);
    QTest::keyClick(&t.form, Qt::Key_I, Qt::ControlModifier);
    QVERIFY(t.form.statusLine->text().startsWith("Imported 1 notes"));
  }

  void moduleNamedAtStartIsOpened() {
    TempDir dir;
    SongData song;
    song.tempo = 42;
    song.orderList = {6, 1};
    SaveModule(song, "start.tnv");
    WriteBytes("samples", BankText());
    FakePlayer player;
    FakeQuestion question{Answer::Cancel};
    TrackerWindow form(player, nullptr, &question);
    form.OpenAfterActivation("start.tnv");
    form.show();
    QVERIFY(QTest::qWaitFor([&] { return form.Document().ModuleFile() == "start.tnv"; }));
    QCOMPARE(form.Document().State().song.tempo, 42);
    QCOMPARE(form.tempoBar->value(), 42);
    QCOMPARE(form.orderListBox->count(), 2);
    QCOMPARE(form.Document().State().bank[5].Data, std::string("1100"));
    QCOMPARE(form.windowTitle(), QString("Tonvar Tracker - start.tnv"));
    QCOMPARE(form.Document().History().Size(), 0);
  }

 private:
  UnexpectedReports unexpected_;
};

}  // namespace tonvar::tracker

int main(int argc, char** argv) {
  tonvar::ui::TonvarApplication app(argc, argv, QStringLiteral("Tonvar Tracker"));
  tonvar::tracker::TrackerWorkTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "tracker_work_test.moc"
