// SPDX-License-Identifier: GPL-3.0-or-later
#include "tracker/ui/file_questions.h"

#include <QDir>
#include <QFileDialog>
#include <QMessageBox>

namespace tonvar::tracker {

namespace {

// Runs the dialog modally and turns its outcome into a name or nothing. An accepted dialog with an
// empty selection counts as cancelled, which also keeps first() from being called on an empty
// list.
std::optional<QString> Ask(QFileDialog* dialog) {
  if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty()) return std::nullopt;
  return dialog->selectedFiles().first();
}

}  // namespace

QFileDialog* ModuleDialog(QWidget* parent, const char* name, bool save) {
  auto* dialog = new QFileDialog(parent);
  dialog->setObjectName(QString::fromLatin1(name));
  dialog->setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  // Saving must accept a name that does not exist yet, while opening requires an existing file.
  dialog->setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  dialog->setNameFilter(QStringLiteral("Tonvar module (*.tnv);;All files (*)"));
  // A name typed without an extension gets this one: "song" becomes "song.tnv".
  dialog->setDefaultSuffix(QStringLiteral("tnv"));
  // The working folder is read once, when the dialog is created; a later change of folder does not
  // move it.
  dialog->setDirectory(QDir::currentPath());
  return dialog;
}

QFileDialog* MidiDialog(QWidget* parent) {
  auto* dialog = new QFileDialog(parent);
  dialog->setObjectName(QStringLiteral("MidiDialog"));
  dialog->setWindowTitle(QStringLiteral("Import MIDI"));
  dialog->setAcceptMode(QFileDialog::AcceptOpen);
  dialog->setFileMode(QFileDialog::ExistingFile);
  dialog->setNameFilter(QStringLiteral("MIDI file (*.mid *.midi);;All files (*)"));
  dialog->setDirectory(QDir::currentPath());
  return dialog;
}

std::optional<QString> DialogFileNames::MidiName() {
  return Ask(midi_);
}

std::optional<QString> DialogFileNames::OpenName() {
  return Ask(open_);
}

std::optional<QString> DialogFileNames::SaveName(const QString& suggested) {
  // The dialog object is reused between questions, so without a suggestion its earlier state is
  // left alone.
  if (!suggested.isEmpty()) save_->selectFile(suggested);
  return Ask(save_);
}

SaveQuestion::Answer MessageBoxQuestion::AskToSave(const std::string& name) {
  QMessageBox box(QMessageBox::Question, QString::fromUtf8(kTrackerTitle),
                  QStringLiteral("Save changes to %1?").arg(QString::fromStdString(name)),
                  QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, parent_);
  // Enter saves, so a hasty key press does not lose the changes.
  box.setDefaultButton(QMessageBox::Save);
  switch (box.exec()) {
    case QMessageBox::Save:
      return Answer::Save;
    case QMessageBox::Discard:
      return Answer::Discard;
    // Escape and closing the box land here as well, so only an explicit Discard gives up the
    // changes.
    default:
      return Answer::Cancel;
  }
}

}  // namespace tonvar::tracker
