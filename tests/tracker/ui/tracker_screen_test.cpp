// SPDX-License-Identifier: GPL-3.0-or-later
// The main window on a screen of 1600 x 900, too narrow for the pattern view at 300% (1948
// pixels): the window stays on the screen, and the strips show the rows that fit and scroll to
// the cursor, or as the scroll bar under them is moved.
#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QtTest>

#include "tracker/ui/playback_cursor.h"
#include "tracker/ui/tracker_ui_support.h"
#include "tracker/ui/tracker_window.h"

namespace tonvar::tracker {
namespace {

using tonvar::testing::TempDir;
using tonvar::testing::WriteBytes;
using namespace tonvar::tracker::testing;

const QRect kScreen(0, 0, 1600, 900);
const QRgb kCursorColour = qRgb(255, 255, 0);

struct Tracker {
  Tracker() {
    WriteBytes("samples", BankText());
    form.show();
    form.activateWindow();
  }
  bool WaitUntilReady() {
    return QTest::qWaitForWindowActive(&form) && QTest::qWaitFor([this] {
             return form.Activated() && form.patternSelector->count() > 0;
           });
  }
  PatternStore& cells() { return form.Document().State().song.patterns; }
  QScrollBar* ScrollBar() const {
    return form.findChild<QScrollBar*>(QStringLiteral("PatternScrollBar"));
  }
  // The columns of the window, as painted, where the cursor's yellow frame shows.
  QList<int> CursorColumns() {
    const QImage shown = form.grab().toImage();
    QList<int> columns;
    const QWidget* strip = form.Strip(1);
    const int middle = strip->mapTo(&form, QPoint(0, strip->height() / 2)).y();
    for (int x = 0; x < shown.width(); ++x)
      if ((shown.pixel(x, middle) | 0xff000000u) == kCursorColour) columns << x;
    return columns;
  }

  FakePlayer player;
  FakeFileNames names;
  TrackerWindow form{player, &names};
};

}  // namespace

class TrackerScreenTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { unexpected_.Start(); }
  void cleanup() { unexpected_.Check(); }

  // At 100% the form fits: no scroll bar, the whole strip.
  void theFormFitsAsItIs() {
    QCOMPARE(QGuiApplication::primaryScreen()->availableGeometry(), kScreen);
    TempDir dir;
    Tracker t;
    QVERIFY(t.WaitUntilReady());
    QCOMPARE(t.form.size(), QSize(666, 462));
    QCOMPARE(t.form.Strip(1)->width(), 641);
    QVERIFY(!t.ScrollBar() || !t.ScrollBar()->isVisible());
  }

