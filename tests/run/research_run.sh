#!/usr/bin/env bash
# Disc level 3 (graphics set 4) driven with team 0 researching inventions by
# the research tick and using them through the shared use: a scientist
# carries the mine pair and the lure object to their points, a far blast
# throws a crowd, a storm drops bombs over its rectangle, the quake shifts the
# view on odd frames. The same seed twice gives the same world hash.
# Arguments: <build dir> <source dir>.
set -euo pipefail
build="$1"
drive="$build/tests/pog_drive_research"
out="$build/captures/research_run"
rm -rf "$out"
log="$("$drive" "$build/data/disc" 3 1 6000 "$out")"
echo "$log"
fail() { echo "FAILED: $*"; exit 1; }
grep -q '^graphics_set 4$' <<<"$log" || fail "level 3 is not of graphics set 4"
for k in mines lure blast storm quake; do
  grep -q "^use $k .*: done$" <<<"$log" || fail "kind $k was not researched and used"
done
read -r _ m45 m46 _ lured _ <<<"$(grep '^mines ' <<<"$log")"
[[ "$m45" -eq 1 && "$m46" -eq 1 && "$lured" -eq 1 ]] || fail "no mine pair with its lure where the carrier arrived"
read -r _ _ lx ly _ frame _ _ ux uy _ <<<"$(grep '^lure at ' <<<"$log")"
[[ "$frame" -eq 380 && "$lx" -eq "$ux" ]] || fail "the lure object did not move to its point"
[[ "$(grep '^blast thrown ' <<<"$log" | cut -d' ' -f3)" -gt 1 ]] || fail "the blast threw no crowd"
[[ "$(grep '^storm ' <<<"$log" | awk '{print $3}')" -eq 15 ]] || fail "the storm did not take intensity 15"
[[ "$(grep '^storm ' <<<"$log" | awk '{print $10}')" -gt 0 ]] || fail "no bombs fell"
[[ "$(grep '^quake amplitude ' <<<"$log" | cut -d' ' -f3)" -gt 0 ]] || fail "the quake has no amplitude"
for c in mines lure blast storm quake_odd quake_even; do [[ -s "$out/$c.png" ]] || fail "no capture $c"; done
first="$(grep '^frames ' <<<"$log")"
second="$("$drive" "$build/data/disc" 3 1 6000 "$out/again" | grep '^frames ')"
[[ "$first" == "$second" ]] || fail "the same seed gave another world: $first / $second"
echo "ok"
