#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds and runs the benchmarks; each prints its own figures.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
root=$(pwd)
work=build/bench-work
mkdir -p "$work"
./build/bench/render_bench "$work"
./build/bench/audio_export_bench "$work"
./build/bench/notefinder_bench "$work"
./build/bench/loop_pitch_bench

export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
chmod 700 "$XDG_RUNTIME_DIR"
# The tracker's start to its drawn window, from a folder with the shipped bank.
cp data/samples "$work/samples"
times=()
for _ in $(seq 10); do
  start=$(date +%s%N)
  drawn=$(cd "$work" && "$root/build/bench/tracker_startup" 2>/dev/null)
  times+=($(( (drawn - start) / 1000000 )))
done
sorted=$(printf '%s\n' "${times[@]}" | sort -n | tr '\n' ' ')
echo "tracker start to drawn window (ms, 10 runs, sorted): $sorted"
(cd "$work" && "$root/build/bench/playback_cursor_timing")
./build/bench/finder_window_timing
bash bench/window_start_stop.sh
