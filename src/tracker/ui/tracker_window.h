// SPDX-License-Identifier: GPL-3.0-or-later
// The tracker's main window: pattern view, sample palette, pattern selector, clipboard
// buttons, order list, transport and module buttons. It shows the program's one document and
// turns clicks and keys into its edits; what the user is editing and the gestures under way
// are its own, and so is the transport.
#pragma once

#include <QString>
#include <QWidget>
#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "desktop/ui/preview_player.h"
#include "desktop/ui/retained_image.h"
#include "pulse/timing_profile.h"
#include "tracker/document/tracker_document.h"
#include "tracker/live/live_feed.h"
#include "tracker/notes/cell_notes.h"
#include "tracker/ui/channel_mute.h"
#include "tracker/ui/editing_state.h"
#include "tracker/ui/export_dialog.h"
#include "tracker/ui/export_runner.h"
#include "tracker/ui/file_questions.h"
#include "tracker/ui/note_entry.h"
#include "tracker/ui/pattern_view.h"
#include "tracker/ui/window_controls.h"

class QCheckBox;
class QComboBox;
class QKeyEvent;
class QLabel;
class QFileDialog;
class QPushButton;
class QSettings;
class QSlider;
class QTimer;

namespace tonvar::tracker {

class CellTips;
class PatternScroll;
class PlaybackCursor;
class RecentModulesMenu;
class PlayingEntryDelegate;
class SampleEditorDialog;

// The window's size at 100%, as the form gives it.
inline constexpr int kFormWidth = 666;
inline constexpr int kFormHeight = 462;

class TrackerWindow : public QWidget, private DocumentObserver {
  Q_OBJECT

 public:
  // Without names the window asks through openDialog and saveDialog, without question in a
  // message box, without exporter in exportDialog.
  explicit TrackerWindow(ui::PreviewPlayer& player, ModuleFileNames* names = nullptr,
                         SaveQuestion* question = nullptr, ExportQuestion* exporter = nullptr);
  ~TrackerWindow() override;

  TrackerDocument& Document() { return document_; }
  const TrackerDocument& Document() const { return document_; }
  EditingState& Editing() { return editing_; }
  // The song's order list as orderListBox shows it.
  OrderListModel& OrderList() { return *orderList_; }
  SampleEditorDialog& SampleEditor() { return *sampleEditor_; }
  // True once the first showing has set off the one activation of the run.
  bool Activated() const { return activated_; }

  // Loads the module at path once the first activation is done, as "Load mod" would; for a
  // module named on the command line.
  void OpenAfterActivation(const QString& path) { startModule_ = path; }

  // The controls. Each keeps the form's name as its objectName ("Image1", "Button14"...).
  // The strip of channel 1..4.
  ui::RetainedImage* Strip(int channel) const { return strips_[static_cast<size_t>(channel - 1)]; }
  ui::RetainedImage* palette;
  PressLabel* previousPatternLabel;
  PressLabel* nextPatternLabel;
  QComboBox* patternSelector;
  QPushButton* loadButton;
  QPushButton* saveButton;
  QSlider* tempoBar;
  QPushButton* playPatternButton;
  std::array<QPushButton*, kChannelCount> copyChannelButtons{};
  std::array<QPushButton*, kChannelCount> pasteChannelButtons{};
  OrderListBox* orderListBox;
  QPushButton* addButton;
  QPushButton* deleteButton;
  QPushButton* makeButton;
  QPushButton* copyPatternButton;
  QPushButton* pastePatternButton;
  QPushButton* clearPatternButton;
  QPushButton* playSongButton;
  // One line of notices that need no answer: what "make" wrote, a preview without sound.
  QLabel* statusLine;
  QFileDialog* openDialog;
  QFileDialog* saveDialog;
  // "Import MIDI…" (Ctrl+I) and the dialog it asks in: the file becomes a new, unsaved song.
  QPushButton* importMidiButton = nullptr;
  QFileDialog* midiDialog = nullptr;
  // Beside the form's controls: "Export…", and at the end of the status line the timing
  // every render of the window follows.
  QPushButton* exportButton = nullptr;
  QLabel* timingLabel = nullptr;
  QComboBox* timingBox = nullptr;
  ExportDialog* exportDialog = nullptr;
  // Runs the exports on a worker, with the progress dialog and its Cancel.
  ExportRunner& Exports() { return *exports_; }
  const TimingProfile& Timing() const { return timing_; }

