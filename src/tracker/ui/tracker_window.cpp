// SPDX-License-Identifier: GPL-3.0-or-later
#include "tracker/ui/tracker_window.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QShortcut>
#include <QSlider>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <utility>

#include "common/file_access.h"
#include "desktop/ui/file_watch.h"
#include "desktop/ui/form_controls.h"
#include "desktop/ui/local_path.h"
#include "desktop/ui/tonvar_application.h"
#include "tracker/ui/pattern_scroll.h"
#include "tracker/ui/pattern_view.h"
#include "tracker/ui/playback_cursor.h"
#include "tracker/ui/sample_editor_dialog.h"

namespace tonvar::tracker {

namespace {

using ui::Place;

const QString kPlayPatternCaption = QStringLiteral("Play pattern");
const QString kStopPatternCaption = QStringLiteral("Stop playing");
const QString kPlaySongCaption = QStringLiteral("play");
const QString kStopSongCaption = QStringLiteral("stop");

using ui::LocalPath;

// A module file dropped on the window.
std::optional<QString> DroppedModule(const QMimeData* data) {
  if (!data || data->urls().size() != 1) return std::nullopt;
  const QString name = data->urls().first().toLocalFile();
  if (!name.endsWith(QStringLiteral(".tnv"), Qt::CaseInsensitive)) return std::nullopt;
  return name;
}

}  // namespace

TrackerWindow::TrackerWindow(ui::PreviewPlayer& player, ModuleFileNames* names,
                             SaveQuestion* question, ExportQuestion* exporter)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                           Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint),
      player_(player) {
  setObjectName(QStringLiteral("Form1"));
  ui::SetFormFont(*this);
  // The form's size is the least: a zoom makes the window larger, and the user may too.
  setMinimumSize(kFormWidth, kFormHeight);
  resize(kFormWidth, kFormHeight);
  move(192, 112);
  CreateControls();
  dialogNames_ = std::make_unique<DialogFileNames>(openDialog, saveDialog, midiDialog);
  names_ = names ? names : dialogNames_.get();
  boxQuestion_ = std::make_unique<MessageBoxQuestion>(this);
  question_ = question ? question : boxQuestion_.get();
  dialogExport_ = std::make_unique<DialogExportQuestion>(exportDialog);
  exporter_ = exporter ? exporter : dialogExport_.get();
  setAcceptDrops(true);
  ConnectHandlers();
  CreateViewControls();
  CreateShortcuts();
  CreateZoomControls();
  CreatePianoControls();
  CreateRecentControls();
  WatchKeys();
  UpdateTitle();
  document_.AddObserver(this);
  // The sample editor comes after the main window, hidden, and serves every edit.
  sampleEditor_ = new SampleEditorDialog(this);
  // One sound at a time: the editor's "play" stops the transport's.
  sampleEditor_->SetPlayer(&player_, [this] { StopPlayback(); });
  WatchBank();
}

TrackerWindow::~TrackerWindow() {
  exports_->Stop();
  // The player pulls from the live feed until it is stopped.
  if (live_) player_.Stop();
  // The focus leaving a strip that Qt deletes must not redraw this window.
  Strip(1)->removeEventFilter(this);
  orderListBox->removeEventFilter(this);
  document_.SetOrderListListener(nullptr);
  document_.RemoveObserver(this);
}

