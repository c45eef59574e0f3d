#!/usr/bin/env bash
# The largest level with every unit array full: the world comes out the same
# whether the soldiers' and shots' searches ask the unit index or scan every
# unit, and checking every answer of the index against the scan finds no
# difference. Arguments: <build dir> <source dir>.
set -euo pipefail
build="$1"
drive="$build/tests/pog_drive_crowd"
frames="${CROWD_FRAMES:-400}"
index="$("$drive" "$build/data/disc" 4 1 "$frames" index)"
scan="$("$drive" "$build/data/disc" 4 1 "$frames" scan)"
check="$("$drive" "$build/data/disc" 4 1 "$frames" check)"
echo "index: $(grep '^frames ' <<<"$index")"
echo "scan:  $(grep '^frames ' <<<"$scan")"
echo "check: $(grep '^frames ' <<<"$check"), $(grep '^answers ' <<<"$check"), $(grep '^mismatches ' <<<"$check")"
[[ "$(grep '^hash ' <<<"$index")" == "$(grep '^hash ' <<<"$scan")" ]] || { echo "the unit index changed the world"; exit 1; }
[[ "$(grep '^hash ' <<<"$check")" == "$(grep '^hash ' <<<"$scan")" ]] || { echo "the checked run gave another world"; exit 1; }
[[ "$(grep '^mismatches ' <<<"$check")" == "mismatches 0" ]] || { echo "the index answered otherwise than the scan"; exit 1; }
[[ "$(grep '^answers ' <<<"$check" | cut -d' ' -f2)" -gt 0 ]] || { echo "the index answered nothing"; exit 1; }
echo "ok"
