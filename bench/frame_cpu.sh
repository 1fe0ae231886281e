#!/usr/bin/env bash
# CPU per frame of whole client runs, two builds side by side: each scenario is run headless,
# unpaced (--fast) with --stats, and the process's own user + sys time (from /usr/bin/time)
# is divided by the frames. A one-frame run of the same build and script is subtracted first,
# so start-up (assets, fonts, first world) does not count.
#
#   bench/frame_cpu.sh OLD_GAME_DIR NEW_GAME_DIR [rounds]
# Each GAME_DIR holds Dolvek and res/. Rounds alternate old and new so both see the same load.
set -euo pipefail
old=$(cd "$1" && pwd); new=$(cd "$2" && pwd); rounds=${3:-2}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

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

# cpu_seconds DIR SCRIPT FRAMES → user+sys of the whole process
cpu_seconds() {
  local dir=$1 script=$2 frames=$3 run
  run=$(mktemp -d "$work/run.XXXX")
  ln -s "$dir/res" "$run/res"
  (cd "$run" && /usr/bin/time -f "%U %S" -o "$run/time" "$dir/Dolvek" --headless --fast --seed 1 --stats \
     --frames "$frames" --input "$work/$script.txt" >"$run/stats" 2>/dev/null)
  awk '{ printf "%.3f", $1 + $2 }' "$run/time"
}

printf "%-8s %-6s %7s %9s %9s\n" scenario build frames cpu_s ms/frame
for scenario in title:1200 one:2400 four:1800; do
  name=${scenario%%:*}; frames=${scenario##*:}
  for ((r = 0; r < rounds; r++)); do
    for build in old new; do
      dir=$old; [[ $build == new ]] && dir=$new
      base=$(cpu_seconds "$dir" "$name" 1)
      total=$(cpu_seconds "$dir" "$name" "$frames")
      awk -v n="$name" -v b="$build" -v f="$frames" -v t="$total" -v s="$base" \
        'BEGIN { printf "%-8s %-6s %7d %9.2f %9.3f\n", n, b, f, t - s, (t - s) * 1000 / (f - 1) }'
    done
  done
done
