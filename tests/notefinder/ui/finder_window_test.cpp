// The finder's window driven through its controls: the state after start, the search and the
// listings, choosing lines, the audition through a fake player, and the central error reports.
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>
#include <clocale>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/text_convert.h"
#include "common/ui/preview_player.h"
#include "common/ui/tonvar_application.h"
#include "notefinder/analysis/analysis_generator.h"
#include "notefinder/analysis/note_search.h"
#include "notefinder/ui/finder_window.h"
#include "notefinder/ui/spectrum_view.h"
#include "pulse/preview_wav.h"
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

  void Start(const QString& path) override {
    calls.push_back("start " + path.toStdString());
    startedFile = ReadBytes(path.toStdString());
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
  TForm1 form{player};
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

int RowOf(const QListWidget* box, const QString& text) {
  for (int i = 0; i < box->count(); ++i)
    if (box->item(i)->text() == text) return i;
  qFatal("no line %s", qPrintable(text));
}

void Tick(TForm1& form, const QList<int>& items) {
  for (int i : items) form.CheckListBox1->item(i)->setCheckState(Qt::Checked);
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

  void controlsAsStored_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("hint");
    const QString separator = QString::fromStdString(LocaleDecimalSeparator());
    QTest::newRow("Image1") << "Image1" << QRect(8, 200, 512, 136) << ""
                            << "";
    QTest::newRow("Button1") << "Button1" << QRect(8, 8, 41, 25) << "load"
                             << "Load data";
    QTest::newRow("Button2") << "Button2" << QRect(8, 56, 75, 25) << "find"
                             << "Find notes";
    QTest::newRow("Edit1") << "Edit1" << QRect(88, 88, 73, 21) << ""
                           << "";
    QTest::newRow("Button3") << "Button3" << QRect(8, 96, 73, 25) << "all"
                             << "show all samples";
    QTest::newRow("memo1") << "memo1" << QRect(88, 88, 273, 97) << ""
                           << "Notes & samples";
    QTest::newRow("ListBox1") << "ListBox1" << QRect(88, 8, 273, 73) << ""
                              << "Base frequencies";
    QTest::newRow("Edit3") << "Edit3" << QRect(368, 40, 25, 21) << "2"
                           << "Max peaks: 1..3";
    QTest::newRow("Edit4") << "Edit4" << QRect(368, 8, 25, 21) << "1" + separator + "7"
                           << "Filter: 1" + separator + "0..5" + separator + "0";
    QTest::newRow("CheckListBox1") << "CheckListBox1" << QRect(416, 8, 73, 177) << ""
                                   << "";
  }
  void controlsAsStored() {
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    QFETCH(QString, text);
    QFETCH(QString, hint);
    FakePlayer player;
    TForm1 form(player);
    auto* control = form.findChild<QWidget*>(name);
    QVERIFY(control);
    QCOMPARE(control->geometry(), geometry);
    QCOMPARE(control->toolTip(), hint);
    if (auto* button = qobject_cast<QPushButton*>(control)) QCOMPARE(button->text(), text);
    if (auto* edit = qobject_cast<QLineEdit*>(control)) QCOMPARE(edit->text(), text);
  }

  // The window keeps its size, so its controls stay where they are; the two fields say what
  // they hold in captions that fit and cover nothing.
  void fixedWindowAndCaptionedFields() {
    FakePlayer player;
    TForm1 form(player);
    form.show();
    QCOMPARE(form.minimumSize(), form.maximumSize());
    const QRect grown(form.pos(), form.size() + QSize(100, 100));
    form.resize(grown.size());
    QCOMPARE(form.size(), form.minimumSize());
    const struct {
      QLabel* caption;
      QLineEdit* field;
      const char* text;
    } cases[] = {{form.FilterCaption, form.Edit4, "\u2191 filter"},
                 {form.PeaksCaption, form.Edit3, "\u2191 peaks"}};
    for (const auto& c : cases) {
      QCOMPARE(c.caption->text(), QString::fromUtf8(c.text));
      QVERIFY(c.caption->isVisible());
      QVERIFY(c.caption->fontMetrics().horizontalAdvance(c.caption->text()) <= c.caption->width());
      QCOMPARE(c.caption->y(), c.field->geometry().bottom() + 1);  // right under its field
      for (QWidget* other : form.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (other != c.caption && other->isVisible() && other != form.Edit1)
          QVERIFY2(!other->geometry().intersects(c.caption->geometry()),
                   qPrintable(other->objectName()));
    }
  }

  void startsEmpty() {
    Window w;
    TForm1& form = w.form;
    QCOMPARE(form.windowTitle(), QString("Form1"));
    QCOMPARE(form.pos(), QPoint(194, 117));
    QCOMPARE(form.memo1->count(), 0);
    QCOMPARE(form.ListBox1->count(), 0);
    QCOMPARE(form.Edit1->text(), QString());
    QCOMPARE(form.CheckListBox1->count(), NoteCount);
    for (int i = 0; i < NoteCount; ++i) {
      QCOMPARE(form.CheckListBox1->item(i)->text(), QString(kNoteNames[static_cast<size_t>(i)]));
      QCOMPARE(form.CheckListBox1->item(i)->checkState(), Qt::Unchecked);
    }
    QCOMPARE(form.MarkerX, 0);
    QCOMPARE(QString::fromStdString(form.AuditionBits), QString("0"));
    QVERIFY(AllPixels(form.Image1->Image(), qRgba(0, 0, 0, 0)));  // never drawn
    QCOMPARE(form.Database().Analysis(1).PeakCount, 0);           // nothing loaded
    // memo1 lies above Edit1 and hides it.
    QWidget* shown = form.childAt(100, 100);
    QVERIFY(shown == form.memo1 || form.memo1->isAncestorOf(shown));
  }

  void tabOrderAsStored() {
    Reports reports;
    Window w;
    // Lines that, chosen before loading, would fail to draw.
    QTest::mouseClick(w.form.Button3, Qt::LeftButton);
    w.form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w.form));
    w.form.Button1->setFocus();
    QStringList visited = {QApplication::focusWidget()->objectName()};
    for (int i = 0; i < 9; ++i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      visited << QApplication::focusWidget()->objectName();
    }
    QCOMPARE(visited, QStringList({"Button1", "Button2", "Edit1", "Button3", "memo1", "ListBox1",
                                   "Edit3", "Edit4", "CheckListBox1", "Button1"}));
    // Arriving by tab chooses no line, so it draws nothing.
    QCOMPARE(w.form.memo1->ItemIndex(), -1);
    QCOMPARE(reports.messages, QStringList());
  }

  void findWithoutTicksListsEveryBase() {
    Window w;
    QStringList bases;
    for (int b = 1; b <= kMaxBase; ++b) bases << QString::number(b);
    QTest::mouseClick(w.form.Button2, Qt::LeftButton);  // nothing loaded yet
    QCOMPARE(Lines(w.form.ListBox1), bases);
    QCOMPARE(w.form.Settings().MaxPeaks, 2);
    QCOMPARE(w.form.Settings().Filter, 1.7);
    QTest::mouseClick(w.form.Button1, Qt::LeftButton);
    QTest::mouseClick(w.form.Button2, Qt::LeftButton);
    QCOMPARE(Lines(w.form.ListBox1), bases);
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
    QTest::mouseClick(w.form.Button2, Qt::LeftButton);
    QCOMPARE(w.form.ListBox1->count(), kMaxBase);
    Tick(w.form, ticked);
    QTest::mouseClick(w.form.Button2, Qt::LeftButton);
    QCOMPARE(w.form.ListBox1->count(), 0);  // ticked notes with nothing loaded

    QTest::mouseClick(w.form.Button1, Qt::LeftButton);
    w.form.Edit3->setText(maxPeaks);
    w.form.Edit4->setText(filter);
    QTest::mouseClick(w.form.Button2, Qt::LeftButton);
    NoteTicks ticks{};
    for (int i : ticked) ticks[static_cast<size_t>(i)] = true;
    FinderSettings settings;
    std::vector<std::string> expected;
    FindBases(*generated_, settings, maxPeaks.toStdString(), filter.toStdString(), ticks, expected);
    QCOMPARE(Lines(w.form.ListBox1), Lines(expected));
    QCOMPARE(w.form.Settings().MaxPeaks, settings.MaxPeaks);
  }

  void loadAndListAll() {
    Window w;
    QTest::mouseClick(w.form.Button3, Qt::LeftButton);  // before loading: empty texts
    QCOMPARE(Lines(w.form.memo1), QStringList(kEntryCount, "   "));
    QTest::mouseClick(w.form.Button1, Qt::LeftButton);
    QTest::mouseClick(w.form.Button3, Qt::LeftButton);
    QStringList expected;
    for (const std::string& bits : CandidateBitTexts())
      expected << QString::fromStdString("   " + bits);
    QCOMPARE(Lines(w.form.memo1), expected);
    QCOMPARE(w.form.Database().SpectrumOf(kEntryCount), generated_->SpectrumOf(kEntryCount));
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
    QTest::mouseClick(w.form.Button1, Qt::LeftButton);
    QTest::mouseClick(w.form.Button2, Qt::LeftButton);
    DoubleClickLine(w.form.ListBox1, RowOf(w.form.ListBox1, base));
    QCOMPARE(w.form.Edit1->text(), base);
    FinderSettings settings;
    std::vector<std::string> expected;
    ListBase(*generated_, settings, base.toStdString(), "2", DefaultFilterText(), expected);
    QCOMPARE(Lines(w.form.memo1), Lines(expected));
    QCOMPARE(w.form.memo1->item(0)->text(), "Note1: (" + base + ")");
    QCOMPARE(Lines(w.form.memo1).filter(QRegularExpression("^Note")).size(), NoteCount);
    QVERIFY(AllPixels(w.form.Image1->Image(), qRgba(0, 0, 0, 0)));
  }

  // Where the original reported a list index error, nothing happens and nothing is reported.
  void choosingNoLineDoesNothing() {
    Reports reports;
    Window w;
    DoubleClickBelowTheLines(w.form.ListBox1);
    DoubleClickBelowTheLines(w.form.memo1);
    w.form.ListBox1->SetLines({"57"});
    w.form.memo1->SetLines({"Note1: (57)", "   0"});
    DoubleClickBelowTheLines(w.form.ListBox1);
    DoubleClickBelowTheLines(w.form.memo1);
    QCOMPARE(reports.messages, QStringList());
    QCOMPARE(w.form.Edit1->text(), QString());
    QCOMPARE(w.form.memo1->count(), 2);
    QCOMPARE(w.form.MarkerX, 0);
    QCOMPARE(QString::fromStdString(w.form.AuditionBits), QString("0"));
    QVERIFY(AllPixels(w.form.Image1->Image(), qRgba(0, 0, 0, 0)));
  }

  // A note line moves the marker for the next drawing; a sample line draws its entry.
  void choosingLinesDrawsAndMarks() {
    Reports reports;
    Window w;
    TForm1& form = w.form;
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    QTest::mouseClick(form.Button2, Qt::LeftButton);
    DoubleClickLine(form.ListBox1, RowOf(form.ListBox1, "100"));

    ClickLine(form.memo1, RowOf(form.memo1, "Note2: (105.94630943593)"));
    QCOMPARE(form.MarkerX, 53);
    QVERIFY(AllPixels(form.Image1->Image(), qRgba(0, 0, 0, 0)));  // not redrawn

    const int note18 = RowOf(form.memo1, "Note18: (266.967970834007)");
    ClickLine(form.memo1, note18);
    QCOMPARE(form.MarkerX, 133);
    QCOMPARE(form.memo1->item(note18 + 1)->text(), QString("   000011"));
    QTest::keyClick(form.memo1, Qt::Key_Down);  // the keyboard chooses as the mouse does
    QCOMPARE(QString::fromStdString(form.AuditionBits), QString("000011"));
    const int entry = FindEntryOf("000011");
    QImage expected(kViewWidth, kViewHeight, QImage::Format_ARGB32_Premultiplied);
    DrawSpectrum(expected, *generated_, entry, 133);
    QCOMPARE(form.Image1->Image(), expected);
    QCOMPARE(form.Image1->Image().pixel(133, 131), qRgb(255, 0, 0));
    QCOMPARE(form.Image1->grab().toImage().pixel(133, 130), qRgb(255, 0, 0));  // shown

    // A double click alone runs the handler again: it draws the spectrum as it is now.
    const QPoint sampleLine = LinePosition(form.memo1, note18 + 1);
    QTest::mouseClick(form.memo1->viewport(), Qt::LeftButton, {}, sampleLine);
    form.Database().SpectrumOf(entry).fill(0);
    form.Database().SpectrumOf(entry)[2 * 300] = form.Database().Analysis(entry).Peaks[0].Amp;
    QTest::mouseDClick(form.memo1->viewport(), Qt::LeftButton, {}, sampleLine);
    QCOMPARE(form.MarkerX, 133);
    QCOMPARE(form.Image1->Image().pixel(300, 1), qRgb(0, 255, 0));
    QCOMPARE(form.Image1->Image().pixel(300, 0), qRgb(0, 0, 0));

    // A sample text that no entry's spectrum text equals changes nothing.
    const QImage before = form.Image1->Image();
    form.Database().FftBitsOf(entry) = "000011x";
    ClickLine(form.memo1, note18 + 1);
    QCOMPARE(QString::fromStdString(form.AuditionBits), QString("000011"));
    QCOMPARE(form.Image1->Image(), before);
    QCOMPARE(reports.messages, QStringList());
  }

  // The copy key copies a sample line's bits alone, any other line as it is.
  void copyTakesTheBitsOfASampleLine() {
    Reports reports;
    Window w;
    w.form.memo1->SetLines({"Note1: (57)", "   000011", "   1 "});
    w.form.ListBox1->SetLines({"57"});
    const auto copied = [](QListWidget* box, int row) {
      QGuiApplication::clipboard()->setText("before");
      ClickLine(box, row);
      QTest::keyClick(box, Qt::Key_C, Qt::ControlModifier);
      return QGuiApplication::clipboard()->text();
    };
    QCOMPARE(copied(w.form.memo1, 1), QString("000011"));
    QCOMPARE(copied(w.form.memo1, 2), QString("1"));
    QCOMPARE(copied(w.form.memo1, 0), QString("Note1: (57)"));
    QCOMPARE(copied(w.form.ListBox1, 0), QString("57"));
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
    QTest::mouseClick(w.form.Button3, Qt::LeftButton);
    if (line >= 0) ClickLine(w.form.memo1, line);
    QCOMPARE(QString::fromStdString(w.form.AuditionBits), bits);

    const QPoint at(100, 50);
    QTest::mousePress(w.form.Image1, Qt::LeftButton, {}, at);
    QCOMPARE(Lines(w.player.calls), QStringList({QString("start ") + kPreviewFileName}));
    const std::vector<uint8_t> expected = ExpectedWav(bits.toStdString());
    QVERIFY2(
        w.player.startedFile == expected,
        FirstDifference(w.player.startedFile.value_or(std::vector<uint8_t>{}), expected).c_str());
    QTest::mouseRelease(w.form.Image1, Qt::LeftButton, {}, at);
    QCOMPARE(Lines(w.player.calls), QStringList({QString("start ") + kPreviewFileName, "stop"}));
    if (bits == "0110") QCOMPARE(expected.size(), size_t{44 + 248});
  }

  // The loop is still written; the line beneath the spectrum says so once, without a box.
  void auditionWithoutSoundSaysSoOnce() {
    Reports reports;
    Window w;
    const QPoint at(100, 50);
    QTest::mousePress(w.form.Image1, Qt::LeftButton, {}, at);
    QTest::mouseRelease(w.form.Image1, Qt::LeftButton, {}, at);
    QCOMPARE(w.form.StatusLine->text(), QString());

    w.player.noOutput = true;
    QTest::mousePress(w.form.Image1, Qt::LeftButton, {}, at);
    QTest::mouseRelease(w.form.Image1, Qt::LeftButton, {}, at);
    const QString notice = w.form.StatusLine->text();
    QVERIFY2(
        notice.startsWith(QString("No sound output could be opened; the loop is written to \"") +
                          kPreviewFileName + "\" in the folder "),
        qPrintable(notice));
    QCOMPARE(w.player.calls.size(), size_t{4});  // it played as far as it could
    QVERIFY(!w.form.StatusLine->geometry().intersects(w.form.Image1->geometry()));
    QVERIFY(w.form.rect().contains(w.form.StatusLine->geometry()));

    w.form.StatusLine->clear();
    QTest::mousePress(w.form.Image1, Qt::LeftButton, {}, at);
    QCOMPARE(w.form.StatusLine->text(), QString());
    QVERIFY(reports.messages.isEmpty());
  }

  void errorsReachTheCentralReport() {
    Reports reports;
    Window w;
    TForm1& form = w.form;

    // Nothing loaded: the first line names entry 1, whose full scale is 0.
    QTest::mouseClick(form.Button3, Qt::LeftButton);
    ClickLine(form.memo1, 0);
    QCOMPARE(reports.messages, QStringList({"Floating point division by zero"}));
    QCOMPARE(QString::fromStdString(form.AuditionBits), QString());
    QVERIFY(AllPixels(form.Image1->Image(), qRgb(0, 0, 0)));
    QVERIFY(AllPixels(form.Image1->grab().toImage(), qRgb(0, 0, 0)));

    // A bad setting: the search leaves its list empty, the listing its list.
    QTest::mouseClick(form.Button2, Qt::LeftButton);
    form.Edit3->setText("x");
    QTest::mouseClick(form.Button2, Qt::LeftButton);
    QCOMPARE(reports.messages.last(), QString("'x' is not a valid integer value"));
    QCOMPARE(form.ListBox1->count(), 0);
    form.Edit3->setText("2");
    QTest::mouseClick(form.Button2, Qt::LeftButton);
    form.Edit4->setText("abc");
    DoubleClickLine(form.ListBox1, RowOf(form.ListBox1, "57"));
    QCOMPARE(reports.messages.last(), QString("'abc' is not a valid floating point value"));
    QCOMPARE(form.Edit1->text(), QString("57"));
    QCOMPARE(form.memo1->count(), 0);

    // The preview file cannot be created: no sound starts.
    std::filesystem::create_directory(kPreviewFileName);
    QTest::mousePress(form.Image1, Qt::LeftButton, {}, QPoint(3, 3));
    QCOMPARE(reports.messages.last(), QString("File access denied"));
    QVERIFY(w.player.calls.empty());

    std::filesystem::create_directory("empty");
    std::filesystem::current_path("empty");
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    std::filesystem::current_path("..");
    QCOMPARE(reports.messages.last(), QString("File not found"));
    // Beside the message: which file, where, and how to make a database.
    QVERIFY(reports.details.last().startsWith("Reading the analysis file \"1\" in the folder "));
    QVERIFY(reports.details.last().contains("/empty/freqs."));
    QVERIFY(reports.details.last().endsWith("create it with `tonvar analyze`."));

    // The window goes on working.
    form.Edit4->setText("1.7");
    DoubleClickLine(form.ListBox1, RowOf(form.ListBox1, "57"));
    QCOMPARE(form.memo1->count(), NoteCount);  // nothing loaded: no samples
    QCOMPARE(reports.messages.size(), 5);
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
    QCOMPARE(w.form.Edit4->text(), QString("1,7"));
    QCOMPARE(w.form.Edit4->toolTip(), QString("Filter: 1,0..5,0"));
    QTest::mouseClick(w.form.Button2, Qt::LeftButton);
    QCOMPARE(w.form.Settings().Filter, 1.7);
    DoubleClickLine(w.form.ListBox1, RowOf(w.form.ListBox1, "100"));
    ClickLine(w.form.memo1, RowOf(w.form.memo1, "Note2: (105,94630943593)"));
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
