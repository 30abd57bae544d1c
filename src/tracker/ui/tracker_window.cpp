#include "tracker/ui/tracker_window.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QShortcut>
#include <QSlider>
#include <QTimer>
#include <QUndoStack>
#include <algorithm>
#include <filesystem>
#include <span>

#include "common/ui/form_controls.h"
#include "common/ui/tonvar_application.h"
#include "tracker/edit/pattern_edits.h"
#include "tracker/edit/sample_edits.h"
#include "tracker/edit/song_edits.h"
#include "tracker/song/module_file.h"
#include "tracker/ui/pattern_view.h"
#include "tracker/ui/playback_cursor.h"
#include "tracker/ui/sample_editor.h"

namespace tonvar::tracker {

namespace {

using ui::Place;

constexpr int kClientWidth = 666;
constexpr int kClientHeight = 462;
const QString kPlayPatternCaption = QStringLiteral("Play pattern");
const QString kStopPatternCaption = QStringLiteral("Stop playing");
const QString kPlaySongCaption = QStringLiteral("play");
const QString kStopSongCaption = QStringLiteral("stop");
const QString kModuleFilter = QStringLiteral("Tonvar module (*.tnv);;All files (*)");
const QString kProgramName = QStringLiteral("Tonvar Tracker");

QFileDialog* ModuleDialog(QWidget* parent, const char* name, QFileDialog::AcceptMode mode) {
  auto* dialog = new QFileDialog(parent);
  dialog->setObjectName(QString::fromLatin1(name));
  dialog->setAcceptMode(mode);
  dialog->setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                      : QFileDialog::AnyFile);
  dialog->setNameFilter(kModuleFilter);
  dialog->setDefaultSuffix(QStringLiteral("tnv"));
  dialog->setDirectory(QDir::currentPath());
  return dialog;
}

std::filesystem::path LocalPath(const QString& name) {
  return std::filesystem::path(QFile::encodeName(name).toStdString());
}

// The file names the user picks in the window's own dialogs.
class DialogFileNames final : public ModuleFileNames {
 public:
  DialogFileNames(QFileDialog* open, QFileDialog* save) : open_(open), save_(save) {}
  std::optional<QString> OpenName() override { return Ask(open_); }
  std::optional<QString> SaveName(const QString& suggested) override {
    if (!suggested.isEmpty()) save_->selectFile(suggested);
    return Ask(save_);
  }

 private:
  static std::optional<QString> Ask(QFileDialog* dialog) {
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
      return std::nullopt;
    return dialog->selectedFiles().first();
  }
  QFileDialog* open_;
  QFileDialog* save_;
};

class MessageBoxQuestion final : public SaveQuestion {
 public:
  explicit MessageBoxQuestion(QWidget* parent) : parent_(parent) {}
  Answer AskToSave(const QString& name) override {
    QMessageBox box(QMessageBox::Question, kProgramName,
                    QStringLiteral("Save changes to %1?").arg(name),
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, parent_);
    box.setDefaultButton(QMessageBox::Save);
    switch (box.exec()) {
      case QMessageBox::Save:
        return Answer::Save;
      case QMessageBox::Discard:
        return Answer::Discard;
      default:
        return Answer::Cancel;
    }
  }

 private:
  QWidget* parent_;
};

// The user's patterns, tempo and order list. The audition pattern is left out: a press on
// the palette writes it, and that is no change the user made.
bool SameSong(const SongData& a, const SongData& b) {
  const auto userPatterns = [](const SongData& song) {
    return std::span(song.patterns.Bytes()).first(kAuditionPattern * PatternStore::kPatternBytes);
  };
  return a.tempo == b.tempo && a.orderList == b.orderList &&
         std::ranges::equal(userPatterns(a), userPatterns(b));
}

// A module file dropped on the window.
std::optional<QString> DroppedModule(const QMimeData* data) {
  if (!data || data->urls().size() != 1) return std::nullopt;
  const QString name = data->urls().first().toLocalFile();
  if (!name.endsWith(QStringLiteral(".tnv"), Qt::CaseInsensitive)) return std::nullopt;
  return name;
}

}  // namespace

