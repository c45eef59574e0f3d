#!/usr/bin/env bash
# The world of a level run from one seed does not depend on what only one
# machine sees or does: which player's row and view it shows, where that view
# is, whether frames are captured, or whether the level was played and
# restarted before. Another seed gives another world.
# Arguments: <build dir> <source dir>.
set -euo pipefail
build="$1"
drive="$build/tests/pog_drive"
[ -x "$drive" ] || { echo "pog_drive is not built"; exit 1; }
disc="$build/data/disc"
level=4      # the largest level of the disc
frames=2000
short=300    # the captured run writes a PNG a frame
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

run() {  # name, seed, frames, options...
  local name="$1" seed="$2" n="$3"; shift 3
  "$drive" "$disc" "$level" "$seed" "$n" "$@" >"$tmp/$name" 2>"$tmp/$name.err" || echo "exit $?" >>"$tmp/$name"
}
run base 1 "$frames" &
run shown 1 "$frames" --shown 2 --view 400 300 &
run shown_far 1 "$frames" --shown 3 --view 2000 2000 &
run restarted 1 "$frames" --restart 700 &
run seed2 2 "$frames" &
run base_short 1 "$short" &
mkdir -p "$tmp/captures"
POGGLETS_CAPTURE="$tmp/captures" run captured 1 "$short" &
wait

failed=0
same() {  # name, reference, what
  echo "$1: $(cat "$tmp/$1")"
  if [ "$(cat "$tmp/$1")" != "$(cat "$tmp/$2")" ]; then
    echo "  differs from $2 ($(cat "$tmp/$2")): $3 changed the world"; cat "$tmp/$1.err"; failed=1
  fi
}
echo "base: $(cat "$tmp/base")"
same shown base "another shown player and view"
same shown_far base "a view at the far corner"
same restarted base "a level played and restarted first"
echo "base_short: $(cat "$tmp/base_short")"
same captured base_short "capturing the frames"
n=$(find "$tmp/captures" -name 'frame*.png' | wc -l)
[ "$n" -ge "$short" ] || { echo "only $n frames were captured"; failed=1; }
echo "seed2: $(cat "$tmp/seed2")"
if [ "$(awk '{print $NF}' "$tmp/base")" = "$(awk '{print $NF}' "$tmp/seed2")" ]; then
  echo "another seed gave the same world"; failed=1
fi
grep -q '^frame ' "$tmp/base" || { echo "the base run did not finish"; cat "$tmp/base.err"; failed=1; }
[ "$failed" -eq 0 ] || exit 1
echo "ok"
