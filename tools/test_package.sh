#!/usr/bin/env bash
# test_package.sh - builds the Debian package from an existing build, unpacks
# it into a scratch root, plays a short headless script with the unpacked
# program (which finds its resources in the unpacked data folder beside it)
# and validates the menu entry and the AppStream file it installs.
#   tools/test_package.sh BUILD_DIR
# Run by .ci/run after the tests, on the same build.
set -euo pipefail
build="$(cd "$1" && pwd)"
cmake --build "$build" --target package >/dev/null
deb="$(ls "$build"/package/brassfern_*.deb | head -n 1)"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
root="$scratch/root"
dpkg-deb -x "$deb" "$root"
fail() { echo "test_package: $*" >&2; exit 1; }

# Every run-time dependency the package names is a package of this machine.
for dep in $(dpkg-deb -f "$deb" Depends | tr ',' '\n' | sed 's/(.*)//; s/|.*//; s/ //g'); do
  dpkg-query -W -f='${Status}' "$dep" 2>/dev/null | grep -q "install ok installed" || fail "dependency $dep is not installed"
done

game="$root/usr/bin/brassfern"
"$game" --version | grep -q "^brassfern [0-9]" || fail "--version names no version"
# The office of a finished tutorial, from the unpacked program alone (no
# BF_RESOURCES, nothing of the build tree).
out="$(cd "$scratch" && env -u BF_RESOURCES SDL_AUDIODRIVER=dummy "$game" --headless --data-dir "$scratch/data" --script - <<'SCRIPT'
set KEY_TUTORIAL_STATE int 10
set KEY_MAP_LEVEL0 int 1
restart
frames 240
tap 0 35
frames 10
dump view
screenshot office.png
SCRIPT
)" || fail "the unpacked program failed: $out"
grep -q '"OfficeScene"' <<<"$out" || fail "the unpacked program did not reach the office"
[ -s "$scratch/office.png" ] || fail "no screenshot"

desktop-file-validate "$root"/usr/share/applications/*.desktop
appstreamcli validate --no-net --explain "$root"/usr/share/metainfo/*.metainfo.xml
for size in 16 32 48 64 128 256; do
  [ -f "$root/usr/share/icons/hicolor/${size}x${size}/apps/jp.co.marnoval.brassfern.png" ] || fail "no ${size} px icon"
done
[ -f "$root/usr/share/icons/hicolor/scalable/apps/jp.co.marnoval.brassfern.svg" ] || fail "no scalable icon"
[ -f "$root/usr/share/man/man6/brassfern.6.gz" ] || [ -f "$root/usr/share/man/man6/brassfern.6" ] || fail "no man page"
echo "test_package: $(basename "$deb") installs, plays and validates"
