// SPDX-License-Identifier: GPL-3.0-or-later
// A Standard MIDI File (format 0 or 1) read into its notes and tempo changes. The reader is
// bounded: every length is checked against what is left of the file before it is used, and a
// damaged file is refused with its name and the byte where the damage was found.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "common/errors.h"

namespace tonvar {

// Far above a real song, low enough that a wrong file named by mistake is refused.
constexpr size_t kMidiFileLimit = size_t{16} << 20;

// A file that is no Standard MIDI File, or one damaged at a byte.
class MidiFileError : public Error {
 public:
  MidiFileError(const std::string& file, uint64_t offset, const std::string& what);
  uint64_t offset() const { return offset_; }

 private:
  uint64_t offset_;
};

struct MidiNote {
  int track = 0;       // counted from 1, as the file orders its track chunks
  int channel = 0;     // 1..16, the drums on 10
  int key = 0;         // 0..127, 60 is middle C
  uint64_t start = 0;  // in ticks
  uint64_t end = 0;    // at or after start
};

struct MidiTempo {
  uint64_t tick = 0;
  uint32_t microsecondsPerBeat = 0;
};

struct MidiSong {
  int format = 0;
  int tracks = 0;
  int ticksPerBeat = 0;
  // Ordered by start, then by where they stand in the file (track, then event).
  std::vector<MidiNote> notes;
  // Every tempo event, ordered by tick; a file without one plays at 120 beats a minute.
  std::vector<MidiTempo> tempos;
};

constexpr uint32_t kDefaultMicrosecondsPerBeat = 500000;

// Reads the file's bytes; name is how messages call the file. A note-on of velocity 0 ends a
// note; a note-off ends the earliest note still sounding of its channel and key in its track,
// and the end of a track ends every note still sounding there. Raises MidiFileError.
MidiSong ReadMidi(std::span<const uint8_t> bytes, const std::string& name);
// Reads a file of at most kMidiFileLimit bytes; its name in messages is the path as given, and
// the detail names the file and its folder.
MidiSong LoadMidi(const std::filesystem::path& path);

}  // namespace tonvar
