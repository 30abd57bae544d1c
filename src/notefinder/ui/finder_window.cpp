#include "notefinder/ui/finder_window.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <array>
#include <utility>

#include "common/errors.h"
#include "common/text_convert.h"
#include "common/ui/form_controls.h"
#include "common/ui/tonvar_application.h"
#include "notefinder/analysis/memo_lines.h"
#include "notefinder/ui/spectrum_view.h"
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

TForm1::TForm1(ui::PreviewPlayer& player) : QWidget(nullptr), player_(player) {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QStringLiteral("Form1"));
  ui::SetFormFont(*this);
  // The controls sit at fixed places: a larger window would only show empty space.
  setFixedSize(kClientWidth, kClientHeight);
  move(194, 117);
  CreateControls();
  ConnectHandlers();
  // After the controls: without a desktop bus, creating them forks a child that tries to
  // start one, and every page of 20 MB of tables allocated before that fork would fault
  // again (copy on write) during the first load, doubling its time.
  db_ = std::make_unique<AnalysisDatabase>();
}

TForm1::~TForm1() = default;

void TForm1::CreateControls() {
  // Created first, so that every other control lies above it.
  Image1 = Place(new ui::RetainedImage(this, {kViewWidth, kViewHeight}), "Image1",
                 {8, 200, kViewWidth, kViewHeight});

  auto button = [this](const char* name, const QString& caption, QRect geometry,
                       const QString& hint) {
    auto* b = Place(new QPushButton(caption, this), name, geometry, hint);
    b->setAutoDefault(false);
    return b;
  };
  Button1 = button("Button1", "load", {8, 8, 41, 25}, "Load data");
  Button2 = button("Button2", "find", {8, 56, 75, 25}, "Find notes");
  // memo1, created later, covers it: it only carries the chosen base to the listing.
  Edit1 = Place(new QLineEdit(this), "Edit1", {88, 88, 73, 21});
  Button3 = button("Button3", "all", {8, 96, 73, 25}, "show all samples");
  memo1 =
      Place(new FinderListBox(this, kItemHeight), "memo1", {88, 88, 273, 97}, "Notes & samples");
  ListBox1 =
      Place(new FinderListBox(this, kItemHeight), "ListBox1", {88, 8, 273, 73}, "Base frequencies");

  const QString separator = QString::fromStdString(LocaleDecimalSeparator());
  Edit3 = Place(new QLineEdit(QString::fromStdString(DefaultMaxPeaksText()), this), "Edit3",
                {368, 40, 25, 21}, "Max peaks: 1..3");
  Edit4 = Place(new QLineEdit(QString::fromStdString(DefaultFilterText()), this), "Edit4",
                {368, 8, 25, 21}, "Filter: 1" + separator + "0..5" + separator + "0");

  CreateFieldCaptions();
  StatusLine = Place(new QLabel(this), "StatusLine", {8, 340, 523, 17});

  CheckListBox1 = Place(new QListWidget(this), "CheckListBox1", {416, 8, 73, 177});
  CheckListBox1->setItemDelegate(new FixedItemHeight(kItemHeight, CheckListBox1));
  CheckListBox1->setUniformItemSizes(true);
  for (const char* note : kNoteNames) {
    auto* item = new QListWidgetItem(QString::fromLatin1(note), CheckListBox1);
    item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    item->setCheckState(Qt::Unchecked);
  }

  const std::array<QWidget*, 9> tabOrder = {Button1,  Button2, Edit1, Button3,      memo1,
                                            ListBox1, Edit3,   Edit4, CheckListBox1};
  for (size_t i = 1; i < tabOrder.size(); ++i) setTabOrder(tabOrder[i - 1], tabOrder[i]);
}

// Each under its field, in the only free space there, in a smaller font than the form's.
void TForm1::CreateFieldCaptions() {
  auto caption = [this](const char* name, const char* text, int top) {
    auto* label = Place(new QLabel(QString::fromUtf8(text), this), name, {364, top, 50, 11});
    QFont small = font();
    small.setPointSizeF(6.5);
    label->setFont(small);
    return label;
  };
  FilterCaption = caption("FilterCaption", "\u2191 filter", 29);
  PeaksCaption = caption("PeaksCaption", "\u2191 peaks", 61);
}

