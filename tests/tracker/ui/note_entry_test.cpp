// SPDX-License-Identifier: GPL-3.0-or-later
// The note keys without the window: which keys act, what a note writes and sounds, the held
// key's release, the layout's ranges and the tuning kept per bank.
#include <QDir>
#include <QKeyEvent>
#include <QSettings>
#include <QUrl>
#include <QtTest>
#include <string>
#include <utility>
#include <vector>

#include "common/errors.h"
#include "support/temp_dir.h"
#include "tracker/ui/note_entry.h"

namespace tonvar::tracker {
namespace {

using tonvar::testing::TempDir;
using tonvar::testing::WriteBytes;

// Sample n loops n 1 bits and n 0 bits, 711.3 / n Hz: at standard pitch sample 5 plays C#3 45
// cents sharp; no sample lies within 50 cents of D3.
std::string NoteBank() {
  std::string text = "0\r\n";
  for (int n = 1; n < 47; ++n)
    text += std::string(static_cast<size_t>(n), '1') + std::string(static_cast<size_t>(n), '0') +
            ",0\r\n";
  return text;
}

QKeyEvent Press(int key, bool repeat = false) {
  return QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, QString(), repeat);
}
QKeyEvent Release(int key, bool repeat = false) {
  return QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, QString(), repeat);
}

// A NoteEntry over NoteBank in a folder of its own, recording what it asks the window to do.
struct Piano {
  Piano() { WriteBytes("samples", NoteBank()); }
  NoteEntry::Wiring Wiring() {
    NoteEntry::Wiring wiring;
    wiring.write = [this](int sample, int rows) { written.emplace_back(sample, rows); };
    wiring.sound = [this](int sample, int code) { sounded.emplace_back(sample, code); };
    wiring.release = [this] { ++releases; };
    wiring.notify = [this](const QString& notice) { notices << notice; };
    wiring.retuned = [this] { ++retunings; };
    return wiring;
  }
  // Presses key and runs what it does; false when the key is none of the piano's.
  bool Type(int key, bool repeat = false) {
    const QKeyEvent event = Press(key, repeat);
    const std::function<void()> action = notes.KeyAction(event);
    if (action) action();
    return static_cast<bool>(action);
  }
  void Shortcut(QKeyCombination key) {
    for (const auto& [combination, action] : notes.Shortcuts())
      if (combination == key) return action();
    QFAIL("no such shortcut");
  }

  TempDir dir;
  TrackerDocument document;
  TimingProfile timing = kPreviewTiming;
  std::vector<std::pair<int, int>> written;
  std::vector<std::pair<int, int>> sounded;
  int releases = 0;
  QStringList notices;
  int retunings = 0;
  NoteEntry notes{document, timing, nullptr, Wiring()};
};

}  // namespace

class NoteEntryTest : public QObject {
  Q_OBJECT

 private slots:
  // Off, only the octave keys act; on, the layout's letters write and sound the nearest sample
  // and move by the edit step, the digits it leaves out and a held key's repeats do nothing,
  // and keys beyond the layout go on to the pattern view.
  void theKeysThatAct() {
    Piano piano;
    QVERIFY(!piano.Type(Qt::Key_S));
    QVERIFY(!piano.Type(Qt::Key_1));
    QVERIFY(piano.Type(Qt::Key_Asterisk));
    QVERIFY(piano.notices.last().contains("Z plays C4"));
    QVERIFY(piano.Type(Qt::Key_Slash));
    QVERIFY(piano.written.empty());

    piano.Shortcut(QKeyCombination(Qt::Key_F3));
    QVERIFY(piano.notices.last().startsWith("Note entry on (F3): Z plays C3, step 1,"));
    QVERIFY(!piano.Type(Qt::Key_Left));
    QVERIFY(piano.Type(Qt::Key_1));
    QVERIFY(piano.Type(Qt::Key_S, true));
    QVERIFY(piano.written.empty() && piano.sounded.empty());
    QVERIFY(piano.Type(Qt::Key_S));
    QCOMPARE(piano.written, (std::vector<std::pair<int, int>>{{5, 1}}));
    QCOMPARE(piano.sounded, (std::vector<std::pair<int, int>>{{5, Qt::Key_S}}));
    QVERIFY(piano.notes.Holds(Qt::Key_S));
  }

