// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/ui/tonvar_application.h"

#include <QMessageBox>
#include <new>

#include <utility>
#include "common/errors.h"

namespace tonvar::ui {

namespace {

ErrorHook& Hook() {
  static ErrorHook hook;
  return hook;
}

ErrorReport CurrentExceptionReport() {
  try {
    throw;
  } catch (const std::bad_alloc&) {
    return {QStringLiteral("Out of memory"), {}};
  } catch (const Error& e) {
    return {QString::fromUtf8(e.what()), QString::fromUtf8(e.detail())};
  } catch (const std::exception& e) {
    return {QString::fromUtf8(e.what()), {}};
  } catch (...) {
    return {QStringLiteral("Unknown error"), {}};
  }
}

}  // namespace

TonvarApplication::TonvarApplication(int& argc, char** argv, const QString& name)
    : QApplication(argc, argv) {
  // Only the name, not a display name: Qt would append a display name to every window title.
  setApplicationName(name);
}

bool TonvarApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    ReportCurrentException();
    return false;
  }
}

ErrorHook SetErrorHook(ErrorHook hook) {
  return std::exchange(Hook(), std::move(hook));
}

void ReportCurrentException() {
  const ErrorReport report = CurrentExceptionReport();
  if (Hook()) {
    Hook()(report);
    return;
  }
  QMessageBox box(QMessageBox::Critical, QCoreApplication::applicationName(), report.message,
                  QMessageBox::Ok, QApplication::activeWindow());
  box.setInformativeText(report.detail);
  // Wide enough that the title bar shows the program's whole name.
  box.setStyleSheet(QStringLiteral("QLabel { min-width: 260px; }"));
  box.exec();
}

}  // namespace tonvar::ui
