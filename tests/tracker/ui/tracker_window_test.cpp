// SPDX-License-Identifier: GPL-3.0-or-later
// The main window driven through its controls, with a fake preview player and fake module file
// names: start-up, painting, pattern selection, clipboard, palette, order list, transport,
// module load and save (and once through the real dialog), error report.
#include <QAbstractButton>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QtTest>
#include <memory>
#include <random>

#include "tracker/engine/engine_operations.h"
#include "tracker/song/module_file.h"
#include "tracker/ui/pattern_view.h"
#include "tracker/ui/sample_editor_dialog.h"
#include "tracker/ui/tracker_ui_support.h"
#include "tracker/ui/tracker_window.h"

namespace tonvar::tracker {
namespace {

using tonvar::testing::ReadBytes;
using tonvar::testing::TempDir;
using tonvar::testing::WriteBytes;
using namespace tonvar::tracker::testing;

// A window over a fresh folder holding a sample bank, shown and activated.
struct Tracker {
  explicit Tracker(const std::string& bank = BankText()) {
    if (!bank.empty()) WriteBytes("samples", bank);
    form.show();
  }
  bool WaitUntilActive() {
    return QTest::qWaitFor(
        [this] { return form.Activated() && form.patternSelector->count() > 0; });
  }
  TrackerState& state() { return form.Document().State(); }
  EditingState& editing() { return form.Editing(); }
  PatternStore& cells() { return form.Document().State().song.patterns; }
  QStringList ListTexts() const {
    QStringList texts;
    for (int i = 0; i < form.orderListBox->count(); ++i) texts << form.orderListBox->ItemText(i);
    return texts;
  }
  // The order list as the song holds it and as the list box shows it.
  QString OrderList() const {
    QStringList numbers;
    for (int n : form.Document().Song().orderList) numbers << QString::number(n);
    const QString song = numbers.join(',');
    const QString shown = ListTexts().join(',');
    return song == shown ? song : "song " + song + " but list " + shown;
  }
  void SetOrderList(std::vector<int> entries) {
    form.OrderList().Replace([&] { state().song.orderList = std::move(entries); });
  }
  QPoint Row(int row) const {
    return form.orderListBox->visualRect(form.orderListBox->model()->index(row, 0)).center();
  }

  FakePlayer player;
  FakeFileNames names;
  // Changes are dropped without a word, unless a test answers otherwise.
  FakeQuestion question{SaveQuestion::Answer::Discard};
  TrackerWindow form{player, &names, &question};
};

// The colour a strip or the palette shows for cell k, read from the retained image.
Rgb ShownCell(const ui::RetainedImage* image, int cell) {
  const QColor c(image->Image().pixel(cell * 10 + 2, 2));
  return {static_cast<uint8_t>(c.red()), static_cast<uint8_t>(c.green()),
          static_cast<uint8_t>(c.blue())};
}

void Click(QAbstractButton* button) {
  QTest::mouseClick(button, Qt::LeftButton);
}

// The user picks pattern p in the selector.
void ChoosePattern(Tracker& t, int p) {
  t.form.patternSelector->setCurrentIndex(p);
  emit t.form.patternSelector->activated(p);
}

// Runs open, which shows dialog modally; once the dialog is up, picks name in it. False when
// the dialog never came.
bool PickInDialog(QFileDialog* dialog, const QString& name, const std::function<void()>& open) {
  bool picked = false;
  QTimer::singleShot(0, dialog, [&] {
    // As a user can: once the dialog is active. Closed before, it would take the activation
    // while hidden and leave the main window's shortcuts dead.
    if (!QTest::qWaitFor([&] {
          return QApplication::activeModalWidget() == dialog && dialog->isActiveWindow();
        }))
      return;
    auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (!field) return;
    field->setText(name);
    static_cast<QDialog*>(dialog)->accept();  // QFileDialog's own accept checks the name
    picked = true;
  });
  open();
  return picked && !dialog->isVisible();
}

// Six patterns with a little in each, at tempo 0.
void FillPatterns(Tracker& t) {
  for (int p = 0; p < 6; ++p)
    for (int r = 0; r < 64; r += 2 + p) t.cells().Cell(p, p % 4, r) = static_cast<uint8_t>(p + 1);
  t.state().song.tempo = 0;
}

// For byte comparisons: the first differing offset rather than the whole buffers.
QString Difference(const std::vector<uint8_t>& actual, const std::vector<uint8_t>& expected) {
  return QString::fromStdString(tonvar::testing::FirstDifference(actual, expected));
}

// A copy of the window's song and bank with fresh channels, to render what the window should.
std::unique_ptr<TrackerState> Reference(const TrackerState& like) {
  auto state = std::make_unique<TrackerState>();
  state->song = like.song;
  state->bank = like.bank;
  return state;
}

}  // namespace

class TrackerWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { unexpected_.Start(); }
  void cleanup() { unexpected_.Check(); }