TForm1::TForm1(ui::PreviewPlayer& player, ModuleFileNames* names, SaveQuestion* question)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                           Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      player_(player),
      state_(std::make_unique<TrackerState>()) {
  setObjectName(QStringLiteral("Form1"));
  ui::SetFormFont(*this);
  setFixedSize(kClientWidth, kClientHeight);
  move(192, 112);
  CreateControls();
  dialogNames_ = std::make_unique<DialogFileNames>(od, sd);
  names_ = names ? names : dialogNames_.get();
  boxQuestion_ = std::make_unique<MessageBoxQuestion>(this);
  question_ = question ? question : boxQuestion_.get();
  undoTarget_ = std::make_unique<UndoTarget>(state_->song, state_->bank, *orderList_);
  undoStack_ = new QUndoStack(this);
  savedSong_ = state_->song;
  setAcceptDrops(true);
  ConnectHandlers();
  CreateViewControls();
  CreateShortcuts();
  WatchKeys();
  UpdateTitle();
  // The sample editor comes after the main window, hidden, and serves every edit.
  form5_ = new TForm5(this);
}

TForm1::~TForm1() {
  // The undo stack is a child: QWidget's destructor deletes it after this window's members
  // are gone, and its clearing then announces a change to a half-destroyed window.
  undoStack_->disconnect(this);
  // Likewise the focus leaving a strip that Qt deletes must not redraw this window.
  Image1->removeEventFilter(this);
  ListBox1->removeEventFilter(this);
}

