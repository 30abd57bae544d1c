// SPDX-License-Identifier: GPL-3.0-or-later
// Plays a preview WAV in a loop through the sound server, read afresh at every start.
#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QObject>
#include <chrono>
#include <cstdint>
#include <memory>

#include "desktop/ui/preview_player.h"
#include "desktop/ui/stream_output.h"

class QAudioSink;

namespace tonvar::ui {

// An endless stream of the same sound, read from the start again whenever it runs out.
class LoopingSound : public QIODevice {
 public:
  LoopingSound(QByteArray pcm, QObject* parent);

  bool isSequential() const override { return true; }
  qint64 bytesAvailable() const override;

 protected:
  qint64 readData(char* data, qint64 maxSize) override;
  qint64 writeData(const char*, qint64) override { return -1; }

 private:
  QByteArray pcm_;
  qsizetype position_ = 0;
};

class LoopedWavPlayer final : public QObject, public PreviewPlayer {
 public:
  explicit LoopedWavPlayer(QObject* parent = nullptr);
  ~LoopedWavPlayer() override;

  void Start(const QString& path) override;
  // The source is pulled on a thread of the player's own (see StreamOutput), into a short
  // buffer, so that an edit is soon heard.
  void StartLive(const QString& path, PcmSource& source) override;
  // The live buffer's length; for measuring what the device needs.
  void SetLiveBuffer(std::chrono::milliseconds buffer) { liveBuffer_ = buffer; }
  // Whether the live sound's thread asks for real-time priority (it does unless told not to).
  void SetLiveRealtime(bool realtime) { liveRealtime_ = realtime; }
  void Stop() override;
  std::optional<qint64> PlayedUSecs() const override;
  // True while a sound is handed to the sound server.
  bool IsPlaying() const { return sink_ != nullptr || stream_ != nullptr; }
  bool NoSoundOutput() const override { return noOutput_; }

 private:
  void TearDown();
  // Plays sound through a new sink with a buffer of bufferBytes; false when there is no output.
  bool Play(std::unique_ptr<QIODevice> sound, qsizetype bufferBytes, uint64_t request);

  bool noOutput_ = false;
  QAudioSink* sink_ = nullptr;
  QIODevice* sound_ = nullptr;
  std::unique_ptr<StreamOutput> stream_;
  std::chrono::milliseconds liveBuffer_;
  bool liveRealtime_ = true;
  // Counts the calls of Start and Stop: tearing a sink down lets pending events through, and
  // a start must know whether one of them stopped or started the player meanwhile.
  uint64_t requests_ = 0;
};

}  // namespace tonvar::ui
