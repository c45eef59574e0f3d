#!/usr/bin/env bash
# Two headless netgame machines play the first level with the same 600
# frames of scripted mouse and key input each: edge scrolling, the land/water
# tool (both buttons), the lure flag, class and order rectangles with a
# target click, the hand held, moved and let go, and right clicks. Every turn
# both machines must agree on the executed orders and the world, and the
# tools' orders must have run. A longer run kept out of CI, like
# netgame_soak.bash: its input is timed by the virtual clock, which the
# set-up's waits move by real time, so a loaded machine starts late.
# Arguments: <build dir> <source dir>.
set -euo pipefail
. "$(dirname "$0")/netgame_lib.bash"
turns="${NET_TURNS:-3000}"

# The input, timed from vblank $1 (the machines start their level at about
# vblank 1500, the host, and 2150, the joiner, as their set-up exchange
# logs). The pointer starts at the screen's centre and moves by the mouse's
# offset from the centre, halved; the view starts with the player's base
# cell at (160, 120) on the screen and the pogglets in the band below it,
# (96..224, 168..200).
input_script() {
  local t="$1" t0="$1" px=320 py=240
  ev() { echo "input $t $*"; t=$((t + 2)); }
  move() { ev mouse $((320 + 2 * $1)) $((240 + 2 * $2)); px=$((px + $1)); py=$((py + $2)); }
  go() {  # to screen (x, y), 40 pixels a frame at most
    while [ "$px" -ne "$1" ] || [ "$py" -ne "$2" ]; do
      local dx=$(($1 - px)) dy=$(($2 - py))
      [ "$dx" -gt 40 ] && dx=40; [ "$dx" -lt -40 ] && dx=-40
      [ "$dy" -gt 40 ] && dy=40; [ "$dy" -lt -40 ] && dy=-40
      move "$dx" "$dy"
    done
  }
  hold() { t=$((t + $1)); }
  key() { ev text "$1"; }
  click() { ev "$1" down; hold "${2:-2}"; ev "$1" up; }
  # Land/water beside the base: the left button to water, the right to land.
  key 6
  go 320 320; click left 4; go 336 320; click left 4; go 336 336; click right 4
  # The lure flag, twice.
  key 7
  go 280 330; click left; go 220 300; click left
  # Class rectangles over the pogglets: drag and let go.
  for k in 2 4; do
    key "$k"
    go 60 150; ev left down; go 260 230; ev left up; hold 4
  done
  # The order rectangle over them, then its target point.
  key 5
  go 60 150; ev left down; go 260 230; ev left up; go 420 300; click left
  # The hand: the crater and the loose special tile the first level puts
  # beside the pogglets (cells base + (6, 3) and + (6, 5)), then a pogglet,
  # each carried 100 pixels and let go.
  key 8
  for spot in "264 176" "264 208" "160 184"; do
    set -- $spot
    go "$1" "$2"; ev left down; hold 14; go $(($1 + 100)) "$2"; ev left up; hold 4
  done
  # Right clicks for the information over pogglets and ground.
  key 1
  go 150 190; click right; go 400 400; click right
  # Edge scrolling: the right edge, the bottom edge, then back.
  for i in $(seq 12); do move 60 0; done
  for i in $(seq 10); do move 0 60; done
  for i in $(seq 12); do move -60 0; done
  for i in $(seq 10); do move 0 -60; done
  # Keep moving the pointer to the end of the 600 frames.
  while [ "$t" -lt "$((t0 + 600))" ]; do move 8 -6; move -8 6; done
}

run() {  # port first-input-vblank: 0 when a machine started after the input
  net_setup "$build" "$1"
  local v0="$2" at
  input_script "$v0" > "$net_tmp/input"
  local NET_SCRIPT_EXTRA="$net_tmp/input"
  NET_PLAYERS=2 net_start m1 host POGGLETS_LEVEL=0 POGGLETS_TURN_LIMIT="$turns"
  net_wait_log m1 'dialog 140 "Whos Playing" opened'
  net_start m2 join POGGLETS_TURN_LIMIT="$turns"
  net_wait_exit 300
  latest=0
  for n in m1 m2; do
    at="$(sed -n 's/.*exchange 2 done.*vblank \([0-9]*\).*/\1/p' "$net_tmp/$n/log")"
    [ -n "$at" ] || { echo "$n never started its level"; tail -20 "$net_tmp/$n/log"; exit 1; }
    [ "$at" -gt "$latest" ] && latest="$at"
  done
  if [ "$latest" -ge "$v0" ]; then
    echo "a machine started its level at vblank $latest, after the input at $v0"
    net_cleanup
    return 1
  fi
  net_compare "$((turns - 1))" m1 m2
  kinds_run="$(sed -n 's/.* kinds //p' "$net_tmp/m1/turns" | tr ',' '\n' | sort -nu | tr '\n' ' ')"
  net_cleanup
}

build="$1"
# On a loaded machine the set-up takes longer (its waits move the clock), so
# a late start is tried again with the input after it.
if ! run 43330 3000; then
  run 43340 $((latest + 800)) || run 43350 $((latest + 800)) || exit 1
fi
# The orders the tools give: the hand 1, 20, 21, lure flag 2, land/water 3,
# the class rectangles 4..7, the order rectangle and its target 8, 9.
echo "orders run: $kinds_run"
tools=0
for k in 1 2 3 4 5 6 7 8 9 20 21; do
  case " $kinds_run" in *" $k "*) tools=$((tools + 1)) ;; esac
done
[ "$tools" -ge 3 ] || { echo "the scripted tools gave too few orders"; exit 1; }
echo ok