  void startUpShowsPatternZeroPaletteAndHundredPatterns() {
    TempDir dir;
    Tracker t;
    QVERIFY(t.WaitUntilActive());
    QCOMPARE(t.form.windowTitle(), QString("Tonvar Tracker - untitled"));
    // The form's size, and no less; the window grows with a zoom and as the user drags it.
    QCOMPARE(t.form.size(), QSize(666, 462));
    QCOMPARE(t.form.minimumSize(), QSize(666, 462));
    QVERIFY(t.form.maximumSize().width() > 666 && t.form.maximumSize().height() > 462);
    QVERIFY(t.form.windowFlags() & Qt::WindowMaximizeButtonHint);
    QCOMPARE(t.form.patternSelector->count(), 100);
    for (int i = 0; i < 100; ++i) QCOMPARE(t.form.patternSelector->itemText(i), QString::number(i));
    QCOMPARE(t.form.patternSelector->currentIndex(), 0);
    QCOMPARE(t.editing().currentPattern, 0);
    QCOMPARE(t.editing().currentSample, 0);
    QCOMPARE(t.state().bank[5].Data, std::string("1100"));
    QCOMPARE(t.form.SampleEditor().isVisible(), false);

    // What the window really paints: strips and palette from their retained pixels.
    const QImage strip = t.form.Strip(2)->grab().toImage();
    QCOMPARE(QColor(strip.pixel(12, 3)), QColor(80, 80, 80));
    QCOMPARE(QColor(strip.pixel(5, 5)), QColor(Qt::black));
    QCOMPARE(QColor(strip.pixel(640, 5)), QColor(Qt::black));
    const QImage palette = t.form.palette->grab().toImage();
    QCOMPARE(QColor(palette.pixel(15, 5)), QColor(255, 0, 0));
    QCOMPARE(QColor(palette.pixel(475, 5)), QColor(64, 0, 255));

    // Activation happens once: the sample editor and a cancelled load come and go.
    WhenModal<SampleEditorDialog>([](SampleEditorDialog* editor) { Click(editor->cancelButton); });
    QTest::mouseClick(t.form.palette, Qt::RightButton, {}, QPoint(35, 5));
    Click(t.form.loadButton);
    QCOMPARE(t.names.asked, 1);
    QCoreApplication::processEvents();
    QCOMPARE(t.form.patternSelector->count(), 100);
    QCOMPARE(t.form.patternSelector->currentIndex(), 0);
  }

