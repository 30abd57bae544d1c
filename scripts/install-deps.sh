#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages the build, the tests and the benchmarks need; does nothing when all are present.
# Once everything is in place it leaves a stamp in build/ holding the hash of this script, so
# that later runs skip the package check until the package list (this file) changes.
set -euo pipefail
cd "$(dirname "$0")/.."
stamp=build/install-deps.stamp
hash=$(sha256sum <scripts/install-deps.sh)
hash=${hash%% *}
stored=
[ -f "$stamp" ] && read -r stored <"$stamp"
[ "$stored" = "$hash" ] && exit 0

packages=(
  build-essential cmake ninja-build pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev libcli11-dev
  qt6-base-dev qt6-multimedia-dev
  sox libsndfile1-dev
  pulseaudio pulseaudio-utils python3
  xvfb xauth x11-apps imagemagick xdotool
  locales
  desktop-file-utils appstream shared-mime-info
  dpkg-dev file lintian
  clang libclang-rt-14-dev
  fuse-emulator-utils libz80ex-dev pasmo
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}" >&2
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# A comma-decimal locale, so the tests can check both decimal separators.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  "${sudo_cmd[@]}" localedef -i de_DE -f UTF-8 de_DE.UTF-8 >/dev/null 2>&1 || true
fi

mkdir -p build
echo "$hash" >"$stamp"
