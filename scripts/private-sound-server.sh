# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the scripts that listen to the tracker: starts a private PulseAudio server in
# $work (its XDG_RUNTIME_DIR) whose default output is a null sink, keeps a silent stream on it
# and records its monitor to $work/cap.raw. The processes' ids go into the array pids.
# The server runs at real-time priority, as a desktop's sound server does.
start_private_sound_server() {
  export XDG_RUNTIME_DIR=$work
  unset PULSE_SINK
  pulseaudio -n --daemonize=no --exit-idle-time=-1 --realtime=yes --high-priority=yes \
    --log-target=file:"$work/pa.log" --log-level=debug --log-time=yes \
    -L module-native-protocol-unix -L "module-null-sink sink_name=cap rate=44100 channels=1" &
  pids+=($!)
  for _ in $(seq 100); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
  pactl set-default-sink cap
  # Without a silent stream the monitor drops whole seconds around idle periods.
  pacat --format=s16le --rate=44100 --channels=1 --latency-msec=20 /dev/zero &
  pids+=($!)
  parec -d cap.monitor --format=s16le --rate=44100 --channels=1 --latency-msec=20 \
    >"$work/cap.raw" &
  pids+=($!)
  for _ in $(seq 100); do [ -s "$work/cap.raw" ] && break; sleep 0.05; done
}
