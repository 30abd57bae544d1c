// SPDX-License-Identifier: GPL-3.0-or-later
// The order list and tempo edits as calls on the song, each with the edit that takes it back.
#include "tracker/edit/song_edits.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/errors.h"

namespace tonvar {
namespace {

std::string Text(const std::vector<int>& order) {
  std::string text;
  for (size_t i = 0; i < order.size(); ++i) {
    if (i) text += ',';
    text += std::to_string(order[i]);
  }
  return text;
}

struct AddCase {
  std::vector<int> order;
  int selected;
  int pattern;
  const char* expect;  // the list after, or nullptr for a range error
  int index;           // where the new entry stands
};

class AddOrderEntryTable : public testing::TestWithParam<AddCase> {};

TEST_P(AddOrderEntryTable, InsertsBeforeTheSelectionOrAppends) {
  const AddCase& c = GetParam();
  std::vector<int> order = c.order;
  if (!c.expect) {
    EXPECT_THROW(AddOrderEntry(order, c.selected, c.pattern), RangeError);
    EXPECT_EQ(order, c.order);
    return;
  }
  const int index = AddOrderEntry(order, c.selected, c.pattern);
  EXPECT_EQ(Text(order), c.expect);
  EXPECT_EQ(index, c.index);
  EXPECT_EQ(DeleteOrderEntry(order, index), c.pattern);
  EXPECT_EQ(order, c.order);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AddOrderEntryTable,
    testing::Values(AddCase{{}, -1, 4, "4", 0}, AddCase{{3, 5}, -1, 7, "3,5,7", 2},
                    AddCase{{3, 5, 7}, 0, 9, "9,3,5,7", 0}, AddCase{{3, 5, 7}, 2, 9, "3,5,9,7", 2},
                    AddCase{{}, 0, 9, nullptr, 0}, AddCase{{3, 5}, 2, 9, nullptr, 0},
                    AddCase{{3, 5}, -2, 9, nullptr, 0}));

struct DeleteCase {
  std::vector<int> order;
  int selected;
  const char* expect;  // nullptr for a range error
  std::optional<int> removed;
};

class DeleteOrderEntryTable : public testing::TestWithParam<DeleteCase> {};

TEST_P(DeleteOrderEntryTable, RemovesTheSelectedEntryOrNothing) {
  const DeleteCase& c = GetParam();
  std::vector<int> order = c.order;
  if (!c.expect) {
    EXPECT_THROW(DeleteOrderEntry(order, c.selected), RangeError);
    EXPECT_EQ(order, c.order);
    return;
  }
  EXPECT_EQ(DeleteOrderEntry(order, c.selected), c.removed);
  EXPECT_EQ(Text(order), c.expect);
  if (c.removed) {
    InsertOrderEntry(order, c.selected, *c.removed);
    EXPECT_EQ(order, c.order);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, DeleteOrderEntryTable,
                         testing::Values(DeleteCase{{3, 5, 7}, 1, "3,7", 5},
                                         DeleteCase{{3, 5, 7}, 2, "3,5", 7},
                                         DeleteCase{{3}, 0, "", 3},
                                         DeleteCase{{3, 5}, -1, "3,5", std::nullopt},
                                         DeleteCase{{}, -1, "", std::nullopt},
                                         DeleteCase{{3, 5}, 2, nullptr, std::nullopt},
                                         DeleteCase{{}, 0, nullptr, std::nullopt}));

struct MoveCase {
  std::vector<int> order;
  int from, to;
  const char* expect;  // nullptr for a range error
};

class MoveOrderEntryTable : public testing::TestWithParam<MoveCase> {};

TEST_P(MoveOrderEntryTable, CarriesOneEntryAndShiftsTheOnesBetween) {
  const MoveCase& c = GetParam();
  std::vector<int> order = c.order;
  if (!c.expect) {
    EXPECT_THROW(MoveOrderEntry(order, c.from, c.to), RangeError);
    EXPECT_EQ(order, c.order);
    return;
  }
  MoveOrderEntry(order, c.from, c.to);
  EXPECT_EQ(Text(order), c.expect);
  MoveOrderEntry(order, c.to, c.from);
  EXPECT_EQ(order, c.order);
}

// A drag of 3, 5, 7, 9: the 3 carried down step by step and back up.
INSTANTIATE_TEST_SUITE_P(Cases, MoveOrderEntryTable,
                         testing::Values(MoveCase{{3, 5, 7, 9}, 0, 2, "5,7,3,9"},
                                         MoveCase{{5, 7, 3, 9}, 2, 3, "5,7,9,3"},
                                         MoveCase{{5, 7, 9, 3}, 3, 1, "5,3,7,9"},
                                         MoveCase{{3, 5, 7, 9}, 0, 3, "5,7,9,3"},
                                         MoveCase{{3, 5, 7, 9}, 2, 2, "3,5,7,9"},
                                         MoveCase{{3, 5}, 0, 2, nullptr},
                                         MoveCase{{3, 5}, -1, 0, nullptr},
                                         MoveCase{{}, 0, 0, nullptr}));

TEST(InsertOrderEntry, TakesAnyIndexUpToTheEnd) {
  std::vector<int> order{3, 5};
  EXPECT_EQ(InsertOrderEntry(order, 2, 7), 2);
  EXPECT_EQ(InsertOrderEntry(order, 0, 1), 0);
  EXPECT_EQ(Text(order), "1,3,5,7");
  EXPECT_THROW(InsertOrderEntry(order, 5, 9), RangeError);
  EXPECT_THROW(InsertOrderEntry(order, -1, 9), RangeError);
}

struct TempoCase {
  int tempo;
  bool valid;
};

class SetTempoTable : public testing::TestWithParam<TempoCase> {};

TEST_P(SetTempoTable, TakesZeroToAHundredAndReturnsTheOldTempo) {
  SongData song;
  song.tempo = 37;
  if (!GetParam().valid) {
    EXPECT_THROW(SetTempo(song, GetParam().tempo), RangeError);
    EXPECT_EQ(song.tempo, 37);
    return;
  }
  EXPECT_EQ(SetTempo(song, GetParam().tempo), 37);
  EXPECT_EQ(song.tempo, GetParam().tempo);
  EXPECT_EQ(SetTempo(song, 37), GetParam().tempo);
}

INSTANTIATE_TEST_SUITE_P(Cases, SetTempoTable,
                         testing::Values(TempoCase{0, true}, TempoCase{1, true},
                                         TempoCase{100, true}, TempoCase{-1, false},
                                         TempoCase{101, false}));

}  // namespace
}  // namespace tonvar
