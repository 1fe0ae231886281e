#!/usr/bin/env bash
# Idle CPU of dedicated servers side by side: each is started at once, left to settle for 5 s,
# then its own user + sys time (utime + stime from /proc/PID/stat) and its voluntary context
# switches (one per sleep, so wake-ups) are read over the next SECONDS seconds.
#
#   bench/server_idle.sh [seconds] NAME=COMMAND...      e.g.
#   bench/server_idle.sh 30 old="/tmp/oldbuild/game/Dolvek_Server --headless port=51301" \
#                           new="build-rel/game/Dolvek_Server --headless port=51302" \
#                           teeworlds="/usr/games/teeworlds-server 'sv_port 8399'"
set -euo pipefail
seconds=$1; shift
work=$(mktemp -d)
hz=$(getconf CLK_TCK)
declare -A pids
names=()
for server in "$@"; do
  name=${server%%=*}; cmd=${server#*=}
  mkdir -p "$work/$name"
  (cd "$work/$name" && exec bash -c "exec $cmd" </dev/null >"$work/$name/out" 2>&1) &
  pids[$name]=$!
  names+=("$name")
done
cleanup() { for n in "${names[@]}"; do kill "${pids[$n]}" 2>/dev/null || true; done; wait 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT
sleep 5
ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
switches() { awk '/^voluntary_ctxt_switches/ { print $2 }' "/proc/$1/status"; }
declare -A t0 s0
for n in "${names[@]}"; do t0[$n]=$(ticks "${pids[$n]}"); s0[$n]=$(switches "${pids[$n]}"); done
sleep "$seconds"
printf "%-10s %8s %10s %12s\n" server cpu_s cpu_% wakeups/s
for n in "${names[@]}"; do
  t=$(ticks "${pids[$n]}"); s=$(switches "${pids[$n]}")
  awk -v n="$n" -v d=$((t - t0[$n])) -v hz="$hz" -v secs="$seconds" -v w=$((s - s0[$n])) \
    'BEGIN { printf "%-10s %8.2f %9.2f%% %12.0f\n", n, d / hz, 100 * d / hz / secs, w / secs }'
done
