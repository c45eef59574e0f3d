#!/usr/bin/env bash
# Four headless netgame machines play in lockstep; a fifth that tries to join
# the full session is refused. Arguments: <build dir> <source dir>.
set -euo pipefail
. "$(dirname "$0")/netgame_lib.bash"
net_setup "$1" 43160
NET_FIFTH=1 net_play 4 "${NET_TURNS:-200}"
echo ok
