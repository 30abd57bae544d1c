// SPDX-License-Identifier: GPL-3.0-or-later
// The note finder's one window: load, find and list buttons, the list of bases, the list of
// notes and samples, the search settings, the note ticks and the spectrum view. It owns the
// program's analysis tables and settings; every handler runs a core call and shows its lines.
#pragma once

#include <QWidget>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "desktop/ui/preview_player.h"
#include "desktop/ui/retained_image.h"
#include "notefinder/analysis/analysis_database.h"
#include "notefinder/analysis/note_search.h"
#include "notefinder/ui/finder_list_box.h"
#include "notefinder/ui/frequency_scale.h"
#include "pulse/looped_pcm.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSettings;

namespace tonvar::notefinder {

class FinderWindow : public QWidget {
  Q_OBJECT

 public:
  explicit FinderWindow(ui::PreviewPlayer& player);
  ~FinderWindow() override;

  AnalysisDatabase& Database() { return *db_; }
  // Where "Load" reads the database (the working folder unless told), and the hint a failed
  // load gets when no place held one.
  void SetDatabaseFolder(std::filesystem::path folder, std::string missingHint);

  // Keeps the window's place and size in settings between runs: read now, written at close.
  void RememberIn(QSettings* settings);
  // A notice for the status line once the database is loaded at start, such as that the
  // settings file is left alone.
  void TellAtStart(const QString& notice) { startNotice_ = notice; }

  // Loads the analysis database of the working folder when there is one, as "load" does, and
  // says on the status line how many entries it read, or where it looked and how to make one.
  void LoadAtStart();
  const FinderSettings& Settings() const { return settings_; }

  // The controls; each keeps the form's name as its objectName, by which the layout and the
  // tests know it.
  ui::RetainedImage* spectrumView;
  FrequencyScale* frequencyScale;  // above the spectrum, with the chosen note's mark
  QPushButton* loadButton;
  QPushButton* findButton;
  // Hidden under notesList: it only carries the chosen base to the listing.
  QLineEdit* baseField;
  QPushButton* allButton;
  FinderListBox* notesList;  // the notes of a base and their samples, or every sample
  FinderListBox* baseList;
  QLineEdit* maxPeaksField;
  QLineEdit* filterField;
  QListWidget* noteTicks;
  // What filterField and maxPeaksField hold, written under them.
  QLabel* filterCaption;
  QLabel* peaksCaption;
  // Beneath the spectrum: a notice that needs no answer, as that no sound output could be
  // opened for the audition.
  QLabel* statusLine;

  // Where the next drawing puts the note marker.
  int32_t MarkerX = 0;
  // What a press on the view plays.
  std::string AuditionBits = "0";

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void CreateControls();
  void CreateFieldCaptions();
  void ConnectHandlers();
  void Run(void (FinderWindow::*handler)());
  // Shows the lines that operation produced in box, also those before a failure.
  void ShowLinesOf(FinderListBox* box,
                   const std::function<void(std::vector<std::string>&)>& operation);

  void OnLoadClicked();
  void LoadDatabaseAtStart();
  void Notify(const QString& notice);
  void OnFindClicked();
  void OnAllClicked();
  void OnBaseDoubleClicked();
  // Bound to no control: the listing of the base in baseField, after a base is chosen.
  void ListBaseNotes();
  void OnNotesLineChosen();
  void ShowSpectrumOf(int entry);
  void OnSpectrumPressed();
  void OnSpectrumReleased();

  ui::PreviewPlayer& player_;
  // The loop held under the pointer, pulled by the player until it stops.
  std::unique_ptr<LoopedPcm> audition_;
  std::unique_ptr<AnalysisDatabase> db_;
  std::filesystem::path databaseFolder_ = ".";
  std::string missingHint_;
  FinderSettings settings_;
  bool toldNoSound_ = false;
  QSettings* remembered_ = nullptr;
  QString startNotice_;
};

}  // namespace tonvar::notefinder
