#!/usr/bin/env bash
# The installer in a real SDL window on a virtual X screen: the backdrop
# picture fills the screen with the folder dialog on it; Enter installs, and
# screenshots taken while it copies show the progress dialog's bar; the
# DirectX dialog and the closing message follow. Needs Xvfb, xwd, xdotool and
# ImageMagick.
set -euo pipefail
build="$(cd "$1" && pwd)"
for tool in xvfb-run xwd convert xdotool; do
  command -v "$tool" >/dev/null || { echo "$tool is missing: scripts/deps --test installs it"; exit 1; }
done
for prog in installer netgame sologame; do
  [ -x "$build/$prog" ] || { echo "$prog is not built"; exit 1; }
done
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
disc="$build/data/disc"
mkdir -p "$out/medium/INSTALL" "$out/c"
cp "$disc/setup.pgl" "$out/medium/"
cp -r "$disc/directx" "$out/medium/"
cp "$disc/INSTALL/README.TXT" "$out/medium/INSTALL/"
cp "$build/netgame" "$build/sologame" "$out/medium/INSTALL/"
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0"
export XDG_DATA_HOME="$out/xdg" XDG_CONFIG_HOME="$out/config" POGGLETS_DRIVE_C="$out/c"
# A display number of this script's own to start from: two searches for a free
# one that start at the same moment (the run scripts go side by side) can pick the same.
timeout 150 xvfb-run -n 130 -a -s "-screen 0 1024x768x24" bash -c "
  cd '$out/medium'
  POGGLETS_HOST=sdl POGGLETS_LOG='$out/log' '$build/installer' >'$out/installer.out' 2>&1 &
  pid=\$!
  shot() { xwd -root -silent | convert xwd:- \"\$1\"; }
  press() { xdotool keydown Return; sleep 0.1; xdotool keyup Return; }
  for i in \$(seq 1 40); do sleep 0.25; grep -q 'installdir open' '$out/log' 2>/dev/null && break; done
  sleep 0.5
  shot '$out/folder.png'
  press
  for i in \$(seq 1 30); do shot '$out/copy'\$i.png; grep -q 'directx open' '$out/log' && break; done
  sleep 0.5
  press
  for i in \$(seq 1 40); do sleep 0.25; grep -q 'progress close' '$out/log' 2>/dev/null && break; done
  sleep 1
  shot '$out/done.png'
  # The final box is logged once it is answered: press until it is, so a
  # press made before the box is up under load is made again.
  for i in \$(seq 1 60); do
    press; sleep 0.5
    grep -q 'Successfully Installed' '$out/log' 2>/dev/null && break
  done
  for i in \$(seq 1 40); do sleep 0.25; kill -0 \$pid 2>/dev/null || break; done
  kill -KILL \$pid 2>/dev/null || true
  wait \$pid 2>/dev/null || true"
grep -v 'progress pos' "$out/log" || true
count() { convert "$1" -fill black +opaque "$2" -fill white -opaque "$2" -format '%[fx:int(mean*w*h)]' info:; }
red="$(count "$out/folder.png" 'rgb(215,50,40)')"
[ "$red" -gt 5000 ] || { echo "the backdrop was not seen ($red red pixels)"; exit 1; }
grep -q 'installdir "C:\\POGGLETS" -> install' "$out/log" || { echo "Install was not pressed"; exit 1; }
bar=0
for f in "$out"/copy*.png; do
  n="$(count "$f" 'rgb(230,179,0)')"
  [ "$n" -gt "$bar" ] && bar="$n"
done
[ "$bar" -gt 500 ] || { echo "no screenshot showed the progress bar"; exit 1; }
grep -q 'box "Pogglets Setup" "Successfully Installed!"' "$out/log" || { echo "the install did not end"; exit 1; }
cmp "$out/medium/INSTALL/sologame" "$out/c/POGGLETS/sologame"
echo "installer: the backdrop and folder dialog, the progress bar ($bar pixels), then success"