  // Beside the form's controls: the row length, and the channel numbers that mute and solo.
  QLabel* tempoLabel = nullptr;
  // Follow the song: while it plays, the view shows the pattern heard and the order list
  // selects its entry. Ctrl+F turns it on and off.
  QCheckBox* followBox = nullptr;
  std::array<PressLabel*, kChannelCount> channelLabels{};
  const ChannelMutes& Mutes() const { return mutes_; }
  PlaybackCursor& Cursor() { return *cursor_; }
  PlayingEntryDelegate& PlayingEntry() { return *playingEntry_; }
  // How large the pattern view is shown (1, 2 or 3 times) and what its cells show; Ctrl+plus,
  // Ctrl+minus and Ctrl+0, and F2. The notes need 200% or more: shown at 100%, they raise the
  // zoom to 200% until they go.
  int Zoom() const { return zoom_; }
  CellText ShownText() const { return cellText_; }
  void SetZoom(int zoom);
  void SetCellText(CellText text);

  // Keeps the zoom, what the cells show, the window's place and size and the last module
  // folder in settings between runs: read now, written when the window closes. The tuning of
  // each bank and the recent modules are written as they change.
  void RememberIn(QSettings* settings);
  // A notice for the status line once the window is up (after the module named at start), such
  // as that the settings file is left alone.
  void TellAtStart(const QString& notice) { startNotice_ = notice; }

  // The modules last loaded or saved, and the menu of "Load mod" that shows them.
  RecentModulesMenu& Recent() { return *recent_; }

  // The tool tip of a point of a strip or of the palette.
  QString TipAt(const QWidget* control, QPoint at) const;

