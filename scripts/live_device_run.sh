#!/bin/bash
# Plays the live engine for SECONDS (default 300) through a private sound server's null sink,
# with BUSY busy loops (default 4) on the cores, records the sink's monitor and checks that the
# recording holds the stream the engine handed over without a gap.
# Usage: scripts/live_device_run.sh [SECONDS] [BUSY] [BUILD_DIR]
set -euo pipefail
seconds=${1:-300}
busy=${2:-4}
build=$(realpath "${3:-build}")
work=${LIVE_RUN_DIR:-$(mktemp -d)}
export XDG_RUNTIME_DIR=$work
chmod 700 "$work"
pids=()
cleanup() { for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done; }
trap cleanup EXIT

pulseaudio -n --daemonize=no --exit-idle-time=-1 --realtime=no --high-priority=no \
  --log-target=file:"$work/pa.log" -L module-native-protocol-unix \
  -L "module-null-sink sink_name=cap rate=44100 channels=1" &
pids+=($!)
for _ in $(seq 100); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
pactl set-default-sink cap
# Without a silent stream the monitor drops whole seconds around idle periods.
pacat --format=s16le --rate=44100 --channels=1 --latency-msec=20 /dev/zero &
pids+=($!)
parec -d cap.monitor --format=s16le --rate=44100 --channels=1 --latency-msec=20 >"$work/cap.raw" &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/cap.raw" ] && break; sleep 0.05; done
for _ in $(seq "$busy"); do (while :; do :; done) & pids+=($!); done

QT_QPA_PLATFORM=offscreen "$build/bench/live_device_run" "$seconds" "$work/handed.raw"
sleep 0.3
cleanup
python3 - "$work/handed.raw" "$work/cap.raw" <<'PY'
import sys
handed = open(sys.argv[1], 'rb').read()
cap = open(sys.argv[2], 'rb').read()
# Found by 0.1 s of the stream from 1 s on: the server may shift the stream's very start.
at = 2 * 44100
start = cap.find(handed[at:at + 2 * 4410])
if start < 0:
    print("the stream is not in the recording")
    sys.exit(1)
# The last 0.3 s handed may not have been played before the stop.
end = len(handed) - 2 * 13230
n = (end - at) // 2
recorded = cap[start:start + end - at]
if recorded == handed[at:end]:
    print(f"the recording holds the {n} samples handed from 1 s on ({n / 44100:.1f} s) without a gap")
else:
    bad = next(i for i in range(0, len(recorded), 2) if recorded[i:i + 2] != handed[at + i:at + i + 2])
    print(f"the recording leaves the stream {bad // 2 / 44100:.3f} s after 1 s")
    sys.exit(1)
PY
