#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The live engine as a musician hears it: the tracker under a real X server (Xvfb) plays a
# song through a private sound server's null sink while xdotool paints a channel, mutes it and
# moves the tempo bar, and the sink's monitor is recorded. Reports, for each of the three
# edits, the time from the edit to its first sample in the recording.
#
# The song: channel 3 plays 1 bits on even rows and 0 bits on odd ones, so the recording
# alternates one row of long pulses with one of short. Painting channel 1 with the sample of
# 1 bits turns every row over (one run of two rows shows where), muting it turns them back
# (from inside a row: two short runs), and the slowest tempo lengthens the runs (the first
# longer run of 1 bits is taken, which may be the second row at the new tempo).
#
# The edit's place in the recording is the recording's length at the moment of the edit: the
# recorder and the null sink each work in blocks of some 20 ms, so a figure is good to about
# that much either way.
# Usage: scripts/live_recording.sh [BUILD_DIR]
set -euo pipefail
build=$(realpath "${1:-build}")
work=$(mktemp -d)
chmod 700 "$work"
export HOME=$work
pids=()
cleanup() { for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done; }
trap cleanup EXIT

# The server picks a free display and writes its number once it is ready.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
export DISPLAY=:$(cat "$work/display")
source "$(dirname "$0")/private-sound-server.sh"
start_private_sound_server

# The bank: sample 0 silence, sample 1 all 1 bits. The module: tempo 50, the order list [0].
mkdir "$work/song"
python3 - "$work/song" <<'PY'
import struct, sys
folder = sys.argv[1]
with open(folder + "/samples", "w") as bank:
    bank.write("0,0\r\n1,0\r\n" + "0,0\r\n" * 46)
patterns = bytearray(101 * 5 * 64)
for row in range(0, 64, 2):
    patterns[2 * 64 + row] = 1  # pattern 0, channel 3
order = bytearray(501)
order[0], order[1] = 0, 255
with open(folder + "/live.tnv", "wb") as module:
    module.write(struct.pack("<i", 50) + patterns + order)
PY
cd "$work/song"
"$build/src/tracker/ui/tracker" live.tnv >"$work/tracker.log" 2>&1 &
pids+=($!)
window=
for _ in $(seq 100); do
  window=$(xdotool search --name "Tonvar Tracker" 2>/dev/null | head -1) && [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || { echo "the tracker's window did not appear" >&2; exit 1; }
sleep 1
xdotool windowmove "$window" 0 0 windowactivate --sync "$window" 2>/dev/null || true
sleep 0.5
read -r wx wy < <(xdotool getwindowgeometry --shell "$window" | awk -F= '/^X=/{x=$2} /^Y=/{y=$2} END{print x, y}')
click() { xdotool mousemove $((wx + $1)) $((wy + $2)) click 1; }
recorded() { echo $(($(stat -c %s "$work/cap.raw") / 2)); }

click 191 53  # sample 1 in the palette: the brush
sleep 0.5
xdotool key space
sleep 2
paint=$(recorded)
# A drag over the whole strip of channel 1 paints all of its 64 cells.
xdotool mousemove $((wx + 21)) $((wy + 77)) mousedown 1 mousemove $((wx + 651)) $((wy + 77)) mouseup 1
sleep 2
mute=$(recorded)
xdotool key ctrl+1
sleep 2
click 416 30  # the tempo bar's handle, at 50: takes the focus, changes nothing
sleep 1
tempo=$(recorded)
xdotool key End  # tempo 100
sleep 2
[ -n "${LIVE_RECORDING_SHOT:-}" ] && xwd -root -silent | convert xwd:- "$LIVE_RECORDING_SHOT"
xdotool key space
sleep 0.5
cleanup
echo "recording: $work/cap.raw; edits at samples $paint, $mute, $tempo" >&2
python3 - "$work/cap.raw" "$paint" "$mute" "$tempo" <<'PY'
import array, sys
pcm = array.array("h", open(sys.argv[1], "rb").read())
paint, mute, tempo = (int(a) for a in sys.argv[2:5])
# Pulses: a stretch of silence and one of sound; 21 samples a 0 bit, 41 a 1 bit.
runs = []  # [first sample, samples, bit]
i, n = 0, len(pcm)
while i < n and pcm[i] == 0:
    i += 1
while i < n:
    start = i
    while i < n and pcm[i] == 0:
        i += 1
    while i < n and pcm[i] != 0:
        i += 1
    bit = 1 if i - start > 31 else 0
    if runs and runs[-1][2] == bit:
        runs[-1][1] += i - start
    else:
        runs.append([start, i - start, bit])
# A row of 1 bits and one of 0 bits at the starting tempo, as most runs before the first edit.
def typical(bit):
    lengths = sorted(length for start, length, b in runs if b == bit and start < paint)
    return lengths[len(lengths) // 2]
failed = False
def report(name, at, changed):
    global failed
    if changed is None:
        print(f"{name}: not heard")
        failed = True
    else:
        print(f"{name}: heard {1000 * (changed - at) / 44100:.1f} ms after the edit")
# Painting and muting turn the rows over. Turned at a row's start, a run of two rows whose
# second row is the first one changed; a mute turned inside a row cuts that row into two short
# runs, the first ending where the change is heard.
def turned_over(after):
    for start, length, bit in runs:
        if start + length <= after:
            continue
        if length > 1.5 * typical(bit):
            return start + typical(bit)
        if length < typical(bit) - 50:
            return start + length
    return None
report("painted channel", paint, turned_over(paint))
report("mute", mute, turned_over(mute))
# A slower tempo: the first row of 1 bits longer than those before.
slower = next((start for start, length, bit in runs
               if start >= tempo and bit == 1 and length > typical(1) + 100), None)
report("tempo 50 to 100", tempo, slower)
sys.exit(1 if failed else 0)
PY
