// SPDX-License-Identifier: GPL-3.0-or-later
// tonvar bank: the sample bank with the pitch of every loop, as a table or as tab-separated
// lines for scripts.
#include <charconv>
#include <ostream>
#include <string>

#include "cli/commands.h"
#include "cli/standard_streams.h"
#include "pulse/loop_pitch.h"
#include "tracker/song/sample_bank.h"

namespace tonvar::cli {

namespace {

constexpr const char* kNone = "-";

// Three decimals, as printf's %.3f rounds them, but always with '.' so that scripts read the
// lines in any locale.
std::string ThreeDecimals(double value) {
  char text[64];
  const auto [end, ec] =
      std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 3);
  return std::string(text, end);
}

std::string SignedCents(int cents) {
  std::string text = cents < 0 ? "" : "+";
  return text.append(std::to_string(cents));
}

struct SampleLine {
  std::string number, bits, loop, hz, note, cents, strongest;
};

std::string StrongestText(const LoopPitch& pitch) {
  if (!pitch.strongest) return "none";
  const StrongestHarmonic& h = *pitch.strongest;
  std::string text = "h";
  return text.append(std::to_string(h.number))
      .append(" ")
      .append(ThreeDecimals(h.hz))
      .append(" Hz, amplitude ")
      .append(ThreeDecimals(h.amp));
}

SampleLine LineOf(const SampleBank& bank, int index, const TimingProfile& timing) {
  const SmpRec& sample = bank[index];
  SampleLine line{std::to_string(index),
                  std::to_string(sample.Data.size()),
                  std::to_string(sample.Loop),
                  kNone,
                  kNone,
                  kNone,
                  kNone};
  if (const auto pitch = PitchOfLoop(sample.Data, sample.Loop, timing)) {
    line.hz = ThreeDecimals(pitch->hz);
    line.note = pitch->note.name;
    line.cents = SignedCents(pitch->note.cents);
    line.strongest = StrongestText(*pitch);
  }
  return line;
}

void PrintTabSeparated(std::ostream& out, const SampleLine& line) {
  out << line.number << '\t' << line.bits << '\t' << line.loop << '\t' << line.hz << '\t'
      << line.note << '\t' << line.cents << '\n';
}

std::string RightAligned(const std::string& text, size_t width) {
  return std::string(width > text.size() ? width - text.size() : 0, ' ') + text;
}

std::string LeftAligned(const std::string& text, size_t width) {
  return text + std::string(width > text.size() ? width - text.size() : 0, ' ');
}

// Widths fit the header and the longest value a bank can hold (a loop of five digits and a
// sign, a pitch below 1000 Hz).
void PrintTableLine(std::ostream& out, const SampleLine& line) {
  out << RightAligned(line.number, 6) << RightAligned(line.bits, 6) << RightAligned(line.loop, 8)
      << RightAligned(line.hz, 10) << "  " << LeftAligned(line.note, 5)
      << RightAligned(line.cents, 5) << "  " << line.strongest << '\n';
}

}  // namespace

int RunBank(const CommandLine& line, std::ostream& out, std::ostream&) {
  if (!line.Operands().empty()) throw UsageError("bank takes no positional arguments");
  SampleBank bank;
  const TimingProfile& timing = TimingOption(line);
  const std::filesystem::path bankPath = SamplesPath(line);
  RefuseOutputsOverInputs({CheckedFile(kStandardStream)}, {bankPath});
  LoadSamples(bank, bankPath);
  const bool tabSeparated = line.Has("--tsv");
  if (!tabSeparated)
    PrintTableLine(out, {"sample", "bits", "loop", "Hz", "note", "cents", "strongest harmonic"});
  for (int index = 0; index < kSampleCount; ++index) {
    const SampleLine sampleLine = LineOf(bank, index, timing);
    if (tabSeparated) {
      PrintTabSeparated(out, sampleLine);
    } else {
      PrintTableLine(out, sampleLine);
    }
  }
  return 0;
}

}  // namespace tonvar::cli
