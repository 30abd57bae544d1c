// SPDX-License-Identifier: GPL-3.0-or-later
#include "tracker/ui/tracker_settings.h"

#include <QFile>
#include <QSettings>
#include <QStringList>
#include <QUrl>
#include <optional>
#include <string>

#include "desktop/ui/user_settings.h"
#include "tracker/document/setting_values.h"
#include "tracker/notes/bank_notes.h"

namespace tonvar::tracker {

namespace {

const QString kZoomKey = QStringLiteral("view/zoom");
const QString kNumbersKey = QStringLiteral("view/numbers");
const QString kNotesKey = QStringLiteral("view/notes");
const QString kGeometryKey = QStringLiteral("window/geometry");
const QString kFolderKey = QStringLiteral("modules/folder");
const QString kRecentKey = QStringLiteral("modules/recent");

// Keyed by the bank file's absolute path, encoded so that its slashes make no groups.
QString TuningKey(const std::filesystem::path& bankFile) {
  const std::filesystem::path bank = std::filesystem::absolute(bankFile);
  return QStringLiteral("tuning/") +
         QString::fromLatin1(QUrl::toPercentEncoding(QFile::decodeName(bank.c_str())));
}

std::string LocalText(const QString& text) {
  return QFile::encodeName(text).toStdString();
}

// The value of key as the text of one value: a list or a binary value where a word belongs is
// no value of the key. A file holds only text; values written by this run come as they were.
std::optional<std::string> Text(const QSettings& settings, const QString& key) {
  const QVariant value = settings.value(key);
  switch (value.typeId()) {
    case QMetaType::QString:
    case QMetaType::Int:
    case QMetaType::Bool:
      return LocalText(value.toString());
    default:
      return std::nullopt;
  }
}

std::optional<bool> Flag(const QSettings& settings, const QString& key) {
  const std::optional<std::string> text = Text(settings, key);
  return text ? FlagSetting(*text) : std::nullopt;
}

std::optional<int> WholeNumber(const QSettings& settings, const QString& key, int lowest,
                               int highest) {
  const std::optional<std::string> text = Text(settings, key);
  return text ? WholeNumberSetting(*text, lowest, highest) : std::nullopt;
}

// Both at once is no state a window writes.
CellText CellTextOf(std::optional<bool> numbers, std::optional<bool> notes) {
  const bool withNumbers = numbers.value_or(false);
  const bool withNotes = notes.value_or(false);
  if (withNumbers == withNotes) return CellText::kColours;
  return withNotes ? CellText::kNotes : CellText::kNumbers;
}

std::vector<std::filesystem::path> RecentModulesOf(const QSettings& settings) {
  const QVariant value = settings.value(kRecentKey);
  // One name is written as a plain value, several as a list.
  if (value.typeId() != QMetaType::QStringList && value.typeId() != QMetaType::QString) return {};
  std::vector<std::string> names;
  for (const QString& name : value.toStringList()) names.push_back(LocalText(name));
  return RecentModulesSetting(names);
}

}  // namespace

TrackerSettings TrackerSettings::Read(const QSettings& settings,
                                      const std::filesystem::path& bankFile) {
  TrackerSettings read;
  read.zoom = WholeNumber(settings, kZoomKey, 1, kMaxZoom).value_or(read.zoom);
  read.cellText = CellTextOf(Flag(settings, kNumbersKey), Flag(settings, kNotesKey));
  // Its form is checked where the window restores it.
  if (const QVariant geometry = settings.value(kGeometryKey);
      geometry.typeId() == QMetaType::QByteArray)
    read.geometry = geometry.toByteArray();
  if (const std::optional<std::string> folder = Text(settings, kFolderKey);
      folder && UsableFolderSetting(*folder))
    read.moduleFolder = settings.value(kFolderKey).toString();
  read.recentModules = RecentModulesOf(settings);
  read.tuningCents =
      WholeNumber(settings, TuningKey(bankFile), kLowestTuningCents, kHighestTuningCents)
          .value_or(read.tuningCents);
  return read;
}

// A settings file that became a FIFO or a device since it was read is not written: the write
// would wait, or replace it.
void TrackerSettings::Write(QSettings& settings, Part part,
                            const std::filesystem::path& bankFile) const {
  if (!ui::UsableSettingsFile(settings.fileName())) return;
  switch (part) {
    case Part::kView:
      settings.setValue(kZoomKey, zoom);
      settings.setValue(kNumbersKey, cellText == CellText::kNumbers);
      settings.setValue(kNotesKey, cellText == CellText::kNotes);
      settings.setValue(kGeometryKey, geometry);
      settings.setValue(kFolderKey, moduleFolder);
      settings.sync();
      break;
    case Part::kRecentModules: {
      QStringList names;
      for (const std::filesystem::path& file : recentModules)
        names << QFile::decodeName(file.c_str());
      settings.setValue(kRecentKey, names);
      break;
    }
    case Part::kTuning:
      settings.setValue(TuningKey(bankFile), tuningCents);
      break;
  }
}

}  // namespace tonvar::tracker
