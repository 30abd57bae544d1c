// SPDX-License-Identifier: GPL-3.0-or-later
// The pixels of channel strips and of the palette, checked one by one against the layout:
// 9 x 9 squares one pixel apart on black, a black dot in every fourth cell of a strip.
#include <QtTest>
#include <string>
#include <vector>

#include "common/errors.h"
#include "tracker/ui/pattern_view.h"

namespace tonvar::tracker {
namespace {

QImage Blank(int width) {
  QImage image(width, kStripHeight, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  return image;
}

QRgb Pixel(Rgb c) {
  return qRgb(c.r, c.g, c.b);
}

// The colour pixel (x, y) should have when cell k holds cells[k]; cells.size() says how many
// cells were drawn, dots says whether the beat dots belong to the picture.
QRgb Expected(int x, int y, const std::vector<int>& cells, bool dots) {
  const int cell = x / 10;
  const bool inSquare = x % 10 != 0 && y >= 1 && y <= 9;
  if (!inSquare || cell >= static_cast<int>(cells.size())) return qRgb(0, 0, 0);
  if (dots && cell % 4 == 0 && x % 10 == 5 && y == 5) return qRgb(0, 0, 0);
  return Pixel(SampleColours[static_cast<size_t>(cells[static_cast<size_t>(cell)])]);
}

// The first pixel that differs, or an empty text.
QString FirstWrongPixel(const QImage& image, const std::vector<int>& cells, bool dots) {
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixel(x, y) != Expected(x, y, cells, dots))
        return QString("pixel (%1, %2) is %3, expected %4")
            .arg(x)
            .arg(y)
            .arg(QColor(image.pixel(x, y)).name(), QColor(Expected(x, y, cells, dots)).name());
  return {};
}

}  // namespace

class PatternViewTest : public QObject {
  Q_OBJECT

 private slots:
  void emptyStripIsGreySquaresWithBeatDots() {
    PatternStore patterns;
    QImage strip = Blank(kStripWidth);
    DrawChannelStrip(strip, patterns, 0, 0);
    const QString wrong = FirstWrongPixel(strip, std::vector<int>(64, 0), true);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    QCOMPARE(strip.pixel(5, 5), qRgb(0, 0, 0));
    QCOMPARE(strip.pixel(15, 5), qRgb(80, 80, 80));
    QCOMPARE(strip.pixel(640, 5), qRgb(0, 0, 0));
  }

  void paintedStripShowsEachCellsColourInItsOwnBlockAndPattern() {
    PatternStore patterns;
    std::vector<int> cells(64);
    for (int row = 0; row < 64; ++row) {
      cells[static_cast<size_t>(row)] = (row * 7 + 3) % 48;
      patterns.Cell(37, 2, row) = static_cast<uint8_t>(cells[static_cast<size_t>(row)]);
      patterns.Cell(37, 1, row) = 1;  // a neighbouring block, not drawn
      patterns.Cell(36, 2, row) = 2;  // the same block of another pattern
    }
    QImage strip = Blank(kStripWidth);
    DrawChannelStrip(strip, patterns, 37, 2);
    const QString wrong = FirstWrongPixel(strip, cells, true);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
  }

  void cellWithoutColourStopsTheStripThere() {
    PatternStore patterns;
    patterns.Cell(0, 3, 10) = 48;
    patterns.Cell(0, 3, 11) = 5;
    QImage strip = Blank(kStripWidth);
    QVERIFY_THROWS_EXCEPTION(RangeError, DrawChannelStrip(strip, patterns, 0, 3));
    const QString wrong = FirstWrongPixel(strip, std::vector<int>(10, 0), true);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
  }

