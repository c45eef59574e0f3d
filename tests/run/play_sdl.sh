#!/usr/bin/env bash
# sologame in a real SDL window on a virtual X screen, as scripts/play starts
# it but with the level setting, so that the front end goes on to level 1 at
# once: screenshots taken every second show first the splash picture, then a
# level's map. Needs Xvfb, xwd and ImageMagick.
set -euo pipefail
build="$1"
for tool in xvfb-run xwd convert; do
  command -v "$tool" >/dev/null || { echo "$tool is missing: scripts/deps --test installs it"; exit 1; }
done
[ -x "$build/sologame" ] || { echo "sologame is not built"; exit 1; }
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
cp "$build/data/play/pogglets.pgl" "$out/"
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0"
# A display number of this script's own to start from: two searches for a free
# one that start at the same moment (the run scripts go side by side) can pick the same.
timeout 100 xvfb-run -n 150 -a -s "-screen 0 1024x768x24" bash -c "
  cd '$out'
  POGGLETS_HOST=sdl POGGLETS_LEVEL=1 '$(cd "$build" && pwd)/sologame' >'$out/game.out' 2>&1 &
  pid=\$!
  for i in \$(seq 1 60); do
    sleep 1
    xwd -root -silent | convert xwd:- '$out/shot'\$i.png
    colours=\$(convert '$out/shot'\$i.png -format %k info:)
    yellow=\$(convert '$out/shot'\$i.png -fill black +opaque 'rgb(250,210,40)' -fill white -opaque 'rgb(250,210,40)' -format '%[fx:int(mean*w*h)]' info:)
    echo \"\$i \$colours \$yellow\" >> '$out/seen'
    if [ \"\$yellow\" -gt 2000 ]; then touch '$out/splash'; fi
    if [ -e '$out/splash' ] && [ \"\$yellow\" -lt 100 ] && [ \"\$colours\" -ge 32 ]; then touch '$out/level'; break; fi
  done
  kill -KILL \$pid 2>/dev/null || true
  wait \$pid 2>/dev/null || true"
cat "$out/seen"
[ -e "$out/splash" ] || { echo "the splash picture was never seen"; exit 1; }
[ -e "$out/level" ] || { echo "no level was seen after the splash"; cat "$out/game.out"; exit 1; }
echo "sologame: the splash, then a level, in a window"
