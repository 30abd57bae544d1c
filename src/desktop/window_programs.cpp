// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/window_programs.h"

#include <algorithm>

namespace tonvar::ui {

namespace {

// The options of QGuiApplication and QApplication in Qt 6, without their dash; Qt takes them
// with one dash or two.
constexpr std::string_view kToolkitValueOptions[] = {"platform",
                                                     "platformpluginpath",
                                                     "platformtheme",
                                                     "plugin",
                                                     "qwindowgeometry",
                                                     "geometry",
                                                     "qwindowtitle",
                                                     "title",
                                                     "qwindowicon",
                                                     "icon",
                                                     "session",
                                                     "display",
                                                     "name",
                                                     "style",
                                                     "stylesheet",
                                                     "qmljsdebugger"};
// Options without a value. They are compared as whole words, so "--sync" is dropped but "--sync=1"
// is kept and left for the program's own check.
constexpr std::string_view kToolkitFlags[] = {"reverse", "testability", "nograb",
                                              "dograb",  "widgetcount", "sync"};

// Taking the array by reference lets N be deduced, so one search serves both tables whatever their
// lengths. Only an exact, case-sensitive match counts.
template <size_t N>
bool Among(const std::string_view (&names)[N], std::string_view name) {
  return std::find(std::begin(names), std::end(names), name) != std::end(names);
}

}  // namespace

// Walks the words once, copying those to keep in their order. An option of Qt's is left out
// together with its value, whether that is joined by '=' or is the next word.
std::vector<std::string> WithoutToolkitOptions(const std::vector<std::string>& args) {
  std::vector<std::string> kept;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // The "--" itself is copied too, so the command line parsed afterwards still sees where the
    // options end.
    if (arg == "--") {
      kept.insert(kept.end(), args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
      break;
    }
    std::string_view name = arg;
    // Plain words, the empty word and a lone "-" are not options and are kept.
    if (name.size() < 2 || name[0] != '-') {
      kept.push_back(arg);
      continue;
    }
    // At most two dashes go: "---style" leaves "-style", which matches no table entry, so the word
    // is kept.
    name.remove_prefix(name.substr(0, 2) == "--" ? 2 : 1);
    const size_t equals = name.find('=');
    // For "style=fusion" equals is 5 and "style" is looked up; without '=' it is npos, and substr
    // then yields the whole name.
    if (Among(kToolkitValueOptions, name.substr(0, equals))) {
      // In "-platform offscreen a.tnv" this steps over "offscreen" and keeps a.tnv. If the option
      // is the last word, the index merely passes the end and the loop stops.
      if (equals == std::string_view::npos) ++i;  // its value is the next word
    } else if (!Among(kToolkitFlags, name)) {
      // Pushes the original word, dashes included, so that a later refusal can quote it as typed.
      kept.push_back(arg);
    }
  }
  return kept;
}

// Built on the first call and kept until the program ends, so the reference may be held. The
// unnamed initialisers follow the order of WindowProgram's fields: command, needs, copied,
// needsName. The single operand is what lets ModuleOf accept a module.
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
      {"samples", "demo.tnv", "first.tnv"},
      "The sample bank \"samples\"",
  };
  return program;
}

// With no operands declared, any plain word on the command line is a usage error; the empty braces
// are the copied list.
const WindowProgram& FinderProgram() {
  static const WindowProgram program = {
      {.name = "tonvar-notefinder",
       .summary =
           "The Tonvar note finder searches the analysis database of 2538 bit loops (freqs/, "
           "fft/)\nfor base frequencies at which chosen semitones all have in-tune loops.",
       .synopses = {"[-h|--help] [--version]"},
       .options = {kVersionOption}},
      {"freqs", "fft"},
      {},
      "The analysis database (freqs and fft)",
  };
  return program;
}

}  // namespace tonvar::ui
