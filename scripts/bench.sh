#!/usr/bin/env bash
# Builds and runs the benchmarks; each prints its own figures.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
mkdir -p build/bench-work
./build/bench/render_bench build/bench-work
./build/bench/notefinder_bench
