#!/usr/bin/env bash
# The same level run twice from the same seed ends in the same world; another
# seed gives another world. Arguments: <build dir> <source dir>.
set -euo pipefail
build="$1"
drive="$build/tests/pog_drive"
disc="$build/data/disc"
level=4      # the largest level of the disc
frames=10000
a="$("$drive" "$disc" "$level" 1 "$frames")"
b="$("$drive" "$disc" "$level" 1 "$frames")"
c="$("$drive" "$disc" "$level" 2 "$frames")"
echo "seed 1: $a"
echo "seed 1: $b"
echo "seed 2: $c"
[[ "$a" == "$b" ]] || { echo "the same seed gave two worlds"; exit 1; }
[[ "${a##* }" != "${c##* }" ]] || { echo "another seed gave the same world"; exit 1; }
echo "ok"
