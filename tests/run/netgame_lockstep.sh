#!/usr/bin/env bash
# Two headless netgame machines on 127.0.0.1 find each other through a
# scripted set-up, play the host's level with a team each, and agree turn by
# turn on the executed orders and the world. (The longer runs:
# tests/run/netgame_soak.bash.) Arguments: <build dir> <source dir>.
set -euo pipefail
. "$(dirname "$0")/netgame_lib.bash"
net_setup "$1" 43120
net_play 2 "${NET_TURNS:-500}"
echo ok
