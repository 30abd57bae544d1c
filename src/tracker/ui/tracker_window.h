// The tracker's main window: pattern view, sample palette, pattern selector, clipboard
// buttons, order list, transport and module buttons. It owns the program's one TrackerState
// and the editing state beside it; every handler runs a core call and redraws what it changed.
#pragma once

#include <QString>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <optional>

#include "common/ui/preview_player.h"
#include "common/ui/retained_image.h"
#include "tracker/edit/cell_cursor.h"
#include "tracker/edit/pattern_edits.h"
#include "tracker/engine/engine_operations.h"
#include "tracker/ui/channel_mute.h"
#include "tracker/ui/tracker_commands.h"
#include "tracker/ui/window_controls.h"

class QComboBox;
class QKeyEvent;
class QLabel;
class QUndoStack;
class QFileDialog;
class QPushButton;
class QSlider;

namespace tonvar::tracker {

class CellTips;
class PlaybackCursor;
class PlayingEntryDelegate;
class TForm5;

// What the user is editing: the pattern shown, the sample painted, the clipboard, and the
// cell the keyboard writes.
struct EditingState {
  int currentPattern = 0;
  int currentSample = 0;
  PatternClipboard clipboard{};
  CellCursor cursor{};
};

// Where "Load mod" and "Save mod" get their file names. The window's own asks through its
// dialogs od and sd; tests answer without a dialog.
class ModuleFileNames {
 public:
  virtual ~ModuleFileNames() = default;
  // The chosen file, or nothing when the user cancelled. SaveName offers suggested, the
  // module's current file, when there is one.
  virtual std::optional<QString> OpenName() = 0;
  virtual std::optional<QString> SaveName(const QString& suggested) = 0;
};

// Asks "Save changes to <name>?" before changes would be lost. The window's own asks in a
// message box; tests answer without one.
class SaveQuestion {
 public:
  enum class Answer { Save, Discard, Cancel };
  virtual ~SaveQuestion() = default;
  virtual Answer AskToSave(const QString& name) = 0;
};

class TForm1 : public QWidget {
  Q_OBJECT

 public:
  // Without names the window asks through od and sd, without question in a message box.
  explicit TForm1(ui::PreviewPlayer& player, ModuleFileNames* names = nullptr,
                  SaveQuestion* question = nullptr);
  ~TForm1() override;

  TrackerState& State() { return *state_; }
  const TrackerState& State() const { return *state_; }
  EditingState& Editing() { return editing_; }
  const EditingState& Editing() const { return editing_; }
  // The song's order list as ListBox1 shows it.
  OrderListModel& OrderList() { return *orderList_; }
  TForm5& SampleEditor() { return *form5_; }
  // True once the first showing has set off the one activation of the run.
  bool Activated() const { return activated_; }
  QUndoStack& UndoStack() { return *undoStack_; }
  // The module's file, empty for a new song.
  const QString& ModuleFile() const { return moduleFile_; }
  // True when the song differs from the one last loaded or saved.
  bool SongModified() const;
  bool BankUnsaved() const { return undoTarget_->bankUnsaved; }

  // Loads the module at path once the first activation is done, as "Load mod" would; for a
  // module named on the command line.
  void OpenAfterActivation(const QString& path) { startModule_ = path; }

  // The controls, named as the form names them.
  ui::RetainedImage* Image1;
  ui::RetainedImage* Image2;
  ui::RetainedImage* Image3;
  ui::RetainedImage* Image4;
  ui::RetainedImage* Image5;
  PressLabel* Label1;
  PressLabel* Label2;
  QComboBox* ComboBox1;
  QPushButton* Button1;
  QPushButton* Button2;
  QSlider* TrackBar1;
  QPushButton* Button3;
  QPushButton* Button4;
  QPushButton* Button5;
  QPushButton* Button6;
  QPushButton* Button7;
  QPushButton* Button8;
  QPushButton* Button9;
  QPushButton* Button10;
  QPushButton* Button11;
  OrderListBox* ListBox1;
  QPushButton* Button12;
  QPushButton* Button13;
  QPushButton* Button14;
  QPushButton* Button15;
  QPushButton* Button16;
  QPushButton* Button17;
  QPushButton* Button18;
  // One line of notices that need no answer: what "make" wrote, a preview without sound.
  QLabel* StatusLine;
  QFileDialog* od;
  QFileDialog* sd;

  // Beside the form's controls: the row length, and the channel numbers that mute and solo.
  QLabel* TempoLabel = nullptr;
  std::array<PressLabel*, kChannelCount> ChannelLabels{};
  const ChannelMutes& Mutes() const { return mutes_; }
  PlaybackCursor& Cursor() { return *cursor_; }
  PlayingEntryDelegate& PlayingEntry() { return *playingEntry_; }
  // The tool tip of a point of a strip or of the palette.
  QString TipAt(const QWidget* control, QPoint at) const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void CreateControls();
  void ConnectHandlers();
  void CreateShortcuts();
  void Run(void (TForm1::*handler)());

  void FormActivate();
  void DrawWindow();
  // Reads the bank unless it has been read; renders and the sample editor need it.
  void NeedBank();
  void DrawPattern(int pattern);
  ui::RetainedImage* Strip(int channel) const { return strips_[static_cast<size_t>(channel - 1)]; }

