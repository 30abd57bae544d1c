// SPDX-License-Identifier: GPL-3.0-or-later
#include "tracker/ui/note_entry.h"

#include <QInputDialog>
#include <QKeyEvent>
#include <algorithm>

#include "pulse/loop_pitch.h"
#include "tracker/ui/tracker_settings.h"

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

NoteEntry::NoteEntry(TrackerDocument& document, const TimingProfile& timing, QWidget* parent,
                     Wiring wiring)
    : document_(document), timing_(timing), parent_(parent), wiring_(std::move(wiring)) {}

std::vector<std::pair<QKeyCombination, std::function<void()>>> NoteEntry::Shortcuts() {
  return {
      {QKeyCombination(Qt::Key_F3), [this] { SetOn(!layout_.on); }},
      {Qt::CTRL | Qt::Key_BracketLeft, [this] { StepEditStep(-1); }},
      {Qt::CTRL | Qt::Key_BracketRight, [this] { StepEditStep(+1); }},
      {Qt::CTRL | Qt::Key_T, [this] { FitBankTuning(); }},
      {Qt::CTRL | Qt::SHIFT | Qt::Key_T, [this] { SetTuning(0); }},
      // Not Ctrl+Alt+T, which several desktops keep for a terminal.
      {Qt::ALT | Qt::Key_T, [this] { AskTuning(); }},
  };
}

std::function<void()> NoteEntry::KeyAction(const QKeyEvent& key) {
  if (key.key() == Qt::Key_Slash) return [this] { StepOctave(-1); };
  if (key.key() == Qt::Key_Asterisk) return [this] { StepOctave(+1); };
  if (!layout_.on) return {};
  const std::optional<int> semitone = PianoSemitone(KeyCharacter(key.key()));
  // The digits the layout leaves out type no sample numbers meanwhile: 1 beside 2 and 3 is a
  // slip of a finger, not sample 1.
  if (!semitone && key.key() >= Qt::Key_0 && key.key() <= Qt::Key_9) return [] {};
  if (!semitone) return {};
  // A held key plays on: its repeats enter nothing more.
  if (key.isAutoRepeat()) return [] {};
  return [this, semitone = *semitone, code = key.key()] {
    EnterNote(PianoKey(semitone, layout_.octave), code);
  };
}

void NoteEntry::EnterNote(int key, int code) {
  document_.NeedBank();
  const PianoChoice choice =
      ChooseForKey(PitchedSamples(document_.Bank(), timing_), key, tuningCents_);
  if (!choice.sample) {
    wiring_.notify(QString::fromStdString(choice.refusal));
    return;
  }
  wiring_.write(*choice.sample, layout_.editStep);
  heldKey_ = code;
  wiring_.sound(*choice.sample, code);
}

// The release of the key that started the sound ends it; repeats of a held key come as
// releases too, and are let pass.
bool NoteEntry::KeyReleased(const QKeyEvent& key) {
  if (key.isAutoRepeat() || !heldKey_ || key.key() != *heldKey_) return false;
  heldKey_.reset();
  wiring_.release();
  return true;
}

void NoteEntry::SetOn(bool on) {
  layout_.on = on;
  wiring_.notify(StateText());
}

void NoteEntry::StepOctave(int steps) {
  layout_.octave = StepPianoOctave(layout_.octave, steps);
  wiring_.notify(StateText());
}

void NoteEntry::StepEditStep(int steps) {
  layout_.editStep = std::clamp(layout_.editStep + steps, 0, kMaxEditStep);
  wiring_.notify(StateText());
}

void NoteEntry::FitBankTuning() {
  document_.NeedBank();
  SetTuning(FitTuning(PitchedSamples(document_.Bank(), timing_)));
}

void NoteEntry::AskTuning() {
  const QString question = QStringLiteral("Tuning offset in cents (%1 to +%2), for this bank:")
                               .arg(kLowestTuningCents)
                               .arg(kHighestTuningCents);
  const QString current = SignedCents(tuningCents_);
  const std::optional<QString> typed =
      question_ ? question_(question, current) : AskInDialog(parent_, question, current);
  if (typed) SetTuning(ParseTuningCents(typed->toStdString()));
}

void NoteEntry::SetTuning(int cents) {
  tuningCents_ = cents;
  if (settings_) {
    TrackerSettings tuning;
    tuning.tuningCents = cents;
    tuning.Write(*settings_, TrackerSettings::Part::kTuning, document_.BankFile());
  }
  wiring_.notify(StateText());
  wiring_.retuned();
}

void NoteEntry::KeepTuningIn(QSettings* settings, int cents) {
  settings_ = settings;
  tuningCents_ = cents;
}

QString NoteEntry::StateText() const {
  const QString state = QStringLiteral("Z plays %1, step %2, tuning %3 cents")
                            .arg(QString::fromStdString(KeyName(PianoKey(0, layout_.octave))))
                            .arg(layout_.editStep)
                            .arg(SignedCents(tuningCents_));
  return layout_.on ? QStringLiteral("Note entry on (F3): ") + state
                    : QStringLiteral("Note entry off (F3), digits type samples: ") + state;
}

}  // namespace tonvar::tracker
