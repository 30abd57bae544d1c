// SPDX-License-Identifier: GPL-3.0-or-later
// The tracker's document: the song, the sample bank and its file, the undo history, the
// module's file and the song as last loaded or saved. Every edit a musician makes to the song
// or the bank goes through here as one undo step; a window only shows the document.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "common/file_access.h"
#include "pulse/timing_profile.h"
#include "tracker/document/edit_history.h"
#include "tracker/edit/block_edits.h"
#include "tracker/edit/pattern_edits.h"
#include "tracker/engine/engine_operations.h"
#include "tracker/midi/midi_import.h"
#include "tracker/song/sample_bank.h"
#include "tracker/song/song_data.h"

namespace tonvar {

inline constexpr const char* kTrackerTitle = "Tonvar Tracker";

// Asks the user "Save changes to <name>?" before changes would be lost.
class SaveQuestion {
 public:
  enum class Answer { Save, Discard, Cancel };
  virtual ~SaveQuestion() = default;
  virtual Answer AskToSave(const std::string& name) = 0;
};

// The file to save a song into that has none yet; nothing when the user cancelled.
using SaveNameQuestion = std::function<std::optional<std::filesystem::path>()>;

// Told before and after each change of the order list, so that a view can follow it.
class OrderListListener {
 public:
  virtual ~OrderListListener() = default;
  virtual void OrderListChanging(const OrderListEdit& edit) = 0;
  virtual void OrderListChanged() = 0;
};

// A rectangle of one pattern's cells: channels and rows, each first..last.
struct CellArea {
  int pattern = 0;
  int firstChannel = 0;
  int lastChannel = kChannelCount - 1;
  int firstRow = 0;
  int lastRow = kRowsPerPattern - 1;
  friend bool operator==(const CellArea&, const CellArea&) = default;
};

// One change of the document, reported as it happens, after the document holds it.
struct DocumentChange {
  enum class What {
    kCells,      // cells of one pattern, within area
    kOrderList,  // the order list
    kTempo,
    kSample,  // one sample of the bank
    kBank,    // the whole bank: read, or taken in from its file
    kSong,    // the whole song: a load, a new song, an import
    kTitle,   // the module's file, or whether the song or the bank is saved: the title
  };
  What what = What::kSong;
  CellArea area{};  // kCells
  int sample = -1;  // kSample
  friend bool operator==(const DocumentChange&, const DocumentChange&) = default;
};

// Told of every change of the document: a view redraws what changed, the sound takes a new
// copy, and nobody compares copies to find out.
class DocumentObserver {
 public:
  virtual ~DocumentObserver() = default;
  virtual void DocumentChanged(const DocumentChange& change) = 0;
};

class TrackerDocument {
 public:
  explicit TrackerDocument(std::filesystem::path bankFile = kSamplesFileName);

  const SongData& Song() const { return state_.song; }
  const SampleBank& Bank() const { return state_.bank; }
  // The song, the bank and the channels as a render takes them. What a render writes there
  // (the audition pattern, the channels) is no edit, and nothing changed through this is one.
  TrackerState& State() { return state_; }

  // Tells observer of every change from now on, in the order the observers were added, until
  // it is removed.
  void AddObserver(DocumentObserver* observer);
  void RemoveObserver(DocumentObserver* observer);

  // Tells listener of every change of the order list from now on.
  void SetOrderListListener(OrderListListener* listener) { listener_ = listener; }
  // Told of the module's file after each load and save that succeeded, whatever asked for it:
  // for the list of recent modules.
  using ModuleFileListener = std::function<void(const std::filesystem::path& file)>;
  void SetModuleFileListener(ModuleFileListener listener) { fileListener_ = std::move(listener); }

  const std::filesystem::path& BankFile() const { return bankFile_; }
  // Reads the bank file unless it has been read; after a failure the next call reads again.
  void NeedBank();
  // Takes in what another window or program stored in the bank file since this document last
  // read or wrote it; samples this document could not write yet keep its own edit. True when
  // the bank in memory changed. A file that cannot be read leaves the bank as it is, raised.
  bool ReloadBank();

  // Pattern edits. Each records one step when it changed the cells of place.pattern and says
  // whether it did; before and after the step the musician is at place.
  bool PasteChannel(const PatternClipboard& clipboard, int block, EditPlace place);
  bool PastePattern(const PatternClipboard& clipboard, EditPlace place);
  bool ClearPattern(EditPlace place);
  // Blocks of place.pattern: each changing edit is one step. A paste puts the clip's first
  // cell at place's cursor; a cut fills clip even when the block was empty already.
  bool PasteBlock(const BlockClip& clip, EditPlace place);
  bool ClearBlock(const CellBlock& block, EditPlace place);
  bool CutBlock(const CellBlock& block, BlockClip& clip, EditPlace place);
  // Moves the block's samples steps along the bank's scale at timing.
  bool TransposeBlock(const CellBlock& block, int steps, const TimingProfile& timing,
                      EditPlace place);
  // The bank's samples ordered by the pitch of their loops at timing.
  SampleScale Scale(const TimingProfile& timing) const;

