/*
 * Builds the description of each window program on the first call and returns the same constant
 * object from then on, so references to it stay valid until the program's static objects are
 * destroyed.
 */
#include "common/ui/window_programs.h"

namespace tonvar::ui {

const WindowProgram& TrackerProgram() {
  static const WindowProgram program = {
      {.name = "tonvar-tracker",
       .summary =
           "Tonvar Tracker composes one-bit songs: patterns of 64 rows in 4 channels of bit-text\n"
           "samples, previewed as a looped pulse WAV (Kobsnd.wav) and compiled to Kobtap.bin.",
       .synopses = {"[MODULE] [-h|--help] [--version]"},
       .options = {kVersionOption},
       .operands = {{"MODULE", "module (*.tnv) to open once the window is up"}}},
      {"samples"},
  };
  return program;
}

// No operands are listed, so ReadStartRequest refuses a plain argument for this program, where the
// tracker takes one.
const WindowProgram& FinderProgram() {
  static const WindowProgram program = {
      {.name = "tonvar-notefinder",
       .summary =
           "The Tonvar note finder searches the analysis database of 2538 bit loops (freqs/, "
           "fft/)\nfor base frequencies at which chosen semitones all have in-tune loops.",
       .synopses = {"[-h|--help] [--version]"},
       .options = {kVersionOption}},
      {"freqs", "fft"},
  };
  return program;
}

}  // namespace tonvar::ui
