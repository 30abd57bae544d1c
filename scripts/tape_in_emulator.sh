#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The TAP image on a whole emulated 48K machine, as tests/ cannot run it: a song is exported at
# the 48k timing, a full emulator with the free ROM (under Xvfb) gets `LOAD ""` typed, loads
# the TAP through the ROM and runs the player, and its debugger logs every write to port 0xFE
# the player makes, with its T-state. Each pulse between two writes is compared with the same
# pulse of the song's TZX image (its exact length), and the song's length with the TZX's.
#
# Passes (exit 0) when the player returned to BASIC, every pulse is within 6 T-states of its
# length and the song within 1.5 cents of the tape's. Not part of the suite: it runs in real
# time (the song's length and a few seconds) and needs an X server and the emulator.
#
# The debugger sees a port write before the video circuit holds it (up to 6 T-states while the
# screen is drawn), the speaker after: a pulse here may differ from the speaker's by the
# difference of two such waits, and the song's length by one. Taken at the same moment, the
# suite's model of the machine (tests/support/z80_machine.h) gives these very pulses.
# Usage: scripts/tape_in_emulator.sh [BUILD_DIR] [MODULE] [BANK]
set -euo pipefail
source=$(realpath "$(dirname "$0")/..")
build=$(realpath "${1:-build}")
module=$(realpath "${2:-$source/examples/demo.tnv}")
bank=$(realpath "${3:-$source/data/samples}")
packages=(fuse-emulator-sdl opense-basic fuse-emulator-utils xvfb xdotool python3)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  echo "Installing: ${missing[*]}" >&2
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# Wherever the package puts the free ROM.
rom=$(dpkg -L opense-basic | grep '/opense\.rom$' | head -1)

work=$(mktemp -d)
export HOME=$work # the emulator keeps its settings there
emulator=
xvfb=
cleanup() {
  # The emulator does not end on SIGTERM; the X server does, and then leaves no lock behind.
  [ -z "$emulator" ] || kill -9 "$emulator" 2>/dev/null || true
  [ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

"$build/src/cli/tonvar" render "$module" --samples "$bank" --timing 48k \
  --tap "$work/song.tap" --tzx "$work/song.tzx"
tape2pulses "$work/song.tzx" "$work/tape.txt" >/dev/null

# A frame is 69888 T-states. The writes are logged only from the player (above 32768), not the
# ROM's loading stripes; once it has written and the interrupts are on again, it has returned
# (looked at late in a frame: at its start the interrupt being taken turns them off). The
# debugger sees a write before it is made: ula:last is the value of the write before, and the
# last one's is printed at the end.
frames_allowed=$((50 * 60 * 10))
commands="set \$playing 0
breakpoint port write 0xfe if z80:pc > 0x7fff
commands 1
set \$playing 1
print ula:last
print spectrum:frames * 69888 + ula:tstates
continue
end
breakpoint time 60000 if \$playing && z80:iff1
commands 2
print ula:last
exit 0
end
breakpoint time 0 if spectrum:frames == 150
commands 3
print 0x5eadd1
continue
end
breakpoint time 0 if spectrum:frames == $frames_allowed
commands 4
exit 3
end"

Xvfb -displayfd 1 -screen 0 640x480x24 -nolisten tcp >"$work/display" 2>/dev/null &
xvfb=$!
disown # its end at the cleanup is no news
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=:$(head -1 "$work/display")

# The emulator now and then fails to open its window on a fresh X server ("error initialising"):
# it is given three tries. The ROM is ready for a line once it has run three seconds (the mark
# 0x5eadd1 in the log).
start_emulator() {
  SDL_AUDIODRIVER=dummy stdbuf -oL fuse-sdl --machine 48 --rom-48 "$rom" --no-sound --no-traps \
    --no-auto-load --tape "$work/song.tap" --debugger-command "$commands" \
    >"$work/log" 2>"$work/emulator.err" &
  emulator=$!
  for _ in $(seq 200); do
    grep -q '^0x5eadd1$' "$work/log" && return 0
    kill -0 "$emulator" 2>/dev/null || break
    sleep 0.1
  done
  kill -9 "$emulator" 2>/dev/null || true
  wait "$emulator" 2>/dev/null || true
  return 1
}
started=
for _ in 1 2 3; do start_emulator && started=1 && break; done
[ -n "$started" ] || { echo "the emulator did not start:" >&2; cat "$work/emulator.err" >&2; exit 1; }
window=$(xdotool search --sync --name '^Fuse' | head -1)
xdotool windowfocus --sync "$window"
# The free ROM takes keywords letter by letter; Ctrl is the symbol shift, and with P a quote.
# Each key is held for a few frames, as a finger would.
press() {
  xdotool keydown "$@"
  sleep 0.08
  local keys=("$@")
  for ((i = ${#keys[@]} - 1; i >= 0; i--)); do xdotool keyup "${keys[i]}"; done
  sleep 0.08
}
for key in l o a d space; do press "$key"; done
press ctrl p
press ctrl p
press Return

status=0
wait "$emulator" || status=$?
case $status in
0) ;;
3) echo "the player did not return to BASIC within $((frames_allowed / 50)) s" >&2 ;;
*) echo "the emulator stopped with status $status" >&2 ;;
esac

python3 - "$work/log" "$work/tape.txt" "$status" <<'PY'
import math, sys
log, tape, returned = sys.argv[1], sys.argv[2], sys.argv[3] == "0"
values = [int(line, 16) for line in open(log) if line.startswith("0x") and line.strip() != "0x5eadd1"]
times = values[1::2]
written = values[2::2]  # each write's value, printed with the next one's time and at the end
# tape2pulses: "length : level" a line; the TZX's last is its second of silence.
exact = [int(line.split(":")[0]) for line in open(tape) if ":" in line][:-1]
played = [b - a for a, b in zip(times, times[1:])]
print(f"{len(times)} writes to port 0xFE by the player, {len(played)} pulses (the TZX holds "
      f"{len(exact)}); returned to BASIC: {'yes' if returned else 'no'}")
faults = [] if returned else ["it did not return"]
if any(value & 0x10 != (0x10 if i % 2 else 0) for i, value in enumerate(written)):
    faults.append("the speaker bit does not alternate from off")
if not played or len(played) != len(exact):
    faults.append("not the TZX's number of pulses")
else:
    errors = [p - e for p, e in zip(played, exact)]
    cents = 1200 * math.log2(sum(exact) / sum(played))
    print(f"pulses: {errors.count(0)} of {len(errors)} exact, from {min(errors):+} to "
          f"{max(errors):+} T-states off their lengths; the song {cents:+.2f} cents")
    if max(map(abs, errors)) > 6:
        faults.append("a pulse more than 6 T-states off")
    if abs(cents) > 1.5:
        faults.append("the song more than 1.5 cents off")
print("FAIL: " + "; ".join(faults) if faults else "PASS")
sys.exit(1 if faults else 0)
PY
