#!/usr/bin/env bash
# A fatal error appends its message and a blank line to DDERR.OUT and the
# program still exits 0: once before the main window exists (a data path too
# long), once during the session (a data file missing from the disc), where the
# shutdown runs first.
set -euo pipefail
build="$1"
exe="$build/netgame"
[ -x "$exe" ] || { echo "netgame is not built"; exit 1; }
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

cat > "$tmp/script" <<'END'
# The network set-up: a session of one under the name that lets a host play alone.
dialog 129 press 1
dialog 130 press 1005
dialog 142 type Lone Rider
dialog 142 press 1
dialog 143 type Tester
dialog 143 press 1
dialog 140 press 1
END

run() {  # folder
  set +e
  (cd "$1" && POGGLETS_HOST=headless POGGLETS_NET_PORT=0 POGGLETS_SCRIPT="$tmp/script" POGGLETS_LOG="$1/log" \
    timeout 300 "$exe" >"$1/out" 2>&1)
  rc=$?
  set -e
  [ "$rc" -eq 0 ] || { echo "netgame exited with $rc in $1"; cat "$1/out" "$1/log"; exit 1; }
}

# 1. Before the main window: the data path does not fit.
mkdir -p "$tmp/early"
printf 'earlier\n\n' > "$tmp/early/DDERR.OUT"
printf 'Z:%0300d' 0 > "$tmp/early/pogglets.pgl"
run "$tmp/early"
grep -q 'is too long' "$tmp/early/DDERR.OUT" || { echo "no message in DDERR.OUT"; exit 1; }
head -c 9 "$tmp/early/DDERR.OUT" | grep -q '^earlier' || { echo "DDERR.OUT was not appended to"; exit 1; }
tail -c 2 "$tmp/early/DDERR.OUT" | od -An -c | grep -q '\\n  *\\n' || { echo "no blank line after the message"; exit 1; }
grep -q 'box "FATAL ERROR"' "$tmp/early/log" || { echo "no FATAL ERROR box"; exit 1; }
if grep -q 'shutdown:' "$tmp/early/log"; then echo "a shutdown ran without a window"; exit 1; fi

# 2. During the session: a copy of the disc without the sound table.
cp -r "$build/data/disc" "$tmp/disc"
rm -f "$tmp/disc/PGLS/SOUNDFX.PGL"
mkdir -p "$tmp/late"
printf 'Z:%s' "$(cd "$tmp/disc" && pwd | sed 's|/|\\|g')" > "$tmp/late/pogglets.pgl"
run "$tmp/late"
grep -q 'SOUNDFX' "$tmp/late/DDERR.OUT" || { echo "no message naming the file"; cat "$tmp/late/log"; exit 1; }
tail -c 2 "$tmp/late/DDERR.OUT" | od -An -c | grep -q '\\n  *\\n' || { echo "no blank line after the message"; exit 1; }
s="$(grep -n 'shutdown: exit' "$tmp/late/log" | cut -d: -f1)"
b="$(grep -n 'box "FATAL ERROR"' "$tmp/late/log" | cut -d: -f1)"
[ -n "$s" ] && [ -n "$b" ] && [ "$b" -lt "$s" ] || { echo "the shutdown did not show the message before it ended"; cat "$tmp/late/log"; exit 1; }
echo "netgame: fatal errors logged, exit 0"
