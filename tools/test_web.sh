#!/usr/bin/env bash
# test_web.sh - builds the browser page and plays it in headless Chromium
# against the desktop build's headless screenshots (web/test_web.py).
#   tools/test_web.sh DESKTOP_BUILD_DIR [WEB_BUILD_DIR] [test options...]
# Installs what is missing: Debian's chromium, chromium-driver and
# python3-selenium (and, through build_web.sh, emscripten).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
desktop_build="$1"; shift
web_build="${1:-$root/build-web}"
[ $# -gt 0 ] && shift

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
