#!/usr/bin/env bash
# Two headless netgame machines play the first level with the same scripted
# mouse and key input each, timed by the level's turns: a launch pad
# placed and its launcher's target given, the land/water tool (both
# buttons), the lure flag, the four class rectangles, the order rectangle
# with a target click, the hand on the crater, the loose special tile and a
# pogglet, right clicks, and edge scrolling. The pointer is put on the
# places of each player's own start (its pogglets, crater, open ground, ...)
# and moved from there by the mouse. Every turn both machines must agree on
# the executed orders and the world, and every tool's order must have come
# from both players. NET_FRAMES sets how many turns the input goes on
# (600 by default, a turn a frame); the level runs 150 turns past it.
# Arguments: <build dir> <source dir>.
set -euo pipefail
. "$(dirname "$0")/netgame_lib.bash"
NET_EXE="$(cd "$1" && pwd)/tests/netgame_pointer"
frames="${NET_FRAMES:-600}"

# The input, in turns from the level's first one (see
# tests/programs/netgame_pointer.cpp for "place"). The pointer moves by the
# mouse's offset from the screen's centre, halved.
input_script() {
  local t=30
  ev() { echo "$t $*"; t=$((t + 2)); }
  place() { echo "$t place $*"; t=$((t + 4)); }
  move() { ev mouse $((320 + 2 * $1)) $((240 + 2 * $2)); }
  drag() {  # by (dx, dy), 40 pixels a frame at most
    local x="$1" y="$2"
    while [ "$x" -ne 0 ] || [ "$y" -ne 0 ]; do
      local dx="$x" dy="$y"
      [ "$dx" -gt 40 ] && dx=40; [ "$dx" -lt -40 ] && dx=-40
      [ "$dy" -gt 40 ] && dy=40; [ "$dy" -lt -40 ] && dy=-40
      move "$dx" "$dy"; x=$((x - dx)); y=$((y - dy))
    done
  }
  hold() { t=$((t + $1)); }
  key() { ev text "$1"; }
  click() { ev "$1" down; hold "${2:-2}"; ev "$1" up; }
  # The launch pad (selected from the start) on open ground by the
  # pogglets; a scientist carries it there. Then its target, 100 pixels
  # off, clicked until the launcher stands.
  place open 0 0; click left 4
  for i in $(seq 12); do hold 12; place launcher 100 0; click left; done
  # Land/water: land beside the water to water with the left button, the
  # water back to land with the right.
  key 6
  place shore 0 0; click left 4; place water 0 0; click right 4
  # The lure flag, twice.
  key 7
  place open 0 0; click left; place open 16 0; click left
  # Class rectangles over the pogglets: drag and let go.
  for k in 1 2 3 4; do
    key "$k"
    place units -90 -30; ev left down; drag 180 60; ev left up; hold 4
  done
  # The order rectangle over them, then its target point; twice, as the
  # pogglets walk about.
  key 5
  for i in 1 2; do
    place units -90 -40; ev left down; drag 180 80; ev left up; place open 0 0; click left; hold 20
  done
  # The hand: the crater, the loose special tile and a pogglet (twice), each
  # carried 100 pixels to the left and let go.
  key 8
  for spot in crater tile pogglet pogglet; do
    place "$spot" 0 0; ev left down; hold 14; drag -100 0; ev left up; hold 4
  done
  # Right clicks for the information over a pogglet and the ground.
  key 1
  place pogglet 0 0; click right; place open 0 0; click right
  # Edge scrolling: the right edge, the bottom edge, then back.
  for i in $(seq 12); do move 60 0; done
  for i in $(seq 10); do move 0 60; done
  for i in $(seq 12); do move -60 0; done
  for i in $(seq 10); do move 0 -60; done
  # Keep moving the pointer to the end.
  while [ "$t" -lt "$frames" ]; do move 8 -6; move -8 6; done
}

net_setup "$1" 43400
input_script > "$net_tmp/input"
turns=$((frames + 150))
NET_PLAYERS=2 net_start m1 host POGGLETS_LEVEL=0 POGGLETS_TURN_LIMIT="$turns" POGGLETS_INPUT="$net_tmp/input"
net_wait_log m1 'dialog 140 "Whos Playing" opened'
net_start m2 join POGGLETS_TURN_LIMIT="$turns" POGGLETS_INPUT="$net_tmp/input"
net_wait_exit 300
net_compare "$((turns - 1))" m1 m2
# The orders every tool gives, from both players: invention use 0 and the
# launcher's target 24, the hand 1 (a pogglet) and 21 (the crater and the
# tile), lure flag 2, land/water 3, the class rectangles 4..7, the order
# rectangle and its target 8, 9.
kinds=" $(sed -n 's/.* kinds //p' "$net_tmp/m1/turns" | tr ',' '\n' | sort -u | tr '\n' ' ')"
echo "orders run (kind:player): $kinds"
for p in 0 1; do
  for k in 0 24 1 21 2 3 4 5 6 7 8 9; do
    case "$kinds" in *" $k:$p "*) ;; *) echo "no order of kind $k from player $p ran"; grep "input:" "$net_tmp"/m*/log; exit 1 ;; esac
  done
done
echo ok
