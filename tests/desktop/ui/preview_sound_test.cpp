// SPDX-License-Identifier: GPL-3.0-or-later
// The real player makes sound: a private sound server with a null output is recorded from its
// monitor while a preview loops, after another start replaces it, and after the stop.
#include <QAudioSink>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/prctl.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <limits>
#include <memory>
#include <vector>

#include "desktop/ui/looped_wav_player.h"
#include "desktop/ui/tonvar_application.h"
#include "pulse/looped_pcm.h"
#include "support/temp_dir.h"
#include "support/wav_bytes.h"

namespace tonvar::ui {
namespace {

using namespace tonvar::testing;

constexpr int kRate = 44100;
constexpr int kBlock = kRate / 20;
constexpr int kWaitMs = 10000;

// A range of block peaks, exclusive at both ends.
struct Level {
  int above;
  int below;
  bool Holds(int peak) const { return peak > above && peak < below; }
};
constexpr Level kSilent{-1, 100};
constexpr Level kLow{1500, 2500};
constexpr Level kHigh{5000, 7000};

bool AllIn(const std::vector<int>& peaks, Level level) {
  return !peaks.empty() &&
         std::all_of(peaks.begin(), peaks.end(), [&](int peak) { return level.Holds(peak); });
}

// A child process that is always ended, however the test leaves: by the destructor, or by
// the system should the test itself die.
struct Child {
  Child() {
    process->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
  }
  std::unique_ptr<QProcess> process = std::make_unique<QProcess>();
  ~Child() {
    if (process->state() == QProcess::NotRunning) return;
    process->terminate();
    if (!process->waitForFinished(3000)) {
      process->kill();
      process->waitForFinished(3000);
    }
  }
};

// Peak level of each block of blockSamples in samples [from, to) of a 16-bit recording.
std::vector<int> BlockPeaks(const QByteArray& recording, qint64 from, qint64 to, int blockSamples) {
  const auto* samples = reinterpret_cast<const int16_t*>(recording.constData());
  to = std::min<qint64>(to, recording.size() / 2);
  std::vector<int> peaks;
  for (qint64 start = from; start + blockSamples <= to; start += blockSamples) {
    int peak = 0;
    for (qint64 i = start; i < start + blockSamples; ++i)
      peak = std::max(peak, std::abs(int{samples[i]}));
    peaks.push_back(peak);
  }
  return peaks;
}

QString Describe(const std::vector<int>& peaks) {
  QStringList parts;
  for (int p : peaks) parts << QString::number(p);
  return parts.join(' ');
}

}  // namespace

class PreviewSoundTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    for (const char* tool : {"pulseaudio", "pactl", "pacat", "parec"})
      if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
        QSKIP("pulseaudio and pulseaudio-utils are needed for this test");
    QVERIFY(runtime_.isValid());
    QFile::setPermissions(runtime_.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Everything the server and its clients keep goes to the private folder; the player in
    // this process connects to that server only.
    const QByteArray dir = QFile::encodeName(runtime_.path());
    qputenv("XDG_RUNTIME_DIR", dir);
    qputenv("HOME", dir);
    qputenv("PULSE_SERVER", "unix:" + dir + "/pulse/native");
    qunsetenv("PULSE_SINK");

    server_.process->start(
        "pulseaudio", {"-n", "--daemonize=no", "--exit-idle-time=-1", "--realtime=no",
                       "--high-priority=no", "--log-target=file:" + runtime_.path() + "/pa.log",
                       "-L", "module-native-protocol-unix auth-anonymous=1", "-L",
                       "module-null-sink sink_name=cap rate=44100 channels=1"});
    QVERIFY(server_.process->waitForStarted(5000));
    QVERIFY2(WaitForServer(),
             qPrintable("the sound server did not answer within 10 s: " + ServerLog()));

    // Without a stream playing all the time the monitor drops stretches around silences.
    keepAlive_.process->start("pacat", {"--format=s16le", "--rate=44100", "--channels=1",
                                        "--latency-msec=20", "/dev/zero"});
    QVERIFY(keepAlive_.process->waitForStarted(5000));
    recordingPath_ = runtime_.path() + "/cap.raw";
    recorder_.process->setStandardOutputFile(recordingPath_);
    recorder_.process->start("parec", {"-d", "cap.monitor", "--format=s16le", "--rate=44100",
                                       "--channels=1", "--latency-msec=20"});
    QVERIFY(recorder_.process->waitForStarted(5000));
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(recordingPath_).size() > 0, 10000);
  }

  void loopsUntilReplacedAndIsSilentAfterTheStop() {
    tonvar::testing::TempDir dir;
    // 0.1 s each: the recording shows sound for much longer only if the player loops.
    tonvar::testing::WriteBytes("low.wav", PreviewWav(PulseTrain(100, 2000, kRate / 10)));
    tonvar::testing::WriteBytes("high.wav", PreviewWav(PulseTrain(147, 6000, kRate / 10)));

    LoopedWavPlayer player;
    // Each phase is measured in recorded samples, not in time: a starved recorder falls
    // behind the clock but drops nothing. Whatever was recorded before a call came before it.
    const qint64 lowCall = RecordedSamples();
    player.Start("low.wav");
    QVERIFY2(player.IsPlaying(), "the player found no sound device");
    QVERIFY(!player.NoSoundOutput());
    const qint64 lowFrom = WaitForBlock(lowCall, kLow);
    QVERIFY2(lowFrom >= 0, qPrintable("no sound came: " + Describe(Peaks(lowCall))));
    QVERIFY(WaitForRecorded(lowFrom + kRate));
    const qint64 highCall = RecordedSamples();
    player.Start("high.wav");
    // Both together would reach 8000: a block of the new level alone shows the replacement.
    const qint64 highFrom = WaitForBlock(highCall, kHigh);
    QVERIFY2(highFrom >= 0, qPrintable("no replacement: " + Describe(Peaks(highCall))));
    QVERIFY(WaitForRecorded(highFrom + kRate));
    const qint64 stopCall = RecordedSamples();
    player.Stop();
    const qint64 silentFrom = WaitForBlock(stopCall, kSilent);
    QVERIFY2(silentFrom >= 0, qPrintable("sound after the stop: " + Describe(Peaks(stopCall))));
    QVERIFY(WaitForRecorded(silentFrom + kRate / 2));

    // 0.1 s each: a second of one level shows the player loops; no gap may interrupt it.
    QVERIFY2(AllIn(Peaks(lowFrom, highCall), kLow), qPrintable(Describe(Peaks(lowFrom, highCall))));
    QVERIFY2(AllIn(Peaks(highFrom, stopCall), kHigh),
             qPrintable(Describe(Peaks(highFrom, stopCall))));
    QVERIFY2(AllIn(Peaks(silentFrom), kSilent), qPrintable(Describe(Peaks(silentFrom))));
  }

  // A stream pulled on the player's own thread: heard without a gap until the stop, a live
  // start replacing a file's loop, and silence after the stop.
  void liveStreamPlaysUntilStopped() {
    tonvar::testing::TempDir dir;
    tonvar::testing::WriteBytes("low.wav", PreviewWav(PulseTrain(100, 2000, kRate / 10)));
    LoopedPcm high(PulseTrain(147, 6000, kRate / 10));
    LoopedWavPlayer player;
    player.Start("low.wav");
    QVERIFY2(player.IsPlaying(), "the player found no sound device");
    const qint64 lowFrom = WaitForBlock(RecordedSamples(), kLow);
    QVERIFY2(lowFrom >= 0, qPrintable("no sound came: " + Describe(Peaks(0))));
    const qint64 liveCall = RecordedSamples();
    player.StartLive("high.wav", high);
    QVERIFY(player.IsPlaying());
    const qint64 liveFrom = WaitForBlock(liveCall, kHigh);
    QVERIFY2(liveFrom >= 0, qPrintable("no live sound: " + Describe(Peaks(liveCall))));
    QVERIFY(WaitForRecorded(liveFrom + 2 * kRate));
    const qint64 stopCall = RecordedSamples();
    player.Stop();
    QVERIFY(!player.IsPlaying());
    const qint64 silentFrom = WaitForBlock(stopCall, kSilent);
    QVERIFY2(silentFrom >= 0, qPrintable("sound after the stop: " + Describe(Peaks(stopCall))));
    QVERIFY(WaitForRecorded(silentFrom + kRate / 2));
    QVERIFY2(AllIn(Peaks(liveFrom, stopCall), kHigh),
             qPrintable(Describe(Peaks(liveFrom, stopCall))));
    QVERIFY2(AllIn(Peaks(silentFrom), kSilent), qPrintable(Describe(Peaks(silentFrom))));
  }

  // Deleting a sink lets Qt deliver pending events: a mouse release queued while the sound
  // played reaches the window inside Stop, or inside the Stop with which Start replaces a
  // sound, and stops the player again. A handler of the sink's own state signal re-enters the
  // same way, and a queued press starts a new sound there. None may touch the sink being torn
  // down, and the call that came last decides whether a sound plays afterwards.
  void stopOrStartFromInsideStop_data() {
    QTest::addColumn<bool>("queued");  // else from the sink's state signal
    QTest::addColumn<bool>("outerStarts");
    QTest::addColumn<bool>("innerStarts");
    QTest::newRow("queued release inside Stop") << true << false << false;
    QTest::newRow("stop on the sink's state signal") << false << false << false;
    QTest::newRow("queued press inside Stop") << true << false << true;
    QTest::newRow("queued release inside Start") << true << true << false;
    QTest::newRow("queued press inside Start") << true << true << true;
  }
  void stopOrStartFromInsideStop() {
    QFETCH(bool, queued);
    QFETCH(bool, outerStarts);
    QFETCH(bool, innerStarts);
    tonvar::testing::TempDir dir;
    tonvar::testing::WriteBytes("low.wav", PreviewWav(PulseTrain(100, 2000, kRate / 10)));
    LoopedWavPlayer player;
    player.Start("low.wav");
    QVERIFY2(player.IsPlaying(), "the player found no sound device");

    bool inside = false;
    int reentries = 0;
    const auto reenter = [&] {
      if (!inside || reentries++ > 0) return;
      if (innerStarts)
        player.Start("low.wav");
      else
        player.Stop();
    };
    if (queued)
      QMetaObject::invokeMethod(&player, reenter, Qt::QueuedConnection);
    else
      connect(player.findChild<QAudioSink*>(), &QAudioSink::stateChanged, &player, reenter);
    inside = true;
    if (outerStarts)
      player.Start("low.wav");
    else
      player.Stop();
    inside = false;
    QCOMPARE(reentries, 1);  // the event came inside the call, not afterwards
    QCOMPARE(player.IsPlaying(), innerStarts);
    QCOMPARE(player.findChildren<QAudioSink*>().size(), innerStarts ? 1 : 0);
    player.Stop();
    QVERIFY(!player.IsPlaying());
  }

 private:
  bool WaitForServer() {
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 10000) {
      QProcess info;
      info.start("pactl", {"info"});
      if (info.waitForFinished(2000) && info.exitStatus() == QProcess::NormalExit &&
          info.exitCode() == 0)
        return true;
      if (server_.process->state() == QProcess::NotRunning) return false;
      QTest::qWait(100);
    }
    return false;
  }

  QString ServerLog() const {
    QFile log(runtime_.path() + "/pa.log");
    log.open(QIODevice::ReadOnly);
    return QString::fromLocal8Bit(log.readAll().right(2000)) +
           QString::fromLocal8Bit(server_.process->readAllStandardError().right(2000));
  }

  qint64 RecordedSamples() const { return QFileInfo(recordingPath_).size() / 2; }

  bool WaitForRecorded(qint64 samples) const {
    return QTest::qWaitFor([&] { return RecordedSamples() >= samples; }, kWaitMs);
  }

  // Peaks of the recorded blocks in samples [from, to).
  std::vector<int> Peaks(qint64 from, qint64 to = std::numeric_limits<qint64>::max()) const {
    QFile file(recordingPath_);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return BlockPeaks(file.readAll(), from, to, kBlock);
  }

  // The first sample of the first recorded block from `from` on whose peak is in `level`,
  // or -1 if none came in time.
  qint64 WaitForBlock(qint64 from, Level level) const {
    qint64 found = -1;
    const bool came = QTest::qWaitFor(
        [&] {
          const auto peaks = Peaks(from);
          const auto it =
              std::find_if(peaks.begin(), peaks.end(), [&](int peak) { return level.Holds(peak); });
          if (it != peaks.end()) found = from + (it - peaks.begin()) * kBlock;
          return found >= 0;
        },
        kWaitMs);
    return came ? found : -1;
  }

  // No blanks in the path: the server address is a blank-separated list.
  QTemporaryDir runtime_{QDir::tempPath() + "/tonvar-sound-XXXXXX"};
  QString recordingPath_;
  // Ended in reverse order: recorder, keep-alive, then the server.
  Child server_;
  Child keepAlive_;
  Child recorder_;
};

}  // namespace tonvar::ui

int main(int argc, char** argv) {
  tonvar::ui::TonvarApplication app(argc, argv, QStringLiteral("Tonvar Test"));
  tonvar::ui::PreviewSoundTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "preview_sound_test.moc"
