#!/usr/bin/env bash
# The host asks for turns of 16 ticks with its first turn (the TURN_PERIOD
# setting); both machines take them when that turn runs and stay in lockstep.
# Arguments: <build dir> <source dir>.
set -euo pipefail
. "$(dirname "$0")/netgame_lib.bash"
net_setup "$1" 43320
net_play 2 "${NET_TURNS:-60}" POGGLETS_TURN_PERIOD=16
for n in m1 m2; do
  grep -q "turns of 16 ticks" "$net_tmp/$n/log" || { echo "$n kept its turn period"; exit 1; }
done
echo ok
