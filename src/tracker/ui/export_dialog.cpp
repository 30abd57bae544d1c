// SPDX-License-Identifier: GPL-3.0-or-later
#include "tracker/ui/export_dialog.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "common/errors.h"
#include "desktop/ui/form_controls.h"
#include "tracker/audio/audio_export.h"
#include "tracker/engine/song_length.h"

namespace tonvar::tracker {

namespace {

// The tape WAV and the audio WAV need different endings, or both would be suggested under the same
// name in the same folder.
const char* Ending(TapeExport kind) {
  switch (kind) {
    case TapeExport::kTzx:
      return ".tzx";
    case TapeExport::kTap:
      return ".tap";
    case TapeExport::kTapeWav:
      return "-tape.wav";
    case TapeExport::kAudio:
      return ".wav";
    case TapeExport::kStems:
      return "-stems";
  }
  return "";
}

}  // namespace

// For "/music/tune.mod" and kTapeWav the result is "/music/tune-tape.wav". The path is made
// absolute before its parent is taken, because a bare file name has an empty parent. A module
// without a path gets "untitled" in the current folder.
QString SuggestedExportFile(const std::filesystem::path& module, TapeExport kind) {
  const std::filesystem::path folder = module.empty()
                                           ? std::filesystem::current_path()
                                           : std::filesystem::absolute(module).parent_path();
  const std::string stem = module.empty() ? std::string("untitled") : module.stem().string();
  return QFile::decodeName((folder / (stem + Ending(kind))).string().c_str());
}

ExportOffer OfferOf(const TrackerState& state, const std::filesystem::path& module,
                    const TimingProfile& timing, const QString& timingName,
                    std::optional<int> selected) {
  ExportOffer offer{module,   timingName,   static_cast<int>(state.song.orderList.size()),
                    selected, std::nullopt, std::nullopt};
  // A song that cannot be rendered is refused by the export, with where it failed.
  try {
    // The whole song is measured first, so a failure from the selected entry still leaves its
    // length in the offer. A length that could not be measured stays empty, and ShowRange then
    // leaves the seconds out.
    offer.wholeSeconds = OrderListLength(state, 0, timing).tapeSeconds;
    if (selected) offer.selectedSeconds = OrderListLength(state, *selected, timing).tapeSeconds;
  } catch (const Error&) {
  }
  return offer;
}

// first counts from 0 and the text from 1: of 8 entries, first = 2 gives "entries 3–8 of 8" and
// first = 7 gives "entry 8 of 8". The second arg call fills both places marked %2.
QString EntryRangeText(int first, int entries) {
  if (first == entries - 1) return QStringLiteral("entry %1 of %2").arg(entries).arg(entries);
  return QStringLiteral("entries %1\u2013%2 of %2").arg(first + 1).arg(entries);
}

// Builds the controls and connects them, but fills in nothing about a song: Offer has to run
// before the dialog is shown.
ExportDialog::ExportDialog(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("ExportDialog"));
  setWindowTitle(QStringLiteral("Export"));
  ui::SetFormFont(*this);

  // All the radio buttons get the dialog as their parent, which makes Qt treat them as one group
  // where checking one unchecks the others.
  auto kind = [this](const char* name, const QString& caption, const QString& purpose,
                     QGridLayout* grid, int row) {
    auto* button = new QRadioButton(caption, this);
    button->setObjectName(QString::fromLatin1(name));
    auto* label = new QLabel(purpose, this);
    grid->addWidget(button, row, 0);
    grid->addWidget(label, row, 1);
    // toggled also comes from the button that is switched off; acting only on the one switched on
    // handles each change once.
    connect(button, &QRadioButton::toggled, this, [this](bool on) {
      if (on) OnKindChosen();
    });
    return button;
  };
  auto* kinds = new QGridLayout;
  tzxButton =
      kind("TzxButton", QStringLiteral("TZX image"),
           QStringLiteral("the song's bits with the timing's pulses, for emulators"), kinds, 0);
  tapButton = kind("TapButton", QStringLiteral("TAP image"),
                   QStringLiteral("loads and plays on a 48K machine by itself"), kinds, 1);
  tapeWavButton = kind(
      "TapeWavButton", QStringLiteral("Tape WAV"),
      QStringLiteral("the TAP as a cassette's signal, to record or play into a machine"), kinds, 2);
  audioButton =
      kind("AudioButton", QStringLiteral("Audio"),
           QStringLiteral("the song to share at -1 dBFS: WAV, or FLAC for a .flac name"), kinds, 3);
  stemsButton = kind("StemsButton", QStringLiteral("Stems"),
                     QStringLiteral("one audio file per channel into a folder; channels mix by "
                                    "exclusive-or, so they do not add up to the song"),
                     kinds, 4);

