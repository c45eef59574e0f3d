#!/usr/bin/env bash
# Draws the display test picture headless and checks the PNG it writes: one
# frame, a valid PNG (chunk CRCs, zlib stream) whose pixels show the palette
# grid, the tile field and the sprites where the program put them.
set -euo pipefail
build="$1"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
POGGLETS_HOST=headless POGGLETS_CAPTURE="$out" "$build/tests/display_demo"
frames=("$out"/frame*.png)
[ "${#frames[@]}" -eq 1 ] || { echo "expected one frame, got ${#frames[@]}"; exit 1; }
png="${frames[0]}"
[ "$(head -c 8 "$png" | od -An -tx1 | tr -d ' \n')" = "89504e470d0a1a0a" ] || { echo "not a PNG"; exit 1; }
command -v python3 >/dev/null || { echo "python3 is missing: scripts/deps --test installs it"; exit 1; }
python3 - "$png" <<'PY'
import struct, sys, zlib
data = open(sys.argv[1], 'rb').read()
pos, chunks = 8, {}
while pos < len(data):
    n, kind = struct.unpack('>I4s', data[pos:pos + 8])
    body = data[pos + 8:pos + 8 + n]
    crc, = struct.unpack('>I', data[pos + 8 + n:pos + 12 + n])
    assert zlib.crc32(kind + body) == crc, kind
    chunks.setdefault(kind, b'')
    chunks[kind] += body
    pos += 12 + n
w, h, depth, colour = struct.unpack('>IIBB', chunks[b'IHDR'][:10])
assert (w, h, depth, colour) == (640, 480, 8, 3), (w, h, depth, colour)
assert len(chunks[b'PLTE']) == 768
raw = zlib.decompress(chunks[b'IDAT'])
assert len(raw) == h * (w + 1)
px = lambda x, y: raw[y * (w + 1) + 1 + x]
# Palette grid: colour c fills the cell at (8 + (c % 16) * 12, 8 + (c // 16) * 12).
for c in range(256):
    assert px(8 + (c % 16) * 12 + 5, 8 + (c // 16) * 12 + 5) == c, c
# Tile field: map cell (x, y) holds tile (x + y) % 8, drawn at (208, 8).
for (cx, cy) in [(0, 0), (3, 1), (11, 7)]:
    t = (cx + cy) % 8
    assert px(208 + cx * 16, 8 + cy * 16) == 250                     # tile border
    assert px(208 + cx * 16 + 1, 8 + cy * 16 + 1) == 20 + t * 20     # first stripe
assert px(208 + 192, 8) == 0                                          # clipped at the map's edge
# Sprites: the body colour 60 at each sprite's centre; fill-masked gives 249;
# OR-masked sets 0x80 in the background; the doubled row is twice as large.
assert px(8 + 8, 216 + 8) == 60 and px(8 + 24 + 8, 216 + 8) == 60
assert px(8 + 48 + 8, 216 + 8) == 249
assert px(8 + 72 + 8, 216 + 8) == 0 | 0x80                # over the black background
assert px(8 + 16, 250 + 16) == 60 and px(8 + 17, 250 + 17) == 60
# Rectangles: fill 40, OR from x 281 starts at 280, AND leaves 93 & 15.
assert px(210, 310) == 40 and px(280, 310) == 93 | 0x80 and px(279, 310) == 93
assert px(360, 310) == 93 & 0x0F
print("capture ok")
PY
