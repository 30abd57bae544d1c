// SPDX-License-Identifier: GPL-3.0-or-later
// Cells you can read: the pattern view shown 1, 2 or 3 times as large, each pixel a square so
// that it stays sharp, and the cells' sample numbers in digits or the notes they play. At 100%
// with colours only the window is the form as it always was: keys switch, no control is added.
//
// A note's name ("C#4") does not fit a cell at 100%, and squeezing it into 9 pixels would make
// it unreadable. So the notes are drawn at the smallest zoom where they fit, 200%, in glyphs of
// the size the numbers have at 100%: choosing them at 100% raises the zoom to 200% and says so,
// and leaving them goes back to 100%, unless the musician chose a zoom meanwhile.
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeySequence>
#include <QScreen>
#include <QSettings>
#include <QShortcut>
#include <algorithm>
#include <filesystem>
#include <utility>

#include "desktop/ui/tonvar_application.h"
#include "tracker/ui/pattern_scroll.h"
#include "tracker/ui/recent_modules_menu.h"
#include "tracker/ui/tracker_settings.h"
#include "tracker/ui/tracker_window.h"

namespace tonvar::tracker {

namespace {

// Controls from this height down lie below the strips and move down with a zoom.
constexpr int kBelowStrips = 140;
constexpr int kStripLeft = 16;
constexpr int kFirstStripTop = 72;
constexpr int kRightMargin = kFormWidth - kStripLeft - kStripWidth;

}  // namespace

void TrackerWindow::CreateZoomControls() {
  const std::pair<QKeyCombination, std::function<void()>> keys[] = {
      {Qt::CTRL | Qt::Key_Plus, [this] { SetZoom(zoom_ + 1); }},
      {Qt::CTRL | Qt::Key_Equal, [this] { SetZoom(zoom_ + 1); }},
      {Qt::CTRL | Qt::Key_Minus, [this] { SetZoom(zoom_ - 1); }},
      {Qt::CTRL | Qt::Key_0, [this] { SetZoom(1); }},
      {QKeyCombination(Qt::Key_F2),
       [this] {
         SetCellText(cellText_ == CellText::kColours   ? CellText::kNumbers
                     : cellText_ == CellText::kNumbers ? CellText::kNotes
                                                       : CellText::kColours);
       }},
  };
  for (const auto& [key, action] : keys) {
    auto* shortcut = new QShortcut(QKeySequence(key), this);
    shortcut->setContext(Qt::WindowShortcut);
    connect(shortcut, &QShortcut::activated, this,
            [action = action] { ui::RunHandler([&] { action(); }); });
  }

  for (QWidget* control : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (!control->isWindow()) placesAtOne_.emplace_back(control, control->geometry());
  patternScroll_ = new PatternScroll(strips_, this);
  // Looking elsewhere in the pattern, as moving the cell cursor, ends following the song.
  connect(patternScroll_, &PatternScroll::MovedByHand, this, [this] { StayWhereTheMusicianIs(); });
}

void TrackerWindow::RememberIn(QSettings* settings) {
  settings_ = settings;
  if (!settings_) return;
  const TrackerSettings kept = TrackerSettings::Read(*settings_, document_.BankFile());
  notes_->KeepTuningIn(settings_, kept.tuningCents);
  recent_->KeepIn(settings_, kept.recentModules);
  if (kept.cellText == CellText::kNumbers) cellText_ = CellText::kNumbers;
  SetZoom(kept.zoom);
  if (kept.cellText == CellText::kNotes) {
    cellText_ = CellText::kNotes;
    FitZoomToNotes();
  }
  restoreGeometry(kept.geometry);
  if (!kept.moduleFolder.isEmpty()) {
    openDialog->setDirectory(kept.moduleFolder);
    saveDialog->setDirectory(kept.moduleFolder);
  }
}

// The folder of the module last opened or saved, else the one the open dialog was left in.
void TrackerWindow::SaveSettings() {
  if (!settings_) return;
  TrackerSettings view;
  // The musician's own zoom, not the one the notes raised.
  view.zoom = zoomBeforeNotes_.value_or(zoom_);
  view.cellText = cellText_;
  view.geometry = saveGeometry();
  const std::filesystem::path module = document_.ModuleFile();
  view.moduleFolder = module.empty() ? openDialog->directory().absolutePath()
                                     : QFileInfo(QFile::decodeName(module.c_str())).absolutePath();
  view.Write(*settings_, TrackerSettings::Part::kView, document_.BankFile());
}

// A zoom the musician chooses while the notes show stays when they go.
void TrackerWindow::SetZoom(int zoom) {
  zoom = std::clamp(zoom, 1, kMaxZoom);
  if (cellText_ == CellText::kNotes && zoom < kLeastNotesScale) {
    Notify(QStringLiteral("The notes need 200% or more; F2 shows colours only, and 100% again."));
    zoom = kLeastNotesScale;
  } else {
    zoomBeforeNotes_.reset();
  }
  ShowZoom(zoom);
}

void TrackerWindow::ShowZoom(int zoom) {
  if (zoom == zoom_) return;
  zoom_ = zoom;
  PlaceForZoom();
}

void TrackerWindow::FitZoomToNotes() {
  if (cellText_ != CellText::kNotes || zoom_ >= kLeastNotesScale) return;
  zoomBeforeNotes_ = zoom_;
  ShowZoom(kLeastNotesScale);
}

void TrackerWindow::SetCellText(CellText text) {
  cellText_ = text;
  if (text != CellText::kNotes)
    if (const auto before = std::exchange(zoomBeforeNotes_, std::nullopt)) ShowZoom(*before);
  switch (text) {
    case CellText::kColours:
      Notify(QStringLiteral("The cells show colours only; F2 shows their sample numbers."));
      break;
    case CellText::kNumbers:
      Notify(QStringLiteral("The cells show their sample numbers; F2 shows the notes they play."));
      break;
    case CellText::kNotes:
      FitZoomToNotes();
      // Short enough for the status line.
      Notify(zoomBeforeNotes_
                 ? QStringLiteral(
                       "The cells show their notes, at 200% for room; F2 shows colours only.")
                 : QStringLiteral("The cells show the notes they play; F2 shows colours only."));
      break;
  }
  // Before activation nothing is drawn yet.
  if (patternSelector->count() > 0) DrawPattern(editing_.currentPattern);
}

const SampleNoteTexts& TrackerWindow::NoteTexts() {
  const SampleBank& bank = document_.Bank();
  if (!noteTexts_ || noteTexts_->bank.samples != bank.samples || !(noteTexts_->timing == timing_) ||
      noteTexts_->tuningCents != notes_->TuningCents())
    noteTexts_ =
        NoteTextCache{bank, timing_, notes_->TuningCents(),
                      NoteTextsOfSamples(PitchedSamples(bank, timing_), notes_->TuningCents())};
  return noteTexts_->texts;
}

void TrackerWindow::RedrawNotes() {
  if (cellText_ == CellText::kNotes && patternSelector->count() > 0)
    DrawPattern(editing_.currentPattern);
}
// The strips grow from the first one's place; what lies below them moves down by as much as
// they grew, and the window takes the size that needs, as far as its screen has room.
void TrackerWindow::PlaceForZoom() {
  const int grown = kStripPitch * kChannelCount * (zoom_ - 1);
  for (int channel = 1; channel <= kChannelCount; ++channel) {
    ui::RetainedImage* strip = Strip(channel);
    strip->SetScale(zoom_);
    strip->move(kStripLeft, kFirstStripTop + kStripPitch * zoom_ * (channel - 1));
    PressLabel* label = channelLabels[static_cast<size_t>(channel - 1)];
    label->setGeometry(label->x(), strip->y(), label->width(), kStripHeight * zoom_);
  }
  const QSize least = QSize(kStripLeft + kStripWidth * zoom_ + kRightMargin, kFormHeight + grown)
                          .boundedTo(ScreenRoom());
  setMinimumSize(least);
  if (!isMaximized() && !isFullScreen()) {
    resize(least);
    KeepOnScreen();
  }
  PlaceControls();
  // A new scale dropped the strips' notes, drawn at the zoom's pixels.
  RedrawNotes();
}

void TrackerWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  PlaceControls();
}

// At the form's size every control is where the form has it.
void TrackerWindow::PlaceControls() {
  // Resizes before the controls are made have nothing to place.
  if (!patternScroll_) return;
  const int grown = kStripPitch * kChannelCount * (zoom_ - 1);
  const int wider = width() - kFormWidth;
  for (const auto& [control, place] : placesAtOne_) {
    if (place.top() < kBelowStrips) continue;
    QRect at = place.translated(0, grown);
    if (control == statusLine) at.setWidth(std::max(place.width() + wider, 0));
    if (control == timingLabel || control == timingBox) at.translate(wider, 0);
    control->setGeometry(at);
  }
  patternScroll_->SetRoom(width() - kStripLeft - kRightMargin);
}

QSize TrackerWindow::ScreenRoom() const {
  const QScreen* shownOn = screen();
  if (!shownOn) return {QWIDGETSIZE_MAX, QWIDGETSIZE_MAX};
  return shownOn->availableGeometry().size() - (frameGeometry().size() - size());
}

// A window grown by a zoom past the screen's edge comes back onto it.
void TrackerWindow::KeepOnScreen() {
  const QScreen* shownOn = screen();
  if (!shownOn) return;
  const QRect room = shownOn->availableGeometry();
  QRect frame = frameGeometry();
  if (frame.right() > room.right()) frame.moveRight(room.right());
  if (frame.bottom() > room.bottom()) frame.moveBottom(room.bottom());
  if (frame.left() < room.left()) frame.moveLeft(room.left());
  if (frame.top() < room.top()) frame.moveTop(room.top());
  if (frame.topLeft() != pos()) move(frame.topLeft());
}

}  // namespace tonvar::tracker
