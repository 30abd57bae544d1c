// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/commands.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <ostream>

#include "cli/standard_streams.h"
#include "common/errors.h"
#include "tracker/song/sample_bank.h"

namespace tonvar::cli {

namespace {

// Options that several commands take, in the same sense.
constexpr OptionSpec kWav{"--wav", "PATH", "preview WAV to write"};
// Of the commands in this table, render, audition, bank and import-midi share this entry.
// SamplesPath does the looking that the text speaks of, so the wording has to keep pace with it.
constexpr OptionSpec kSamples{"--samples", "PATH",
                              "sample bank to read (default samples, looked for)"};
// The folder named is the parent of freqs/ and fft/, not either of the two. DatabasePath returns
// it as given and takes a folder as found only when it holds both.
constexpr OptionSpec kDatabase{"--db", "DIR",
                               "folder holding freqs/ and fft/ (default: looked for)"};
constexpr OptionSpec kMaxPeaks{"--max-peaks", "M", "peaks that count per loop, 1..3 (default 2)"};
// RefuseBadSettings checks this value and FindBases or ListBase then receives it as text. It does
// not pass through DecimalOption, which takes '.' in any locale, so the two kinds of decimal
// option follow different rules.
constexpr OptionSpec kFilter{"--filter", "F",
                             "tolerance factor, above 0 (default 1,7 or 1.7 by locale)"};
constexpr OptionSpec kVerbose{"-v", "", "report what was written on stderr"};
// import-midi declares its own --timing entry, because there the timing decides which loop pitches
// count and not how a preview sounds. TimingOption reads the value in both cases.
constexpr OptionSpec kTiming{"--timing", "T",
                             "preview (the default) or 48k (the 48K machine's tape timing)"};

// Both the overview and each command's help print this note. It must end in a newline, since
// OverviewHelp puts the exit codes straight after it. The folders are written out here by hand,
// while the search itself uses DefaultDataPlaces, so a change to one calls for a change to the
// other.
constexpr const char* kFolderNote =
    "Files are read and written relative to the current folder unless an option names them.\n"
    "The sample bank and the analysis database, unless named, are looked for in the current\n"
    "folder, then in $XDG_DATA_HOME/tonvar, then in $XDG_DATA_DIRS/tonvar (/usr/share/tonvar).\n"
    "A MODULE, a MIDI FILE or an output file named - is standard input or standard output.\n";

// Cuts the name after its first space: in "tonvar render" the space is at 6, so the word starts at
// 7 and is "render". A name without a space comes back whole, because npos + 1 wraps to 0.
std::string_view CommandWord(const CommandSpec& spec) {
  return spec.name.substr(spec.name.find(' ') + 1);
}

// The word must match exactly, in case and in length, so an abbreviation such as "rend" finds
// nothing. The pointer leads into the static table of TonvarCommands and stays valid for the whole
// run. An unknown word gives nullptr, which RunTonvar turns into a usage error.
const Command* FindCommand(std::string_view word) {
  const std::vector<Command>& commands = TonvarCommands();
  auto it = std::find_if(commands.begin(), commands.end(),
                         [&](const Command& command) { return CommandWord(command.spec) == word; });
  return it == commands.end() ? nullptr : &*it;
}

// The usage lines of every command, printed after a usage error.
std::string UsageText() {
  std::string text = "usage:\n";
  // A command takes one line for each synopsis, so render fills four lines and list two. The lines
  // keep the order of the table.
  for (const Command& command : TonvarCommands())
    for (std::string_view synopsis : command.spec.synopses)
      text.append("  ").append(UsageLine(command.spec, synopsis)).append("\n");
  return text;
}

// The text is put together from the command tables, so a new command shows up here without further
// work. Only the folder note and the exit codes are fixed text.
std::string OverviewHelp() {
  const CommandSpec& program = TonvarProgram();
  std::string text =
      std::string(program.name) + ": " + std::string(program.summary) + "\n\n" + UsageText();
  // The program's own forms, such as "help COMMAND", continue the list that UsageText began under
  // "usage:". This works because UsageText ends with a newline and adds no blank line.
  for (std::string_view synopsis : program.synopses)
    text.append("  ").append(UsageLine(program, synopsis)).append("\n");
  text += "\ncommands:\n";
  for (const Command& command : TonvarCommands()) {
    std::string summary(command.spec.summary);
    // Indents the later lines of a summary to match the first, which gets its six spaces below.
    // Each search resumes just after the newline found, and the inserted spaces hold no newline,
    // so the loop moves forward and ends.
    for (size_t at = summary.find('\n'); at != std::string::npos; at = summary.find('\n', at + 1))
      summary.insert(at + 1, "      ");
    text.append("  ")
        .append(CommandWord(command.spec))
        .append("\n      ")
        .append(summary)
        .append("\n");
  }
  // The std::string is needed: a literal and kFolderNote are both plain character pointers, which
  // cannot be added to each other.
  text += std::string("\n") + kFolderNote +
          "Exit codes: 0 done, 1 the operation failed (its message first on stderr), 2 usage "
          "error.\n";
  return text;
}

}  // namespace

// The result is a reference to a shared profile, the preview's when the option is absent.
const TimingProfile& TimingOption(const CommandLine& line) {
  const std::optional<std::string> name = line.Value("--timing");
  if (!name) return kPreviewTiming;
  // TimingNamed gives a null pointer for a name it does not know, and only then is the error
  // message built.
  if (const TimingProfile* timing = TimingNamed(*name)) return *timing;
  std::string names;
  // The accepted names come from the profile table, so the message follows it when a profile is
  // added. The first name goes in bare and the later ones after " or ", so profiles a and b read
  // "a or b".
  for (const TimingProfile* timing : TimingProfiles())
    names.append(names.empty() ? "" : " or ").append(timing->name);
  throw UsageError("--timing takes " + names + ", not " + QuoteForMessage(*name));
}

// The folder of the running executable is one input to the search, and on Linux the link
// /proc/self/exe names that file. The error_code form keeps a failed read from throwing; an empty
// path is passed on instead. The places are worked out afresh on each call.
DataPlaces ProgramDataPlaces() {
  std::error_code ec;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
  return DefaultDataPlaces(ec ? std::filesystem::path() : program.parent_path());
}

std::filesystem::path SamplesPath(const CommandLine& line) {
  // A path the user names is returned unchecked. If no file is there, the search below does not
  // step in, so a mistyped name cannot silently pick another bank.
  if (auto named = line.Value("--samples")) return *named;
  const DataPlaces places = ProgramDataPlaces();
  // Find returns the folder that holds the file, not the file itself, and an empty path when no
  // place has it.
  const std::filesystem::path found = places.Find({kSamplesFileName});
  // The current folder's bank keeps its bare name, as messages name it.
  if (found.empty() || found == places.current) return kSamplesFileName;
  return found / kSamplesFileName;
}

// Checks only that the text is one finite number. Any range is up to the caller, as TuningOption
// does for its cents.
double DecimalOption(const CommandLine& line, std::string_view option, double fallback) {
  const std::optional<std::string> text = line.Value(option);
  if (!text) return fallback;
  std::string_view digits = *text;
  // std::from_chars accepts a leading '-' but not a '+', so one '+' is taken off first: "+1.5" is
  // read as 1.5, while "++1" is refused.
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  double value = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // The number must use up the whole text: "1,5" stops at the comma after 1 and is refused. A
  // value too large for a double sets ec, and the finite test is needed because from_chars also
  // reads "inf" and "nan".
  if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size() ||
      !std::isfinite(value))
    throw UsageError(std::string(option) + " takes a number such as 2 or 1.5, not " +
                     QuoteForMessage(*text));
  return value;
}

