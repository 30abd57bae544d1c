// SPDX-License-Identifier: GPL-3.0-or-later
// Notes from the keyboard: F3 turns note entry on and off. While it is on, the letter keys of
// the piano layout write the bank's sample nearest to their note at the cursor, as one step,
// and the cursor moves on by the edit step; the sample sounds while the key is held, over the
// music when it plays, else alone. Slash and asterisk move the octave, Ctrl+[ and Ctrl+] the
// edit step; Ctrl+T fits the bank's tuning, Alt+T asks for an offset in cents and Ctrl+Shift+T
// goes back to standard pitch, kept per bank file.
#include <QInputDialog>
#include <QKeyEvent>
#include <QKeySequence>
#include <QShortcut>
#include <algorithm>
#include <vector>

#include "desktop/ui/tonvar_application.h"
#include "pulse/loop_pitch.h"
#include "tracker/notes/piano_keys.h"
#include "tracker/ui/tracker_settings.h"
#include "tracker/ui/tracker_window.h"

namespace tonvar::tracker {

namespace {

constexpr int kMaxEditStep = 16;

// The character of a key of the layout, whatever the Shift or Caps Lock state.
char KeyCharacter(int key) {
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return static_cast<char>('a' + (key - Qt::Key_A));
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return static_cast<char>('0' + (key - Qt::Key_0));
  return 0;
}

QString SignedCents(int cents) {
  return (cents < 0 ? QString() : QStringLiteral("+")) + QString::number(cents);
}

}  // namespace

void TrackerWindow::CreatePianoControls() {
  const std::pair<QKeyCombination, std::function<void()>> keys[] = {
      {QKeyCombination(Qt::Key_F3), [this] { SetNoteEntry(!editing_.noteEntry); }},
      {Qt::CTRL | Qt::Key_BracketLeft, [this] { StepEditStep(-1); }},
      {Qt::CTRL | Qt::Key_BracketRight, [this] { StepEditStep(+1); }},
      {Qt::CTRL | Qt::Key_T, [this] { FitBankTuning(); }},
      {Qt::CTRL | Qt::SHIFT | Qt::Key_T, [this] { SetTuning(0); }},
      // Not Ctrl+Alt+T, which several desktops keep for a terminal.
      {Qt::ALT | Qt::Key_T, [this] { AskTuning(); }},
  };
  for (const auto& [key, action] : keys) {
    auto* shortcut = new QShortcut(QKeySequence(key), this);
    shortcut->setContext(Qt::WindowShortcut);
    connect(shortcut, &QShortcut::activated, this, [this, action = action] { Handle(action); });
  }
}

std::function<void()> TrackerWindow::NoteEntryKey(const QKeyEvent& key) {
  if (key.key() == Qt::Key_Slash) return [this] { StepOctave(-1); };
  if (key.key() == Qt::Key_Asterisk) return [this] { StepOctave(+1); };
  if (!editing_.noteEntry) return {};
  const std::optional<int> semitone = PianoSemitone(KeyCharacter(key.key()));
  // The digits the layout leaves out type no sample numbers meanwhile: 1 beside 2 and 3 is a
  // slip of a finger, not sample 1.
  if (!semitone && key.key() >= Qt::Key_0 && key.key() <= Qt::Key_9) return [] {};
  if (!semitone) return {};
  // A held key plays on: its repeats enter nothing more.
  if (key.isAutoRepeat()) return [] {};
  return [this, semitone = *semitone, code = key.key()] {
    EnterNote(PianoKey(semitone, editing_.octave), code);
  };
}

void TrackerWindow::EnterNote(int key, int code) {
  document_.NeedBank();
  const std::vector<PitchedSample> samples = PitchedSamples(document_.Bank(), timing_);
  const PianoChoice choice = ChooseForKey(samples, key, tuningCents_);
  if (!choice.sample) {
    Notify(QString::fromStdString(choice.refusal));
    return;
  }
  CellCursor next = editing_.cursor;
  for (int step = 0; step < editing_.editStep; ++step)
    next = MoveCellCursor(next, CursorMove::kNextRow);
  const EditPlace place = CurrentPlace();
  document_.WriteCell(place, *choice.sample, {place.pattern, next});
  PlaceCursor(next);
  if (live_) {
    StartJam(document_.Bank()[*choice.sample]);
    heldNoteKey_ = code;
  } else {
    AuditionNote(*choice.sample, code);
  }
}

void TrackerWindow::AuditionNote(int sample, int code) {
  heldNoteKey_ = code;
  // The render rewrites the file that may be playing.
  player_.Stop();
  const RenderReport report = AuditionSample(document_.State(), sample, kPreviewFileName, timing_);
  // Stopping a sound lets pending events through: the key's release may have come already.
  if (heldNoteKey_ == code) StartPreview(report);
}

// The release of the key that started the jam ends it; repeats of a held key come as releases
// too, and are let pass.
bool TrackerWindow::NoteKeyReleased(const QKeyEvent& key) {
  if (key.isAutoRepeat() || !heldNoteKey_ || key.key() != *heldNoteKey_) return false;
  heldNoteKey_.reset();
  // Without music the key auditioned its sample alone.
  if (!live_ && !jamming_) player_.Stop();
  if (std::exchange(jamming_, false)) EndJam();
  return true;
}

void TrackerWindow::SetNoteEntry(bool on) {
  editing_.noteEntry = on;
  ShowPianoState();
}

void TrackerWindow::StepOctave(int steps) {
  editing_.octave = StepPianoOctave(editing_.octave, steps);
  ShowPianoState();
}

void TrackerWindow::StepEditStep(int steps) {
  editing_.editStep = std::clamp(editing_.editStep + steps, 0, kMaxEditStep);
  ShowPianoState();
}

void TrackerWindow::FitBankTuning() {
  document_.NeedBank();
  SetTuning(FitTuning(PitchedSamples(document_.Bank(), timing_)));
}

namespace {

// The field takes text, so that what is no whole number in range is refused by name rather than
// silently clamped.
std::optional<QString> AskInDialog(QWidget* parent, const QString& question,
                                   const QString& current) {
  QInputDialog dialog(parent);
  dialog.setObjectName(QStringLiteral("TuningDialog"));
  dialog.setWindowTitle(QStringLiteral("Tuning"));
  dialog.setInputMode(QInputDialog::TextInput);
  dialog.setLabelText(question);
  dialog.setTextValue(current);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.textValue();
}

}  // namespace

void TrackerWindow::AskTuning() {
  const QString question = QStringLiteral("Tuning offset in cents (%1 to +%2), for this bank:")
                               .arg(kLowestTuningCents)
                               .arg(kHighestTuningCents);
  const QString current = SignedCents(tuningCents_);
  const std::optional<QString> typed =
      tuningQuestion_ ? tuningQuestion_(question, current) : AskInDialog(this, question, current);
  if (typed) SetTuning(ParseTuningCents(typed->toStdString()));
}

void TrackerWindow::SetTuning(int cents) {
  tuningCents_ = cents;
  if (settings_) {
    TrackerSettings tuning;
    tuning.tuningCents = cents;
    tuning.Write(*settings_, TrackerSettings::Part::kTuning, document_.BankFile());
  }
  ShowPianoState();
  RedrawNotes();
}

QString TrackerWindow::PianoStateText() const {
  const QString state = QStringLiteral("Z plays %1, step %2, tuning %3 cents")
                            .arg(QString::fromStdString(KeyName(PianoKey(0, editing_.octave))))
                            .arg(editing_.editStep)
                            .arg(SignedCents(tuningCents_));
  return editing_.noteEntry ? QStringLiteral("Note entry on (F3): ") + state
                            : QStringLiteral("Note entry off (F3), digits type samples: ") + state;
}

void TrackerWindow::ShowPianoState() {
  Notify(PianoStateText());
}

}  // namespace tonvar::tracker
