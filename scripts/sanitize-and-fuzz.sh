#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the whole suite with AddressSanitizer and UndefinedBehaviorSanitizer and runs all of
# it, then builds the libFuzzer harnesses of fuzz/ with clang, replays their corpora and runs
# each for a while. Any sanitizer or fuzzer report fails the script.
#   TONVAR_FUZZ_SECONDS   how long each harness runs (default 60)
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
root=$(pwd)
jobs=$(nproc)
fuzz_seconds=${TONVAR_FUZZ_SECONDS:-60}
started=$(date +%s)

# Reports end the process with an error (UBSan aborts too, through -fno-sanitize-recover).
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:fast_unwind_on_malloc=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
chmod 700 "$XDG_RUNTIME_DIR"

echo "== the suite under AddressSanitizer and UndefinedBehaviorSanitizer"
sanitize_flags="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" -DCMAKE_CXX_FLAGS="$sanitize_flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DTONVAR_BUILD_UI=ON -DTONVAR_BUILD_BENCH=OFF -DTONVAR_QTEST_TIMEOUT=600 >/dev/null
cmake --build build-sanitize -j "$jobs"
ctest --test-dir build-sanitize --output-on-failure -j "$jobs"

echo "== the live engine's threads under ThreadSanitizer"
# The sound's thread renders while the window publishes: the live tests run both at once.
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" -DCMAKE_CXX_FLAGS="-fsanitize=thread" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread" -DTONVAR_BUILD_UI=OFF \
  -DTONVAR_BUILD_BENCH=OFF >/dev/null
cmake --build build-tsan -j "$jobs" --target live_test live_pull_allocation_test
TSAN_OPTIONS=halt_on_error=1 build-tsan/tests/tracker/live/live_test
TSAN_OPTIONS=halt_on_error=1 build-tsan/tests/tracker/live/live_pull_allocation_test

echo "== libFuzzer harnesses"
CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" -DTONVAR_FUZZ=ON -DTONVAR_BUILD_UI=OFF \
  -DTONVAR_BUILD_TESTS=OFF -DTONVAR_BUILD_BENCH=OFF >/dev/null
cmake --build build-fuzz -j "$jobs"

# Seeds come from files the project makes: the example songs, the shipped bank and a few
# entries of a freshly generated analysis database.
seeds=build-fuzz/seeds
rm -rf "$seeds"
mkdir -p "$seeds"/{module,bank,number,database,find,midi,audio}
build-fuzz/src/cli/tonvar analyze --out "$seeds/db"
cp examples/*.tnv "$seeds/module/"
cp data/samples "$seeds/bank/"
for n in 1 2 7 100 2538; do
  { cat "$seeds/db/freqs/$n"; printf '\0'; cat "$seeds/db/fft/$n"; } >"$seeds/database/$n"
  sed -n '3,6p' "$seeds/db/freqs/$n" | tr -d '\r' | cut -d';' -f2 | split -l 1 - "$seeds/number/$n-"
  cp "$seeds/db/freqs/$n" "$seeds/find/$n"
done
# Damaged peak files beside a whole spectrum, which the loader must refuse with their line:
# empty, cut in the middle of a number, an amplitude beyond a double, a negative frequency.
d=0
for damage in "" '1\r\nx\r\n851;4.25\r\n851;4' '1\r\nx\r\n851;1e999\r\n' '1\r\nx\r\n-5;1\r\n'; do
  d=$((d + 1))
  { printf "$damage"; printf '\0'; cat "$seeds/db/fft/1"; } >"$seeds/database/damaged-$d"
done
rm -rf "$seeds/db"
# MIDI files: one note in format 0, and two tracks of format 1 with a tempo and running status.
printf 'MThd\0\0\0\6\0\0\0\1\0\140MTrk\0\0\0\14\0\220\74\144\140\200\74\100\0\377\57\0' \
  >"$seeds/midi/one-note.mid"
printf 'MThd\0\0\0\6\0\1\0\2\0\140MTrk\0\0\0\13\0\377\121\3\7\241\40\0\377\57\0MTrk\0\0\0\21\0\221\74\144\60\74\0\0\76\144\60\76\0\0\377\57\0' \
  >"$seeds/midi/two-tracks.mid"

# Songs for the audio harness: its bytes become the timing, the samples and the cells.
printf '\1\1\0\3\1\0\1\4\2\7\5\11\1\2\3\4\5\6\7\0' >"$seeds/audio/48k.bin"
printf '\0\0\2\17\1\1\1\1\3\0\1\1\0\1\2\3\1\2\5\7' >"$seeds/audio/preview.bin"

for harness in module bank number database find midi audio; do
  fuzzer=$root/build-fuzz/fuzz/${harness}_fuzz
  corpus=$root/build-fuzz/corpus/$harness
  log=$root/build-fuzz/${harness}_fuzz.log
  mkdir -p "$corpus"
  work=$(mktemp -d)
  echo "-- ${harness}_fuzz: the corpus replayed, then ${fuzz_seconds} s of fuzzing"
  if ! (cd "$work" && "$fuzzer" -runs=0 "$corpus" "$root/$seeds/$harness" &&
    "$fuzzer" -max_total_time="$fuzz_seconds" -print_final_stats=1 "$corpus" \
      "$root/$seeds/$harness") >"$log" 2>&1; then
    tail -n 60 "$log"
    echo "${harness}_fuzz reported a failure; its log: $log" >&2
    exit 1
  fi
  grep -E '^(Done|stat::number_of_executed_units)' "$log"
  rm -rf "$work"
done

echo "sanitizers and fuzzers clean in $(($(date +%s) - started)) s"
