// SPDX-License-Identifier: GPL-3.0-or-later
#include "notefinder/ui/finder_window.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <array>
#include <filesystem>
#include <utility>

#include "common/errors.h"
#include "common/file_access.h"
#include "common/text_convert.h"
#include "desktop/ui/form_controls.h"
#include "desktop/ui/tonvar_application.h"
#include "notefinder/analysis/memo_lines.h"
#include "notefinder/ui/finder_window_settings.h"
#include "notefinder/ui/spectrum_view.h"
#include "pulse/preview_wav.h"
#include "pulse/wav_preview_writer.h"

namespace tonvar::notefinder {

namespace {

using ui::Place;

// The stored outer size of 547 x 389, less a sizeable frame of 4 pixels a side and a title
// bar of 19.
constexpr int kClientWidth = 539;
constexpr int kClientHeight = 362;
constexpr int kItemHeight = 13;

std::string Text(const QLineEdit* edit) {
  return edit->text().toStdString();
}

}  // namespace

FinderWindow::FinderWindow(ui::PreviewPlayer& player) : QWidget(nullptr), player_(player) {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QStringLiteral("Tonvar Note Finder"));
  ui::SetFormFont(*this);
  // The form's size is the least; a larger window keeps every control at its place.
  setMinimumSize(kClientWidth, kClientHeight);
  resize(kClientWidth, kClientHeight);
  move(194, 117);
  CreateControls();
  ConnectHandlers();
  // After the controls: without a desktop bus, creating them forks a child that tries to
  // start one, and every page of 20 MB of tables allocated before that fork would fault
  // again (copy on write) during the first load, doubling its time.
  db_ = std::make_unique<AnalysisDatabase>();
}

FinderWindow::~FinderWindow() = default;

void FinderWindow::CreateControls() {
  // Created first, so that every other control lies above it.
  spectrumView = Place(new ui::RetainedImage(this, {kViewWidth, kViewHeight}), "Image1",
                       {8, 200, kViewWidth, kViewHeight});
  frequencyScale = Place(new FrequencyScale(this), "FrequencyScale", {8, 186, kViewWidth, 14});

  auto button = [this](const char* name, const QString& caption, QRect geometry,
                       const QString& hint) {
    auto* b = Place(new QPushButton(caption, this), name, geometry, hint);
    b->setAutoDefault(false);
    return b;
  };
  loadButton = button("Button1", "load", {8, 8, 41, 25}, "Load data");
  findButton = button("Button2", "find", {8, 56, 75, 25}, "Find notes");
  // notesList, created later, covers it.
  baseField = Place(new QLineEdit(this), "Edit1", {88, 88, 73, 21});
  allButton = button("Button3", "all", {8, 96, 73, 25}, "show all samples");
  notesList =
      Place(new FinderListBox(this, kItemHeight), "memo1", {88, 88, 273, 97}, "Notes & samples");
  baseList =
      Place(new FinderListBox(this, kItemHeight), "ListBox1", {88, 8, 273, 73}, "Base frequencies");

  const QString separator = QString::fromStdString(LocaleDecimalSeparator());
  maxPeaksField = Place(new QLineEdit(QString::fromStdString(DefaultMaxPeaksText()), this), "Edit3",
                        {368, 40, 25, 21}, "Max peaks: 1..3");
  filterField = Place(new QLineEdit(QString::fromStdString(DefaultFilterText()), this), "Edit4",
                      {368, 8, 25, 21}, "Filter: 1" + separator + "0..5" + separator + "0");

  CreateFieldCaptions();
  statusLine = Place(new QLabel(this), "StatusLine", {8, 340, 523, 17});

  noteTicks = Place(new QListWidget(this), "CheckListBox1", {416, 8, 73, 177});
  noteTicks->setItemDelegate(new FixedItemHeight(kItemHeight, noteTicks));
  noteTicks->setUniformItemSizes(true);
  for (const char* note : kNoteNames) {
    auto* item = new QListWidgetItem(QString::fromLatin1(note), noteTicks);
    item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    item->setCheckState(Qt::Unchecked);
  }

  const std::array<QWidget*, 9> tabOrder = {loadButton,    findButton,  baseField,
                                            allButton,     notesList,   baseList,
                                            maxPeaksField, filterField, noteTicks};
  for (size_t i = 1; i < tabOrder.size(); ++i) setTabOrder(tabOrder[i - 1], tabOrder[i]);
}

