// SPDX-License-Identifier: GPL-3.0-or-later
// The song out of the workshop: the timing profile as a setting of the song's window, which
// the previews, "make", the tool tips and the sample editor's pitch follow, and "Export…",
// which writes a tape image or the audio to share beside the module and says how long the
// song plays, and "Import MIDI…", which opens a MIDI file as a new song.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QtTest>

#include "support/midi_bytes.h"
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

// Answers "Export…" as a user would in the dialog, and notes what it was asked.
class FakeExport : public ExportQuestion {
 public:
  std::optional<ExportChoice> answer;
  int asked = 0;
  std::filesystem::path module;
  QString timing;

  std::optional<ExportChoice> AskExport(const std::filesystem::path& offeredModule,
                                        const QString& offeredTiming) override {
    ++asked;
    module = offeredModule;
    timing = offeredTiming;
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

  // Each image is the engine's of the song from the selected entry at the window's timing,
  // named inside after the module; the status line says how long the song plays.
  void exportWritesTheChosenImageAndSaysHowLongTheSongPlays_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("timing");
    QTest::newRow("TZX, 48k") << int(TapeExport::kTzx) << "48k";
    QTest::newRow("TAP, preview") << int(TapeExport::kTap) << "preview";
    QTest::newRow("tape WAV, 48k") << int(TapeExport::kTapeWav) << "48k";
  }
  void exportWritesTheChosenImageAndSaysHowLongTheSongPlays() {
    QFETCH(int, kind);
    QFETCH(QString, timing);
    TempDir dir;
    Tracker t;
    QVERIFY(t.WaitUntilReady());
    t.ChooseTiming(qPrintable(timing));
    t.form.orderListBox->SetItemIndex(1);
    t.exporter.answer = ExportChoice{TapeExport(kind), "out.img"};

    TrackerState copy = t.Copy();
    RenderRequest expected =
        RenderRequest::OrderList(1).Timing(*TimingNamed(timing.toStdString())).Title("song");
    if (kind == int(TapeExport::kTzx)) expected.Tzx("expected.img");
    if (kind == int(TapeExport::kTap)) expected.Tap("expected.img");
    if (kind == int(TapeExport::kTapeWav)) expected.TapeWav("expected.img");
    const RenderReport report = Render(copy, expected);

    QTest::keyClick(&t.form, Qt::Key_E, Qt::ControlModifier);
    QCOMPARE(t.exporter.asked, 1);
    QCOMPARE(t.exporter.module, std::filesystem::path("song.tnv"));
    QCOMPARE(t.exporter.timing, timing);
    QCOMPARE(ReadBytes("out.img"), ReadBytes("expected.img"));
    QCOMPARE(t.form.statusLine->text(),
             QString("Export: the song plays %1 s at %2; %3 bytes to \"out.img\" in the folder %4.")
                 .arg(report.tapeSeconds, 0, 'f', 1)
                 .arg(timing)
                 .arg(std::filesystem::file_size("out.img"))
                 .arg(QDir::currentPath()));

    // "Export…" asks the same way; a cancelled question writes nothing.
    std::filesystem::remove("out.img");
    t.exporter.answer.reset();
    Click(t.form.exportButton);
    QCOMPARE(t.exporter.asked, 2);
    QVERIFY(!std::filesystem::exists("out.img"));
  }

  // The audio to share is the engine's export of the song from the selected entry at the
  // window's timing, played as the dialog says; stems go into the folder named.
  void exportWritesTheAudioToShareAndItsStems() {
    TempDir dir;
    Tracker t;
    QVERIFY(t.WaitUntilReady());
    t.ChooseTiming("48k");
    t.form.orderListBox->SetItemIndex(1);
    t.exporter.answer = ExportChoice{TapeExport::kAudio, "out.wav", 2, 0.5};
    TrackerState copy = t.Copy();
    AudioRequest expected;
    expected.range = RenderRequest::OrderList(1).Timing(k48kTiming).Title("song");
    expected.loops = 2;
    expected.fadeSeconds = 0.5;
    const AudioReport report = ExportAudio(copy, expected, "expected.wav");
    Click(t.form.exportButton);
    QCOMPARE(ReadBytes("out.wav"), ReadBytes("expected.wav"));
    QCOMPARE(t.form.statusLine->text(),
             QString("Export: %1 s of audio, the song played 2 times at 48k, to \"out.wav\" in "
                     "the folder %2.")
                 .arg(report.Seconds(), 0, 'f', 1)
                 .arg(QDir::currentPath()));

    t.exporter.answer = ExportChoice{TapeExport::kStems, "parts", 1, 0};
    Click(t.form.exportButton);
    for (int channel = 1; channel <= 4; ++channel)
      QVERIFY(std::filesystem::file_size("parts/song-channel" + std::to_string(channel) + ".wav") >
              44);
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
    dialog.Offer("songs/demo.tnv", "48k");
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

    dialog.Offer("", "preview");
    QCOMPARE(dialog.fileEdit->text(), folder + "/untitled.tzx");
    QCOMPARE(SuggestedExportFile("", TapeExport::kTap), folder + "/untitled.tap");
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
