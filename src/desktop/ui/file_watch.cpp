// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/ui/file_watch.h"

#include <QFileInfo>

namespace tonvar::ui {

FileWatch::FileWatch(const QString& file, std::function<void()> changed, QObject* parent)
    : QObject(parent), file_(QFileInfo(file).absoluteFilePath()), changed_(std::move(changed)) {
  watcher_.addPath(QFileInfo(file_).absolutePath());
  if (QFileInfo::exists(file_)) watcher_.addPath(file_);
  connect(&watcher_, &QFileSystemWatcher::fileChanged, this, &FileWatch::Changed);
  connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, &FileWatch::Changed);
}

// A file replaced by a rename is dropped from the watch: the new one is watched again.
void FileWatch::Changed() {
  if (!watcher_.files().contains(file_) && QFileInfo::exists(file_)) watcher_.addPath(file_);
  changed_();
}

}  // namespace tonvar::ui
