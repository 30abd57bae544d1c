// SPDX-License-Identifier: GPL-3.0-or-later
// What the tracker's window tests share: a fake preview player, fake module file names, a
// small sample bank, a capture of the error reports, help with the windows' own modal
// dialogs, and a job of the tests' own for the export's worker.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <QtTest>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "desktop/ui/preview_player.h"
#include "desktop/ui/tonvar_application.h"
#include "pulse/preview_wav.h"
#include "support/temp_dir.h"
#include "tracker/ui/export_runner.h"
#include "tracker/ui/tracker_window.h"

namespace tonvar::tracker::testing {

// Records each call with the preview file as it was at that moment, so a test can tell
// whether playback stopped before a render rewrote the file.
class FakePlayer : public ui::PreviewPlayer {
 public:
  struct Call {
    std::string what;  // "start <path>" or "stop"
    std::optional<std::vector<uint8_t>> preview;
  };
  std::vector<Call> calls;
  // What the device would report as played: 0 at a start, nothing once stopped.
  std::optional<qint64> played;
  // Runs inside the next Stop, as the events that a real sink lets through while it stops.
  std::function<void()> duringNextStop;

  // The live sound playing, and every sample it handed so far.
  PcmSource* live = nullptr;
  std::vector<int16_t> handed;

  // As a machine without any sound output that the player could open.
  bool noOutput = false;

  void Start(const QString& path) override {
    played = 0;
    live = nullptr;
    Record("start " + path.toStdString());
  }
  // Records a start with the preview file's name, as Start does, and keeps the source.
  void StartLive(const QString& path, PcmSource& source) override {
    Start(path);
    live = &source;
    handed.clear();
  }
  // As a device that has played `usecs` of the live sound, and was handed 60 ms more.
  void PlayTo(qint64 usecs) {
    const size_t wanted = static_cast<size_t>(usecs * 44100 / 1'000'000 + 2646);
    std::vector<int16_t> chunk(441);
    while (live && handed.size() < wanted) {
      live->Pull(chunk);
      handed.insert(handed.end(), chunk.begin(), chunk.end());
    }
    played = usecs;
  }
  bool NoSoundOutput() const override { return noOutput; }
  void Stop() override {
    played.reset();
    live = nullptr;
    Record("stop");
    if (auto events = std::exchange(duringNextStop, nullptr)) events();
  }
  std::optional<qint64> PlayedUSecs() const override { return played; }

  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const Call& call : calls) names.push_back(call.what);
    return names;
  }

 private:
  void Record(std::string what) {
    std::optional<std::vector<uint8_t>> preview;
    if (std::filesystem::is_regular_file(kPreviewFileName))
      preview = tonvar::testing::ReadBytes(kPreviewFileName);
    calls.push_back({std::move(what), std::move(preview)});
  }
};

// Answers "Load mod", "Save mod" and "Import MIDI…" as a user would in the dialog; nothing
// means Cancel.
class FakeFileNames : public ModuleFileNames {
 public:
  std::optional<QString> open;
  std::optional<QString> save;
  std::optional<QString> midi;
  int asked = 0;
  QString suggested;  // what the last SaveName offered

  std::optional<QString> OpenName() override { return ++asked, open; }
  std::optional<QString> MidiName() override { return ++asked, midi; }
  std::optional<QString> SaveName(const QString& offered) override {
    suggested = offered;
    return ++asked, save;
  }
};

// Answers "Save changes to ...?" with answer, and records each name asked about.
class FakeQuestion : public SaveQuestion {
 public:
  explicit FakeQuestion(Answer answer) : answer(answer) {}
  Answer answer;
  QStringList asked;

  Answer AskToSave(const std::string& name) override {
    asked << QString::fromStdString(name);
    return answer;
  }
};

inline const std::string kStartPreview = std::string("start ") + kPreviewFileName;