  // Controls added to the form over time must each find a place of their own: a button under
  // a check box can be neither read nor pressed.
  void noTwoControlsOverlap() {
    TempDir dir;
    Tracker t;
    QVERIFY(t.WaitUntilActive());
    QList<QWidget*> shown;
    for (QWidget* child : t.form.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
      if (child->isVisible() && !child->isWindow()) shown.append(child);
    QStringList overlaps;
    for (int i = 0; i < shown.size(); ++i)
      for (int j = i + 1; j < shown.size(); ++j)
        if (shown[i]->geometry().intersects(shown[j]->geometry()))
          overlaps.append(shown[i]->objectName() + " " + shown[j]->objectName());
    // The form's arrows touch the pattern selector by a pixel on each side.
    QCOMPARE(overlaps, QStringList({"Label1 ComboBox1", "Label2 ComboBox1"}));
  }

  void tabOrderFollowsTheForm() {
    TempDir dir;
    Tracker t;
    const QStringList expected = {
        "ComboBox1", "Button1",  "Button2",  "TrackBar1", "Button3",  "Button4",  "Button5",
        "Button6",   "Button7",  "Button8",  "Button9",   "Button10", "Button11", "ListBox1",
        "Button12",  "Button13", "Button14", "Button15",  "Button16", "Button17", "Button18"};
    // The window's own controls in the order of the focus chain, from the selector round.
    QStringList chain;
    QWidget* w = t.form.patternSelector;
    do {
      if (w->parentWidget() == &t.form && expected.contains(w->objectName()))
        chain << w->objectName();
      w = w->nextInFocusChain();
    } while (w != t.form.patternSelector && chain.size() < 100);
    QCOMPARE(chain, expected);
  }

  // A missing bank is reported with its file and folder; the window is ready anyway, and the
  // bank is read again by the next action that needs it.
  void missingSampleBankIsReportedAndReadAgainWhenNeeded() {
    TempDir dir;
    Reports reports;
    Tracker t("");
    QVERIFY(QTest::qWaitFor([&] { return !reports.messages.isEmpty(); }));
    QCOMPARE(reports.messages, QStringList{"File not found"});
    QVERIFY(reports.details[0].startsWith("Reading the sample bank \"samples\" in the folder " +
                                          QDir::currentPath() + "."));
    QVERIFY(reports.details[0].contains("is looked for in the current folder, then "));
    QCOMPARE(t.form.patternSelector->count(), 100);
    QCOMPARE(ShownCell(t.form.Strip(1), 0), SampleColour(0));
    QCOMPARE(QColor(t.form.palette->Image().pixel(15, 5)), QColor(255, 0, 0));

    Click(t.form.playPatternButton);
    QCOMPARE(reports.messages.last(), QString("File not found"));
    // Nothing plays, and the caption says so.
    QCOMPARE(t.form.playPatternButton->text(), QString("Play pattern"));
    QCOMPARE(t.player.Names(), (std::vector<std::string>{"stop"}));

    WriteBytes("samples", BankText());
    Click(t.form.playPatternButton);
    QCOMPARE(reports.messages.size(), 2);
    QCOMPARE(t.player.Names().back(), kStartPreview);
    QCOMPARE(t.state().bank[5].Data, std::string("1100"));
  }

  void paintingFollowsThePointerAndStopsAtTheRelease() {
    TempDir dir;
    Tracker t;
    QVERIFY(t.WaitUntilActive());
    t.editing().currentSample = 7;
    ui::RetainedImage* strip = t.form.Strip(3);

    // Pressed at the last column, dragged past both ends.
    QTest::mousePress(strip, Qt::LeftButton, {}, QPoint(640, 5));
    QCOMPARE(int{t.cells().Cell(0, 2, 63)}, 7);
    t.cells().Cell(0, 2, 63) = 0;
    QTest::mouseMove(strip, QPoint(900, 40));
    QCOMPARE(int{t.cells().Cell(0, 2, 63)}, 7);
    QTest::mouseMove(strip, QPoint(125, -30));
    QTest::mouseMove(strip, QPoint(-40, 5));
    QCOMPARE(int{t.cells().Cell(0, 2, 12)}, 7);
    QCOMPARE(int{t.cells().Cell(0, 2, 0)}, 7);
    QCOMPARE(ShownCell(strip, 12), SampleColour(7));
    QCOMPARE(ShownCell(strip, 0), SampleColour(7));
    // The fast moves skipped no cell: every one between the pointer's positions is painted.
    for (int r = 0; r < 64; ++r) QCOMPARE(int{t.cells().Cell(0, 2, r)}, 7);
    QCOMPARE(ShownCell(strip, 1), SampleColour(7));
    QTest::mouseRelease(strip, Qt::LeftButton, {}, QPoint(-40, 5));
    QVERIFY(!t.editing().stroke);
    t.cells().Cell(0, 2, 30) = 0;
    QTest::mouseMove(strip, QPoint(305, 5));
    QCOMPARE(int{t.cells().Cell(0, 2, 30)}, 0);

    // Only this channel of this pattern changed.
    for (int p : {0, 1})
      for (int b = 0; b < 5; ++b)
        for (int r = 0; r < 64; ++r)
          if (!(p == 0 && b == 2 && r != 30))
            QVERIFY2(t.cells().Cell(p, b, r) == 0,
                     qPrintable(QString("%1 %2 %3").arg(p).arg(b).arg(r)));
    t.cells().Cell(0, 2, 30) = 7;

    // Right and middle erase, with the current sample still 7.
    for (Qt::MouseButton button : {Qt::RightButton, Qt::MiddleButton}) {
      t.cells().Cell(0, 2, 12) = 7;
      QTest::mousePress(strip, button, {}, QPoint(125, 5));
      QCOMPARE(int{t.cells().Cell(0, 2, 12)}, 0);
      QCOMPARE(ShownCell(strip, 12), SampleColour(0));
      QTest::mouseRelease(strip, button, {}, QPoint(125, 5));
    }

    // Painting shows the pattern being edited, here 4 after a change of pattern.
    ChoosePattern(t, 4);
    QTest::mousePress(t.form.Strip(1), Qt::LeftButton, {}, QPoint(33, 5));
    QTest::mouseRelease(t.form.Strip(1), Qt::LeftButton, {}, QPoint(33, 5));
    QCOMPARE(int{t.cells().Cell(4, 0, 3)}, 7);
    QCOMPARE(int{t.cells().Cell(0, 0, 3)}, 0);
  }

  void patternSelectionAndItsEnds() {
    TempDir dir;
    Tracker t;
    QVERIFY(t.WaitUntilActive());
    for (int p : {0, 1, 99}) t.cells().Cell(p, 1, 0) = static_cast<uint8_t>(p % 47 + 1);
    const auto showing = [&](int p) {
      return t.form.patternSelector->currentIndex() == p && t.editing().currentPattern == p &&
             ShownCell(t.form.Strip(2), 0) == SampleColour(p % 47 + 1);
    };

    // The program's own selection at start-up does not redraw: pattern 0's new cell is not
    // shown until "<<" at pattern 0 redraws without moving.
    QVERIFY(!showing(0));
    QTest::mouseClick(t.form.previousPatternLabel, Qt::LeftButton);
    QVERIFY(showing(0));
    QTest::mouseClick(t.form.nextPatternLabel, Qt::LeftButton);
    QVERIFY(showing(1));
    QTest::mouseClick(t.form.previousPatternLabel, Qt::RightButton);
    QVERIFY(showing(0));

    QTest::keyClick(t.form.patternSelector, Qt::Key_End);
    QVERIFY(showing(99));
    t.form.Strip(2)->Image().fill(Qt::white);
    QTest::mouseClick(t.form.nextPatternLabel, Qt::LeftButton);
    QVERIFY(showing(99));
    QTest::keyClick(t.form.patternSelector, Qt::Key_Up);
    QCOMPARE(t.editing().currentPattern, 98);
  }

  void clipboardCopiesAndPastesChannelsAndPatterns() {
    TempDir dir;
    Tracker t;
    QVERIFY(t.WaitUntilActive());
    auto fill = [&](int p, int b, int base) {
      for (int r = 0; r < 64; ++r) t.cells().Cell(p, b, r) = static_cast<uint8_t>((base + r) % 48);
    };
    auto holds = [&](int p, int b, int base) {
      for (int r = 0; r < 64; ++r)
        if (t.cells().Cell(p, b, r) != (base + r) % 48) return false;
      return true;
    };
    auto empty = [&](int p, int b) {
      for (int r = 0; r < 64; ++r)
        if (t.cells().Cell(p, b, r) != 0) return false;
      return true;
    };
    for (int b = 0; b < 5; ++b) fill(2, b, 10 * b + 1);
    fill(3, 4, 40);

    // Copy chan 2 of pattern 2, then Paste pattern into pattern 3: channel 1 gets it, the
    // others get the clipboard's zeros, block 4 stays.
    ChoosePattern(t, 2);
    // The click takes the focus, and with it the keyboard's cursor, from the pattern view.
    t.form.copyChannelButtons[1]->setFocus();
    const QImage before = t.form.Strip(1)->Image();
    Click(t.form.copyChannelButtons[1]);
    QCOMPARE(t.form.Strip(1)->Image(), before);  // copying redraws nothing
    QTest::mouseClick(t.form.nextPatternLabel, Qt::LeftButton);
    Click(t.form.pastePatternButton);
    QVERIFY(holds(3, 0, 11));
    for (int b = 1; b < 4; ++b) QVERIFY(empty(3, b));
    QVERIFY(holds(3, 4, 40));
    QCOMPARE(ShownCell(t.form.Strip(1), 5), SampleColour(16));

    // Copy pattern 2, then Paste chan 3 into pattern 3: channel 3 gets channel 1 of pattern 2.
    QTest::mouseClick(t.form.previousPatternLabel, Qt::LeftButton);
    Click(t.form.copyPatternButton);
    QTest::mouseClick(t.form.nextPatternLabel, Qt::LeftButton);
    Click(t.form.pasteChannelButtons[2]);
    QVERIFY(holds(3, 2, 1));
    QCOMPARE(ShownCell(t.form.Strip(3), 0), SampleColour(1));
    // Paste pattern brings all four channels of pattern 2, not block 4.
    Click(t.form.pastePatternButton);
    for (int b = 0; b < 4; ++b) QVERIFY(holds(3, b, 10 * b + 1));
    QVERIFY(holds(3, 4, 40));

    // Copy chan 4 keeps the clipboard's bytes 64..255; Paste chan 1 takes bytes 0..63.
    Click(t.form.copyChannelButtons[3]);
    Click(t.form.pasteChannelButtons[0]);
    QVERIFY(holds(3, 0, 31));
    Click(t.form.pastePatternButton);
    QVERIFY(holds(3, 0, 31));
    QVERIFY(holds(3, 1, 11));
    QCOMPARE(ShownCell(t.form.Strip(1), 0), SampleColour(31));

    Click(t.form.clearPatternButton);
    for (int b = 0; b < 4; ++b) QVERIFY(empty(3, b));
    QVERIFY(holds(3, 4, 40));
    QVERIFY(holds(2, 0, 1));
    QCOMPARE(ShownCell(t.form.Strip(1), 0), SampleColour(0));
  }

  // Before the first copy the clipboard holds zeros: the paste buttons are greyed out and a
  // paste wipes nothing.
  void pasteWithNothingCopiedDoesNothing() {
    TempDir dir;
    Tracker t;
    QVERIFY(t.WaitUntilActive());
    for (int b = 0; b < 4; ++b) t.cells().Cell(0, b, 5) = 9;
    const auto pastes = [&] {
      std::vector<QPushButton*> buttons(t.form.pasteChannelButtons.begin(),
                                        t.form.pasteChannelButtons.end());
      buttons.push_back(t.form.pastePatternButton);
      return buttons;
    };
    for (QPushButton* paste : pastes()) {
      QVERIFY(!paste->isEnabled());
      Click(paste);
    }
    for (int b = 0; b < 4; ++b) QCOMPARE(int{t.cells().Cell(0, b, 5)}, 9);
    QCOMPARE(t.form.Document().History().Size(), 0);

    Click(t.form.copyChannelButtons[0]);
    for (QPushButton* paste : pastes()) QVERIFY(paste->isEnabled());
    Click(t.form.pastePatternButton);
    QCOMPARE(int{t.cells().Cell(0, 0, 5)}, 9);
    QCOMPARE(int{t.cells().Cell(0, 1, 5)}, 0);
  }

  void paletteChoosesAuditionsAndOpensTheEditor() {
    TempDir dir;
    Tracker t;
    QVERIFY(t.WaitUntilActive());
    // Left press: sample 3 is chosen, rendered into the preview and played until the release.
    QTest::mousePress(t.form.palette, Qt::LeftButton, {}, QPoint(35, 5));
    QCOMPARE(t.editing().currentSample, 3);
    QCOMPARE(t.player.Names(), (std::vector<std::string>{"stop", kStartPreview}));
    QVERIFY(!t.player.calls[0].preview);
    QVERIFY(t.player.calls[1].preview);
    for (int r = 0; r < 64; ++r) QCOMPARE(int{t.cells().Cell(kAuditionPattern, 0, r)}, 3);
    QTest::mouseRelease(t.form.palette, Qt::LeftButton, {}, QPoint(35, 5));
    QCOMPARE(t.player.Names().back(), std::string("stop"));

    // A quick tap: its release arrives while the press stops the sound that plays. The
    // sample is rendered, and nothing is left playing.
    t.player.calls.clear();
    t.player.duringNextStop = [&] {
      QTest::mouseRelease(t.form.palette, Qt::LeftButton, {}, QPoint(45, 5));
    };
    QTest::mousePress(t.form.palette, Qt::LeftButton, {}, QPoint(45, 5));
    QCOMPARE(t.player.Names(), (std::vector<std::string>{"stop", "stop"}));
    QCOMPARE(int{t.cells().Cell(kAuditionPattern, 0, 0)}, 4);

    // Right press on sample 0 opens nothing and leaves the painting sample as it was.
    t.player.calls.clear();
    bool opened = false;
    QPointer<QTimer> watch = WhenModal<SampleEditorDialog>([&](SampleEditorDialog* editor) {
      opened = true;
      Click(editor->cancelButton);
    });
    QTest::mouseClick(t.form.palette, Qt::RightButton, {}, QPoint(4, 5));
    QVERIFY(!opened);
    delete watch.data();
    QCOMPARE(t.editing().currentSample, 4);

    // Right press on sample 5 opens its editor; left painting still uses sample 4.
    QString caption;
    WhenModal<SampleEditorDialog>([&](SampleEditorDialog* editor) {
      caption = editor->windowTitle();
      Click(editor->cancelButton);
    });
    QTest::mouseClick(t.form.palette, Qt::MiddleButton, {}, QPoint(59, 5));
    QCOMPARE(caption, QString("Sample: 5"));
    QCOMPARE(t.editing().currentSample, 4);
    for (const std::string& call : t.player.Names()) QCOMPARE(call, std::string("stop"));
    QTest::mouseClick(t.form.Strip(4), Qt::LeftButton, {}, QPoint(15, 5));
    QCOMPARE(int{t.cells().Cell(0, 3, 1)}, 4);
  }

  void savedSampleEditIsKeptAndWrittenToTheBank() {
    TempDir dir;
    Tracker t;
    QVERIFY(t.WaitUntilActive());
    WhenModal<SampleEditorDialog>([](SampleEditorDialog* editor) {
      editor->bitsEdit->setPlainText("101");
      editor->loopEdit->setText("1");
      Click(editor->saveButton);
    });
    QTest::mouseClick(t.form.palette, Qt::RightButton, {}, QPoint(95, 5));
    QCOMPARE(t.state().bank[9].Data, std::string("101"));
    QCOMPARE(t.state().bank[9].Loop, 1);
    const std::string file = tonvar::testing::ReadText("samples");
    QVERIFY(file.find("\r\n101,1\r\n") != std::string::npos);
  }

  void orderListAddsDeletesAndJumps() {
    TempDir dir;
    Tracker t;
    QVERIFY(t.WaitUntilActive());
    ChoosePattern(t, 3);
    Click(t.form.addButton);
    ChoosePattern(t, 12);
    Click(t.form.addButton);
    QCOMPARE(t.form.patternSelector->currentIndex(), 12);
    Click(t.form.addButton);
    QCOMPARE(t.OrderList(), QString("3,12,12"));

    // With entry 1 selected, "add" puts the new entry before it.
    QTest::mouseClick(t.form.orderListBox->viewport(), Qt::LeftButton, {}, t.Row(1));
    QCOMPARE(t.form.orderListBox->ItemIndex(), 1);
    QTest::mouseClick(t.form.nextPatternLabel, Qt::LeftButton);
    Click(t.form.addButton);
    QCOMPARE(t.OrderList(), QString("3,13,12,12"));

    // A double click on an entry 12 shows pattern 12; the list stays as it was.
    ChoosePattern(t, 0);
    t.cells().Cell(12, 0, 0) = 6;
    QTest::mouseClick(t.form.orderListBox->viewport(), Qt::LeftButton, {}, t.Row(2));
    QTest::mouseDClick(t.form.orderListBox->viewport(), Qt::LeftButton, {}, t.Row(2));
    QTest::mouseRelease(t.form.orderListBox->viewport(), Qt::LeftButton, {}, t.Row(2));
    QCOMPARE(t.form.patternSelector->currentIndex(), 12);
    QCOMPARE(t.editing().currentPattern, 12);
    QCOMPARE(ShownCell(t.form.Strip(1), 0), SampleColour(6));
    QCOMPARE(t.OrderList(), QString("3,13,12,12"));
    QCOMPARE(t.form.orderListBox->ItemIndex(), 2);

    // "del" removes the selected entry, and with nothing selected does nothing.
    Click(t.form.deleteButton);
    QCOMPARE(t.OrderList(), QString("3,13,12"));
    QCOMPARE(t.form.orderListBox->ItemIndex(), -1);
    Click(t.form.deleteButton);
    QCOMPARE(t.OrderList(), QString("3,13,12"));

    // Entries beyond the selector, possible only from a module, show nothing, not even again.
    t.SetOrderList({150, 100, 7});
    t.form.Strip(1)->Image().fill(Qt::white);
    for (int row : {0, 1}) {
      QTest::mouseClick(t.form.orderListBox->viewport(), Qt::LeftButton, {}, t.Row(row));
      QTest::mouseDClick(t.form.orderListBox->viewport(), Qt::LeftButton, {}, t.Row(row));
      QTest::mouseRelease(t.form.orderListBox->viewport(), Qt::LeftButton, {}, t.Row(row));
      QCOMPARE(t.editing().currentPattern, 12);
      QCOMPARE(t.form.patternSelector->currentIndex(), 12);
      QCOMPARE(t.form.Strip(1)->Image().pixel(0, 0), qRgb(255, 255, 255));
    }
  }

  void orderListDragCarriesTheEntryWithThePointer() {
    TempDir dir;
    Tracker t;
    QVERIFY(t.WaitUntilActive());
    t.SetOrderList({3, 5, 7, 9});
    QWidget* list = t.form.orderListBox->viewport();
    QTest::mousePress(list, Qt::LeftButton, {}, t.Row(0));
    QCOMPARE(t.editing().orderDrag->at, 0);
    QTest::mouseMove(list, t.Row(2));
    QCOMPARE(t.OrderList(), QString("5,7,3,9"));
    QTest::mouseMove(list, t.Row(3));
    QCOMPARE(t.OrderList(), QString("5,7,9,3"));
    QTest::mouseMove(list, t.Row(1));
    QCOMPARE(t.OrderList(), QString("5,3,7,9"));
    QCOMPARE(t.form.orderListBox->ItemIndex(), 1);
    QTest::mouseRelease(list, Qt::LeftButton, {}, t.Row(1));
    QVERIFY(!t.editing().orderDrag);
    QTest::mouseMove(list, t.Row(3));
    QCOMPARE(t.OrderList(), QString("5,3,7,9"));

    // The right button carries nothing.
    QTest::mousePress(list, Qt::RightButton, {}, t.Row(0));
    QTest::mouseMove(list, t.Row(3));
    QTest::mouseRelease(list, Qt::RightButton, {}, t.Row(3));
    QCOMPARE(t.OrderList(), QString("5,3,7,9"));
  }

  void emptyOrderListPlaysAndMakesNothing() {
    TempDir dir;
    Tracker t;
    QVERIFY(t.WaitUntilActive());
    WriteBytes(kTapeFileName, std::string("old"));
    Click(t.form.makeButton);
    Click(t.form.playSongButton);
    QCOMPARE(t.form.playSongButton->text(), QString("play"));
    QVERIFY(t.player.calls.empty());
    QVERIFY(!std::filesystem::exists(kPreviewFileName));
    QCOMPARE(tonvar::testing::ReadText(kTapeFileName), std::string("old"));

    // While the song plays, "stop" stops it even when its one entry has been deleted.
    t.SetOrderList({0});
    Click(t.form.playSongButton);
    QTest::mouseClick(t.form.orderListBox->viewport(), Qt::LeftButton, {}, t.Row(0));
    Click(t.form.deleteButton);
    QCOMPARE(t.OrderList(), QString());
    t.player.calls.clear();
    Click(t.form.playSongButton);
    QCOMPARE(t.form.playSongButton->text(), QString("play"));
    QCOMPARE(t.player.Names(), std::vector<std::string>{"stop"});
  }

  void playPatternStopsThenPlaysTheCurrentPatternAndTogglesBack() {
    TempDir dir;
    Tracker t;
    QVERIFY(t.WaitUntilActive());
    FillPatterns(t);
    ChoosePattern(t, 2);
    auto reference = Reference(t.state());
    PlayPattern(*reference, 2, "reference.wav");
    Click(t.form.playPatternButton);
    QCOMPARE(t.form.playPatternButton->text(), QString("Stop playing"));
    QCOMPARE(t.player.Names(), (std::vector<std::string>{"stop", kStartPreview}));
    QVERIFY(!t.player.calls[0].preview);
    const auto wav = ReadBytes("reference.wav");
    QVERIFY2(*t.player.calls[1].preview == wav,
             qPrintable(Difference(*t.player.calls[1].preview, wav)));
    Click(t.form.playPatternButton);
    QCOMPARE(t.form.playPatternButton->text(), QString("Play pattern"));
    QCOMPARE(t.player.Names().back(), std::string("stop"));
  }

  void playAndMakeRenderFromTheSelectedEntry_data() {
    QTest::addColumn<int>("selected");
    QTest::addColumn<int>("start");
    QTest::newRow("third selected") << 2 << 2;
    QTest::newRow("none selected") << -1 << 0;
  }
  void playAndMakeRenderFromTheSelectedEntry() {
    QFETCH(int, selected);
    QFETCH(int, start);
    TempDir dir;
    Tracker t;
    QVERIFY(t.WaitUntilActive());
    FillPatterns(t);
    t.SetOrderList({1, 2, 3, 4, 5});
    if (selected >= 0)
      QTest::mouseClick(t.form.orderListBox->viewport(), Qt::LeftButton, {}, t.Row(selected));
    QCOMPARE(t.form.orderListBox->ItemIndex(), selected);
    auto reference = Reference(t.state());
    PlaySong(*reference, start, "reference.wav");
    reference = Reference(t.state());
    MakeBinary(*reference, start, "reference.bin");

    Click(t.form.playSongButton);
    QCOMPARE(t.form.playSongButton->text(), QString("stop"));
    QCOMPARE(t.player.Names(), (std::vector<std::string>{"stop", kStartPreview}));
    const auto wav = ReadBytes("reference.wav");
    QVERIFY2(*t.player.calls[1].preview == wav,
             qPrintable(Difference(*t.player.calls[1].preview, wav)));
    // Each render starts from the channels the last one left; begin alike.
    t.state().channels = ChannelSet{};
    Click(t.form.makeButton);
    const auto bin = ReadBytes("reference.bin");
    QVERIFY2(ReadBytes(kTapeFileName) == bin,
             qPrintable(Difference(ReadBytes(kTapeFileName), bin)));
    QCOMPARE(t.player.calls.size(), size_t{2});  // make plays nothing
    QCOMPARE(t.form.playSongButton->text(), QString("stop"));
    Click(t.form.playSongButton);
    QCOMPARE(t.form.playSongButton->text(), QString("play"));
    QCOMPARE(t.player.Names().back(), std::string("stop"));
  }

  // While the song plays, a palette click chooses the sample and plays it over the song.
  void paletteClickWhileTheSongPlaysKeepsTheSong() {
    TempDir dir;
    Tracker t;
    QVERIFY(t.WaitUntilActive());
    t.SetOrderList({0});
    Click(t.form.playSongButton);
    QTest::mouseClick(t.form.palette, Qt::LeftButton, {}, QPoint(55, 5));
    QCOMPARE(t.player.Names(), (std::vector<std::string>{"stop", kStartPreview}));
    QCOMPARE(t.form.Editing().currentSample, 5);
    QCOMPARE(t.form.playSongButton->text(), QString("stop"));
    QCOMPARE(t.form.playPatternButton->text(), QString("Play pattern"));
  }

  void failedRenderIsReportedAndPlaysNothing() {
    TempDir dir;
    Reports reports;
    Tracker t;
    QVERIFY(t.WaitUntilActive());
    t.SetOrderList({0, 120});
    Click(t.form.playSongButton);
    QCOMPARE(reports.messages, QStringList{"Range check error"});
    QCOMPARE(t.form.playSongButton->text(), QString("play"));
    QCOMPARE(t.player.Names(), std::vector<std::string>{"stop"});
  }

  void errorIsShownInAMessageBoxAndTheWindowGoesOn() {
    TempDir dir;
    const ui::ErrorHook testHook = ui::SetErrorHook({});
    Tracker t;
    QVERIFY(t.WaitUntilActive());
    std::filesystem::create_directory(kPreviewFileName);
    QString title, text;
    WhenModal<QMessageBox>([&](QMessageBox* box) {
      title = box->windowTitle();
      text = box->text();
      box->button(QMessageBox::Ok)->click();
    });
    Click(t.form.playPatternButton);
    QCOMPARE(title, QString("Tonvar Tracker"));
    QCOMPARE(text, QString("File access denied"));
    // The detail goes under the message.
    QString informative;
    WhenModal<QMessageBox>([&](QMessageBox* box) {
      text = box->text();
      informative = box->informativeText();
      box->button(QMessageBox::Ok)->click();
    });
    t.names.open = "absent.tnv";
    Click(t.form.loadButton);
    QCOMPARE(text, QString("File not found"));
    QCOMPARE(informative,
             "Loading the module \"absent.tnv\" in the folder " + QDir::currentPath() + ".");
    QCOMPARE(t.form.playPatternButton->text(), QString("Play pattern"));
    QCOMPARE(t.player.Names(), (std::vector<std::string>{"stop", "stop"}));

    std::filesystem::remove(kPreviewFileName);
    Click(t.form.playPatternButton);
    QCOMPARE(t.player.Names().back(), kStartPreview);
    QVERIFY(std::filesystem::is_regular_file(kPreviewFileName));
    ui::SetErrorHook(testHook);
  }

  void moduleSavesAndLoadsThroughTheNamesTheUserGives() {
    TempDir dir;
    Reports reports;
    Tracker t;
    QVERIFY(t.WaitUntilActive());
    t.form.tempoBar->setValue(37);
    t.SetOrderList({4, 0, 99});
    for (int p : {0, 4, 100}) t.cells().Cell(p, p % 5, 63) = 9;
    ChoosePattern(t, 4);

    t.names.save = "song.tnv";
    Click(t.form.saveButton);
    const auto saved = ReadBytes("song.tnv");
    QCOMPARE(saved.size(), size_t{kModuleSize});
    QCOMPARE(int{saved[0]}, 37);
    QCOMPARE(int{saved[4 + 4 * 320 + 4 * 64 + 63]}, 9);
    QCOMPARE(int{saved[kModuleOrderListOffset + 2]}, 99);
    QCOMPARE(int{saved[kModuleOrderListOffset + 3]}, 255);

    // Cancelling changes nothing.
    t.names.open.reset();
    Click(t.form.loadButton);
    QCOMPARE(t.form.patternSelector->currentIndex(), 4);
    QCOMPARE(t.OrderList(), QString("4,0,99"));

    t.form.tempoBar->setValue(5);
    t.SetOrderList({1});
    t.form.orderListBox->SetItemIndex(0);
    Click(t.form.clearPatternButton);
    t.cells().Cell(4, 4, 63) = 0;
    t.cells().Cell(100, 0, 63) = 0;
    t.names.open = "song.tnv";
    Click(t.form.loadButton);
    QCOMPARE(t.form.tempoBar->value(), 37);
    QCOMPARE(t.state().song.tempo, 37);
    QCOMPARE(t.OrderList(), QString("4,0,99"));
    QCOMPARE(t.form.orderListBox->ItemIndex(), -1);
    QCOMPARE(t.form.patternSelector->currentIndex(), 0);
    QCOMPARE(t.editing().currentPattern, 0);
    QCOMPARE(int{t.cells().Cell(4, 4, 63)}, 9);
    QCOMPARE(int{t.cells().Cell(100, 0, 63)}, 9);
    QCOMPARE(ShownCell(t.form.Strip(1), 63), SampleColour(9));
    QVERIFY(reports.messages.isEmpty());

    // A file in another folder leaves the current folder where it was: the preview is still
    // written beside the bank.
    std::filesystem::create_directory("elsewhere");
    const QString folder = QDir::currentPath();
    t.names.save = "elsewhere/other.tnv";
    Click(t.form.saveButton);
    QVERIFY(std::filesystem::is_regular_file("elsewhere/other.tnv"));
    t.names.open = "elsewhere/other.tnv";
    Click(t.form.loadButton);
    QCOMPARE(QDir::currentPath(), folder);
    Click(t.form.playPatternButton);
    QVERIFY(std::filesystem::is_regular_file(kPreviewFileName));
    QVERIFY(!std::filesystem::exists("elsewhere/" + std::string(kPreviewFileName)));
    QVERIFY(reports.messages.isEmpty());
  }

  // The window's own dialogs: "Save mod" adds the module extension to a bare name, "Load mod"
  // reads the file picked. Each step waits for its dialog to be up, inside the dialog's loop.
  void moduleDialogsSaveAndLoad() {
    TempDir dir;
    WriteBytes("samples", BankText());
    FakePlayer player;
    FakeQuestion question{SaveQuestion::Answer::Discard};
    TrackerWindow form(player, nullptr, &question);
    form.show();
    QVERIFY(QTest::qWaitFor([&] { return form.Activated() && form.patternSelector->count() > 0; }));
    for (QFileDialog* dialog : {form.openDialog, form.saveDialog})
      dialog->setOption(QFileDialog::DontUseNativeDialog);
    form.tempoBar->setValue(37);

    QVERIFY(PickInDialog(form.saveDialog, "song", [&] { Click(form.saveButton); }));
    QCOMPARE(ReadBytes("song.tnv").size(), size_t{kModuleSize});

    form.tempoBar->setValue(5);
    QVERIFY(PickInDialog(form.openDialog, "song.tnv", [&] { Click(form.loadButton); }));
    QCOMPARE(form.Document().State().song.tempo, 37);
    QCOMPARE(form.tempoBar->value(), 37);
  }

  // A module named on the command line (a double click on a *.tnv) opens after the bank.
  void moduleNamedAtStartOpensOnceTheBankIsLoaded() {
    TempDir dir;
    TrackerState saved;
    saved.song.tempo = 37;
    saved.song.orderList = {4, 0};
    saved.song.patterns.Cell(0, 2, 63) = 9;
    SaveModule(saved.song, "song.tnv");
    WriteBytes("samples", BankText());
    FakePlayer player;
    TrackerWindow form(player);
    form.OpenAfterActivation(QDir::current().absoluteFilePath("song.tnv"));
    form.show();
    QVERIFY(QTest::qWaitFor([&] { return form.orderListBox->count() == 2; }));
    QCOMPARE(form.Document().State().bank[5].Data, std::string("1100"));
    QCOMPARE(form.tempoBar->value(), 37);
    QCOMPARE(form.orderListBox->ItemText(0), QString("4"));
    QCOMPARE(form.patternSelector->currentIndex(), 0);
    QCOMPARE(ShownCell(form.Strip(3), 63), SampleColour(9));
  }

  void missingModuleNamedAtStartIsReported() {
    TempDir dir;
    Reports reports;
    WriteBytes("samples", BankText());
    FakePlayer player;
    TrackerWindow form(player);
    form.OpenAfterActivation(QDir::current().absoluteFilePath("absent.tnv"));
    form.show();
    QVERIFY(QTest::qWaitFor([&] { return !reports.messages.isEmpty(); }));
    QCOMPARE(reports.messages, QStringList{"File not found"});
    // The window came up as without a module.
    QCOMPARE(form.patternSelector->count(), 100);
    QCOMPARE(form.orderListBox->count(), 0);
  }

  void badModulesAreReported() {
    TempDir dir;
    Reports reports;
    Tracker t;
    QVERIFY(t.WaitUntilActive());
    t.SetOrderList({8});
    t.form.tempoBar->setValue(3);

    std::vector<uint8_t> module(kModuleSize, 0);
    module[kModuleOrderListOffset] = 255;
    WriteBytes("short.tnv", std::vector<uint8_t>(module.begin(), module.end() - 1));
    t.names.open = "short.tnv";
    Click(t.form.loadButton);
    QCOMPARE(reports.messages, QStringList{"Read beyond end of file"});
    QCOMPARE(t.OrderList(), QString("8"));
    QCOMPARE(t.form.tempoBar->value(), 3);

    // A damaged file of the right size, with a terminator in its order list, is refused
    // whole: the song and the view stay as they were.
    t.cells().Cell(2, 1, 7) = 5;
    ChoosePattern(t, 2);
    const auto cellBytes = [&t] {
      return std::vector<uint8_t>(t.cells().Bytes().begin(), t.cells().Bytes().end());
    };
    const std::vector<uint8_t> cellsBefore = cellBytes();
    std::vector<QImage> viewBefore;
    for (auto* strip : {t.form.Strip(1), t.form.Strip(2), t.form.Strip(3), t.form.Strip(4)})
      viewBefore.push_back(strip->Image());
    std::mt19937 random(10);
    for (uint8_t& byte : module) byte = static_cast<uint8_t>(random());
    module[kModuleOrderListOffset + 3] = 255;
    WriteBytes("bad.tnv", module);
    t.names.open = "bad.tnv";
    Click(t.form.loadButton);
    QCOMPARE(reports.messages.last(), QString("Range check error"));
    QCOMPARE(t.form.tempoBar->value(), 3);
    QCOMPARE(t.OrderList(), QString("8"));
    QCOMPARE(t.form.patternSelector->currentIndex(), 2);
    QCOMPARE(t.editing().currentPattern, 2);
    const std::vector<uint8_t> cellsAfter = cellBytes();
    QVERIFY2(cellsAfter == cellsBefore, qPrintable(Difference(cellsAfter, cellsBefore)));
    int strip = 0;
    for (auto* image : {t.form.Strip(1), t.form.Strip(2), t.form.Strip(3), t.form.Strip(4)})
      QVERIFY2(image->Image() == viewBefore[static_cast<size_t>(strip++)],
               qPrintable(QString("channel %1 was redrawn").arg(strip)));
  }

 private:
  UnexpectedReports unexpected_;
};

}  // namespace tonvar::tracker

int main(int argc, char** argv) {
  tonvar::ui::TonvarApplication app(argc, argv, QStringLiteral("Tonvar Tracker"));
  tonvar::tracker::TrackerWindowTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "tracker_window_test.moc"