  // Each cell's 9 x 9 square as text: '#' ink, '.' the cell's colour, anything else '?'.
  void numbersAreDigitsInInkThatStandsOut_data() {
    QTest::addColumn<int>("sample");
    QTest::addColumn<QRgb>("ink");
    QTest::addColumn<QString>("square");
    const QRgb black = qRgb(0, 0, 0), white = qRgb(255, 255, 255);
    // Sample 12 is purple, 7 white, 40 light pink. Rows 1..9 of the square, joined by '|'.
    QTest::newRow("two digits, white on dark") << 12 << white
                                               << "........."
                                                  "|........."
                                                  "|..#..###."
                                                  "|.##....#."
                                                  "|..#..###."
                                                  "|..#..#..."
                                                  "|.###.###."
                                                  "|........."
                                                  "|.........";
    QTest::newRow("one digit in the middle, black on white") << 7 << black
                                                             << "........."
                                                                "|........."
                                                                "|...###..."
                                                                "|.....#..."
                                                                "|.....#..."
                                                                "|.....#..."
                                                                "|.....#..."
                                                                "|........."
                                                                "|.........";
    QTest::newRow("a zero inside a number") << 40 << black
                                            << "........."
                                               "|........."
                                               "|.#.#.###."
                                               "|.#.#.#.#."
                                               "|.###.#.#."
                                               "|...#.#.#."
                                               "|...#.###."
                                               "|........."
                                               "|.........";
  }
  void numbersAreDigitsInInkThatStandsOut() {
    QFETCH(int, sample);
    QFETCH(QRgb, ink);
    QFETCH(QString, square);
    PatternStore patterns;
    patterns.Cell(3, 1, 4) = static_cast<uint8_t>(sample);  // a beat row: its dot gives way
    patterns.Cell(3, 1, 5) = 0;                             // the empty cell shows no number
    QImage strip = Blank(kStripWidth);
    DrawChannelStrip(strip, patterns, 3, 1);
    const QImage colours = strip;
    DrawCellNumbers(strip, patterns, 3, 1);
    const QRgb fill = Pixel(SampleColour(sample));
    QStringList rows;
    for (int y = 1; y <= 9; ++y) {
      QString row;
      for (int x = 41; x <= 49; ++x)
        row += strip.pixel(x, y) == ink ? '#' : strip.pixel(x, y) == fill ? '.' : '?';
      rows << row;
    }
    QCOMPARE(rows.join('|'), square);
    // Nothing outside the cell changed: gaps, the empty cell and the other cells.
    for (int y = 0; y < kStripHeight; ++y)
      for (int x = 0; x < kStripWidth; ++x)
        if (x < 41 || x > 49 || y < 1 || y > 9)
          QVERIFY2(strip.pixel(x, y) == colours.pixel(x, y),
                   qPrintable(QString("%1, %2").arg(x).arg(y)));
  }

