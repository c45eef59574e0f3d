#!/usr/bin/env bash
# The disc's feature levels headless: on the level of features every type a
# pogglet can set off acts on one; the level of spawners has walkers,
# spreaders and both critter variants after its first frames; the timed
# challenge shows its briefing, runs its clock out, shows its summary after a
# click and ends, the same world twice from one clock epoch.
# Arguments: <build dir> <source dir>.
set -euo pipefail
build="$1"
drive="$build/tests/pog_drive_features"
disc="$build/data/disc"
out="$build/captures/features"
rm -rf "$out"

f="$("$drive" "$disc" "$out/features" features)"
echo "$f"
acted="$(grep '^types acted:' <<<"$f")"
for t in 0 1 2 3 4 6 7 8 9 10 11 12 13 14 15 16 18 19 20; do
  grep -qE "(:| )$t( |$)" <<<"$acted" || { echo "type $t never acted"; exit 1; }
done

s="$("$drive" "$disc" "$out/spawners" spawners 600)"
echo "$s"
read -r _ walkers _ spreaders _ critters <<<"$(grep '^walkers' <<<"$s")"
[[ "$walkers" -gt 0 && "$spreaders" -gt 0 ]] || { echo "no walkers or spreaders"; exit 1; }
[[ "${critters%/*}" -gt 0 && "${critters#*/}" -gt 0 ]] || { echo "a critter variant is missing"; exit 1; }

a="$(POGGLETS_EPOCH=900000000 "$drive" "$disc" "$out/challenge" challenge 6)"
b="$(POGGLETS_EPOCH=900000000 "$drive" "$disc" "$out/challenge-again" challenge 6)"
echo "$a"
grep -q ' end clock ' <<<"$a" || { echo "the challenge did not end by its clock"; exit 1; }
[[ "$(grep '^frame' <<<"$a")" == "$(grep '^frame' <<<"$b")" ]] || { echo "one epoch gave two worlds: $b"; exit 1; }
ls "$out"/challenge/challenge00010.png >/dev/null
echo "ok"