// Each under its field, in the only free space there, in a smaller font than the form's.
void FinderWindow::CreateFieldCaptions() {
  auto caption = [this](const char* name, const char* text, int top) {
    auto* label = Place(new QLabel(QString::fromUtf8(text), this), name, {364, top, 50, 11});
    QFont small = font();
    small.setPointSizeF(6.5);
    label->setFont(small);
    return label;
  };
  filterCaption = caption("FilterCaption", "\u2191 filter", 29);
  peaksCaption = caption("PeaksCaption", "\u2191 peaks", 61);
}

void FinderWindow::Run(void (FinderWindow::*handler)()) {
  ui::RunHandler([this, handler] { (this->*handler)(); });
}

void FinderWindow::ConnectHandlers() {
  connect(loadButton, &QPushButton::clicked, this, [this] { Run(&FinderWindow::OnLoadClicked); });
  connect(findButton, &QPushButton::clicked, this, [this] { Run(&FinderWindow::OnFindClicked); });
  connect(allButton, &QPushButton::clicked, this, [this] { Run(&FinderWindow::OnAllClicked); });
  connect(baseList, &FinderListBox::DblClick, this,
          [this] { Run(&FinderWindow::OnBaseDoubleClicked); });
  connect(notesList, &FinderListBox::Click, this,
          [this] { Run(&FinderWindow::OnNotesLineChosen); });
  connect(notesList, &FinderListBox::DblClick, this,
          [this] { Run(&FinderWindow::OnNotesLineChosen); });
  // A sample line is copied as its bits alone, ready to paste into the tracker's editor; a
  // note line as its exact frequency.
  notesList->SetCopiedText([](std::string_view line) {
    return std::string(IsSampleLine(line) ? SampleLineBits(line) : NoteLineFrequencyText(line));
  });
  connect(spectrumView, &ui::RetainedImage::MousePressed, this,
          [this] { Run(&FinderWindow::OnSpectrumPressed); });
  connect(spectrumView, &ui::RetainedImage::MouseReleased, this,
          [this] { Run(&FinderWindow::OnSpectrumReleased); });
}

// The notes list names each note for a musician; the exact frequency stays in the line.
void FinderWindow::ShowLinesOf(FinderListBox* box,
                               const std::function<void(std::vector<std::string>&)>& operation) {
  std::vector<std::string> lines;
  const auto show = [&] {
    if (box == notesList)
      for (std::string& line : lines) line = NoteLineForMusicians(line);
    box->SetLines(lines);
  };
  try {
    operation(lines);
  } catch (...) {
    show();
    throw;
  }
  show();
}

void FinderWindow::SetDatabaseFolder(std::filesystem::path folder, std::string missingHint) {
  databaseFolder_ = std::move(folder);
  missingHint_ = std::move(missingHint);
}

void FinderWindow::OnLoadClicked() {
  try {
    LoadAnalysisDatabase(*db_, databaseFolder_);
  } catch (Error& error) {
    if (!missingHint_.empty()) error.AddHint(missingHint_);
    throw;
  }
  Notify(QStringLiteral("Loaded the analysis database: %1 entries from %2.")
             .arg(kEntryCount)
             .arg(QString::fromStdString(
                 FolderText(std::filesystem::absolute(databaseFolder_).lexically_normal()))));
}

void FinderWindow::LoadAtStart() {
  LoadDatabaseAtStart();
  if (!startNotice_.isEmpty()) Notify(std::exchange(startNotice_, QString()));
}

// Without a database nothing is read; the status line says where the window looked.
void FinderWindow::LoadDatabaseAtStart() {
  if (std::filesystem::is_directory(databaseFolder_ / "freqs")) {
    Run(&FinderWindow::OnLoadClicked);
    return;
  }
  if (!missingHint_.empty()) {
    Notify(QString::fromStdString(missingHint_));
    return;
  }
  Notify(QStringLiteral(
             "No analysis database (freqs/, fft/) in %1: create it there with `tonvar analyze`, "
             "then press \"load\".")
             .arg(QString::fromStdString(FolderText(std::filesystem::current_path()))));
}

