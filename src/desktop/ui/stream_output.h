// SPDX-License-Identifier: GPL-3.0-or-later
// A sound rendered as it plays, fed to the sound server from a thread of its own: the window's
// event loop can be held up by a repaint or a busy machine for longer than a short buffer
// lasts, and an empty buffer is a gap in the sound. The source is pulled on that thread only.
#pragma once

#include <QAudioDevice>
#include <QAudioFormat>
#include <QThread>
#include <chrono>

#include "pulse/pcm_source.h"

namespace tonvar::ui {

class StreamPump;

class StreamOutput {
 public:
  // Starts the thread and the sink; Opened() says whether the device took the stream. The
  // thread asks for real-time priority when realtime is set (see AskForRealtime).
  StreamOutput(const QAudioDevice& device, const QAudioFormat& format, PcmSource& source,
               std::chrono::milliseconds buffer, bool realtime = true);
  // Stops the sink and the thread: the source is not pulled any more once this returns.
  ~StreamOutput();

  bool Opened() const { return opened_; }
  // How much of the stream the device has played, in microseconds: the samples handed less
  // what the server still holds, carried on by the clock between two top-ups.
  qint64 PlayedUSecs() const;

 private:
  QThread thread_;
  StreamPump* pump_ = nullptr;
  bool opened_ = false;
};

}  // namespace tonvar::ui
