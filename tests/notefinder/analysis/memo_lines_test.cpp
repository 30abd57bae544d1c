// What the lines of the notes-and-samples list are read as: note markers, sample texts and the
// entry a text names.
#include "notefinder/analysis/memo_lines.h"

#include <gtest/gtest.h>

#include <memory>

#include "common/errors.h"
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
