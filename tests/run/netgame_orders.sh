#!/usr/bin/env bash
# Three machines play in lockstep under 10 per cent loss, duplication and
# reordering while each queues random valid orders of every kind through the
# issuing procedure; the third is also a hostile peer (out-of-range payloads in
# its lists, forged turn messages beside them). Every machine, the hostile one
# included, agrees turn by turn on the orders run and the world; the others
# drop the forged messages. (The long run: tests/run/netgame_soak.bash.)
# Arguments: <build dir> <source dir>.
set -euo pipefail
. "$(dirname "$0")/netgame_lib.bash"
NET_EXE="$(cd "$1" && pwd)/tests/netgame_orders"
net_setup "$1" 43280
turns="${NET_TURNS:-200}"
faults=(POGGLETS_NET_LOSS=10 POGGLETS_NET_DUP=10 POGGLETS_NET_REORDER=10)
NET_PLAYERS=3 net_start m1 host POGGLETS_LEVEL=2 POGGLETS_TURN_LIMIT="$turns" POGGLETS_ORDER_SEED=11 "${faults[@]}"
net_wait_log m1 'dialog 140 "Whos Playing" opened'
net_start m2 join POGGLETS_TURN_LIMIT="$turns" POGGLETS_ORDER_SEED=12 "${faults[@]}"
sleep 0.3
net_start m3 join POGGLETS_TURN_LIMIT="$turns" POGGLETS_ORDER_SEED=13 POGGLETS_HOSTILE=1 "${faults[@]}"
net_wait_exit 300
net_compare "$((turns - 1))" m1 m2 m3
# The orders did something: the turns carried records.
empty="$(head -n 1 "$net_tmp/m1/turns" | cut -d' ' -f4)"
carried="$(cut -d' ' -f4 "$net_tmp/m1/turns" | grep -cv "^$empty\$" || true)"
echo "turns that carried orders: $carried"
[ "$carried" -gt $((turns / 2)) ] || { echo "too few turns carried orders"; exit 1; }
for n in m1 m2; do
  d="$(grep -c "dropped" "$net_tmp/$n/log" || true)"
  echo "$n dropped $d forged messages"
  [ "$d" -gt 10 ] || { echo "$n did not drop the forged messages"; exit 1; }
  r="$(grep -c "refused" "$net_tmp/$n/log" || true)"
  echo "$n refused $r records"
done
echo ok
