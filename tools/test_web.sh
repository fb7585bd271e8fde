#!/usr/bin/env bash
# test_web.sh - builds the browser page and plays it in headless Chromium
# against the desktop build's headless screenshots (web/test_web.py).
#   tools/test_web.sh [DESKTOP_BUILD_DIR [WEB_BUILD_DIR [test options...]]]
# DESKTOP_BUILD_DIR is a desktop build holding the brassfern executable
# (default build-test, what ./test makes); WEB_BUILD_DIR defaults to
# build-web. Installs what is missing: Debian's chromium, chromium-driver and
# python3-selenium (and, through build_web.sh, emscripten).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
desktop_build="${1:-$root/build-test}"
[ $# -gt 0 ] && shift
web_build="${1:-$root/build-web}"
[ $# -gt 0 ] && shift
if [ ! -x "$desktop_build/brassfern" ]; then
  echo "test_web: $desktop_build/brassfern is missing: the first argument is a desktop build (./test makes build-test)" >&2
  exit 2
fi

PACKAGES=(chromium chromium-driver python3-selenium python3-pil)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "test_web: installing ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -q
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

"$root/tools/build_web.sh" "$web_build"
exec /usr/bin/python3 "$root/web/test_web.py" --page-dir "$web_build" --desktop "$desktop_build/brassfern" "$@"
