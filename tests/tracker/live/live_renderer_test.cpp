// SPDX-License-Identifier: GPL-3.0-or-later
#include "tracker/live/live_renderer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "pulse/preview_wav.h"
#include "support/temp_dir.h"
#include "tracker/engine/engine_operations.h"
#include "tracker/live/live_feed.h"

namespace tonvar {
namespace {

using testing::ReadBytes;
using testing::TempDir;

// Four busy channels over three patterns; sample 0, which every empty cell plays, is not
// silent, so the channels' positions on it carry into the sound.
std::unique_ptr<TrackerState> DemoState() {
  auto state = std::make_unique<TrackerState>();
  for (SmpRec& s : state->bank.samples) s = {"0", 0};
  state->bank[0] = {"0001", 1};
  state->bank[1] = {"1", 0};
  state->bank[2] = {"10", 0};
  state->bank[3] = {"1101000", 2};
  state->bank[4] = {"111000111", 0};
  PatternStore& p = state->song.patterns;
  for (int row = 0; row < kRowsPerPattern; row += 4) {
    p.Cell(0, 0, row) = 2;
    p.Cell(0, 1, row + 1) = 3;
    p.Cell(1, 2, row) = 4;
    p.Cell(1, 3, row + 2) = 1;
    p.Cell(2, row % 4, row) = 3;
  }
  state->song.tempo = 20;
  state->song.orderList = {0, 1, 0, 2};
  // Channel 1 already on sample 0 keeps its place through the reset; the others restart.
  state->channels = {{{0, 2}, {3, 1}, {4, 5}, {0, 0}}};
  return state;
}

std::vector<int16_t> PcmOf(const std::filesystem::path& wav) {
  const std::vector<uint8_t> bytes = ReadBytes(wav);
  const auto pcm = PreviewPcm(bytes);
  EXPECT_TRUE(pcm.has_value());
  std::vector<int16_t> samples(pcm->size() / 2);
  for (size_t i = 0; i < samples.size(); ++i)
    samples[i] = static_cast<int16_t>((*pcm)[2 * i] | ((*pcm)[2 * i + 1] << 8));
  return samples;
}

// The preview file of a render from a copy of state: what the looped file plays.
std::vector<int16_t> PreviewOf(
    const TrackerState& state,
    const std::function<RenderReport(TrackerState&, const std::filesystem::path&)>& render) {
  TempDir dir;
  auto copy = std::make_unique<TrackerState>(state);
  render(*copy, "Kobsnd.wav");
  return PcmOf("Kobsnd.wav");
}

struct Stream {
  std::vector<int16_t> pcm;
  std::vector<LiveRow> rows;
};

// Renders rows until the stream holds at least `samples`; before each row, edit may change
// what the row reads.
Stream Play(LiveRenderer& live, const TrackerState& state, size_t samples,
            ChannelMask audible = kAllChannels,
            const std::function<void(const std::vector<LiveRow>&)>& edit = nullptr) {
  Stream stream;
  while (stream.pcm.size() < samples) {
    if (edit) edit(stream.rows);
    const auto row = live.RenderRow({state.song, state.bank, audible}, stream.pcm);
    if (!row) break;
    stream.rows.push_back(*row);
  }
  return stream;
}

std::string FirstDifference(const std::vector<int16_t>& actual,
                            const std::vector<int16_t>& expected, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    if (i >= actual.size() || i >= expected.size())
      return "lengths differ at sample " + std::to_string(i);
    if (actual[i] != expected[i])
      return "sample " + std::to_string(i) + ": " + std::to_string(actual[i]) + " instead of " +
             std::to_string(expected[i]);
  }
  return "";
}

// The file played in a loop: `count` samples of it over and over.
std::vector<int16_t> Looped(const std::vector<int16_t>& file, size_t count) {
  std::vector<int16_t> looped;
  while (looped.size() < count) looped.insert(looped.end(), file.begin(), file.end());
  looped.resize(count);
  return looped;
}

TEST(LiveRenderer, WithoutEditsPlaysThePreviewFileInALoop) {
  struct Case {
    const char* name;
    bool song;
    int first;  // the pattern, or the entry the song starts from
    ChannelMask audible;
    const TimingProfile* timing;
  };
  const Case cases[] = {
      {"pattern", false, 1, kAllChannels, &kPreviewTiming},
      {"pattern at 48k", false, 2, kAllChannels, &k48kTiming},
      {"song from the first entry", true, 0, kAllChannels, &kPreviewTiming},
      {"song from a later entry", true, 2, kAllChannels, &kPreviewTiming},
      {"song with channels 2 and 4 muted", true, 0, 0b0101, &kPreviewTiming},
      {"song from a later entry at 48k", true, 1, 0b1110, &k48kTiming},
  };
  const auto state = DemoState();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<int16_t> file =
        PreviewOf(*state, [&](TrackerState& s, const std::filesystem::path& wav) {
          return c.song ? PlaySong(s, c.first, wav, c.audible, *c.timing)
                        : PlayPattern(s, c.first, wav, c.audible, *c.timing);
        });
    ASSERT_GT(file.size(), 1000u);
    LiveRenderer live = c.song ? LiveRenderer::Song(c.first, state->channels, *c.timing)
                               : LiveRenderer::Pattern(c.first, state->channels, *c.timing);
    const size_t count = file.size() * 5 / 2;
    const Stream stream = Play(live, *state, count, c.audible);
    EXPECT_EQ(FirstDifference(stream.pcm, Looped(file, count), count), "");
    // The rows of the second time round start where those of the first did, a file later.
    const size_t rowsPerLoop = (c.song ? state->song.orderList.size() - c.first : 1) * 64;
    ASSERT_GT(stream.rows.size(), rowsPerLoop + 1);
    EXPECT_EQ(stream.rows[rowsPerLoop].firstSample, file.size());
    EXPECT_EQ(stream.rows[rowsPerLoop].entry, stream.rows[0].entry);
  }
}

