// SPDX-License-Identifier: GPL-3.0-or-later
// The finder's window driven through its controls: the rules its layout keeps, the state after
// start, the search and the listings, choosing lines, the audition through a fake player, and
// the central error reports.
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QStyle>
#include <QStyleOption>
#include <QtTest>
#include <clocale>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/text_convert.h"
#include "desktop/ui/preview_player.h"
#include "desktop/ui/tonvar_application.h"
#include "desktop/ui/user_settings.h"
#include "notefinder/analysis/analysis_generator.h"
#include "notefinder/analysis/memo_lines.h"
#include "notefinder/analysis/note_search.h"
#include "notefinder/ui/finder_window.h"
#include "notefinder/ui/spectrum_view.h"
#include "pulse/preview_wav.h"
#include "support/scoped_env.h"
#include "support/special_files.h"
#include "support/temp_dir.h"

namespace tonvar::notefinder {
namespace {

using tonvar::testing::FirstDifference;
using tonvar::testing::ReadBytes;

// Records the calls, and the preview file as it was at each start.
class FakePlayer : public ui::PreviewPlayer {
 public:
  std::vector<std::string> calls;
  std::optional<std::vector<uint8_t>> startedFile;
  // As a machine without any sound output that the player could open.
  bool noOutput = false;
  bool NoSoundOutput() const override { return noOutput; }

  // The first samples of the live sound, as the device would take them.
  std::vector<int16_t> handed;

  void Start(const QString& path) override {
    calls.push_back("start " + path.toStdString());
    startedFile = ReadBytes(path.toStdString());
  }
  void StartLive(const QString& path, PcmSource& source) override {
    Start(path);
    handed.assign(1000, 0);
    source.Pull(handed);
  }
  void Stop() override { calls.push_back("stop"); }
};

// Collects the central error reports instead of showing message boxes.
class Reports {
 public:
  Reports() {
    ui::SetErrorHook([this](const ui::ErrorReport& report) {
      messages.push_back(report.message);
      details.push_back(report.detail);
    });
  }
  ~Reports() { ui::SetErrorHook({}); }
  QStringList messages;
  QStringList details;
};

// A window shown on the offscreen screen, so that its lists are laid out.
struct Window {
  Window() {
    form.show();
    if (!QTest::qWaitForWindowExposed(&form)) qFatal("the window was never shown");
  }
  FakePlayer player;
  FinderWindow form{player};
};

QStringList Lines(const QListWidget* box) {
  QStringList lines;
  for (int i = 0; i < box->count(); ++i) lines << box->item(i)->text();
  return lines;
}

QStringList Lines(const std::vector<std::string>& lines) {
  QStringList texts;
  for (const std::string& line : lines) texts << QString::fromStdString(line);
  return texts;
}

QPoint LinePosition(QListWidget* box, int row) {
  box->scrollToItem(box->item(row));
  return box->visualItemRect(box->item(row)).center();
}

void ClickLine(QListWidget* box, int row) {
  QTest::mouseClick(box->viewport(), Qt::LeftButton, {}, LinePosition(box, row));
}

// As the platform sends it: press, release, double click, release.
void DoubleClickLine(QListWidget* box, int row) {
  const QPoint at = LinePosition(box, row);
  QTest::mouseClick(box->viewport(), Qt::LeftButton, {}, at);
  QTest::mouseDClick(box->viewport(), Qt::LeftButton, {}, at);
  QTest::mouseRelease(box->viewport(), Qt::LeftButton, {}, at);
}

void DoubleClickBelowTheLines(QListWidget* box) {
  const QPoint at(5, box->viewport()->height() - 3);
  if (box->indexAt(at).isValid()) qFatal("the list is too full to click below its lines");
  QTest::mouseClick(box->viewport(), Qt::LeftButton, {}, at);
  QTest::mouseDClick(box->viewport(), Qt::LeftButton, {}, at);
  QTest::mouseRelease(box->viewport(), Qt::LeftButton, {}, at);
}

// The line that reads text, or for a note line of the listing what the window shows for it.
int RowOf(const QListWidget* box, const QString& text) {
  const QString shown = QString::fromStdString(NoteLineForMusicians(text.toStdString()));
  for (int i = 0; i < box->count(); ++i)
    if (box->item(i)->text() == text || box->item(i)->text() == shown) return i;
  qFatal("no line %s", qPrintable(text));
}

void Tick(FinderWindow& form, const QList<int>& items) {
  for (int i : items) form.noteTicks->item(i)->setCheckState(Qt::Checked);
}

// The preview file of a bit text, built here from the format rather than the writer.
std::vector<uint8_t> ExpectedWav(const std::string& bits) {
  std::vector<int16_t> samples;
  for (char c : bits) {
    const int silent = c == '0' ? 11 : 21;
    const int loud = c == '0' ? 10 : 20;
    samples.insert(samples.end(), static_cast<size_t>(silent), 0);
    samples.insert(samples.end(), static_cast<size_t>(loud), 2000);
  }
  const uint32_t dataBytes = static_cast<uint32_t>(2 * samples.size());
  std::vector<uint8_t> file;
  auto text = [&](const char* s) { file.insert(file.end(), s, s + 4); };
  auto put = [&](uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) file.push_back(static_cast<uint8_t>(value >> (8 * i)));
  };
  text("RIFF");
  put(36 + dataBytes, 4);
  text("WAVE");
  text("fmt ");
  put(16, 4);
  put(1, 2);  // PCM
  put(1, 2);  // mono
  put(44100, 4);
  put(88200, 4);
  put(2, 2);
  put(16, 2);
  text("data");
  put(dataBytes, 4);
  for (int16_t s : samples) put(static_cast<uint16_t>(s), 2);
  return file;
}

// The window's own controls that are shown, in the order they were created.
QList<QWidget*> VisibleControls(const QWidget& window) {
  QList<QWidget*> shown;
  for (QWidget* control : window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (control->isVisible()) shown << control;
  return shown;
}

// The two ends of the range a field's hint names ("Name: low..high").
QStringList HintRange(const QLineEdit* field) {
  return field->toolTip().section(": ", 1).split("..");
}

// The width a line edit has for its text: inside its frame, less the two pixels it keeps
// clear on either side.
int TextRoom(const QLineEdit* field) {
  QStyleOptionFrame option;
  option.initFrom(field);
  option.lineWidth = field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, field);
  return field->style()->subElementRect(QStyle::SE_LineEditContents, &option, field).width() - 4;
}

bool AllPixels(const QImage& image, QRgb colour) {
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixel(x, y) != colour) return false;
  return true;
}

}  // namespace

class FinderWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    dir_ = std::make_unique<tonvar::testing::TempDir>();
    WriteAnalysisDatabase(".");
    generated_ = std::make_unique<AnalysisDatabase>();
    LoadAnalysisDatabase(*generated_, ".");
  }
  void cleanupTestCase() { dir_.reset(); }
  void cleanup() { std::filesystem::remove_all(kPreviewFileName); }

  // Every control lies in the window, and only the notes list overlaps another control: it
  // covers the base field whole and lies above it, so the field is never seen.
  void controlsOverlapOnlyWhereTheNotesListHidesTheBaseField() {
    Window w;
    FinderWindow& form = w.form;
    const QList<QWidget*> controls = VisibleControls(form);
    QStringList overlapping;
    for (qsizetype i = 0; i < controls.size(); ++i) {
      const QRect placed = controls[i]->geometry();
      QVERIFY2(form.rect().contains(placed), qPrintable(controls[i]->objectName()));
      for (qsizetype j = i + 1; j < controls.size(); ++j) {
        if (!placed.intersects(controls[j]->geometry())) continue;
        QStringList pair = {controls[i]->objectName(), controls[j]->objectName()};
        pair.sort();
        overlapping << pair.join(" & ");
      }
    }
    QCOMPARE(overlapping.join(", "), QString("Edit1 & memo1"));
    const QRect hidden = form.baseField->geometry();
    QVERIFY(form.notesList->geometry().contains(hidden));
    for (QPoint at : {hidden.topLeft(), hidden.bottomRight(), hidden.center()}) {
      QWidget* shown = form.childAt(at);
      QVERIFY(shown == form.notesList || form.notesList->isAncestorOf(shown));
    }
  }

  // Button captions, field texts and the ends of the fields' ranges, and the note names fit
  // the controls that show them; the lines of the three lists share one height that holds
  // a line of text.
  void textsFitTheirControls() {
    Window w;
    FinderWindow& form = w.form;
    for (QPushButton* button : form.findChildren<QPushButton*>()) {
      QStyleOptionButton option;
      option.initFrom(button);
      option.text = button->text();
      const QRect room =
          button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
      QVERIFY2(button->fontMetrics().horizontalAdvance(button->text()) <= room.width(),
               qPrintable(button->objectName()));
    }
    for (QLineEdit* field : {form.maxPeaksField, form.filterField}) {
      const QStringList range = HintRange(field);
      QCOMPARE(range.size(), 2);
      for (const QString& text : QStringList{field->text()} + range)
        QVERIFY2(field->fontMetrics().horizontalAdvance(text) <= TextRoom(field),
                 qPrintable(field->objectName() + ": " + text));
    }
    for (int i = 0; i < form.noteTicks->count(); ++i) {
      const QModelIndex index = form.noteTicks->model()->index(i, 0);
      QStyleOptionViewItem option;
      option.initFrom(form.noteTicks->viewport());
      const QSize needed = form.noteTicks->itemDelegate()->sizeHint(option, index);
      QVERIFY2(needed.width() <= form.noteTicks->viewport()->width(),
               qPrintable(form.noteTicks->item(i)->text()));
    }
    const int lineHeight = form.noteTicks->visualItemRect(form.noteTicks->item(0)).height();
    QVERIFY2(lineHeight >= form.fontMetrics().height(),
             qPrintable(QString("lines of %1 pixels for text of %2")
                            .arg(lineHeight)
                            .arg(form.fontMetrics().height())));
    // The widest lines the lists show: the highest base, its notes and samples, and every
    // sample of the "all" listing.
    std::vector<std::string> notes;
    FinderSettings settings;
    ListBase(*generated_, settings, std::to_string(kMaxBase), DefaultMaxPeaksText(),
             DefaultFilterText(), notes);
    std::vector<std::string> all;
    ListAllSamples(*generated_, all);
    notes.insert(notes.end(), all.begin(), all.end());
    const struct {
      FinderListBox* list;
      std::vector<std::string> lines;
    } lists[] = {{form.baseList, {std::to_string(kMaxBase)}}, {form.notesList, notes}};
    for (const auto& l : lists) {
      l.list->SetLines(l.lines);
      QCOMPARE(l.list->visualItemRect(l.list->item(0)).height(), lineHeight);
      // Beside the vertical scroll bar, which a long list shows.
      const int room = l.list->width() - 2 * l.list->frameWidth() -
                       l.list->verticalScrollBar()->sizeHint().width();
      for (const std::string& line : l.lines)
        QVERIFY2(l.list->fontMetrics().horizontalAdvance(QString::fromStdString(line)) <= room,
                 line.c_str());
    }
  }

  // The buttons and the two lists of results explain themselves in a hint. Each settings
  // field's hint names what its caption names and a range, in the locale's decimal
  // separator, that holds the field's first text and that the search reads.
  void hintsExplainTheControls() {
    FakePlayer player;
    FinderWindow form(player);
    for (QPushButton* button : {form.loadButton, form.findButton, form.allButton}) {
      QVERIFY2(!button->toolTip().isEmpty(), qPrintable(button->objectName()));
      QVERIFY(button->toolTip().compare(button->text(), Qt::CaseInsensitive) != 0);
    }
    for (QListWidget* list : {form.baseList, form.notesList})
      QVERIFY2(!list->toolTip().isEmpty(), qPrintable(list->objectName()));

    const QString foreignSeparator = LocaleDecimalSeparator() == "," ? "." : ",";
    const struct {
      QLineEdit* field;
      QLabel* caption;
    } fields[] = {{form.maxPeaksField, form.peaksCaption}, {form.filterField, form.filterCaption}};
    for (const auto& f : fields) {
      const QString hint = f.field->toolTip();
      const QString named = f.caption->text().section(' ', 1);
      QVERIFY2(hint.section(':', 0, 0).contains(named, Qt::CaseInsensitive), qPrintable(hint));
      const QStringList range = HintRange(f.field);
      QCOMPARE(range.size(), 2);
      for (const QString& end : range) QVERIFY2(!end.contains(foreignSeparator), qPrintable(hint));
      const long double first = StrToFloat(f.field->text().toStdString());
      QVERIFY2(StrToFloat(range[0].toStdString()) <= first &&
                   first <= StrToFloat(range[1].toStdString()),
               qPrintable(hint + " and " + f.field->text()));
    }
    for (int end : {0, 1}) {
      FinderSettings settings;
      const std::string maxPeaks = HintRange(form.maxPeaksField)[end].toStdString();
      const std::string filter = HintRange(form.filterField)[end].toStdString();
      ReadSettings(settings, maxPeaks, filter);
      QCOMPARE(settings.MaxPeaks, StrToInt(maxPeaks));
      QCOMPARE(settings.Filter, static_cast<double>(StrToFloat(filter)));
    }
  }

  // The window can grow, and its controls stay where they are; the two fields say what they
  // hold in captions that fit, right under them.
  void resizableWindowAndCaptionedFields() {
    FakePlayer player;
    FinderWindow form(player);
    form.show();
    QCOMPARE(form.minimumSize(), QSize(539, 362));
    QVERIFY(form.maximumSize().width() > 539 && form.maximumSize().height() > 362);
    QList<QRect> places;
    for (QWidget* control : form.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
      places << control->geometry();
    form.resize(form.size() + QSize(100, 100));
    QCOMPARE(form.size(), QSize(639, 462));
    QList<QRect> grown;
    for (QWidget* control : form.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
      grown << control->geometry();
    QCOMPARE(grown, places);
    const struct {
      QLabel* caption;
      QLineEdit* field;
      const char* text;
    } cases[] = {{form.filterCaption, form.filterField, "\u2191 filter"},
                 {form.peaksCaption, form.maxPeaksField, "\u2191 peaks"}};
    for (const auto& c : cases) {
      QCOMPARE(c.caption->text(), QString::fromUtf8(c.text));
      QVERIFY(c.caption->isVisible());
      QVERIFY(c.caption->fontMetrics().horizontalAdvance(c.caption->text()) <= c.caption->width());
      QCOMPARE(c.caption->y(), c.field->geometry().bottom() + 1);  // right under its field
    }
  }

  void startsEmpty() {
    Window w;
    FinderWindow& form = w.form;
    QCOMPARE(form.windowTitle(), QString("Tonvar Note Finder"));
    QCOMPARE(form.pos(), QPoint(194, 117));
    QCOMPARE(form.notesList->count(), 0);
    QCOMPARE(form.baseList->count(), 0);
    QCOMPARE(form.baseField->text(), QString());
    QCOMPARE(form.noteTicks->count(), NoteCount);
    for (int i = 0; i < NoteCount; ++i) {
      QCOMPARE(form.noteTicks->item(i)->text(), QString(kNoteNames[static_cast<size_t>(i)]));
      QCOMPARE(form.noteTicks->item(i)->checkState(), Qt::Unchecked);
    }
    QCOMPARE(form.MarkerX, 0);
    QCOMPARE(QString::fromStdString(form.AuditionBits), QString("0"));
    QVERIFY(AllPixels(form.spectrumView->Image(), qRgba(0, 0, 0, 0)));  // never drawn
    QCOMPARE(form.Database().Analysis(1).PeakCount, 0);                 // nothing loaded
  }

  void tabOrderAsStored() {
    Reports reports;
    Window w;
    // Lines that, chosen before loading, would fail to draw.
    QTest::mouseClick(w.form.allButton, Qt::LeftButton);
    w.form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w.form));
    w.form.loadButton->setFocus();
    QStringList visited = {QApplication::focusWidget()->objectName()};
    for (int i = 0; i < 9; ++i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      visited << QApplication::focusWidget()->objectName();
    }
    QCOMPARE(visited, QStringList({"Button1", "Button2", "Edit1", "Button3", "memo1", "ListBox1",
                                   "Edit3", "Edit4", "CheckListBox1", "Button1"}));
    // Arriving by tab chooses no line, so it draws nothing.
    QCOMPARE(w.form.notesList->ItemIndex(), -1);
    QCOMPARE(reports.messages, QStringList());
  }

  void findWithoutTicksListsEveryBase() {
    Window w;
    QStringList bases;
    for (int b = 1; b <= kMaxBase; ++b) bases << QString::number(b);
    QTest::mouseClick(w.form.findButton, Qt::LeftButton);  // nothing loaded yet
    QCOMPARE(Lines(w.form.baseList), bases);
    QCOMPARE(w.form.Settings().MaxPeaks, 2);
    QCOMPARE(w.form.Settings().Filter, 1.7);
    QTest::mouseClick(w.form.loadButton, Qt::LeftButton);
    QTest::mouseClick(w.form.findButton, Qt::LeftButton);
    QCOMPARE(Lines(w.form.baseList), bases);
  }

  // Item i of the check list is note i + 1; a search replaces the whole list.
  void findReadsTheTicksAndSettings_data() {
    QTest::addColumn<QList<int>>("ticked");
    QTest::addColumn<QString>("maxPeaks");
    QTest::addColumn<QString>("filter");
    QTest::newRow("C1") << QList<int>{0} << "2"
                        << "1.7";
    QTest::newRow("C1 E1 G1") << QList<int>{0, 4, 7} << "2"
                              << "1.7";
    QTest::newRow("C2# B2") << QList<int>{13, 23} << "2"
                            << "1.7";
    QTest::newRow("C1 E1 G1, one peak, filter 2,5") << QList<int>{0, 4, 7} << "1"
                                                    << "2,5";
    QTest::newRow("every note, three peaks")
        << QList<int>{0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11,
                      12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23}
        << "3"
        << "1.0";
  }
  void findReadsTheTicksAndSettings() {
    QFETCH(QList<int>, ticked);
    QFETCH(QString, maxPeaks);
    QFETCH(QString, filter);
    Window w;
    QTest::mouseClick(w.form.findButton, Qt::LeftButton);
    QCOMPARE(w.form.baseList->count(), kMaxBase);
    Tick(w.form, ticked);
    QTest::mouseClick(w.form.findButton, Qt::LeftButton);
    QCOMPARE(w.form.baseList->count(), 0);  // ticked notes with nothing loaded

    QTest::mouseClick(w.form.loadButton, Qt::LeftButton);
    w.form.maxPeaksField->setText(maxPeaks);
    w.form.filterField->setText(filter);
    QTest::mouseClick(w.form.findButton, Qt::LeftButton);
    NoteTicks ticks{};
    for (int i : ticked) ticks[static_cast<size_t>(i)] = true;
    FinderSettings settings;
    std::vector<std::string> expected;
    FindBases(*generated_, settings, maxPeaks.toStdString(), filter.toStdString(), ticks, expected);
    QCOMPARE(Lines(w.form.baseList), Lines(expected));
    QCOMPARE(w.form.Settings().MaxPeaks, settings.MaxPeaks);
  }

  void loadAndListAll() {
    Window w;
    QTest::mouseClick(w.form.allButton, Qt::LeftButton);  // before loading: empty texts
    QCOMPARE(Lines(w.form.notesList), QStringList(kEntryCount, "   "));
    QTest::mouseClick(w.form.loadButton, Qt::LeftButton);
    QTest::mouseClick(w.form.allButton, Qt::LeftButton);
    QStringList expected;
    for (const std::string& bits : CandidateBitTexts())
      expected << QString::fromStdString("   " + bits);
    QCOMPARE(Lines(w.form.notesList), expected);
    QCOMPARE(w.form.Database().SpectrumOf(kEntryCount), generated_->SpectrumOf(kEntryCount));
  }

  // An installed database is read where it lies, while the window works elsewhere; when no
  // place held one, a failed load says where it was looked for.
  void loadReadsTheDatabaseFolderItIsGiven() {
    Reports reports;
    Window w;
    const std::filesystem::path database = std::filesystem::current_path();
    std::filesystem::create_directory("elsewhere");
    std::filesystem::current_path("elsewhere");
    w.form.SetDatabaseFolder(database, "unused");
    QTest::mouseClick(w.form.loadButton, Qt::LeftButton);
    QVERIFY(reports.messages.isEmpty());
    QCOMPARE(w.form.Database().SpectrumOf(kEntryCount), generated_->SpectrumOf(kEntryCount));

    w.form.SetDatabaseFolder(".", "Looked for in A and B.");
    QTest::mouseClick(w.form.loadButton, Qt::LeftButton);
    std::filesystem::current_path("..");
    QCOMPARE(reports.messages, QStringList{"File not found"});
    QVERIFY(reports.details.last().endsWith(" Looked for in A and B."));
  }

  // 57 has no matching sample at all, 200 has 121 sample lines.
  void doubleClickOnABaseListsItsNotes_data() {
    QTest::addColumn<QString>("base");
    QTest::newRow("57") << "57";
    QTest::newRow("200") << "200";
  }
  void doubleClickOnABaseListsItsNotes() {
    QFETCH(QString, base);
    Window w;
    QTest::mouseClick(w.form.loadButton, Qt::LeftButton);
    QTest::mouseClick(w.form.findButton, Qt::LeftButton);
    DoubleClickLine(w.form.baseList, RowOf(w.form.baseList, base));
    QCOMPARE(w.form.baseField->text(), base);
    FinderSettings settings;
    std::vector<std::string> expected;
    ListBase(*generated_, settings, base.toStdString(), "2", DefaultFilterText(), expected);
    for (std::string& line : expected) line = NoteLineForMusicians(line);
    QCOMPARE(Lines(w.form.notesList), Lines(expected));
    // The note's name and its frequency to 0.1 Hz, then the exact value.
    const QString sep = QString::fromStdString(LocaleDecimalSeparator());
    QCOMPARE(w.form.notesList->item(0)->text(),
             base == "57" ? "Note1: A#1 -38 cents, 57" + sep + "0 Hz (57)"
                          : "Note1: G3 +35 cents, 200" + sep + "0 Hz (200)");
    QCOMPARE(Lines(w.form.notesList).filter(QRegularExpression("^Note")).size(), NoteCount);
    QVERIFY(AllPixels(w.form.spectrumView->Image(), qRgba(0, 0, 0, 0)));
  }

  // Where the original reported a list index error, nothing happens and nothing is reported.
  void choosingNoLineDoesNothing() {
    Reports reports;
    Window w;
    DoubleClickBelowTheLines(w.form.baseList);
    DoubleClickBelowTheLines(w.form.notesList);
    w.form.baseList->SetLines({"57"});
    w.form.notesList->SetLines({"Note1: (57)", "   0"});
    DoubleClickBelowTheLines(w.form.baseList);
    DoubleClickBelowTheLines(w.form.notesList);
    QCOMPARE(reports.messages, QStringList());
    QCOMPARE(w.form.baseField->text(), QString());
    QCOMPARE(w.form.notesList->count(), 2);
    QCOMPARE(w.form.MarkerX, 0);
    QCOMPARE(QString::fromStdString(w.form.AuditionBits), QString("0"));
    QVERIFY(AllPixels(w.form.spectrumView->Image(), qRgba(0, 0, 0, 0)));
  }

  // A note line moves the marker for the next drawing; a sample line draws its entry.
  void choosingLinesDrawsAndMarks() {
    Reports reports;
    Window w;
    FinderWindow& form = w.form;
    QTest::mouseClick(form.loadButton, Qt::LeftButton);
    QTest::mouseClick(form.findButton, Qt::LeftButton);
    DoubleClickLine(form.baseList, RowOf(form.baseList, "100"));

    ClickLine(form.notesList, RowOf(form.notesList, "Note2: (105.94630943593)"));
    QCOMPARE(form.MarkerX, 53);
    QVERIFY(AllPixels(form.spectrumView->Image(), qRgba(0, 0, 0, 0)));  // not redrawn
    // The scale above marks the chosen note at once, over the column of its frequency.
    QCOMPARE(form.frequencyScale->Marker(), std::optional<int32_t>(53));
    const QImage scale = form.frequencyScale->grab().toImage();
    QCOMPARE(scale.pixel(53, 5), qRgb(255, 0, 0));

    const int note18 = RowOf(form.notesList, "Note18: (266.967970834007)");
    ClickLine(form.notesList, note18);
    QCOMPARE(form.MarkerX, 133);
    QCOMPARE(form.notesList->item(note18 + 1)->text(), QString("   000011"));
    QTest::keyClick(form.notesList, Qt::Key_Down);  // the keyboard chooses as the mouse does
    QCOMPARE(QString::fromStdString(form.AuditionBits), QString("000011"));
    const int entry = FindEntryOf("000011");
    QImage expected(kViewWidth, kViewHeight, QImage::Format_ARGB32_Premultiplied);
    DrawSpectrum(expected, *generated_, entry, 133);
    QCOMPARE(form.spectrumView->Image(), expected);
    QCOMPARE(form.spectrumView->Image().pixel(133, 131), qRgb(255, 0, 0));
    QCOMPARE(form.spectrumView->grab().toImage().pixel(133, 130), qRgb(255, 0, 0));  // shown

    // A double click alone runs the handler again: it draws the spectrum as it is now.
    const QPoint sampleLine = LinePosition(form.notesList, note18 + 1);
    QTest::mouseClick(form.notesList->viewport(), Qt::LeftButton, {}, sampleLine);
    form.Database().SpectrumOf(entry).fill(0);
    form.Database().SpectrumOf(entry)[2 * 300] = form.Database().Analysis(entry).Peaks[0].Amp;
    QTest::mouseDClick(form.notesList->viewport(), Qt::LeftButton, {}, sampleLine);
    QCOMPARE(form.MarkerX, 133);
    QCOMPARE(form.spectrumView->Image().pixel(300, 1), qRgb(0, 255, 0));
    QCOMPARE(form.spectrumView->Image().pixel(300, 0), qRgb(0, 0, 0));

    // A sample text that no entry's spectrum text equals changes nothing.
    const QImage before = form.spectrumView->Image();
    form.Database().FftBitsOf(entry) = "000011x";
    ClickLine(form.notesList, note18 + 1);
    QCOMPARE(QString::fromStdString(form.AuditionBits), QString("000011"));
    QCOMPARE(form.spectrumView->Image(), before);
    QCOMPARE(reports.messages, QStringList());
  }

  // The copy key copies a sample line's bits alone, a note line's exact frequency, any other
  // line as it is.
  void copyTakesTheBitsOfASampleLine() {
    Reports reports;
    Window w;
    w.form.notesList->SetLines({"Note1: (57)", "   000011", "   1 "});
    w.form.baseList->SetLines({"57"});
    const auto copied = [](QListWidget* box, int row) {
      QGuiApplication::clipboard()->setText("before");
      ClickLine(box, row);
      QTest::keyClick(box, Qt::Key_C, Qt::ControlModifier);
      return QGuiApplication::clipboard()->text();
    };
    QCOMPARE(copied(w.form.notesList, 1), QString("000011"));
    QCOMPARE(copied(w.form.notesList, 2), QString("1"));
    QCOMPARE(copied(w.form.notesList, 0), QString("57"));
    QCOMPARE(copied(w.form.baseList, 0), QString("57"));
    QCOMPARE(reports.messages, QStringList());
  }

  // The chosen text is written as the preview file before the player starts; the release
  // stops it.
  void auditionPlaysTheChosenText_data() {
    QTest::addColumn<int>("line");  // of the "all" listing; -1: none chosen
    QTest::addColumn<QString>("bits");
    QTest::newRow("nothing chosen yet") << -1 << "0";
    QTest::newRow("0110") << 0 << "0110";
    QTest::newRow("empty text") << 1 << "";
  }
  void auditionPlaysTheChosenText() {
    QFETCH(int, line);
    QFETCH(QString, bits);
    Reports reports;
    Window w;
    AnalysisDatabase& db = w.form.Database();
    db.Analysis(1).Bits = db.FftBitsOf(1) = "0110";
    db.Analysis(1).PeakCount = 1;
    db.Analysis(1).Peaks[0] = {210, 1.0};
    QTest::mouseClick(w.form.allButton, Qt::LeftButton);
    if (line >= 0) ClickLine(w.form.notesList, line);
    QCOMPARE(QString::fromStdString(w.form.AuditionBits), bits);

    const QPoint at(100, 50);
    QTest::mousePress(w.form.spectrumView, Qt::LeftButton, {}, at);
    QCOMPARE(Lines(w.player.calls), QStringList({QString("start ") + kPreviewFileName}));
    const std::vector<uint8_t> expected = ExpectedWav(bits.toStdString());
    QVERIFY2(
        w.player.startedFile == expected,
        FirstDifference(w.player.startedFile.value_or(std::vector<uint8_t>{}), expected).c_str());
    // The sound is the file's, over and over; an empty loop is silence.
    const std::vector<int16_t> loop = PreviewSamples(expected);
    QCOMPARE(w.player.handed.size(), size_t{1000});
    for (size_t i = 0; i < w.player.handed.size(); ++i)
      QCOMPARE(w.player.handed[i], loop.empty() ? int16_t{0} : loop[i % loop.size()]);
    QTest::mouseRelease(w.form.spectrumView, Qt::LeftButton, {}, at);
    QCOMPARE(Lines(w.player.calls), QStringList({QString("start ") + kPreviewFileName, "stop"}));
    if (bits == "0110") QCOMPARE(expected.size(), size_t{44 + 248});
  }

  // The loop is still written; the line beneath the spectrum says so once, without a box.
  void auditionWithoutSoundSaysSoOnce() {
    Reports reports;
    Window w;
    const QPoint at(100, 50);
    QTest::mousePress(w.form.spectrumView, Qt::LeftButton, {}, at);
    QTest::mouseRelease(w.form.spectrumView, Qt::LeftButton, {}, at);
    QCOMPARE(w.form.statusLine->text(), QString());

    w.player.noOutput = true;
    QTest::mousePress(w.form.spectrumView, Qt::LeftButton, {}, at);
    QTest::mouseRelease(w.form.spectrumView, Qt::LeftButton, {}, at);
    const QString notice = w.form.statusLine->text();
    QVERIFY2(
        notice.startsWith(QString("No sound output could be opened; the loop is written to \"") +
                          kPreviewFileName + "\" in the folder "),
        qPrintable(notice));
    QCOMPARE(w.player.calls.size(), size_t{4});  // it played as far as it could
    QVERIFY(!w.form.statusLine->geometry().intersects(w.form.spectrumView->geometry()));
    QVERIFY(w.form.rect().contains(w.form.statusLine->geometry()));

    w.form.statusLine->clear();
    QTest::mousePress(w.form.spectrumView, Qt::LeftButton, {}, at);
    QCOMPARE(w.form.statusLine->text(), QString());
    QVERIFY(reports.messages.isEmpty());
  }

  void errorsReachTheCentralReport() {
    Reports reports;
    Window w;
    FinderWindow& form = w.form;

    // Nothing loaded: the first line names entry 1, whose full scale is 0.
    QTest::mouseClick(form.allButton, Qt::LeftButton);
    ClickLine(form.notesList, 0);
    QCOMPARE(reports.messages, QStringList({"Floating point division by zero"}));
    QCOMPARE(QString::fromStdString(form.AuditionBits), QString());
    QVERIFY(AllPixels(form.spectrumView->Image(), qRgb(0, 0, 0)));
    QVERIFY(AllPixels(form.spectrumView->grab().toImage(), qRgb(0, 0, 0)));

    // A bad setting: the search leaves its list empty, the listing its list.
    QTest::mouseClick(form.findButton, Qt::LeftButton);
    form.maxPeaksField->setText("x");
    QTest::mouseClick(form.findButton, Qt::LeftButton);
    QCOMPARE(reports.messages.last(), QString("'x' is not a valid integer value"));
    QCOMPARE(form.baseList->count(), 0);
    form.maxPeaksField->setText("2");
    QTest::mouseClick(form.findButton, Qt::LeftButton);
    form.filterField->setText("abc");
    DoubleClickLine(form.baseList, RowOf(form.baseList, "57"));
    QCOMPARE(reports.messages.last(), QString("'abc' is not a valid floating point value"));
    QCOMPARE(form.baseField->text(), QString("57"));
    QCOMPARE(form.notesList->count(), 0);

    // The preview file cannot be created: no sound starts.
    std::filesystem::create_directory(kPreviewFileName);
    QTest::mousePress(form.spectrumView, Qt::LeftButton, {}, QPoint(3, 3));
    QCOMPARE(reports.messages.last(), QString("File access denied"));
    QVERIFY(w.player.calls.empty());

    std::filesystem::create_directory("empty");
    std::filesystem::current_path("empty");
    QTest::mouseClick(form.loadButton, Qt::LeftButton);
    std::filesystem::current_path("..");
    QCOMPARE(reports.messages.last(), QString("File not found"));
    // Beside the message: which file, where, and how to make a database.
    QVERIFY(reports.details.last().startsWith("Reading the analysis file \"1\" in the folder "));
    QVERIFY(reports.details.last().contains("/empty/freqs."));
    QVERIFY(reports.details.last().endsWith("create it with `tonvar analyze`."));

    // The window goes on working.
    form.filterField->setText("1.7");
    DoubleClickLine(form.baseList, RowOf(form.baseList, "57"));
    QCOMPARE(form.notesList->count(), NoteCount);  // nothing loaded: no samples
    QCOMPARE(reports.messages.size(), 5);
  }

  // At start the window loads the folder's database when there is one and says how many
  // entries it read; without one it says where it looked and how to make one.
  void loadsTheDatabaseAtStart() {
    {
      Window w;
      w.form.LoadAtStart();
      QCOMPARE(w.form.Database().SpectrumOf(kEntryCount), generated_->SpectrumOf(kEntryCount));
      QVERIFY2(w.form.statusLine->text().startsWith(
                   "Loaded the analysis database: 2538 entries from the folder "),
               qPrintable(w.form.statusLine->text()));
    }
    std::filesystem::create_directory("nothing");
    std::filesystem::current_path("nothing");
    const auto back = qScopeGuard([] { std::filesystem::current_path(".."); });
    Window w;
    w.form.LoadAtStart();
    const QString told = w.form.statusLine->text();
    QVERIFY2(told.startsWith("No analysis database (freqs/, fft/) in the folder "),
             qPrintable(told));
    QVERIFY2(told.contains("/nothing: create it there with `tonvar analyze`"), qPrintable(told));
    QCOMPARE(w.form.Database().SpectrumOf(1), AnalysisDatabase().SpectrumOf(1));
  }

  // The window's size comes back in the next run.
  void sizeIsKeptBetweenRuns() {
    const auto gone = qScopeGuard([] { std::filesystem::remove("finder.ini"); });
    QSettings settings(QStringLiteral("finder.ini"), QSettings::IniFormat);
    {
      Window w;
      w.form.RememberIn(&settings);
      w.form.resize(700, 500);
      QVERIFY(w.form.close());
    }
    Window w;
    QCOMPARE(w.form.size(), QSize(539, 362));
    w.form.RememberIn(&settings);
    QCOMPARE(w.form.size(), QSize(700, 500));
  }

  // A FIFO where the settings file belongs: reading it would wait for a writer for ever, before
  // the window is ever shown; writing it would wait too.
  void aSettingsFileThatIsNoRegularFileIsLeftAlone() {
    const auto gone = qScopeGuard([] { std::filesystem::remove_all("config"); });
    const std::string config = (std::filesystem::current_path() / "config").string();
    tonvar::testing::ScopedEnv home("XDG_CONFIG_HOME", config.c_str());
    std::filesystem::create_directories("config/Tonvar");
    QVERIFY(tonvar::testing::MakeFifo("config/Tonvar/notefinder.ini"));
    const ui::UserSettings settings = ui::OpenUserSettings(QStringLiteral("notefinder"));
    QVERIFY(!settings.settings);
    Window w;
    w.form.RememberIn(settings.settings.get());
    w.form.TellAtStart(settings.notice);
    w.form.LoadAtStart();
    QCOMPARE(w.form.statusLine->text(),
             "Settings are neither read nor kept: the settings file \"notefinder.ini\" in the "
             "folder " +
                 QString::fromStdString(config) + "/Tonvar is not a regular file.");
    QVERIFY(w.form.close());
    QVERIFY(std::filesystem::is_fifo("config/Tonvar/notefinder.ini"));
  }

  // A field outside its range is refused by name, and the lists keep what they showed.
  void fieldsOutsideTheirRangesKeepTheListings() {
    Reports reports;
    Window w;
    FinderWindow& form = w.form;
    QTest::mouseClick(form.loadButton, Qt::LeftButton);
    QTest::mouseClick(form.findButton, Qt::LeftButton);
    DoubleClickLine(form.baseList, RowOf(form.baseList, "57"));
    const QStringList bases = Lines(form.baseList), notes = Lines(form.notesList);
    QVERIFY(!bases.isEmpty() && !notes.isEmpty());
    const QString sep = QString::fromStdString(LocaleDecimalSeparator());
    const struct {
      const char* peaks;
      QString filter;
      QString message;
    } cases[] = {
        {"4", "1" + sep + "7", "Max peaks must lie from 1 to 3, not '4'"},
        {"0", "1" + sep + "7", "Max peaks must lie from 1 to 3, not '0'"},
        {"2", "9", "Filter must lie from 1" + sep + "0 to 5" + sep + "0, not '9'"},
    };
    for (const auto& c : cases) {
      form.maxPeaksField->setText(c.peaks);
      form.filterField->setText(c.filter);
      QTest::mouseClick(form.findButton, Qt::LeftButton);
      QCOMPARE(reports.messages.last(), c.message);
      DoubleClickLine(form.baseList, RowOf(form.baseList, "57"));
      QCOMPARE(reports.messages.last(), c.message);
      QCOMPARE(Lines(form.baseList), bases);
      QCOMPARE(Lines(form.notesList), notes);
    }
    QCOMPARE(reports.messages.size(), 6);
  }

  // Where the decimal separator is a comma, the window writes and reads commas.
  void commaLocale() {
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) QSKIP("no German locale on this machine");
    struct Restore {
      std::string locale;
      ~Restore() { std::setlocale(LC_NUMERIC, locale.c_str()); }
    } restore{previous};
    Window w;
    QCOMPARE(w.form.filterField->text(), QString("1,7"));
    QCOMPARE(w.form.filterField->toolTip(), QString("Filter: 1,0..5,0"));
    QTest::mouseClick(w.form.findButton, Qt::LeftButton);
    QCOMPARE(w.form.Settings().Filter, 1.7);
    DoubleClickLine(w.form.baseList, RowOf(w.form.baseList, "100"));
    ClickLine(w.form.notesList, RowOf(w.form.notesList, "Note2: (105,94630943593)"));
    QCOMPARE(w.form.MarkerX, 53);
  }

 private:
  int FindEntryOf(const std::string& bits) const {
    for (int entry = 1; entry <= kEntryCount; ++entry)
      if (generated_->FftBitsOf(entry) == bits) return entry;
    qFatal("no entry %s", bits.c_str());
  }

  std::unique_ptr<tonvar::testing::TempDir> dir_;
  std::unique_ptr<AnalysisDatabase> generated_;
};

}  // namespace tonvar::notefinder

int main(int argc, char** argv) {
  tonvar::ui::TonvarApplication app(argc, argv, QStringLiteral("notefinder"));
  tonvar::notefinder::FinderWindowTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "finder_window_test.moc"
