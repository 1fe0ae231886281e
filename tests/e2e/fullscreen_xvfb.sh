#!/usr/bin/env bash
# F11 and Alt+Enter on a real X display: run inside xvfb-run with a 1280x1024 screen.
#   fullscreen_xvfb.sh GAME_DIR WORK_DIR [SHOT_DIR]
# Starts a window manager (full screen is the window manager's job on X11) and the game, presses
# each key twice and checks the window takes the screen's size and returns to 800x600; saves a
# screenshot of the display after each step when SHOT_DIR is given. Exit 0 when all held.
set -u
game="$1" work="$2" shots="${3:-}"
export SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null
cd "$work" || exit 2
openbox >/dev/null 2>&1 &
wm=$!
trap 'kill $wm 2>/dev/null' EXIT
sleep 1
"$game/Dolvek" --frames 100000 2>/dev/null &
pid=$!
win=""
for _ in $(seq 1 300); do
  win=$(xdotool search --name "Dolvek Ver" 2>/dev/null | head -1)
  [ -n "$win" ] && break
  sleep 0.2
done
[ -n "$win" ] || { echo "no game window"; kill $pid; exit 1; }
size() { xdotool getwindowgeometry "$win" | sed -n 's/.*Geometry: //p'; }
shot() { [ -n "$shots" ] && import -window root "$shots/$1.png"; }
# Waits (up to a minute: the first frames of a sanitizer build are slow) for the size.
expect() {
  for _ in $(seq 1 240); do [ "$(size)" = "$1" ] && return 0; sleep 0.25; done
  echo "expected $1, window is $(size)"; return 1
}
press() {
  if [ "$1" = F11 ]; then
    xdotool keydown F11; sleep 0.2; xdotool keyup F11
  else
    xdotool keydown alt keydown Return; sleep 0.2; xdotool keyup Return keyup alt
  fi
}
ok=0
expect 800x600 || ok=1
sleep 2
xdotool windowfocus --sync "$win" 2>/dev/null
shot 0_window
for key in F11 AltEnter; do
  press $key; expect 1280x1024 || ok=1; sleep 0.5; shot "1_${key}_full"; echo "$key: $(size)"
  press $key; expect 800x600 || ok=1; sleep 0.5; shot "2_${key}_back"; echo "$key again: $(size)"
done
press F11; expect 1280x1024 || ok=1
kill -TERM $pid; wait $pid
grep -qx "fullscreen=1" save/options.ini || { echo "full screen not remembered"; ok=1; }
exit $ok
