// SPDX-License-Identifier: GPL-3.0-or-later
// The wiring of the note keys: NoteEntry decides, the window writes the cell, sounds the
// sample over the music when it plays, else alone, and shows what it says.
#include <QKeySequence>
#include <QShortcut>
#include <memory>

#include "tracker/ui/note_entry.h"
#include "tracker/ui/tracker_window.h"

namespace tonvar::tracker {

void TrackerWindow::CreatePianoControls() {
  NoteEntry::Wiring wiring;
  wiring.write = [this](int sample, int rows) {
    CellCursor next = editing_.cursor;
    for (int step = 0; step < rows; ++step) next = MoveCellCursor(next, CursorMove::kNextRow);
    const EditPlace place = CurrentPlace();
    document_.WriteCell(place, sample, {place.pattern, next});
    PlaceCursor(next);
  };
  wiring.sound = [this](int sample, int code) { SoundNote(sample, code); };
  wiring.release = [this] {
    // Without music the key auditioned its sample alone.
    if (!live_ && !jamming_) player_.Stop();
    if (std::exchange(jamming_, false)) EndJam();
  };
  wiring.notify = [this](const QString& notice) { Notify(notice); };
  wiring.retuned = [this] { RedrawNotes(); };
  notes_ = std::make_unique<NoteEntry>(document_, timing_, this, std::move(wiring));
  for (const auto& [key, action] : notes_->Shortcuts()) {
    auto* shortcut = new QShortcut(QKeySequence(key), this);
    shortcut->setContext(Qt::WindowShortcut);
    connect(shortcut, &QShortcut::activated, this, [this, action = action] { Handle(action); });
  }
}

// Over a playing song the sample joins the music; else it sounds alone, as a press on the
// palette does, until the key's release.
void TrackerWindow::SoundNote(int sample, int code) {
  if (live_) {
    StartJam(document_.Bank()[sample]);
    return;
  }
  // The render rewrites the file that may be playing.
  player_.Stop();
  const RenderReport report = AuditionSample(document_.State(), sample, kPreviewFileName, timing_);
  // Stopping a sound lets pending events through: the key's release may have come already.
  if (notes_->Holds(code)) StartPreview(report);
}

}  // namespace tonvar::tracker
