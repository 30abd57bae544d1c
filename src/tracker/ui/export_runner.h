// SPDX-License-Identifier: GPL-3.0-or-later
// "Export…"'s work, off the window's thread: the files the musician's choice names, rendered on
// a worker from a copy of the song and the bank and each put in place only once whole, while a
// window-modal progress dialog with Cancel keeps the window drawn and the sound going.
#pragma once

#include <QDialog>
#include <QString>
#include <atomic>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "common/progress.h"
#include "pulse/timing_profile.h"
#include "tracker/engine/engine_operations.h"
#include "tracker/ui/export_dialog.h"

class QEventLoop;
class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

namespace tonvar::tracker {

// One export as the window asks for it.
struct ExportRequest {
  ExportChoice choice;
  int start = 0;  // the first entry written; the export goes on to the last
  TimingProfile timing = kPreviewTiming;
  QString timingName;  // as the window shows it
  std::string title;   // the song's name inside the tape images and the stems' names
  // The files no output may land on: the module and the bank.
  std::vector<std::filesystem::path> inputs;
};

// How far the worker has come, and its Cancel. Shown only once the work has taken longer than a
// moment, so that a quick export does not flash a dialog.
class ExportProgressDialog : public QDialog {
  Q_OBJECT

 public:
  explicit ExportProgressDialog(QWidget* window);

  QLabel* captionLabel;
  QProgressBar* bar;
  QPushButton* cancelButton;

  // Done of total in the work's own unit; nothing known yet shows a busy bar.
  void ShowProgress(uint64_t done, uint64_t total);
  // Cancel, Escape and the dialog's close ask the worker to stop; the dialog stays until it has.
  void reject() override;

 signals:
  void CancelRequested();
};

class ExportRunner : public QObject {
  Q_OBJECT

 public:
  // The progress dialog is window-modal over window.
  explicit ExportRunner(QWidget* window);
  // Cancels the work under way and waits for its worker.
  ~ExportRunner() override;

  // Writes the export the request names from a copy of state and returns the status line's
  // notice: what was written, or that Cancel left the file as it was. An error is thrown here,
  // on the caller's thread, with the file the user named in its detail.
  QString Export(const TrackerState& state, const ExportRequest& request);

  // A piece of work for the worker. It reports to progress now and then, and stops with
  // Cancelled when progress says so.
  using Work = std::function<void(const ProgressHook& progress)>;
  // Runs work on a worker thread while the caller's event loop goes on, and returns when it has
  // ended: true when it ran to its end, false when it was cancelled (Cancel, Stop). What the
  // work threw is thrown here. One at a time: the window asks Busy() first.
  bool Run(const QString& caption, Work work);
  bool Busy() const { return running_; }
  // Cancels the work under way and waits for its worker: for a window that closes.
  void Stop();

  ExportProgressDialog* progressDialog;

 private:
  void ShowProgress();
  // Waits for the worker, cancelling it first when it has not ended.
  void Join();

  QTimer* showTimer_;
  QTimer* pollTimer_;
  std::thread worker_;
  QEventLoop* loop_ = nullptr;
  bool running_ = false;
  uint64_t runs_ = 0;
  std::atomic<bool> cancel_ = false;
  std::atomic<bool> finished_ = false;
  std::atomic<uint64_t> done_ = 0;
  std::atomic<uint64_t> total_ = 0;
  std::exception_ptr failure_;
};

}  // namespace tonvar::tracker
