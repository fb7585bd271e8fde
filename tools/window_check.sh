#!/usr/bin/env bash
# window_check.sh - the game in real windows on a virtual X server, checked
# by hand (not part of ./test: it takes a minute of real time).
#   tools/window_check.sh [--exe PROGRAM] [--out DIR] [--no-wm]
# Under Xvfb, with openbox as window manager (or none with --no-wm):
#   - screenshots of the office and the town at the first window, after F11
#     and back, and resized to landscape, square and tall shapes
#     (DIR/*.png: look at them: the header with the money must be on screen);
#   - the idle office's frame rate over 10 s (the game's --verbose line);
#   - the CPU the game uses over 10 s while minimised (hidden without a
#     window manager), in % of one core;
#   - three launches in a row: where the window lands each time;
#   - the size of the window's icon.
# Needs Debian's xvfb, openbox, xdotool, wmctrl, x11-utils and imagemagick
# (installed when missing).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
exe="$root/build/brassfern"
out="$root/build/window-check"
wm=1
while [ $# -gt 0 ]; do
  case "$1" in
    --exe) exe="$2"; shift 2 ;;
    --out) out="$2"; shift 2 ;;
    --no-wm) wm=0; shift ;;
    *) echo "usage: $0 [--exe PROGRAM] [--out DIR] [--no-wm]" >&2; exit 2 ;;
  esac
done
missing=()
for p in xvfb openbox xdotool wmctrl x11-utils imagemagick; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -q >&2
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}" >&2
fi
mkdir -p "$out"
scratch="$(mktemp -d)"
data="$scratch/data"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$scratch"
}
trap cleanup EXIT

# A free display number.
display=90
while [ -e "/tmp/.X11-unix/X$display" ]; do display=$((display + 1)); done
export DISPLAY=":$display"
Xvfb "$DISPLAY" -screen 0 1600x1200x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
if [ "$wm" -eq 1 ]; then
  openbox >/dev/null 2>&1 &
  pids+=($!)
  sleep 1
fi
suffix=""; [ "$wm" -eq 1 ] || suffix="-nowm"

# The save of a finished tutorial in the office, made headless.
SDL_AUDIODRIVER=dummy "$exe" --headless --data-dir "$data" --script - >/dev/null <<'SCRIPT'
set KEY_TUTORIAL_STATE int 10
set KEY_MAP_LEVEL0 int 1
set KEY_MONEY_ABOVE int 10
set KEY_MONEY_BELOW int 0
restart
frames 10
SCRIPT

game=0
window=""
start_game() {
  SDL_AUDIODRIVER=dummy "$exe" --data-dir "$data" --verbose >"$scratch/game.log" 2>&1 &
  game=$!
  pids+=($game)
  window="$(xdotool search --sync --onlyvisible --pid "$game" 2>/dev/null | head -n 1)"
}
stop_game() {
  # Closing the window: the game leaves through its background hook.
  if [ "$wm" -eq 1 ]; then wmctrl -i -c "$window"; else kill -TERM "$game"; fi
  wait "$game" 2>/dev/null || true
}
shot() {
  sleep 1.5
  import -window root "$out/$1$suffix.png"
  echo "screenshot: $out/$1$suffix.png"
}
# The window's inside: X Y W H in screen pixels.
geometry() {
  eval "$(xdotool getwindowgeometry --shell "$window")"
  echo "$X $Y $WIDTH $HEIGHT"
}
# Clicks the design point (DX, DY) (centred, y up) of the office's footer,
# which sits at the foot of a window as tall as the design's 9:16 or taller.
click_design() {
  read -r x y w h <<<"$(geometry)"
  local view=$((w < h * 3 / 4 ? w : h * 3 / 4))
  local px py
  px=$(awk -v w="$w" -v v="$view" -v dx="$1" 'BEGIN { printf "%d", w / 2 + dx * v / 640 }')
  py=$(awk -v h="$h" -v v="$view" -v dy="$2" 'BEGIN { printf "%d", h / 2 - dy * v / 640 }')
  xdotool mousemove --window "$window" "$px" "$py" click 1
}
resize_to() {
  xdotool windowsize "$window" "$1" "$2"
}

start_game
sleep 4  # the splash, then the office
echo "window icon: $(xprop -id "$window" _NET_WM_ICON 2>/dev/null | grep -o 'Icon ([0-9]* x [0-9]*)' | head -n 1)"
shot office-first
xdotool key --window "$window" F11
shot office-fullscreen
xdotool key --window "$window" F11
shot office-after-fullscreen
for shape in "landscape 1000 600" "square 800 800" "tall 500 1000"; do
  read -r name w h <<<"$shape"
  resize_to "$w" "$h"
  shot "office-$name"
done
# The town from a 9:16 window, resized there, then back to the office.
resize_to 540 960
sleep 1
click_design 0 -370
sleep 2
shot town
xdotool key --window "$window" F11
shot town-fullscreen
xdotool key --window "$window" F11
resize_to 1000 600
shot town-landscape
resize_to 800 800
shot town-square
resize_to 540 960
sleep 1
click_design 0 -390
sleep 2
resize_to 1000 600
shot office-back-from-town-landscape

# The idle office's frame rate: the game's own line over 10 s.
resize_to 540 960
sleep 11
grep "frames in" "$scratch/game.log" | tail -n 1 | sed 's/^/idle office: /'

# CPU while minimised (or hidden), over 10 s.
if [ "$wm" -eq 1 ]; then xdotool windowminimize "$window"; else xdotool windowunmap "$window"; fi
sleep 2
ticks=$(getconf CLK_TCK)
before=$(awk '{print $14 + $15}' "/proc/$game/stat")
sleep 10
after=$(awk '{print $14 + $15}' "/proc/$game/stat")
awk -v a="$before" -v b="$after" -v t="$ticks" 'BEGIN { printf "minimised: %.2f %% of a core over 10 s\n", (b - a) / t / 10 * 100 }'
if [ "$wm" -eq 1 ]; then wmctrl -i -a "$window"; else xdotool windowmap "$window"; fi
sleep 2
stop_game

# Three launches in a row: the window lands where it was each time.
for i in 1 2 3; do
  start_game
  sleep 3
  echo "launch $i: window inside at $(geometry | awk '{print $1 "," $2 " size " $3 "x" $4}'); window.txt: $(cat "$data/window.txt" 2>/dev/null)"
  stop_game
done
echo "window.txt after the third: $(cat "$data/window.txt")"
grep -E "warning|error" "$scratch/game.log" | sed 's/^/game said: /' || true