void TrackerWindow::CreateControls() {
  const QSize strip(kStripWidth, kStripHeight);
  const char* stripNames[] = {"Image1", "Image2", "Image3", "Image4"};
  for (int channel = 1; channel <= kChannelCount; ++channel)
    strips_[static_cast<size_t>(channel - 1)] =
        Place(new ui::RetainedImage(this, strip), stripNames[channel - 1],
              {16, 56 + 16 * channel, 641, 11});
  palette = Place(new ui::RetainedImage(this, {kPaletteWidth, kPaletteHeight}), "Image5",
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
  previousPatternLabel = arrow("Label1", "<<", 16, "Prev pattern");
  nextPatternLabel = arrow("Label2", ">>", 72, "Next pattern");

  patternSelector = Place(new QComboBox(this), "ComboBox1", {32, 16, 41, 21}, "Pattern");
  patternSelector->setEditable(false);
  patternSelector->setMaxVisibleItems(28);

  auto button = [this](const char* name, const QString& caption, QRect geometry,
                       const QString& hint = {}) {
    auto* b = Place(new QPushButton(caption, this), name, geometry, hint);
    b->setAutoDefault(false);
    return b;
  };
  loadButton = button("Button1", "Load mod", {0, 432, 57, 17}, "Load music");
  saveButton = button("Button2", "Save mod", {64, 432, 57, 17}, "Save music");

  tempoBar = Place(new QSlider(Qt::Horizontal, this), "TrackBar1", {176, 16, 481, 29}, "Tempo");
  tempoBar->setRange(0, kMaxTempo);
  tempoBar->setValue(0);
  tempoBar->setTickInterval(2);
  tempoBar->setTickPosition(QSlider::TicksBelow);

  playPatternButton = button("Button3", kPlayPatternCaption, {584, 144, 75, 17});
  const char* copyNames[] = {"Button4", "Button5", "Button6", "Button7"};
  const char* pasteNames[] = {"Button8", "Button9", "Button10", "Button11"};
  for (int channel = 1; channel <= kChannelCount; ++channel) {
    const int left = 16 + 80 * (channel - 1);
    const size_t i = static_cast<size_t>(channel - 1);
    copyChannelButtons[i] =
        button(copyNames[i], QStringLiteral("Copy chan %1").arg(channel), {left, 144, 75, 17});
    pasteChannelButtons[i] =
        button(pasteNames[i], QStringLiteral("Paste chan %1").arg(channel), {left, 168, 75, 17});
  }

  // Wider than the form's 41 pixels, so that three digits fit beside the scroll bar.
  orderListBox = Place(new OrderListBox(this), "ListBox1", {8, 240, 52, 177});
  orderList_ = new OrderListModel(document_.Song().orderList, this);
  orderListBox->setModel(orderList_);
  document_.SetOrderListListener(orderList_);

  addButton = button("Button12", "add", {64, 240, 49, 17}, "Add current pattern to list");
  deleteButton = button("Button13", "del", {64, 264, 49, 17}, "Delete selected pattern");
  makeButton = button("Button14", "make", {64, 400, 49, 17}, "Compile music to binary file");
  copyPatternButton = button("Button15", "Copy pattern", {336, 144, 75, 17});
  pastePatternButton = button("Button16", "Paste pattern", {336, 168, 75, 17});
  // Until the first copy there is nothing to paste.
  for (QPushButton* paste : pasteChannelButtons) paste->setEnabled(false);
  pastePatternButton->setEnabled(false);
  clearPatternButton = button("Button17", "Clear pattern", {416, 144, 75, 17});
  playSongButton =
      button("Button18", kPlaySongCaption, {64, 376, 49, 17}, "Play all patterns from list");

  statusLine = Place(new QLabel(this), "StatusLine", {128, 432, 404, 17});
  timingLabel =
      Place(new QLabel(QStringLiteral("Timing"), this), "TimingLabel", {536, 432, 40, 17});
  timingLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  timingBox = Place(new QComboBox(this), "TimingBox", {580, 430, 78, 21},
                    "The timing the previews, make, Export and the pitches follow: the "
                    "preview's, or the 48K machine's tape timing");
  for (const TimingProfile* timing : TimingProfiles())
    timingBox->addItem(
        QString::fromUtf8(timing->name.data(), static_cast<qsizetype>(timing->name.size())));
  exportButton = button("ExportButton", QStringLiteral("Export…"), {120, 400, 57, 17},
                        "Write the song as a tape image or as audio to share (Ctrl+E)");
  importMidiButton = button("ImportMidiButton", QStringLiteral("Import MIDI…"), {120, 352, 88, 17},
                            "Read a MIDI file into a new song, each note played by the bank's "
                            "nearest sample (Ctrl+I)");

  // The pattern view first: it is where the keyboard edits.
  const std::array<QWidget*, 25> tabOrder = {Strip(1),
                                             patternSelector,
                                             loadButton,
                                             saveButton,
                                             tempoBar,
                                             playPatternButton,
                                             copyChannelButtons[0],
                                             copyChannelButtons[1],
                                             copyChannelButtons[2],
                                             copyChannelButtons[3],
                                             pasteChannelButtons[0],
                                             pasteChannelButtons[1],
                                             pasteChannelButtons[2],
                                             pasteChannelButtons[3],
                                             orderListBox,
                                             addButton,
                                             deleteButton,
                                             makeButton,
                                             exportButton,
                                             importMidiButton,
                                             copyPatternButton,
                                             pastePatternButton,
                                             clearPatternButton,
                                             playSongButton,
                                             timingBox};
  for (size_t i = 1; i < tabOrder.size(); ++i) setTabOrder(tabOrder[i - 1], tabOrder[i]);

  openDialog = ModuleDialog(this, "od", false);
  saveDialog = ModuleDialog(this, "sd", true);
  midiDialog = MidiDialog(this);
  exportDialog = new ExportDialog(this);
  exports_ = new ExportRunner(this);
}

void TrackerWindow::Handle(const std::function<void()>& action) {
  ui::RunHandler([&] {
    ++handlers_;
    try {
      action();
    } catch (...) {
      --handlers_;
      ShowChanges();
      throw;
    }
    --handlers_;
    ShowChanges();
  });
}

void TrackerWindow::DocumentChanged(const DocumentChange& change) {
  using What = DocumentChange::What;
  switch (change.what) {
    case What::kTitle:
      stale_.title = true;
      break;
    case What::kCells:
      stale_.pattern = stale_.pattern || change.area.pattern == editing_.currentPattern;
      break;
    case What::kTempo:
      stale_.tempo = true;
      break;
    case What::kSample:
    case What::kBank:
      stale_.notes = true;
      break;
    case What::kSong:
      stale_.tempo = stale_.pattern = true;
      break;
    case What::kOrderList:  // its model follows the list by itself
      break;
  }
  if (change.what != What::kTitle) PublishLive();
  if (handlers_ > 0 || std::exchange(showQueued_, true)) return;
  QTimer::singleShot(0, this, [this] {
    showQueued_ = false;
    Handle([] {});
  });
}

void TrackerWindow::ShowChanges() {
  const Stale stale = std::exchange(stale_, {});
  if (stale.title) UpdateTitle();
  if (stale.tempo) tempoBar->setValue(document_.Song().tempo);
  // Before activation the view is not drawn yet, and may never be.
  if (patternSelector->count() == 0) return;
  if (stale.pattern)
    DrawPattern(editing_.currentPattern);
  else if (stale.notes)
    RedrawNotes();
}

void TrackerWindow::ConnectHandlers() {
  for (int channel = 1; channel <= kChannelCount; ++channel) {
    ui::RetainedImage* strip = Strip(channel);
    connect(strip, &ui::RetainedImage::MousePressed, this,
            [this, channel](Qt::MouseButton button, QPoint at) {
              Handle([&] { OnStripPressed(channel, button, at); });
            });
    connect(strip, &ui::RetainedImage::MouseMoved, this,
            [this, channel](QPoint at) { Handle([&] { OnStripMoved(channel, at); }); });
    connect(strip, &ui::RetainedImage::MouseReleased, this,
            [this] { Handle([this] { OnStripReleased(); }); });
  }
  connect(palette, &ui::RetainedImage::MousePressed, this,
          [this](Qt::MouseButton button, QPoint at) {
            Handle([&] { OnPalettePressed(button, at.x()); });
          });
  connect(palette, &ui::RetainedImage::MouseReleased, this,
          [this] { Handle([this] { OnPaletteReleased(); }); });

  // activated, unlike currentIndexChanged, comes only from the user's choices.
  connect(patternSelector, &QComboBox::activated, this,
          [this] { Handle([this] { OnPatternChosen(); }); });
  connect(previousPatternLabel, &PressLabel::Pressed, this,
          [this] { Handle([this] { OnPreviousPatternPressed(); }); });
  connect(nextPatternLabel, &PressLabel::Pressed, this,
          [this] { Handle([this] { OnNextPatternPressed(); }); });
  connect(tempoBar, &QSlider::valueChanged, this,
          [this](int tempo) { Handle([&] { OnTempoChanged(tempo); }); });
  connect(tempoBar, &QSlider::sliderPressed, this,
          [this] { Handle([this] { OnTempoBarPressed(); }); });
  connect(tempoBar, &QSlider::sliderReleased, this,
          [this] { Handle([this] { OnTempoBarReleased(); }); });

  for (int channel = 1; channel <= kChannelCount; ++channel) {
    connect(copyChannelButtons[static_cast<size_t>(channel - 1)], &QPushButton::clicked, this,
            [this, channel] { Handle([&] { OnCopyChannelClicked(channel); }); });
    connect(pasteChannelButtons[static_cast<size_t>(channel - 1)], &QPushButton::clicked, this,
            [this, channel] { Handle([&] { OnPasteChannelClicked(channel); }); });
  }
  const std::pair<QPushButton*, void (TrackerWindow::*)()> clicks[] = {
      {loadButton, &TrackerWindow::OnLoadClicked},
      {saveButton, &TrackerWindow::OnSaveClicked},
      {playPatternButton, &TrackerWindow::OnPlayPatternClicked},
      {addButton, &TrackerWindow::OnAddClicked},
      {deleteButton, &TrackerWindow::OnDeleteClicked},
      {makeButton, &TrackerWindow::OnMakeClicked},
      {exportButton, &TrackerWindow::OnExportClicked},
      {importMidiButton, &TrackerWindow::OnImportMidiClicked},
      {copyPatternButton, &TrackerWindow::OnCopyPatternClicked},
      {pastePatternButton, &TrackerWindow::OnPastePatternClicked},
      {clearPatternButton, &TrackerWindow::OnClearPatternClicked},
      {playSongButton, &TrackerWindow::OnPlaySongClicked},
  };
  for (auto [control, handler] : clicks)
    connect(control, &QPushButton::clicked, this,
            [this, handler] { Handle([&] { (this->*handler)(); }); });

  const std::pair<void (OrderListBox::*)(), void (TrackerWindow::*)()> listEvents[] = {
      {&OrderListBox::MouseMoved, &TrackerWindow::OnOrderListMoved},
      {&OrderListBox::DoubleClicked, &TrackerWindow::OnOrderListDoubleClicked},
  };
  for (auto [event, handler] : listEvents)
    connect(orderListBox, event, this, [this, handler] { Handle([&] { (this->*handler)(); }); });
  connect(timingBox, &QComboBox::activated, this, [this] { Handle([this] { OnTimingChosen(); }); });
  connect(orderListBox, &OrderListBox::MousePressed, this,
          [this] { Handle([this] { OnOrderListPressed(); }); });
  connect(orderListBox, &OrderListBox::MouseReleased, this,
          [this] { Handle([this] { OnOrderListReleased(); }); });
}

// Window shortcuts: they work whichever control has the focus.
void TrackerWindow::CreateShortcuts() {
  const std::pair<QKeySequence, void (TrackerWindow::*)()> keys[] = {
      {QKeySequence(Qt::CTRL | Qt::Key_Z), &TrackerWindow::Undo},
      {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), &TrackerWindow::Redo},
      {QKeySequence(Qt::CTRL | Qt::Key_Y), &TrackerWindow::Redo},
      {QKeySequence(Qt::CTRL | Qt::Key_S), &TrackerWindow::SaveToModuleFile},
      {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), &TrackerWindow::OnSaveClicked},
      {QKeySequence(Qt::CTRL | Qt::Key_O), &TrackerWindow::OnLoadClicked},
      {QKeySequence(Qt::CTRL | Qt::Key_N), &TrackerWindow::OnNewSong},
      {QKeySequence(Qt::CTRL | Qt::Key_E), &TrackerWindow::OnExportClicked},
      {QKeySequence(Qt::CTRL | Qt::Key_I), &TrackerWindow::OnImportMidiClicked},
  };
  for (auto [key, handler] : keys) {
    auto* shortcut = new QShortcut(key, this);
    shortcut->setContext(Qt::WindowShortcut);
    connect(shortcut, &QShortcut::activated, this,
            [this, handler] { Handle([&] { (this->*handler)(); }); });
  }
  // Space plays and stops wherever the focus is: a shortcut is served before the focused
  // control sees the key, so a focused button is never pressed by it. Held down, it does not
  // repeat.
  auto* space = new QShortcut(QKeySequence(Qt::Key_Space), this);
  space->setContext(Qt::WindowShortcut);
  space->setAutoRepeat(false);
  connect(space, &QShortcut::activated, this, [this] {
    if (!EditInProgress()) Handle([this] { StartOrStopSong(); });
  });
  liveWatch_ = new QTimer(this);
  liveWatch_->setInterval(50);
  connect(liveWatch_, &QTimer::timeout, this, [this] { Handle([this] { WatchLive(); }); });
}

