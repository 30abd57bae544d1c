// SPDX-License-Identifier: GPL-3.0-or-later
// The song out of the workshop: the timing profile as a setting of the song's window, which
// the previews, "make", the tool tips and the sample editor's pitch follow; "Export…", which
// writes the whole song (or from the selected entry) as a tape image or the audio to share
// beside the module, on a worker that leaves the window running, and says which entries went
// out and how long they play; files that are FIFOs, which no open of the window may wait on;
// and "Import MIDI…", which opens a MIDI file as a new song.
#include <fcntl.h>
#include <unistd.h>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QtTest>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "support/midi_bytes.h"
#include "support/special_files.h"
#include "tracker/audio/audio_export.h"
#include "tracker/engine/engine_operations.h"
#include "tracker/song/module_file.h"
#include "tracker/ui/export_dialog.h"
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

// Opens the FIFO once a deadline has passed, unless dismissed first, so that an open waiting on
// it goes on and the test fails instead of hanging; it then drains what a writer sends.
class FifoWatchdog {
 public:
  explicit FifoWatchdog(std::filesystem::path fifo)
      : fifo_(std::move(fifo)), thread_([this] { Watch(); }) {}
  ~FifoWatchdog() {
    {
      std::lock_guard lock(mutex_);
      dismissed_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }
  bool Fired() const { return fired_; }

 private:
  void Watch() {
    {
      std::unique_lock lock(mutex_);
      if (wake_.wait_for(lock, std::chrono::seconds(10), [this] { return dismissed_.load(); }))
        return;
    }
    fired_ = true;
    const int fd = ::open(fifo_.c_str(), O_RDWR | O_NONBLOCK);
    std::vector<char> buffer(1 << 16);
    while (fd >= 0 && !dismissed_)
      if (::read(fd, buffer.data(), buffer.size()) <= 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (fd >= 0) ::close(fd);
  }

  std::filesystem::path fifo_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::atomic<bool> dismissed_ = false;
  std::atomic<bool> fired_ = false;
  std::thread thread_;
};

// Answers "Export…" as a user would in the dialog, and notes what it was asked.
class FakeExport : public ExportQuestion {
 public:
  std::optional<ExportChoice> answer;
  int asked = 0;
  ExportOffer offer;

  std::optional<ExportChoice> AskExport(const ExportOffer& offered) override {
    ++asked;
    offer = offered;
    return answer;
  }
};

// A window over a fresh folder with a bank and the module "song.tnv" loaded: four entries of
// a busy pattern.
struct Tracker {
  Tracker() {
    WriteBytes("samples", BankText());
    SongData song;
    song.tempo = 30;
    for (int r = 0; r < 64; ++r)
      for (int b = 0; b < 4; ++b) song.patterns.Cell(1, b, r) = static_cast<uint8_t>(b + 1 + r % 5);
    song.orderList = {1, 0, 1, 1};
    SaveModule(song, "song.tnv");
    form.OpenAfterActivation("song.tnv");
    form.show();
  }
  bool WaitUntilReady() {
    return QTest::qWaitFor([this] { return form.Document().ModuleFile() == "song.tnv"; });
  }
  void ChooseTiming(const char* name) {
    const int index = form.timingBox->findText(name);
    form.timingBox->setCurrentIndex(index);
    emit form.timingBox->activated(index);
  }
  // The window's song as a render would start from it.
  TrackerState Copy() { return form.Document().State(); }

  FakePlayer player;
  FakeFileNames names;
  FakeQuestion question{SaveQuestion::Answer::Cancel};
  FakeExport exporter;
  TrackerWindow form{player, &names, &question, &exporter};
};

void Click(QAbstractButton* button) {
  QTest::mouseClick(button, Qt::LeftButton);
}

}  // namespace

class TrackerExportTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { unexpected_.Start(); }
  void cleanup() { unexpected_.Check(); }