void TForm1::CreateControls() {
  const QSize strip(kStripWidth, kStripHeight);
  Image1 = Place(new ui::RetainedImage(this, strip), "Image1", {16, 72, 641, 11});
  Image2 = Place(new ui::RetainedImage(this, strip), "Image2", {16, 88, 641, 11});
  Image3 = Place(new ui::RetainedImage(this, strip), "Image3", {16, 104, 641, 11});
  Image4 = Place(new ui::RetainedImage(this, strip), "Image4", {16, 120, 641, 11});
  strips_ = {Image1, Image2, Image3, Image4};
  Image5 = Place(new ui::RetainedImage(this, {kPaletteWidth, kPaletteHeight}), "Image5",
                 {176, 48, 480, 11},
                 "Sample (click left mouse button for select, right mouse button for edit)");

  auto arrow = [this](const char* name, const char* caption, int left, const QString& hint) {
    auto* label = Place(new PressLabel(caption, this), name, {left, 16, 17, 21}, hint);
    label->setAlignment(Qt::AlignCenter);
    label->setAutoFillBackground(true);
    QPalette aqua = label->palette();
    aqua.setColor(QPalette::Window, QColor(0, 255, 255));
    label->setPalette(aqua);
    return label;
  };
  Label1 = arrow("Label1", "<<", 16, "Prev pattern");
  Label2 = arrow("Label2", ">>", 72, "Next pattern");

  ComboBox1 = Place(new QComboBox(this), "ComboBox1", {32, 16, 41, 21}, "Pattern");
  ComboBox1->setEditable(false);
  ComboBox1->setMaxVisibleItems(28);

  auto button = [this](const char* name, const QString& caption, QRect geometry,
                       const QString& hint = {}) {
    auto* b = Place(new QPushButton(caption, this), name, geometry, hint);
    b->setAutoDefault(false);
    return b;
  };
  Button1 = button("Button1", "Load mod", {0, 432, 57, 17}, "Load music");
  Button2 = button("Button2", "Save mod", {64, 432, 57, 17}, "Save music");

  TrackBar1 = Place(new QSlider(Qt::Horizontal, this), "TrackBar1", {176, 16, 481, 29}, "Tempo");
  TrackBar1->setRange(0, kMaxTempo);
  TrackBar1->setValue(0);
  TrackBar1->setTickInterval(2);
  TrackBar1->setTickPosition(QSlider::TicksBelow);

  Button3 = button("Button3", kPlayPatternCaption, {584, 144, 75, 17});
  Button4 = button("Button4", "Copy chan 1", {16, 144, 75, 17});
  Button5 = button("Button5", "Copy chan 2", {96, 144, 75, 17});
  Button6 = button("Button6", "Copy chan 3", {176, 144, 75, 17});
  Button7 = button("Button7", "Copy chan 4", {256, 144, 75, 17});
  Button8 = button("Button8", "Paste chan 1", {16, 168, 75, 17});
  Button9 = button("Button9", "Paste chan 2", {96, 168, 75, 17});
  Button10 = button("Button10", "Paste chan 3", {176, 168, 75, 17});
  Button11 = button("Button11", "Paste chan 4", {256, 168, 75, 17});

  // Wider than the form's 41 pixels, so that three digits fit beside the scroll bar.
  ListBox1 = Place(new OrderListBox(this), "ListBox1", {8, 240, 52, 177});
  orderList_ = new OrderListModel(state_->song.orderList, this);
  ListBox1->setModel(orderList_);

  Button12 = button("Button12", "add", {64, 240, 49, 17}, "Add current pattern to list");
  Button13 = button("Button13", "del", {64, 264, 49, 17}, "Delete selected pattern");
  Button14 = button("Button14", "make", {64, 400, 49, 17}, "Compile music to binary file");
  Button15 = button("Button15", "Copy pattern", {336, 144, 75, 17});
  Button16 = button("Button16", "Paste pattern", {336, 168, 75, 17});
  Button17 = button("Button17", "Clear pattern", {416, 144, 75, 17});
  Button18 = button("Button18", kPlaySongCaption, {64, 376, 49, 17}, "Play all patterns from list");

  StatusLine = Place(new QLabel(this), "StatusLine", {128, 432, 530, 17});

  // The pattern view first: it is where the keyboard edits.
  const std::array<QWidget*, 22> tabOrder = {
      Image1,   ComboBox1, Button1,  Button2,  TrackBar1, Button3,  Button4,  Button5,
      Button6,  Button7,   Button8,  Button9,  Button10,  Button11, ListBox1, Button12,
      Button13, Button14,  Button15, Button16, Button17,  Button18};
  for (size_t i = 1; i < tabOrder.size(); ++i) setTabOrder(tabOrder[i - 1], tabOrder[i]);

  od = ModuleDialog(this, "od", QFileDialog::AcceptOpen);
  sd = ModuleDialog(this, "sd", QFileDialog::AcceptSave);
}

void TForm1::Run(void (TForm1::*handler)()) {
  ui::RunHandler([this, handler] { (this->*handler)(); });
}