// The first activation follows the first showing; queued, so that the window is up first.
void TrackerWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (activated_) return;
  activated_ = true;
  QTimer::singleShot(0, this, [this] {
    Handle([this] { FormActivate(); });
    // Opened whether or not the bank could be read: the song does not need it.
    if (!startModule_.isEmpty())
      Handle([this] { OpenModule(std::exchange(startModule_, QString())); });
    // After the load, which starts the status line afresh.
    if (!startNotice_.isEmpty()) Notify(std::exchange(startNotice_, QString()));
  });
}

void TrackerWindow::closeEvent(QCloseEvent* event) {
  event->ignore();
  Handle([&] {
    if (!MayDiscard(TrackerDocument::Losing::SongAndBank)) return;
    exports_->Stop();
    StopPlayback();
    event->accept();
    SaveSettings();
  });
}

void TrackerWindow::dragEnterEvent(QDragEnterEvent* event) {
  if (DroppedModule(event->mimeData())) event->acceptProposedAction();
}

// Loaded after the drop has ended: the program the file came from waits for the drop's end,
// and should not wait while the user answers the question.
void TrackerWindow::dropEvent(QDropEvent* event) {
  const std::optional<QString> name = DroppedModule(event->mimeData());
  if (!name) return;
  event->acceptProposedAction();
  QMetaObject::invokeMethod(
      this,
      [this, name = *name] {
        Handle([&] {
          if (MayDiscard(TrackerDocument::Losing::Song)) OpenModule(name);
        });
      },
      Qt::QueuedConnection);
}

