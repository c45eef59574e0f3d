#!/usr/bin/env bash
# Three machines play in lockstep while every socket drops, doubles and
# reorders 10 per cent of its datagrams; no turn waits more than 2 s.
# Arguments: <build dir> <source dir>.
set -euo pipefail
. "$(dirname "$0")/netgame_lib.bash"
net_setup "$1" 43200
net_play 3 "${NET_TURNS:-300}" POGGLETS_NET_LOSS=10 POGGLETS_NET_DUP=10 POGGLETS_NET_REORDER=10
echo ok
