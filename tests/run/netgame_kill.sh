#!/usr/bin/env bash
# Three machines play; one is killed (SIGKILL) in the middle of the game. The
# others drop it within the heartbeat time-out (3 s here) and go on with equal
# record and world hashes. Arguments: <build dir> <source dir>.
set -euo pipefail
. "$(dirname "$0")/netgame_lib.bash"
net_setup "$1" 43240
turns="${NET_TURNS:-400}"
NET_PLAYERS=3 net_start m1 host POGGLETS_LEVEL=2 POGGLETS_TURN_LIMIT="$turns"
net_wait_log m1 'dialog 140 "Whos Playing" opened'
net_start m2 join POGGLETS_TURN_LIMIT="$turns"
# m3 joins second, so that it is player 2 (id 3) on every machine.
net_wait_log m1 "(m2) joined" 30
net_start m3 join
# Killed once it has played a while.
for i in $(seq 1 600); do
  [ "$({ wc -l < "$net_tmp/m3/turns"; } 2>/dev/null || echo 0)" -ge 100 ] && break
  sleep 0.1
done
kill -9 "$net_pid_m3"
killed_at="$(date +%s%3N)"
echo "m3 killed after $(wc -l < "$net_tmp/m3/turns") turns"
net_wait_log m1 "net: player 2 (id 3) left the game" 10
net_wait_log m2 "net: player 2 (id 3) left the game" 10
dropped_at="$(date +%s%3N)"
echo "dropped $((dropped_at - killed_at)) ms after the kill"
[ $((dropped_at - killed_at)) -lt 5000 ] || { echo "the killed machine was dropped too late"; exit 1; }
for p in "$net_pid_m1" "$net_pid_m2"; do
  for i in $(seq 1 1200); do kill -0 "$p" 2>/dev/null || break; sleep 0.1; done
done
net_compare "$turns" m1 m2
# The killed machine agreed with the others on every turn it ran.
n="$(wc -l < "$net_tmp/m3/turns")"
cut -d' ' -f1-6 "$net_tmp/m3/turns" > "$net_tmp/m3.cut"
head -n "$n" "$net_tmp/m1/turns" | cut -d' ' -f1-6 | cmp -s - "$net_tmp/m3.cut" || { echo "m3 differed before it died"; exit 1; }
echo ok
