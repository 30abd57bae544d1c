// SPDX-License-Identifier: GPL-3.0-or-later
// What the main window shows beyond the form's own drawing: the row length beside the tempo
// bar, the channel numbers that mute and solo, the mark of the current sample, the row and
// order list entry playing, and the tool tips of cells.
#include <QCheckBox>
#include <QComboBox>
#include <QKeySequence>
#include <QLabel>
#include <QShortcut>
#include <QSlider>
#include <algorithm>

#include "desktop/ui/form_controls.h"
#include "desktop/ui/tonvar_application.h"
#include "tracker/ui/cell_tips.h"
#include "tracker/ui/pattern_scroll.h"
#include "tracker/ui/pattern_view.h"
#include "tracker/ui/playback_cursor.h"
#include "tracker/ui/sample_texts.h"
#include "tracker/ui/tracker_window.h"

namespace tonvar::tracker {

namespace {

const QRgb kMarkColour = qRgb(255, 255, 255);
const QString kPaletteHint =
    QStringLiteral("Sample (click left mouse button for select, right mouse button for edit)");

QString ChannelHint(int channel) {
  return QStringLiteral(
             "Channel %1: click to mute or unmute, right click to solo (Ctrl+%1, Alt+%1). "
             "Only the preview is affected: \"make\" always compiles all four channels.\n"
             "F2 shows the sample numbers in the cells, then the notes they play (at 200% or "
             "more), then colours only; Ctrl+plus, Ctrl+minus and Ctrl+0 zoom the pattern view.")
      .arg(channel);
}

}  // namespace

void TrackerWindow::CreateViewControls() {
  // In the free space between the pattern selector and the tempo bar.
  tempoLabel = ui::Place(new QLabel(this), "TempoLabel", {92, 16, 82, 21});
  connect(tempoBar, &QSlider::valueChanged, this, [this](int tempo) { ShowTempo(tempo); });
  ShowTempo(tempoBar->value());

  // Left of the strips, where the form has room for a channel's number.
  for (int channel = 1; channel <= kChannelCount; ++channel) {
    const QRect at(2, Strip(channel)->y(), 13, kStripHeight);
    auto* label =
        ui::Place(new PressLabel(QString::number(channel), this),
                  qPrintable(QStringLiteral("Channel%1").arg(channel)), at, ChannelHint(channel));
    label->setAlignment(Qt::AlignCenter);
    label->setAutoFillBackground(true);
    connect(label, &PressLabel::Pressed, this, [this, channel](Qt::MouseButton button) {
      Handle([&] { OnChannelLabelPressed(channel, button); });
    });
    for (auto [modifier, button] :
         {std::pair{Qt::CTRL, Qt::LeftButton}, {Qt::ALT, Qt::RightButton}})
      connect(new QShortcut(QKeySequence(modifier | (Qt::Key_1 + channel - 1)), this),
              &QShortcut::activated, this, [this, channel, button = button] {
                Handle([&] { OnChannelLabelPressed(channel, button); });
              });
    channelLabels[static_cast<size_t>(channel - 1)] = label;
  }
  ShowChannelStates();

  followBox =
      ui::Place(new QCheckBox(QStringLiteral("follow"), this), "FollowBox", {120, 376, 60, 17},
                "Follow the song: the view shows the pattern heard (Ctrl+F)");
  followBox->setChecked(true);
  followBox->setFocusPolicy(Qt::NoFocus);
  auto* follow = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F), this);
  connect(follow, &QShortcut::activated, followBox, &QCheckBox::toggle);

  playingEntry_ = new PlayingEntryDelegate(orderListBox);
  orderListBox->setItemDelegate(playingEntry_);
  cursor_ = new PlaybackCursor(
      player_, [this](const std::optional<RowStart>& row) { ShowPlayingRow(row); }, this);
  // An entry added, removed or moved while a song plays shifts the others: the list no
  // longer says which one is heard.
  const auto forgetEntry = [this] {
    orderChangedSincePlay_ = true;
    ShowPlayingRow(cursor_->Current());
  };
  connect(orderList_, &QAbstractItemModel::rowsInserted, this, forgetEntry);
  connect(orderList_, &QAbstractItemModel::rowsRemoved, this, forgetEntry);
  connect(orderList_, &QAbstractItemModel::rowsMoved, this, forgetEntry);
  connect(orderList_, &QAbstractItemModel::modelReset, this, forgetEntry);

  tips_ =
      new CellTips([this](const QWidget* control, QPoint at) { return TipAt(control, at); }, this);
  for (int channel = 1; channel <= kChannelCount; ++channel) tips_->Watch(Strip(channel));
  tips_->Watch(palette);
}

