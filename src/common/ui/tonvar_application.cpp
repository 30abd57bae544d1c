/*
 * Keeps exceptions thrown in event handlers from passing through Qt's event loop.
 * TonvarApplication::notify catches them around each delivery and hands over to
 * ReportCurrentException, which gives the message to the hook if one is set and otherwise shows a
 * modal box.
 */
#include "common/ui/tonvar_application.h"

#include <QMessageBox>
#include <new>
#include <utility>

namespace tonvar::ui {

namespace {

ErrorHook& Hook() {
  static ErrorHook hook;
  return hook;
}

// Call only while an exception is being handled: the bare throw raises it again to sort it by
// type, and without one it would end the process.
QString CurrentExceptionMessage() {
  try {
    throw;
  } catch (const std::bad_alloc&) {
    return QStringLiteral("Out of memory");
  } catch (const std::exception& e) {
    return QString::fromUtf8(e.what());
  } catch (...) {
    return QStringLiteral("Unknown error");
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

// Returns the hook that was set before, so a caller can put it back; an empty hook brings back the
// message box.
ErrorHook SetErrorHook(ErrorHook hook) {
  return std::exchange(Hook(), std::move(hook));
}

void ReportCurrentException() {
  const QString message = CurrentExceptionMessage();
  if (Hook()) {
    Hook()(message);
    return;
  }
  QMessageBox box(QMessageBox::Critical, QCoreApplication::applicationName(), message,
                  QMessageBox::Ok, QApplication::activeWindow());
  box.exec();
}

}  // namespace tonvar::ui