// The window is made ready before the bank is read: a bank that cannot be read is reported,
// and read again when an action first needs it, so a bank put in place later works.
void TrackerWindow::FormActivate() {
  DrawWindow();
  Strip(1)->setFocus(Qt::OtherFocusReason);
  document_.NeedBank();
}

// Another window or program may store samples into the same bank file.
void TrackerWindow::WatchBank() {
  new ui::FileWatch(
      QFile::decodeName(document_.BankFile().c_str()),
      [this] {
        Handle([this] {
          // Nothing the musician did: told on the status line, not in a box.
          try {
            document_.ReloadBank();
          } catch (const Error& error) {
            Notify(QStringLiteral("The sample bank changed on disk and cannot be read (%1); "
                                  "the window keeps the bank it has.")
                       .arg(QString::fromStdString(error.what())));
          }
        });
      },
      this);
}

void TrackerWindow::DrawWindow() {
  DrawPattern(editing_.currentPattern);
  MarkCurrentSample();
  for (int pattern = 0; pattern < kUserPatternCount; ++pattern)
    patternSelector->addItem(QString::number(pattern));
  patternSelector->setCurrentIndex(0);
}

void TrackerWindow::DrawPattern(int pattern) {
  stale_.pattern = stale_.notes = false;
  for (int channel = 1; channel <= kChannelCount; ++channel) {
    ui::RetainedImage* strip = Strip(channel);
    // Scheduled first: a strip that stops on a bad cell still shows what was drawn.
    strip->update();
    DrawChannelStrip(strip->Image(), document_.Song().patterns, pattern, channel - 1);
    if (cellText_ == CellText::kNumbers)
      DrawCellNumbers(strip->Image(), document_.Song().patterns, pattern, channel - 1);
    if (cellText_ != CellText::kNotes) {
      strip->DropOverlay();
      continue;
    }
    DrawCellNotes(strip->Image(), strip->Overlay(),
                  NoteTextsOfCells(document_.Song().patterns, pattern, channel - 1, NoteTexts()),
                  !mutes_.Heard(channel));
  }
  DecorateStrips();
}

