// SPDX-License-Identifier: GPL-3.0-or-later
// What the tracker keeps between runs: every value read back from a settings file that anyone
// may have edited is taken only within its range, and a settings file that is no regular file
// is neither read nor written.
#include <QComboBox>
#include <QLabel>
#include <QSettings>
#include <QtTest>
#include <filesystem>
#include <functional>
#include <vector>

#include "desktop/ui/user_settings.h"
#include "support/scoped_env.h"
#include "support/special_files.h"
#include "tracker/ui/tracker_settings.h"
#include "tracker/ui/tracker_ui_support.h"
#include "tracker/ui/tracker_window.h"

namespace tonvar::tracker {
namespace {

using tonvar::testing::ScopedEnv;
using tonvar::testing::TempDir;
using tonvar::testing::WriteBytes;
using namespace tonvar::tracker::testing;
using Paths = std::vector<std::filesystem::path>;

// A relative name, so it means the file in whatever folder is current, which each test's TempDir
// changes. The tuning is stored per bank, so a record must be written and read with this same path
// for its tuning to be found.
const std::filesystem::path kBank = "samples";

// The key the tuning of kBank is kept under, as the record writes it.
QString TuningKey() {
  // Writes nothing but the tuning part to a scratch file and takes the one key that appears, so
  // the tests need not know how a bank becomes a key. The file is separate from tracker.ini, whose
  // keys would otherwise mix with it; first() needs at least one key to be there.
  QSettings settings(QStringLiteral("key.ini"), QSettings::IniFormat);
  TrackerSettings tuning;
  // Differs from the default of 0, so the key does not depend on how a default is stored.
  tuning.tuningCents = 1;
  tuning.Write(settings, TrackerSettings::Part::kTuning, kBank);
  return settings.allKeys().first();
}

// The record read back from a file holding values, written as text as a hand would.
TrackerSettings ReadBack(const std::vector<std::pair<QString, QVariant>>& values) {
  // Removed before each case, or the keys of the case before would still be read. A file that
  // isn't there is no error.
  std::filesystem::remove("tracker.ini");
  {
    // The inner scope ends the writer's life before the reader opens the file: QSettings writes
    // its pending changes at the latest when destroyed.
    QSettings file(QStringLiteral("tracker.ini"), QSettings::IniFormat);
    for (const auto& [key, value] : values)
      file.setValue(key == "tuning" ? TuningKey() : key, value);
  }
  const QSettings file(QStringLiteral("tracker.ini"), QSettings::IniFormat);
  return TrackerSettings::Read(file, kBank);
}

// Resolves against the current folder, so call it only once the test's TempDir exists. The name
// itself need not exist.
QString Absolute(const char* name) {
  return QString::fromStdString(std::filesystem::absolute(name).string());
}

}  // namespace

class TrackerSettingsTest : public QObject {
  Q_OBJECT

 private slots:
  // Runs before each test. The locals of a test, its windows included, are gone before cleanup(),
  // so a report made while they are destroyed counts too.
  void init() { unexpected_.Start(); }
  void cleanup() { unexpected_.Check(); }

