#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, then configures and builds into build/ (Release): everything, or
# only the targets named as arguments once build/ exists.
# An existing build/ is not configured again: the build itself re-runs CMake when a
# CMakeLists.txt changes.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
if [ ! -f build/build.ninja ]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DTONVAR_BUILD_UI=ON >/dev/null
  set --
fi
# Ninja itself, not through cmake --build, which would add a tenth of a second to every
# start of scripts/run.sh.
ninja -C build -j "$(nproc)" "$@"
