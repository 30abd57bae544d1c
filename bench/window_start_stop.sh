#!/usr/bin/env bash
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
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done' EXIT

if [ -z "${DISPLAY:-}" ]; then
  export DISPLAY=:$((200 + $$ % 500))
  Xvfb "$DISPLAY" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
  pids+=($!)
  for _ in $(seq 50); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done
fi
if ! pactl info >/dev/null 2>&1; then
  export XDG_RUNTIME_DIR=$work/runtime
  mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
  pulseaudio -n --daemonize=no --exit-idle-time=-1 --realtime=no --high-priority=no \
    --log-target=file:"$XDG_RUNTIME_DIR/pa.log" -L module-native-protocol-unix \
    -L "module-null-sink sink_name=bench rate=44100 channels=1" >/dev/null 2>&1 &
  pids+=($!)
  for _ in $(seq 50); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
fi

ms_since() { echo $((($(date +%s%N) - $1) / 1000000)); }
sorted() { printf '%s\n' "$@" | sort -n | tr '\n' ' '; }

# scripts/run.sh execs the tracker, so its process is the window's.
bash scripts/run.sh >/dev/null 2>&1 &  # the first run prepares run/ and is not counted
xdotool search --sync --onlyvisible --name '^Tonvar Tracker$' >/dev/null
kill $! && wait $! 2>/dev/null || true
times=()
for _ in $(seq 10); do
  start=$(date +%s%N)
  bash scripts/run.sh >/dev/null 2>&1 &
  xdotool search --sync --onlyvisible --name '^Tonvar Tracker$' >/dev/null
  times+=($(ms_since "$start"))
  kill $! && wait $! 2>/dev/null || true
done
echo "scripts/run.sh to the tracker's window on screen (ms, 10 runs, sorted): $(sorted "${times[@]}")"
# The same without the script, for its share of the figure.
times=()
for _ in $(seq 10); do
  start=$(date +%s%N)
  (cd run && exec "$root/build/src/tracker/ui/tracker" >/dev/null 2>&1) &
  xdotool search --sync --onlyvisible --name '^Tonvar Tracker$' >/dev/null
  times+=($(ms_since "$start"))
  kill $! && wait $! 2>/dev/null || true
done
echo "the tracker alone, started in run/ (ms, 10 runs, sorted): $(sorted "${times[@]}")"
echo "load average during the runs: $(cut -d' ' -f1-3 /proc/loadavg)"

for program in tracker notefinder; do
  times=()
  for _ in $(seq 10); do
    closed=$(cd "$work" && "$root/build/bench/window_close_timing" "$program" 2>"$work/close.log")
    times+=($(ms_since "$closed"))
  done
  echo "$program: closing the window, $(grep -m1 "^sound" "$work/close.log"), to the end of the process" \
    "(ms, 10 runs, sorted): $(sorted "${times[@]}")"
done
