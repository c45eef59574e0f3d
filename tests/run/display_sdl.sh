#!/usr/bin/env bash
# Shows the display test picture in a real SDL window on a virtual X screen,
# takes a screenshot and checks that the window shows exactly the frame the
# headless backend captures. Skipped when Xvfb, xwd or ImageMagick is missing.
set -euo pipefail
build="$1"
for tool in xvfb-run xwd convert python3; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool missing"; exit 0; }
done
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
POGGLETS_HOST=headless POGGLETS_CAPTURE="$out" "$build/tests/display_demo"
# The SDL libraries keep a few allocations to the end of the process.
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0"
timeout 60 xvfb-run -a -s "-screen 0 1024x768x24" sh -c "
  POGGLETS_HOST=sdl POGGLETS_DEMO_SECONDS=4 '$build/tests/display_demo' &
  sleep 2.5
  xwd -root -silent | convert xwd:- '$out/shot.png'
  wait"
# The window is centred on the 1024 x 768 screen: its client area at (192, 144).
convert "$out/shot.png" -crop 640x480+192+144 +repage rgb:"$out/shot.rgb"
python3 - "$out/frame00001.png" "$out/shot.rgb" <<'PY'
import struct, sys, zlib
data = open(sys.argv[1], 'rb').read()
pos, chunks = 8, {}
while pos < len(data):
    n, kind = struct.unpack('>I4s', data[pos:pos + 8])
    chunks[kind] = chunks.get(kind, b'') + data[pos + 8:pos + 8 + n]
    pos += 12 + n
plte, raw = chunks[b'PLTE'], zlib.decompress(chunks[b'IDAT'])
shot = open(sys.argv[2], 'rb').read()
assert len(shot) == 640 * 480 * 3, len(shot)
bad = 0
for y in range(480):
    for x in range(640):
        i = raw[y * 641 + 1 + x]
        if plte[3 * i:3 * i + 3] != shot[3 * (y * 640 + x):3 * (y * 640 + x) + 3]:
            bad += 1
assert bad == 0, f"{bad} pixels differ between the window and the captured frame"
print("window shows the captured frame")
PY
