// SPDX-License-Identifier: GPL-3.0-or-later
// The tracker's document without a window: every edit one undo step that undoes and redoes,
// the place each step puts the musician back to, digits typed into one cell, load and save,
// the title, the question before changes are lost, a bank file that cannot be written, and
// what a view of the order list is told.
#include "tracker/document/tracker_document.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "common/errors.h"
#include "support/midi_bytes.h"
#include "support/temp_dir.h"
#include "tracker/song/module_file.h"

namespace tonvar {
namespace {

using testing::ReadText;
using testing::TempDir;
using testing::WriteBytes;

// 48 samples; sample 5 is 1100. Only 4 and 6 loop a tone, 6 the lower one.
std::string BankText() {
  std::string text;
  for (int i = 0; i < kSampleCount; ++i)
    text += (i == 5   ? "1100"
             : i == 0 ? "0"
             : i == 4 ? "10,0"
             : i == 6 ? "1100,0"
                      : "10") +
            std::string("\r\n");
  return text;
}

constexpr EditPlace kPlace{2, {1, 7}};

// A document over a fresh folder with a bank, and a song with a little in pattern 2.
struct Document {
  Document() {
    WriteBytes(kSamplesFileName, BankText());
    doc.NeedBank();
    for (int row = 0; row < kRowsPerPattern; row += 3)
      doc.State().song.patterns.Cell(2, 1, row) = 4;
    doc.State().song.orderList = {3, 5, 7, 9};
  }
  TempDir dir;
  TrackerDocument doc;
};

// What an edit may change: the user's patterns, the order list, the tempo, the bank and its file.
struct Snapshot {
  std::vector<uint8_t> cells;
  std::vector<int> order;
  int tempo = 0;
  std::string bank;
  std::string bankFile;