// The document's reports show what the step changed; the cursor moves to its place.
void TrackerWindow::ShowStep(std::optional<EditPlace> place) {
  if (!place) return;
  editing_.cursor = place->cursor;
  patternScroll_->ShowRow(place->cursor.row);
  if (place->pattern != editing_.currentPattern && place->pattern < patternSelector->count()) {
    patternSelector->setCurrentIndex(place->pattern);
    OnPatternChosen();
  } else {
    DrawPattern(editing_.currentPattern);
  }
}

// A press with Shift selects instead of painting.
void TrackerWindow::OnStripPressed(int channel, Qt::MouseButton button, QPoint at) {
  StayWhereTheMusicianIs();
  const bool shift = Strip(channel)->PressModifiers().testFlag(Qt::ShiftModifier);
  if (button == Qt::LeftButton && shift && !editing_.stroke) {
    editing_.selectingByMouse = true;
    SelectFromStrip(channel, at, !editing_.selectionAnchor);
    return;
  }
  if (editing_.selectingByMouse) return;
  // The keyboard goes on from the cell clicked.
  editing_.cursor = {channel - 1, CellAt(ClampStripX(at.x()))};
  editing_.typed.reset();
  editing_.selectionAnchor.reset();
  const int value = button == Qt::LeftButton ? editing_.currentSample : 0;
  if (editing_.stroke) {
    editing_.stroke->value = value;
    editing_.stroke->lastRow.reset();
  } else {
    const int pattern = editing_.currentPattern;
    editing_.stroke = {value, PatternCellsOf(document_.Song().patterns, pattern), CurrentPlace(),
                       std::nullopt};
  }
  OnStripMoved(channel, at);
  // The cursor is on the cell pressed, whether or not the press changed it.
  DrawPattern(editing_.currentPattern);
}

// However fast the pointer moved, the stroke paints every cell from where it was last seen.
void TrackerWindow::OnStripMoved(int channel, QPoint at) {
  if (editing_.selectingByMouse) {
    SelectFromStrip(channel, at, false);
    return;
  }
  if (!editing_.stroke) return;
  const int pattern = editing_.stroke->place.pattern;
  const int row = CellAt(ClampStripX(at.x()));
  document_.PaintCells(StrokeRun(pattern, channel - 1, editing_.stroke->lastRow, row),
                       editing_.stroke->value);
  editing_.stroke->lastRow = row;
  // A stroke past the edge of the rows shown scrolls on.
  patternScroll_->ShowRow(row);
}

void TrackerWindow::OnStripReleased() {
  editing_.selectingByMouse = false;
  if (const auto stroke = std::exchange(editing_.stroke, std::nullopt))
    document_.CommitPatternEdit(stroke->before, stroke->place, CurrentPlace());
}

void TrackerWindow::OnPatternChosen() {
  editing_.currentPattern = patternSelector->currentIndex();
  DrawPattern(editing_.currentPattern);
}

void TrackerWindow::OnPreviousPatternPressed() {
  if (patternSelector->currentIndex() > 0)
    patternSelector->setCurrentIndex(patternSelector->currentIndex() - 1);
  OnPatternChosen();
}

void TrackerWindow::OnNextPatternPressed() {
  if (patternSelector->currentIndex() < kUserPatternCount - 1)
    patternSelector->setCurrentIndex(patternSelector->currentIndex() + 1);
  OnPatternChosen();
}

void TrackerWindow::OnCopyChannelClicked(int channel) {
  CopyChannel(document_.Song().patterns, editing_.clipboard, editing_.currentPattern, channel - 1);
  EnablePaste();
}

void TrackerWindow::EnablePaste() {
  editing_.clipboardFilled = true;
  for (QPushButton* paste : pasteChannelButtons) paste->setEnabled(true);
  pastePatternButton->setEnabled(true);
}

void TrackerWindow::OnPasteChannelClicked(int channel) {
  if (!editing_.clipboardFilled) return;
  document_.PasteChannel(editing_.clipboard, channel - 1, CurrentPlace());
}

void TrackerWindow::OnCopyPatternClicked() {
  CopyPattern(document_.Song().patterns, editing_.clipboard, editing_.currentPattern);
  EnablePaste();
}

void TrackerWindow::OnPastePatternClicked() {
  if (!editing_.clipboardFilled) return;
  document_.PastePattern(editing_.clipboard, CurrentPlace());
}

void TrackerWindow::OnClearPatternClicked() {
  document_.ClearPattern(CurrentPlace());
}

