// SPDX-License-Identifier: GPL-3.0-or-later
// The sample editor's edit as calls on the bank: which texts and loops it stores, the reason
// it gives for the others, and the loop's integer forms.
#include "tracker/edit/sample_edits.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "common/errors.h"

namespace tonvar {
namespace {

struct LoopCase {
  const char* text;
  bool valid;
  int32_t value;
};

class LoopFromTextTable : public testing::TestWithParam<LoopCase> {};

TEST_P(LoopFromTextTable, ReadsDecimalAndHexadecimal) {
  const LoopCase& c = GetParam();
  // A loop being typed is read as Save reads it.
  EXPECT_EQ(TypedLoop(c.text), c.valid ? std::optional(c.value) : std::nullopt) << c.text;
  if (c.valid) {
    EXPECT_EQ(LoopFromText(c.text), c.value);
  } else {
    try {
      LoopFromText(c.text);
      ADD_FAILURE() << "no error for '" << c.text << "'";
    } catch (const ConvertError& e) {
      EXPECT_EQ(std::string(e.what()),
                "'" + std::string(c.text) + "' is not a valid integer value");
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LoopFromTextTable,
    testing::Values(LoopCase{"42", true, 42}, LoopCase{"\t-7", true, -7}, LoopCase{"  +2", true, 2},
                    LoopCase{"$ff", true, 255}, LoopCase{"$3", true, 3}, LoopCase{"0x1", true, 1},
                    LoopCase{"-0X10", true, -16}, LoopCase{"$7FFFFFFF", true, 2147483647},
                    LoopCase{"-$80000000", true, -2147483647 - 1},
                    LoopCase{"-2147483648", true, -2147483647 - 1}, LoopCase{"$80000000", false, 0},
                    LoopCase{"2147483648", false, 0}, LoopCase{"3 ", false, 0},
                    LoopCase{"0x1g", false, 0}, LoopCase{"-", false, 0}, LoopCase{"", false, 0},
                    LoopCase{"$", false, 0}, LoopCase{"0x", false, 0}, LoopCase{"abc", false, 0},
                    LoopCase{"$-1", false, 0}, LoopCase{"ff", false, 0}));

struct EditCase {
  const char* text;
  const char* loop;
  const char* refusal;  // nullptr when the edit is stored
  int32_t storedLoop;
  const char* storedText = nullptr;  // when it differs from text
};

const char* const kNoBreak =
    "A sample cannot hold a comma or a line break: the samples file keeps one sample per "
    "line, with its loop behind a comma";
const char* const kLoopOutside = "The loop must lie from 0 to Len-1 (0 to 3)";

class CheckSampleEditTable : public testing::TestWithParam<EditCase> {};

TEST_P(CheckSampleEditTable, StoresOnlyWhatTheBankCanKeep) {
  const EditCase& c = GetParam();
  SampleBank bank;
  bank[7] = {"10", 1};
  if (!c.refusal) {
    const std::string stored = c.storedText ? c.storedText : c.text;
    const SmpRec sample = CheckSampleEdit(c.text, c.loop);
    EXPECT_EQ(sample.Data, stored);
    EXPECT_EQ(sample.Loop, c.storedLoop);
    const SmpRec before = StoreSample(bank, 7, sample);
    EXPECT_EQ(bank[7].Data, stored);
    EXPECT_EQ(bank[7].Loop, c.storedLoop);
    EXPECT_EQ(before.Data, "10");
    StoreSample(bank, 7, before);
    EXPECT_EQ(bank[7].Data, "10");
    return;
  }
  try {
    CheckSampleEdit(c.text, c.loop);
    ADD_FAILURE() << "stored '" << c.text << "' with loop '" << c.loop << "'";
  } catch (const Error& e) {
    EXPECT_EQ(std::string(e.what()), c.refusal);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CheckSampleEditTable,
    testing::Values(EditCase{"1100", "3", nullptr, 3}, EditCase{"1100", "0", nullptr, 0},
                    EditCase{"1", "0", nullptr, 0}, EditCase{"1100", "  +2", nullptr, 2},
                    EditCase{"1100", "$3", nullptr, 3}, EditCase{"1100", "0x1", nullptr, 1},
                    EditCase{"1100", "4", kLoopOutside, 0}, EditCase{"1100", "-1", kLoopOutside, 0},
                    EditCase{"1100", "abc", "'abc' is not a valid integer value", 0},
                    EditCase{"1100", "", "'' is not a valid integer value", 0},
                    EditCase{"1100", "$", "'$' is not a valid integer value", 0},
                    EditCase{"", "0", "A sample needs at least one character", 0},
                    EditCase{"", "x", "A sample needs at least one character", 0},
                    EditCase{"11,0", "1", kNoBreak, 0}, EditCase{"11\n00", "1", kNoBreak, 0},
                    EditCase{"11\r00", "1", kNoBreak, 0}, EditCase{"11\r\n00", "x", kNoBreak, 0}));

TEST(StoreSample, RefusesAnIndexOutsideTheBank) {
  SampleBank bank;
  EXPECT_THROW(StoreSample(bank, 48, {"1", 0}), RangeError);
  EXPECT_THROW(StoreSample(bank, -1, {"1", 0}), RangeError);
}

}  // namespace
}  // namespace tonvar
