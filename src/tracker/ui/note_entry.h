// SPDX-License-Identifier: GPL-3.0-or-later
// Notes from the keyboard: F3 turns note entry on and off. While it is on, the letter keys of
// the piano layout write the bank's sample nearest to their note, and the sample sounds while
// the key is held. Slash and asterisk move the octave, Ctrl+[ and Ctrl+] the edit step; Ctrl+T
// fits the bank's tuning, Alt+T asks for an offset in cents and Ctrl+Shift+T goes back to
// standard pitch, kept per bank file. The window writes, plays and shows what this decides.
#pragma once

#include <QKeyCombination>
#include <QString>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "pulse/timing_profile.h"
#include "tracker/document/tracker_document.h"
#include "tracker/notes/piano_keys.h"

class QKeyEvent;
class QSettings;
class QWidget;

namespace tonvar::tracker {

class NoteEntry {
 public:
  // What the window does for the note keys.
  struct Wiring {
    // Writes sample at the cursor, as one step, and moves the cursor down by rows.
    std::function<void(int sample, int rows)> write;
    // Sounds sample until the held key's release; code is the key held.
    std::function<void(int sample, int code)> sound;
    // The held key was released.
    std::function<void()> release;
    // A line for the status line.
    std::function<void(const QString&)> notify;
    // The tuning changed: what shows notes is drawn again.
    std::function<void()> retuned;
  };
  // The piano's layout: on or off, the octave of its lower row, and the rows the cursor moves
  // on after a note, 0 keeping it in place.
  struct Layout {
    bool on = false;
    int octave = kDefaultPianoOctave;
    int editStep = 1;
  };
  // What Alt+T asks: the question's text and the offset shown, answered with the text typed or
  // nothing for Cancel. A small dialog over parent unless tests put their own answer in its
  // place.
  using TuningQuestion =
      std::function<std::optional<QString>(const QString& question, const QString& current)>;

  NoteEntry(TrackerDocument& document, const TimingProfile& timing, QWidget* parent, Wiring wiring);

  // The window's shortcuts and what each does.
  std::vector<std::pair<QKeyCombination, std::function<void()>>> Shortcuts();
  // What a key pressed in the pattern view does, or nothing when it is no key of the piano's.
  std::function<void()> KeyAction(const QKeyEvent& key);
  // True when key was the held note key, whose release ends its sound.
  bool KeyReleased(const QKeyEvent& key);
  // The sound stopped otherwise: no key is held any more.
  void ForgetHeldKey() { heldKey_.reset(); }
  bool Holds(int code) const { return heldKey_ == code; }

  void SetOn(bool on);
  void StepOctave(int steps);
  void StepEditStep(int steps);
  void FitBankTuning();
  // Alt+T: asks for an offset in cents, -100..+100.
  void AskTuning();
  void SetTuning(int cents);
  void SetTuningQuestion(TuningQuestion question) { question_ = std::move(question); }
  // Keeps the tuning in settings, starting from cents, the one they hold.
  void KeepTuningIn(QSettings* settings, int cents);

  Layout& Piano() { return layout_; }
  // The offset in cents from standard pitch that the piano keys, the tool tips' note names
  // and the MIDI import play the bank in.
  int TuningCents() const { return tuningCents_; }
  // F3's state and what the status line says of it.
  QString StateText() const;

 private:
  void EnterNote(int key, int code);

  TrackerDocument& document_;
  const TimingProfile& timing_;
  QWidget* parent_;
  Wiring wiring_;
  Layout layout_;
  std::optional<int> heldKey_;  // the note key whose release ends its sound
  int tuningCents_ = 0;
  TuningQuestion question_;
  QSettings* settings_ = nullptr;
};

}  // namespace tonvar::tracker
