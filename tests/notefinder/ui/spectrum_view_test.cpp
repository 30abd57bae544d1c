// SPDX-License-Identifier: GPL-3.0-or-later
// The spectrum picture pixel by pixel: where columns are cut, what the marker paints, and that
// a failing scale leaves the view black.
#include <QImage>
#include <QtTest>
#include <memory>

#include "common/errors.h"
#include "notefinder/ui/spectrum_view.h"

namespace tonvar::notefinder {
namespace {

const QRgb kBlack = qRgb(0, 0, 0);
const QRgb kLime = qRgb(0, 255, 0);
const QRgb kRed = qRgb(255, 0, 0);

QImage View() {
  QImage view(kViewWidth, kViewHeight, QImage::Format_ARGB32_Premultiplied);
  view.fill(Qt::white);
  return view;
}

// "column 7: row 40 is 0xff000000, expected 0xff00ff00" for the first wrong pixel of a column.
QString ColumnDifference(const QImage& view, int x, int firstLime, int lastLime) {
  for (int y = 0; y < view.height(); ++y) {
    const QRgb expected = y >= firstLime && y <= lastLime ? kLime : kBlack;
    if (view.pixel(x, y) != expected)
      return QString("column %1: row %2 is %3, expected %4")
          .arg(x)
          .arg(y)
          .arg(view.pixel(x, y), 8, 16)
          .arg(expected, 8, 16);
  }
  return {};
}

}  // namespace

class SpectrumViewTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { db_ = std::make_unique<AnalysisDatabase>(); }

  // Full scale 64: each unit of the spectrum is two rows. Each row of the table is one column
  // of entry 5, all drawn at once; the marker is far off to the right.
  void columnsRiseFromTheBaseline_data() {
    QTest::addColumn<int>("column");
    QTest::addColumn<double>("a");
    QTest::addColumn<double>("b");
    QTest::addColumn<int>("firstLime");  // first > last: nothing lime
    QTest::addColumn<int>("lastLime");
    QTest::newRow("equal to the full scale") << 0 << 64.0 << 0.0 << 1 << 128;
    QTest::newRow("zero") << 1 << 0.0 << 0.0 << 1 << 0;
    QTest::newRow("negative") << 2 << -2.0 << -3.0 << 128 << 131;
    QTest::newRow("far below") << 3 << -1000.0 << -1000.0 << 128 << 135;
    QTest::newRow("above the full scale") << 4 << 0.0 << 100.0 << 0 << 128;
    QTest::newRow("equal pair") << 5 << 16.0 << 16.0 << 97 << 128;
    QTest::newRow("first larger") << 6 << 16.0 << 8.0 << 97 << 128;
    QTest::newRow("second larger") << 7 << 8.0 << 16.0 << 97 << 128;
    QTest::newRow("half a row rounds to even 128") << 8 << 0.25 << 0.0 << 1 << 0;
    QTest::newRow("half a row rounds to even 126") << 9 << 0.75 << 0.0 << 127 << 128;
    QTest::newRow("last column") << 511 << 32.0 << 0.0 << 65 << 128;
  }
  void columnsRiseFromTheBaseline() {
    QFETCH(int, column);
    QFETCH(double, a);
    QFETCH(double, b);
    QFETCH(int, firstLime);
    QFETCH(int, lastLime);
    db_->Analysis(5).PeakCount = 1;
    db_->Analysis(5).Peaks[0] = {100, 64.0};
    db_->SpectrumOf(5)[static_cast<size_t>(2 * column)] = a;
    db_->SpectrumOf(5)[static_cast<size_t>(2 * column + 1)] = b;
    QImage view = View();
    DrawSpectrum(view, *db_, 5, 1000);
    QCOMPARE(ColumnDifference(view, column, firstLime, lastLime), QString());
    // The neighbours hold zeros and stay black.
    if (column > 0) QCOMPARE(ColumnDifference(view, column - 1, 1, 0), QString());
  }

  // The mark: three columns centred on the marker, rows 130 and 131, cut at the edges.
  void markerSitsUnderTheBaseline_data() {
    QTest::addColumn<int>("marker");
    QTest::addColumn<int>("firstRed");
    QTest::addColumn<int>("lastRed");
    QTest::newRow("0") << 0 << 0 << 1;
    QTest::newRow("53") << 53 << 52 << 54;
    QTest::newRow("511") << 511 << 510 << 511;
    QTest::newRow("-1") << -1 << 0 << 0;
    QTest::newRow("off the right") << 600 << 1 << 0;
    QTest::newRow("far off the left") << INT32_MIN << 1 << 0;
  }
  void markerSitsUnderTheBaseline() {
    QFETCH(int, marker);
    QFETCH(int, firstRed);
    QFETCH(int, lastRed);
    db_->Analysis(1).Peaks[0].Amp = 1;
    QImage view = View();
    DrawSpectrum(view, *db_, 1, marker);
    for (int x = 0; x < kViewWidth; ++x) {
      for (int y = 0; y < kViewHeight; ++y) {
        const bool red = x >= firstRed && x <= lastRed && (y == 130 || y == 131);
        if (view.pixel(x, y) != (red ? kRed : kBlack))
          QFAIL(
              qPrintable(QString("pixel %1,%2 is %3").arg(x).arg(y).arg(view.pixel(x, y), 8, 16)));
      }
    }
  }

  // The first peak's amplitude divides 128; at 0 the view is black and nothing else drawn.
  void zeroFullScaleFailsAfterTheFill() {
    db_->Analysis(3).PeakCount = 0;
    db_->SpectrumOf(3)[0] = 5;
    QImage view = View();
    try {
      DrawSpectrum(view, *db_, 3, 0);
      QFAIL("no error");
    } catch (const MathError& e) {
      QCOMPARE(QString(e.what()), QString("Floating point division by zero"));
    }
    for (int y = 0; y < kViewHeight; ++y)
      for (int x = 0; x < kViewWidth; ++x) QCOMPARE(view.pixel(x, y), kBlack);
  }

 private:
  std::unique_ptr<AnalysisDatabase> db_;
};

}  // namespace tonvar::notefinder

QTEST_APPLESS_MAIN(tonvar::notefinder::SpectrumViewTest)

#include "spectrum_view_test.moc"
