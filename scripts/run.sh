#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds, prepares the working folder run/ and starts a program there.
#   scripts/run.sh              the tracker, with the demo song open
#   scripts/run.sh notefinder   the note finder
#   scripts/run.sh render       renders the demo song to run/Kobsnd.wav and run/Kobtap.bin
set -euo pipefail
cd "$(dirname "$0")/.."
what=${1:-tracker}
# The first run installs and builds everything. Later ones, on a built tree whose packages
# were checked after scripts/install-deps.sh last changed, let ninja alone bring the program
# up to date: the helper scripts would add a few tenths of a second to every start.
case "$what" in
  tracker | notefinder) targets=("$what" tonvar) ;;
  *) targets=(tonvar) ;;
esac
if [ -f build/build.ninja ] && [ build/install-deps.stamp -nt scripts/install-deps.sh ]; then
  ninja -C build "${targets[@]}"
else
  bash scripts/build.sh "${targets[@]}"
fi
root=$(pwd)
[ -d run ] || mkdir run
# The user's bank is never overwritten: it is copied only when the folder has none.
[ -f run/samples ] || cp data/samples run/samples
for module in examples/*.tnv; do
  [ -f "run/${module##*/}" ] || cp "$module" run/
done
# The note finder's analysis database is build output: generated once, when missing.
[ -d run/freqs ] && [ -d run/fft ] || "$root/build/src/cli/tonvar" analyze --out run
cd run
case "$what" in
  tracker)
    # A first start plays at once: the demo song is open (the window alone starts empty).
    exec "$root/build/src/tracker/ui/tracker" demo.tnv
    ;;
  notefinder)
    exec "$root/build/src/notefinder/ui/notefinder"
    ;;
  render)
    "$root/build/src/cli/tonvar" render demo.tnv --wav Kobsnd.wav --bin Kobtap.bin -v
    ;;
  *)
    echo "usage: scripts/run.sh [tracker|notefinder|render]" >&2
    exit 2
    ;;
esac
