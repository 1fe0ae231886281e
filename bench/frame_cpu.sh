#!/usr/bin/env bash
# CPU per frame of whole client runs, two builds side by side: each scenario is run unpaced
# (--fast) with --stats, and the process's own user + sys time (from /usr/bin/time) is divided
# by the frames. A one-frame run of the same build and script is subtracted first, so start-up
# (assets, fonts, first world) does not count. The "floor" rows are bench/blit_floor.cpp: one
# 800 × 600 copy and a present per frame, the least any game's frame costs with that renderer.
#
#   bench/frame_cpu.sh OLD_GAME_DIR NEW_GAME_DIR [rounds]
# Each GAME_DIR holds Dolvek and res/. Rounds alternate old and new so both see the same load.
# Headless (offscreen video, software renderer) unless FRAME_CPU_WINDOW=1, which runs real
# windows on $DISPLAY once per renderer of FRAME_CPU_RENDERERS (default "auto software opengl";
# auto sets no SDL_RENDER_DRIVER, so each build picks its own). bench/frame_cpu_window.sh
# does that under Xvfb. With windows, what the X server spends meanwhile is added to each run
# (Xvfb is running on the same processor: a picture handed over in shared memory is copied
# there, not in the game).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
old=$(cd "$1" && pwd); new=$(cd "$2" && pwd); rounds=${3:-2}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
windowed=${FRAME_CPU_WINDOW:-}
renderers=auto
[[ -n $windowed ]] && renderers=${FRAME_CPU_RENDERERS:-auto software opengl}
headless=(--headless)
[[ -n $windowed ]] && headless=()

c++ -O2 -o "$work/blit_floor" "$here/blit_floor.cpp" $(pkg-config --cflags --libs sdl2)

cat >"$work/title.txt" <<'S'
# no input: the title screen
S
cat >"$work/one.txt" <<'S'
10 tap Z
30 tap Left Arrow
60 tap Z
70 down Down Arrow
70 down Z
S
cat >"$work/four.txt" <<'S'
10 tap Z
30 tap Left Arrow
60 tap Z
80 tap 78
90 pad 0 down 7
100 pad 1 down 7
120 down Down Arrow
120 down Z
120 down 76
120 down 78
120 pad 0 down 0
120 pad 1 down 0
S

# with_renderer NAME COMMAND... → runs COMMAND with SDL_RENDER_DRIVER set for NAME
with_renderer() {
  local r=$1; shift
  if [[ $r == auto ]]; then env -u SDL_RENDER_DRIVER "$@"; else SDL_RENDER_DRIVER=$r "$@"; fi
}

# xserver_ticks → utime + stime of the X server of $DISPLAY (0 when headless or not found)
xserver=""
if [[ -n $windowed ]]; then
  xserver=$(pgrep -f "^Xvfb ${DISPLAY%%.*}( |$)" | head -n 1 || true)
fi
xserver_ticks() {
  if [[ -n $xserver && -r /proc/$xserver/stat ]]; then awk '{ print $14 + $15 }' "/proc/$xserver/stat"; else echo 0; fi
}
hz=$(getconf CLK_TCK)

# cpu_seconds RENDERER DIR SCRIPT FRAMES → user+sys of the whole process; DIR "floor" runs
# the floor program
cpu_seconds() {
  local renderer=$1 dir=$2 script=$3 frames=$4 run x0
  run=$(mktemp -d "$work/run.XXXX")
  x0=$(xserver_ticks)
  if [[ $dir == floor ]]; then
    with_renderer "$renderer" /usr/bin/time -f "%U %S" -o "$run/time" "$work/blit_floor" "$frames" "${headless[@]}" \
      >/dev/null 2>&1
  else
    ln -s "$dir/res" "$run/res"
    (cd "$run" && with_renderer "$renderer" /usr/bin/time -f "%U %S" -o "$run/time" "$dir/Dolvek" "${headless[@]}" \
       --fast --seed 1 --stats --frames "$frames" --input "$work/$script.txt" >"$run/stats" 2>/dev/null)
    sed -n 's/.*\(renderer=.*\)/\1/p' "$run/stats" >"$work/last_renderer"
  fi
  awk -v x="$(( $(xserver_ticks) - x0 ))" -v hz="$hz" '{ printf "%.3f", $1 + $2 + x / hz }' "$run/time"
}

printf "%-9s %-8s %-6s %7s %9s %9s  %s\n" renderer scenario build frames cpu_s ms/frame drawn_by
for renderer in $renderers; do
  for scenario in floor:1200 title:1200 one:2400 four:1800; do
    name=${scenario%%:*}; frames=${scenario##*:}
    builds="old new"
    [[ $name == floor ]] && builds=floor
    for ((r = 0; r < rounds; r++)); do
      for build in $builds; do
        dir=$old; [[ $build == new ]] && dir=$new; [[ $build == floor ]] && dir=floor
        echo "" >"$work/last_renderer"
        base=$(cpu_seconds "$renderer" "$dir" "$name" 1)
        total=$(cpu_seconds "$renderer" "$dir" "$name" "$frames")
        awk -v rr="$renderer" -v n="$name" -v b="$build" -v f="$frames" -v t="$total" -v s="$base" \
          -v by="$(cat "$work/last_renderer")" \
          'BEGIN { printf "%-9s %-8s %-6s %7d %9.2f %9.3f  %s\n", rr, n, b, f, t - s, (t - s) * 1000 / (f - 1), by }'
      done
    done
  done
done