void TForm1::ConnectHandlers() {
  for (int channel = 1; channel <= kChannelCount; ++channel) {
    ui::RetainedImage* strip = Strip(channel);
    connect(strip, &ui::RetainedImage::MousePressed, this,
            [this, channel](Qt::MouseButton button, QPoint at) {
              ui::RunHandler([&] { StripMouseDown(channel, button, at.x()); });
            });
    connect(strip, &ui::RetainedImage::MouseMoved, this, [this, channel](QPoint at) {
      ui::RunHandler([&] { StripMouseMove(channel, at.x()); });
    });
    connect(strip, &ui::RetainedImage::MouseReleased, this,
            [this, channel] { ui::RunHandler([&] { StripMouseUp(channel); }); });
  }
  connect(Image5, &ui::RetainedImage::MousePressed, this,
          [this](Qt::MouseButton button, QPoint at) {
            ui::RunHandler([&] { Image5MouseDown(button, at.x()); });
          });
  connect(Image5, &ui::RetainedImage::MouseReleased, this, [this] { Run(&TForm1::Image5MouseUp); });

  // activated, unlike currentIndexChanged, comes only from the user's choices.
  connect(ComboBox1, &QComboBox::activated, this, [this] { Run(&TForm1::ComboBox1Change); });
  connect(Label1, &PressLabel::Pressed, this, [this] { Run(&TForm1::Label1MouseDown); });
  connect(Label2, &PressLabel::Pressed, this, [this] { Run(&TForm1::Label2MouseDown); });
  connect(TrackBar1, &QSlider::valueChanged, this,
          [this](int tempo) { ui::RunHandler([&] { TrackBar1Change(tempo); }); });
  connect(TrackBar1, &QSlider::sliderPressed, this, [this] { Run(&TForm1::TrackBar1Pressed); });
  connect(TrackBar1, &QSlider::sliderReleased, this, [this] { Run(&TForm1::TrackBar1Released); });
  connect(undoStack_, &QUndoStack::indexChanged, this, [this] { UpdateTitle(); });

  const std::array<QPushButton*, kChannelCount> copyButtons = {Button4, Button5, Button6, Button7};
  const std::array<QPushButton*, kChannelCount> pasteButtons = {Button8, Button9, Button10,
                                                                Button11};
  for (int channel = 1; channel <= kChannelCount; ++channel) {
    connect(copyButtons[static_cast<size_t>(channel - 1)], &QPushButton::clicked, this,
            [this, channel] { ui::RunHandler([&] { CopyChannelClick(channel); }); });
    connect(pasteButtons[static_cast<size_t>(channel - 1)], &QPushButton::clicked, this,
            [this, channel] { ui::RunHandler([&] { PasteChannelClick(channel); }); });
  }
  const std::pair<QPushButton*, void (TForm1::*)()> clicks[] = {
      {Button1, &TForm1::Button1Click},   {Button2, &TForm1::Button2Click},
      {Button3, &TForm1::Button3Click},   {Button12, &TForm1::Button12Click},
      {Button13, &TForm1::Button13Click}, {Button14, &TForm1::Button14Click},
      {Button15, &TForm1::Button15Click}, {Button16, &TForm1::Button16Click},
      {Button17, &TForm1::Button17Click}, {Button18, &TForm1::Button18Click},
  };
  for (auto [control, handler] : clicks)
    connect(control, &QPushButton::clicked, this, [this, handler] { Run(handler); });

  connect(ListBox1, &OrderListBox::MousePressed, this, [this] { Run(&TForm1::ListBox1MouseDown); });
  connect(ListBox1, &OrderListBox::MouseMoved, this, [this] { Run(&TForm1::ListBox1MouseMove); });
  connect(ListBox1, &OrderListBox::MouseReleased, this, [this] { Run(&TForm1::ListBox1MouseUp); });
  connect(ListBox1, &OrderListBox::DoubleClicked, this, [this] { Run(&TForm1::ListBox1DblClick); });
}

// Window shortcuts: they work whichever control has the focus.
void TForm1::CreateShortcuts() {
  const std::pair<QKeySequence, void (TForm1::*)()> keys[] = {
      {QKeySequence(Qt::CTRL | Qt::Key_Z), &TForm1::Undo},
      {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), &TForm1::Redo},
      {QKeySequence(Qt::CTRL | Qt::Key_Y), &TForm1::Redo},
      {QKeySequence(Qt::CTRL | Qt::Key_S), &TForm1::SaveClick},
      {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), &TForm1::Button2Click},
      {QKeySequence(Qt::CTRL | Qt::Key_O), &TForm1::Button1Click},
  };
  for (auto [key, handler] : keys) {
    auto* shortcut = new QShortcut(key, this);
    shortcut->setContext(Qt::WindowShortcut);
    connect(shortcut, &QShortcut::activated, this, [this, handler] { Run(handler); });
  }
}

// The first activation follows the first showing; queued, so that the window is up first.
void TForm1::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (activated_) return;
  activated_ = true;
  QTimer::singleShot(0, this, [this] {
    Run(&TForm1::FormActivate);
    // Opened whether or not the bank could be read: the song does not need it.
    if (!startModule_.isEmpty())
      ui::RunHandler([this] { OpenModule(std::exchange(startModule_, QString())); });
  });
}

