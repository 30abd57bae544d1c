// SPDX-License-Identifier: GPL-3.0-or-later
// The worker that exports run on: the window's event loop goes on while it works, its progress
// shows in a window-modal dialog whose Cancel stops it, its error is thrown on the window's
// thread, and Stop cancels it and waits for it. Each job here is the test's own, reporting to
// the progress hook and checking it, as a long export does.
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>
#include <thread>

#include "common/errors.h"
#include "tracker/ui/export_runner.h"
#include "tracker/ui/tracker_ui_support.h"

namespace tonvar::tracker {
namespace {

using namespace tonvar::tracker::testing;

struct Window {
  Window() {
    window.resize(300, 200);
    window.show();
  }
  void WhenShown(std::function<void(ExportProgressDialog*)> act) {
    WhenExportShows(runner, std::move(act));
  }

  QWidget window;
  ExportRunner runner{&window};
};

}  // namespace

class ExportRunnerTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { unexpected_.Start(); }
  void cleanup() { unexpected_.Check(); }

  // While the job works on its own thread the window's events go on (the dialog's watch is a
  // timer of the window's thread); the dialog blocks the window only, shows the progress
  // reported, and its Cancel makes the hook say stop: the run ends as cancelled.
  void theProgressShowsAndCancelStopsTheJob() {
    Window w;
    HalfwayJob job;
    int barValue = -1;
    bool blocksTheWindow = false;
    QString caption;
    w.WhenShown([&](ExportProgressDialog* dialog) {
      QTRY_COMPARE(dialog->bar->value(), 500);
      barValue = dialog->bar->value();
      blocksTheWindow = dialog->windowModality() == Qt::WindowModal &&
                        dialog->parentWidget() == &w.window &&
                        QApplication::activeModalWidget() == dialog;
      caption = dialog->captionLabel->text();
      QTest::mouseClick(dialog->cancelButton, Qt::LeftButton);
    });
    QVERIFY(!w.runner.Run("Writing the song", job.Work()));
    QCOMPARE(barValue, 500);
    QVERIFY(blocksTheWindow);
    QCOMPARE(caption, QString("Writing the song"));
    QVERIFY(job.told);
    QVERIFY(job.ended);
    QVERIFY(job.thread != std::this_thread::get_id());
    QVERIFY(!w.runner.Busy());
    QVERIFY(!w.runner.progressDialog->isVisible());

    // The next run starts afresh, and a job that runs to its end says so.
    HalfwayJob next;
    next.release = true;
    QVERIFY(w.runner.Run("Writing the song", next.Work()));
    QVERIFY(next.ended && !next.told);
  }

  // What the job throws comes out of Run on the caller's thread, where the window's one
  // handler reports it; the runner is ready for the next job.
  void theJobsErrorIsThrownOnTheCallersThread() {
    Window w;
    std::thread::id jobThread;
    try {
      w.runner.Run("Writing", [&](const ProgressHook&) {
        jobThread = std::this_thread::get_id();
        Error error("Disk full");
        error.AddContext("Writing the audio file \"song.wav\".");
        throw error;
      });
      QFAIL("the job's error was not thrown");
    } catch (const Error& error) {
      QCOMPARE(QString(error.what()), QString("Disk full"));
      QCOMPARE(QString::fromStdString(error.detail()),
               QString("Writing the audio file \"song.wav\"."));
    }
    QVERIFY(jobThread != std::this_thread::get_id());
    QVERIFY(!w.runner.Busy());
    QVERIFY(w.runner.Run("Writing",
                         [](const ProgressHook& progress) { ReportProgress(progress, 1, 1); }));
  }

  // Stop (the window closing) cancels the job and returns only once its worker has ended; the
  // run it interrupted ends as cancelled.
  void stopCancelsTheJobAndWaitsForIt() {
    Window w;
    HalfwayJob job;
    bool endedWhenStopReturned = false;
    w.WhenShown([&](ExportProgressDialog*) {
      w.runner.Stop();
      endedWhenStopReturned = job.ended;
    });
    QVERIFY(!w.runner.Run("Writing", job.Work()));
    QVERIFY(endedWhenStopReturned);
    QVERIFY(job.told);
  }

 private:
  UnexpectedReports unexpected_;
};

}  // namespace tonvar::tracker

int main(int argc, char** argv) {
  tonvar::ui::TonvarApplication app(argc, argv, QStringLiteral("Tonvar Tracker"));
  tonvar::tracker::ExportRunnerTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "export_runner_test.moc"
