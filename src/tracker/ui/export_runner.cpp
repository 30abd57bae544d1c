// SPDX-License-Identifier: GPL-3.0-or-later
#include "tracker/ui/export_runner.h"

#include <QEventLoop>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <span>
#include <system_error>
#include <utility>

#include "common/errors.h"
#include "common/file_access.h"
#include "desktop/ui/form_controls.h"
#include "desktop/ui/local_path.h"
#include "tracker/audio/audio_export.h"

namespace tonvar::tracker {

namespace {

// Long enough that a quick export shows no dialog at all, short enough to be felt as at once.
constexpr int kShowAfterMs = 300;
// The worker only stores its figures; the window's thread picks them up at this interval, 20 times
// a second.
constexpr int kPollMs = 50;
constexpr int kBarSteps = 1000;

using ui::LocalPath;

// The wording for every place a notice from Export names: the path goes through FileAndFolder.
QString Where(const std::filesystem::path& file) {
  return QString::fromStdString(FileAndFolder(file));
}

// Chooses the branch in Export: true leads to WriteAudioFiles, false to WriteTapeImage.
bool IsAudio(TapeExport kind) {
  return kind == TapeExport::kAudio || kind == TapeExport::kStems;
}

// The tape image the choice names, written beside the file and renamed over it: a failed or
// cancelled export keeps the previous one.
RenderReport WriteTapeImage(TrackerState& state, RenderRequest request, TapeExport kind,
                            const std::filesystem::path& file, const ProgressHook& progress) {
  // The request came by value, so adding the output path here leaves the caller's range untouched.
  // Exactly one of the three kinds matches, as Export sends the audio kinds elsewhere.
  StagedOutput staged(file);
  if (kind == TapeExport::kTzx) request.Tzx(staged.WritePath());
  if (kind == TapeExport::kTap) request.Tap(staged.WritePath());
  if (kind == TapeExport::kTapeWav) request.TapeWav(staged.WritePath());
  RenderReport report;
  try {
    report = Render(state, request);
  } catch (Error& error) {
    // Rendering knows only the staged path, so an error would name a file the user never chose;
    // the detail is rewritten to the chosen one before the error goes on.
    error.ReplaceInDetail(FileAndFolder(staged.WritePath()), FileAndFolder(file));
    throw;
  }
  // A Cancel pressed while the image was made still keeps the old file.
  ReportProgress(progress, 1, 1);
  // Reached only when neither the rendering nor the last progress report threw; any earlier exit
  // leaves the staged file uncommitted.
  staged.Commit();
  return report;
}

// The audio to share, or its stems in the folder file; the core writes each file whole.
AudioReport WriteAudioFiles(TrackerState& state, const RenderRequest& range,
                            const ExportChoice& choice, const std::filesystem::path& file,
                            const ProgressHook& progress) {
  AudioRequest request;
  request.range = range;
  request.loops = choice.loops;
  request.fadeSeconds = choice.fadeSeconds;
  request.progress = progress;
  if (choice.kind == TapeExport::kAudio) return ExportAudio(state, request, file);
  std::error_code made;
  // A folder that already exists is no error here, so stems can be exported again into the same
  // one.
  std::filesystem::create_directories(file, made);
  if (made) throw InOutErrorFromErrno(made.value());
  // Only the first stem's report goes back; Export takes the folder it names in the notice from
  // that report's file.
  return ExportStems(state, request, file, range.title, false).front();
}

}  // namespace

ExportProgressDialog::ExportProgressDialog(QWidget* window) : QDialog(window) {
  setObjectName(QStringLiteral("ExportProgress"));
  setWindowTitle(QStringLiteral("Export"));
  setWindowModality(Qt::WindowModal);
  ui::SetFormFont(*this);
  captionLabel = new QLabel(this);
  bar = new QProgressBar(this);
  bar->setObjectName(QStringLiteral("ExportBar"));
  bar->setMinimumWidth(320);
  cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
  cancelButton->setObjectName(QStringLiteral("CancelButton"));
  connect(cancelButton, &QPushButton::clicked, this, [this] { reject(); });
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(cancelButton);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(captionLabel);
  layout->addWidget(bar);
  layout->addLayout(buttons);
}

void ExportProgressDialog::ShowProgress(uint64_t done, uint64_t total) {
  if (total == 0) {
    bar->setRange(0, 0);
    return;
  }
  bar->setRange(0, kBarSteps);
  // Three of 8 gives 3 * 1000 / 8 = 375 steps. A done beyond total is cut to total, so the bar
  // ends at 1000.
  bar->setValue(static_cast<int>(std::min(done, total) * kBarSteps / total));
}

// QDialog::reject is deliberately not called, since it would hide the dialog while the worker
// still runs. Run hides it after joining the worker, and resets the button for the next run.
void ExportProgressDialog::reject() {
  cancelButton->setEnabled(false);
  cancelButton->setText(QStringLiteral("Cancelling…"));
  emit CancelRequested();
}

ExportRunner::ExportRunner(QWidget* window)
    : QObject(window),
      progressDialog(new ExportProgressDialog(window)),
      showTimer_(new QTimer(this)),
      pollTimer_(new QTimer(this)) {
  showTimer_->setSingleShot(true);
  showTimer_->setInterval(kShowAfterMs);
  // The figures are refreshed before the dialog appears, so it doesn't open with the previous
  // state of the bar.
  connect(showTimer_, &QTimer::timeout, this, [this] {
    ShowProgress();
    progressDialog->show();
  });
  pollTimer_->setInterval(kPollMs);
  connect(pollTimer_, &QTimer::timeout, this, [this] { ShowProgress(); });
  // Only the flag is set; the worker meets it at its next progress report, and Run keeps waiting
  // until then.
  connect(progressDialog, &ExportProgressDialog::CancelRequested, this, [this] { cancel_ = true; });
}

ExportRunner::~ExportRunner() {
  Stop();
  // A Run waiting in its loop returns: the worker's word that it ended goes with this object.
  if (loop_) loop_->quit();
}

QString ExportRunner::Export(const TrackerState& state, const ExportRequest& request) {
  const ExportChoice& choice = request.choice;
  const std::filesystem::path file = LocalPath(choice.path);
  // Checked before the copy is made and the worker started, so a refused export has touched
  // nothing.
  RefuseOutputsOverInputs(std::span(&file, 1), request.inputs);
  // The worker renders from this copy, because the window's event loop goes on and the song may
  // change meanwhile.
  TrackerState copy = state;
  const RenderRequest range =
      RenderRequest::OrderList(request.start).Timing(request.timing).Title(request.title);
  const QString entries =
      EntryRangeText(request.start, static_cast<int>(copy.song.orderList.size()));
  const QString caption =
      QStringLiteral("Writing %1 to %2").arg(entries, QFile::decodeName(file.filename().c_str()));
  const QString cancelled =
      QStringLiteral("Export cancelled: %1 was left as it was.").arg(Where(file));
  if (IsAudio(choice.kind)) {
    // Filled on the worker and read here only after Run has joined it. The work may hold
    // references to these locals for the same reason: Run does not return while the worker lives.
    AudioReport report;
    if (!Run(caption, [&](const ProgressHook& progress) {
          report = WriteAudioFiles(copy, range, choice, file, progress);
        }))
      return cancelled;
    return QStringLiteral("Export: %1, %2 s of audio, the song played %3 times at %4, to %5.")
        .arg(entries)
        .arg(report.Seconds(), 0, 'f', 1)
        .arg(choice.loops)
        .arg(request.timingName)
        .arg(Where(choice.kind == TapeExport::kAudio ? file : report.file.parent_path()));
  }
  RenderReport report;
  if (!Run(caption, [&](const ProgressHook& progress) {
        report = WriteTapeImage(copy, range, choice.kind, file, progress);
      }))
    return cancelled;
  // The folder last: it may run past the end of the line.
  return QStringLiteral("Export: %1, the song plays %2 s at %3; %4 bytes to %5.")
      .arg(entries)
      .arg(report.tapeSeconds, 0, 'f', 1)
      .arg(request.timingName)
      .arg(report.tzxBytes + report.tapBytes + report.tapeWavBytes)
      .arg(Where(file));
}

bool ExportRunner::Run(const QString& caption, Work work) {
  // The nested event loop below lets the window's handlers run, so a second call can arrive before
  // the first has returned.
  if (running_) throw Error("An export is already under way");
  running_ = true;
  // The shared state is reset before the thread exists; afterwards the worker writes to it too.
  cancel_ = false;
  finished_ = false;
  done_ = 0;
  total_ = 0;
  failure_ = nullptr;
  progressDialog->captionLabel->setText(caption);
  progressDialog->cancelButton->setEnabled(true);
  progressDialog->cancelButton->setText(QStringLiteral("Cancel"));
  progressDialog->ShowProgress(0, 0);
  // Numbers this run, so that a late notice from an earlier worker cannot end the loop of a later
  // run.
  const uint64_t run = ++runs_;
  worker_ = std::thread([this, run, work = std::move(work)] {
    // Nothing leaves the worker but through failure_: the window's thread throws it.
    try {
      // Returning false is how the work learns of a cancel; it then ends by throwing Cancelled.
      work([this](uint64_t done, uint64_t total) {
        done_ = done;
        total_ = total;
        return !cancel_;
      });
    } catch (...) {
      failure_ = std::current_exception();
    }
    // Set after failure_ is stored and before the loop is told, so a true value means the work
    // itself is over.
    finished_ = true;
    QMetaObject::invokeMethod(
        this,
        [this, run] {
          if (run == runs_ && loop_) loop_->quit();
        },
        Qt::QueuedConnection);
  });
  showTimer_->start();
  pollTimer_->start();
  // Handlers run by the loop may delete this object; the pointer then turns null and no member may
  // be touched.
  QPointer<ExportRunner> alive(this);
  {
    QEventLoop loop;
    loop_ = &loop;
    // The application's quit ends every loop: the worker may still run then.
    if (!finished_) loop.exec();
    if (!alive) return false;  // its destructor cancelled the work and waited for it
    loop_ = nullptr;
  }
  Join();
  showTimer_->stop();
  pollTimer_->stop();
  progressDialog->hide();
  // Cleared before a failure is rethrown, so the runner can be used again after an error.
  running_ = false;
  // The result depends on what the work threw, not on cancel_: a Cancel that came too late still
  // counts as a finished export.
  if (!failure_) return true;
  try {
    // Exchanging empties failure_, so the exception is not kept until the next run. Anything other
    // than Cancelled passes on to the caller.
    std::rethrow_exception(std::exchange(failure_, nullptr));
  } catch (const Cancelled&) {
    return false;
  }
}

void ExportRunner::Stop() {
  Join();
}

void ExportRunner::Join() {
  // Makes a second join harmless: after Stop has joined, the waiting Run comes here too and finds
  // nothing left to do.
  if (!worker_.joinable()) return;
  if (!finished_) cancel_ = true;
  worker_.join();
}

void ExportRunner::ShowProgress() {
  // The two values are read separately and may come from different reports; the next poll corrects
  // the bar.
  progressDialog->ShowProgress(done_, total_);
}

}  // namespace tonvar::tracker
