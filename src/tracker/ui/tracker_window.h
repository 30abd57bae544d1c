// The tracker's main window: pattern view, sample palette, pattern selector, clipboard
// buttons, order list, transport and module buttons. It owns the program's one TrackerState
// and the editing state beside it; every handler runs a core call and redraws what it changed.
#pragma once

#include <QString>
#include <QWidget>
#include <array>
#include <memory>
#include <optional>

#include "common/ui/preview_player.h"
#include "common/ui/retained_image.h"
#include "tracker/edit/pattern_edits.h"
#include "tracker/engine/engine_operations.h"
#include "tracker/ui/channel_mute.h"
#include "tracker/ui/window_controls.h"

class QComboBox;
class QLabel;
class QFileDialog;
class QPushButton;
class QSlider;

namespace tonvar::tracker {

class CellTips;
class PlaybackCursor;
class PlayingEntryDelegate;
class TForm5;

// What the user is editing: the pattern shown, the sample painted, the clipboard.
struct EditingState {
  int currentPattern = 0;
  int currentSample = 0;
  PatternClipboard clipboard{};
};

// Where "Load mod" and "Save mod" get their file names. The window's own asks through its
// dialogs od and sd; tests answer without a dialog.
class ModuleFileNames {
 public:
  virtual ~ModuleFileNames() = default;
  // The chosen file, or nothing when the user cancelled.
  virtual std::optional<QString> OpenName() = 0;
  virtual std::optional<QString> SaveName() = 0;
};

class TForm1 : public QWidget {
  Q_OBJECT

 public:
  // Without names the window asks through od and sd.
  explicit TForm1(ui::PreviewPlayer& player, ModuleFileNames* names = nullptr);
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
  // Loads the module at path once the first activation has loaded the bank, as "Load mod"
  // would; for a module named on the command line.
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
  void showEvent(QShowEvent* event) override;

 private:
  void CreateControls();
  void ConnectHandlers();
  void Run(void (TForm1::*handler)());

  void FormActivate();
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
  void Button1Click();
  void OpenModule(const QString& path);
  void Button2Click();
  void TrackBar1Change(int tempo);
  // Starts looped playback of the preview that a render wrote.
  void StartPreview(const RenderReport& report);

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
  int framedRow_ = -1;        // the row whose cells are framed as playing, or -1
  bool paletteHeld_ = false;  // from a left press on the palette to the release
  QString startModule_;
};

}  // namespace tonvar::tracker
