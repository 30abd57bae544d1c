// SPDX-License-Identifier: GPL-3.0-or-later
// The looped preview sound that the windows start and stop; tests put a fake in its place.
#pragma once

#include <QString>
#include <optional>

#include "pulse/pcm_source.h"

namespace tonvar::ui {

class PreviewPlayer {
 public:
  virtual ~PreviewPlayer() = default;
  // Plays the WAV file at path in a loop until Stop, replacing whatever plays. A file that
  // cannot be played, or a machine without sound, gives silence and no report.
  virtual void Start(const QString& path) = 0;
  // Plays what source renders, as the device asks for it, until Stop, replacing whatever
  // plays; source must live until then, and may be pulled on another thread until Stop
  // returns. path is the preview file of the same sound, written
  // for everything that reads it: a player that cannot take a stream plays that file looped.
  virtual void StartLive(const QString& path, PcmSource& source) {
    (void)source;
    Start(path);
  }
  virtual void Stop() = 0;
  // How much of the sound the audio device has played since the start, in microseconds,
  // counted on across the loop; nothing while nothing plays. Of a stream, the part handed to
  // the device less what its buffer still holds.
  virtual std::optional<qint64> PlayedUSecs() const { return std::nullopt; }
  // True when the last Start found no sound output it could open: the machine has no sound
  // server or device, or none takes the preview's format.
  virtual bool NoSoundOutput() const { return false; }
};

}  // namespace tonvar::ui