  // The window starts at the preview's timing; at 48k every render of the window is the
  // engine's at that timing, and the pitches are those the machine plays.
  void timingIsASettingThatEveryRenderAndPitchFollows() {
    TempDir dir;
    Tracker t;
    QVERIFY(t.WaitUntilReady());
    QCOMPARE(t.form.timingBox->currentText(), QString("preview"));
    QCOMPARE(t.form.Timing(), kPreviewTiming);
    QCOMPARE(t.form.timingBox->count(), 2);

    t.ChooseTiming("48k");
    QCOMPARE(t.form.Timing(), k48kTiming);
    QCOMPARE(t.form.statusLine->text(),
             QString("Timing 48k: the 48K machine's, bits of 2 x 855 and 2 x 1710 T-states."));

    TrackerState copy = t.Copy();
    PlayPattern(copy, 0, "expected.wav", kAllChannels, k48kTiming);
    Click(t.form.playPatternButton);
    QCOMPARE(ReadBytes("Kobsnd.wav"), ReadBytes("expected.wav"));
    Click(t.form.playPatternButton);

    copy = t.Copy();
    MakeBinary(copy, 0, "expected.bin", k48kTiming);
    Click(t.form.makeButton);
    QCOMPARE(ReadBytes("Kobtap.bin"), ReadBytes("expected.bin"));
    QVERIFY(ReadBytes("Kobtap.bin") != ReadBytes("expected.wav"));

    // 111111000 looping whole: at 48k 6 * 3420 + 3 * 1710 T-states, 136.5 Hz.
    t.form.Document().State().bank[12] = {"111111000", 0};
    t.form.Document().State().song.patterns.Cell(0, 0, 0) = 12;
    const QString tip = t.form.TipAt(t.form.Strip(1), QPoint(3, 5));
    QVERIFY2(tip.contains("Pitch: 136.5 Hz"), qPrintable(tip));
    QVERIFY(tip.endsWith(SampleTip(t.form.Document().Bank(), 12, k48kTiming)));
    SampleEditorDialog& editor = t.form.SampleEditor();
    editor.bitsEdit->setPlainText("01");
    editor.loopEdit->setText("0");
    QVERIFY2(editor.pitchLabel->text().startsWith("Pitch: 682.3 Hz, F5 -41 cents"),
             qPrintable(editor.pitchLabel->text()));

    t.ChooseTiming("preview");
    QCOMPARE(t.form.Timing(), kPreviewTiming);
    QVERIFY2(editor.pitchLabel->text().startsWith("Pitch: 711.3 Hz, F5 +32 cents"),
             qPrintable(editor.pitchLabel->text()));
    QCOMPARE(t.form.statusLine->text(),
             QString("Timing preview: bits of 21 and 41 samples, as always."));
  }

