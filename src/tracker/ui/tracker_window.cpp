#include "tracker/ui/tracker_window.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <algorithm>
#include <filesystem>

#include "common/ui/form_controls.h"
#include "common/ui/tonvar_application.h"
#include "tracker/edit/pattern_edits.h"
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
  std::optional<QString> SaveName() override { return Ask(save_); }

 private:
  static std::optional<QString> Ask(QFileDialog* dialog) {
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
      return std::nullopt;
    return dialog->selectedFiles().first();
  }
  QFileDialog* open_;
  QFileDialog* save_;
};

}  // namespace

TForm1::TForm1(ui::PreviewPlayer& player, ModuleFileNames* names)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                           Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      player_(player),
      state_(std::make_unique<TrackerState>()) {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QStringLiteral("Tonvar Tracker"));
  ui::SetFormFont(*this);
  setFixedSize(kClientWidth, kClientHeight);
  move(192, 112);
  CreateControls();
  dialogNames_ = std::make_unique<DialogFileNames>(od, sd);
  names_ = names ? names : dialogNames_.get();
  ConnectHandlers();
  CreateViewControls();
  // The sample editor comes after the main window, hidden, and serves every edit.
  form5_ = new TForm5(this);
}

TForm1::~TForm1() = default;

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

  const std::array<QWidget*, 21> tabOrder = {
      ComboBox1, Button1,  Button2,  TrackBar1, Button3,  Button4,  Button5,
      Button6,   Button7,  Button8,  Button9,   Button10, Button11, ListBox1,
      Button12,  Button13, Button14, Button15,  Button16, Button17, Button18};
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

// The first activation follows the first showing; queued, so that the window is up first.
void TForm1::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (activated_) return;
  activated_ = true;
  QTimer::singleShot(0, this, [this] { Run(&TForm1::FormActivate); });
}

void TForm1::FormActivate() {
  LoadSamples(state_->bank);
  DrawPattern(editing_.currentPattern);
  MarkCurrentSample();
  for (int pattern = 0; pattern < kUserPatternCount; ++pattern)
    ComboBox1->addItem(QString::number(pattern));
  ComboBox1->setCurrentIndex(0);
  if (!startModule_.isEmpty()) OpenModule(startModule_);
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
  Strip(channel)->tag = button == Qt::LeftButton ? editing_.currentSample : 0;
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
  PasteChannel(state_->song.patterns, editing_.clipboard, editing_.currentPattern, channel - 1);
  DrawPattern(editing_.currentPattern);
}

void TForm1::Button15Click() {
  CopyPattern(state_->song.patterns, editing_.clipboard, editing_.currentPattern);
}

void TForm1::Button16Click() {
  PastePattern(state_->song.patterns, editing_.clipboard, editing_.currentPattern);
  DrawPattern(editing_.currentPattern);
}

void TForm1::Button17Click() {
  ClearPattern(state_->song.patterns, editing_.currentPattern);
  DrawPattern(editing_.currentPattern);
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
    const RenderReport report = AuditionSample(*state_, editing_.currentSample);
    // Stopping a sound lets pending events through: a quick tap's release may already have
    // come, and then the sound is over before it started.
    if (paletteHeld_) StartPreview(report);
  } else if (sample != 0) {
    form5_->EditSample(state_->bank, sample);
  }
}

void TForm1::Image5MouseUp() {
  paletteHeld_ = false;
  player_.Stop();
}

void TForm1::Button12Click() {
  orderList_->Add(ListBox1->ItemIndex(), editing_.currentPattern);
}

void TForm1::Button13Click() {
  const int selected = ListBox1->ItemIndex();
  if (selected == -1) return;
  orderList_->Delete(selected);
  ListBox1->SetItemIndex(-1);
}

void TForm1::ListBox1MouseDown() {
  ListBox1->tag = ListBox1->ItemIndex();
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
  ListBox1->tag = -1;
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
  StartPreview(PlaySong(*state_, StartEntry(), kPreviewFileName, mutes_.Audible()));
}

void TForm1::Button14Click() {
  if (state_->song.orderList.empty()) return;
  MakeBinary(*state_, StartEntry());
}

void TForm1::StartPreview(const RenderReport& report) {
  if (report.preview) player_.Start(QFile::decodeName(report.preview->string().c_str()));
  cursor_->Follow(report);
}

void TForm1::Button1Click() {
  const std::optional<QString> name = names_->OpenName();
  if (!name) return;
  OpenModule(*name);
}

void TForm1::OpenModule(const QString& path) {
  SongData loaded = state_->song;
  LoadModule(loaded, LocalPath(path));
  orderList_->Replace([&] { state_->song = std::move(loaded); });
  ListBox1->SetItemIndex(-1);
  // The bar shows the tempo; a tempo above its range comes back from it clamped.
  TrackBar1->setValue(state_->song.tempo);
  ComboBox1->setCurrentIndex(0);
  ComboBox1Change();
}

void TForm1::Button2Click() {
  const std::optional<QString> name = names_->SaveName();
  if (!name) return;
  SaveModule(state_->song, LocalPath(*name));
}

void TForm1::TrackBar1Change(int tempo) {
  SetTempo(state_->song, tempo);
}

}  // namespace tonvar::tracker
