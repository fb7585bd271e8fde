#!/usr/bin/env bash
# setup.sh - installs the Debian packages the project needs (only the missing
# ones), then configures and builds. Used by ./play and ./test.
#   tools/setup.sh [--play] BUILD_DIR [cmake options...]
# --play: only what building and playing the game needs, and a quiet build:
# nothing is printed when nothing needs building, one progress line when
# something does (the whole output goes to BUILD_DIR/build.log). Without it,
# also what the tests, the package and the window checks need.
set -euo pipefail

# Building and playing the game.
PLAY_PACKAGES=(
  build-essential cmake pkg-config
  libsdl2-dev libsdl2-mixer-dev libgles-dev libegl-dev libegl-mesa0 libgl1-mesa-dri
  libfreetype-dev libsqlite3-dev libstb-dev libpng-dev
  python3 python3-cairo python3-pil python3-numpy
  fonts-mplus fonts-noto-cjk
  lame sox
  xdg-utils
)
# The tests and benchmarks, the bot's charts, the Debian package with its man
# page and the validators of its menu entry and AppStream file.
TEST_PACKAGES=(
  libgtest-dev libbenchmark-dev
  python3-matplotlib
  dpkg-dev help2man desktop-file-utils appstream
)

play=0
if [ "${1:-}" = "--play" ]; then
  play=1
  shift
fi
packages=("${PLAY_PACKAGES[@]}")
[ "$play" -eq 1 ] || packages+=("${TEST_PACKAGES[@]}")

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  # On standard error: ./play's standard output may carry a script's dumps.
  echo "setup: installing ${missing[*]}" >&2
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -q >&2
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}" >&2
fi

build_dir="$1"; shift
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="$(nproc 2>/dev/null || echo 2)"
# Configure every time: options given now (e.g. -DBF_SANITIZE=ON) reach an
# existing build too; the build type is only a default for a new one.
configure=(cmake -S "$root" -B "$build_dir" "$@")
[ -f "$build_dir/CMakeCache.txt" ] || configure+=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
if [ "$play" -eq 0 ]; then
  "${configure[@]}" >&2
  cmake --build "$build_dir" -j"$jobs" >&2
  exit 0
fi

# Quiet: the log keeps everything; the terminal sees a progress line only
# while something is compiled, generated or linked, and the log's end on a failure.
mkdir -p "$build_dir"
log="$build_dir/build.log"
if ! "${configure[@]}" >"$log" 2>&1; then
  tail -n 40 "$log" >&2
  echo "setup: configuring failed (the whole output is in $log)" >&2
  exit 1
fi
status=0
cmake --build "$build_dir" -j"$jobs" 2>&1 | tee -a "$log" | awk '
  /^\[ *[0-9]+%\] / && !/Built target/ {
    match($0, /[0-9]+%/)
    printf "\rbuilding brassfern: %s ", substr($0, RSTART, RLENGTH) > "/dev/stderr"
    shown = 1
  }
  END { if (shown) printf "\rbuilding brassfern: done \n" > "/dev/stderr" }' || status=$?
if [ "$status" -ne 0 ]; then
  tail -n 40 "$log" >&2
  echo "setup: the build failed (the whole output is in $log)" >&2
  exit 1
fi
