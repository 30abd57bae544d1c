// Finds the sound in a preview WAV file: only the one format the programs write is played.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace tonvar {

// The sample bytes of a RIFF/WAVE file holding 16-bit PCM, mono, 44100 Hz, as a view into
// file; nothing for any other file. A data chunk that claims more bytes than the file holds is
// cut to what is there, and an odd trailing byte is dropped so that the sound stays whole
// samples.
std::optional<std::span<const uint8_t>> PreviewPcm(std::span<const uint8_t> file);

}  // namespace tonvar