  // The note keys: the piano layout, the octave, the edit step and the bank's tuning.
  NoteEntry& Notes() { return *notes_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void CreateControls();
  void ConnectHandlers();
  void CreateShortcuts();
  // Runs a user action as one event handler, and then shows what it changed in the document.
  void Handle(const std::function<void()>& action);
  // Each change of the document: the sound takes it at once, the view marks what it must show
  // again, which ShowChanges draws at the end of the handler (a change made outside a handler
  // is shown from the event loop), so that a cell the view cannot draw stops the handler, not
  // the document's edit.
  void DocumentChanged(const DocumentChange& change) override;
  void ShowChanges();

  void FormActivate();
  void DrawWindow();
  void DrawPattern(int pattern);
  // Where the musician is: the pattern shown and the cell cursor.
  EditPlace CurrentPlace() const { return {editing_.currentPattern, editing_.cursor}; }
  // Shows the song after a step of the history: the tempo, and the pattern and the cursor of
  // the step's place, when it has one.
  void ShowStep(std::optional<EditPlace> place);

  // A press, move and release on the strip of channel 1..4.
  void OnStripPressed(int channel, Qt::MouseButton button, QPoint at);
  void OnStripMoved(int channel, QPoint at);
  void OnStripReleased();
  void OnPatternChosen();
  void OnPreviousPatternPressed();
  void OnNextPatternPressed();
  void OnCopyChannelClicked(int channel);
  void OnPasteChannelClicked(int channel);
  // After the first copy the paste buttons have something to paste.
  void EnablePaste();
  void OnCopyPatternClicked();
  void OnPastePatternClicked();
  void OnClearPatternClicked();
  void OnPalettePressed(Qt::MouseButton button, int x);
  void OnPaletteReleased();
  void EditSample(int sample);

  void OnAddClicked();
  void OnDeleteClicked();
  void OnOrderListPressed();
  void OnOrderListMoved();
  void OnOrderListReleased();
  void OnOrderListDoubleClicked();
  void OnTempoChanged(int tempo);
  void OnTempoBarPressed();
  void OnTempoBarReleased();

  // The entry that play and make start from: the selected one, else the first.
  int StartEntry() const;
  void OnPlayPatternClicked();
  void OnPlaySongClicked();
  void OnMakeClicked();
  // "Export…" and Ctrl+E: the image, the file and the range asked for, the whole song unless
  // the musician chose the selected entry.
  void OnExportClicked();
  void OnImportMidiClicked();
  void OnTimingChosen();
  // Space: stops whatever plays, else starts the song.
  void StartOrStopSong();
  // The captions say what plays: at most one toggle reads "stop".
  void ShowTransport();
  // Silences the sound and the live engine; both toggles go back to their idle captions.
  void StopPlayback();
  // Starts looped playback of the preview that a render wrote.
  void StartPreview(const RenderReport& report);
  // Plays the operation whose preview report names live, rendered as the song is edited.
  void StartLive(const RenderReport& report, LiveRenderer renderer);
  std::shared_ptr<const LiveState> LiveNow() const;
  // Hands the sound a copy of what it reads, when something it reads changed.
  void PublishLive();
  void StartJam(const SmpRec& sample);
  void EndJam();
  // A live sound that ended (an error, or a song left without its start entry) stops the
  // transport, and its error is reported.
  void WatchLive();
  void Notify(const QString& notice);

  // Ctrl+Z, Ctrl+Shift+Z or Ctrl+Y; then the view shows where the step changed cells.
  void Undo();
  void Redo();
  // A stroke, a drag or a slider drag becomes one step at its release; undo waits for it.
  bool EditInProgress() const;

  // Ctrl+N: an empty song, once the changes may go.
  void OnNewSong();
  void OnLoadClicked();
  // "Save mod" and Ctrl+Shift+S: always asks for a name, offering the module's file.
  void OnSaveClicked();
  // Ctrl+S: the module's file, or a name asked for the first time.
  void SaveToModuleFile();
  // The name the user gives, or nothing when the user cancelled.
  std::optional<std::filesystem::path> AskSaveName();
  void OpenModule(const QString& name);
  // The song the document now holds, from pattern 0 and its tempo, with no gesture going on
  // and no notice left from the song before.
  void ShowNewSong();
  bool MayDiscard(TrackerDocument::Losing losing);
  void UpdateTitle();

  // tracker_window_view.cpp: what the window shows beyond the form's own drawing.
  void CreateViewControls();
  void ShowTempo(int tempo);
  void OnChannelLabelPressed(int channel, Qt::MouseButton button);
  void ShowChannelStates();
  // Dims the silent channels and marks the row playing, over a freshly drawn pattern view.
  void DecorateStrips();
  void MarkCurrentSample();
  void ShowPlayingRow(const std::optional<RowStart>& row);
  // Follows the song to the row heard, when following is on.
  void FollowSong(const RowStart& row);
  // The musician moved the cell cursor, chose an order list entry or moved the strips' scroll
  // bar while the song plays: the view stops following.
  void StayWhereTheMusicianIs();
  void FrameRow(int row, bool on);
  void CreateZoomControls();
  // The zoom shown, whoever asked for it; the pattern view is drawn again for the notes, whose
  // names are drawn at the zoom's own pixels.
  void ShowZoom(int zoom);
  // Notes at 100% raise the zoom to the least at which they fit.
  void FitZoomToNotes();
  void PlaceForZoom();
  // The controls at the zoom and the window's width: those below the strips move down with a
  // zoom, the status line runs to the timing box at the right edge, and the strips show the
  // rows they have room for.
  void PlaceControls();
  // The largest size of the window, its frame left out, that its screen has room for.
  QSize ScreenRoom() const;
  void KeepOnScreen();
  // The note each sample plays, for the notes in the cells: worked out again only when the
  // bank, the timing or the tuning changed.
  const SampleNoteTexts& NoteTexts();
  // Draws the notes again after a change of what they depend on, when the cells show them.
  void RedrawNotes();

  // tracker_window_keys.cpp: editing from the keyboard. The strip of channel 1 takes the keys
  // for all four; the cursor is drawn while it has the focus.
  void WatchKeys();
  void WatchBank();
  std::function<void()> PatternViewKey(const QKeyEvent& key);
  std::function<void()> OrderListKey(const QKeyEvent& key);
  void MoveCursor(CursorMove move);
  void PlaceCursor(CellCursor cursor);
  // Past the last or first channel, Tab and Shift+Tab go on to the next or previous control.
  void TabThroughChannels(bool forward);
  // Writes value at the cursor, as one step, and moves the cursor on; true when it changed
  // the cell.
  bool WriteCursorCell(int value, std::optional<CursorMove> then, Typing typing = Typing::kNone);
  void TypeDigit(int digit);
  void ChooseSample(int step);
  void InsertEntryByKey();
  void DeleteEntryByKey();
  void FrameCursor();

  // tracker_window_blocks.cpp: selecting, copying, pasting, clearing and transposing blocks.
  std::function<void()> BlockKey(const QKeyEvent& key);
  void ExtendSelection(CursorMove move);
  void CopyBlockByKey();
  void CutBlockByKey();
  void PasteBlockByKey();
  void ClearBlockByKey();
  void TransposeByKey(int steps);
  // The cell under at, a point of the strip of channel, becomes the cursor; start anchors the
  // selection there.
  void SelectFromStrip(int channel, QPoint at, bool start);
  void DrawSelection();

  // tracker_window_piano.cpp: the note keys' wiring.
  void CreatePianoControls();
  void SoundNote(int sample, int code);

  // tracker_window_recent.cpp: the recent modules' wiring.
  void CreateRecentControls();

  // The two play toggles: at most one plays, and its caption reads "stop" exactly while it does.
  struct Transport {
    bool playingPattern = false;
    bool playingSong = false;
  };

  ui::PreviewPlayer& player_;
  TrackerDocument document_;
  EditingState editing_;
  Transport transport_;
  // The sound of the transport while it plays; the player pulls from it.
  std::unique_ptr<LiveFeed> live_;
  QTimer* liveWatch_ = nullptr;
  // The sample held over the live sound and the count of presses, as the sound reads them.
  std::optional<SmpRec> jam_;
  uint64_t jamPress_ = 0;
  bool jamming_ = false;  // a palette press or a note key over the live sound, until its release
  std::unique_ptr<NoteEntry> notes_;
  OrderListModel* orderList_ = nullptr;
  std::array<ui::RetainedImage*, kChannelCount> strips_{};
  std::unique_ptr<ModuleFileNames> dialogNames_;
  ModuleFileNames* names_ = nullptr;
  std::unique_ptr<SaveQuestion> boxQuestion_;
  SaveQuestion* question_ = nullptr;
  std::unique_ptr<ExportQuestion> dialogExport_;
  ExportQuestion* exporter_ = nullptr;
  ExportRunner* exports_ = nullptr;
  // Not saved with the module, whose file has no room for it: a new window starts at the
  // preview's timing.
  TimingProfile timing_ = kPreviewTiming;
  SampleEditorDialog* sampleEditor_ = nullptr;
  bool activated_ = false;
  QString startModule_;
  QString startNotice_;
  ChannelMutes mutes_;
  PlaybackCursor* cursor_ = nullptr;
  PlayingEntryDelegate* playingEntry_ = nullptr;
  CellTips* tips_ = nullptr;
  int framedRow_ = -1;        // the row whose cells are framed as playing, or -1
  bool paletteHeld_ = false;  // from a left press on the palette to the release
  bool toldNoSound_ = false;
  QSettings* settings_ = nullptr;
  void SaveSettings();
  int zoom_ = 1;
  CellText cellText_ = CellText::kColours;
  // The zoom the musician had when the notes raised it, which comes back when they go; a zoom
  // chosen meanwhile stays.
  std::optional<int> zoomBeforeNotes_;
  struct NoteTextCache {
    SampleBank bank;
    TimingProfile timing = kPreviewTiming;
    int tuningCents = 0;
    SampleNoteTexts texts;
  };
  std::optional<NoteTextCache> noteTexts_;
  RecentModulesMenu* recent_ = nullptr;
  // Where each control of the window sits at 100%; a zoom moves those below the strips down.
  std::vector<std::pair<QWidget*, QRect>> placesAtOne_;
  PatternScroll* patternScroll_ = nullptr;
  // The entries of the preview playing are those of the order list as it was rendered.
  bool orderChangedSincePlay_ = false;
  // What changes of the document left to show; DrawPattern shows the pattern and its notes.
  struct Stale {
    bool title = false;
    bool tempo = false;
    bool pattern = false;
    bool notes = false;
  };
  Stale stale_;
  int handlers_ = 0;  // handlers running, one inside another
  bool showQueued_ = false;
};

}  // namespace tonvar::tracker
