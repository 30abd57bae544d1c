// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/ui/stream_output.h"

#include <QAudioSink>
#include <QIODevice>
#include <QObject>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace tonvar::ui {

namespace {

constexpr int kSampleRate = 44100;
// Tops the buffer up well within its length, so a late tick still finds sound queued.
constexpr std::chrono::milliseconds kTopUpInterval{4};

}  // namespace

// Lives on the output's thread: owns the sink and tops it up from a short timer.
class StreamPump : public QObject {
 public:
  StreamPump(PcmSource& source, std::chrono::milliseconds buffer)
      : source_(source), buffer_(buffer) {}

  // Runs on the output's thread, as End does, so that the sink and the timer are created, used and
  // destroyed there.
  bool Begin(const QAudioDevice& device, const QAudioFormat& format);
  void End();
  qint64 PlayedUSecs() const;
  int Underruns() const { return underruns_; }

 private:
  void TopUp();

  PcmSource& source_;
  std::chrono::milliseconds buffer_;
  std::unique_ptr<QAudioSink> sink_;
  QIODevice* io_ = nullptr;  // the sink's
  QTimer* timer_ = nullptr;
  std::vector<int16_t> chunk_;
  // Atomic because Underruns may read it from another thread while the sink's state handler
  // counts.
  std::atomic<int> underruns_ = 0;

  using Clock = std::chrono::steady_clock;
  // Guards the three fields below, which TopUp changes together on the output's thread while
  // PlayedUSecs reads them from another.
  mutable std::mutex mutex_;
  int64_t handed_ = 0;  // samples
  int64_t played_ = 0;  // samples, at playedAt_
  Clock::time_point playedAt_;
};

StreamOutput::StreamOutput(const QAudioDevice& device, const QAudioFormat& format,
                           PcmSource& source, std::chrono::milliseconds buffer) {
  thread_.setObjectName(QStringLiteral("sound"));
  pump_ = new StreamPump(source, buffer);
  pump_->moveToThread(&thread_);
  thread_.start(QThread::TimeCriticalPriority);
  // Blocks until Begin has returned, so capturing the arguments by reference is sound and opened_
  // is set when the constructor ends. The pump has to be on the running thread by then, or nothing
  // would take the call.
  QMetaObject::invokeMethod(
      pump_, [&] { opened_ = pump_->Begin(device, format); }, Qt::BlockingQueuedConnection);
}

// The order matters: End runs on the pump's own thread while its event loop still turns, then the
// thread finishes, and only then is the pump deleted, with nothing left running that could use it.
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

int StreamOutput::Underruns() const {
  return pump_->Underruns();
}

bool StreamPump::Begin(const QAudioDevice& device, const QAudioFormat& format) {
  sink_ = std::make_unique<QAudioSink>(device, format);
  // Set before start, as QAudioSink ignores a buffer size given later.
  sink_->setBufferSize(format.bytesForDuration(
      std::chrono::duration_cast<std::chrono::microseconds>(buffer_).count()));
  connect(sink_.get(), &QAudioSink::stateChanged, this, [this](QAudio::State state) {
    if (state == QAudio::IdleState && sink_->error() == QAudio::UnderrunError) ++underruns_;
  });
  io_ = sink_->start();
  if (!io_ || sink_->error() != QAudio::NoError) {
    End();
    return false;
  }
  {
    const std::lock_guard lock(mutex_);
    playedAt_ = Clock::now();
  }
  // Fills the buffer at once instead of leaving it empty until the first timer tick.
  TopUp();
  timer_ = new QTimer(this);
  timer_->setTimerType(Qt::PreciseTimer);
  connect(timer_, &QTimer::timeout, this, [this] { TopUp(); });
  timer_->start(kTopUpInterval);
  return true;
}

void StreamPump::End() {
  // The timer goes first, so no tick can call TopUp on a sink that is gone. A second End, from the
  // destructor after a failed Begin, finds both pointers null and does nothing.
  delete std::exchange(timer_, nullptr);
  if (!sink_) return;
  sink_->reset();
  sink_->stop();
  sink_.reset();
  io_ = nullptr;
}

void StreamPump::TopUp() {
  // Bytes to samples: the code counts 2 bytes for each, which is one channel of 16 bits.
  const qsizetype free = sink_->bytesFree() / 2;
  if (free > 0) {
    chunk_.resize(static_cast<size_t>(free));
    source_.Pull(chunk_);
    io_->write(reinterpret_cast<const char*>(chunk_.data()), 2 * free);
  }
  // Asked again after the write, so it includes the samples just added. With 10000 samples handed
  // over and 3000 queued, 7000 have been played; the max keeps played_ from going back.
  const qsizetype queued = (sink_->bufferSize() - sink_->bytesFree()) / 2;
  const std::lock_guard lock(mutex_);
  handed_ += free;
  played_ = std::max<int64_t>(played_, handed_ - queued);
  playedAt_ = Clock::now();
}

qint64 StreamPump::PlayedUSecs() const {
  const std::lock_guard lock(mutex_);
  const auto since =
      std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - playedAt_);
  // Between top-ups the position is carried on by the clock: 2 ms after the last one adds 2000 *
  // 44100 / 1000000 = 88 samples. It stops at handed_, since no more than that can have been
  // heard.
  const int64_t played =
      std::min<int64_t>(handed_, played_ + since.count() * kSampleRate / 1'000'000);
  return played * 1'000'000 / kSampleRate;
}

}  // namespace tonvar::ui
