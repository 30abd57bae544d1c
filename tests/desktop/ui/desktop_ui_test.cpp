// SPDX-License-Identifier: GPL-3.0-or-later
// The shared window parts: the looping sound, the player's silence on
// what it cannot play, the central error report and the retained image control.
#include <QAbstractButton>
#include <QMessageBox>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "common/errors.h"
#include "common/text_convert.h"
#include "desktop/ui/looped_wav_player.h"
#include "desktop/ui/retained_image.h"
#include "desktop/ui/tonvar_application.h"
#include "support/temp_dir.h"
#include "support/wav_bytes.h"

namespace tonvar::ui {
namespace {

using namespace tonvar::testing;

// A widget whose press handler fails half-way, as an event handler of a window may. Like the
// windows' handlers it catches at its own boundary: an exception must not unwind through Qt,
// whose frames would skip freeing the event they built.
class FailingWidget : public QWidget {
 public:
  int pressesStarted = 0;
  int pressesFinished = 0;

 protected:
  void mousePressEvent(QMouseEvent*) override {
    RunHandler([this] {
      ++pressesStarted;
      throw Error("Range check error");
      ++pressesFinished;
    });
  }
};

// An object whose event handler throws without a boundary of its own: only the application's
// last resort in notify() stops it.
class UnguardedObject : public QObject {
 public:
  bool event(QEvent* event) override {
    if (event->type() == QEvent::User) throw Error("I/O error 5");
    return QObject::event(event);
  }
};

}  // namespace

class DesktopUiTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    // No sound server is reachable from these tests, whatever runs on the machine.
    qputenv("PULSE_SERVER", QByteArray("unix:") + QFile::encodeName(runtime_.path()) + "/none");
  }
  void cleanup() { SetErrorHook({}); }

  void loopingSoundStartsOverAtItsEnd() {
    LoopingSound sound(QByteArray("abcdef"), nullptr);
    QVERIFY(sound.open(QIODevice::ReadOnly));
    QCOMPARE(sound.read(4), QByteArray("abcd"));
    QCOMPARE(sound.read(10), QByteArray("efabcdefab"));
    QCOMPARE(sound.read(1), QByteArray("c"));
    QVERIFY(sound.bytesAvailable() > 0);
  }

  void playerIsSilentAndQuietOnWhatItCannotPlay() {
    tonvar::testing::TempDir dir;
    tonvar::testing::WriteBytes("text.wav", std::string("0\r\n1\r\n"));
    tonvar::testing::WriteBytes("stereo.wav",
                                Riff(FmtChunk({.channels = 2}) + Chunk("data", Samples({1, 2}))));
    tonvar::testing::WriteBytes("empty.wav", PreviewWav({}));
    tonvar::testing::WriteBytes("good.wav", PreviewWav(PulseTrain(100, 2000, 4410)));
    QStringList reports;
    SetErrorHook([&](const ErrorReport& report) { reports << report.message; });
    LoopedWavPlayer player;
    // "good.wav" last: it is playable, but no sound server answers.
    for (const char* name : {"missing.wav", "text.wav", "stereo.wav", "empty.wav", "good.wav"}) {
      player.Start(QString::fromLatin1(name));
      QVERIFY2(!player.IsPlaying(), name);
      // Only a playable preview tells of the missing sound output.
      QCOMPARE(player.NoSoundOutput(), std::string(name) == "good.wav");
    }
    player.Stop();
    QVERIFY(!player.IsPlaying());
    QVERIFY(reports.isEmpty());
  }

  void exceptionEndsTheHandlerAndIsReported() {
    QStringList reports;
    SetErrorHook([&](const ErrorReport& report) { reports << report.message; });
    FailingWidget widget;
    widget.resize(20, 20);
    widget.show();
    QTest::mouseClick(&widget, Qt::LeftButton);
    QTest::mouseClick(&widget, Qt::LeftButton);
    QCOMPARE(reports, QStringList({"Range check error", "Range check error"}));
    QCOMPARE(widget.pressesStarted, 2);
    QCOMPARE(widget.pressesFinished, 0);

    bool after = false;
    RunHandler([&] {
      throw InOutError(2, "File not found");
      after = true;
    });
    QVERIFY(!after);
    QCOMPARE(reports.last(), QString("File not found"));
  }

  // Under LeakSanitizer this also shows that the last resort leaks nothing: Qt hands such an
  // event straight to the receiver and builds nothing on the way.
  void notifyReportsWhatAHandlerLetEscape() {
    QStringList reports;
    SetErrorHook([&](const ErrorReport& report) { reports << report.message; });
    UnguardedObject object;
    QEvent event(QEvent::User);
    QCOMPARE(QCoreApplication::sendEvent(&object, &event), false);
    QCOMPARE(reports, QStringList({"I/O error 5"}));
  }

  void reportShowsQuotedTextsEscapedAndWhole() {
    QStringList reports;
    SetErrorHook([&](const ErrorReport& report) { reports << report.message; });
    RunHandler([] { StrToInt(std::string_view("1\0", 2)); });
    QCOMPARE(reports, QStringList({"'1\\x00' is not a valid integer value"}));
  }

  void reportIsAMessageBoxTitledWithTheProgramsName() {
    QString title, text, informative;
    bool closed = false;
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box) return;
      title = box->windowTitle();
      text = box->text();
      informative = box->informativeText();
      box->button(QMessageBox::Ok)->click();
      closed = true;
    });
    RunHandler(
        [] { InContext("Line 3.", [] { throw Error("'abc' is not a valid integer value"); }); });
    QVERIFY(closed);
    QCOMPARE(title, QString("Tonvar Test"));
    QCOMPARE(text, QString("'abc' is not a valid integer value"));
    QCOMPARE(informative, QString("Line 3."));
  }

  void retainedImageShowsItsPixelsAndPassesTheMouseOn() {
    QWidget window;
    RetainedImage image(&window, QSize(30, 11));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    image.Image().fill(Qt::black);
    image.Image().setPixel(12, 5, qRgb(255, 128, 0));
    image.update();
    const QImage shown = image.grab().toImage();
    QCOMPARE(shown.size(), QSize(30, 11));
    QCOMPARE(QColor(shown.pixel(12, 5)), QColor(255, 128, 0));
    QCOMPARE(QColor(shown.pixel(0, 0)), QColor(Qt::black));

    QSignalSpy pressed(&image, &RetainedImage::MousePressed);
    QSignalSpy moved(&image, &RetainedImage::MouseMoved);
    QSignalSpy released(&image, &RetainedImage::MouseReleased);
    QTest::mousePress(&image, Qt::RightButton, {}, QPoint(3, 4));
    QTest::mouseMove(&image, QPoint(45, 4));
    QTest::mouseRelease(&image, Qt::RightButton, {}, QPoint(45, 4));
    // A double click, as the platform sends it: press, release, double click, release.
    QTest::mouseClick(&image, Qt::LeftButton, {}, QPoint(7, 2));
    QTest::mouseDClick(&image, Qt::LeftButton, {}, QPoint(7, 2));
    QTest::mouseRelease(&image, Qt::LeftButton, {}, QPoint(7, 2));
    QCOMPARE(pressed.size(), 3);  // the double click counts as a second press
    QCOMPARE(pressed[0][0].value<Qt::MouseButton>(), Qt::RightButton);
    QCOMPARE(pressed[0][1].toPoint(), QPoint(3, 4));
    QCOMPARE(moved.size(), 1);
    QCOMPARE(moved[0][0].toPoint(), QPoint(45, 4));
    QCOMPARE(released[0][0].value<Qt::MouseButton>(), Qt::RightButton);
    QCOMPARE(pressed[2][0].value<Qt::MouseButton>(), Qt::LeftButton);
    QCOMPARE(pressed[2][1].toPoint(), QPoint(7, 2));
  }

 private:
  QTemporaryDir runtime_;
};

}  // namespace tonvar::ui

int main(int argc, char** argv) {
  tonvar::ui::TonvarApplication app(argc, argv, QStringLiteral("Tonvar Test"));
  tonvar::ui::DesktopUiTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "desktop_ui_test.moc"