  // Only the held key's own release ends its sound, once; a sound stopped otherwise leaves no
  // key held.
  void theHeldKeysRelease() {
    Piano piano;
    piano.notes.SetOn(true);
    piano.Type(Qt::Key_S);
    const QKeyEvent other = Release(Qt::Key_X);
    const QKeyEvent repeat = Release(Qt::Key_S, true);
    const QKeyEvent own = Release(Qt::Key_S);
    QVERIFY(!piano.notes.KeyReleased(other));
    QVERIFY(!piano.notes.KeyReleased(repeat));
    QCOMPARE(piano.releases, 0);
    QVERIFY(piano.notes.KeyReleased(own));
    QVERIFY(!piano.notes.KeyReleased(own));
    QCOMPARE(piano.releases, 1);

    piano.Type(Qt::Key_S);
    piano.notes.ForgetHeldKey();
    QVERIFY(!piano.notes.Holds(Qt::Key_S));
    QVERIFY(!piano.notes.KeyReleased(own));
    QCOMPARE(piano.releases, 1);
  }

  // A note no sample plays in tune is refused by name and writes nothing; in a tuning that
  // brings a sample within reach, it plays that sample.
  void aNoteOutOfTuneIsRefused() {
    Piano piano;
    piano.notes.SetOn(true);
    piano.Type(Qt::Key_X);
    QVERIFY2(piano.notices.last().startsWith("No sample plays D3:"),
             qPrintable(piano.notices.last()));
    QVERIFY(piano.written.empty() && piano.sounded.empty());
    QVERIFY(!piano.notes.Holds(Qt::Key_X));

    piano.notes.SetTuning(-30);
    QCOMPARE(piano.retunings, 1);
    QVERIFY(piano.notices.last().contains("tuning -30 cents"));
    piano.Type(Qt::Key_X);
    QCOMPARE(piano.written, (std::vector<std::pair<int, int>>{{5, 1}}));
  }

  // The edit step runs from 0 to 16 and the octave from -1 to 8, whatever the steps.
  void theLayoutStaysInItsRanges() {
    Piano piano;
    piano.Shortcut(Qt::CTRL | Qt::Key_BracketLeft);
    piano.Shortcut(Qt::CTRL | Qt::Key_BracketLeft);
    QCOMPARE(piano.notes.Piano().editStep, 0);
    for (int i = 0; i < 20; ++i) piano.Shortcut(Qt::CTRL | Qt::Key_BracketRight);
    QCOMPARE(piano.notes.Piano().editStep, 16);
    piano.notes.StepOctave(-10);
    QCOMPARE(piano.notes.Piano().octave, -1);
    piano.notes.StepOctave(+20);
    QCOMPARE(piano.notes.Piano().octave, 8);
    QVERIFY2(piano.notes.StateText() ==
                 "Note entry off (F3), digits type samples: Z plays C8, step 16, tuning +0 cents",
             qPrintable(piano.notes.StateText()));
  }

  // Alt+T's answer becomes the tuning, kept for the bank file at once; Cancel keeps it, and what
  // is no offset in range is refused by name. Ctrl+Shift+T goes back to standard pitch.
  void theTuningAskedIsKeptForTheBank() {
    Piano piano;
    QSettings settings(QStringLiteral("tracker.ini"), QSettings::IniFormat);
    piano.notes.KeepTuningIn(&settings, 7);
    QCOMPARE(piano.notes.TuningCents(), 7);
    std::optional<QString> answer = QStringLiteral("-20");
    QString shown;
    piano.notes.SetTuningQuestion([&](const QString&, const QString& current) {
      shown = current;
      return std::exchange(answer, std::nullopt);
    });
    piano.Shortcut(Qt::ALT | Qt::Key_T);
    QCOMPARE(shown, QStringLiteral("+7"));
    QCOMPARE(piano.notes.TuningCents(), -20);
    const QString key =
        QString("tuning/") + QUrl::toPercentEncoding(QDir::current().absoluteFilePath("samples"));
    QCOMPARE(settings.value(key).toInt(), -20);
    piano.Shortcut(Qt::ALT | Qt::Key_T);
    QCOMPARE(piano.notes.TuningCents(), -20);
    answer = QStringLiteral("101");
    QVERIFY_THROWS_EXCEPTION(Error, piano.Shortcut(Qt::ALT | Qt::Key_T));
    QCOMPARE(piano.notes.TuningCents(), -20);
    piano.Shortcut(Qt::CTRL | Qt::SHIFT | Qt::Key_T);
    QCOMPARE(settings.value(key).toInt(), 0);
  }
};

}  // namespace tonvar::tracker

QTEST_MAIN(tonvar::tracker::NoteEntryTest)
#include "note_entry_test.moc"
