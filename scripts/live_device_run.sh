#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Plays the live engine for SECONDS (default 300) through a private sound server's null sink,
# with BUSY busy loops (default 4) on the cores, records the sink's monitor and checks that the
# recording holds the stream the engine handed over without a gap.
# Usage: scripts/live_device_run.sh [SECONDS] [BUSY] [BUILD_DIR] [BUFFER_MS] [normal]
# ("normal": the sound thread without real-time priority, as for a user whose limits grant none)
set -euo pipefail
seconds=${1:-300}
busy=${2:-4}
build=$(realpath "${3:-build}")
buffer=${4:-25}
priority=${5:-}
work=${LIVE_RUN_DIR:-$(mktemp -d)}
chmod 700 "$work"
pids=()
cleanup() { for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done; }
trap cleanup EXIT

source "$(dirname "$0")/private-sound-server.sh"
start_private_sound_server
for _ in $(seq "$busy"); do (while :; do :; done) & pids+=($!); done

QT_QPA_PLATFORM=offscreen "$build/bench/live_device_run" "$seconds" "$work/handed.raw" $buffer $priority
sleep 0.3
cleanup
# The server's own count: each time it found a stream without the sound it needed.
echo "the server found the tracker's stream empty $(grep -c "Implicit underrun of 'QtmPulseStream" "$work/pa.log" || true) times"
python3 - "$work/handed.raw" "$work/cap.raw" <<'PY'
import sys
handed = open(sys.argv[1], 'rb').read()
cap = open(sys.argv[2], 'rb').read()
def first_sound(pcm):
    return next(i for i in range(0, len(pcm), 2) if pcm[i:i + 2] != b"\0\0")
# Each 20 ms of the stream, every 0.1 s, is looked for in the recording nearest to where the
# one before was found (the music repeats, so the nearest match is the one): a change of that
# offset is a gap or a repeat. The server may shift the stream's first 0.1 s; the last 0.3 s
# handed may not have been played before the stop.
offset = first_sound(cap) - first_sound(handed)
gaps = []
missing = 0
for at in range(2 * 4410, len(handed) - 2 * 13230, 2 * 4410):
    block = handed[at:at + 2 * 882]
    low = max(0, at + offset - 2 * 44100)
    window = cap[low:at + offset + 2 * 44100]
    best = None
    i = window.find(block)
    while i >= 0:
        shift = low + i - (at + offset)
        if best is None or abs(shift) < abs(best):
            best = shift
        i = window.find(block, i + 2)
    if best is None:
        missing += 1
        continue
    if best and at > 2 * 22050:
        gaps.append((at // 2 / 44100, best // 2))
    offset += best
seconds = len(handed) / 2 / 44100
print(f"{len(gaps)} gaps or repeats in {seconds:.1f} s of stream, {missing} blocks not found")
for when, samples in gaps[:10]:
    print(f"  at {when:.1f} s: {samples:+d} samples")
sys.exit(1 if gaps or missing else 0)
PY