// Only the left button chooses the painting sample: editing one leaves the choice alone.
void TrackerWindow::OnPalettePressed(Qt::MouseButton button, int x) {
  const int sample = std::clamp(CellAt(x), 0, kSampleCount - 1);
  if (button == Qt::LeftButton && live_) {
    // Over the music: the sample joins it as a fifth voice while held.
    editing_.currentSample = sample;
    MarkCurrentSample();
    document_.NeedBank();
    StartJam(document_.Bank()[sample]);
  } else if (button == Qt::LeftButton) {
    editing_.currentSample = sample;
    MarkCurrentSample();
    paletteHeld_ = true;
    // The render rewrites the file that may be playing.
    player_.Stop();
    document_.NeedBank();
    const RenderReport report =
        AuditionSample(document_.State(), editing_.currentSample, kPreviewFileName, timing_);
    // Stopping a sound lets pending events through: a quick tap's release may already have
    // come, and then the sound is over before it started.
    if (paletteHeld_) StartPreview(report);
  } else if (sample != 0) {
    EditSample(sample);
  }
}

void TrackerWindow::OnPaletteReleased() {
  if (std::exchange(jamming_, false)) {
    EndJam();
    return;
  }
  paletteHeld_ = false;
  player_.Stop();
}

void TrackerWindow::EditSample(int sample) {
  document_.NeedBank();
  if (std::optional<SmpRec> edited = sampleEditor_->AskSample(document_.Bank(), sample)) {
    document_.StoreSample(sample, std::move(*edited));
  }
}

void TrackerWindow::OnAddClicked() {
  document_.AddEntry(orderListBox->ItemIndex(), editing_.currentPattern);
}

void TrackerWindow::OnDeleteClicked() {
  const int selected = orderListBox->ItemIndex();
  if (selected == -1) return;
  document_.DeleteEntry(selected);
  orderListBox->SetItemIndex(-1);
}

// The list has handled the press already: the entry under the pointer is selected, and
// following the song must not take the selection back.
void TrackerWindow::OnOrderListPressed() {
  StayWhereTheMusicianIs();
  const int selected = orderListBox->ItemIndex();
  editing_.orderDrag.reset();
  if (selected != -1) editing_.orderDrag = {selected, selected};
}

void TrackerWindow::OnOrderListMoved() {
  if (!editing_.orderDrag) return;
  const int to = orderListBox->ItemIndex();
  if (to == editing_.orderDrag->at || to == -1) return;
  document_.MoveEntry(editing_.orderDrag->at, to);
  orderListBox->SetItemIndex(to);
  editing_.orderDrag->at = to;
}

void TrackerWindow::OnOrderListReleased() {
  if (const auto drag = std::exchange(editing_.orderDrag, std::nullopt))
    document_.CommitEntryMove(drag->from, drag->at);
}

void TrackerWindow::OnOrderListDoubleClicked() {
  const int selected = orderListBox->ItemIndex();
  if (selected == -1) return;
  const int pattern = document_.Song().orderList.at(static_cast<size_t>(selected));
  // Entries beyond the selector come only from module files; they have nothing to show.
  if (pattern < 0 || pattern >= kUserPatternCount) return;
  patternSelector->setCurrentIndex(pattern);
  OnPatternChosen();
}

// A slider drag is one step, from the press to the release; a key or a click on the groove
// moves it without a drag and is a step of its own. The slider showing the song's own tempo
// changes nothing.
void TrackerWindow::OnTempoChanged(int tempo) {
  const int before = document_.SetTempo(tempo);
  if (!editing_.tempoDrag) document_.CommitTempo(before);
}

void TrackerWindow::OnTempoBarPressed() {
  editing_.tempoDrag = document_.Song().tempo;
}

void TrackerWindow::OnTempoBarReleased() {
  if (const auto before = std::exchange(editing_.tempoDrag, std::nullopt))
    document_.CommitTempo(*before);
}

int TrackerWindow::StartEntry() const {
  return std::max(orderListBox->ItemIndex(), 0);
}

void TrackerWindow::ShowTransport() {
  playPatternButton->setText(transport_.playingPattern ? kStopPatternCaption : kPlayPatternCaption);
  playSongButton->setText(transport_.playingSong ? kStopSongCaption : kPlaySongCaption);
}

void TrackerWindow::StopPlayback() {
  transport_ = {};
  jamming_ = false;
  jam_.reset();
  notes_->ForgetHeldKey();
  ShowTransport();
  // Stopped before the feed goes: the player pulls from it until then. A sample auditioned
  // from the palette stops too.
  player_.Stop();
  live_.reset();
  liveWatch_->stop();
}

// The caption changes once the sound plays: a render that fails leaves both toggles idle.
void TrackerWindow::OnPlayPatternClicked() {
  const bool start = !transport_.playingPattern;
  StopPlayback();
  if (!start) return;
  document_.NeedBank();
  const ChannelSet before = document_.State().channels;
  const RenderReport report = PlayPattern(document_.State(), editing_.currentPattern,
                                          kPreviewFileName, mutes_.Audible(), timing_);
  StartLive(report, LiveRenderer::Pattern(editing_.currentPattern, before, timing_));
  transport_.playingPattern = true;
  ShowTransport();
}

