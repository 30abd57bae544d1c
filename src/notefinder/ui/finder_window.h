// The note finder's one window: load, find and list buttons, the list of bases, the list of
// notes and samples, the search settings, the note ticks and the spectrum view. It owns the
// program's analysis tables and settings; every handler runs a core call and shows its lines.
#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/ui/preview_player.h"
#include "common/ui/retained_image.h"
#include "notefinder/analysis/analysis_database.h"
#include "notefinder/analysis/note_search.h"
#include "notefinder/ui/finder_list_box.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace tonvar::notefinder {

class TForm1 : public QWidget {
  Q_OBJECT

 public:
  explicit TForm1(ui::PreviewPlayer& player);
  ~TForm1() override;

  AnalysisDatabase& Database() { return *db_; }
  const FinderSettings& Settings() const { return settings_; }

  // The controls, named as the form names them.
  ui::RetainedImage* Image1;
  QPushButton* Button1;
  QPushButton* Button2;
  QLineEdit* Edit1;
  QPushButton* Button3;
  FinderListBox* memo1;
  FinderListBox* ListBox1;
  QLineEdit* Edit3;
  QLineEdit* Edit4;
  QListWidget* CheckListBox1;
  // What Edit4 and Edit3 hold, written under them.
  QLabel* FilterCaption;
  QLabel* PeaksCaption;
  // Beneath the spectrum: a notice that needs no answer, as that no sound output could be
  // opened for the audition.
  QLabel* StatusLine;

  // Where the next drawing puts the note marker.
  int32_t MarkerX = 0;
  // What a press on the view plays.
  std::string AuditionBits = "0";

 private:
  void CreateControls();
  void CreateFieldCaptions();
  void ConnectHandlers();
  void Run(void (TForm1::*handler)());
  // Shows the lines that operation produced in box, also those before a failure.
  void ShowLinesOf(FinderListBox* box,
                   const std::function<void(std::vector<std::string>&)>& operation);

  void Button1Click();
  void Button2Click();
  void Button3Click();
  void Button3Enter();
  void ListBox1DblClick();
  void memo1DblClick();
  void DrawSpectrum(int entry);
  void Image1MouseDown();
  void Image1MouseUp();

  ui::PreviewPlayer& player_;
  std::unique_ptr<AnalysisDatabase> db_;
  FinderSettings settings_;
  bool toldNoSound_ = false;
};

}  // namespace tonvar::notefinder