  // Image1MouseDown .. Image4MouseDown and their moves and releases, for channel 1..4.
  void StripMouseDown(int channel, Qt::MouseButton button, int x);
  void StripMouseMove(int channel, int x);
  void StripMouseUp(int channel);
  void ComboBox1Change();
  void Label1MouseDown();
  void Label2MouseDown();
  // Button4Click .. Button7Click and Button8Click .. Button11Click, for channel 1..4.
  void CopyChannelClick(int channel);
  void PasteChannelClick(int channel);
  void Button15Click();
  void Button16Click();
  void Button17Click();
  void Image5MouseDown(Qt::MouseButton button, int x);
  void Image5MouseUp();

  void Button12Click();
  void Button13Click();
  void ListBox1MouseDown();
  void ListBox1MouseMove();
  void ListBox1MouseUp();
  void ListBox1DblClick();
  // The entry that play and make start from: the selected one, else the first.
  int StartEntry() const;
  void Button3Click();
  void Button18Click();
  void Button14Click();
  // Space: stops the pattern playing, else starts or stops the song.
  void StartOrStopSong();
  void Button1Click();
  void Button2Click();
  void TrackBar1Change(int tempo);
  void TrackBar1Pressed();
  void TrackBar1Released();
  void StoreEditedSample(int n, SmpRec sample);

  // Ctrl+Z, Ctrl+Shift+Z or Ctrl+Y; then the view shows what the step changed.
  void Undo();
  void Redo();
  void ShowUndoStep();
  // A stroke, a drag or a slider drag becomes one step at its release; undo waits for it.
  bool EditInProgress() const;
  // Ctrl+S: the module's file, or a name asked for the first time.
  void SaveClick();
  // True when the song was written; false when the user cancelled the name.
  bool SaveModuleAs();
  bool SaveModuleTo(const QString& name);
  void OpenModule(const QString& name);
  // Asks before the song's changes would be lost; false when the user cancels. Closing also
  // asks for a bank that could not be written.
  bool MayDiscardSong();
  bool MayDiscardBank();
  // The module's file name for the title and the question: "untitled" for a new song.
  QString DocumentName() const;
  void UpdateTitle();
  // Starts looped playback of the preview that a render wrote.
  void StartPreview(const RenderReport& report);
  void Notify(const QString& notice);

  // tracker_window_view.cpp: what the window shows beyond the form's own drawing.
  void CreateViewControls();
  void ShowTempo(int tempo);
  void ChannelLabelPressed(int channel, Qt::MouseButton button);
  void ShowChannelStates();
  // Dims the silent channels and marks the row playing, over a freshly drawn pattern view.
  void DecorateStrips();
  void MarkCurrentSample();
  void ShowPlayingRow(const std::optional<RowStart>& row);
  void FrameRow(int row, bool on);

  // tracker_window_keys.cpp: editing from the keyboard. Image1 takes the keys for all four
  // strips; the cursor is drawn while it has the focus.
  void WatchKeys();
  std::function<void()> PatternViewKey(const QKeyEvent& key);
  std::function<void()> OrderListKey(const QKeyEvent& key);
  void MoveCursor(CursorMove move);
  void PlaceCursor(CellCursor cursor);
  // Past the last or first channel, Tab and Shift+Tab go on to the next or previous control.
  void TabThroughChannels(bool forward);
  // True when the cell changed, as one undo step.
  bool WriteCursorCell(int value, PatternCommand::Typing typing = PatternCommand::Typing::kNone);
  void TypeDigit(int digit);
  void ChooseSample(int step);
  void InsertEntryByKey();
  void DeleteEntryByKey();
  void FrameCursor();

  ui::PreviewPlayer& player_;
  std::unique_ptr<TrackerState> state_;
  EditingState editing_;
  OrderListModel* orderList_ = nullptr;
  std::unique_ptr<ModuleFileNames> dialogNames_;
  ModuleFileNames* names_ = nullptr;
  std::array<ui::RetainedImage*, kChannelCount> strips_{};
  TForm5* form5_ = nullptr;
  bool activated_ = false;
  ChannelMutes mutes_;
  PlaybackCursor* cursor_ = nullptr;
  PlayingEntryDelegate* playingEntry_ = nullptr;
  CellTips* tips_ = nullptr;
  int framedRow_ = -1;  // the row whose cells are framed as playing, or -1
  bool bankLoaded_ = false;
  bool paletteHeld_ = false;  // from a left press on the palette to the release
  QString startModule_;

  std::unique_ptr<SaveQuestion> boxQuestion_;
  SaveQuestion* question_ = nullptr;
  std::unique_ptr<UndoTarget> undoTarget_;
  QUndoStack* undoStack_ = nullptr;
  QString moduleFile_;
  // The song as last loaded or saved: what "modified" compares with.
  SongData savedSong_;
  // The pattern as it was when the stroke's button went down.
  std::optional<std::pair<int, PatternCells>> stroke_;
  int dragStart_ = -1;
  int tempoAtPress_ = 0;
  // Set while the window itself moves the slider: the tempo follows, no step is recorded.
  bool showingSong_ = false;
  bool toldNoSound_ = false;
  // The entries of the preview playing are those of the order list as it was rendered.
  bool orderChangedSincePlay_ = false;

  // The sample number being typed into a cell, digit by digit, and whether it has an undo
  // step on top of the stack that further digits join.
  struct TypedNumber {
    int pattern;
    CellCursor cell;
    int value;
    int undoIndex;
    bool hasStep;
  };
  std::optional<TypedNumber> typed_;
};

}  // namespace tonvar::tracker
