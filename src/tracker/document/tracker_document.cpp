// SPDX-License-Identifier: GPL-3.0-or-later
#include "tracker/document/tracker_document.h"

#include <algorithm>
#include <span>
#include <type_traits>
#include <utility>

#include "common/errors.h"
#include "pulse/loop_pitch.h"
#include "tracker/edit/sample_edits.h"
#include "tracker/edit/song_edits.h"
#include "tracker/song/module_file.h"

namespace tonvar {

namespace {

// The user's patterns, tempo and order list. The audition pattern is left out: a press on
// the palette writes it, and that is no change the user made.
bool SameSong(const SongData& a, const SongData& b) {
  // Compares the bytes of the patterns numbered below kAuditionPattern. The order list image is
  // not compared either, so a difference there does not mark the song as changed.
  const auto userPatterns = [](const SongData& song) {
    return std::span(song.patterns.Bytes()).first(kAuditionPattern * PatternStore::kPatternBytes);
  };
  return a.tempo == b.tempo && a.orderList == b.orderList &&
         std::ranges::equal(userPatterns(a), userPatterns(b));
}

}  // namespace

// Reads nothing from disk: NeedBank loads the bank when it is first wanted. saved_ copies the song
// of state_, so state_ must be declared before it, and a new document starts unmodified.
TrackerDocument::TrackerDocument(std::filesystem::path bankFile)
    : bankFile_(std::move(bankFile)), saved_(state_.song) {}

void TrackerDocument::NeedBank() {
  if (bankLoaded_) return;
  // The stamp is taken before the read, so that a file changed during it still looks changed to
  // ReloadBank. If the read throws, bankLoaded_ stays false and the next call tries again.
  const std::optional<FileStamp> stamp = StampOf(bankFile_);
  LoadSamples(state_.bank, bankFile_);
  bankLoaded_ = true;
  bankStamp_ = stamp;
  Report({DocumentChange::What::kBank});
}

bool TrackerDocument::ReloadBank() {
  const std::optional<FileStamp> stamp = StampOf(bankFile_);
  if (!bankLoaded_ || !stamp || stamp == bankStamp_) return false;
  // Tried once per change: a file that cannot be read is not read again until it changes.
  bankStamp_ = stamp;
  SampleBank onDisk;
  LoadSamples(onDisk, bankFile_);
  // Samples edited here but not yet in the file win over the file's versions; the others are taken
  // from disk.
  for (int index : unsavedSamples_) onDisk[index] = state_.bank[index];
  // A file written again with the same samples gets a new stamp but causes no report.
  if (onDisk.samples == state_.bank.samples) return false;
  state_.bank = std::move(onDisk);
  Report({DocumentChange::What::kBank});
  return true;
}

// The free function changes the cells and returns them as they were; CommitCells then finds what
// differs, reports it and records the step. The other block and pattern edits below work the same
// way, with the cursor's place the same at both ends.
bool TrackerDocument::PasteChannel(const PatternClipboard& clipboard, int block, EditPlace place) {
  const PatternCells before =
      tonvar::PasteChannel(state_.song.patterns, clipboard, place.pattern, block);
  return CommitCells(before, place, place);
}

bool TrackerDocument::PastePattern(const PatternClipboard& clipboard, EditPlace place) {
  const PatternCells before = tonvar::PastePattern(state_.song.patterns, clipboard, place.pattern);
  return CommitCells(before, place, place);
}

bool TrackerDocument::ClearPattern(EditPlace place) {
  const PatternCells before = tonvar::ClearPattern(state_.song.patterns, place.pattern);
  return CommitCells(before, place, place);
}

bool TrackerDocument::PasteBlock(const BlockClip& clip, EditPlace place) {
  const PatternCells before =
      tonvar::PasteBlock(state_.song.patterns, place.pattern, clip, place.cursor);
  return CommitCells(before, place, place);
}

bool TrackerDocument::ClearBlock(const CellBlock& block, EditPlace place) {
  const PatternCells before = tonvar::ClearBlock(state_.song.patterns, place.pattern, block);
  return CommitCells(before, place, place);
}

bool TrackerDocument::CutBlock(const CellBlock& block, BlockClip& clip, EditPlace place) {
  const PatternCells before = tonvar::CutBlock(state_.song.patterns, place.pattern, block, clip);
  return CommitCells(before, place, place);
}

bool TrackerDocument::TransposeBlock(const CellBlock& block, int steps, const TimingProfile& timing,
                                     EditPlace place) {
  const PatternCells before =
      tonvar::TransposeBlock(state_.song.patterns, place.pattern, block, Scale(timing), steps);
  return CommitCells(before, place, place);
}

// Measures each sample's loop under the given timing. A sample whose loop has no pitch keeps an
// empty entry, so the index in the array remains the sample number.
SampleScale TrackerDocument::Scale(const TimingProfile& timing) const {
  std::array<std::optional<double>, kSampleCount> pitchHz{};
  for (int sample = 0; sample < kSampleCount; ++sample) {
    const SmpRec& rec = state_.bank[sample];
    if (const std::optional<LoopPitch> pitch = PitchOfLoop(rec.Data, rec.Loop, timing))
      pitchHz[static_cast<size_t>(sample)] = pitch->hz;
  }
  return SampleScale(pitchHz);
}

bool TrackerDocument::WriteCell(EditPlace place, int value, EditPlace placeAfter, Typing typing) {
  const CellCursor at = place.cursor;
  // A run whose first and last row are the same paints a single cell.
  const PatternCells before =
      tonvar::PaintCells(state_.song.patterns, {place.pattern, at.block, at.row, at.row}, value);
  return CommitCells(before, place, placeAfter, typing);
}

// Reports the change but records no step. CommitPatternEdit can later make one step of several
// runs, if it is given the cells from before the first.
void TrackerDocument::PaintCells(const CellRun& run, int value) {
  ReportCells(run.pattern, tonvar::PaintCells(state_.song.patterns, run, value));
}

bool TrackerDocument::CommitCells(const PatternCells& before, EditPlace placeBefore,
                                  EditPlace placeAfter, Typing typing) {
  ReportCells(placeBefore.pattern, before);
  return CommitPatternEdit(before, placeBefore, placeAfter, typing);
}

bool TrackerDocument::CommitPatternEdit(const PatternCells& before, EditPlace placeBefore,
                                        EditPlace placeAfter, Typing typing) {
  const int pattern = placeBefore.pattern;
  PatternState after{pattern, PatternCellsOf(state_.song.patterns, pattern)};
  // An edit that leaves the cells as they were records nothing, so undone steps can still be
  // redone.
  if (after.cells == before) return false;
  Record({PatternState{pattern, before}, std::move(after), placeBefore, placeAfter}, typing);
  return true;
}

int TrackerDocument::AddEntry(int selected, int pattern) {
  std::vector<int> entries = state_.song.orderList;
  // The copy is edited first because the index must be known before the listener hears of the
  // change, while state_ still holds the old list.
  const int index = AddOrderEntry(entries, selected, pattern);
  std::vector<int> before = state_.song.orderList;
  const OrderListEdit edit{OrderListEdit::Kind::kInsert, index, index};
  ChangeOrderList(edit, [&] { state_.song.orderList = std::move(entries); });
  Report({DocumentChange::What::kOrderList});
  CommitOrderList(std::move(before), edit);
  return index;
}

std::optional<int> TrackerDocument::DeleteEntry(int selected) {
  std::vector<int> entries = state_.song.orderList;
  const std::optional<int> removed = DeleteOrderEntry(entries, selected);
  // When nothing was removed, the listener and the history hear nothing.
  if (!removed) return removed;
  std::vector<int> before = state_.song.orderList;
  const OrderListEdit edit{OrderListEdit::Kind::kRemove, selected, selected};
  ChangeOrderList(edit, [&] { state_.song.orderList = std::move(entries); });
  Report({DocumentChange::What::kOrderList});
  CommitOrderList(std::move(before), edit);
  return removed;
}

// Moves and reports without recording, so that an entry can pass through several places before
// CommitEntryMove makes one step of it.
void TrackerDocument::MoveEntry(int from, int to) {
  std::vector<int> entries = state_.song.orderList;
  MoveOrderEntry(entries, from, to);
  if (from == to) return;
  ChangeOrderList({OrderListEdit::Kind::kMove, from, to},
                  [&] { state_.song.orderList = std::move(entries); });
  Report({DocumentChange::What::kOrderList});
}

bool TrackerDocument::CommitEntryMove(int from, int to) {
  std::vector<int> before = state_.song.orderList;
  // Rebuilds the old list by moving the entry back. If 1, 2, 3 became 2, 3, 1 by a move from 0 to
  // 2, the move from 2 to 0 gives 1, 2, 3 again.
  MoveOrderEntry(before, to, from);
  return CommitOrderList(std::move(before), {OrderListEdit::Kind::kMove, from, to});
}

bool TrackerDocument::CommitOrderList(std::vector<int> before, const OrderListEdit& edit) {
  if (before == state_.song.orderList) return false;
  // Each state carries the edit that leads to it. For an entry inserted at 3, undo tells the
  // listener of a removal at 3 and redo of an insertion at 3.
  Record({OrderListState{std::move(before), edit.Inverse()},
          OrderListState{state_.song.orderList, edit}});
  return true;
}

// Returns the tempo from before and records nothing. A caller that changes the tempo several times
// keeps the first value returned and hands it to CommitTempo for a single step.
int TrackerDocument::SetTempo(int tempo) {
  const int before = tonvar::SetTempo(state_.song, tempo);
  if (before != state_.song.tempo) Report({DocumentChange::What::kTempo});
  return before;
}

bool TrackerDocument::CommitTempo(int before) {
  if (before == state_.song.tempo) return false;
  Record({TempoState{before}, TempoState{state_.song.tempo}});
  return true;
}

void TrackerDocument::StoreSample(int index, SmpRec sample) {
  SmpRec before = tonvar::StoreSample(state_.bank, index, std::move(sample));
  SampleState was{index, std::move(before)};
  SampleState now{index, state_.bank[index]};
  // Recorded before the bank is written, so the edit can be undone even when WriteBank throws.
  if (!(was == now)) Record({std::move(was), std::move(now)});
  // Marked even when the sample is unchanged, so that WriteBank still stores it in the file.
  unsavedSamples_.insert(index);
  Report({DocumentChange::What::kSample, {}, index});
  WriteBank();
}

std::optional<EditPlace> TrackerDocument::UndoPlace() const {
  const EditStep* step = history_.NextUndo();
  // Steps for the order list, the tempo and samples hold no place, so the result is empty for them
  // as well as when there is no step.
  return step ? step->placeBefore : std::nullopt;
}

std::optional<EditPlace> TrackerDocument::RedoPlace() const {
  const EditStep* step = history_.NextRedo();
  return step ? step->placeAfter : std::nullopt;
}

void TrackerDocument::Undo() {
  // The history moves before the state is set. If writing the bank then throws for a sample step,
  // the undo still stands in memory.
  if (const EditStep* step = history_.Undo()) Apply(step->before);
}

void TrackerDocument::Redo() {
  if (const EditStep* step = history_.Redo()) Apply(step->after);
}

void TrackerDocument::Record(EditStep step, Typing typing) {
  history_.Record(std::move(step), typing);
}

void TrackerDocument::AddObserver(DocumentObserver* observer) {
  observers_.push_back(observer);
  // ReportTitle does nothing while there are no observers, so the remembered title may be out of
  // date. The present one is taken as known; a new observer is not told of it.
  reportedTitle_ = Title();
}

void TrackerDocument::RemoveObserver(DocumentObserver* observer) {
  std::erase(observers_, observer);
}

void TrackerDocument::Report(const DocumentChange& change) {
  if (observers_.empty()) return;
  for (DocumentObserver* observer : observers_) observer->DocumentChanged(change);
  // A stored sample's title follows the write of the bank that comes with it.
  if (change.what != DocumentChange::What::kTitle && change.what != DocumentChange::What::kSample)
    ReportTitle();
}

void TrackerDocument::ReportTitle() {
  if (observers_.empty()) return;
  std::string title = Title();
  if (title == reportedTitle_) return;
  reportedTitle_ = std::move(title);
  Report({DocumentChange::What::kTitle});
}

// Reports one rectangle around all the cells that differ, or nothing if none do. Changes at
// channel 1 row 5 and channel 2 row 3 give channels 1 to 2 and rows 3 to 5.
void TrackerDocument::ReportCells(int pattern, const PatternCells& before) {
  const PatternCells now = PatternCellsOf(state_.song.patterns, pattern);
  std::optional<CellArea> area;
  for (int channel = 0; channel < kChannelCount; ++channel)
    for (int row = 0; row < kRowsPerPattern; ++row) {
      const size_t cell = static_cast<size_t>(channel * kRowsPerPattern + row);
      if (before[cell] == now[cell]) continue;
      if (!area) area = CellArea{pattern, channel, channel, row, row};
      // Channels are visited in rising order, so the latest is the last. Rows start again for each
      // channel and need min and max.
      area->lastChannel = channel;
      area->firstRow = std::min(area->firstRow, row);
      area->lastRow = std::max(area->lastRow, row);
    }
  if (area) Report({DocumentChange::What::kCells, *area});
}

void TrackerDocument::ReportBankSince(const SampleBank& before) {
  if (before.samples != state_.bank.samples) Report({DocumentChange::What::kBank});
}

// Sets a whole state from the history without recording it, for a new step here would drop the
// ones waiting for a redo.
void TrackerDocument::Apply(const EditState& state) {
  std::visit(
      [this](const auto& whole) {
        using State = std::decay_t<decltype(whole)>;
        if constexpr (std::is_same_v<State, PatternState>) {
          const PatternCells before = PatternCellsOf(state_.song.patterns, whole.pattern);
          RestorePatternCells(state_.song.patterns, whole.pattern, whole.cells);
          ReportCells(whole.pattern, before);
        } else if constexpr (std::is_same_v<State, OrderListState>) {
          ChangeOrderList(whole.reached, [&] { state_.song.orderList = whole.entries; });
          Report({DocumentChange::What::kOrderList});
        } else if constexpr (std::is_same_v<State, TempoState>) {
          SetTempo(whole.tempo);
        } else {
          // The free function is called because the document's own StoreSample would record a
          // step.
          tonvar::StoreSample(state_.bank, whole.index, whole.sample);
          unsavedSamples_.insert(whole.index);
          Report({DocumentChange::What::kSample, {}, whole.index});
          WriteBank();
        }
      },
      state);
}

// The listener hears of the edit while the old list still stands, and again once the new one is in
// place. An empty edit means kReplace, as when a whole song is exchanged.
void TrackerDocument::ChangeOrderList(const OrderListEdit& edit,
                                      const std::function<void()>& change) {
  if (listener_) listener_->OrderListChanging(edit);
  change();
  if (listener_) listener_->OrderListChanged();
}

void TrackerDocument::WriteBank() {
  // Writing takes in what other programs stored in the file meanwhile.
  const SampleBank before = state_.bank;
  try {
    WriteUnsavedSamples();
  } catch (Error& error) {
    error.AddHint(
        "The bank was not written: the edit is kept in memory, and closing asks to save it.");
    // Some samples may have been written, and others taken in from the file, before the failure,
    // so observers are told here too.
    ReportBankSince(before);
    ReportTitle();
    throw;
  }
  ReportBankSince(before);
  ReportTitle();
}

// A bank file that is gone holds nothing to keep: the whole bank is written anew.
void TrackerDocument::WriteUnsavedSamples() {
  if (!std::filesystem::exists(bankFile_)) {
    SaveSamples(state_.bank, bankFile_);
    unsavedSamples_.clear();
    bankStamp_ = StampOf(bankFile_);
    return;
  }
  // Samples are written one by one, each leaving the set once it is in the file. After a failure
  // only those not yet written remain for the next try.
  while (!unsavedSamples_.empty()) {
    const int index = *unsavedSamples_.begin();
    SampleBank onDisk = StoreSampleInFile(bankFile_, index, state_.bank[index]);
    // Taking the stamp after the document's own write keeps ReloadBank from seeing that write as a
    // change from outside.
    bankStamp_ = StampOf(bankFile_);
    unsavedSamples_.erase(index);
    // The edit as it was made, though the file may give some texts back in another form.
    for (int unsaved : unsavedSamples_) onDisk[unsaved] = state_.bank[unsaved];
    onDisk[index] = state_.bank[index];
    state_.bank = std::move(onDisk);
  }
}

void TrackerDocument::Load(const std::filesystem::path& file) {
  // Loading goes into a copy, so a file that fails to load leaves the song, its history and its
  // file name untouched.
  SongData loaded = state_.song;
  LoadModule(loaded, file);
  ChangeOrderList({}, [&] { state_.song = std::move(loaded); });
  // The steps hold states of the song just replaced, so undoing them would put its cells and
  // entries into the new one.
  history_.Clear();
  // saved_ and moduleFile_ are set before the report, because the title it may send is made from
  // both.
  saved_ = state_.song;
  moduleFile_ = file;
  Report({DocumentChange::What::kSong});
  if (fileListener_) fileListener_(file);
}

ImportReport TrackerDocument::ImportMidiFile(const std::filesystem::path& file,
                                             const ImportSettings& settings) {
  // Read first, so that a bad MIDI file throws before anything changes. The bank must be loaded
  // next, since the import works from its samples.
  const MidiSong midi = LoadMidi(file);
  NeedBank();
  MidiImport imported = ImportMidi(midi, state_.bank, settings);
  // The module's own bytes behind the order list stay those of this run.
  imported.song.orderListImage = state_.song.orderListImage;
  ChangeOrderList({}, [&] { state_.song = std::move(imported.song); });
  history_.Clear();
  // Compared with an empty song, an import with any notes counts as modified, and with no module
  // file its first save asks for a name.
  saved_ = SongData{};
  moduleFile_.clear();
  Report({DocumentChange::What::kSong});
  return imported.report;
}

// The order list's file image lives for the whole run, as it does across loads.
void TrackerDocument::NewSong() {
  SongData empty;
  empty.orderListImage = state_.song.orderListImage;
  ChangeOrderList({}, [&] { state_.song = std::move(empty); });
  history_.Clear();
  saved_ = state_.song;
  moduleFile_.clear();
  Report({DocumentChange::What::kSong});
}

void TrackerDocument::SaveAs(const std::filesystem::path& file) {
  // If this throws, saved_ and the file name stay as they were and the song still counts as
  // modified. The history is kept, so undo reaches back past a save.
  SaveModule(state_.song, file);
  saved_ = state_.song;
  moduleFile_ = file;
  ReportTitle();
  if (fileListener_) fileListener_(file);
}

bool TrackerDocument::SongModified() const {
  // Contents are compared, not the history, so undoing back to what was saved makes the song
  // unmodified again.
  return !SameSong(state_.song, saved_);
}

std::string TrackerDocument::Name() const {
  return moduleFile_.empty() ? "untitled" : moduleFile_.filename().string();
}

std::string TrackerDocument::Title() const {
  return std::string(kTrackerTitle) + " - " + Name() +
         (SongModified() || BankUnsaved() ? " *" : "");
}

bool TrackerDocument::MayDiscard(Losing losing, SaveQuestion& question,
                                 const SaveNameQuestion& saveName) {
  struct Part {
    bool unsaved;
    std::string name;
    std::function<bool()> save;
  };
  // Both unsaved flags are read here, before the first question. The song is asked about first,
  // the bank only when it would be lost too.
  const Part parts[] = {
      {SongModified(), Name(),
       [&] {
         std::optional<std::filesystem::path> file =
             moduleFile_.empty() ? saveName() : std::optional(moduleFile_);
         if (file) SaveAs(*file);
         // No file name means the musician backed out of naming it, which stops the whole action
         // like a Cancel.
         return file.has_value();
       }},
      {losing == Losing::SongAndBank && BankUnsaved(), bankFile_.filename().string(),
       [&] {
         WriteBank();
         return true;
       }},
  };
  for (const Part& part : parts) {
    if (!part.unsaved) continue;
    switch (question.AskToSave(part.name)) {
      case SaveQuestion::Answer::Save:
        // A save that throws leaves this method by the exception, so the caller never gets a true
        // for work that was not saved.
        if (!part.save()) return false;
        break;
      case SaveQuestion::Answer::Discard:
        // Discard changes nothing in the document; it only lets the next part be asked about.
        break;
      case SaveQuestion::Answer::Cancel:
        return false;
    }
  }
  return true;
}

}  // namespace tonvar
