#!/usr/bin/env bash
# The long network games, on a Release build (not part of ctest): two, three
# and four machines for 5,000 turns, three for 2,000 turns while every socket
# drops, doubles and reorders 10 per cent, and a machine killed in a game of
# three, three with random orders of every kind (one machine hostile) for
# 3,000 turns under those faults, and two with turns of 16 ticks. Every turn
# has equal record and world hashes on every machine and no turn waits more
# than 2 s.
# Usage: tests/run/netgame_soak.bash [build folder, default build-rel]
set -euo pipefail
top="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-$top/build-rel}"
case "$build" in /*) ;; *) build="$top/$build" ;; esac
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPOG_BENCH=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target netgame netgame_orders pog_data
. "$top/tests/run/netgame_lib.bash"
for players in 2 3 4; do
  (net_setup "$build" $((44000 + players * 40)); net_play "$players" 5000)
done
(net_setup "$build" 44300; net_play 3 2000 POGGLETS_NET_LOSS=10 POGGLETS_NET_DUP=10 POGGLETS_NET_REORDER=10)
NET_TURNS=5000 bash "$top/tests/run/netgame_kill.sh" "$build" "$top"
# Random orders of every kind from every machine, one of them hostile, under
# faults; then turns of 16 ticks, asked for by the host's first turn.
NET_TURNS=3000 bash "$top/tests/run/netgame_orders.sh" "$build" "$top"
(net_setup "$build" 44340; net_play 2 400 POGGLETS_TURN_PERIOD=16)
echo "soak: ok"