  // The overlay of a strip shown scale times as large, over the square of cell 4 (a beat row):
  // the rows of the square from the first that holds ink, '#' ink and '.' transparent, joined
  // by '|'; every other row of the square and everything outside it stays transparent.
  void notesAreNamesInGlyphsOverTheCell_data() {
    QTest::addColumn<int>("sample");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("scale");
    QTest::addColumn<bool>("dim");
    QTest::addColumn<QRgb>("ink");
    QTest::addColumn<int>("top");
    QTest::addColumn<QString>("rows");
    const QRgb black = qRgb(0, 0, 0), white = qRgb(255, 255, 255);
    // 200%: glyph pixels of one screen pixel, the 11 columns of three glyphs in the 18 of the
    // square, 3 before and 4 after; the 5 rows start at the 7th of 18.
    QTest::newRow("a sharp at 200%, white on purple") << 12 << "C#4" << 2 << false << white << 6
                                                      << "....##.#.#.#.#...."
                                                         "|...#...###.#.#...."
                                                         "|...#...#.#.###...."
                                                         "|...#...###...#...."
                                                         "|....##.#.#...#....";
    QTest::newRow("a dimmed channel halves the ink")
        << 12 << "C#4" << 2 << true << qRgb(127, 127, 127) << 6
        << "....##.#.#.#.#...."
           "|...#...###.#.#...."
           "|...#...#.#.###...."
           "|...#...###...#...."
           "|....##.#.#...#....";
    // 300%: glyph pixels of 2, the 14 columns of two glyphs in the 27 of the square.
    QTest::newRow("two glyphs at 300%, black on white") << 7 << "B3" << 3 << false << black << 8
                                                        << "......####....######......."
                                                           "|......####....######......."
                                                           "|......##..##......##......."
                                                           "|......##..##......##......."
                                                           "|......####....######......."
                                                           "|......####....######......."
                                                           "|......##..##......##......."
                                                           "|......##..##......##......."
                                                           "|......####....######......."
                                                           "|......####....######.......";
    QTest::newRow("the octave -1 takes the size at which its four glyphs fit")
        << 7 << "C#-1" << 3 << false << black << 11
        << ".......##.#.#......#......."
           "|......#...###.....##......."
           "|......#...#.#.###..#......."
           "|......#...###......#......."
           "|.......##.#.#.....###......";
    QTest::newRow("a sample without a note")
        << 40 << "--" << 2 << false << black << 8 << ".....###.###......";
    QTest::newRow("no room at 100%") << 12 << "C#4" << 1 << false << white << 0 << "";
  }
  void notesAreNamesInGlyphsOverTheCell() {
    QFETCH(int, sample);
    QFETCH(QString, text);
    QFETCH(int, scale);
    QFETCH(bool, dim);
    QFETCH(QRgb, ink);
    QFETCH(int, top);
    QFETCH(QString, rows);
    PatternStore patterns;
    patterns.Cell(0, 0, 4) = static_cast<uint8_t>(sample);
    QImage strip = Blank(kStripWidth);
    DrawChannelStrip(strip, patterns, 0, 0);
    QImage expectedStrip = strip;
    expectedStrip.setPixel(45, 5, Pixel(SampleColour(sample)));  // the beat dot gives way
    QImage overlay(strip.size() * scale, QImage::Format_ARGB32_Premultiplied);
    overlay.fill(Qt::red);  // made transparent first
    std::vector<std::string> texts(64);
    texts[4] = text.toStdString();

    DrawCellNotes(strip, overlay, texts, dim);
    QCOMPARE(strip, expectedStrip);
    const int left = 41 * scale, square = 9 * scale;
    QStringList shown;
    for (int y = scale + top; !rows.isEmpty() && y < scale + top + rows.count('|') + 1; ++y) {
      QString row;
      for (int x = left; x < left + square; ++x)
        row += overlay.pixel(x, y) == ink ? '#' : qAlpha(overlay.pixel(x, y)) == 0 ? '.' : '?';
      shown << row;
    }
    QCOMPARE(shown.join('|'), rows);
    const int inkRows = rows.isEmpty() ? 0 : rows.count('|') + 1;
    for (int y = 0; y < overlay.height(); ++y)
      for (int x = 0; x < overlay.width(); ++x) {
        const bool band =
            x >= left && x < left + square && y >= scale + top && y < scale + top + inkRows;
        if (!band)
          QVERIFY2(qAlpha(overlay.pixel(x, y)) == 0, qPrintable(QString("%1, %2").arg(x).arg(y)));
      }
  }

  void paletteIsOneSquarePerSampleWithoutDots() {
    QImage palette = Blank(kPaletteWidth);
    DrawSamplePalette(palette);
    std::vector<int> samples(48);
    for (int s = 0; s < 48; ++s) samples[static_cast<size_t>(s)] = s;
    const QString wrong = FirstWrongPixel(palette, samples, false);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    QCOMPARE(palette.pixel(479, 5), Pixel({64, 0, 255}));  // cell 47 ends at the last column
  }

  void aCellWithoutAColourIsARangeError() {
    QVERIFY_THROWS_EXCEPTION(RangeError, SampleColour(48));
    QVERIFY_THROWS_EXCEPTION(RangeError, SampleColour(-1));
  }

  void pointerPositionsMapToCells_data() {
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("cell");
    QTest::newRow("far left") << -50 << 0;
    QTest::newRow("first pixel") << 0 << 0;
    QTest::newRow("cell 1 gap") << 10 << 1;
    QTest::newRow("last cell") << 639 << 63;
    QTest::newRow("last pixel column") << 640 << 63;
    QTest::newRow("far right") << 5000 << 63;
  }
  void pointerPositionsMapToCells() {
    QFETCH(int, x);
    QFETCH(int, cell);
    QCOMPARE(CellAt(ClampStripX(x)), cell);
  }
};

}  // namespace tonvar::tracker

QTEST_GUILESS_MAIN(tonvar::tracker::PatternViewTest)
#include "pattern_view_test.moc"
