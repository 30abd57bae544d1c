// SPDX-License-Identifier: GPL-3.0-or-later
#include "tracker/midi/midi_file.h"

#include <algorithm>
#include <map>
#include <optional>
#include <tuple>

#include "common/file_access.h"

namespace tonvar {

namespace {

// Turns the bytes of a Standard MIDI File of format 0 or 1 into a MidiSong: its notes with start
// and end ticks, and its tempo changes. ReadMidi reads the header, then walks the chunks and gives
// each track to ReadTrack, which decodes the events and lets TrackNotes pair the note-ons with
// their ends. They share one MidiCursor, which only moves forward and checks that the bytes are
// there before it reads them. Malformed input raises MidiFileError with the byte's offset. The
// notes and tempos of all tracks are merged by sorting at the end.
constexpr uint32_t kHeaderLength = 6;
constexpr int kMaxVariableLengthBytes = 4;

// Reads the file front to back; every failure names the byte where it was found.
class MidiCursor {
 public:
  MidiCursor(std::span<const uint8_t> bytes, const std::string& name)
      : bytes_(bytes), name_(name) {}

  size_t Position() const { return position_; }
  size_t Size() const { return bytes_.size(); }
  bool AtEnd(size_t end) const { return position_ >= end; }

  [[noreturn]] void Fail(size_t offset, const std::string& what) const {
    throw MidiFileError(name_, offset, what);
  }

  // Fails unless count bytes are left before end (the end of the file or of a chunk).
  void Need(size_t count, size_t end, const char* what) const {
    // Compared with the room left rather than by adding count to the position, which could wrap.
    // It relies on position_ not being past end, or the subtraction itself would wrap.
    if (count > end - position_)
      Fail(position_,
           std::string(what) + (end == bytes_.size() ? " runs past the end of the file"
                                                     : " runs past the end of its track"));
  }
  uint8_t Byte(size_t end, const char* what) {
    Need(1, end, what);
    return bytes_[position_++];
  }
  uint32_t BigEndian(int count, size_t end, const char* what) {
    Need(static_cast<size_t>(count), end, what);
    uint32_t value = 0;
    // The first byte ends up highest: 0x01 0xE0 gives 1 * 256 + 224 = 480. At most four bytes fit
    // the result.
    for (int i = 0; i < count; ++i) value = (value << 8) | bytes_[position_++];
    return value;
  }
  std::string Tag() {
    Need(4, bytes_.size(), "a chunk's name");
    std::string tag(reinterpret_cast<const char*>(bytes_.data() + position_), 4);
    position_ += 4;
    return tag;
  }
  // A variable-length number: seven bits a byte, at most four bytes.
  uint32_t VariableLength(size_t end, const char* what) {
    const size_t start = position_;
    uint32_t value = 0;
    for (int i = 0; i < kMaxVariableLengthBytes; ++i) {
      const uint8_t byte = Byte(end, what);
      // The low seven bits join the value and the high bit says that another byte follows: 0x81
      // 0x48 gives 1 * 128 + 72 = 200. Four bytes make 28 bits, so the value cannot overflow.
      value = (value << 7) | (byte & 0x7F);
      if (!(byte & 0x80)) return value;
    }
    // Reached when the fourth byte still announces another; the offset named is that of the
    // number's first byte.
    Fail(start, std::string(what) + " is longer than four bytes");
  }
  void Skip(uint32_t count, size_t end, const char* what) {
    Need(count, end, what);
    position_ += count;
  }
  uint8_t DataByte(size_t end) {
    // Kept because Byte moves the position past the byte that an error has to name.
    const size_t at = position_;
    const uint8_t byte = Byte(end, "an event");
    if (byte & 0x80) Fail(at, "a status byte stands where an event's data should be");
    return byte;
  }