void TForm1::closeEvent(QCloseEvent* event) {
  event->ignore();
  ui::RunHandler([&] {
    if (MayDiscardSong() && MayDiscardBank()) event->accept();
  });
}

void TForm1::dragEnterEvent(QDragEnterEvent* event) {
  if (DroppedModule(event->mimeData())) event->acceptProposedAction();
}

// Loaded after the drop has ended: the program the file came from waits for the drop's end,
// and should not wait while the user answers the question.
void TForm1::dropEvent(QDropEvent* event) {
  const std::optional<QString> name = DroppedModule(event->mimeData());
  if (!name) return;
  event->acceptProposedAction();
  QMetaObject::invokeMethod(
      this,
      [this, name = *name] {
        ui::RunHandler([&] {
          if (MayDiscardSong()) OpenModule(name);
        });
      },
      Qt::QueuedConnection);
}

// The window is made ready before the bank is read: a bank that cannot be read is reported,
// and read again when an action first needs it, so a bank put in place later works.
void TForm1::FormActivate() {
  DrawWindow();
  Image1->setFocus(Qt::OtherFocusReason);
  NeedBank();
}

void TForm1::NeedBank() {
  if (bankLoaded_) return;
  LoadSamples(state_->bank);
  bankLoaded_ = true;
}

void TForm1::DrawWindow() {
  DrawPattern(editing_.currentPattern);
  MarkCurrentSample();
  for (int pattern = 0; pattern < kUserPatternCount; ++pattern)
    ComboBox1->addItem(QString::number(pattern));
  ComboBox1->setCurrentIndex(0);
}

void TForm1::DrawPattern(int pattern) {
  for (int channel = 1; channel <= kChannelCount; ++channel) {
    ui::RetainedImage* strip = Strip(channel);
    // Scheduled first: a strip that stops on a bad cell still shows what was drawn.
    strip->update();
    DrawChannelStrip(strip->Image(), state_->song.patterns, pattern, channel - 1);
  }
  DecorateStrips();
}

void TForm1::StripMouseDown(int channel, Qt::MouseButton button, int x) {
  // The keyboard goes on from the cell clicked.
  editing_.cursor = {channel - 1, CellAt(ClampStripX(x))};
  typed_.reset();
  Strip(channel)->tag = button == Qt::LeftButton ? editing_.currentSample : 0;
  if (!stroke_)
    stroke_.emplace(editing_.currentPattern,
                    PatternCellsOf(state_->song.patterns, editing_.currentPattern));
  StripMouseMove(channel, x);
}

void TForm1::StripMouseMove(int channel, int x) {
  x = ClampStripX(x);
  const int value = Strip(channel)->tag;
  if (value == -1) return;
  const int pattern = editing_.currentPattern;
  const int row = CellAt(x);
  PaintCells(state_->song.patterns, {pattern, channel - 1, row, row}, value);
  DrawPattern(pattern);
}

void TForm1::StripMouseUp(int channel) {
  Strip(channel)->tag = -1;
  if (!stroke_) return;
  const auto [pattern, before] = *std::exchange(stroke_, std::nullopt);
  if (PatternCellsOf(state_->song.patterns, pattern) != before)
    undoStack_->push(new PatternCommand(*undoTarget_, QStringLiteral("paint"), pattern, before));
}

void TForm1::ComboBox1Change() {
  editing_.currentPattern = ComboBox1->currentIndex();
  DrawPattern(editing_.currentPattern);
}

void TForm1::Label1MouseDown() {
  if (ComboBox1->currentIndex() > 0) ComboBox1->setCurrentIndex(ComboBox1->currentIndex() - 1);
  ComboBox1Change();
}

void TForm1::Label2MouseDown() {
  if (ComboBox1->currentIndex() < kUserPatternCount - 1)
    ComboBox1->setCurrentIndex(ComboBox1->currentIndex() + 1);
  ComboBox1Change();
}