void TForm1::Run(void (TForm1::*handler)()) {
  ui::RunHandler([this, handler] { (this->*handler)(); });
}

void TForm1::ConnectHandlers() {
  connect(Button1, &QPushButton::clicked, this, [this] { Run(&TForm1::Button1Click); });
  connect(Button2, &QPushButton::clicked, this, [this] { Run(&TForm1::Button2Click); });
  // The "all" button's click runs the handler named after entering it.
  connect(Button3, &QPushButton::clicked, this, [this] { Run(&TForm1::Button3Enter); });
  connect(ListBox1, &FinderListBox::DblClick, this, [this] { Run(&TForm1::ListBox1DblClick); });
  connect(memo1, &FinderListBox::Click, this, [this] { Run(&TForm1::memo1DblClick); });
  connect(memo1, &FinderListBox::DblClick, this, [this] { Run(&TForm1::memo1DblClick); });
  // A sample line is copied as its bits alone, ready to paste into the tracker's editor.
  memo1->SetCopiedText([](std::string_view line) {
    return std::string(IsSampleLine(line) ? SampleLineBits(line) : line);
  });
  connect(Image1, &ui::RetainedImage::MousePressed, this,
          [this] { Run(&TForm1::Image1MouseDown); });
  connect(Image1, &ui::RetainedImage::MouseReleased, this, [this] { Run(&TForm1::Image1MouseUp); });
}

void TForm1::ShowLinesOf(FinderListBox* box,
                         const std::function<void(std::vector<std::string>&)>& operation) {
  std::vector<std::string> lines;
  try {
    operation(lines);
  } catch (...) {
    box->SetLines(lines);
    throw;
  }
  box->SetLines(lines);
}

void TForm1::Button1Click() {
  LoadAnalysisDatabase(*db_, ".");
}

void TForm1::Button2Click() {
  NoteTicks ticks{};
  for (int k = 0; k < NoteCount; ++k)
    ticks[static_cast<size_t>(k)] = CheckListBox1->item(k)->checkState() == Qt::Checked;
  ShowLinesOf(ListBox1, [&](std::vector<std::string>& lines) {
    FindBases(*db_, settings_, Text(Edit3), Text(Edit4), ticks, lines);
  });
}

void TForm1::Button3Click() {
  const std::string base = Text(Edit1);
  // A base that is no number must fail before the list is replaced.
  StrToInt(base);
  ShowLinesOf(memo1, [&](std::vector<std::string>& lines) {
    ListBase(*db_, settings_, base, Text(Edit3), Text(Edit4), lines);
  });
}

void TForm1::Button3Enter() {
  ShowLinesOf(memo1, [&](std::vector<std::string>& lines) { ListAllSamples(*db_, lines); });
}

void TForm1::ListBox1DblClick() {
  const int chosen = ListBox1->ItemIndex();
  if (chosen < 0) return;
  Edit1->setText(ListBox1->item(chosen)->text());
  Button3Click();
}

void TForm1::memo1DblClick() {
  const int chosen = memo1->ItemIndex();
  if (chosen < 0) return;
  const std::string line = memo1->Line(chosen);
  if (!IsSampleLine(line)) {
    // Takes effect at the next drawing.
    MarkerX = MarkerFromNoteLine(line);
    return;
  }
  const int entry = FindEntryByFftBits(*db_, SampleLineBits(line));
  if (entry == 0) return;
  AuditionBits = db_->FftBitsOf(entry);
  DrawSpectrum(entry);
}

void TForm1::DrawSpectrum(int entry) {
  // Asked for first: what was drawn before a failure is shown too.
  Image1->update();
  notefinder::DrawSpectrum(Image1->Image(), *db_, entry, MarkerX);
}

// Without sound the loop is still written; that is said once, without a box.
void TForm1::Image1MouseDown() {
  WriteAuditionWav(AuditionBits);
  player_.Start(QString::fromLatin1(kPreviewFileName));
  if (!player_.NoSoundOutput() || std::exchange(toldNoSound_, true)) return;
  const QString notice =
      QStringLiteral("No sound output could be opened; the loop is written to %1.")
          .arg(QString::fromStdString(FileAndFolder(kPreviewFileName)));
  StatusLine->setText(notice);
  StatusLine->setToolTip(notice);
}

void TForm1::Image1MouseUp() {
  player_.Stop();
}

}  // namespace tonvar::notefinder