  // Each value within its range is read as it was written; outside it, or of another kind, the
  // default comes instead.
  void valuesAreReadBackWithinTheirRanges() {
    // Comes before the table, whose entries call Absolute() while they are built.
    TempDir dir;
    std::filesystem::create_directory("songs");
    // An empty but existing file, so the case that names it as the folder fails for its kind and
    // not for being absent.
    WriteBytes("a.tnv", std::string());
    const TrackerSettings defaults;
    // A value out of range gives the default, not the nearest limit: tuning 101 reads as 0, not
    // 100, while -100 and +100 themselves are taken. -2147483648 still fits an int, so only the
    // range check can refuse it; 2147483648 is one too many for an int.
    const struct {
      const char* what;
      std::vector<std::pair<QString, QVariant>> values;
      std::function<bool(const TrackerSettings&)> expected;
    } cases[] = {
        {"nothing",
         {},
         [&](const TrackerSettings& s) {
           return s.zoom == 1 && s.cellText == CellText::kColours && s.geometry.isEmpty() &&
                  s.moduleFolder.isEmpty() && s.recentModules.empty() && s.tuningCents == 0;
         }},
        {"zoom 3", {{"view/zoom", "3"}}, [](auto& s) { return s.zoom == 3; }},
        {"zoom 7", {{"view/zoom", "7"}}, [](auto& s) { return s.zoom == 1; }},
        {"zoom 0", {{"view/zoom", "0"}}, [](auto& s) { return s.zoom == 1; }},
        {"zoom 2.5", {{"view/zoom", "2.5"}}, [](auto& s) { return s.zoom == 1; }},
        {"zoom as a list",
         {{"view/zoom", QStringList{"2", "3"}}},
         [](auto& s) { return s.zoom == 1; }},
        {"numbers",
         {{"view/numbers", "true"}},
         [](auto& s) { return s.cellText == CellText::kNumbers; }},
        {"notes",
         {{"view/notes", "true"}, {"view/numbers", "false"}},
         [](auto& s) { return s.cellText == CellText::kNotes; }},
        {"numbers that say yes",
         {{"view/numbers", "yes"}},
         [](auto& s) { return s.cellText == CellText::kColours; }},
        {"numbers and notes at once",
         {{"view/numbers", "true"}, {"view/notes", "true"}},
         [](auto& s) { return s.cellText == CellText::kColours; }},
        {"geometry as text",
         {{"window/geometry", "abc"}},
         [](auto& s) { return s.geometry.isEmpty(); }},
        {"folder",
         {{"modules/folder", Absolute("songs")}},
         [](auto& s) { return s.moduleFolder == Absolute("songs"); }},
        {"folder named relatively",
         {{"modules/folder", "songs"}},
         [](auto& s) { return s.moduleFolder.isEmpty(); }},
        {"folder that is a file",
         {{"modules/folder", Absolute("a.tnv")}},
         [](auto& s) { return s.moduleFolder.isEmpty(); }},
        {"recent modules",
         {{"modules/recent", QStringList{"/m/b.tnv", "/m/a.tnv"}}},
         [](auto& s) {
           // The order of the file is kept. Nothing creates /m here, so a recent module is listed
           // without having to exist.
           return s.recentModules == Paths{"/m/b.tnv", "/m/a.tnv"};
         }},
        {"recent modules: one",
         {{"modules/recent", "/m/b.tnv"}},
         [](auto& s) { return s.recentModules == Paths{"/m/b.tnv"}; }},
        {"recent modules, relative, empty and twice",
         {{"modules/recent", QStringList{"b.tnv", "", "/m/a.tnv", "/m/a.tnv", "/m/c.tnv"}}},
         [](auto& s) {
           // Five entries give two: the relative name, the empty one and the second /m/a.tnv go,
           // and the good ones after them still count.
           return s.recentModules == Paths{"/m/a.tnv", "/m/c.tnv"};
         }},
        {"recent modules: ten",
         {{"modules/recent",
           [] {
             // Names /m/0.tnv to /m/9.tnv. The first eight are kept, so the last is /m/7.tnv, and
             // 8 and 9 are dropped.
             QStringList names;
             for (int i = 0; i < 10; ++i) names << QString("/m/%1.tnv").arg(i);
             return names;
           }()}},
         [](auto& s) { return s.recentModules.size() == 8 && s.recentModules[7] == "/m/7.tnv"; }},
        {"tuning -100", {{"tuning", "-100"}}, [](auto& s) { return s.tuningCents == -100; }},
        {"tuning +100", {{"tuning", "+100"}}, [](auto& s) { return s.tuningCents == 100; }},
        {"tuning 101", {{"tuning", "101"}}, [](auto& s) { return s.tuningCents == 0; }},
        {"tuning -2^31", {{"tuning", "-2147483648"}}, [](auto& s) { return s.tuningCents == 0; }},
        {"tuning 2^31", {{"tuning", "2147483648"}}, [](auto& s) { return s.tuningCents == 0; }},
        {"tuning in words", {{"tuning", "ten"}}, [](auto& s) { return s.tuningCents == 0; }},
    };
    // Gathers the names of the failing cases, so that one failure does not keep the later cases
    // from running.
    QStringList wrong;
    for (const auto& c : cases)
      if (!c.expected(ReadBack(c.values))) wrong << c.what;
    QCOMPARE(wrong, QStringList());
  }

  // What is written is read back the same.
  void aRecordIsReadBackAsWritten() {
    TempDir dir;
    std::filesystem::create_directory("songs");
    TrackerSettings written;
    // Each value from here on differs from its default, so a field lost in writing or reading
    // shows up as a mismatch.
    written.zoom = 2;
    written.cellText = CellText::kNotes;
    // The length is given, and the bytes are only compared: no window restores them in this test.
    written.geometry = QByteArray("\x01\xd9\xd0\xcb", 4);
    written.moduleFolder = Absolute("songs");
    written.recentModules = {"/m/one.tnv", "/m/two.tnv"};
    written.tuningCents = -42;
    {
      QSettings file(QStringLiteral("tracker.ini"), QSettings::IniFormat);
      // The parts go into one file in turn, so this also shows that writing one leaves the keys of
      // the others in place.
      for (auto part : {TrackerSettings::Part::kView, TrackerSettings::Part::kRecentModules,
                        TrackerSettings::Part::kTuning})
        written.Write(file, part, kBank);
    }
    const QSettings file(QStringLiteral("tracker.ini"), QSettings::IniFormat);
    const TrackerSettings read = TrackerSettings::Read(file, kBank);
    QCOMPARE(read.zoom, 2);
    QCOMPARE(read.cellText, CellText::kNotes);
    QCOMPARE(read.geometry, written.geometry);
    QCOMPARE(read.moduleFolder, written.moduleFolder);
    QCOMPARE(read.recentModules, written.recentModules);
    QCOMPARE(read.tuningCents, -42);
  }

