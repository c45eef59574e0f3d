#!/usr/bin/env bash
# The meeting level driven with every team's pogglets, captured every 250
# frames: the two tribes' soldiers meet, punch, knock each other down and get
# up; team 0's scripted flag raises a building; and the same seed gives the
# same world hash at every 1,000th frame. MEETING_FRAMES sets the length
# (4,000 unless given). Arguments: <build dir> <source dir>.
set -euo pipefail
build="$1"
drive="$build/tests/pog_drive_meeting"
frames="${MEETING_FRAMES:-4000}"
out="$build/captures/meeting_run"
rm -rf "$out"
log="$("$drive" "$build/data/disc" 6 1 "$frames" "$out")"
again="$("$drive" "$build/data/disc" 6 1 "$frames" "$out/again" 0)"
echo "$log"
fail() { echo "FAILED: $*"; exit 1; }
[[ "$(grep '^hash ' <<<"$log")" == "$(grep '^hash ' <<<"$again")" ]] || fail "the same seed gave another world"
[[ "$(grep -c '^hash ' <<<"$log")" -eq $((frames / 1000)) ]] || fail "hash lines missing"
seen() { grep "^seen $1 " <<<"$log" | cut -d' ' -f3; }
for s in 15 17 23 24; do [[ "$(seen "$s")" -gt 0 ]] || fail "nobody was ever in state $s"; done
[[ "$(seen 16)" -gt 0 || "$(seen 18)" -gt 0 ]] || fail "no right punch"
[[ "$(grep '^buildings_raised ' <<<"$log" | cut -d' ' -f2)" -gt 0 ]] || fail "no building raised"
n="$(ls "$out"/meeting_*.png | wc -l)"
[[ "$n" -eq $((frames / 250)) ]] || fail "$n captures instead of $((frames / 250))"
echo "ok"
