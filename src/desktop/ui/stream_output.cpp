// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/ui/stream_output.h"

#include <pthread.h>
#include <sched.h>
#include <QAudioSink>
#include <QIODevice>
#include <QObject>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <vector>

#include "common/seqlock_value.h"

namespace tonvar::ui {

namespace {

constexpr int kSampleRate = 44100;
// Tops the buffer up well within its length, so a late tick still finds sound queued.
constexpr std::chrono::milliseconds kTopUpInterval{4};

// A thread at the normal priority can wait 20 ms and more for a core beside busy programs,
// most of a short buffer. Real-time priority is what audio programs ask for; a user whose
// limits allow it (the audio group's, usually) gets it, anyone else plays on as before.
void AskForRealtime() {
  sched_param param{};
  param.sched_priority = std::max(sched_get_priority_min(SCHED_FIFO), 10);
  pthread_setschedparam(pthread_self(), SCHED_FIFO, &param);
}

using Clock = std::chrono::steady_clock;

// How far the stream has gone.
struct Position {
  int64_t handed = 0;  // samples
  int64_t played = 0;  // samples, at `at`
  Clock::time_point at;
};

}  // namespace

// Lives on the output's thread: owns the sink and tops it up from a short timer.
class StreamPump : public QObject {
 public:
  StreamPump(PcmSource& source, std::chrono::milliseconds buffer, bool realtime)
      : source_(source), buffer_(buffer), realtime_(realtime) {}

  bool Begin(const QAudioDevice& device, const QAudioFormat& format);
  void End();
  qint64 PlayedUSecs() const;

 private:
  void TopUp();

  PcmSource& source_;
  std::chrono::milliseconds buffer_;
  bool realtime_;
  std::unique_ptr<QAudioSink> sink_;
  QIODevice* io_ = nullptr;  // the sink's
  QTimer* timer_ = nullptr;
  // Their room is reserved at the start: topping up grows neither.
  std::vector<int16_t> chunk_;
  std::vector<int16_t> unsent_;  // pulled, not yet taken by the sink

  Position position_;  // the sound's thread's
  // Written by the sound's thread at every top-up, read by the window's cursor: the sound's
  // thread never waits for the window.
  SeqlockValue<Position> shared_;
};

StreamOutput::StreamOutput(const QAudioDevice& device, const QAudioFormat& format,
                           PcmSource& source, std::chrono::milliseconds buffer, bool realtime) {
  thread_.setObjectName(QStringLiteral("sound"));
  pump_ = new StreamPump(source, buffer, realtime);
  pump_->moveToThread(&thread_);
  thread_.start();
  QMetaObject::invokeMethod(
      pump_, [&] { opened_ = pump_->Begin(device, format); }, Qt::BlockingQueuedConnection);
}

StreamOutput::~StreamOutput() {
  QMetaObject::invokeMethod(
      pump_, [this] { pump_->End(); }, Qt::BlockingQueuedConnection);
  thread_.quit();
  thread_.wait();
  delete pump_;
}

qint64 StreamOutput::PlayedUSecs() const {
  return pump_->PlayedUSecs();
}

bool StreamPump::Begin(const QAudioDevice& device, const QAudioFormat& format) {
  if (realtime_) AskForRealtime();
  sink_ = std::make_unique<QAudioSink>(device, format);
  sink_->setBufferSize(format.bytesForDuration(
      std::chrono::duration_cast<std::chrono::microseconds>(buffer_).count()));
  io_ = sink_->start();
  if (!io_ || sink_->error() != QAudio::NoError) {
    End();
    return false;
  }
  const size_t room = static_cast<size_t>(std::max<qsizetype>(sink_->bufferSize(), 0)) / 2;
  chunk_.reserve(room);
  unsent_.reserve(room);
  position_.at = Clock::now();
  shared_.Store(position_);
  TopUp();
  timer_ = new QTimer(this);
  timer_->setTimerType(Qt::PreciseTimer);
  connect(timer_, &QTimer::timeout, this, [this] { TopUp(); });
  timer_->start(kTopUpInterval);
  return true;
}

void StreamPump::End() {
  delete std::exchange(timer_, nullptr);
  if (!sink_) return;
  sink_->reset();
  sink_->stop();
  sink_.reset();
  io_ = nullptr;
}

void StreamPump::TopUp() {
  // What the sink did not take last time goes first: pulled samples are never dropped.
  const qsizetype free = sink_->bytesFree() / 2;
  const size_t fresh = static_cast<size_t>(std::max<qsizetype>(0, free)) -
                       std::min(unsent_.size(), static_cast<size_t>(std::max<qsizetype>(0, free)));
  if (fresh > 0) {
    chunk_.resize(fresh);
    source_.Pull(chunk_);
    unsent_.insert(unsent_.end(), chunk_.begin(), chunk_.end());
  }
  const qint64 written = unsent_.empty() ? 0
                                         : io_->write(reinterpret_cast<const char*>(unsent_.data()),
                                                      static_cast<qint64>(2 * unsent_.size()));
  const size_t sent = written > 0 ? static_cast<size_t>(written / 2) : 0;
  unsent_.erase(unsent_.begin(), unsent_.begin() + static_cast<ptrdiff_t>(sent));
  const qsizetype queued = (sink_->bufferSize() - sink_->bytesFree()) / 2;
  position_.handed += static_cast<int64_t>(sent);
  position_.played = std::max<int64_t>(position_.played, position_.handed - queued);
  position_.at = Clock::now();
  shared_.Store(position_);
}

qint64 StreamPump::PlayedUSecs() const {
  const Position position = shared_.Load();
  const auto since =
      std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - position.at);
  const int64_t played =
      std::min<int64_t>(position.handed, position.played + since.count() * kSampleRate / 1'000'000);
  return played * 1'000'000 / kSampleRate;
}

}  // namespace tonvar::ui
