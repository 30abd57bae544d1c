// SPDX-License-Identifier: GPL-3.0-or-later
// Where the looped preview is in the song: the row heard, found from the position that the
// player reports and the row starts of the render that wrote the preview.
#pragma once

#include <QObject>
#include <QStyledItemDelegate>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "desktop/ui/preview_player.h"
#include "tracker/engine/engine_operations.h"
#include "tracker/live/live_feed.h"

namespace tonvar::tracker {

// The row heard playedUSecs after the looped preview of report started; nothing for a report
// without rows or sound.
std::optional<RowStart> RowAt(const RenderReport& report, int64_t playedUSecs);
// The row heard playedUSecs after the live sound of feed started.
std::optional<RowStart> RowAt(const LiveFeed& feed, int64_t playedUSecs);

class PlaybackCursor : public QObject {
  Q_OBJECT

 public:
  using Show = std::function<void(const std::optional<RowStart>&)>;
  // show hears of every change of the row heard, and of the end (nothing).
  PlaybackCursor(ui::PreviewPlayer& player, Show show, QObject* parent);

  // Follows the preview of report, which the player has just started.
  void Follow(const RenderReport& report);
  // Follows the live sound of feed, which the player has just started; feed must outlive the
  // player's playing it.
  void FollowLive(const LiveFeed& feed);
  // Asks the player where it is and shows the row; when it plays nothing, the cursor ends.
  void Poll();
  const std::optional<RowStart>& Current() const { return current_; }

 private:
  void Move(const std::optional<RowStart>& row);

  ui::PreviewPlayer& player_;
  Show show_;
  // The row at a played time, of the sound followed.
  std::function<std::optional<RowStart>(int64_t)> locate_;
  std::optional<RowStart> current_;
  // Only asks for the position; the position itself is the player's.
  QTimer poll_;
};

// Paints the order list entry that is playing on a background of its own.
class PlayingEntryDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  static inline const QColor kPlayingColour{255, 200, 0};
  int playing = -1;

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
};

}  // namespace tonvar::tracker