// 48 playable samples; sample 5 is 1100 with its loop on the last character.
inline std::string BankText() {
  std::string text;
  for (int i = 0; i < 48; ++i) {
    if (i == 0)
      text += "0";
    else if (i == 5)
      text += "1100";
    else
      text += std::string(static_cast<size_t>(i % 7 + 1), '1') +
              std::string(static_cast<size_t>(i % 3 + 1), '0');
    text += "\r\n";
  }
  return text;
}

// Collects the central error reports instead of showing message boxes, while it lives.
class Reports {
 public:
  Reports()
      : previous_(ui::SetErrorHook([this](const ui::ErrorReport& report) {
          messages.push_back(report.message);
          details.push_back(report.detail);
        })) {}
  ~Reports() { ui::SetErrorHook(std::move(previous_)); }
  QStringList messages;
  QStringList details;

 private:
  ui::ErrorHook previous_;
};

// Fails the running test on an error report that it did not ask for, instead of leaving a
// message box waiting: Start() in the test object's init(), Check() in its cleanup().
class UnexpectedReports {
 public:
  void Start() { reports_ = std::make_unique<Reports>(); }
  void Check() {
    const QStringList messages = reports_ ? reports_->messages : QStringList();
    reports_.reset();
    QVERIFY2(messages.isEmpty(), qPrintable("unexpected report: " + messages.join("; ")));
  }

 private:
  std::unique_ptr<Reports> reports_;
};

// Acts on the next modal dialog of type Dialog once it is shown and active, as a user could.
// A dialog closed before its activation arrives would get that activation while hidden, and
// keep it: the main window's shortcuts would then be dead. Should act leave the dialog open,
// it is rejected, so that a test never hangs on a dialog. Deleting the returned timer stops
// the watch, for a dialog that should not come.
template <class Dialog>
QPointer<QTimer> WhenModal(std::function<void(Dialog*)> act) {
  auto* timer = new QTimer;
  timer->setInterval(10);
  auto tries = std::make_shared<int>(0);
  QObject::connect(timer, &QTimer::timeout, [timer, act, tries] {
    auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
    const bool ready = dialog && dialog->isActiveWindow();
    if (!ready && ++*tries < 500) return;
    timer->stop();
    timer->deleteLater();
    if (!dialog) return;
    if (!ready) {
      QTest::qFail("the dialog never became active", __FILE__, __LINE__);
      dialog->reject();
      return;
    }
    act(dialog);
    if (dialog->isVisible()) {
      QTest::qFail("the dialog was left open", __FILE__, __LINE__);
      dialog->reject();
    }
  });
  timer->start();
  return timer;
}

// A job for the export's worker: reports half of its work done again and again until the hook
// says stop, or until the test lets it go; bounded, so that a worker that is never stopped
// fails the test instead of hanging it.
struct HalfwayJob {
  std::atomic<bool> release = false;
  std::atomic<bool> told = false;  // the hook said stop
  std::atomic<bool> ended = false;
  std::thread::id thread;

  void operator()(const ProgressHook& progress) {
    thread = std::this_thread::get_id();
    struct Ended {
      std::atomic<bool>& ended;
      ~Ended() { ended = true; }
    } mark{ended};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!release && std::chrono::steady_clock::now() < deadline) {
      if (!progress(500, 1000)) {
        told = true;
        throw Cancelled();
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  ExportRunner::Work Work() {
    return [this](const ProgressHook& progress) { (*this)(progress); };
  }
};

// Acts once the export's progress dialog shows, from a timer of the window's thread. The
// dialog stays until the job has ended, which the run waits for after act.
inline void WhenExportShows(ExportRunner& runner, std::function<void(ExportProgressDialog*)> act) {
  auto* timer = new QTimer;
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, [&runner, timer, act, tries = 0]() mutable {
    if (!runner.progressDialog->isVisible() && ++tries < 500) return;
    timer->stop();
    timer->deleteLater();
    if (runner.progressDialog->isVisible())
      act(runner.progressDialog);
    else
      QTest::qFail("the export's progress dialog never showed", __FILE__, __LINE__);
  });
  timer->start();
}

}  // namespace tonvar::tracker::testing