  // A FIFO where the settings file belongs: reading it would wait for a writer for ever, before
  // the window is ever shown; writing it would wait too.
  void aSettingsFileThatIsNoRegularFileIsLeftAlone() {
    TempDir dir;
    const std::string config = (dir.path() / "config").string();
    // Set before OpenUserSettings() looks for the file. The path is absolute, and names the same
    // folder as the relative "config" below.
    ScopedEnv home("XDG_CONFIG_HOME", config.c_str());
    std::filesystem::create_directories("config/Tonvar");
    QVERIFY(tonvar::testing::MakeFifo("config/Tonvar/tracker.ini"));
    WriteBytes("samples", BankText());
    const ui::UserSettings settings = ui::OpenUserSettings(QStringLiteral("tracker"));
    FakePlayer player;
    FakeFileNames names;
    TrackerWindow form(player, &names);
    // No settings object comes back, only a notice. The window is then given a null pointer to
    // remember in, and has to start and close without one.
    QVERIFY(!settings.settings);
    form.RememberIn(settings.settings.get());
    form.TellAtStart(settings.notice);
    form.show();
    QVERIFY(QTest::qWaitFor([&] { return form.Activated() && form.patternSelector->count() > 0; }));
    QCOMPARE(
        form.statusLine->text(),
        "Settings are neither read nor kept: the settings file \"tracker.ini\" in the folder " +
            QString::fromStdString(config) + "/Tonvar is not a regular file.");
    // Closing is when the window could still save. Opening the FIFO to write would block here, and
    // renaming a new file over it would leave a regular file, which the next check would catch.
    QVERIFY(form.close());
    QVERIFY(std::filesystem::is_fifo("config/Tonvar/tracker.ini"));

    // Nor is a file that became a FIFO since it was read written; a regular one is.
    std::filesystem::remove("config/Tonvar/tracker.ini");
    // A file that does not exist yet is accepted without a notice, unlike one of the wrong kind.
    const ui::UserSettings regular = ui::OpenUserSettings(QStringLiteral("tracker"));
    QVERIFY(regular.settings && regular.notice.isEmpty());
    // Made after the opening, so a check made only then would miss it; Write() has to look again
    // itself.
    QVERIFY(tonvar::testing::MakeFifo("config/Tonvar/tracker.ini"));
    TrackerSettings view;
    view.zoom = 2;
    view.Write(*regular.settings, TrackerSettings::Part::kView, kBank);
    QVERIFY(std::filesystem::is_fifo("config/Tonvar/tracker.ini"));
    std::filesystem::remove("config/Tonvar/tracker.ini");
    // The same settings object writes once the FIFO is gone, so the refusal was not lasting. The
    // file is there while the object still lives, without waiting for its destructor.
    view.Write(*regular.settings, TrackerSettings::Part::kView, kBank);
    QVERIFY(std::filesystem::is_regular_file("config/Tonvar/tracker.ini"));
  }

  // A window given a tuning of -2^31 cents plays at standard pitch and keeps no such tuning.
  void aWindowTakesNoValueOutsideItsRange() {
    TempDir dir;
    WriteBytes("samples", BankText());
    {
      QSettings file(QStringLiteral("tracker.ini"), QSettings::IniFormat);
      file.setValue(TuningKey(), "-2147483648");
      file.setValue("view/zoom", "9");
    }
    // Declared before the window, and so destroyed after it: the window is handed a pointer to it
    // and saves through it on closing.
    QSettings file(QStringLiteral("tracker.ini"), QSettings::IniFormat);
    FakePlayer player;
    FakeFileNames names;
    TrackerWindow form(player, &names);
    // The values are taken during this call, as the checks below run before the window is shown.
    form.RememberIn(&file);
    QCOMPARE(form.Notes().TuningCents(), 0);
    QCOMPARE(form.Zoom(), 1);
    QVERIFY(form.Notes().StateText().contains("tuning +0 cents"));
    form.show();
    QVERIFY(QTest::qWaitFor([&] { return form.Activated() && form.patternSelector->count() > 0; }));
    QVERIFY(form.close());
    // The 9 in the file has been replaced by the zoom in use, so a refused value does not survive
    // a run.
    QCOMPARE(file.value("view/zoom").toInt(), 1);
  }

 private:
  UnexpectedReports unexpected_;
};

}  // namespace tonvar::tracker

int main(int argc, char** argv) {
  // Has to exist before any widget is made, and outlives the test object.
  tonvar::ui::TonvarApplication app(argc, argv, QStringLiteral("Tonvar Tracker"));
  tonvar::tracker::TrackerSettingsTest test;
  // Returns the number of failed tests, so the exit code is 0 only if none failed.
  return QTest::qExec(&test, argc, argv);
}

#include "tracker_settings_test.moc"
