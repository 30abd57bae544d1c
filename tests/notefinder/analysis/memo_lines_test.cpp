// SPDX-License-Identifier: GPL-3.0-or-later
// What the lines of the notes-and-samples list are read as: note markers, sample texts and the
// entry a text names.
#include "notefinder/analysis/memo_lines.h"

#include <gtest/gtest.h>

#include <clocale>
#include <memory>

#include "common/errors.h"
#include "common/text_convert.h"
#include "support/expect_error.h"

namespace tonvar::notefinder {
namespace {

using testing::RaisesMessage;

TEST(MemoLines, NoteLinesPlaceTheMarker) {
  struct Case {
    const char* line;
    int32_t marker;
  };
  for (Case c : {Case{"Note2: (105,94630943593)", 53},
                 {"Note2: (105.94630943593)", 53},
                 {"Note1: (105)", 52},         // halves down to even
                 {"Note1: (107)", 54},         // and up to even
                 {"Note24: (3863.2]", 1932}})  // the last character goes, whatever it is
    EXPECT_EQ(MarkerFromNoteLine(c.line), c.marker) << c.line;
}

// The nearest note and the frequency to 0.1 Hz go before the exact value, which still places
// the marker; other lines stay as they are.
TEST(MemoLines, NoteLinesNameTheirNoteAndRoundTheirFrequency) {
  const std::string sep = LocaleDecimalSeparator();
  struct Case {
    std::string line;
    std::string shown;
  };
  const Case cases[] = {
      {"Note1: (440)", "Note1: A4 +0 cents, 440" + sep + "0 Hz (440)"},
      {"Note2: (105.94630943593)", "Note2: G#2 +35 cents, 105" + sep + "9 Hz (105.94630943593)"},
      {"Note2: (105,94630943593)", "Note2: G#2 +35 cents, 105" + sep + "9 Hz (105,94630943593)"},
      {"Note24: (3863.2)", "Note24: B7 -39 cents, 3863" + sep + "2 Hz (3863.2)"},
      {"Note13: (57)", "Note13: A#1 -38 cents, 57" + sep + "0 Hz (57)"},
      {"   0101", "   0101"},
      {"Note1: ()", "Note1: ()"},
      {"Note1: (abc)", "Note1: (abc)"},
      {"Note1: (0)", "Note1: (0)"},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NoteLineForMusicians(c.line), c.shown) << c.line;
    if (c.shown != c.line)
      EXPECT_EQ(MarkerFromNoteLine(c.shown), MarkerFromNoteLine(c.line)) << c.line;
  }
}

// Where the C library writes commas, the rounded frequency takes one too.
TEST(MemoLines, NoteLinesRoundInACommaLocale) {
  const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
  if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) GTEST_SKIP() << "no German locale";
  const std::string shown = NoteLineForMusicians("Note2: (105,94630943593)");
  std::setlocale(LC_NUMERIC, previous.c_str());
  EXPECT_EQ(shown, "Note2: G#2 +35 cents, 105,9 Hz (105,94630943593)");
}

TEST(MemoLines, TheFrequencyTextRunsFromTheFirstBracketToBeforeTheLastCharacter) {
  struct Case {
    const char* line;
    const char* text;
  };
  for (Case c : {Case{"Note13: (200)", "200"},
                 {"Note1: ()", ""},
                 {"12345", "1234"},  // no bracket: from the start
                 {"Note1: (", ""},
                 {"", ""}})
    EXPECT_EQ(NoteLineFrequencyText(c.line), c.text) << c.line;
}

// The text from the first "(" on is read, so a second one is part of the number.
TEST(MemoLines, ABadFrequencyTextIsReportedAsIsQuoted) {
  EXPECT_TRUE(RaisesMessage<ConvertError>([] { MarkerFromNoteLine("Note9: (x(212)"); },
                                          "'x(212' is not a valid floating point value"));
}

TEST(MemoLines, ALineStartingWithASpaceNamesASampleByItsTrimmedText) {
  struct Case {
    const char* line;
    bool sample;
    const char* bits;
  };
  for (Case c : {Case{"   0110", true, "0110"},
                 {" \t0110 \r\x01", true, "0110"},  // blanks and controls around
                 {"   01 10 ", true, "01 10"},      // an inner blank stays
                 {"   ", true, ""},
                 {"Note1: (57)", false, ""},
                 {"\t0110", false, ""},  // a tab first is no sample line
                 {"", false, ""}}) {
    EXPECT_EQ(IsSampleLine(c.line), c.sample) << c.line;
    if (c.sample) {
      EXPECT_EQ(SampleLineBits(c.line), c.bits) << c.line;
    }
  }
}

TEST(MemoLines, EntriesAreFoundByTheirExactText) {
  auto db = std::make_unique<AnalysisDatabase>();
  const std::pair<int, std::string> texts[] = {
      {1, "1"}, {7, "0110"}, {9, "0110"}, {kEntryCount, "Z1"}};
  for (const auto& [entry, bits] : texts) db->FftBitsOf(entry) = bits;
  EXPECT_EQ(FindEntryByFftBits(*db, "0110"), 7);  // the first of two
  EXPECT_EQ(FindEntryByFftBits(*db, "Z1"), kEntryCount);
  EXPECT_EQ(FindEntryByFftBits(*db, "z1"), 0);
  EXPECT_EQ(FindEntryByFftBits(*db, "011"), 0);
  EXPECT_EQ(FindEntryByFftBits(*db, ""), 2);  // entries never loaded hold empty texts
}

}  // namespace
}  // namespace tonvar::notefinder