  // 300% makes the window no larger than the screen, and on it; End brings the last row into
  // sight and Home the first; the scroll bar reaches every row, and a click paints the row
  // under the pointer, wherever the view is scrolled.
  void theZoomedViewScrollsToTheCursor() {
    TempDir dir;
    Tracker t;
    QVERIFY(t.WaitUntilReady());
    QTest::keyClick(&t.form, Qt::Key_Plus, Qt::ControlModifier);
    QTest::keyClick(&t.form, Qt::Key_Plus, Qt::ControlModifier);
    QCOMPARE(t.form.Zoom(), 3);
    QVERIFY2(kScreen.contains(t.form.frameGeometry()),
             qPrintable(QString("%1 x %2 at %3, %4")
                            .arg(t.form.frameGeometry().width())
                            .arg(t.form.frameGeometry().height())
                            .arg(t.form.x())
                            .arg(t.form.y())));
    QCOMPARE(t.form.height(), 462 + 128);
    const QWidget* strip = t.form.Strip(1);
    QVERIFY(strip->mapTo(&t.form, QPoint(strip->width(), 0)).x() <= t.form.width());
    QVERIFY(t.ScrollBar() && t.ScrollBar()->isVisible());
    // Under the strips, above the buttons below them.
    QVERIFY(t.ScrollBar()->geometry().top() > t.form.Strip(4)->geometry().bottom());
    QVERIFY(t.ScrollBar()->geometry().bottom() < t.form.copyChannelButtons[0]->geometry().top());

    // The cursor's frame is 9 + 2 pixels of the image, 33 at 300%; its two upright sides show.
    t.form.Strip(1)->setFocus();
    QTest::keyClick(t.form.Strip(1), Qt::Key_End);
    QCOMPARE(t.form.Editing().cursor.row, 63);
    QList<int> columns = t.CursorColumns();
    QVERIFY2(columns.size() == 6 && columns.last() < t.form.width(),
             qPrintable(QString::number(columns.size())));
    QCOMPARE(t.ScrollBar()->value(), t.ScrollBar()->maximum());
    QTest::keyClick(t.form.Strip(1), Qt::Key_Home);
    QCOMPARE(t.form.Editing().cursor.row, 0);
    columns = t.CursorColumns();
    QVERIFY(!columns.isEmpty() && columns.first() >= 16 && columns.last() < 16 + 11 * 3);
    QCOMPARE(t.ScrollBar()->value(), 0);

    t.form.Editing().currentSample = 7;
    t.ScrollBar()->setValue(t.ScrollBar()->maximum());
    QTest::mouseClick(t.form.Strip(2), Qt::LeftButton, {}, QPoint(strip->width() - 5, 5));
    QCOMPARE(int{t.cells().Cell(0, 1, 63)}, 7);
    t.ScrollBar()->setValue(0);
    QTest::mouseClick(t.form.Strip(2), Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(int{t.cells().Cell(0, 1, 0)}, 7);
    // The tool tips name the cell under the pointer too.
    t.ScrollBar()->setValue(t.ScrollBar()->maximum());
    QVERIFY(t.form.TipAt(t.form.Strip(2), t.form.Strip(2)->ToImage(QPoint(strip->width() - 5, 5)))
                .startsWith("Channel 2, row 63\n"));
  }

  // Following the song, the row heard stays in sight; a move of the scroll bar by hand ends
  // following, as a move of the cell cursor does.
  void theRowHeardStaysInSightWhileFollowing() {
    TempDir dir;
    Tracker t;
    QVERIFY(t.WaitUntilReady());
    t.form.SetZoom(3);
    t.form.OrderList().Replace([&] { t.form.Document().State().song.orderList = {0}; });
    QTest::mouseClick(t.form.playSongButton, Qt::LeftButton);
    qint64 usecs = 0;
    while (usecs < 60'000'000 &&
           (!t.form.Cursor().Current() || t.form.Cursor().Current()->row < 60)) {
      usecs += 10'000;
      t.player.PlayTo(usecs);
      t.form.Cursor().Poll();
    }
    QVERIFY(t.form.Cursor().Current() && t.form.Cursor().Current()->row >= 60);
    const int row = t.form.Cursor().Current()->row;
    const int shown = t.ScrollBar()->value();
    QVERIFY2(
        shown > 0 && row * 30 >= shown && (row * 10 + 11) * 3 <= shown + t.form.Strip(1)->width(),
        qPrintable(QString("row %1 from %2").arg(row).arg(shown)));
    QVERIFY(t.form.followBox->isChecked());
    t.ScrollBar()->triggerAction(QAbstractSlider::SliderToMinimum);
    QVERIFY(!t.form.followBox->isChecked());
    t.player.PlayTo(usecs + 10'000);
    t.form.Cursor().Poll();
    QCOMPARE(t.ScrollBar()->value(), 0);
  }

 private:
  UnexpectedReports unexpected_;
};

}  // namespace tonvar::tracker

int main(int argc, char** argv) {
  tonvar::ui::TonvarApplication app(argc, argv, QStringLiteral("Tonvar Tracker"));
  tonvar::tracker::TrackerScreenTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "tracker_screen_test.moc"