void TrackerWindow::ShowTempo(int tempo) {
  tempoLabel->setText(RowLengthText(tempo));
  tempoLabel->setToolTip(RowsPerSecondText(tempo));
}

void TrackerWindow::OnChannelLabelPressed(int channel, Qt::MouseButton button) {
  if (button == Qt::LeftButton)
    mutes_.ToggleMute(channel);
  else
    mutes_.ToggleSolo(channel);
  PublishLive();
  ShowChannelStates();
  // Before activation the view is not drawn yet, and may never be.
  if (patternSelector->count() > 0) DrawPattern(editing_.currentPattern);
}

void TrackerWindow::ShowChannelStates() {
  for (int channel = 1; channel <= kChannelCount; ++channel) {
    PressLabel* label = channelLabels[static_cast<size_t>(channel - 1)];
    QPalette colours = label->palette();
    const QColor background = mutes_.Soloed(channel)  ? QColor(255, 200, 0)
                              : mutes_.Heard(channel) ? QColor(0, 255, 255)
                                                      : QColor(128, 128, 128);
    colours.setColor(QPalette::Window, background);
    label->setPalette(colours);
  }
}

void TrackerWindow::DecorateStrips() {
  for (int channel = 1; channel <= kChannelCount; ++channel)
    if (!mutes_.Heard(channel)) DimStrip(Strip(channel)->Image());
  DrawSelection();
  framedRow_ = -1;
  ShowPlayingRow(cursor_->Current());
}

void TrackerWindow::MarkCurrentSample() {
  DrawSamplePalette(palette->Image());
  FrameCell(palette->Image(), editing_.currentSample, kMarkColour);
  palette->update();
}

void TrackerWindow::ShowPlayingRow(const std::optional<RowStart>& row) {
  if (row) FollowSong(*row);
  if (framedRow_ != -1) FrameRow(framedRow_, false);
  if (row && row->pattern == editing_.currentPattern && patternSelector->count() > 0)
    FrameRow(row->row, true);
  playingEntry_->playing = row && !orderChangedSincePlay_ ? row->entry : -1;
  orderListBox->viewport()->update();
  // Over the row's frame, which may have painted the gaps around the cursor's cell.
  FrameCursor();
}

void TrackerWindow::FollowSong(const RowStart& row) {
  if (!followBox->isChecked() || !transport_.playingSong || row.entry < 0 || EditInProgress() ||
      patternSelector->count() == 0)
    return;
  if (row.entry < orderList_->rowCount() && orderListBox->ItemIndex() != row.entry)
    orderListBox->SetItemIndex(row.entry);
  // Where the strips show only some rows, the one heard is among them.
  patternScroll_->ShowRow(row.row);
  // Patterns beyond the selector come only from module files; they have nothing to show.
  if (row.pattern == editing_.currentPattern || row.pattern >= kUserPatternCount) return;
  patternSelector->setCurrentIndex(row.pattern);
  editing_.currentPattern = row.pattern;
  DrawPattern(editing_.currentPattern);
}

void TrackerWindow::StayWhereTheMusicianIs() {
  if (transport_.playingSong) followBox->setChecked(false);
}

void TrackerWindow::FrameRow(int row, bool on) {
  for (ui::RetainedImage* strip : strips_) {
    FrameCell(strip->Image(), row, on ? kMarkColour : qRgb(0, 0, 0));
    strip->update();
  }
  framedRow_ = on ? row : -1;
}

QString TrackerWindow::TipAt(const QWidget* control, QPoint at) const {
  if (control == palette)
    return SampleTip(document_.Bank(), std::clamp(CellAt(at.x()), 0, kSampleCount - 1), timing_,
                     notes_->TuningCents()) +
           "\n" + kPaletteHint;
  for (int channel = 1; channel <= kChannelCount; ++channel) {
    if (control != Strip(channel)) continue;
    const int row = CellAt(ClampStripX(at.x()));
    const int sample = document_.Song().patterns.Cell(editing_.currentPattern, channel - 1, row);
    return QStringLiteral("Channel %1, row %2\n").arg(channel).arg(row) +
           SampleTip(document_.Bank(), sample, timing_, notes_->TuningCents());
  }
  return {};
}

}  // namespace tonvar::tracker
