#!/usr/bin/env bash
# Installs what is missing, then configures and builds everything into build/ (Release).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DTONVAR_BUILD_UI=ON >/dev/null
cmake --build build -j "$(nproc)"
