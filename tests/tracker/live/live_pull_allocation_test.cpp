// SPDX-License-Identifier: GPL-3.0-or-later
// The pulling thread is the sound's: it must neither allocate nor free memory once it plays,
// however the window publishes. This binary replaces the global operator new and delete to
// count both on the thread that asks.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <thread>
#include <vector>

#include "tracker/engine/engine_operations.h"
#include "tracker/live/live_feed.h"

namespace {

// Constant-initialised, so that touching them allocates nothing.
thread_local bool counting = false;
thread_local uint64_t allocations = 0;
thread_local uint64_t frees = 0;

void* Take(std::size_t size) {
  if (counting) ++allocations;
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}

void Give(void* memory) noexcept {
  if (memory && counting) ++frees;
  std::free(memory);
}

}  // namespace

void* operator new(std::size_t size) {
  return Take(size);
}
void* operator new[](std::size_t size) {
  return Take(size);
}
void operator delete(void* memory) noexcept {
  Give(memory);
}
void operator delete[](void* memory) noexcept {
  Give(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
  Give(memory);
}
void operator delete[](void* memory, std::size_t) noexcept {
  Give(memory);
}

namespace tonvar {
namespace {

struct Counts {
  uint64_t allocations = 0, frees = 0;
};

// Runs work on this thread with its allocations and frees counted.
template <typename Work>
Counts Counted(Work&& work) {
  const Counts start{allocations, frees};
  counting = true;
  work();
  counting = false;
  return {allocations - start.allocations, frees - start.frees};
}

// What the window publishes over a while of editing: cells, a mute, a jam of a sample too long
// to be stored inside its string, the tempo, the order list and a stored sample, in turn.
std::vector<std::shared_ptr<const LiveState>> Edits() {
  LiveState state;
  for (SmpRec& s : state.bank.samples) s = {"0", 0};
  state.bank[1] = {"1", 0};
  state.bank[2] = {"1101000", 2};
  state.bank[3] = {"111000111", 0};
  for (int row = 0; row < kRowsPerPattern; ++row)
    for (int c = 0; c < kChannelCount; ++c)
      state.song.patterns.Cell(row % 2, c, row) = static_cast<uint8_t>(1 + (c + row) % 3);
  state.song.orderList = {0, 1};
  state.song.tempo = 10;
  std::vector<std::shared_ptr<const LiveState>> edits;
  const auto publish = [&] { edits.push_back(std::make_shared<const LiveState>(state)); };
  publish();
  for (int round = 0; round < 4; ++round) {
    state.song.patterns.Cell(round % 2, round, 7) = 3;
    publish();
    state.audible ^= 1u << round;
    publish();
    state.jam = SmpRec{"1100110011001100110011001100111", 4};
    ++state.jamPress;
    publish();
    state.jam.reset();
    publish();
    state.song.tempo = 5 * round;
    publish();
    state.song.orderList = round % 2 ? std::vector<int>{0, 1} : std::vector<int>{1, 0, 1};
    publish();
    state.bank[2] = {round % 2 ? "10" : "1101000111010001", 1};
    publish();
  }
  return edits;
}

TEST(LiveFeed, ThePullingThreadNeitherAllocatesNorFreesWhileItPlays) {
  const Counts check = Counted([] { ::operator delete(::operator new(16)); });
  ASSERT_EQ(check.allocations, 1u) << "the counting operator new is not the one called";
  ASSERT_EQ(check.frees, 1u);

  const std::vector<std::shared_ptr<const LiveState>> edits = Edits();
  auto feed = std::make_unique<LiveFeed>(LiveRenderer::Song(0, ChannelSet{}), edits[0]);
  // The window's thread publishes an edit whenever the device asks for one, and only then:
  // every edit is published between two pulls, never skipped.
  std::atomic<bool> wanted = false, done = false;
  Counts counts;
  uint64_t pulls = 0;
  std::thread device([&] {
    const size_t sizes[] = {220, 1, 1103, 64, 4410, 37};
    std::vector<int16_t> chunk(4410);
    auto play = [&](int times) {
      for (int i = 0; i < times; ++i) {
        feed->Pull(std::span(chunk).first(sizes[i % std::size(sizes)]));
        ++pulls;
        if (i % 10 != 9) continue;
        wanted = true;
        while (wanted) std::this_thread::yield();
      }
    };
    play(200);  // warms up
    counts = Counted([&] { play(6000); });
    done = true;
  });
  for (size_t next = 1; !done; std::this_thread::yield()) {
    if (!wanted) continue;
    feed->Publish(edits[next++ % edits.size()]);
    wanted = false;
  }
  device.join();
  EXPECT_FALSE(feed->Ended());
  EXPECT_GT(feed->Handed(), 60u * 44100u);
  EXPECT_EQ(counts.allocations, 0u) << "over " << pulls << " pulls";
  EXPECT_EQ(counts.frees, 0u) << "over " << pulls << " pulls";
}

}  // namespace
}  // namespace tonvar