  loopsBox = new QSpinBox(this);
  loopsBox->setObjectName(QStringLiteral("LoopsBox"));
  // Setting the range also lifts the box's initial 0 to 1, so the song is played once unless the
  // user asks for more.
  loopsBox->setRange(1, kMaxAudioLoops);
  fadeBox = new QDoubleSpinBox(this);
  fadeBox->setObjectName(QStringLiteral("FadeBox"));
  fadeBox->setRange(0, kMaxFadeSeconds);
  fadeBox->setDecimals(1);
  fadeBox->setSuffix(QStringLiteral(" s"));
  auto* played = new QHBoxLayout;
  played->addWidget(new QLabel(QStringLiteral("Audio: the song played"), this));
  played->addWidget(loopsBox);
  played->addWidget(new QLabel(QStringLiteral("times, then a fade of"), this));
  played->addWidget(fadeBox);
  played->addStretch(1);

  fileEdit = new QLineEdit(this);
  fileEdit->setObjectName(QStringLiteral("FileEdit"));
  fileEdit->setMinimumWidth(360);
  chooseButton = new QPushButton(QStringLiteral("Choose…"), this);
  chooseButton->setObjectName(QStringLiteral("ChooseButton"));
  // Push buttons in a dialog are auto-default, so without this the button would take the Enter key
  // over from Export while it has the focus.
  chooseButton->setAutoDefault(false);
  connect(chooseButton, &QPushButton::clicked, this, [this] { OnChooseClicked(); });
  auto* file = new QHBoxLayout;
  file->addWidget(new QLabel(QStringLiteral("File:"), this));
  file->addWidget(fileEdit, 1);
  file->addWidget(chooseButton);

  rangeLabel = new QLabel(this);
  rangeLabel->setObjectName(QStringLiteral("RangeNote"));
  fromSelectedBox = new QCheckBox(QStringLiteral("from the selected entry"), this);
  fromSelectedBox->setObjectName(QStringLiteral("FromSelectedBox"));
  fromSelectedBox->setToolTip(
      QStringLiteral("Write the order list from the entry selected in it to its end, as "
                     "\"play\" and \"make\" do, instead of the whole song"));
  connect(fromSelectedBox, &QCheckBox::toggled, this, [this] { ShowRange(); });
  auto* range = new QHBoxLayout;
  range->addWidget(new QLabel(QStringLiteral("Writes"), this));
  range->addWidget(rangeLabel);
  range->addStretch(1);
  range->addWidget(fromSelectedBox);

  timingLabel = new QLabel(this);
  timingLabel->setObjectName(QStringLiteral("TimingNote"));

