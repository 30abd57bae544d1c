// The looped preview sound that the windows start and stop; tests put a fake in its place.
#pragma once

#include <QString>
#include <optional>

namespace tonvar::ui {

class PreviewPlayer {
 public:
  virtual ~PreviewPlayer() = default;
  // Plays the WAV file at path in a loop until Stop, replacing whatever plays. A file that
  // cannot be played, or a machine without sound, gives silence and no report.
  virtual void Start(const QString& path) = 0;
  virtual void Stop() = 0;
  // How much of the sound the audio device has played since the start, in microseconds,
  // counted on across the loop; nothing while nothing plays.
  virtual std::optional<qint64> PlayedUSecs() const { return std::nullopt; }
  // True when the last Start found no sound output it could open: the machine has no sound
  // server or device, or none takes the preview's format.
  virtual bool NoSoundOutput() const { return false; }
};

}  // namespace tonvar::ui
