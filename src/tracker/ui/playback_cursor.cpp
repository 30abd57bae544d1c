// SPDX-License-Identifier: GPL-3.0-or-later
#include "tracker/ui/playback_cursor.h"

#include <QPainter>
#include <algorithm>

namespace tonvar::tracker {

namespace {

// Well below the 30 ms by which the marks may trail the sound, and cheap: a poll that finds
// the same row draws nothing.
constexpr int kPollMs = 10;

}  // namespace

std::optional<RowStart> RowAt(const RenderReport& report, int64_t playedUSecs) {
  // A preview with nothing after its header would make the loop length below zero, and the
  // remainder is taken by it.
  if (report.rows.empty() || report.previewBytes <= kWavHeaderSize || playedUSecs < 0) return {};
  // Two bytes make one sample. The remainder folds later passes back onto the first: in a loop of
  // 1000 samples, sample 2300 is heard at 300.
  const uint64_t loopSamples = (report.previewBytes - kWavHeaderSize) / 2;
  const uint64_t sample =
      static_cast<uint64_t>(playedUSecs) * kSampleRate / 1'000'000 % loopSamples;
  // Finds the first row that starts after the sample; the one before it is heard. With starts 0,
  // 500 and 900, sample 500 gives the row at 500. The rows must be in order of previewSample.
  const auto after =
      std::upper_bound(report.rows.begin(), report.rows.end(), sample,
                       [](uint64_t s, const RowStart& row) { return s < row.previewSample; });
  if (after == report.rows.begin()) return {};
  return *std::prev(after);
}

// Live sound does not loop, so the sample number is looked up as it is. The fields that the feed's
// row does not supply are zero.
std::optional<RowStart> RowAt(const LiveFeed& feed, int64_t playedUSecs) {
  if (playedUSecs < 0) return {};
  const auto sample = static_cast<uint64_t>(playedUSecs) * kSampleRate / 1'000'000;
  const std::optional<LiveRow> row = feed.RowAt(sample);
  if (!row) return {};
  return RowStart{row->entry, row->pattern, row->row, 0, row->firstSample, 0, 0};
}

PlaybackCursor::PlaybackCursor(ui::PreviewPlayer& player, Show show, QObject* parent)
    : QObject(parent), player_(player), show_(std::move(show)) {
  poll_.setInterval(kPollMs);
  connect(&poll_, &QTimer::timeout, this, &PlaybackCursor::Poll);
}

void PlaybackCursor::Follow(const RenderReport& report) {
  // The report is copied into the function, so the caller's may go away while the preview plays.
  locate_ = [report](int64_t usecs) { return RowAt(report, usecs); };
  poll_.start();
  // Shows the first row without waiting for the timer. The player must already be playing, or this
  // poll ends the following at once.
  Poll();
}

void PlaybackCursor::FollowLive(const LiveFeed& feed) {
  locate_ = [&feed](int64_t usecs) { return RowAt(feed, usecs); };
  poll_.start();
  Poll();
}

void PlaybackCursor::Poll() {
  const std::optional<qint64> played = player_.PlayedUSecs();
  if (!played || !locate_) {
    poll_.stop();
    // Lets go of the report's copy or the feed's reference; polling resumes only with Follow or
    // FollowLive.
    locate_ = nullptr;
    Move(std::nullopt);
    return;
  }
  Move(locate_(*played));
}

void PlaybackCursor::Move(const std::optional<RowStart>& row) {
  // Only the place in the song counts. Sample positions are left out, so polls within one row do
  // not call show_ again.
  const auto same = [](const std::optional<RowStart>& a, const std::optional<RowStart>& b) {
    return a.has_value() == b.has_value() &&
           (!a || (a->entry == b->entry && a->pattern == b->pattern && a->row == b->row));
  };
  if (same(row, current_)) return;
  // Set before the call, so Current() already gives the new row inside show_.
  current_ = row;
  show_(current_);
}

void PlayingEntryDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
  // Filled before the base class paints, so the entry's text lies on top. The initial -1 matches
  // no row of the list.
  if (index.row() == playing) painter->fillRect(option.rect, kPlayingColour);
  QStyledItemDelegate::paint(painter, option, index);
}

}  // namespace tonvar::tracker