  static Snapshot Of(const TrackerDocument& doc) {
    const auto& bytes = doc.Song().patterns.Bytes();
    return {{bytes.begin(), bytes.begin() + kAuditionPattern * PatternStore::kPatternBytes},
            doc.Song().orderList,
            doc.Song().tempo,
            FormatSamples(doc.Bank()),
            ReadText(kSamplesFileName)};
  }
  bool operator==(const Snapshot&) const = default;
};

std::string Differs(const Snapshot& a, const Snapshot& b) {
  std::string parts;
  if (a.cells != b.cells) parts += " cells";
  if (a.order != b.order) parts += " order list";
  if (a.tempo != b.tempo) parts += " tempo";
  if (a.bank != b.bank) parts += " bank";
  if (a.bankFile != b.bankFile) parts += " bank file";
  return parts.empty() ? "nothing differs" : "differs in" + parts;
}

struct EditCase {
  const char* name;
  std::function<void(TrackerDocument&)> edit;
  friend void PrintTo(const EditCase& c, std::ostream* out) { *out << c.name; }
};

PatternClipboard ChannelOf(const TrackerDocument& doc, int pattern, int block) {
  PatternClipboard clipboard{};
  CopyChannel(doc.Song().patterns, clipboard, pattern, block);
  return clipboard;
}

const EditCase kEdits[] = {
    {"paint stroke",
     [](TrackerDocument& doc) {
       const PatternCells before = PatternCellsOf(doc.Song().patterns, 2);
       doc.PaintCells({2, 2, 12, 1}, 7);
       doc.PaintCells({2, 2, 30, 30}, 7);
       doc.CommitPatternEdit(before, kPlace, kPlace);
     }},
    {"erase stroke",
     [](TrackerDocument& doc) {
       const PatternCells before = PatternCellsOf(doc.Song().patterns, 2);
       doc.PaintCells({2, 1, 0, 9}, 0);
       doc.CommitPatternEdit(before, kPlace, kPlace);
     }},
    {"paste channel",
     [](TrackerDocument& doc) { doc.PasteChannel(ChannelOf(doc, 2, 1), 3, kPlace); }},
    {"paste pattern",
     [](TrackerDocument& doc) {
       doc.PastePattern(PatternCellsOf(doc.Song().patterns, 2), {3, {0, 0}});
     }},
    {"clear pattern", [](TrackerDocument& doc) { doc.ClearPattern(kPlace); }},
    {"write cell",
     [](TrackerDocument& doc) {
       doc.WriteCell(kPlace, 9, {2, {1, 8}});
     }},
    {"typed number",
     [](TrackerDocument& doc) {
       doc.WriteCell(kPlace, 1, kPlace, Typing::kFirstDigit);
       doc.WriteCell(kPlace, 12, kPlace, Typing::kFurtherDigit);
     }},
    {"add", [](TrackerDocument& doc) { doc.AddEntry(1, 2); }},
    {"delete", [](TrackerDocument& doc) { doc.DeleteEntry(2); }},
    {"order drag",
     [](TrackerDocument& doc) {
       doc.MoveEntry(0, 2);
       doc.MoveEntry(2, 3);
       doc.CommitEntryMove(0, 3);
     }},
    {"tempo drag",
     [](TrackerDocument& doc) {
       const int before = doc.SetTempo(10);
       doc.SetTempo(40);
       doc.SetTempo(25);
       doc.CommitTempo(before);
     }},
    {"stored sample",
     [](TrackerDocument& doc) {
       doc.StoreSample(5, {"1010", 1});
     }},
    {"paste block",
     [](TrackerDocument& doc) {
       doc.PasteBlock(CopyBlock(doc.Song().patterns, 2, {1, 1, 0, 9}), {2, {3, 60}});
     }},
    {"clear block",
     [](TrackerDocument& doc) {
       doc.ClearBlock({0, 3, 0, 3}, kPlace);
     }},
    {"cut block",
     [](TrackerDocument& doc) {
       BlockClip clip;
       doc.CutBlock({1, 2, 3, 3}, clip, kPlace);
     }},
    // Sample 4 loops "10", higher than sample 6's "1100": down one step it becomes 6.
    {"transpose block",
     [](TrackerDocument& doc) {
       doc.TransposeBlock({0, 3, 0, 63}, -1, kPreviewTiming, kPlace);
     }},
};

class EveryEdit : public ::testing::TestWithParam<EditCase> {};

TEST_P(EveryEdit, IsOneStepThatUndoesAndRedoes) {
  Document d;
  const Snapshot before = Snapshot::Of(d.doc);
  GetParam().edit(d.doc);
  const Snapshot after = Snapshot::Of(d.doc);
  ASSERT_NE(after, before) << "the edit changed nothing";
  EXPECT_EQ(d.doc.History().Size(), 1u);

  // Redo and undo set whole states: a second one with nothing left to take changes nothing.
  const std::pair<void (TrackerDocument::*)(), const Snapshot*> steps[] = {
      {&TrackerDocument::Undo, &before}, {&TrackerDocument::Undo, &before},
      {&TrackerDocument::Redo, &after},  {&TrackerDocument::Redo, &after},
      {&TrackerDocument::Undo, &before}, {&TrackerDocument::Redo, &after},
  };
  for (size_t i = 0; i < std::size(steps); ++i) {
    (d.doc.*steps[i].first)();
    const Snapshot now = Snapshot::Of(d.doc);
    EXPECT_EQ(now, *steps[i].second)
        << "after step " << i << ": " << Differs(now, *steps[i].second);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, EveryEdit, ::testing::ValuesIn(kEdits), [](const auto& info) {
  std::string name = info.param.name;
  for (char& c : name)
    if (c == ' ') c = '_';
  return name;
});

}  // namespace

void PrintTo(const DocumentChange& change, std::ostream* out) {
  const char* names[] = {"cells", "order list", "tempo", "sample", "bank", "song", "title"};
  *out << names[static_cast<int>(change.what)];
  const CellArea& a = change.area;
  if (change.what == DocumentChange::What::kCells)
    *out << " of pattern " << a.pattern << ", channels " << a.firstChannel << ".." << a.lastChannel
         << ", rows " << a.firstRow << ".." << a.lastRow;
  if (change.what == DocumentChange::What::kSample) *out << " " << change.sample;
}

namespace {

// A copy of the document kept up to date from its change reports alone, as a view or the sound
// keeps one: what the reports leave out, it misses.
struct Mirror : DocumentObserver {
  explicit Mirror(TrackerDocument& doc) : doc(doc), song(doc.Song()), bank(doc.Bank()) {
    doc.AddObserver(this);
  }
  ~Mirror() override { doc.RemoveObserver(this); }
  void DocumentChanged(const DocumentChange& change) override {
    heard.push_back(change);
    using What = DocumentChange::What;
    switch (change.what) {
      case What::kCells:
        for (int channel = change.area.firstChannel; channel <= change.area.lastChannel; ++channel)
          for (int row = change.area.firstRow; row <= change.area.lastRow; ++row)
            song.patterns.Cell(change.area.pattern, channel, row) =
                doc.Song().patterns.Cell(change.area.pattern, channel, row);
        break;
      case What::kOrderList:
        song.orderList = doc.Song().orderList;
        break;
      case What::kTempo:
        song.tempo = doc.Song().tempo;
        break;
      case What::kSample:
        bank[change.sample] = doc.Bank()[change.sample];
        break;
      case What::kBank:
        bank = doc.Bank();
        break;
      case What::kSong:
        song = doc.Song();
        break;
      case What::kTitle:
        titles.push_back(doc.Title());
        break;
    }
  }
  bool Matches() const {
    return song.patterns.Bytes() == doc.Song().patterns.Bytes() &&
           song.orderList == doc.Song().orderList && song.tempo == doc.Song().tempo &&
           bank.samples == doc.Bank().samples;
  }
  TrackerDocument& doc;
  SongData song;
  SampleBank bank;
  std::vector<DocumentChange> heard;
  std::vector<std::string> titles;
};

TEST_P(EveryEdit, IsReportedSoThatACopyKeptFromTheReportsFollows) {
  Document d;
  d.doc.SaveAs("start.tnv");
  Mirror mirror(d.doc);
  const std::string startTitle = d.doc.Title();
  const std::function<void(TrackerDocument&)> steps[] = {GetParam().edit,
                                                         [](TrackerDocument& doc) { doc.Undo(); },
                                                         [](TrackerDocument& doc) { doc.Redo(); }};
  for (size_t i = 0; i < std::size(steps); ++i) {
    steps[i](d.doc);
    EXPECT_TRUE(mirror.Matches()) << "after step " << i;
    EXPECT_EQ(mirror.titles.empty() ? startTitle : mirror.titles.back(), d.doc.Title())
        << "after step " << i;
  }
}

// Each report names what changed and no more: the cells that differ, nothing for an edit that
// changes nothing, the whole song for a load, the title when the file or the saved state moves.
TEST(TrackerDocument, ReportsWhatEachChangeTouched) {
  using What = DocumentChange::What;
  const DocumentChange title{What::kTitle};
  const struct {
    const char* name;
    std::function<void(TrackerDocument&)> act;
    std::vector<DocumentChange> heard;
  } cases[] = {
      {"write a cell",
       [](TrackerDocument& doc) { doc.WriteCell(kPlace, 9, kPlace); },
       {{What::kCells, {2, 1, 1, 7, 7}}, title}},
      {"write what the cell holds",
       [](TrackerDocument& doc) {
         doc.WriteCell({2, {1, 3}}, 4, kPlace);
       },
       {}},
      // Only rows 3 and 6 of channel 1 hold anything in rows 1..8 of the block cleared.
      {"clear a block",
       [](TrackerDocument& doc) {
         doc.ClearBlock({0, 3, 1, 8}, kPlace);
       },
       {{What::kCells, {2, 1, 1, 3, 6}}, title}},
      {"paint a stroke",
       [](TrackerDocument& doc) {
         doc.PaintCells({2, 3, 10, 12}, 7);
         doc.PaintCells({2, 3, 12, 20}, 7);
       },
       {{What::kCells, {2, 3, 3, 10, 12}}, title, {What::kCells, {2, 3, 3, 13, 20}}}},
      {"add an entry",
       [](TrackerDocument& doc) { doc.AddEntry(-1, 4); },
       {{What::kOrderList}, title}},
      {"the tempo as it is", [](TrackerDocument& doc) { doc.SetTempo(0); }, {}},
      {"a tempo", [](TrackerDocument& doc) { doc.SetTempo(12); }, {{What::kTempo}, title}},
      // The title does not move: the bank is written at once.
      {"store a sample",
       [](TrackerDocument& doc) {
         doc.StoreSample(5, {"10", 0});
       },
       {{What::kSample, {}, 5}}},
      {"save", [](TrackerDocument& doc) { doc.SaveAs("song.tnv"); }, {title}},
      {"load",
       [](TrackerDocument& doc) {
         doc.SaveAs("song.tnv");
         doc.WriteCell(kPlace, 9, kPlace);
         doc.Load("song.tnv");
       },
       {title, {What::kCells, {2, 1, 1, 7, 7}}, title, {What::kSong}, title}},
      {"a new song", [](TrackerDocument& doc) { doc.NewSong(); }, {{What::kSong}, title}},
  };
  for (const auto& c : cases) {
    Document d;
    d.doc.SaveAs("start.tnv");
    Mirror mirror(d.doc);
    c.act(d.doc);
    EXPECT_EQ(mirror.heard, c.heard) << c.name;
    EXPECT_TRUE(mirror.Matches()) << c.name;
  }
}

// The bank: taken in from its file when another program changed it, and a store whose write
// fails still reported with the title that marks it unsaved.
TEST(TrackerDocument, ReportsTheBankAndAStoreThatCouldNotBeWritten) {
  using What = DocumentChange::What;
  Document d;
  d.doc.SaveAs("start.tnv");
  Mirror mirror(d.doc);
  std::string changed = BankText();
  changed.replace(changed.find("\r\n10\r\n"), 6, "\r\n111,1\r\n");
  WriteBytes(kSamplesFileName, changed);
  ASSERT_TRUE(d.doc.ReloadBank());
  EXPECT_EQ(mirror.heard, (std::vector<DocumentChange>{{What::kBank}}));

  mirror.heard.clear();
  std::filesystem::remove(kSamplesFileName);
  std::filesystem::create_directory(kSamplesFileName);
  EXPECT_THROW(d.doc.StoreSample(7, {"1", 0}), InOutError);
  EXPECT_EQ(mirror.heard, (std::vector<DocumentChange>{{What::kSample, {}, 7}, {What::kTitle}}));
  EXPECT_EQ(mirror.titles.back(), "Tonvar Tracker - start.tnv *");
  EXPECT_TRUE(mirror.Matches());
}

// Edits that leave everything as it was are no step: undo would seem to do nothing.
TEST(TrackerDocument, EditsThatChangeNothingAreNoStep) {
  const EditCase cases[] = {
      {"paste the pattern's own cells",
       [](TrackerDocument& doc) {
         doc.PastePattern(PatternCellsOf(doc.Song().patterns, 2), kPlace);
       }},
      {"clear an empty pattern",
       [](TrackerDocument& doc) {
         doc.ClearPattern({8, {}});
       }},
      {"write what the cell holds",
       [](TrackerDocument& doc) {
         doc.WriteCell({2, {1, 3}}, 4, kPlace);
       }},
      {"paste nothing copied", [](TrackerDocument& doc) { doc.PasteBlock(BlockClip{}, kPlace); }},
      {"clear an empty block",
       [](TrackerDocument& doc) {
         doc.ClearBlock({0, 3, 1, 2}, kPlace);
       }},
      {"transpose past the top of the scale",
       [](TrackerDocument& doc) {
         doc.TransposeBlock({0, 3, 0, 63}, +1, kPreviewTiming, kPlace);
       }},
      {"delete without a selection", [](TrackerDocument& doc) { doc.DeleteEntry(-1); }},
      {"drag back to the start",
       [](TrackerDocument& doc) {
         doc.MoveEntry(1, 3);
         doc.MoveEntry(3, 1);
         doc.CommitEntryMove(1, 1);
       }},
      {"tempo back where it was",
       [](TrackerDocument& doc) {
         const int before = doc.SetTempo(30);
         doc.SetTempo(0);
         doc.CommitTempo(before);
       }},
      {"sample stored as it was",
       [](TrackerDocument& doc) {
         doc.StoreSample(5, {"1100", 3});
       }},
  };
  for (const EditCase& c : cases) {
    Document d;
    const Snapshot before = Snapshot::Of(d.doc);
    c.edit(d.doc);
    EXPECT_EQ(Snapshot::Of(d.doc), before) << c.name;
    EXPECT_EQ(d.doc.History().Size(), 0u) << c.name;
  }
}

// Undo puts the cursor back where a step changed cells, redo where it ended; other steps
// have no place.
TEST(TrackerDocument, UndoAndRedoPutTheCursorBackWithTheCells) {
  Document d;
  const EditPlace written{4, {1, 7}};
  const EditPlace nextRow{4, {1, 8}};
  d.doc.WriteCell(written, 6, nextRow);
  d.doc.SetTempo(20);
  d.doc.CommitTempo(0);
  ASSERT_NE(d.doc.History().NextUndo(), nullptr);
  EXPECT_EQ(d.doc.UndoPlace(), std::nullopt);
  d.doc.Undo();
  EXPECT_EQ(d.doc.UndoPlace(), written);
  d.doc.Undo();
  EXPECT_EQ(d.doc.Song().patterns.Cell(4, 1, 7), 0);
  EXPECT_EQ(d.doc.History().NextUndo(), nullptr);
  EXPECT_EQ(d.doc.RedoPlace(), nextRow);
  d.doc.Redo();
  EXPECT_EQ(d.doc.Song().patterns.Cell(4, 1, 7), 6);
  ASSERT_NE(d.doc.History().NextRedo(), nullptr);
  EXPECT_EQ(d.doc.RedoPlace(), std::nullopt);
}

// "1" then "2" in one cell is 12 in one step; anything between starts a step of its own.
TEST(TrackerDocument, DigitsTypedIntoOneCellAreOneStep) {
  const struct {
    const char* between;
    std::function<EditPlace(TrackerDocument&)> act;  // returns where the second digit goes
    size_t steps;
  } cases[] = {
      {"nothing", [](TrackerDocument&) { return kPlace; }, 1},
      {"an undo and a redo",
       [](TrackerDocument& doc) {
         doc.Undo();
         doc.Redo();
         return kPlace;
       },
       2},
      {"another edit",
       [](TrackerDocument& doc) {
         doc.SetTempo(5);
         doc.CommitTempo(0);
         return kPlace;
       },
       3},
      {"another cell",
       [](TrackerDocument&) {
         return EditPlace{2, {1, 8}};
       },
       2},
  };
  for (const auto& c : cases) {
    Document d;
    d.doc.State().song.patterns.Cell(2, 1, 7) = 9;
    d.doc.WriteCell(kPlace, 1, kPlace, Typing::kFirstDigit);
    const EditPlace second = c.act(d.doc);
    d.doc.WriteCell(second, 12, second, Typing::kFurtherDigit);
    EXPECT_EQ(d.doc.History().Size(), c.steps) << c.between;
    d.doc.Undo();
    EXPECT_EQ(d.doc.Song().patterns.Cell(2, 1, 7), c.steps == 1 ? 9 : 1) << c.between;
  }
}

TEST(TrackerDocument, SavesAndLoadsTheModule) {
  TempDir dir;
  TrackerDocument doc;
  EXPECT_EQ(doc.Title(), "Tonvar Tracker - untitled");
  doc.AddEntry(-1, 6);
  doc.WriteCell(kPlace, 4, kPlace);
  EXPECT_EQ(doc.Title(), "Tonvar Tracker - untitled *");
  std::filesystem::create_directory("songs");
  doc.SaveAs("songs/demo.tnv");
  EXPECT_EQ(ReadText("songs/demo.tnv").size(), size_t{kModuleSize});
  EXPECT_EQ(doc.ModuleFile(), "songs/demo.tnv");
  EXPECT_EQ(doc.Title(), "Tonvar Tracker - demo.tnv");
  // What renders write into the song is no change.
  doc.State().song.patterns.Cell(kAuditionPattern, 0, 0) = 3;
  EXPECT_FALSE(doc.SongModified());

  doc.ClearPattern(kPlace);
  doc.SetTempo(12);
  EXPECT_TRUE(doc.SongModified());
  doc.Load("songs/demo.tnv");
  EXPECT_EQ(doc.Song().orderList, std::vector<int>{6});
  EXPECT_EQ(doc.Song().tempo, 0);
  EXPECT_EQ(doc.Song().patterns.Cell(2, 1, 7), 4);
  EXPECT_EQ(doc.History().Size(), 0u);
  EXPECT_EQ(doc.Title(), "Tonvar Tracker - demo.tnv");

  // A file that cannot be read leaves everything as it was.
  doc.ClearPattern(kPlace);
  WriteBytes("short.tnv", std::string(100, '\0'));
  const SongData song = doc.Song();
  EXPECT_THROW(doc.Load("short.tnv"), InOutError);
  EXPECT_EQ(doc.Song().patterns.Bytes(), song.patterns.Bytes());
  EXPECT_EQ(doc.Song().orderList, song.orderList);
  EXPECT_EQ(doc.History().Size(), 1u);
  EXPECT_EQ(doc.ModuleFile(), "songs/demo.tnv");
  EXPECT_EQ(doc.Title(), "Tonvar Tracker - demo.tnv *");
}

// Loads and saves by any way, the question before changes are lost included, tell the module's
// file; a failed one tells nothing.
TEST(TrackerDocument, TellsEachModuleFileLoadedOrSaved) {
  Document d;
  std::vector<std::filesystem::path> told;
  d.doc.SetModuleFileListener([&](const std::filesystem::path& file) { told.push_back(file); });
  d.doc.SaveAs("one.tnv");
  d.doc.WriteCell(kPlace, 9, kPlace);
  struct SaveAnswer : SaveQuestion {
    Answer AskToSave(const std::string&) override { return Answer::Save; }
  } save;
  EXPECT_TRUE(d.doc.MayDiscard(TrackerDocument::Losing::Song, save, [] {
    return std::optional<std::filesystem::path>("never asked.tnv");
  }));
  d.doc.Load("one.tnv");
  WriteBytes("short.tnv", std::string(100, '\0'));
  EXPECT_THROW(d.doc.Load("short.tnv"), InOutError);
  std::filesystem::create_directory("folder.tnv");
  EXPECT_THROW(d.doc.SaveAs("folder.tnv"), Error);
  EXPECT_EQ(told, (std::vector<std::filesystem::path>{"one.tnv", "one.tnv", "one.tnv"}));
}

TEST(TrackerDocument, ImportsAMidiFileAsANewUnsavedSong) {
  Document d;
  d.doc.SaveAs("old.tnv");
  d.doc.ClearPattern(kPlace);
  WriteBytes("tune.mid", test::MidiFile(0, 96, {test::TrackBody(test::Notes(1, {{0, 96, 69}}))}));
  // A bank whose samples play once, without a loop: no sample has a pitch, and nothing
  // changes.
  std::string unpitched;
  for (int i = 0; i < kSampleCount; ++i) unpitched += "10\r\n";
  WriteBytes(kSamplesFileName, unpitched);
  d.doc.ReloadBank();
  const SongData before = d.doc.Song();
  EXPECT_THROW(d.doc.ImportMidiFile("tune.mid", {}), Error);
  EXPECT_EQ(d.doc.Song().patterns.Bytes(), before.patterns.Bytes());
  EXPECT_EQ(d.doc.ModuleFile(), "old.tnv");
  EXPECT_EQ(d.doc.History().Size(), 1u);
  WriteBytes("cut.mid", std::string("MThd\0\0\0\6\0", 9));
  EXPECT_THROW(d.doc.ImportMidiFile("cut.mid", {}), MidiFileError);

  // Sample 3 loops "01": F5 in standard pitch, nearest to A4 of the bank's one note.
  std::string bank;
  for (int i = 0; i < kSampleCount; ++i) bank += i == 3 ? "01,0\r\n" : "10\r\n";
  WriteBytes(kSamplesFileName, bank);
  d.doc.ReloadBank();
  const ImportReport report = d.doc.ImportMidiFile("tune.mid", {});
  EXPECT_EQ(report.notesImported, 1);
  EXPECT_EQ(report.transpose, 0);
  EXPECT_EQ(d.doc.Song().orderList, std::vector<int>{0});
  for (int row = 0; row < kRowsPerPattern; ++row)
    EXPECT_EQ(d.doc.Song().patterns.Cell(0, 0, row), row < 8 ? 3 : 0) << "row " << row;
  EXPECT_EQ(d.doc.Song().patterns.Cell(2, 1, 0), 0);
  EXPECT_TRUE(d.doc.SongModified());
  EXPECT_EQ(d.doc.ModuleFile(), "");
  EXPECT_EQ(d.doc.History().Size(), 0u);
  EXPECT_EQ(d.doc.Title(), "Tonvar Tracker - untitled *");
}

TEST(TrackerDocument, NewSongEmptiesTheSongAndForgetsItsFileAndHistory) {
  Document d;
  d.doc.SetTempo(30);
  d.doc.WriteCell(kPlace, 9, kPlace);
  d.doc.SaveAs("song.tnv");
  d.doc.AddEntry(-1, 1);
  const std::string bank = FormatSamples(d.doc.Bank());
  d.doc.NewSong();
  EXPECT_EQ(d.doc.Song().patterns.Bytes(), PatternStore().Bytes());
  EXPECT_TRUE(d.doc.Song().orderList.empty());
  EXPECT_EQ(d.doc.Song().tempo, 0);
  EXPECT_TRUE(d.doc.ModuleFile().empty());
  EXPECT_EQ(d.doc.Title(), "Tonvar Tracker - untitled");
  EXPECT_EQ(d.doc.History().Size(), 0u);
  EXPECT_EQ(FormatSamples(d.doc.Bank()), bank) << "the bank is no part of the song";
  EXPECT_EQ(ReadText("song.tnv").size(), size_t{kModuleSize}) << "the file stays as saved";
}

// Answers the question as told and remembers what it was asked about.
struct Answers : SaveQuestion {
  explicit Answers(Answer answer) : answer(answer) {}
  Answer AskToSave(const std::string& name) override {
    asked.push_back(name);
    return answer;
  }
  Answer answer;
  std::vector<std::string> asked;
};

TEST(TrackerDocument, MayDiscardAsksAboutWhatWouldBeLost) {
  using Answer = SaveQuestion::Answer;
  using Losing = TrackerDocument::Losing;
  const struct {
    const char* what;
    bool named;  // the song has a file
    bool songChanged;
    bool bankUnsaved;
    Losing losing;
    Answer answer;
    std::optional<std::filesystem::path> saveName;  // what the name question gives
    bool mayDiscard;
    std::vector<std::string> asked;
    bool songSaved;
    bool bankWritten;
  } cases[] = {
      {"nothing changed",
       true,
       false,
       false,
       Losing::SongAndBank,
       Answer::Cancel,
       {},
       true,
       {},
       false,
       false},
      {"song, save",
       true,
       true,
       false,
       Losing::Song,
       Answer::Save,
       {},
       true,
       {"song.tnv"},
       true,
       false},
      {"song, discard",
       true,
       true,
       false,
       Losing::Song,
       Answer::Discard,
       {},
       true,
       {"song.tnv"},
       false,
       false},
      {"song, cancel",
       true,
       true,
       false,
       Losing::Song,
       Answer::Cancel,
       {},
       false,
       {"song.tnv"},
       false,
       false},
      {"untitled, save as",
       false,
       true,
       false,
       Losing::Song,
       Answer::Save,
       "new.tnv",
       true,
       {"untitled"},
       true,
       false},
      {"untitled, name cancelled",
       false,
       true,
       false,
       Losing::Song,
       Answer::Save,
       {},
       false,
       {"untitled"},
       false,
       false},
      {"bank on a load",
       true,
       false,
       true,
       Losing::Song,
       Answer::Cancel,
       {},
       true,
       {},
       false,
       false},
      {"bank, save",
       true,
       false,
       true,
       Losing::SongAndBank,
       Answer::Save,
       {},
       true,
       {"samples"},
       false,
       true},
      {"bank, discard",
       true,
       false,
       true,
       Losing::SongAndBank,
       Answer::Discard,
       {},
       true,
       {"samples"},
       false,
       false},
      {"both, save",
       true,
       true,
       true,
       Losing::SongAndBank,
       Answer::Save,
       {},
       true,
       {"song.tnv", "samples"},
       true,
       true},
      {"both, cancel",
       true,
       true,
       true,
       Losing::SongAndBank,
       Answer::Cancel,
       {},
       false,
       {"song.tnv"},
       false,
       false},
  };
  for (const auto& c : cases) {
    Document d;
    if (c.named) d.doc.SaveAs("song.tnv");
    if (c.songChanged) d.doc.AddEntry(-1, 1);
    // Without its file, a written bank shows.
    std::filesystem::remove(kSamplesFileName);
    if (c.bankUnsaved) {
      // A bank edit whose write failed: the folder held a directory in the file's place.
      std::filesystem::create_directory(kSamplesFileName);
      EXPECT_THROW(d.doc.StoreSample(5, {"10", 0}), InOutError);
      std::filesystem::remove(kSamplesFileName);
    }
    const auto songFile = [&] { return c.named ? "song.tnv" : c.saveName.value_or("none"); };
    const std::string songBefore = ReadText(songFile());
    Answers answers(c.answer);
    int namesAsked = 0;
    const bool may = d.doc.MayDiscard(c.losing, answers, [&] {
      ++namesAsked;
      return c.saveName;
    });
    EXPECT_EQ(may, c.mayDiscard) << c.what;
    EXPECT_EQ(answers.asked, c.asked) << c.what;
    EXPECT_EQ(namesAsked, !c.named && c.answer == Answer::Save ? 1 : 0) << c.what;
    EXPECT_EQ(ReadText(songFile()) != songBefore, c.songSaved) << c.what;
    EXPECT_EQ(d.doc.SongModified(), c.songChanged && !c.songSaved) << c.what;
    EXPECT_EQ(std::filesystem::exists(kSamplesFileName), c.bankWritten) << c.what;
    EXPECT_EQ(d.doc.BankUnsaved(), c.bankUnsaved && !c.bankWritten) << c.what;
  }
}

// The bank keeps an edit whose file cannot be written: one step, marked unsaved, in the title.
TEST(TrackerDocument, UnwrittenBankKeepsTheEditAndIsMarked) {
  Document d;
  d.doc.SaveAs("song.tnv");
  std::filesystem::remove(kSamplesFileName);
  std::filesystem::create_directory(kSamplesFileName);
  try {
    d.doc.StoreSample(5, {"10", 0});
    ADD_FAILURE() << "the write did not fail";
  } catch (const InOutError& error) {
    EXPECT_STREQ(error.what(), "File access denied");
    EXPECT_NE(error.detail().find("The bank was not written"), std::string::npos) << error.detail();
  }
  EXPECT_EQ(d.doc.Bank()[5].Data, "10");
  EXPECT_TRUE(d.doc.BankUnsaved());
  EXPECT_EQ(d.doc.Title(), "Tonvar Tracker - song.tnv *");
  EXPECT_EQ(d.doc.History().Size(), 1u);

  // Undo takes the sample back in memory even where the file cannot follow.
  EXPECT_THROW(d.doc.Undo(), InOutError);
  EXPECT_EQ(d.doc.Bank()[5].Data, "1100");
  EXPECT_TRUE(d.doc.BankUnsaved());

  std::filesystem::remove(kSamplesFileName);
  d.doc.Redo();
  EXPECT_FALSE(d.doc.BankUnsaved());
  EXPECT_EQ(d.doc.Title(), "Tonvar Tracker - song.tnv");
  EXPECT_NE(ReadText(kSamplesFileName).find("\r\n10,0\r\n"), std::string::npos);
}

// Two windows on one bank: each store changes its own sample in the file as it is on disk, so
// neither puts the other's sample back to its old bits; each takes the other's in.
TEST(TrackerDocument, StoresOfTwoDocumentsOnOneBankBothSurvive) {
  Document first;
  TrackerDocument second;
  second.NeedBank();

  second.StoreSample(6, {"1110", 1});
  first.doc.StoreSample(7, {"1000", 2});
  SampleBank onDisk;
  LoadSamples(onDisk, kSamplesFileName);
  EXPECT_EQ(onDisk[6], (SmpRec{"1110", 1}));
  EXPECT_EQ(onDisk[7], (SmpRec{"1000", 2}));
  EXPECT_EQ(first.doc.Bank()[6], (SmpRec{"1110", 1}));

  // The other takes the store in when it hears of the change, and only once.
  EXPECT_TRUE(second.ReloadBank());
  EXPECT_EQ(second.Bank()[7], (SmpRec{"1000", 2}));
  EXPECT_FALSE(second.ReloadBank());
  EXPECT_FALSE(first.doc.ReloadBank());

  // Undo writes back the one sample it takes back.
  first.doc.Undo();
  LoadSamples(onDisk, kSamplesFileName);
  EXPECT_EQ(onDisk[6], (SmpRec{"1110", 1}));
  EXPECT_EQ(onDisk[7], (SmpRec{"10", 1}));
}

// A bank changed on disk is taken in around an edit that could not be written yet, which the
// next write then adds to the file without losing the change.
TEST(TrackerDocument, ReloadedBankKeepsAnUnwrittenEdit) {
  Document d;
  std::filesystem::remove(kSamplesFileName);
  std::filesystem::create_directory(kSamplesFileName);
  EXPECT_THROW(d.doc.StoreSample(5, {"10", 0}), InOutError);
  std::filesystem::remove(kSamplesFileName);
  std::string changed = BankText();
  changed.replace(changed.find("\r\n10\r\n"), 6, "\r\n111,1\r\n");  // sample 1, by another window
  WriteBytes(kSamplesFileName, changed);

  EXPECT_TRUE(d.doc.ReloadBank());
  EXPECT_EQ(d.doc.Bank()[1], (SmpRec{"111", 1}));
  EXPECT_EQ(d.doc.Bank()[5], (SmpRec{"10", 0}));
  EXPECT_TRUE(d.doc.BankUnsaved());

  Answers save(SaveQuestion::Answer::Save);
  EXPECT_TRUE(d.doc.MayDiscard(TrackerDocument::Losing::SongAndBank, save,
                               [] { return std::optional<std::filesystem::path>("song.tnv"); }));
  EXPECT_FALSE(d.doc.BankUnsaved());
  SampleBank onDisk;
  LoadSamples(onDisk, kSamplesFileName);
  EXPECT_EQ(onDisk[1], (SmpRec{"111", 1}));
  EXPECT_EQ(onDisk[5], (SmpRec{"10", 0}));
}

// A view of the order list hears of every change before and after it, with the entry moved.
TEST(TrackerDocument, OrderListViewIsToldOfEachChange) {
  struct Recorder : OrderListListener {
    void OrderListChanging(const OrderListEdit& edit) override {
      heard.push_back(edit);
      open = true;
    }
    void OrderListChanged() override { open = false; }
    std::vector<OrderListEdit> heard;
    bool open = false;
  } view;
  using Kind = OrderListEdit::Kind;
  Document d;
  d.doc.SetOrderListListener(&view);
  const struct {
    std::function<void(TrackerDocument&)> act;
    std::vector<int> entries;
    std::vector<OrderListEdit> heard;
  } cases[] = {
      {[](TrackerDocument& doc) { doc.AddEntry(1, 4); }, {3, 4, 5, 7, 9}, {{Kind::kInsert, 1, 1}}},
      {[](TrackerDocument& doc) { doc.DeleteEntry(3); }, {3, 4, 5, 9}, {{Kind::kRemove, 3, 3}}},
      {[](TrackerDocument& doc) {
         doc.MoveEntry(0, 2);
         doc.MoveEntry(2, 3);
         doc.CommitEntryMove(0, 3);
       },
       {4, 5, 9, 3},
       {{Kind::kMove, 0, 2}, {Kind::kMove, 2, 3}}},
      {[](TrackerDocument& doc) { doc.Undo(); }, {3, 4, 5, 9}, {{Kind::kMove, 3, 0}}},
      {[](TrackerDocument& doc) { doc.Undo(); }, {3, 4, 5, 7, 9}, {{Kind::kInsert, 3, 3}}},
      {[](TrackerDocument& doc) { doc.Undo(); }, {3, 5, 7, 9}, {{Kind::kRemove, 1, 1}}},
      {[](TrackerDocument& doc) { doc.Redo(); }, {3, 4, 5, 7, 9}, {{Kind::kInsert, 1, 1}}},
      {[](TrackerDocument& doc) {
         doc.SaveAs("song.tnv");
         doc.Load("song.tnv");
       },
       {3, 4, 5, 7, 9},
       {{Kind::kReplace, 0, 0}}},
      {[](TrackerDocument& doc) { doc.NewSong(); }, {}, {{Kind::kReplace, 0, 0}}},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    view.heard.clear();
    cases[i].act(d.doc);
    EXPECT_EQ(d.doc.Song().orderList, cases[i].entries) << "case " << i;
    EXPECT_EQ(view.heard, cases[i].heard) << "case " << i;
    EXPECT_FALSE(view.open) << "case " << i;
  }
}

}  // namespace
}  // namespace tonvar