  // Each image is the engine's of the whole song at the window's timing, named inside after
  // the module, whichever entry the order list has selected (follow moves the selection while
  // the song plays); from the selected entry only when the musician chooses so. The dialog is
  // offered how long both play, and the status line says which entries went out and how long
  // they play.
  void exportWritesTheChosenImageAndSaysHowLongTheSongPlays_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("timing");
    QTest::addColumn<bool>("fromSelected");
    QTest::newRow("TZX, 48k") << int(TapeExport::kTzx) << "48k" << false;
    QTest::newRow("TAP, preview, from the selected entry")
        << int(TapeExport::kTap) << "preview" << true;
    QTest::newRow("tape WAV, 48k") << int(TapeExport::kTapeWav) << "48k" << false;
  }
  void exportWritesTheChosenImageAndSaysHowLongTheSongPlays() {
    QFETCH(int, kind);
    QFETCH(QString, timing);
    QFETCH(bool, fromSelected);
    TempDir dir;
    Tracker t;
    QVERIFY(t.WaitUntilReady());
    t.ChooseTiming(qPrintable(timing));
    t.form.orderListBox->SetItemIndex(1);
    t.exporter.answer = ExportChoice{TapeExport(kind), "out.img", 1, 0, fromSelected};

    auto render = [&](int start, const char* file) {
      TrackerState copy = t.Copy();
      RenderRequest expected =
          RenderRequest::OrderList(start).Timing(*TimingNamed(timing.toStdString())).Title("song");
      if (kind == int(TapeExport::kTzx)) expected.Tzx(file);
      if (kind == int(TapeExport::kTap)) expected.Tap(file);
      if (kind == int(TapeExport::kTapeWav)) expected.TapeWav(file);
      return Render(copy, expected);
    };
    const RenderReport whole = render(0, "whole.img");
    const RenderReport fromEntry = render(1, "from.img");
    QVERIFY(ReadBytes("whole.img") != ReadBytes("from.img"));

    QTest::keyClick(&t.form, Qt::Key_E, Qt::ControlModifier);
    QCOMPARE(t.exporter.asked, 1);
    const ExportOffer& offer = t.exporter.offer;
    QCOMPARE(offer.module, std::filesystem::path("song.tnv"));
    QCOMPARE(offer.timing, timing);
    QCOMPARE(offer.entries, 4);
    QCOMPARE(offer.selected, std::optional<int>(1));
    QCOMPARE(offer.wholeSeconds, std::optional<double>(whole.tapeSeconds));
    QCOMPARE(offer.selectedSeconds, std::optional<double>(fromEntry.tapeSeconds));
    const char* expected = fromSelected ? "from.img" : "whole.img";
    QCOMPARE(ReadBytes("out.img"), ReadBytes(expected));
    QCOMPARE(t.form.statusLine->text(),
             QString("Export: entries %1\u20134 of 4, the song plays %2 s at %3; %4 bytes to "
                     "\"out.img\" in the folder %5.")
                 .arg(fromSelected ? 2 : 1)
                 .arg((fromSelected ? fromEntry : whole).tapeSeconds, 0, 'f', 1)
                 .arg(timing)
                 .arg(std::filesystem::file_size("out.img"))
                 .arg(QDir::currentPath()));

    // "Export…" asks the same way; a cancelled question writes nothing.
    std::filesystem::remove("out.img");
    t.exporter.answer.reset();
    Click(t.form.exportButton);
    QCOMPARE(t.exporter.asked, 2);
    QVERIFY(!std::filesystem::exists("out.img"));
    // With no entry selected there is nothing to start from but the first.
    t.form.orderListBox->SetItemIndex(-1);
    Click(t.form.exportButton);
    QCOMPARE(t.exporter.offer.selected, std::nullopt);
    QCOMPARE(t.exporter.offer.selectedSeconds, std::nullopt);
  }

  // The audio to share is the engine's export of the song (here from the selected entry) at the
  // window's timing, played as the dialog says; stems go into the folder named. Both are
  // written on the export's worker.
  void exportWritesTheAudioToShareAndItsStems() {
    TempDir dir;
    Tracker t;
    QVERIFY(t.WaitUntilReady());
    t.ChooseTiming("48k");
    t.form.orderListBox->SetItemIndex(1);
    t.exporter.answer = ExportChoice{TapeExport::kAudio, "out.wav", 2, 0.5, true};
    TrackerState copy = t.Copy();
    AudioRequest expected;
    expected.range = RenderRequest::OrderList(1).Timing(k48kTiming).Title("song");
    expected.loops = 2;
    expected.fadeSeconds = 0.5;
    const AudioReport report = ExportAudio(copy, expected, "expected.wav");
    Click(t.form.exportButton);
    QCOMPARE(ReadBytes("out.wav"), ReadBytes("expected.wav"));
    QCOMPARE(t.form.statusLine->text(),
             QString("Export: entries 2\u20134 of 4, %1 s of audio, the song played 2 times at "
                     "48k, to \"out.wav\" in the folder %2.")
                 .arg(report.Seconds(), 0, 'f', 1)
                 .arg(QDir::currentPath()));

    t.exporter.answer = ExportChoice{TapeExport::kStems, "parts", 1, 0};
    Click(t.form.exportButton);
    for (int channel = 1; channel <= 4; ++channel)
      QVERIFY(std::filesystem::file_size("parts/song-channel" + std::to_string(channel) + ".wav") >
              44);
  }

  // An export runs on the worker while the window's events go on: here a TZX of a long song
  // written into a pipe whose reader starts only once the progress dialog shows over the
  // window. The export then completes with every byte the engine makes; or, when the musician
  // pressed Cancel meanwhile, ends with a notice on the status line and no error.
  void aLongExportLeavesTheWindowRunning_data() {
    QTest::addColumn<bool>("cancel");
    QTest::newRow("to its end") << false;
    QTest::newRow("cancelled") << true;
  }
  void aLongExportLeavesTheWindowRunning() {
    QFETCH(bool, cancel);
    TempDir dir;
    Tracker t;
    QVERIFY(t.WaitUntilReady());
    t.form.Document().State().song.tempo = 100;
    t.form.OrderList().Replace([&] { t.form.Document().State().song.orderList.assign(200, 1); });
    TrackerState copy = t.Copy();
    Render(copy, RenderRequest::OrderList(0).Title("song").Tzx("expected.tzx"));
    // Far more than a pipe holds: the worker waits in its write until the reader reads.
    QVERIFY(std::filesystem::file_size("expected.tzx") > (size_t{1} << 18));
    QVERIFY(tonvar::testing::MakeFifo("song.tzx"));
    const int reader = ::open("song.tzx", O_RDONLY | O_NONBLOCK);
    QVERIFY(reader >= 0);
    std::atomic<bool> go = false;
    std::string got;
    std::thread drain([&] {
      // Bounded: a window that waits in the write itself gets its reader all the same.
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      while (!go && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      ::fcntl(reader, F_SETFL, 0);
      std::vector<char> buffer(1 << 16);
      for (ssize_t n; (n = ::read(reader, buffer.data(), buffer.size())) > 0;)
        got.append(buffer.data(), static_cast<size_t>(n));
      ::close(reader);
    });
    bool shownOverTheWindow = false;
    WhenExportShows(t.form.Exports(), [&](ExportProgressDialog* dialog) {
      shownOverTheWindow = t.form.Exports().Busy() && QApplication::activeModalWidget() == dialog;
      if (cancel) QTest::mouseClick(dialog->cancelButton, Qt::LeftButton);
      go = true;
    });
    t.exporter.answer = ExportChoice{TapeExport::kTzx, "song.tzx"};
    Click(t.form.exportButton);
    drain.join();
    QVERIFY(shownOverTheWindow);
    QVERIFY(got == tonvar::testing::ReadText("expected.tzx"));
    const QString status = t.form.statusLine->text();
    QVERIFY2(
        status.startsWith(cancel ? QString("Export cancelled: \"song.tzx\" in the folder ")
                                 : QString("Export: entries 1\u2013200 of 200, the song plays")),
        qPrintable(status));
  }

  // Closing the window while an export works cancels the export and waits for its worker: the
  // window closes, and nothing of the export is left running.
  void closingTheWindowCancelsTheExport() {
    TempDir dir;
    Tracker t;
    QVERIFY(t.WaitUntilReady());
    HalfwayJob job;
    bool endedWhenClosed = false;
    WhenExportShows(t.form.Exports(), [&](ExportProgressDialog*) {
      t.form.close();
      endedWhenClosed = job.ended;
    });
    QVERIFY(!t.form.Exports().Run("Writing", job.Work()));
    QVERIFY(!t.form.isVisible());
    QVERIFY(endedWhenClosed);
    QVERIFY(job.told);
  }

  // No file the window opens can hold its thread: a FIFO where an export, "make", the
  // preview, a module, a save or a MIDI import would open its file is refused at once, shown as
  // every error is, and stays a FIFO.
  void aFifoInPlaceOfAFileIsRefusedAtOnce_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("file");
    QTest::newRow("export a TZX image") << QString("tzx") << QString("song.tzx");
    QTest::newRow("export audio") << QString("audio") << QString("song.wav");
    QTest::newRow("make") << QString("make") << QString("Kobtap.bin");
    QTest::newRow("play the pattern") << QString("preview") << QString("Kobsnd.wav");
    QTest::newRow("load a module") << QString("load") << QString("other.tnv");
    QTest::newRow("save the module") << QString("save") << QString("copy.tnv");
    QTest::newRow("import MIDI") << QString("midi") << QString("tune.mid");
  }
  void aFifoInPlaceOfAFileIsRefusedAtOnce() {
    QFETCH(QString, action);
    QFETCH(QString, file);
    TempDir dir;
    Tracker t;
    QVERIFY(t.WaitUntilReady());
    const std::filesystem::path fifo = file.toStdString();
    QVERIFY(tonvar::testing::MakeFifo(fifo));
    t.exporter.answer = ExportChoice{action == "tzx" ? TapeExport::kTzx : TapeExport::kAudio, file};
    t.names.open = t.names.save = t.names.midi = file;
    QAbstractButton* button = action == "make"      ? t.form.makeButton
                              : action == "preview" ? t.form.playPatternButton
                              : action == "load"    ? t.form.loadButton
                              : action == "save"    ? t.form.saveButton
                              : action == "midi"    ? t.form.importMidiButton
                                                    : t.form.exportButton;
    Reports reports;
    {
      FifoWatchdog watchdog(fifo);
      Click(button);
      QTRY_COMPARE(reports.messages.size(), 1);
      QVERIFY2(!watchdog.Fired(), "the open waited for the FIFO");
    }
    QVERIFY(std::filesystem::is_fifo(fifo));
    QVERIFY(!t.form.Exports().Busy());
  }

  // "Import MIDI…" reads the file into a new song, not saved, and says what became of it; a
  // song with changes is kept when the musician cancels the question.
  void importMidiOpensANewUnsavedSong() {
    TempDir dir;
    Tracker t;
    QVERIFY(t.WaitUntilReady());
    WriteBytes(
        "tune.mid",
        test::MidiFile(0, 96, {test::TrackBody(test::Notes(1, {{0, 96, 77}, {96, 48, 77}}))}));
    t.form.Document().State().bank[12] = {"01", 0};  // F5 +32 cents
    t.names.midi = "tune.mid";
    QTest::keyClick(&t.form, Qt::Key_I, Qt::ControlModifier);
    const SongData& song = t.form.Document().Song();
    QCOMPARE(song.orderList, std::vector<int>{0});
    QCOMPARE(song.tempo, 75);
    QCOMPARE(t.form.tempoBar->value(), 75);
    QCOMPARE(song.patterns.Cell(0, 0, 0), uint8_t{12});
    QCOMPARE(song.patterns.Cell(0, 0, 11), uint8_t{12});
    QCOMPARE(song.patterns.Cell(0, 0, 12), uint8_t{0});
    QCOMPARE(t.form.windowTitle(), QString("Tonvar Tracker - untitled *"));
    QCOMPARE(t.form.statusLine->text(),
             QString("Imported 2 notes, 0 dropped: 8 rows a beat, tempo 75, moved 0 semitones; "
                     "0 of 1 keys more than 50 cents off."));
    QVERIFY(t.form.statusLine->toolTip().contains("F5    F5         12    +32"));

    // The imported song has changes: cancelling the question keeps it.
    WriteBytes("other.mid",
               test::MidiFile(0, 96, {test::TrackBody(test::Notes(1, {{0, 96, 60}}))}));
    t.names.midi = "other.mid";
    const int asked = t.names.asked;
    Click(t.form.importMidiButton);
    QCOMPARE(t.names.asked, asked);
    QCOMPARE(t.form.Document().Song().patterns.Cell(0, 0, 0), uint8_t{12});
  }

  void exportRefusesWhatCannotBeWritten() {
    TempDir dir;
    Tracker t;
    QVERIFY(t.WaitUntilReady());
    const std::string module = tonvar::testing::ReadText("song.tnv");
    {
      Reports reports;
      t.exporter.answer = ExportChoice{TapeExport::kTap, "song.tnv"};
      Click(t.form.exportButton);
      QCOMPARE(reports.messages,
               QStringList("Output 'song.tnv' is the same file as the input 'song.tnv'"));
      QVERIFY(tonvar::testing::ReadText("song.tnv") == module);

      // Longer than the memory above 32768 at 48k: five seconds a pattern, 30 of them.
      t.ChooseTiming("48k");
      t.form.Document().State().song.tempo = 100;
      t.form.OrderList().Replace([&] { t.form.Document().State().song.orderList.assign(30, 0); });
      t.exporter.answer = ExportChoice{TapeExport::kTapeWav, "long.wav"};
      Click(t.form.exportButton);
      QCOMPARE(reports.messages.size(), 2);
      QVERIFY2(reports.messages[1].startsWith("The song is too long for the machine's memory: "),
               qPrintable(reports.messages[1]));
      QVERIFY(!std::filesystem::exists("long.wav"));
    }
    // With an empty order list there is no song, and nothing is asked.
    t.form.OrderList().Replace([&] { t.form.Document().State().song.orderList.clear(); });
    Click(t.form.exportButton);
    QCOMPARE(t.exporter.asked, 2);
    QCOMPARE(t.form.statusLine->text(),
             QString("The order list is empty: there is no song to export."));
  }

  // The dialog suggests a file beside the module named after it, for each image; a name the
  // user typed stays when the image changes.
  void theDialogSuggestsANameBesideTheModule() {
    TempDir dir;
    std::filesystem::create_directory("songs");
    const QString folder = QDir::currentPath();
    ExportDialog dialog(nullptr);
    dialog.Offer({"songs/demo.tnv", "48k", 4, std::nullopt, std::nullopt, std::nullopt});
    QVERIFY(dialog.tzxButton->isChecked());
    QCOMPARE(dialog.fileEdit->text(), folder + "/songs/demo.tzx");
    QCOMPARE(dialog.timingLabel->text(),
             QString("Timing: 48k, as set beside the main window's status line."));
    dialog.tapButton->setChecked(true);
    QCOMPARE(dialog.fileEdit->text(), folder + "/songs/demo.tap");
    dialog.tapeWavButton->setChecked(true);
    QCOMPARE(dialog.fileEdit->text(), folder + "/songs/demo-tape.wav");
    QCOMPARE(int(dialog.Choice().kind), int(TapeExport::kTapeWav));
    QVERIFY(!dialog.loopsBox->isEnabled());
    // The audio to share and its stems, with how often the song plays and how long it fades.
    dialog.audioButton->setChecked(true);
    QCOMPARE(dialog.fileEdit->text(), folder + "/songs/demo.wav");
    QVERIFY(dialog.loopsBox->isEnabled() && dialog.fadeBox->isEnabled());
    dialog.loopsBox->setValue(3);
    dialog.fadeBox->setValue(2.5);
    QCOMPARE(dialog.Choice().loops, 3);
    QCOMPARE(dialog.Choice().fadeSeconds, 2.5);
    dialog.stemsButton->setChecked(true);
    QCOMPARE(dialog.fileEdit->text(), folder + "/songs/demo-stems");
    QCOMPARE(int(dialog.Choice().kind), int(TapeExport::kStems));
    dialog.fileEdit->setText("mine.wav");
    dialog.tzxButton->setChecked(true);
    QCOMPARE(dialog.Choice().path, QString("mine.wav"));
    QCOMPARE(int(dialog.Choice().kind), int(TapeExport::kTzx));

    dialog.Offer({"", "preview", 4, std::nullopt, std::nullopt, std::nullopt});
    QCOMPARE(dialog.fileEdit->text(), folder + "/untitled.tzx");
    QCOMPARE(SuggestedExportFile("", TapeExport::kTap), folder + "/untitled.tap");
  }

  // The dialog says which entries it writes and how long they play, counted from 1 as the
  // musician counts them: the whole song each time it opens, from the selected entry when the
  // musician ticks that; with nothing selected there is no such choice.
  void theDialogShowsTheRangeItWrites() {
    ExportDialog dialog(nullptr);
    dialog.Offer({"demo.tnv", "48k", 8, 3, 11.843, 7.4});
    QCOMPARE(dialog.rangeLabel->text(), QString("entries 1\u20138 of 8, 11.84 s"));
    QVERIFY(dialog.fromSelectedBox->isEnabled());
    QVERIFY(!dialog.Choice().fromSelected);
    dialog.fromSelectedBox->setChecked(true);
    QCOMPARE(dialog.rangeLabel->text(), QString("entries 4\u20138 of 8, 7.40 s"));
    QVERIFY(dialog.Choice().fromSelected);

    dialog.Offer({"demo.tnv", "48k", 8, 3, 11.843, 7.4});
    QVERIFY(!dialog.fromSelectedBox->isChecked());
    QCOMPARE(dialog.rangeLabel->text(), QString("entries 1\u20138 of 8, 11.84 s"));

    dialog.Offer({"demo.tnv", "48k", 8, 7, 11.843, 1.5});
    dialog.fromSelectedBox->setChecked(true);
    QCOMPARE(dialog.rangeLabel->text(), QString("entry 8 of 8, 1.50 s"));

    // A song that cannot be rendered has no length to tell; the export says why.
    dialog.Offer({"demo.tnv", "48k", 8, std::nullopt, std::nullopt, std::nullopt});
    QVERIFY(!dialog.fromSelectedBox->isEnabled() && !dialog.fromSelectedBox->isChecked());
    QCOMPARE(dialog.rangeLabel->text(), QString("entries 1\u20138 of 8"));
    QVERIFY(!dialog.Choice().fromSelected);
  }

  // The example song, whole at the 48K machine's timing: what the dialog offers is what its
  // TZX plays.
  void theOfferOfTheExampleSongIsItsLength() {
    TrackerState state;
    LoadModule(state.song, TONVAR_SOURCE_DIR "/examples/demo.tnv");
    LoadSamples(state.bank, TONVAR_SOURCE_DIR "/data/samples");
    const ExportOffer offer = OfferOf(state, "demo.tnv", k48kTiming, "48k", 3);
    QCOMPARE(offer.entries, 8);
    QCOMPARE(QString::number(*offer.wholeSeconds, 'f', 2), QString("11.84"));
    QCOMPARE(QString::number(*offer.selectedSeconds, 'f', 1), QString("7.4"));
    // An entry that names no pattern leaves the length untold.
    state.song.orderList.push_back(200);
    QCOMPARE(OfferOf(state, "demo.tnv", k48kTiming, "48k", 3).wholeSeconds, std::nullopt);
  }

 private:
  UnexpectedReports unexpected_;
};

}  // namespace tonvar::tracker

int main(int argc, char** argv) {
  tonvar::ui::TonvarApplication app(argc, argv, QStringLiteral("Tonvar Tracker"));
  tonvar::tracker::TrackerExportTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "tracker_export_test.moc"