// An edit is read by the first row not yet rendered: rendered rows keep the old cells until
// the loop comes round again.
TEST(LiveRenderer, ACellEditIsHeardFromTheFirstRowNotYetRendered) {
  const auto state = DemoState();
  auto edited = std::make_unique<TrackerState>(*state);
  edited->song.patterns.Cell(1, 0, 10) = 3;
  auto both = std::make_unique<TrackerState>(*edited);
  both->song.patterns.Cell(1, 1, 3) = 4;
  auto render = [](TrackerState& s, const std::filesystem::path& wav) {
    return PlayPattern(s, 1, wav);
  };
  const std::vector<int16_t> original = PreviewOf(*state, render);
  const std::vector<int16_t> rowTenEdited = PreviewOf(*edited, render);
  const std::vector<int16_t> bothEdited = PreviewOf(*both, render);

  auto playing = std::make_unique<TrackerState>(*state);
  LiveRenderer live = LiveRenderer::Pattern(1, playing->channels);
  // Both cells change once ten rows are rendered: row 10 is the next, row 3 is past.
  const Stream stream = Play(live, *playing, rowTenEdited.size() + bothEdited.size(), kAllChannels,
                             [&](const std::vector<LiveRow>& rows) {
                               if (rows.size() == 10) playing->song = both->song;
                             });
  const std::vector<int16_t> first(
      stream.pcm.begin(), stream.pcm.begin() + static_cast<ptrdiff_t>(rowTenEdited.size()));
  EXPECT_EQ(FirstDifference(first, rowTenEdited, rowTenEdited.size()), "");
  const std::vector<int16_t> second(first.size() + stream.pcm.begin(), stream.pcm.end());
  EXPECT_EQ(FirstDifference(second, bothEdited, bothEdited.size()), "");
  // Not before: the sound leaves the unedited file exactly where row 10 starts.
  size_t differs = 0;
  while (differs < original.size() && original[differs] == first[differs]) ++differs;
  EXPECT_GE(differs, stream.rows[10].firstSample);
  EXPECT_LT(differs, stream.rows[11].firstSample);
}