void FinderWindow::RememberIn(QSettings* settings) {
  remembered_ = settings;
  if (remembered_) restoreGeometry(FinderWindowSettings::Read(*remembered_).geometry);
}

void FinderWindow::closeEvent(QCloseEvent* event) {
  if (remembered_) FinderWindowSettings{saveGeometry()}.Write(*remembered_);
  QWidget::closeEvent(event);
}

void FinderWindow::Notify(const QString& notice) {
  statusLine->setText(notice);
  statusLine->setToolTip(notice);
}

void FinderWindow::OnFindClicked() {
  // Refused before the list is replaced: the listing stays.
  CheckFinderFields(Text(maxPeaksField), Text(filterField));
  NoteTicks ticks{};
  for (int k = 0; k < NoteCount; ++k)
    ticks[static_cast<size_t>(k)] = noteTicks->item(k)->checkState() == Qt::Checked;
  ShowLinesOf(baseList, [&](std::vector<std::string>& lines) {
    FindBases(*db_, settings_, Text(maxPeaksField), Text(filterField), ticks, lines);
  });
}

void FinderWindow::ListBaseNotes() {
  const std::string base = Text(baseField);
  // A base that is no number, or a field out of its range, must fail before the list is
  // replaced.
  StrToInt(base);
  CheckFinderFields(Text(maxPeaksField), Text(filterField));
  ShowLinesOf(notesList, [&](std::vector<std::string>& lines) {
    ListBase(*db_, settings_, base, Text(maxPeaksField), Text(filterField), lines);
  });
}

void FinderWindow::OnAllClicked() {
  ShowLinesOf(notesList, [&](std::vector<std::string>& lines) { ListAllSamples(*db_, lines); });
}

void FinderWindow::OnBaseDoubleClicked() {
  const int chosen = baseList->ItemIndex();
  if (chosen < 0) return;
  baseField->setText(baseList->item(chosen)->text());
  ListBaseNotes();
}

void FinderWindow::OnNotesLineChosen() {
  const int chosen = notesList->ItemIndex();
  if (chosen < 0) return;
  const std::string line = notesList->Line(chosen);
  if (!IsSampleLine(line)) {
    // Takes effect at the next drawing; the scale shows it at once.
    MarkerX = MarkerFromNoteLine(line);
    frequencyScale->SetMarker(MarkerX);
    return;
  }
  const int entry = FindEntryByFftBits(*db_, SampleLineBits(line));
  if (entry == 0) return;
  AuditionBits = db_->FftBitsOf(entry);
  ShowSpectrumOf(entry);
}

void FinderWindow::ShowSpectrumOf(int entry) {
  // Asked for first: what was drawn before a failure is shown too.
  spectrumView->update();
  notefinder::DrawSpectrum(spectrumView->Image(), *db_, entry, MarkerX);
}

// Far above the longest loop's file (a few hundred kilobytes).
constexpr size_t kAuditionFileLimit = size_t{64} << 20;

// Without sound the loop is still written; that is said once, without a box.
void FinderWindow::OnSpectrumPressed() {
  WriteAuditionWav(AuditionBits);
  // The file is kept for what reads it; the sound is its loop, fed as the tracker's live sound.
  // The player lets go of the loop it played before it takes the next.
  auto next = std::make_unique<LoopedPcm>(
      PreviewSamples(ReadFileBytes(kPreviewFileName, kAuditionFileLimit)));
  player_.StartLive(QString::fromLatin1(kPreviewFileName), *next);
  audition_ = std::move(next);
  if (!player_.NoSoundOutput() || std::exchange(toldNoSound_, true)) return;
  Notify(QStringLiteral("No sound output could be opened; the loop is written to %1.")
             .arg(QString::fromStdString(FileAndFolder(kPreviewFileName))));
}

void FinderWindow::OnSpectrumReleased() {
  player_.Stop();
  audition_.reset();
}

}  // namespace tonvar::notefinder
