// SPDX-License-Identifier: GPL-3.0-or-later
// A file name from a dialog, a drop or the command line as the core's path: in the bytes the
// file system knows it by, so that a name Qt shows is the file the core opens.
#pragma once

#include <QString>
#include <filesystem>

namespace tonvar::ui {

std::filesystem::path LocalPath(const QString& name);

}  // namespace tonvar::ui