TEST(LiveRenderer, TheOrderListAndTheTempoAreReadAsTheSongPlays) {
  const auto state = DemoState();
  auto edited = std::make_unique<TrackerState>(*state);
  edited->song.orderList = {0, 2, 1};
  const std::vector<int16_t> file =
      PreviewOf(*edited, [](TrackerState& s, const auto& wav) { return PlaySong(s, 0, wav); });
  auto playing = std::make_unique<TrackerState>(*state);
  LiveRenderer live = LiveRenderer::Song(0, playing->channels);
  const Stream stream =
      Play(live, *playing, file.size(), kAllChannels, [&](const std::vector<LiveRow>& rows) {
        if (rows.size() == 30) playing->song.orderList = edited->song.orderList;
      });
  EXPECT_EQ(FirstDifference(stream.pcm, file, file.size()), "");

  // A tempo changed within a pattern times the rows from the change, each as long as the new
  // tempo says (all zeros at tempo 100: 181 or 182 bits of 21 samples).
  for (SmpRec& s : playing->bank.samples) s = {"0", 0};
  playing->song.tempo = 0;
  LiveRenderer slow = LiveRenderer::Pattern(3, playing->channels);
  const Stream faster =
      Play(slow, *playing, 200000, kAllChannels, [&](const std::vector<LiveRow>& rows) {
        if (rows.size() == 20) playing->song.tempo = 100;
      });
  ASSERT_GT(faster.rows.size(), 40u);
  for (size_t r = 0; r < 40; ++r) {
    SCOPED_TRACE("row " + std::to_string(r));
    const uint32_t bits = faster.rows[r].samples / 21;
    if (r < 20)
      EXPECT_TRUE(bits == 36 || bits == 37) << bits;
    else
      EXPECT_TRUE(bits == 181 || bits == 182) << bits;
  }
}

// The bits of a stretch of the preview's sound at its own timing: 21 samples a 0, 41 a 1.
std::string BitsOf(const std::vector<int16_t>& pcm, const LiveRow& row) {
  std::string bits;
  size_t i = row.firstSample;
  const size_t end = row.firstSample + row.samples;
  while (i < end) {
    const size_t start = i;
    while (i < end && pcm[i] == 0) ++i;
    while (i < end && pcm[i] == kPulseLevel) ++i;
    bits += i - start == 21 ? '0' : i - start == 41 ? '1' : '?';
  }
  return bits;
}

// Channel 2 alone plays a sample of 1s; mutes and solos change from row 8 on.
TEST(LiveRenderer, MuteAndSoloAreHeardFromTheFirstRowNotYetRendered) {
  struct Case {
    const char* name;
    ChannelMask from8;
    bool heard;
  };
  const Case cases[] = {
      {"channel 2 muted", 0b1101, false},
      {"channel 2 alone", 0b0010, true},
      {"channel 1 alone", 0b0001, false},
      {"all muted", 0, false},
  };
  auto state = std::make_unique<TrackerState>();
  for (SmpRec& s : state->bank.samples) s = {"0", 0};
  state->bank[1] = {"1", 0};
  for (int row = 0; row < kRowsPerPattern; ++row) state->song.patterns.Cell(0, 1, row) = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LiveRenderer live = LiveRenderer::Pattern(0, state->channels);
    Stream stream;
    for (int row = 0; row < 16; ++row) {
      const ChannelMask audible = row < 8 ? kAllChannels : c.from8;
      stream.rows.push_back(*live.RenderRow({state->song, state->bank, audible}, stream.pcm));
    }
    for (int row = 0; row < 16; ++row) {
      const std::string bits = BitsOf(stream.pcm, stream.rows[row]);
      const char bit = row < 8 || c.heard ? '1' : '0';
      EXPECT_EQ(bits, std::string(bits.size(), bit)) << "row " << row;
    }
  }
}