// Kept apart from TonvarCommands because these forms have no routine to run: RunTonvar answers
// them itself before or instead of calling a command.
const CommandSpec& TonvarProgram() {
  static const CommandSpec program = {
      .name = "tonvar",
      .summary = "the one-bit music engine of the tracker and the note finder, without a window.",
      .synopses = {"help COMMAND", "COMMAND --help", "--help | --version"},
      .options = {kVersionOption},
  };
  return program;
}

// Each entry pairs a description with the routine that runs it. RunTonvar reads the arguments
// against the same description that the help prints, so an option must be declared here as well as
// read in its Run routine.
const std::vector<Command>& TonvarCommands() {
  // Built once, on the first call, and never changed, so pointers and references into it stay
  // good. Names keep the form "tonvar WORD" with a different word for each entry, since
  // FindCommand compares the word and returns the first match. A newline inside a summary is a
  // line break that OverviewHelp indents.
  static const std::vector<Command> commands = {
      {{.name = "tonvar render",
        .summary =
            "Plays the order list of MODULE from entry N to its end (as the tracker's \"play\" "
            "and\n"
            "\"make\" do), or pattern P alone (as \"Play pattern\" does), into the preview WAV, "
            "the\n"
            "compiled binary and the tape images: a TZX that emulators play, a TAP that loads "
            "and\n"
            "plays on a 48K machine by itself, and that TAP's tape signal as a WAV. With no "
            "output\n"
            "named the preview goes to Kobsnd.wav. A song too long for the TAP's memory is "
            "refused\n"
            "before anything is written.\n"
            "--audio writes the song to share: the same pulses at a level that peaks at -1 "
            "dBFS,\n"
            "played N times and faded out, as FLAC for a .flac name and as WAV otherwise. "
            "--stems\n"
            "writes one such file per channel, each channel alone on the song's rows: every "
            "stem\n"
            "lasts as long as the song and starts each row on its sample. One-bit channels mix "
            "by\n"
            "exclusive-or, so the stems do not add up to the song.",
        .synopses = {"MODULE [--from] [--wav] [--bin] [--tzx] [--tap] [--tape-wav] [--samples] "
                     "[--timing] [-v]",
                     "MODULE --pattern [--wav] [--bin] [--tzx] [--tap] [--tape-wav] [--samples] "
                     "[--timing] [-v]",
                     "MODULE --audio [--loops] [--fade] [--from] [--samples] [--timing] [-v]",
                     "MODULE --stems [--loops] [--fade] [--from] [--samples] [--timing] [-v]"},
        .options = {{"--from", "N", "first order-list entry to play (default 0)"},
                    {"--pattern", "P", "render pattern P alone"},
                    kWav,
                    {"--bin", "PATH", "compiled binary to write"},
                    {"--tzx", "PATH", "TZX tape image to write, for emulators"},
                    {"--tap", "PATH", "TAP tape image to write: loader, player and song"},
                    {"--tape-wav", "PATH", "the TAP's tape signal to write as a WAV"},
                    {"--audio", "PATH", "the song to share, FLAC for a .flac name, else WAV"},
                    {"--stems", "DIR",
                     "one audio file per channel, played alone: MODULE-channel1.wav..4"},
                    {"--loops", "N",
                     "times the song plays in --audio and --stems, 1..100 "
                     "(default 1)"},
                    {"--fade", "SECONDS",
                     "after the last loop, play on for this long fading out, 0..60 (default 0)"},
                    kSamples,
                    kTiming,
                    kVerbose}},
       RunRender},
      {{.name = "tonvar audition",
        .summary = "Renders sample S (0..47) alone, as a press on the tracker's palette does.",
        .synopses = {"S [--wav] [--samples] [--tempo] [--timing] [-v]"},
        .options =
            {kWav, kSamples, {"--tempo", "T", "tempo 0..100 (default 0)"}, kTiming, kVerbose}},
       RunAudition},
      {{.name = "tonvar analyze",
        .summary =
            "Writes the note finder's analysis database: DIR/freqs/1..2538 and DIR/fft/1..2538.",
        .synopses = {"[--out] [-v]"},
        .options = {{"--out", "DIR", "folder to write freqs/ and fft/ into (default .)"},
                    kVerbose}},
       RunAnalyze},
      {{.name = "tonvar find",
        .summary = "Prints the base frequencies at which every named note has a matching loop.",
        .synopses = {"[--db] [--notes] [--max-peaks] [--filter]"},
        .options = {kDatabase,
                    {"--notes", "LIST", "notes that must all match, e.g. C1,E1,G1"},
                    kMaxPeaks,
                    kFilter}},
       RunFind},
      {{.name = "tonvar list",
        .summary =
            "Prints the notes of base frequency BASE with their matching loops, or every loop.",
        .synopses = {"BASE [--db] [--max-peaks] [--filter]", "--all [--db]"},
        .options = {kDatabase, kMaxPeaks, kFilter, {"--all", "", "list every loop"}}},
       RunList},
      {{.name = "tonvar make-bank",
        .summary = "Builds the tuned sample bank from the analysis database (-v prints its table).",
        .synopses = {"[--db] [--out] [-v]"},
        .options = {kDatabase,
                    {"--out", "PATH", "bank file to write (default ./samples)"},
                    kVerbose}},
       RunMakeBank},
      {{.name = "tonvar bank",
        .summary =
            "Lists the 48 samples with the pitch of each loop at the timing, its nearest note and\n"
            "the error in cents, and its strongest harmonic; --tsv prints tab-separated lines "
            "for\n"
            "scripts.",
        .synopses = {"[--samples] [--tsv] [--timing]"},
        .options = {kSamples,
                    kTiming,
                    {"--tsv", "", "tab-separated lines: number, bits, loop, Hz, note, cents"}}},
       RunBank},
      {{.name = "tonvar import-midi",
        .summary =
            "Turns a Standard MIDI File (format 0 or 1) into a module: each note starts at the "
            "row\n"
            "nearest its start and is played by the bank's sample whose loop is nearest in "
            "cents;\n"
            "four notes at once go to channels 1-4 and a fifth is dropped; the drum channel 10 "
            "is\n"
            "left out unless its track is listed. Patterns of 64 rows follow one another in the "
            "order\n"
            "list. The report on stdout gives the notes imported and dropped, the rows per beat, "
            "the\n"
            "tempo, the transposition and, for each key, the sample and its error in cents. A "
            "damaged\n"
            "file is refused with the byte where the damage lies, and nothing is written.",
        .synopses = {"FILE --out [--samples] [--timing] [--rows-per-beat] [--transpose] "
                     "[--tuning] [--tracks] [--tsv]"},
        .options =
            {{"--out", "SONG.tnv",
              "module to write (-: standard output, the report then on stderr)"},
             kSamples,
             {"--timing", "T", "the timing whose loop pitches count: preview (default) or 48k"},
             {"--rows-per-beat", "N",
              "rows a beat, 1..64 (default: the first of 2, 4, 8, 16 whose rows the tempo bar "
              "holds at the file's first tempo)"},
             {"--transpose", "SEMITONES",
              "move every note (default: the whole octaves that put the most notes within the "
              "bank's notes)"},
             {"--tuning", "CENTS",
              "the bank's tuning, an offset from A4 = 440 Hz (default 0); fit: the offset "
              "that puts the bank's loops nearest to semitones"},
             {"--tracks", "LIST",
              "the file's tracks to import, counted from 1, e.g. 2,3 (default: all, without the "
              "drum channel)"},
             {"--tsv", "", "tab-separated report lines for scripts"}},
        .operands = {{"FILE", "the Standard MIDI File (.mid) to read"}}},
       RunImportMidi},
  };
  return commands;
}

