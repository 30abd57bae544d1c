// SPDX-License-Identifier: GPL-3.0-or-later
// The application object of both windows programs and their one error report: an exception
// that ends an event handler is shown in a message box titled with the program's name, and
// the program goes on.
#pragma once

#include <QApplication>
#include <QString>
#include <exception>
#include <functional>
#include <utility>

namespace tonvar::ui {

class TonvarApplication : public QApplication {
 public:
  // name is the program's title, used for the task bar and the error reports.
  TonvarApplication(int& argc, char** argv, const QString& name);

  // Anything that escapes an event's delivery is reported here rather than ending the program.
  bool notify(QObject* receiver, QEvent* event) override;
};

// The system's message, and what the program was working on and what to do about it.
struct ErrorReport {
  QString message;
  QString detail;
};
using ErrorHook = std::function<void(const ErrorReport& report)>;
// Sends reports to hook instead of a message box (tests read them); an empty hook restores
// the message box. Returns the hook it replaces.
ErrorHook SetErrorHook(ErrorHook hook);

// Shows the message of the exception being handled, with its detail as the informative text.
void ReportCurrentException();

// Runs one event handler. Qt's own frames are built without exception support, so a
// handler's exception is stopped here, at its boundary, and reported; the handler is
// abandoned where it stood, with nothing rolled back.
template <class Handler>
void RunHandler(Handler&& handler) {
  try {
    std::forward<Handler>(handler)();
  } catch (...) {
    ReportCurrentException();
  }
}

}  // namespace tonvar::ui