  exportButton = new QPushButton(QStringLiteral("Export"), this);
  exportButton->setObjectName(QStringLiteral("AcceptButton"));
  exportButton->setDefault(true);
  cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
  cancelButton->setObjectName(QStringLiteral("CancelButton"));
  cancelButton->setAutoDefault(false);
  // Both buttons only end exec with a result; the choice is read afterwards by AskExport, and
  // nothing is exported here.
  connect(exportButton, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(exportButton);
  buttons->addWidget(cancelButton);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(kinds);
  layout->addLayout(played);
  layout->addLayout(file);
  layout->addLayout(range);
  layout->addWidget(timingLabel);
  layout->addLayout(buttons);
}

// Resets the kind, the file name and the range for a new question. The loops and the fade are not
// touched, so they keep their values from the last time the dialog was used.
void ExportDialog::Offer(const ExportOffer& offer) {
  offer_ = offer;
  // Clearing both makes the field equal to the suggestion, so OnKindChosen takes it as untouched
  // and fills in a name for the new module. Otherwise a name typed for the previous one would
  // stay.
  suggested_.clear();
  fileEdit->clear();
  tzxButton->setChecked(true);
  // setChecked signals only a change, so when TZX was already chosen nothing would have filled in
  // the name. When the signal did run it, the second call gives the same result.
  OnKindChosen();
  // The whole song each time: a selection the follow moved there is no reason to cut it.
  fromSelectedBox->setChecked(false);
  fromSelectedBox->setEnabled(offer.selected.has_value());
  // Called directly for the same reason: a box that was already clear sends no signal, and the
  // label would still show the previous song.
  ShowRange();
  timingLabel->setText(
      QStringLiteral("Timing: %1, as set beside the main window's status line.").arg(offer.timing));
}

void ExportDialog::ShowRange() {
  // The test of offer_.selected guards the dereference below.
  const bool fromSelected = fromSelectedBox->isChecked() && offer_.selected;
  const int first = fromSelected ? *offer_.selected : 0;
  const std::optional<double> seconds = fromSelected ? offer_.selectedSeconds : offer_.wholeSeconds;
  QString text = EntryRangeText(first, offer_.entries);
  if (seconds) text += QStringLiteral(", %1 s").arg(*seconds, 0, 'f', 2);
  rangeLabel->setText(text);
}

TapeExport ExportDialog::Kind() const {
  // TZX is the answer when none of the other four is checked.
  if (tapButton->isChecked()) return TapeExport::kTap;
  if (tapeWavButton->isChecked()) return TapeExport::kTapeWav;
  if (audioButton->isChecked()) return TapeExport::kAudio;
  if (stemsButton->isChecked()) return TapeExport::kStems;
  return TapeExport::kTzx;
}

ExportChoice ExportDialog::Choice() const {
  return {Kind(), fileEdit->text(), loopsBox->value(), fadeBox->value(),
          fromSelectedBox->isChecked()};
}

void ExportDialog::OnKindChosen() {
  // Compared before suggested_ is replaced, since afterwards the old suggestion is gone. An
  // untouched "tune.tzx" turns into "tune.tap" when TAP is chosen, while a name the user typed
  // stays through every change of kind.
  const bool untouched = fileEdit->text() == suggested_;
  suggested_ = SuggestedExportFile(offer_.module, Kind());
  if (untouched) fileEdit->setText(suggested_);
  // The other kinds leave these two boxes disabled, but Choice returns their values whatever the
  // kind.
  const bool audio = Kind() == TapeExport::kAudio || Kind() == TapeExport::kStems;
  loopsBox->setEnabled(audio);
  fadeBox->setEnabled(audio);
}

void ExportDialog::OnChooseClicked() {
  const QString name =
      QFileDialog::getSaveFileName(this, QStringLiteral("Export to"), fileEdit->text());
  // A cancelled file dialog returns an empty name, and the field then keeps its text.
  if (!name.isEmpty()) fileEdit->setText(name);
}

std::optional<ExportChoice> DialogExportQuestion::AskExport(const ExportOffer& offer) {
  dialog_->Offer(offer);
  // Accepting with an empty file field counts as a cancel, so a returned choice has a file name
  // that is not empty.
  if (dialog_->exec() != QDialog::Accepted || dialog_->fileEdit->text().isEmpty())
    return std::nullopt;
  return dialog_->Choice();
}

}  // namespace tonvar::tracker
