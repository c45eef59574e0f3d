#!/usr/bin/env bash
# Shows the display test picture in a real SDL window on a virtual X screen,
# takes a screenshot and checks that the window shows exactly the frame the
# headless backend captures: at 640 x 480 pixel for pixel, at 320 x 240 scaled
# by two. Needs Xvfb, xwd, ImageMagick and python3.
set -euo pipefail
build="$1"
for tool in xvfb-run xwd convert python3; do
  command -v "$tool" >/dev/null || { echo "$tool is missing: scripts/deps --test installs it"; exit 1; }
done
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
# The SDL libraries keep a few allocations to the end of the process.
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0"
for mode in 2 1; do
  mkdir -p "$out/$mode"
  POGGLETS_HOST=headless POGGLETS_DEMO_MODE=$mode POGGLETS_CAPTURE="$out/$mode" "$build/tests/display_demo"
  frames=("$out/$mode"/frame*.png)
  # Screenshots from 1.5 s on, one a second: on a loaded machine the window
  # may take a while to show its first picture.
  # A display number of this script's own to start from: two searches for a free
  # one that start at the same moment (the run scripts go side by side) can pick the same.
  timeout 60 xvfb-run -n 110 -a -s "-screen 0 1024x768x24" sh -c "
    POGGLETS_HOST=sdl POGGLETS_DEMO_MODE=$mode POGGLETS_DEMO_SECONDS=8 '$build/tests/display_demo' &
    sleep 1.5
    for k in 1 2 3 4 5 6; do
      xwd -root -silent | convert xwd:- '$out/shot$mode-'\$k'.png'
      sleep 1
    done
    wait"
  # The 640 x 480 window is centred on the 1024 x 768 screen.
  shots=()
  for k in 1 2 3 4 5 6; do
    convert "$out/shot$mode-$k.png" -crop 640x480+192+144 +repage rgb:"$out/shot$mode-$k.rgb"
    shots+=("$out/shot$mode-$k.rgb")
  done
  python3 - "${frames[-1]}" "${shots[@]}" <<'PY'
import struct, sys, zlib
data = open(sys.argv[1], 'rb').read()
pos, chunks = 8, {}
while pos < len(data):
    n, kind = struct.unpack('>I4s', data[pos:pos + 8])
    chunks[kind] = chunks.get(kind, b'') + data[pos + 8:pos + 8 + n]
    pos += 12 + n
w, h = struct.unpack('>II', chunks[b'IHDR'][:8])
plte, raw = chunks[b'PLTE'], zlib.decompress(chunks[b'IDAT'])
scale = 640 // w
assert (w * scale, h * scale) == (640, 480), (w, h)
# The captured frame as the window's rgb bytes.
want = bytearray(640 * 480 * 3)
for y in range(480):
    row = (y // scale) * (w + 1) + 1
    for x in range(640):
        i = raw[row + x // scale]
        want[3 * (y * 640 + x):3 * (y * 640 + x) + 3] = plte[3 * i:3 * i + 3]
fewest = None
for name in sys.argv[2:]:
    shot = open(name, 'rb').read()
    assert len(shot) == 640 * 480 * 3, len(shot)
    if shot == want:
        print(f"window shows the captured {w} x {h} frame at scale {scale}")
        sys.exit(0)
    bad = sum(1 for p in range(640 * 480) if shot[3 * p:3 * p + 3] != want[3 * p:3 * p + 3])
    fewest = bad if fewest is None else min(fewest, bad)
raise AssertionError(f"{fewest} pixels differ between the window and the captured {w} x {h} frame")
PY
done
