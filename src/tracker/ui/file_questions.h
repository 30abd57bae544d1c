// SPDX-License-Identifier: GPL-3.0-or-later
// How the tracker's window asks the user about module files: for a name in its file dialogs,
// and in a message box whether changes should be saved. Tests answer both without a dialog.
#pragma once

#include <QString>
#include <optional>

#include "tracker/document/tracker_document.h"

class QFileDialog;
class QWidget;

namespace tonvar::tracker {

// Where "Load mod" and "Save mod" get their file names.
class ModuleFileNames {
 public:
  virtual ~ModuleFileNames() = default;
  // The chosen file, or nothing when the user cancelled. SaveName offers suggested, the
  // module's current file, when there is one.
  virtual std::optional<QString> OpenName() = 0;
  virtual std::optional<QString> SaveName(const QString& suggested) = 0;
  // The MIDI file "Import MIDI…" reads; nothing when the user cancelled.
  virtual std::optional<QString> MidiName() { return std::nullopt; }
};

// An open and a save dialog for modules, in the working folder, named for the window's layout.
QFileDialog* ModuleDialog(QWidget* parent, const char* name, bool save);

// An open dialog for Standard MIDI Files, in the working folder.
QFileDialog* MidiDialog(QWidget* parent);

// The names the user picks in the window's own dialogs.
class DialogFileNames final : public ModuleFileNames {
 public:
  DialogFileNames(QFileDialog* open, QFileDialog* save, QFileDialog* midi)
      : open_(open), save_(save), midi_(midi) {}
  std::optional<QString> OpenName() override;
  std::optional<QString> SaveName(const QString& suggested) override;
  std::optional<QString> MidiName() override;

 private:
  QFileDialog* open_;
  QFileDialog* save_;
  QFileDialog* midi_;
};

// "Save changes to <name>?" with Save, Discard and Cancel.
class MessageBoxQuestion final : public SaveQuestion {
 public:
  explicit MessageBoxQuestion(QWidget* parent) : parent_(parent) {}
  Answer AskToSave(const std::string& name) override;

 private:
  QWidget* parent_;
};

}  // namespace tonvar::tracker
