#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Two figures of the windows on a desktop, under a private X server (and a private sound
# server when none answers, so that the previews really play):
#   - scripts/run.sh on a built tree, from its start to the tracker's window on the screen;
#   - closing each window while its preview plays, to the end of the process.
# Run by scripts/bench.sh after the build.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
work=$root/build/bench-work/windows
mkdir -p "$work"
cp data/samples "$work/samples"
unset QT_QPA_PLATFORM
pids=()
app=
trap 'for p in $app "${pids[@]}"; do kill "$p" 2>/dev/null || true; done' EXIT

# Every wait is bounded: a window or server that never comes fails the run with a message.
fail() {
  echo "window_start_stop.sh: $*" >&2
  exit 1
}

if [ -z "${DISPLAY:-}" ]; then
  export DISPLAY=:$((200 + $$ % 500))
  # -noreset: the server would otherwise reset when the last client leaves, and a tracker
  # started during that reset could not connect (it aborted about one start in ten).
  Xvfb "$DISPLAY" -noreset -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
  pids+=($!)
  for _ in $(seq 50); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done
  xdotool getmouselocation >/dev/null 2>&1 || fail "the X server $DISPLAY did not start within 5 s"
fi
if ! pactl info >/dev/null 2>&1; then
  export XDG_RUNTIME_DIR=$work/runtime
  mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
  pulseaudio -n --daemonize=no --exit-idle-time=-1 --realtime=no --high-priority=no \
    --log-target=file:"$XDG_RUNTIME_DIR/pa.log" -L module-native-protocol-unix \
    -L "module-null-sink sink_name=bench rate=44100 channels=1" >/dev/null 2>&1 &
  pids+=($!)
  for _ in $(seq 50); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
  pactl info >/dev/null 2>&1 || echo "window_start_stop.sh: no sound server within 5 s," \
    "the previews stay silent" >&2
fi

ms_since() { echo $((($(date +%s%N) - $1) / 1000000)); }
sorted() { printf '%s\n' "$@" | sort -n | tr '\n' ' '; }

# The tracker's title names its module: "Tonvar Tracker - untitled" after a plain start.
tracker_title='^Tonvar Tracker - '
# Starts "$@" in the background and waits at most $1 s for the tracker's window on the screen.
# It looks every 10 ms: xdotool's own --sync looks every half second, which would round the
# figures up by a quarter of a second on average.
start_tracker() {
  local seconds=$1
  shift
  "$@" >/dev/null 2>&1 &
  app=$!
  local deadline=$(($(date +%s%N) + seconds * 1000000000))
  until xdotool search --onlyvisible --name "$tracker_title" >/dev/null 2>&1; do
    [ "$(date +%s%N)" -lt "$deadline" ] ||
      fail "no window titled '$tracker_title' on the screen within $seconds s of: $*"
    sleep 0.01
  done
}
# The tracker alone, as scripts/run.sh would exec it.
tracker_in_run() {
  cd run && exec "$root/build/src/tracker/ui/tracker"
}
stop_tracker() {
  kill "$app" && wait "$app" 2>/dev/null || true
  app=
}

# scripts/run.sh execs the tracker, so its process is the window's. The first run prepares
# run/ (the analysis database among it) and is not counted.
start_tracker 300 bash scripts/run.sh
stop_tracker
times=()
for _ in $(seq 10); do
  start=$(date +%s%N)
  start_tracker 10 bash scripts/run.sh
  times+=($(ms_since "$start"))
  stop_tracker
done
echo "scripts/run.sh to the tracker's window on screen (ms, 10 runs, sorted): $(sorted "${times[@]}")"
# The same without the script, for its share of the figure.
times=()
for _ in $(seq 10); do
  start=$(date +%s%N)
  start_tracker 10 tracker_in_run
  times+=($(ms_since "$start"))
  stop_tracker
done
echo "the tracker alone, started in run/ (ms, 10 runs, sorted): $(sorted "${times[@]}")"
echo "load average during the runs: $(cut -d' ' -f1-3 /proc/loadavg)"

for program in tracker notefinder; do
  times=()
  for _ in $(seq 10); do
    closed=$(cd "$work" && timeout 30 "$root/build/bench/window_close_timing" "$program" \
      2>"$work/close.log") || fail "window_close_timing $program did not end within 30 s"
    times+=($(ms_since "$closed"))
  done
  echo "$program: closing the window, $(grep -m1 "^sound" "$work/close.log"), to the end of the process" \
    "(ms, 10 runs, sorted): $(sorted "${times[@]}")"
done
