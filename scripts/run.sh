#!/usr/bin/env bash
# Installs what is missing, builds, prepares the working folder run/ and starts a program there.
#   scripts/run.sh              the tracker
#   scripts/run.sh notefinder   the note finder
#   scripts/run.sh render       renders the demo song to run/Kobsnd.wav and run/Kobtap.bin
set -euo pipefail
cd "$(dirname "$0")/.."
what=${1:-tracker}
# The first run builds everything; later ones bring only what they start up to date, which
# on a built tree takes a few hundredths of a second.
case "$what" in
  tracker | notefinder) bash scripts/build.sh "$what" tonvar ;;
  *) bash scripts/build.sh tonvar ;;
esac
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
    exec "$root/build/src/tracker/ui/tracker"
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