void TrackerWindow::OnPlaySongClicked() {
  const bool start = !transport_.playingSong;
  if (start && document_.Song().orderList.empty()) return;
  StopPlayback();
  if (!start) return;
  document_.NeedBank();
  const ChannelSet before = document_.State().channels;
  const int entry = StartEntry();
  const RenderReport report =
      PlaySong(document_.State(), entry, kPreviewFileName, mutes_.Audible(), timing_);
  StartLive(report, LiveRenderer::Song(entry, before, timing_));
  transport_.playingSong = true;
  ShowTransport();
}

void TrackerWindow::StartOrStopSong() {
  if (transport_.playingPattern || transport_.playingSong) {
    StopPlayback();
    return;
  }
  if (document_.Song().orderList.empty()) {
    Notify(
        QStringLiteral("The order list is empty: \"add\" (or Insert in the list) puts the "
                       "pattern shown into it."));
    return;
  }
  OnPlaySongClicked();
}

void TrackerWindow::StartLive(const RenderReport& report, LiveRenderer renderer) {
  if (!report.preview) return;
  // The live sound starts from the channels as they stood before the preview's render; the
  // render leaves them where the preview ends, for the next operation.
  live_ = std::make_unique<LiveFeed>(std::move(renderer), LiveNow());
  player_.StartLive(QFile::decodeName(report.preview->string().c_str()), *live_);
  orderChangedSincePlay_ = false;
  cursor_->FollowLive(*live_);
  liveWatch_->start();
  if (!player_.NoSoundOutput() || std::exchange(toldNoSound_, true)) return;
  Notify(QStringLiteral("No sound output could be opened; the preview is written to %1.")
             .arg(QString::fromStdString(FileAndFolder(*report.preview))));
}

std::shared_ptr<const LiveState> TrackerWindow::LiveNow() const {
  auto now = std::make_shared<LiveState>();
  now->song = document_.Song();
  now->bank = document_.Bank();
  now->audible = mutes_.Audible();
  now->jam = jam_;
  now->jamPress = jamPress_;
  return now;
}

// After every change of what the sound reads: its thread renders its next block from the
// newest copy.
void TrackerWindow::PublishLive() {
  if (live_) live_->Publish(LiveNow());
}

// The sample joins the live sound as a fifth voice, from its first character, until EndJam.
void TrackerWindow::StartJam(const SmpRec& sample) {
  jam_ = sample;
  ++jamPress_;
  jamming_ = true;
  PublishLive();
}

void TrackerWindow::EndJam() {
  jam_.reset();
  PublishLive();
}

void TrackerWindow::WatchLive() {
  if (!live_ || !live_->Ended()) return;
  const std::optional<std::string> failure = live_->Failure();
  StopPlayback();
  if (failure) throw Error(*failure);
}

// "make" compiles from the selected entry, as it always has; the line says which entries.
void TrackerWindow::OnMakeClicked() {
  if (document_.Song().orderList.empty()) return;
  document_.NeedBank();
  const int start = StartEntry();
  const RenderReport report = MakeBinary(document_.State(), start, kTapeFileName, timing_);
  if (report.binary)
    Notify(QStringLiteral("make: %1, %2 bytes to %3.")
               .arg(EntryRangeText(start, static_cast<int>(document_.Song().orderList.size())))
               .arg(report.binaryBytes)
               .arg(QString::fromStdString(FileAndFolder(*report.binary))));
}

void TrackerWindow::OnExportClicked() {
  if (exports_->Busy()) return;
  if (document_.Song().orderList.empty()) {
    Notify(QStringLiteral("The order list is empty: there is no song to export."));
    return;
  }
  document_.NeedBank();
  const int selected = orderListBox->ItemIndex();
  const std::optional<ExportChoice> choice = exporter_->AskExport(
      OfferOf(document_.State(), document_.ModuleFile(), timing_, timingBox->currentText(),
              selected == -1 ? std::nullopt : std::optional<int>(selected)));
  if (!choice) return;
  ExportRequest request{*choice,
                        choice->fromSelected ? StartEntry() : 0,
                        timing_,
                        timingBox->currentText(),
                        std::filesystem::path(document_.Name()).stem().string(),
                        {kSamplesFileName}};
  if (!document_.ModuleFile().empty()) request.inputs.push_back(document_.ModuleFile());
  Notify(exports_->Export(document_.State(), request));
}

