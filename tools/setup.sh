#!/usr/bin/env bash
# setup.sh - installs the Debian packages the project needs (only the missing
# ones), then configures and builds. Used by ./play and ./test.
#   tools/setup.sh BUILD_DIR [cmake options...]
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config
  libsdl2-dev libsdl2-mixer-dev libgles-dev libegl-dev libegl-mesa0 libgl1-mesa-dri
  libfreetype-dev libsqlite3-dev libstb-dev libpng-dev
  libgtest-dev libbenchmark-dev
  python3 python3-cairo python3-pil python3-matplotlib python3-numpy
  fonts-mplus fonts-noto-cjk
  lame sox
  xdg-utils
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -q
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

build_dir="$1"; shift
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="$(nproc 2>/dev/null || echo 2)"
# Configure every time: options given now (e.g. -DBF_SANITIZE=ON) reach an
# existing build too; the build type is only a default for a new one.
if [ ! -f "$build_dir/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
else
  cmake -S "$root" -B "$build_dir" "$@"
fi
cmake --build "$build_dir" -j"$jobs"