void TForm1::CopyChannelClick(int channel) {
  CopyChannel(state_->song.patterns, editing_.clipboard, editing_.currentPattern, channel - 1);
}

void TForm1::PasteChannelClick(int channel) {
  const int pattern = editing_.currentPattern;
  const PatternCells before =
      PasteChannel(state_->song.patterns, editing_.clipboard, pattern, channel - 1);
  if (PatternCellsOf(state_->song.patterns, pattern) != before)
    undoStack_->push(new PatternCommand(*undoTarget_, QStringLiteral("paste"), pattern, before));
  DrawPattern(pattern);
}

void TForm1::Button15Click() {
  CopyPattern(state_->song.patterns, editing_.clipboard, editing_.currentPattern);
}

void TForm1::Button16Click() {
  const int pattern = editing_.currentPattern;
  const PatternCells before = PastePattern(state_->song.patterns, editing_.clipboard, pattern);
  if (PatternCellsOf(state_->song.patterns, pattern) != before)
    undoStack_->push(new PatternCommand(*undoTarget_, QStringLiteral("paste"), pattern, before));
  DrawPattern(pattern);
}

void TForm1::Button17Click() {
  const int pattern = editing_.currentPattern;
  const PatternCells before = ClearPattern(state_->song.patterns, pattern);
  if (PatternCellsOf(state_->song.patterns, pattern) != before)
    undoStack_->push(new PatternCommand(*undoTarget_, QStringLiteral("clear"), pattern, before));
  DrawPattern(pattern);
}

// Only the left button chooses the painting sample: editing one leaves the choice alone.
void TForm1::Image5MouseDown(Qt::MouseButton button, int x) {
  const int sample = std::clamp(CellAt(x), 0, kSampleCount - 1);
  if (button == Qt::LeftButton) {
    editing_.currentSample = sample;
    MarkCurrentSample();
    paletteHeld_ = true;
    // The render rewrites the file that may be playing.
    player_.Stop();
    NeedBank();
    const RenderReport report = AuditionSample(*state_, editing_.currentSample);
    // Stopping a sound lets pending events through: a quick tap's release may already have
    // come, and then the sound is over before it started.
    if (paletteHeld_) StartPreview(report);
  } else if (sample != 0) {
    NeedBank();
    if (std::optional<SmpRec> edited = form5_->AskSample(state_->bank, sample))
      StoreEditedSample(sample, std::move(*edited));
  }
}

// The bank in memory keeps the edit even when its file cannot be written: the edit is one
// undo step, and the bank stays marked unsaved until a write succeeds.
void TForm1::StoreEditedSample(int n, SmpRec sample) {
  SmpRec before = StoreSample(state_->bank, n, std::move(sample));
  undoStack_->push(new SampleCommand(*undoTarget_, n, std::move(before), state_->bank[n]));
  try {
    WriteBank(*undoTarget_);
  } catch (...) {
    UpdateTitle();
    throw;
  }
  UpdateTitle();
}

void TForm1::Image5MouseUp() {
  paletteHeld_ = false;
  player_.Stop();
}

void TForm1::Button12Click() {
  const int pattern = editing_.currentPattern;
  const int index = orderList_->Add(ListBox1->ItemIndex(), pattern);
  undoStack_->push(new OrderInsertCommand(*undoTarget_, index, pattern));
}

void TForm1::Button13Click() {
  const int selected = ListBox1->ItemIndex();
  if (selected == -1) return;
  const std::optional<int> removed = orderList_->Delete(selected);
  ListBox1->SetItemIndex(-1);
  if (removed) undoStack_->push(new OrderDeleteCommand(*undoTarget_, selected, *removed));
}

void TForm1::ListBox1MouseDown() {
  ListBox1->tag = ListBox1->ItemIndex();
  dragStart_ = ListBox1->tag;
}

void TForm1::ListBox1MouseMove() {
  const int from = ListBox1->tag;
  if (from == -1) return;
  const int to = ListBox1->ItemIndex();
  if (to == from || to == -1) return;
  orderList_->Move(from, to);
  ListBox1->SetItemIndex(to);
  ListBox1->tag = to;
}

