#!/usr/bin/env bash
# Level 1 of the disc with things placed through their spawners: the run ends
# cleanly, writes its captures and is the same world twice over.
# Arguments: <build dir> <source dir>.
set -euo pipefail
build="$1"
drive="$build/tests/pog_drive_things"
disc="$build/data/disc"
out="$build/captures/things"
a="$("$drive" "$disc" "$out" 400)"
b="$("$drive" "$disc" "$out/again" 400)"
echo "$a"
[[ "$a" == "$b" ]] || { echo "the same run gave two worlds: $b"; exit 1; }
ls "$out"/things0100.png >/dev/null
echo "ok"
