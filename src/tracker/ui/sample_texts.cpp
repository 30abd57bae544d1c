// SPDX-License-Identifier: GPL-3.0-or-later
#include "tracker/ui/sample_texts.h"

#include <cmath>

#include "pulse/loop_pitch.h"
#include "tracker/engine/renderer.h"
#include "tracker/notes/bank_notes.h"

namespace tonvar::tracker {

// RowDuration is in seconds: 0.015625 becomes 15.6 ms here and 64.0 rows a second below.
QString RowLengthText(int tempo) {
  return QStringLiteral("Row: %1 ms").arg(RowDuration(tempo) * 1000, 0, 'f', 1);
}

QString RowsPerSecondText(int tempo) {
  return QStringLiteral("%1 rows a second").arg(1 / RowDuration(tempo), 0, 'f', 1);
}

QString PitchText(std::string_view data, int32_t loop, const TimingProfile& timing) {
  const std::optional<LoopPitch> pitch = PitchOfLoop(data, loop, timing);
  // Tested before the range, because size() - 1 in the next message is unsigned and would wrap
  // around on empty data. With 8 bits that message reads 0..7.
  if (data.empty()) return QStringLiteral("Pitch: none (no bits)");
  if (loop < 0 || static_cast<size_t>(loop) >= data.size())
    return QStringLiteral("Pitch: none (the loop lies outside 0..%1)").arg(data.size() - 1);
  if (!pitch) return QStringLiteral("Pitch: none (the loop repeats one bit value)");
  // A negative cents value brings its own minus sign, so only zero and above get a plus: 0 reads
  // "+0 cents".
  const QString note = QStringLiteral("Pitch: %1 Hz, %2 %3%4 cents")
                           .arg(pitch->hz, 0, 'f', 1)
                           .arg(QString::fromStdString(pitch->note.name))
                           .arg(pitch->note.cents < 0 ? "" : "+")
                           .arg(pitch->note.cents);
  if (!pitch->strongest) return note + QStringLiteral("; no harmonic in 1..1023 Hz");
  return note + QStringLiteral("; strongest harmonic %1 (%2 Hz)")
                    .arg(pitch->strongest->number)
                    .arg(pitch->strongest->hz, 0, 'f', 0);
}

namespace {

QString SignedNumber(long number) {
  return (number < 0 ? QString() : QStringLiteral("+")) + QString::number(number);
}

}  // namespace

QString SampleTip(const SampleBank& bank, int sample, const TimingProfile& timing,
                  int tuningCents) {
  // Must come before bank[sample], so that a number outside the bank is answered with a text and
  // never used as an index.
  if (sample < 0 || sample >= kSampleCount)
    return QStringLiteral("Sample %1: not in the bank (0..47)").arg(sample);
  const SmpRec& s = bank[sample];
  const auto length = static_cast<qsizetype>(s.Data.size());
  // The loop runs from its first bit to the end of the data: 10 bits with loop 4 repeat bits 4 to
  // 9, which is 6. A loop equal to the length is already outside.
  const QString loop =
      s.Loop < 0 || s.Loop >= length
          ? QStringLiteral("loop %1 (outside the sample)").arg(s.Loop)
          : QStringLiteral("loop from bit %1 (%2 bits repeat)").arg(s.Loop).arg(length - s.Loop);
  const QString tip = QStringLiteral("Sample %1: %2 bits, %3\n%4")
                          .arg(sample)
                          .arg(s.Data.size())
                          .arg(loop, PitchText(s.Data, s.Loop, timing));
  const std::optional<LoopPitch> pitch = PitchOfLoop(s.Data, s.Loop, timing);
  // At tuning 0 the second line would add nothing to the pitch text, and without a pitch there is
  // no note to name.
  if (tuningCents == 0 || !pitch) return tip;
  const TunedNote note = NoteOfHz(pitch->hz, tuningCents);
  return tip + QStringLiteral("\nIn the bank's tuning (%1 cents): %2 %3 cents")
                   .arg(SignedNumber(tuningCents), QString::fromStdString(note.Name()),
                        SignedNumber(std::lround(note.cents)));
}

}  // namespace tonvar::tracker