void TForm1::ListBox1MouseUp() {
  const int from = std::exchange(dragStart_, -1);
  const int to = std::exchange(ListBox1->tag, -1);
  if (from != -1 && to != -1 && from != to)
    undoStack_->push(new OrderMoveCommand(*undoTarget_, from, to));
}

void TForm1::ListBox1DblClick() {
  const int selected = ListBox1->ItemIndex();
  if (selected == -1) return;
  const int pattern = state_->song.orderList.at(static_cast<size_t>(selected));
  // Entries beyond the selector come only from module files; they have nothing to show.
  if (pattern < 0 || pattern >= kUserPatternCount) return;
  ComboBox1->setCurrentIndex(pattern);
  ComboBox1Change();
}

int TForm1::StartEntry() const {
  return std::max(ListBox1->ItemIndex(), 0);
}

void TForm1::Button3Click() {
  if (Button3->text() != kPlayPatternCaption) {
    Button3->setText(kPlayPatternCaption);
    player_.Stop();
    return;
  }
  Button3->setText(kStopPatternCaption);
  player_.Stop();
  NeedBank();
  StartPreview(PlayPattern(*state_, editing_.currentPattern, kPreviewFileName, mutes_.Audible()));
}

void TForm1::Button18Click() {
  if (state_->song.orderList.empty()) return;
  if (Button18->text() != kPlaySongCaption) {
    Button18->setText(kPlaySongCaption);
    player_.Stop();
    return;
  }
  Button18->setText(kStopSongCaption);
  player_.Stop();
  NeedBank();
  StartPreview(PlaySong(*state_, StartEntry(), kPreviewFileName, mutes_.Audible()));
}

void TForm1::StartOrStopSong() {
  if (Button3->text() != kPlayPatternCaption) {
    Button3Click();
    return;
  }
  if (state_->song.orderList.empty()) {
    Notify(
        QStringLiteral("The order list is empty: \"add\" (or Insert in the list) puts the "
                       "pattern shown into it."));
    return;
  }
  Button18Click();
}

void TForm1::Button14Click() {
  if (state_->song.orderList.empty()) return;
  NeedBank();
  const RenderReport report = MakeBinary(*state_, StartEntry());
  if (report.binary)
    Notify(QStringLiteral("make wrote %1 bytes to %2.")
               .arg(report.binaryBytes)
               .arg(QString::fromStdString(FileAndFolder(*report.binary))));
}

// Without sound the preview file is still written; that is said once, without a box.
void TForm1::StartPreview(const RenderReport& report) {
  if (!report.preview) return;
  player_.Start(QFile::decodeName(report.preview->string().c_str()));
  orderChangedSincePlay_ = false;
  cursor_->Follow(report);
  if (!player_.NoSoundOutput() || std::exchange(toldNoSound_, true)) return;
  Notify(QStringLiteral("No sound output could be opened; the preview is written to %1.")
             .arg(QString::fromStdString(FileAndFolder(*report.preview))));
}

void TForm1::Notify(const QString& notice) {
  StatusLine->setText(notice);
  StatusLine->setToolTip(notice);
}

void TForm1::Button1Click() {
  if (!MayDiscardSong()) return;
  const std::optional<QString> name = names_->OpenName();
  if (name) OpenModule(*name);
}

void TForm1::OpenModule(const QString& name) {
  SongData loaded = state_->song;
  LoadModule(loaded, LocalPath(name));
  orderList_->Replace([&] { state_->song = std::move(loaded); });
  ListBox1->SetItemIndex(-1);
  // The bar shows the tempo; a tempo above its range comes back from it clamped.
  showingSong_ = true;
  TrackBar1->setValue(state_->song.tempo);
  showingSong_ = false;
  undoStack_->clear();
  savedSong_ = state_->song;
  moduleFile_ = name;
  UpdateTitle();
  ComboBox1->setCurrentIndex(0);
  ComboBox1Change();
}

