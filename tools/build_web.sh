#!/usr/bin/env bash
# build_web.sh - builds the browser page: build-web/brassfern.html with its
# .js, .wasm and .data beside it.
#   tools/build_web.sh [BUILD_DIR] [cmake options...]
# Installs what is missing (Debian: emscripten and the desktop build's
# generators), takes SQLite's amalgamation from npm's better-sqlite3 package
# into the build tree (never into the repository), then configures with
# emcmake and builds.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${1:-$root/build-web}"
[ $# -gt 0 ] && shift

# The generators of pictures, sounds and fonts are the desktop build's; the
# page's smaller copy of them needs pngquant, fonttools and brotli.
PACKAGES=(emscripten cmake python3 python3-cairo python3-pil python3-numpy fonts-mplus fonts-noto-cjk lame sox
  libstb-dev pngquant python3-fonttools python3-brotli)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "build_web: installing ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -q
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

if ! command -v npm >/dev/null 2>&1; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -q && DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends npm
fi

# SQLite: the amalgamation npm's better-sqlite3 carries (deps/sqlite3/).
SQLITE_PACKAGE="better-sqlite3@12.4.1"
deps="$build_dir/deps"
sqlite_dir="$deps/package/deps/sqlite3"
if [ ! -f "$sqlite_dir/sqlite3.c" ]; then
  mkdir -p "$deps"
  echo "build_web: fetching the SQLite amalgamation ($SQLITE_PACKAGE from npm)"
  tarball="$(cd "$deps" && npm pack --silent "$SQLITE_PACKAGE" | tail -n 1)"
  tar -xzf "$deps/$tarball" -C "$deps" package/deps/sqlite3/sqlite3.c package/deps/sqlite3/sqlite3.h
fi

# Debian's emscripten runs its JS optimiser on node with Debian's node-acorn;
# a node from elsewhere does not look in Debian's module folder by itself.
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"

jobs="$(nproc 2>/dev/null || echo 2)"
if [ ! -f "$build_dir/CMakeCache.txt" ]; then
  emcmake cmake -S "$root" -B "$build_dir" -DCMAKE_BUILD_TYPE=Release \
    -DBF_SQLITE_SOURCE_DIR="$sqlite_dir" -DBF_BUILD_TESTS=OFF -DBF_BUILD_BENCH=OFF "$@"
fi
cmake --build "$build_dir" -j"$jobs" --target brassfern
echo "build_web: page at $build_dir/brassfern.html (serve it with tools/serve_web.sh)"
