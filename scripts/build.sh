#!/usr/bin/env bash
# Installs what is missing, then configures and builds everything into build/ (Release).
# An existing build/ is not configured again: the build itself re-runs CMake when a
# CMakeLists.txt changes.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
if [ ! -f build/build.ninja ]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DTONVAR_BUILD_UI=ON >/dev/null
fi
cmake --build build -j "$(nproc)"
