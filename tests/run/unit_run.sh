#!/usr/bin/env bash
# A level of the disc driven for 10,000 frames with every team's pogglets,
# captured every 500 frames: every class walks in every facing and idles,
# walkers turn at water, team 0's scripted lure flag draws its builders (one
# raises a building there), value D rises, and soldiers chase the walkers a
# hand set down beside them. Arguments: <build dir> <source dir>.
set -euo pipefail
build="$1"
drive="$build/tests/pog_drive_units"
out="$build/captures/unit_run"
rm -rf "$out"
log="$("$drive" "$build/data/disc" 4 1 10000 "$out")"
echo "$log"
fail() { echo "FAILED: $*"; exit 1; }
for k in 0 1 2 3; do
  read -r _ _ up right down left <<<"$(grep "^walked $k " <<<"$log")"
  for n in "$up" "$right" "$down" "$left"; do [[ "$n" -gt 0 ]] || fail "class $k does not walk in every facing"; done
done
read -r _ i0 i1 i2 i3 <<<"$(grep '^idle ' <<<"$log")"
for n in "$i0" "$i1" "$i2" "$i3"; do [[ "$n" -gt 0 ]] || fail "a class never idles"; done
[[ "$(grep '^water_turns ' <<<"$log" | cut -d' ' -f2)" -gt 0 ]] || fail "nobody turned at water"
[[ "$(grep '^soldiers_running ' <<<"$log" | cut -d' ' -f2)" -gt 0 ]] || fail "no soldier chased"
read -r _ d_first d_last <<<"$(grep '^value_d ' <<<"$log")"
[[ "$d_last" -gt "$d_first" ]] || fail "value D did not rise"
read -r _ team _ _ _ start _ nearest _ built <<<"$(grep '^flag ' <<<"$log")"
[[ "$team" -eq 0 ]] || fail "no flag was placed"
[[ "$built" -eq 1 || "$nearest" -lt 24 ]] || fail "the flag drew no builder (nearest $nearest of $start)"
n="$(ls "$out"/units_*.png | wc -l)"
[[ "$n" -eq 20 ]] || fail "$n captures instead of 20"
echo "ok"