 private:
  std::span<const uint8_t> bytes_;
  // A reference, not a copy: the name must outlive the cursor.
  const std::string& name_;
  size_t position_ = 0;
};

struct Header {
  int format;
  int tracks;
  int ticksPerBeat;
};

Header ReadHeader(MidiCursor& cursor) {
  // The size is tested first so that a file under four bytes gets this message and not the one
  // about a chunk's name.
  if (cursor.Size() < 4 || cursor.Tag() != "MThd")
    cursor.Fail(0, "the file does not start with \"MThd\", so it is not a Standard MIDI File");
  const size_t lengthAt = cursor.Position();
  const uint32_t length = cursor.BigEndian(4, cursor.Size(), "the header's length");
  if (length < kHeaderLength)
    cursor.Fail(lengthAt, "the header is " + std::to_string(length) + " bytes long, not 6");
  const size_t end = cursor.Position();
  if (length > cursor.Size() - end)
    cursor.Fail(lengthAt, "the header's length of " + std::to_string(length) +
                              " bytes points past the end of the file");
  const size_t fieldsEnd = end + length;
  Header header{};
  const size_t formatAt = cursor.Position();
  header.format = static_cast<int>(cursor.BigEndian(2, fieldsEnd, "the header"));
  header.tracks = static_cast<int>(cursor.BigEndian(2, fieldsEnd, "the header"));
  const size_t divisionAt = cursor.Position();
  const uint32_t division = cursor.BigEndian(2, fieldsEnd, "the header");
  if (header.format > 1)
    cursor.Fail(formatAt, "format " + std::to_string(header.format) +
                              " holds independent songs; only formats 0 and 1 are imported");
  if (header.format == 0 && header.tracks != 1)
    cursor.Fail(formatAt + 2,
                "a file of format 0 has one track, not " + std::to_string(header.tracks));
  if (header.tracks == 0) cursor.Fail(formatAt + 2, "the file has no track");
  if (division & 0x8000)
    cursor.Fail(divisionAt, "the file counts time in frames of a second, not in beats");
  if (division == 0) cursor.Fail(divisionAt, "a beat of 0 ticks");
  header.ticksPerBeat = static_cast<int>(division);
  // A header longer than six bytes is accepted: its extra bytes are passed over here, so that the
  // next read starts at the first chunk.
  cursor.Skip(static_cast<uint32_t>(fieldsEnd - cursor.Position()), fieldsEnd, "the header");
  return header;
}

// The notes of one track as they sound: pairs note-ons with their note-offs.
class TrackNotes {
 public:
  TrackNotes(int track, std::vector<MidiNote>& notes) : track_(track), notes_(notes) {}

  void On(int channel, int key, uint64_t tick) {
    // An index is kept, not a pointer, since notes_ may move its elements as it grows.
    sounding_[{channel, key}].push_back(notes_.size());
    notes_.push_back({track_, channel + 1, key, tick, tick});
  }
  void Off(int channel, int key, uint64_t tick) {
    auto found = sounding_.find({channel, key});
    if (found == sounding_.end() || found->second.empty()) return;
    // The oldest note of the key ends first. With one key struck at ticks 0 and 10 and released at
    // 20 and 30, the notes run 0 to 20 and 10 to 30. A release with nothing sounding is ignored
    // above.
    notes_[found->second.front()].end = tick;
    found->second.erase(found->second.begin());
  }
  // Notes that were not released end where the track ends, instead of keeping the zero length On
  // gave them.
  void EndAll(uint64_t tick) {
    for (auto& [note, indexes] : sounding_)
      for (size_t index : indexes) notes_[index].end = tick;
    sounding_.clear();
  }