void TForm1::Button2Click() {
  SaveModuleAs();
}

void TForm1::SaveClick() {
  if (moduleFile_.isEmpty())
    SaveModuleAs();
  else
    SaveModuleTo(moduleFile_);
}

bool TForm1::SaveModuleAs() {
  const std::optional<QString> name = names_->SaveName(moduleFile_);
  return name && SaveModuleTo(*name);
}

bool TForm1::SaveModuleTo(const QString& name) {
  SaveModule(state_->song, LocalPath(name));
  savedSong_ = state_->song;
  moduleFile_ = name;
  UpdateTitle();
  return true;
}

bool TForm1::SongModified() const {
  return !SameSong(state_->song, savedSong_);
}

QString TForm1::DocumentName() const {
  return moduleFile_.isEmpty() ? QStringLiteral("untitled") : QFileInfo(moduleFile_).fileName();
}

void TForm1::UpdateTitle() {
  const bool modified = SongModified() || undoTarget_->bankUnsaved;
  setWindowTitle(kProgramName + QStringLiteral(" - ") + DocumentName() +
                 (modified ? QStringLiteral(" *") : QString()));
}

bool TForm1::MayDiscardSong() {
  if (!SongModified()) return true;
  switch (question_->AskToSave(DocumentName())) {
    case SaveQuestion::Answer::Save:
      return moduleFile_.isEmpty() ? SaveModuleAs() : SaveModuleTo(moduleFile_);
    case SaveQuestion::Answer::Discard:
      return true;
    case SaveQuestion::Answer::Cancel:
      break;
  }
  return false;
}

bool TForm1::MayDiscardBank() {
  if (!undoTarget_->bankUnsaved) return true;
  switch (question_->AskToSave(QString::fromLatin1(kSamplesFileName))) {
    case SaveQuestion::Answer::Save:
      WriteBank(*undoTarget_);
      UpdateTitle();
      return true;
    case SaveQuestion::Answer::Discard:
      return true;
    case SaveQuestion::Answer::Cancel:
      break;
  }
  return false;
}

// A slider drag is one step, from the press to the release; a key or a click on the groove
// moves it without a drag and is a step of its own.
void TForm1::TrackBar1Change(int tempo) {
  const int before = SetTempo(state_->song, tempo);
  if (showingSong_ || TrackBar1->isSliderDown() || before == tempo) return;
  undoStack_->push(new TempoCommand(*undoTarget_, before, tempo));
}

void TForm1::TrackBar1Pressed() {
  tempoAtPress_ = state_->song.tempo;
}

void TForm1::TrackBar1Released() {
  if (state_->song.tempo != tempoAtPress_)
    undoStack_->push(new TempoCommand(*undoTarget_, tempoAtPress_, state_->song.tempo));
}

bool TForm1::EditInProgress() const {
  return stroke_ || dragStart_ != -1 || TrackBar1->isSliderDown();
}

void TForm1::Undo() {
  if (EditInProgress()) return;
  undoStack_->undo();
  ShowUndoStep();
}

void TForm1::Redo() {
  if (EditInProgress()) return;
  undoStack_->redo();
  ShowUndoStep();
}

// Shows the pattern the step changed, the tempo and the title; then reports what failed.
void TForm1::ShowUndoStep() {
  showingSong_ = true;
  TrackBar1->setValue(state_->song.tempo);
  showingSong_ = false;
  UpdateTitle();
  if (const std::optional<int> pattern = std::exchange(undoTarget_->changedPattern, std::nullopt);
      pattern && *pattern != editing_.currentPattern && *pattern < ComboBox1->count()) {
    ComboBox1->setCurrentIndex(*pattern);
    ComboBox1Change();
  } else {
    DrawPattern(editing_.currentPattern);
  }
  if (std::exception_ptr error = std::exchange(undoTarget_->error, nullptr))
    std::rethrow_exception(error);
}

}  // namespace tonvar::tracker
