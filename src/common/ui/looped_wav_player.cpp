// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/ui/looped_wav_player.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QFile>
#include <QMediaDevices>
#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "pulse/preview_wav.h"

namespace tonvar::ui {

namespace {

// About 0.3 s buffered: the sink is fed from the event loop, which a busy machine holds up
// for more than a tenth of a second, and an empty buffer is a gap in the sound. A stop or a
// new start is still heard at once, since the old stream is dropped, not played out.
constexpr qsizetype kBufferBytes = 26460;
// 150 ms for a stream rendered as it plays: what an edit waits for beyond the row already
// rendered. The sink tops it up every 20 ms from the event loop: 60 ms ran dry on an idle
// machine, 100 ms within 20 s beside 4 busy loops on two cores; 150 ms held for 20 s there but
// not for 5 minutes (scripts/live_device_run.sh).
constexpr qsizetype kLiveBufferBytes = 13230;
constexpr qint64 kBytesPerSecond = 2 * 44100;

QByteArray ReadPcm(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  QByteArray bytes = file.readAll();
  const auto pcm = PreviewPcm(std::span(reinterpret_cast<const uint8_t*>(bytes.constData()),
                                        static_cast<size_t>(bytes.size())));
  if (!pcm) return {};
  // Cut the header and anything behind the sound in place: previews can be long.
  const auto offset = reinterpret_cast<const char*>(pcm->data()) - bytes.constData();
  bytes.truncate(offset + static_cast<qsizetype>(pcm->size()));
  bytes.remove(0, offset);
  return bytes;
}

}  // namespace

LoopingSound::LoopingSound(QByteArray pcm, QObject* parent)
    : QIODevice(parent), pcm_(std::move(pcm)) {}

qint64 LoopingSound::bytesAvailable() const {
  return std::numeric_limits<int>::max() + QIODevice::bytesAvailable();
}

qint64 LoopingSound::readData(char* data, qint64 maxSize) {
  if (pcm_.isEmpty()) return 0;
  qint64 done = 0;
  while (done < maxSize) {
    const qint64 chunk = std::min<qint64>(maxSize - done, pcm_.size() - position_);
    std::copy_n(pcm_.constData() + position_, chunk, data + done);
    done += chunk;
    position_ = (position_ + chunk) % pcm_.size();
  }
  return done;
}

qint64 PulledSound::bytesAvailable() const {
  return std::numeric_limits<int>::max() + QIODevice::bytesAvailable();
}

qint64 PulledSound::readData(char* data, qint64 maxSize) {
  const auto samples = static_cast<size_t>(maxSize / 2);
  // The device's buffer is 16-bit aligned; the samples are copied in case its is not.
  std::vector<int16_t> pcm(samples);
  source_.Pull(pcm);
  std::memcpy(data, pcm.data(), 2 * samples);
  return static_cast<qint64>(2 * samples);
}

LoopedWavPlayer::LoopedWavPlayer(QObject* parent) : QObject(parent) {}

LoopedWavPlayer::~LoopedWavPlayer() {
  TearDown();
}

void LoopedWavPlayer::Start(const QString& path) {
  const uint64_t request = ++requests_;
  TearDown();
  noOutput_ = false;
  QByteArray pcm = ReadPcm(path);
  if (pcm.isEmpty()) return;
  live_ = false;
  Play(std::make_unique<LoopingSound>(std::move(pcm), this), kBufferBytes, request);
}

void LoopedWavPlayer::StartLive(const QString&, PcmSource& source) {
  const uint64_t request = ++requests_;
  TearDown();
  noOutput_ = false;
  live_ = true;
  Play(std::make_unique<PulledSound>(source, this), kLiveBufferBytes, request);
}

bool LoopedWavPlayer::Play(std::unique_ptr<QIODevice> sound, qsizetype bufferBytes,
                           uint64_t request) {
  noOutput_ = true;
  const QAudioDevice device = QMediaDevices::defaultAudioOutput();
  if (device.isNull()) return false;
  QAudioFormat format;
  format.setSampleRate(44100);
  format.setChannelCount(1);
  format.setSampleFormat(QAudioFormat::Int16);
  if (!device.isFormatSupported(format)) return false;

  auto sink = std::make_unique<QAudioSink>(device, format, this);
  sink->setBufferSize(bufferBytes);
  sound->open(QIODevice::ReadOnly);
  sink->start(sound.get());
  if (sink->error() != QAudio::NoError) return false;
  noOutput_ = false;
  // A stop or start that got in meanwhile came later than this start, and wins.
  if (requests_ != request) return true;
  sound_ = sound.release();
  sink_ = sink.release();
  return true;
}

void LoopedWavPlayer::Stop() {
  ++requests_;
  TearDown();
}

void LoopedWavPlayer::TearDown() {
  // Stopping and deleting a sink lets Qt deliver pending events, among them a mouse release
  // that stops this player again: both are taken out first, so that call finds nothing.
  std::unique_ptr<QIODevice> sound(std::exchange(sound_, nullptr));
  std::unique_ptr<QAudioSink> sink(std::exchange(sink_, nullptr));
  if (!sink) return;
  sink->reset();
  sink->stop();
}

// The time the sink reports as processed: the position the window shows as heard.
std::optional<qint64> LoopedWavPlayer::PlayedUSecs() const {
  if (!sink_) return std::nullopt;
  if (!live_) return sink_->processedUSecs();
  const qint64 queued = sink_->bufferSize() - sink_->bytesFree();
  return std::max<qint64>(0, sink_->processedUSecs() - queued * 1'000'000 / kBytesPerSecond);
}

}  // namespace tonvar::ui
