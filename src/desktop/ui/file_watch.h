// SPDX-License-Identifier: GPL-3.0-or-later
// Tells when a file changes on disk, also when another program replaces it by a rename (as
// every atomic save does) or creates it: the file's folder is watched beside the file.
#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <functional>

namespace tonvar::ui {

class FileWatch : public QObject {
 public:
  // changed runs on every change of the file or of its folder; it should tell for itself
  // whether the file is another now.
  FileWatch(const QString& file, std::function<void()> changed, QObject* parent);

 private:
  void Changed();

  QString file_;
  std::function<void()> changed_;
  QFileSystemWatcher watcher_;
};

}  // namespace tonvar::ui
