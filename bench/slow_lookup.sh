#!/usr/bin/env bash
# Frame times while a host name takes seconds to look up: the client runs headless and paced
# (real time), opens the server list with a listed name whose look-up is held back by
# DOLVEK_LOOKUP_DELAY_MS, waits there past the answer, then connects to the same name from the
# online menu and waits again. Prints the --stats line and fails when any frame's work took
# longer than the limit.
#
#   bench/slow_lookup.sh GAME_DIR [delay_ms] [limit_ms]
set -euo pipefail
game=$(cd "$1" && pwd); delay=${2:-5000}; limit=${3:-20}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
ln -s "$game/res" "$work/res"
mkdir -p "$work/save"
printf '[LastSession]\nname=Bench\nconnect=slow.example:51200\n\n[ServerList]\nserver=slow.example:51200\n\n' \
  >"$work/save/online.ini"
cat >"$work/input.txt" <<'S'
# title → Online → server list (Q), a few seconds there
10 tap Down Arrow
20 tap Z
40 tap Q
# back to the menu, down to Connect, connect to the slow name
520 tap X
540 tap Down Arrow
550 tap Down Arrow
560 tap Z
S
frames=$((560 + delay * 60 / 1000 + 120))
(cd "$work" && DOLVEK_LOOKUP_DELAY_MS=$delay "$game/Dolvek" --headless --stats --frames "$frames" \
   --input "$work/input.txt" ${SHOTS:-} >"$work/out" 2>&1) || true
grep '^stats:' "$work/out"
max=$(sed -n 's/.*max_ms=\([0-9.]*\).*/\1/p' "$work/out")
awk -v m="$max" -v l="$limit" 'BEGIN { exit !(m != "" && m + 0 <= l + 0) }' || {
  echo "a frame took ${max:-?} ms (limit ${limit} ms)" >&2
  exit 1
}
echo "no frame over ${limit} ms while a name took ${delay} ms to look up"