// A held sample of 1s sounds from the row after the press to the row after the release,
// exclusive-or mixed: over channel 3 playing 1s it cancels them.
TEST(LiveRenderer, AJamIsMixedInWhileHeldAndGoneAfter) {
  struct Case {
    const char* name;
    uint8_t channel3;  // the sample channel 3 plays
    char outside, inside;
  };
  const Case cases[] = {{"over silence", 0, '0', '1'}, {"over a channel of 1s", 1, '1', '0'}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto state = std::make_unique<TrackerState>();
    for (SmpRec& s : state->bank.samples) s = {"0", 0};
    state->bank[1] = {"1", 0};
    for (int row = 0; row < kRowsPerPattern; ++row)
      state->song.patterns.Cell(0, 2, row) = c.channel3;
    LiveRenderer live = LiveRenderer::Pattern(0, state->channels);
    Stream stream;
    for (int row = 0; row < 12; ++row) {
      const bool held = row >= 4 && row < 9;
      const LiveSong now{state->song, state->bank, kAllChannels, held ? &state->bank[1] : nullptr,
                         1};
      stream.rows.push_back(*live.RenderRow(now, stream.pcm));
    }
    for (int row = 0; row < 12; ++row) {
      const std::string bits = BitsOf(stream.pcm, stream.rows[row]);
      const char bit = row >= 4 && row < 9 ? c.inside : c.outside;
      EXPECT_EQ(bits, std::string(bits.size(), bit)) << "row " << row;
    }
  }
}

TEST(LiveFeed, HandsTheDeviceRowsAsItAsksAndEndsOnAnError) {
  auto state = DemoState();
  state->song.orderList = {0, 1};
  const auto published = [&] {
    return std::make_shared<const LiveState>(LiveState{state->song, state->bank});
  };
  LiveFeed feed(LiveRenderer::Song(0, state->channels), published());
  std::vector<int16_t> chunk(441);
  std::vector<int16_t> heard;
  for (int i = 0; i < 100; ++i) {
    feed.Pull(chunk);
    heard.insert(heard.end(), chunk.begin(), chunk.end());
  }
  EXPECT_EQ(feed.Handed(), 44100u);
  const auto row = feed.RowAt(30000);
  ASSERT_TRUE(row.has_value());
  EXPECT_LE(row->firstSample, 30000u);
  EXPECT_GT(row->firstSample + row->samples, 30000u);
  const std::vector<int16_t> file = PreviewOf(*DemoState(), [](TrackerState& s, const auto& wav) {
    s.song.orderList = {0, 1};
    return PlaySong(s, 0, wav);
  });
  EXPECT_EQ(FirstDifference(heard, file, heard.size()), "");

  // An entry naming a pattern past the store ends the sound with the renderer's message.
  state->song.orderList = {0, 1, 200};
  feed.Publish(published());
  while (!feed.Ended()) feed.Pull(chunk);
  ASSERT_TRUE(feed.Failure().has_value());
  EXPECT_EQ(*feed.Failure(), RangeError().what());
  feed.Pull(chunk);
  EXPECT_EQ(std::count(chunk.begin(), chunk.end(), 0), 441);
}

