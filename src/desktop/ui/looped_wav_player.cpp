// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/ui/looped_wav_player.h"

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
// For a stream rendered as it plays: what an edit waits for beyond the row already rendered.
// Fed from a thread of its own at real-time priority, 25 ms held for 5 minutes beside 4 busy
// loops on two cores (scripts/live_device_run.sh).
constexpr std::chrono::milliseconds kLiveBuffer{25};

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

// The preview's format, when the default output takes it.
std::optional<QAudioFormat> PreviewFormat() {
  const QAudioDevice device = QMediaDevices::defaultAudioOutput();
  if (device.isNull()) return std::nullopt;
  QAudioFormat format;
  format.setSampleRate(44100);
  format.setChannelCount(1);
  format.setSampleFormat(QAudioFormat::Int16);
  if (!device.isFormatSupported(format)) return std::nullopt;
  return format;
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

LoopedWavPlayer::LoopedWavPlayer(QObject* parent) : QObject(parent), liveBuffer_(kLiveBuffer) {}

LoopedWavPlayer::~LoopedWavPlayer() {
  TearDown();
}

void LoopedWavPlayer::Start(const QString& path) {
  const uint64_t request = ++requests_;
  TearDown();
  noOutput_ = false;
  QByteArray pcm = ReadPcm(path);
  if (pcm.isEmpty()) return;
  Play(std::make_unique<LoopingSound>(std::move(pcm), this), kBufferBytes, request);
}

void LoopedWavPlayer::StartLive(const QString&, PcmSource& source) {
  ++requests_;
  TearDown();
  noOutput_ = true;
  const std::optional<QAudioFormat> format = PreviewFormat();
  if (!format) return;
  auto stream = std::make_unique<StreamOutput>(QMediaDevices::defaultAudioOutput(), *format, source,
                                               liveBuffer_, liveRealtime_);
  if (!stream->Opened()) return;
  noOutput_ = false;
  stream_ = std::move(stream);
}

bool LoopedWavPlayer::Play(std::unique_ptr<QIODevice> sound, qsizetype bufferBytes,
                           uint64_t request) {
  noOutput_ = true;
  const std::optional<QAudioFormat> format = PreviewFormat();
  if (!format) return false;
  auto sink = std::make_unique<QAudioSink>(QMediaDevices::defaultAudioOutput(), *format, this);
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
  stream_.reset();
  if (!sink) return;
  sink->reset();
  sink->stop();
}

// The time the sink reports as processed: the position the window shows as heard.
std::optional<qint64> LoopedWavPlayer::PlayedUSecs() const {
  if (stream_) return stream_->PlayedUSecs();
  if (!sink_) return std::nullopt;
  return sink_->processedUSecs();
}

}  // namespace tonvar::ui
