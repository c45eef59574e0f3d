#!/usr/bin/env bash
# The driven level with every team's pogglets, a scripted flag and dropped
# walkers: the same seed twice ends in the same world, another seed in
# another; and the soldiers' searches give the same world when they scan
# every unit instead of asking the unit index. Arguments: <build dir> <source dir>.
set -euo pipefail
build="$1"
drive="$build/tests/pog_drive_units"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
a="$("$drive" "$build/data/disc" 4 1 2000 "$tmp/a" | grep '^frames ')"
b="$("$drive" "$build/data/disc" 4 1 2000 "$tmp/b" | grep '^frames ')"
c="$("$drive" "$build/data/disc" 4 2 2000 "$tmp/c" | grep '^frames ')"
d="$("$drive" "$build/data/disc" 4 1 2000 "$tmp/d" scan | grep '^frames ')"
echo "seed 1: $a"
echo "seed 1: $b"
echo "seed 2: $c"
echo "seed 1, scanning: $d"
[[ "$a" == "$b" ]] || { echo "the same seed gave two worlds"; exit 1; }
[[ "${a##* }" != "${c##* }" ]] || { echo "another seed gave the same world"; exit 1; }
[[ "$a" == "$d" ]] || { echo "the unit index changed the world"; exit 1; }
echo "ok"
