#!/usr/bin/env bash
# Two headless machines through the front end: the host's level map chooses
# the level with the mouse while the joiner waits; both play it; the joiner
# leaves (Esc, then y); the host shows the results table, the won picture and
# its level map again, and ends on SIGTERM. With FRONT_CAPTURE=<folder> every
# frame of both machines is kept there (m1/, m2/).
# Arguments: <build dir> <source dir>.
set -euo pipefail
. "$(dirname "$0")/netgame_lib.bash"
net_setup "$1" 43480
cap1=() cap2=()
if [ -n "${FRONT_CAPTURE:-}" ]; then
  mkdir -p "$FRONT_CAPTURE/m1" "$FRONT_CAPTURE/m2"
  cap1=(POGGLETS_CAPTURE="$FRONT_CAPTURE/m1")
  cap2=(POGGLETS_CAPTURE="$FRONT_CAPTURE/m2")
fi
# The host: on its level map (open from about vertical blank 1540) the next
# level arrow twice (over the gap), then play. Afterwards, every 20 seconds,
# the pointer to the top left corner, where the level map has no button, and
# a click: each one ends the results table or the won picture.
{
  echo "input 2000 mouse 600 256"
  echo "input 2010 left down"; echo "input 2012 left up"
  echo "input 2030 left down"; echo "input 2032 left up"
  echo "input 2050 mouse 552 420"; echo "input 2053 mouse 320 412"
  echo "input 2080 left down"; echo "input 2082 left up"
  for t in $(seq 3400 1200 200000); do
    echo "input $t mouse 20 20"; echo "input $((t + 3)) left down"; echo "input $((t + 5)) left up"
  done
} > "$net_tmp/host.input"
# The joiner: Esc, and y two seconds later, every ten seconds; the ones that
# come before its level starts do nothing.
{
  for t in $(seq 3000 600 400000); do
    echo "input $t key_down ESC"; echo "input $((t + 1)) key_up ESC"
    echo "input $((t + 120)) char 121"
  done
} > "$net_tmp/join.input"
NET_PLAYERS=2 NET_SCRIPT_EXTRA="$net_tmp/host.input" net_start m1 host "${cap1[@]}"
net_wait_log m1 'dialog 140 "Whos Playing" opened'
NET_SCRIPT_EXTRA="$net_tmp/join.input" net_start m2 join "${cap2[@]}"
net_wait_log m1 "front: level map, world 0 slot 0" 120
net_wait_log m2 "front: loaded" 120
net_wait_log m1 "front: level 152 chosen" 120
net_wait_log m2 "sync: exchange 1 done, level 152" 120
# The joiner plays, then leaves through its quit prompt.
net_wait_log m2 "cmd: the local player leaves" 240
net_wait_log m1 "front: results of 2 players" 240
net_wait_log m1 "front: end-of-level picture, outcome 1" 120
for i in $(seq 1 1200); do
  [ "$(grep -c "front: level map, world 0 slot 0" "$net_tmp/m1/log")" -ge 2 ] && break
  sleep 0.1
done
[ "$i" -lt 1200 ] || { echo "the host's level map did not come back"; tail "$net_tmp/m1/log"; exit 1; }
sleep 1
kill -TERM "$net_pid_m1"
net_wait_exit 60
grep -q "shutdown: front end freed" "$net_tmp/m1/log" || { echo "the host did not end from its level map"; tail "$net_tmp/m1/log"; exit 1; }
grep -q "front: level map" "$net_tmp/m2/log" && { echo "the joiner showed a level map"; exit 1; }
echo "two machines: the host's level map, the level, the results, the won picture and the map again"
