// SPDX-License-Identifier: GPL-3.0-or-later
// The preview WAV both programs write and play: 16-bit mono PCM at 44100 Hz behind a fixed
// 44-byte header. The header is declared once here, for the writer and for the reader.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace tonvar {

inline constexpr const char* kPreviewFileName = "Kobsnd.wav";

constexpr int kWavHeaderSize = 44;

// The header of a preview holding dataBytes of sound. A writer puts it first with placeholder
// sizes and again, with the real ones, when it closes the file.
std::vector<uint8_t> PreviewWavHeader(uint32_t dataBytes);
constexpr uint32_t kPlaceholderDataBytes = 1764000;  // 20 s of sound

// The sample bytes of a RIFF/WAVE file holding 16-bit PCM, mono, 44100 Hz, as a view into
// file; nothing for any other file. A data chunk that claims more bytes than the file holds is
// cut to what is there, and an odd trailing byte is dropped so that the sound stays whole
// samples.
std::optional<std::span<const uint8_t>> PreviewPcm(std::span<const uint8_t> file);
// The 16-bit samples of a preview file's sound; none when the file is no preview.
std::vector<int16_t> PreviewSamples(std::span<const uint8_t> file);

}  // namespace tonvar
