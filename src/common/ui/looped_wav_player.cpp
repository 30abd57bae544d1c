#include "common/ui/looped_wav_player.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QFile>
#include <QMediaDevices>
#include <limits>

#include "common/ui/preview_wav.h"

namespace tonvar::ui {

namespace {

// About a tenth of a second buffered: a stop or a new start is heard at once.
constexpr qsizetype kBufferBytes = 8820;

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

LoopedWavPlayer::LoopedWavPlayer(QObject* parent) : QObject(parent) {}

LoopedWavPlayer::~LoopedWavPlayer() {
  Stop();
}

void LoopedWavPlayer::Start(const QString& path) {
  Stop();
  noOutput_ = false;
  QByteArray pcm = ReadPcm(path);
  if (pcm.isEmpty()) return;
  noOutput_ = true;
  const QAudioDevice device = QMediaDevices::defaultAudioOutput();
  if (device.isNull()) return;
  QAudioFormat format;
  format.setSampleRate(44100);
  format.setChannelCount(1);
  format.setSampleFormat(QAudioFormat::Int16);
  if (!device.isFormatSupported(format)) return;

  sink_ = new QAudioSink(device, format, this);
  sink_->setBufferSize(kBufferBytes);
  sound_ = new LoopingSound(std::move(pcm), this);
  sound_->open(QIODevice::ReadOnly);
  sink_->start(sound_);
  if (sink_->error() != QAudio::NoError)
    Stop();
  else
    noOutput_ = false;
}

void LoopedWavPlayer::Stop() {
  if (sink_) {
    sink_->reset();
    sink_->stop();
    delete sink_;
    sink_ = nullptr;
  }
  delete sound_;
  sound_ = nullptr;
}

}  // namespace tonvar::ui
