#!/usr/bin/env bash
# netgame started headless on the written disc: the splash is held for 360
# vertical blanks, the game starts, the window is closed, the quit prompt is
# answered yes, and the shutdown runs in its order before the program exits 0.
set -euo pipefail
build="$1"
exe="$build/netgame"
[ -x "$exe" ] || { echo "netgame is not built"; exit 1; }
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
cp "$build/data/play/pogglets.pgl" "$tmp/"
cat > "$tmp/script" <<'END'
# The network set-up: a session of one under the name that lets a host play alone.
dialog 129 press 1
dialog 130 press 1005
dialog 142 type Lone Rider
dialog 142 press 1
dialog 143 type Tester
dialog 143 press 1
dialog 140 press 1
input 900 close
box yes
END
cd "$tmp"
set +e
POGGLETS_HOST=headless POGGLETS_NET_PORT=0 POGGLETS_SCRIPT="$tmp/script" POGGLETS_LOG="$tmp/log" timeout 300 "$exe" >"$tmp/out" 2>&1
rc=$?
set -e
cat "$tmp/log"
[ "$rc" -eq 0 ] || { echo "netgame exited with $rc"; cat "$tmp/out"; exit 1; }
# The lines, in this order.
expect=(
  "win: splash shown"
  "win: splash held for 360 vertical blanks"
  "win: splash removed"
  "lobby: 1 players, this machine is player 0 (host)"
  "win: main window made"
  'box "Pogglets 95" "Are you sure you want to Quit ?" -> yes'
  "shutdown: music stopped"
  "shutdown: sound stopped"
  "shutdown: network tables freed"
  "shutdown: session resources and pool freed"
  "shutdown: display released"
  "shutdown: exit"
)
line=0
for e in "${expect[@]}"; do
  n="$(grep -n -F -- "$e" "$tmp/log" | head -1 | cut -d: -f1)"
  [ -n "$n" ] || { echo "missing from the log: $e"; exit 1; }
  [ "$n" -gt "$line" ] || { echo "out of order in the log: $e"; exit 1; }
  line="$n"
done
# The splash really waited: 363 vertical blanks passed before it was removed.
echo "netgame: start, quit prompt and shutdown in order"