  // Writes value into the cell at place's cursor; placeAfter is where the keyboard goes on.
  bool WriteCell(EditPlace place, int value, EditPlace placeAfter, Typing typing = Typing::kNone);
  // Paints a run of cells without a step: a stroke in progress, which CommitPatternEdit
  // records when it ends.
  void PaintCells(const CellRun& run, int value);
  // Records the change of placeBefore.pattern from before to the cells it holds now as one
  // step, or nothing when they are the same; true when a step was recorded or joined.
  bool CommitPatternEdit(const PatternCells& before, EditPlace placeBefore, EditPlace placeAfter,
                         Typing typing = Typing::kNone);

  // "add": puts pattern in before entry selected, or at the end for -1; returns its index.
  int AddEntry(int selected, int pattern);
  // "del": takes entry selected out and returns its pattern; nothing happens for -1.
  std::optional<int> DeleteEntry(int selected);
  // Moves an entry without a step: a drag in progress, which CommitEntryMove records.
  void MoveEntry(int from, int to);
  // Records that the entry now at to came from from, whatever way it took, as one step.
  bool CommitEntryMove(int from, int to);

  // Sets the tempo without a step (a slider drag in progress) and returns the one before.
  int SetTempo(int tempo);
  // Records the change from the tempo before to the one now as one step.
  bool CommitTempo(int before);

  // Stores a sample edited by the musician as one step and writes that sample into the bank
  // file as it is on disk now, so that samples other windows stored there are kept (and taken
  // in). A failed write keeps the edit, marks the bank unsaved and is raised.
  void StoreSample(int index, SmpRec sample);

  // Where the next undo or redo puts the musician back with the cells; nothing for a step
  // that changed no cells, or when there is no step.
  std::optional<EditPlace> UndoPlace() const;
  std::optional<EditPlace> RedoPlace() const;
  // Sets the state before or after the step. A bank that cannot be written back is raised
  // after the step is done.
  void Undo();
  void Redo();
  const EditHistory& History() const { return history_; }

  // Reads a module, all or nothing, and starts a fresh history.
  void Load(const std::filesystem::path& file);
  // Reads a MIDI file and imports it with the bank, which is read first if need be, and opens
  // the result as a new song, not saved, with a fresh history. A refused file or import
  // leaves the song as it was.
  ImportReport ImportMidiFile(const std::filesystem::path& file, const ImportSettings& settings);
  // An empty song without a file: no patterns, no order list, the first tempo, no history.
  void NewSong();
  // Writes the song to file, which becomes the module's file.
  void SaveAs(const std::filesystem::path& file);
  // The module's file; empty for a new song.
  const std::filesystem::path& ModuleFile() const { return moduleFile_; }

  // True when the song's patterns, tempo or order list differ from the last loaded or saved.
  bool SongModified() const;
  // True while the bank holds an edit that its file does not.
  bool BankUnsaved() const { return !unsavedSamples_.empty(); }
  // "untitled" for a new song, else the module's file name.
  std::string Name() const;
  // "Tonvar Tracker - name", and " *" behind it while the song or the bank is not saved.
  std::string Title() const;

  // What a close or a load would lose.
  enum class Losing { Song, SongAndBank };
  // Asks before changes would be lost, the song's first: true when they may go (they were
  // saved, or the user let them go), false when the user cancelled. A song without a file is
  // saved under the name saveName gives.
  bool MayDiscard(Losing losing, SaveQuestion& question, const SaveNameQuestion& saveName);

 private:
  void Record(EditStep step, Typing typing = Typing::kNone);
  // Reports the cells that differ from before, then records them as CommitPatternEdit does.
  bool CommitCells(const PatternCells& before, EditPlace placeBefore, EditPlace placeAfter,
                   Typing typing = Typing::kNone);
  void Report(const DocumentChange& change);
  // Reports the cells of pattern that differ from before, when any do.
  void ReportCells(int pattern, const PatternCells& before);
  void ReportBankSince(const SampleBank& before);
  // Reports the title when the file or the saved state changed since it was last reported.
  void ReportTitle();
  void Apply(const EditState& state);
  void ChangeOrderList(const OrderListEdit& edit, const std::function<void()>& change);
  bool CommitOrderList(std::vector<int> before, const OrderListEdit& edit);
  // Writes the samples not yet in the file, each into the file as it is on disk now.
  void WriteBank();
  void WriteUnsavedSamples();
  // The bank file's identity and change time when this document last read or wrote it.
  std::optional<FileStamp> bankStamp_;

  TrackerState state_;
  std::filesystem::path bankFile_;
  bool bankLoaded_ = false;
  // Samples edited here whose file does not hold them yet.
  std::set<int> unsavedSamples_;
  EditHistory history_;
  std::filesystem::path moduleFile_;
  SongData saved_;
  OrderListListener* listener_ = nullptr;
  std::vector<DocumentObserver*> observers_;
  std::string reportedTitle_;
  ModuleFileListener fileListener_;
};

}  // namespace tonvar