 private:
  int track_;
  std::vector<MidiNote>& notes_;
  std::map<std::pair<int, int>, std::vector<size_t>> sounding_;
};

// A meta event; true at the end of the track.
bool ReadMeta(MidiCursor& cursor, size_t end, uint64_t tick, std::vector<MidiTempo>& tempos) {
  const uint8_t type = cursor.Byte(end, "a meta event");
  const size_t lengthAt = cursor.Position();
  const uint32_t length = cursor.VariableLength(end, "a meta event's length");
  // A tempo is three bytes of microseconds per quarter note: 0x07 0xA1 0x20 is 500000, or 120
  // beats a minute. With another length the event is skipped below like any unknown one.
  if (type == 0x51 && length == 3) {
    tempos.push_back({tick, cursor.BigEndian(3, end, "a tempo")});
    return false;
  }
  if (length > end - cursor.Position())
    cursor.Fail(lengthAt, "a meta event's length of " + std::to_string(length) +
                              " bytes points past the end of its track");
  cursor.Skip(length, end, "a meta event");
  return type == 0x2F;
}

// The data bytes each kind of channel message carries, by its high nibble.
int DataBytesOf(uint8_t status) {
  const int kind = status >> 4;
  // Program change (0xC) and channel pressure (0xD) carry one data byte; the other channel
  // messages carry two.
  return kind == 0xC || kind == 0xD ? 1 : 2;
}

void ReadTrack(MidiCursor& cursor, size_t end, int track, MidiSong& song) {
  TrackNotes notes(track, song.notes);
  uint64_t tick = 0;
  std::optional<uint8_t> running;
  while (!cursor.AtEnd(end)) {
    // Times in the file are counted from the event before, so they are summed into a tick from the
    // track's start, whatever kind of event follows.
    tick += cursor.VariableLength(end, "an event's time");
    const size_t eventAt = cursor.Position();
    uint8_t status = cursor.Byte(end, "an event");
    if (status == 0xFF) {
      // Bytes left after the end-of-track event are not decoded; ReadMidi skips them up to the
      // chunk's end.
      if (ReadMeta(cursor, end, tick, song.tempos)) break;
      continue;
    }
    if (status == 0xF0 || status == 0xF7) {
      const size_t lengthAt = cursor.Position();
      const uint32_t length = cursor.VariableLength(end, "a system exclusive event's length");
      if (length > end - cursor.Position())
        cursor.Fail(lengthAt, "a system exclusive event's length of " + std::to_string(length) +
                                  " bytes points past the end of its track");
      cursor.Skip(length, end, "a system exclusive event");
      // A system exclusive event cancels running status, so the next channel message must bring
      // its own status byte.
      running.reset();
      continue;
    }
    // 0xFF, 0xF0 and 0xF7 are dealt with above, so what fails here is 0xF1 to 0xF6 and 0xF8 to
    // 0xFE.
    if (status >= 0xF0) cursor.Fail(eventAt, "a system message stands in a track");
    uint8_t first;
    if (status & 0x80) {
      running = status;
      first = cursor.DataByte(end);
    } else {
      if (!running) cursor.Fail(eventAt, "an event's data stands where no status came before it");
      // Running status: the byte just read is already the first data byte, and the last status
      // applies again. After 0x90 0x3C 0x40, a time and then 0x3C 0x00 make a second message for
      // key 60 under 0x90, which ends the note.
      first = status;
      status = *running;
    }
    const uint8_t second = DataBytesOf(status) == 2 ? cursor.DataByte(end) : 0;
    const int channel = status & 0x0F;
    if ((status & 0xF0) == 0x90 && second > 0) notes.On(channel, first, tick);
    // A note-on with velocity 0 counts as a note-off, which lets a file keep one running status
    // for both.
    if ((status & 0xF0) == 0x80 || ((status & 0xF0) == 0x90 && second == 0))
      notes.Off(channel, first, tick);
  }
  notes.EndAll(tick);
}

}  // namespace

MidiFileError::MidiFileError(const std::string& file, uint64_t offset, const std::string& what)
    : Error(QuoteForMessage(file) + ", byte " + std::to_string(offset) + ": " + what),
      offset_(offset) {}

MidiSong ReadMidi(std::span<const uint8_t> bytes, const std::string& name) {
  MidiCursor cursor(bytes, name);
  const Header header = ReadHeader(cursor);
  MidiSong song;
  song.format = header.format;
  song.tracks = header.tracks;
  song.ticksPerBeat = header.ticksPerBeat;
  int track = 0;
  // Only MTrk chunks raise the count, so others do not use up the tracks the header promised.
  // Anything after the last promised track is not read.
  while (track < header.tracks) {
    if (cursor.AtEnd(cursor.Size()))
      cursor.Fail(cursor.Position(), "the file ends after " + std::to_string(track) + " of " +
                                         std::to_string(header.tracks) + " tracks");
    const std::string tag = cursor.Tag();
    const size_t lengthAt = cursor.Position();
    const uint32_t length = cursor.BigEndian(4, cursor.Size(), "a chunk's length");
    if (length > cursor.Size() - cursor.Position())
      cursor.Fail(lengthAt, "a chunk's length of " + std::to_string(length) +
                                " bytes points past the end of the file");
    const size_t end = cursor.Position() + length;
    // Chunks of other kinds may stand between the tracks; readers skip them.
    if (tag == "MTrk") ReadTrack(cursor, end, ++track, song);
    // Passes over what is left of the chunk: all of it for another kind, the bytes after the end
    // event for a track, or nothing.
    cursor.Skip(static_cast<uint32_t>(end - cursor.Position()), end, "a chunk");
  }
  // The notes were added track by track, so they are put in order of time here. Being stable, the
  // sort keeps notes of one track with the same start in the order the file has them.
  std::stable_sort(song.notes.begin(), song.notes.end(), [](const MidiNote& a, const MidiNote& b) {
    return std::tie(a.start, a.track) < std::tie(b.start, b.track);
  });
  // Tempos at the same tick keep the order they were read in, so the last one read stays last.
  std::stable_sort(song.tempos.begin(), song.tempos.end(),
                   [](const MidiTempo& a, const MidiTempo& b) { return a.tick < b.tick; });
  return song;
}

MidiSong LoadMidi(const std::filesystem::path& path) {
  // The temporary name string lives until ReadMidi has returned, which covers the reference the
  // cursor keeps to it.
  return InContext("Loading the MIDI file " + FileAndFolder(path) + ".",
                   [&] { return ReadMidi(ReadFileBytes(path, kMidiFileLimit), path.string()); });
}

}  // namespace tonvar