// The import's report in one line; the whole report is the status line's tool tip.
void TrackerWindow::OnImportMidiClicked() {
  if (!MayDiscard(TrackerDocument::Losing::Song)) return;
  const std::optional<QString> name = names_->MidiName();
  if (!name) return;
  ImportSettings settings;
  settings.timing = timing_;
  settings.tuningCents = notes_->TuningCents();
  StopPlayback();
  const ImportReport report = document_.ImportMidiFile(LocalPath(*name), settings);
  ShowNewSong();
  const auto far = std::count_if(report.keys.begin(), report.keys.end(),
                                 [](const KeyChoice& key) { return !key.InTune(); });
  Notify(QStringLiteral("Imported %1 notes, %2 dropped: %3 rows a beat, tempo %4, moved %5 "
                        "semitones; %6 of %7 keys more than 50 cents off.")
             .arg(report.notesImported)
             .arg(report.NotesDropped())
             .arg(report.rowsPerBeat)
             .arg(report.tempo)
             .arg(report.transpose)
             .arg(far)
             .arg(report.keys.size()));
  statusLine->setToolTip(QString::fromStdString(FormatImportReport(report)));
}

void TrackerWindow::OnTimingChosen() {
  const TimingProfile& chosen = *TimingProfiles()[static_cast<size_t>(timingBox->currentIndex())];
  if (chosen == timing_) return;
  timing_ = chosen;
  // What plays starts again at the new timing, as its preview would.
  const Transport playing = transport_;
  StopPlayback();
  if (playing.playingPattern) OnPlayPatternClicked();
  if (playing.playingSong) OnPlaySongClicked();
  sampleEditor_->SetTiming(timing_);
  RedrawNotes();
  Notify(timing_.fixedPreviewPulses
             ? QStringLiteral("Timing preview: bits of 21 and 41 samples, as always.")
             : QStringLiteral("Timing %1: the 48K machine's, bits of 2 x %2 and 2 x %3 T-states.")
                   .arg(timingBox->currentText())
                   .arg(timing_.pulseTStates[0])
                   .arg(timing_.pulseTStates[1]));
}

// Without sound the preview file is still written; that is said once, without a box.
void TrackerWindow::StartPreview(const RenderReport& report) {
  if (!report.preview) return;
  player_.Start(QFile::decodeName(report.preview->string().c_str()));
  orderChangedSincePlay_ = false;
  cursor_->Follow(report);
  if (!player_.NoSoundOutput() || std::exchange(toldNoSound_, true)) return;
  Notify(QStringLiteral("No sound output could be opened; the preview is written to %1.")
             .arg(QString::fromStdString(FileAndFolder(*report.preview))));
}

void TrackerWindow::Notify(const QString& notice) {
  statusLine->setText(notice);
  statusLine->setToolTip(notice);
}

bool TrackerWindow::EditInProgress() const {
  return editing_.stroke || editing_.orderDrag || editing_.tempoDrag;
}

// A step that cannot write the bank back is done all the same, and shown before the error.
void TrackerWindow::Undo() {
  if (EditInProgress() || !document_.History().NextUndo()) return;
  const std::optional<EditPlace> place = document_.UndoPlace();
  try {
    document_.Undo();
  } catch (...) {
    ShowStep(place);
    throw;
  }
  ShowStep(place);
}

void TrackerWindow::Redo() {
  if (EditInProgress() || !document_.History().NextRedo()) return;
  const std::optional<EditPlace> place = document_.RedoPlace();
  try {
    document_.Redo();
  } catch (...) {
    ShowStep(place);
    throw;
  }
  ShowStep(place);
}

void TrackerWindow::OnLoadClicked() {
  if (!MayDiscard(TrackerDocument::Losing::Song)) return;
  const std::optional<QString> name = names_->OpenName();
  if (name) OpenModule(*name);
}

void TrackerWindow::OnNewSong() {
  if (!MayDiscard(TrackerDocument::Losing::Song)) return;
  StopPlayback();
  document_.NewSong();
  ShowNewSong();
}

// A gesture under way when the module is replaced ends with it: its step would take the
// loaded song back to cells of the one before.
void TrackerWindow::OpenModule(const QString& name) {
  StopPlayback();
  document_.Load(LocalPath(name));
  ShowNewSong();
}

void TrackerWindow::ShowNewSong() {
  // A notice, and the import report in its tool tip, was about the song before.
  Notify(QString());
  editing_.stroke.reset();
  editing_.orderDrag.reset();
  editing_.tempoDrag.reset();
  editing_.selectionAnchor.reset();
  orderListBox->SetItemIndex(-1);
  patternSelector->setCurrentIndex(0);
  OnPatternChosen();
}

void TrackerWindow::OnSaveClicked() {
  if (const std::optional<std::filesystem::path> name = AskSaveName()) document_.SaveAs(*name);
}

void TrackerWindow::SaveToModuleFile() {
  if (document_.ModuleFile().empty())
    OnSaveClicked();
  else
    document_.SaveAs(document_.ModuleFile());
}

std::optional<std::filesystem::path> TrackerWindow::AskSaveName() {
  const std::optional<QString> name =
      names_->SaveName(QFile::decodeName(document_.ModuleFile().c_str()));
  if (!name) return std::nullopt;
  return LocalPath(*name);
}

bool TrackerWindow::MayDiscard(TrackerDocument::Losing losing) {
  return document_.MayDiscard(losing, *question_, [this] { return AskSaveName(); });
}

void TrackerWindow::UpdateTitle() {
  setWindowTitle(QString::fromStdString(document_.Title()));
}

}  // namespace tonvar::tracker
