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
# With the script's help (value C for the shots; pogglets set down on
# cliffs, structure stones and water): births, falls, hops, shots and
# drownings are all seen, and the same seed again gives the same world.
# (The first births come after some 5,000 frames; the second run, shorter,
# is compared over its own length.)
events="$("$drive" "$build/data/disc" 6 1 6000 "$out/events" 1000 events)"
events_again="$("$drive" "$build/data/disc" 6 1 3000 "$out/events_again" 0 events)"
echo "with events:"
echo "$events" | grep -v '^hash '
[[ "$(grep '^hash ' <<<"$events" | head -n 3)" == "$(grep '^hash ' <<<"$events_again")" ]] ||
  fail "the same seed gave another world with events"
seen_in() { grep "^seen $1 " <<<"$events" | cut -d' ' -f3; }
[[ "$(grep '^births ' <<<"$events" | cut -d' ' -f2)" -gt 0 ]] || fail "no births"
for s in 31 40 9 5; do [[ "$(seen_in "$s")" -gt 0 ]] || fail "nobody was ever in state $s with events"; done
echo "ok"
