// SPDX-License-Identifier: GPL-3.0-or-later
// Standard MIDI Files written by the tests themselves: tracks of timed events, the chunks
// around them, and a few events by name.
#pragma once

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace tonvar::test {

using Bytes = std::vector<uint8_t>;

inline Bytes VariableLength(uint32_t value) {
  Bytes bytes{static_cast<uint8_t>(value & 0x7F)};
  while (value >>= 7) bytes.insert(bytes.begin(), static_cast<uint8_t>(0x80 | (value & 0x7F)));
  return bytes;
}

inline void AppendBigEndian(Bytes& bytes, uint32_t value, int count) {
  for (int i = count - 1; i >= 0; --i) bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

inline Bytes Chunk(const std::string& tag, const Bytes& body) {
  Bytes bytes(tag.begin(), tag.end());
  AppendBigEndian(bytes, static_cast<uint32_t>(body.size()), 4);
  bytes.insert(bytes.end(), body.begin(), body.end());
  return bytes;
}

// An event at an absolute tick; its bytes as they stand in the track.
struct TimedEvent {
  uint32_t tick;
  Bytes bytes;
};

inline TimedEvent NoteOn(uint32_t tick, int channel, int key, int velocity = 100) {
  return {tick,
          {static_cast<uint8_t>(0x90 | (channel - 1)), static_cast<uint8_t>(key),
           static_cast<uint8_t>(velocity)}};
}
inline TimedEvent NoteOff(uint32_t tick, int channel, int key) {
  return {tick, {static_cast<uint8_t>(0x80 | (channel - 1)), static_cast<uint8_t>(key), 64}};
}
inline TimedEvent Tempo(uint32_t tick, uint32_t microsecondsPerBeat) {
  return {
      tick,
      {0xFF, 0x51, 0x03, static_cast<uint8_t>(microsecondsPerBeat >> 16),
       static_cast<uint8_t>(microsecondsPerBeat >> 8), static_cast<uint8_t>(microsecondsPerBeat)}};
}

struct Note {
  uint32_t start, length;
  int key;
};
// A note-on and a note-off for each note on the channel.
inline std::vector<TimedEvent> Notes(int channel, std::initializer_list<Note> notes) {
  std::vector<TimedEvent> events;
  for (const Note& note : notes) {
    events.push_back(NoteOn(note.start, channel, note.key));
    events.push_back(NoteOff(note.start + note.length, channel, note.key));
  }
  return events;
}

// The body of a track chunk: the events in time order (note-offs before note-ons at the same
// tick, as sequencers write them), then the end of the track.
inline Bytes TrackBody(std::vector<TimedEvent> events) {
  std::stable_sort(events.begin(), events.end(), [](const TimedEvent& a, const TimedEvent& b) {
    const bool aOff = (a.bytes[0] & 0xF0) == 0x80, bOff = (b.bytes[0] & 0xF0) == 0x80;
    return a.tick != b.tick ? a.tick < b.tick : aOff && !bOff;
  });
  Bytes body;
  uint32_t tick = 0;
  for (const TimedEvent& event : events) {
    const Bytes delta = VariableLength(event.tick - tick);
    body.insert(body.end(), delta.begin(), delta.end());
    body.insert(body.end(), event.bytes.begin(), event.bytes.end());
    tick = event.tick;
  }
  body.insert(body.end(), {0x00, 0xFF, 0x2F, 0x00});
  return body;
}

inline Bytes MidiFile(int format, int ticksPerBeat, const std::vector<Bytes>& trackBodies) {
  Bytes header;
  AppendBigEndian(header, static_cast<uint32_t>(format), 2);
  AppendBigEndian(header, static_cast<uint32_t>(trackBodies.size()), 2);
  AppendBigEndian(header, static_cast<uint32_t>(ticksPerBeat), 2);
  Bytes file = Chunk("MThd", header);
  for (const Bytes& body : trackBodies) {
    const Bytes track = Chunk("MTrk", body);
    file.insert(file.end(), track.begin(), track.end());
  }
  return file;
}

}  // namespace tonvar::test