// The arguments start with the command word, without the program's name. Exceptions derived from
// std::exception are turned into a message on err and an exit code here, so the Run routines
// simply throw.
int RunTonvar(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  try {
    if (args.empty()) throw UsageError("no command given");
    // "help" alone is "--help"; "help COMMAND" is "COMMAND --help".
    const bool help = args[0] == "help";
    // These words count only when they stand alone. "--help render" goes on to FindCommand, which
    // knows no such command, and ends as a usage error.
    if (args.size() == 1 && (help || args[0] == "--help" || args[0] == "-h")) {
      out << OverviewHelp();
      CheckWritten(out);
      return 0;
    }
    if (args.size() == 1 && args[0] == "--version") {
      out << VersionText(TonvarProgram().name);
      CheckWritten(out);
      return 0;
    }
    // A lone "help" has already returned above, so there are at least two arguments here when help
    // is set, and args[1] exists.
    if (help && args.size() > 2) throw UsageError("help takes one COMMAND");
    const std::string& word = help ? args[1] : args[0];
    const Command* command = FindCommand(word);
    if (!command) throw UsageError("unknown command " + QuoteForMessage(word));
    // "help render" is read as if "render --help" had been typed, so both forms take the same path
    // and print the same text.
    const CommandLine line(command->spec,
                           help ? std::vector<std::string>{"--help"}
                                : std::vector<std::string>(args.begin() + 1, args.end()));
    // Help is answered before RefuseUnknown is called, and the command does not run.
    if (line.HelpAsked()) {
      out << HelpText(command->spec, kFolderNote);
      CheckWritten(out);
      return 0;
    }
    line.RefuseUnknown();
    // The command's code is held back until the output has been checked, so output that fails to
    // arrive is not reported as success.
    const int code = command->run(line, out, err);
    CheckWritten(out);
    return code;
  } catch (const UsageError& e) {
    // Handlers are tried from top to bottom, so the one for std::exception has to stay last. Only
    // a usage error gets the program's name in front and the usage lines after it.
    err << "tonvar: " << e.what() << "\n" << UsageText();
    return kExitUsage;
  } catch (const Error& e) {
    // A stream in a failed state ignores flush, so its state is cleared first. The flush then
    // sends out what the command had already printed, such as the lines PrintLinesOf saves, before
    // the message appears on err.
    out.clear();
    out.flush();
    err << e.what() << "\n";
    if (!e.detail().empty()) err << e.detail() << "\n";
    return kExitFailure;
  } catch (const std::exception& e) {
    // Takes what the handlers above do not, such as std::bad_alloc. It has no detail to print but
    // ends with the same exit code.
    out.flush();
    err << e.what() << "\n";
    return kExitFailure;
  }
}

}  // namespace tonvar::cli