// A mute, a solo or a jam published while a row plays is heard within a few milliseconds of the
// samples already handed to the device, not from the next row: channel 2 plays 1s in rows of
// 78 ms (tempo 100), and each change is made half way through row 0.
TEST(LiveFeed, AMuteSoloOrJamIsHeardInsideTheRowPlaying) {
  struct Case {
    const char* name;
    ChannelMask audible;  // after the change
    bool jamBefore, jamAfter;
    char before, after;  // the bits heard
  };
  const Case cases[] = {{"channel 2 muted", 0b1101, false, false, '1', '0'},
                        {"channel 1 alone", 0b0001, false, false, '1', '0'},
                        {"a jam of 1s pressed", kAllChannels, false, true, '1', '0'},
                        {"a jam of 1s released", kAllChannels, true, false, '0', '1'}};
  LiveState song;
  for (SmpRec& s : song.bank.samples) s = {"0", 0};
  song.bank[1] = {"1", 0};
  song.song.tempo = kMaxTempo;
  for (int row = 0; row < kRowsPerPattern; ++row) song.song.patterns.Cell(0, 1, row) = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto playing = std::make_shared<LiveState>(song);
    if (c.jamBefore) {
      playing->jam = song.bank[1];
      playing->jamPress = 1;
    }
    auto changed = std::make_shared<LiveState>(*playing);
    changed->audible = c.audible;
    if (c.jamAfter) {
      changed->jam = song.bank[1];
      changed->jamPress = 1;
    } else {
      changed->jam.reset();
    }
    LiveFeed feed(LiveRenderer::Pattern(0, ChannelSet{}), playing);
    std::vector<int16_t> heard;
    std::vector<int16_t> chunk(220);
    auto pull = [&] {
      feed.Pull(chunk);
      heard.insert(heard.end(), chunk.begin(), chunk.end());
    };
    while (heard.size() < 1500) pull();
    feed.Publish(changed);
    const size_t published = heard.size();
    while (heard.size() < 8000) pull();
    const std::optional<LiveRow> row = feed.RowAt(0);
    ASSERT_TRUE(row.has_value());
    ASSERT_GT(row->samples, published + 1000);
    // Every bit that ended before the change is as before it; every bit that starts 10 ms
    // after the samples handed by then, to the end of the row, is as after it.
    std::string before, after;
    size_t at = row->firstSample;
    for (const char bit : BitsOf(heard, *row)) {
      const size_t end = at + (bit == '1' ? 41 : 21);
      if (end <= published) before += bit;
      if (at >= published + 441) after += bit;
      at = end;
    }
    EXPECT_EQ(before, std::string(before.size(), c.before));
    EXPECT_GT(after.size(), 10u);
    EXPECT_EQ(after, std::string(after.size(), c.after));
  }
}

// The device pulls on its own thread while the window publishes: each row takes its cells from
// one published state, whole (all 1s or all 0s here), and no pulse is torn. Run under
// ThreadSanitizer by the CI.
TEST(LiveFeed, TakesEachRowWholeFromOneStatePublishedOnAnotherThread) {
  auto ones = std::make_shared<LiveState>();
  for (SmpRec& s : ones->bank.samples) s = {"0", 0};
  ones->bank[1] = {"1", 0};
  ones->song.tempo = 0;
  for (int row = 0; row < kRowsPerPattern; ++row) ones->song.patterns.Cell(0, 0, row) = 1;
  auto zeros = std::make_shared<LiveState>(*ones);
  for (int row = 0; row < kRowsPerPattern; ++row) zeros->song.patterns.Cell(0, 0, row) = 0;
  LiveFeed feed(LiveRenderer::Pattern(0, ChannelSet{}), ones);

  // Two seconds: the feed remembers the rows of more than eight.
  std::vector<int16_t> heard;
  std::atomic<bool> done = false;
  std::thread device([&] {
    std::vector<int16_t> chunk(64);
    while (heard.size() < 2 * 44100) {
      feed.Pull(chunk);
      heard.insert(heard.end(), chunk.begin(), chunk.end());
    }
    done = true;
  });
  for (int i = 0; !done; ++i) feed.Publish(i % 2 ? ones : zeros);
  device.join();

  int rows = 0;
  uint64_t at = 0;
  while (const auto row = feed.RowAt(at)) {
    if (row->firstSample + row->samples > heard.size()) break;
    const std::string bits = BitsOf(heard, *row);
    EXPECT_TRUE(bits == std::string(bits.size(), '0') || bits == std::string(bits.size(), '1'))
        << "row " << rows << ": " << bits;
    at = row->firstSample + row->samples;
    ++rows;
  }
  EXPECT_GT(rows, 100);
}

}  // namespace
}  // namespace tonvar
