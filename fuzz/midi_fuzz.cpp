// SPDX-License-Identifier: GPL-3.0-or-later
// The MIDI reader: any bytes are read or refused with a MidiFileError, never read past their
// end; what is read keeps the reader's promises and imports into a song or is refused, and an
// imported song is a module that loads back as that song.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "tracker/midi/midi_file.h"
#include "tracker/midi/midi_import.h"
#include "tracker/song/module_file.h"

namespace {

const tonvar::SampleBank& SomeBank() {
  static const tonvar::SampleBank bank = [] {
    tonvar::SampleBank b;
    b[0] = {"0", 0};
    b[1] = {"01", 0};
    b[2] = {"0001", 0};
    b[3] = {"0000001", 0};
    return b;
  }();
  return bank;
}

void CheckRead(const tonvar::MidiSong& song) {
  if (song.ticksPerBeat <= 0 || song.tracks <= 0) std::abort();
  for (size_t i = 0; i < song.notes.size(); ++i) {
    const tonvar::MidiNote& note = song.notes[i];
    if (note.end < note.start || note.key < 0 || note.key > 127 || note.channel < 1 ||
        note.channel > 16 || note.track < 1 || note.track > song.tracks)
      std::abort();
    if (i > 0 && song.notes[i - 1].start > note.start) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tonvar::MidiSong song;
  try {
    song = tonvar::ReadMidi(std::span(data, size), "fuzz.mid");
  } catch (const tonvar::MidiFileError& error) {
    if (error.offset() > size) std::abort();
    return 0;
  }
  CheckRead(song);
  tonvar::MidiImport result;
  try {
    result = tonvar::ImportMidi(song, SomeBank(), {});
  } catch (const tonvar::Error&) {
    return 0;
  }
  if (result.song.orderList.size() > tonvar::kUserPatternCount) std::abort();
  for (uint8_t cell : result.song.patterns.Bytes())
    if (cell >= tonvar::kSampleCount) std::abort();
  // What import-midi writes, to a file or to standard output, loads back as the same song.
  const std::vector<uint8_t> module = tonvar::EncodeModule(result.song);
  tonvar::SongData loaded;
  tonvar::DecodeModule(loaded, module);
  if (module.size() != static_cast<size_t>(tonvar::kModuleSize) ||
      loaded.tempo != result.song.tempo || loaded.orderList != result.song.orderList ||
      loaded.patterns.Bytes() != result.song.patterns.Bytes())
    std::abort();
  return 0;
}
