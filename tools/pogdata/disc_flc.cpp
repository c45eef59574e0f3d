/*
 * Draws three short animations in palette indices and packs them as FLC movies for the disc. The
 * drawing half paints each frame on a fresh FlcCanvas, and add_frame stores its pixels beside a
 * palette that carries the fades. flc_encode turns the finished FlcMovie into bytes: the first
 * frame whole, later ones as differences from the frame before, and a closing ring frame that
 * leads back to the start. Packets go into chunks, chunks into frames and frames behind a 128-byte
 * header, built from the inside out because an outer size is known only when its contents are
 * done.
 */
#include "tools/pogdata/disc_flc.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

#include "platform/bytes.h"
#include "platform/font.h"
#include "tools/pogdata/disc_art.h"

// ---------------------------------------------------------------- the encoder

namespace {

// The size field counts the 6 header bytes and the pad byte, so 7 bytes of data give a size of 14.
// The pad keeps the next chunk on an even offset; count goes into the frame header later.
void chunk(ByteWriter& frame, std::uint16_t type, const Bytes& data, std::uint16_t& count) {
    const std::size_t padded = data.size() + (data.size() & 1);
    frame.u32(static_cast<std::uint32_t>(6 + padded));
    frame.u16(type);
    frame.bytes(data.data(), data.size());
    if (data.size() & 1) frame.u8(0);
    ++count;
}

Bytes full_colours(const FlcPalette& p) {
    ByteWriter w;
    // One packet that skips no colours; its count byte of 0 stands for 256, which a byte can't
    // hold.
    w.u16(1);
    w.u8(0);
    w.u8(0);  // 256 colours
    w.bytes(p.data(), p.size());
    return w.take();
}

// The colours that changed, as one packet from the first to the last.
Bytes changed_colours(const FlcPalette& from, const FlcPalette& to) {
    int first = -1, last = -1;
    // Unchanged colours between first and last are sent too: if only 10 and 12 differ, the packet
    // skips 10 and carries 3 colours, 9 bytes.
    for (int i = 0; i < 256; ++i)
        if (std::memcmp(&from[3 * i], &to[3 * i], 3) != 0) {
            if (first < 0) first = i;
            last = i;
        }
    // An empty result tells frame_chunks to leave the colour chunk out.
    if (first < 0) return {};
    ByteWriter w;
    w.u16(1);
    w.u8(static_cast<std::uint8_t>(first));
    const int n = last - first + 1;
    w.u8(static_cast<std::uint8_t>(n == 256 ? 0 : n));
    w.bytes(&to[3 * first], 3 * static_cast<std::size_t>(n));
    return w.take();
}

// Packs a whole picture row by row without reference to another frame. A positive count repeats
// one pixel and a negative one copies literals, the reverse of the signs in both delta encoders.
// The row 5 5 5 7 8 becomes (3, 5) and (-2, 7 8).
Bytes byte_run(const Bytes& px, int width, int height) {
    ByteWriter w;
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = px.data() + static_cast<std::size_t>(y) * width;
        ByteWriter packets;
        int count = 0;
        for (int x = 0; x < width;) {
            int run = 1;
            while (x + run < width && run < 127 && row[x + run] == row[x]) ++run;
            if (run >= 3) {
                packets.u8(static_cast<std::uint8_t>(run));
                packets.u8(row[x]);
                x += run;
            } else {
                // Literals go on until a run of three starts, since a run of two saves nothing.
                // The run at x was shorter than three, so at least one pixel is taken and the loop
                // moves on.
                int lit = 0;
                while (x + lit < width && lit < 127) {
                    int r = 1;
                    while (x + lit + r < width && r < 3 && row[x + lit + r] == row[x + lit]) ++r;
                    if (r >= 3) break;
                    ++lit;
                }
                packets.i8(static_cast<std::int8_t>(-lit));
                packets.bytes(row + x, static_cast<std::size_t>(lit));
                x += lit;
            }
            ++count;
        }
        // At 320 pixels the worst row alternates one literal with a run of three, which makes 160
        // packets, so the cap of 255 isn't reached.
        w.u8(static_cast<std::uint8_t>(std::min(count, 255)));
        const Bytes b = packets.take();
        w.bytes(b.data(), b.size());
    }
    return w.take();
}

// Line-compressed delta (byte runs of changed pixels, line by line).
Bytes delta_fli(const Bytes& prev, const Bytes& cur, int width, int height) {
    // Only the band from the first to the last changed line is stored; an unchanged line inside it
    // costs a single zero count byte.
    int first = -1, last = -1;
    for (int y = 0; y < height; ++y)
        if (std::memcmp(&prev[static_cast<std::size_t>(y) * width], &cur[static_cast<std::size_t>(y) * width],
                        static_cast<std::size_t>(width)) != 0) {
            if (first < 0) first = y;
            last = y;
        }
    if (first < 0) return {};
    ByteWriter w;
    w.u16(static_cast<std::uint16_t>(first));
    w.u16(static_cast<std::uint16_t>(last - first + 1));
    for (int y = first; y <= last; ++y) {
        const std::uint8_t* a = &prev[static_cast<std::size_t>(y) * width];
        const std::uint8_t* b = &cur[static_cast<std::size_t>(y) * width];
        ByteWriter packets;
        int count = 0;
        int x = 0;
        for (;;) {
            int next = x;
            while (next < width && a[next] == b[next]) ++next;
            if (next >= width) break;
            // A skip longer than a byte holds: skip 255, then one pixel as it is.
            while (next - x > 255) {
                // With 300 equal pixels ahead this skips 255, copies the unchanged 256th and
                // leaves 44 for the ordinary skip below.
                packets.u8(255);
                packets.i8(1);
                packets.u8(b[x + 255]);
                x += 256;
                ++count;
            }
            packets.u8(static_cast<std::uint8_t>(next - x));
            x = next;
            // The run looks only at the new picture and may cross pixels that haven't changed;
            // rewriting them with the same value does no harm. Here a negative count repeats and a
            // positive one copies.
            int run = 1;
            while (x + run < width && run < 127 && b[x + run] == b[x]) ++run;
            if (run >= 3) {
                packets.i8(static_cast<std::int8_t>(-run));
                packets.u8(b[x]);
            } else {
                // The pixel at x is known to differ, so the literal run is at least 1 and x
                // advances.
                run = 0;
                while (x + run < width && run < 127 && a[x + run] != b[x + run]) ++run;
                packets.i8(static_cast<std::int8_t>(run));
                packets.bytes(b + x, static_cast<std::size_t>(run));
            }
            x += run;
            ++count;
        }
        // The count is one byte. The empty result makes frame_chunks fall back to delta_flc, whose
        // line count has 16 bits.
        if (count > 255) return {};  // too many packets for a line: never with these pictures
        w.u8(static_cast<std::uint8_t>(count));
        const Bytes p = packets.take();
        w.bytes(p.data(), p.size());
    }
    return w.take();
}

// Word-oriented delta: row skips and packets of pixel pairs.
Bytes delta_flc(const Bytes& prev, const Bytes& cur, int width, int height) {
    // Pixels are handled in pairs, so the width must be even: the last column of an odd one would
    // belong to no pair.
    const int words = width / 2;
    ByteWriter body;
    int lines = 0;
    int skip = 0;
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* a = &prev[static_cast<std::size_t>(y) * width];
        const std::uint8_t* b = &cur[static_cast<std::size_t>(y) * width];
        if (std::memcmp(a, b, static_cast<std::size_t>(width)) == 0) {
            ++skip;
            continue;
        }
        // Skipped lines are written as a negative 16-bit number, 3 lines as 0xFFFD. The set top
        // bits tell a reader it isn't a packet count. Unchanged lines at the bottom are never
        // written.
        if (skip) body.u16(static_cast<std::uint16_t>(0x10000 - skip));
        skip = 0;
        auto same = [&](int i) { return a[2 * i] == b[2 * i] && a[2 * i + 1] == b[2 * i + 1]; };
        auto word_eq = [&](int i, int j) { return b[2 * i] == b[2 * j] && b[2 * i + 1] == b[2 * j + 1]; };
        ByteWriter packets;
        int count = 0;
        int x = 0;
        for (;;) {
            int next = x;
            while (next < words && same(next)) ++next;
            if (next >= words) break;
            // Skips are stored in bytes but counted here in pairs, so 127 pairs (254 bytes) is the
            // most one packet can skip. A gap of 150 pairs becomes a skip of 254 bytes, one
            // unchanged pair copied, then a skip of 44 bytes.
            while (next - x > 127) {
                packets.u8(254);
                packets.i8(1);
                packets.bytes(b + 2 * (x + 127), 2);
                x += 128;
                ++count;
            }
            packets.u8(static_cast<std::uint8_t>(2 * (next - x)));
            x = next;
            int run = 1;
            while (x + run < words && run < 127 && word_eq(x + run, x)) ++run;
            // Two equal pairs already pay off, as one pair is stored instead of two.
            if (run >= 2) {
                packets.i8(static_cast<std::int8_t>(-run));
                packets.bytes(b + 2 * x, 2);
            } else {
                run = 0;
                while (x + run < words && run < 127 && !same(x + run)) ++run;
                packets.i8(static_cast<std::int8_t>(run));
                packets.bytes(b + 2 * x, 2 * static_cast<std::size_t>(run));
            }
            x += run;
            ++count;
        }
        body.u16(static_cast<std::uint16_t>(count));
        const Bytes p = packets.take();
        body.bytes(p.data(), p.size());
        // Counts only lines that carry packets; the line count at the head of the chunk must not
        // include the skipped ones.
        ++lines;
    }
    if (lines == 0) return {};
    ByteWriter w;
    w.u16(static_cast<std::uint16_t>(lines));
    const Bytes b = body.take();
    w.bytes(b.data(), b.size());
    return w.take();
}

// Builds one frame: whole when prev is null, otherwise only what changed in colours and pixels.
// prev_pal must be set whenever prev is.
Bytes frame_chunks(const Bytes* prev, const FlcPalette* prev_pal, const Bytes& cur, const FlcPalette& pal,
                   int width, int height, int index) {
    ByteWriter chunks;
    std::uint16_t count = 0;
    if (!prev) {
        chunk(chunks, 4, full_colours(pal), count);
        chunk(chunks, 15, byte_run(cur, width, height), count);
    } else {
        const Bytes colours = changed_colours(*prev_pal, pal);
        if (!colours.empty()) chunk(chunks, 4, colours, count);
        Bytes delta;
        std::uint16_t type = 7;
        // Frames 2, 7, 12 and so on try the byte-wise delta, the rest use the word-wise one, so a
        // movie exercises both chunk types.
        if (index % 5 == 2) {
            delta = delta_fli(*prev, cur, width, height);
            type = 12;
        }
        // Also reached when the byte-wise delta found no change; the word-wise one then comes back
        // empty as well and no pixel chunk is written. With the colours unchanged too, the frame
        // is just its 16-byte header.
        if (delta.empty()) {
            delta = delta_flc(*prev, cur, width, height);
            type = 7;
        }
        if (!delta.empty()) chunk(chunks, type, delta, count);
    }
    const Bytes body = chunks.take();
    ByteWriter f;
    f.u32(static_cast<std::uint32_t>(16 + body.size()));
    f.u16(0xF1FA);
    f.u16(count);
    for (int i = 0; i < 8; ++i) f.u8(0);
    f.bytes(body.data(), body.size());
    return f.take();
}

}  // namespace

// Needs at least one frame, a palette for every frame, and width times height pixels in each.
Bytes flc_encode(const FlcMovie& m) {
    std::vector<Bytes> frames;
    const std::size_t n = m.frames.size();
    for (std::size_t i = 0; i < n; ++i)
        frames.push_back(frame_chunks(i ? &m.frames[i - 1] : nullptr, i ? &m.palettes[i - 1] : nullptr, m.frames[i],
                                      m.palettes[i], m.width, m.height, static_cast<int>(i)));
    // The ring frame: from the last frame back to the first.
    frames.push_back(frame_chunks(&m.frames[n - 1], &m.palettes[n - 1], m.frames[0], m.palettes[0], m.width,
                                  m.height, 1));
    std::uint32_t size = 128;
    for (const Bytes& f : frames) size += static_cast<std::uint32_t>(f.size());
    ByteWriter w;
    w.u32(size);
    w.u16(0xAF12);
    // The ring frame is left out of this count, though its bytes are part of the size above.
    w.u16(static_cast<std::uint16_t>(n));
    w.u16(m.width);
    w.u16(m.height);
    w.u16(8);   // depth
    w.u16(3);   // flags
    w.u32(17);  // milliseconds a frame
    while (w.size() < 80) w.u8(0);
    // Offsets of the first and second frames. After the ring frame the first picture is already on
    // screen, so a looping player carries on from the second.
    w.u32(128);
    w.u32(static_cast<std::uint32_t>(128 + frames[0].size()));
    while (w.size() < 128) w.u8(0);
    for (const Bytes& f : frames) w.bytes(f.data(), f.size());
    return w.take();
}

// ---------------------------------------------------------------- the drawings

namespace {

// The movie functions below never set the width or height of an FlcMovie, so these must agree with
// the values it starts with.
constexpr int W = 320, H = 240;

struct FlcCanvas {
    // Index 10 is shade(0, 0), the darkest step of the first ramp.
    Bytes px = Bytes(static_cast<std::size_t>(W) * H, 10);
    void set(int x, int y, int c) {
        // All drawing ends here, so shapes may run over the edges; the sparks of the fireworks do.
        if (x >= 0 && y >= 0 && x < W && y < H) px[static_cast<std::size_t>(y) * W + x] = static_cast<std::uint8_t>(c);
    }
    void rect(int x0, int y0, int w, int h, int c) {
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x) set(x, y, c);
    }
    void disc(int cx, int cy, int r, int c) {
        for (int y = -r; y <= r; ++y)
            for (int x = -r; x <= r; ++x)
                if (x * x + y * y <= r * r) set(cx + x, cy + y, c);
    }
    // Text in the disc's font design, scale times, centred on cx.
    void text(std::string_view s, int cx, int y0, int scale, int c) {
        // The start is found from the scaled text width; each glyph then advances by its own width
        // plus one column of space, also scaled.
        int x0 = cx - art_text_width(s) * scale / 2;
        for (char ch : s) {
            const int g = font_char_map[static_cast<std::uint8_t>(ch)];
            const int gw = art_glyph_width(g);
            for (int y = 0; y < art_glyph_rows; ++y)
                for (int x = 0; x < gw; ++x)
                    if (art_glyph_pixel(g, x, y)) rect(x0 + x * scale, y0 + y * scale, scale, scale, c);
            x0 += (gw + 1) * scale;
        }
    }
};

// A palette of colour ramps: ramp k holds 16 shades from black to (r, g, b)
// at indices 10 + 16 k .. 25 + 16 k (14 ramps, up to 233).
FlcPalette ramps(const std::vector<std::array<int, 3>>& tops) {
    // Indices outside the ramps stay black. The lowest shade is a sixteenth of the top colour: a
    // top of 200 runs from 12 to 200.
    FlcPalette p{};
    for (std::size_t k = 0; k < tops.size() && k < 14; ++k)
        for (std::size_t s = 0; s < 16; ++s)
            for (std::size_t c = 0; c < 3; ++c)
                p[3 * (10 + 16 * k + s) + c] = static_cast<std::uint8_t>(tops[k][c] * static_cast<int>(s + 1) / 16);
    return p;
}

// Clamping s lets callers pass a brightness formula that overshoots without spilling into the next
// ramp; shade(2, 15) is 57 and so is shade(2, 20).
int shade(int ramp, int s) { return 10 + 16 * ramp + std::clamp(s, 0, 15); }

// The palette faded to percent (0..100) of its colours.
FlcPalette faded(const FlcPalette& p, int percent) {
    FlcPalette out{};
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = static_cast<std::uint8_t>(p[i] * percent / 100);
    return out;
}

// Pushing both together keeps frames and palettes the same length, which flc_encode relies on.
void add_frame(FlcMovie& m, const FlcCanvas& c, const FlcPalette& p) {
    m.frames.push_back(c.px);
    m.palettes.push_back(p);
}

// A fade in over the first frames and out over the last ones.
int fade_percent(int i, int n, int in, int out) {
    // With n = 150 and 20 frames each way, frame 0 shows 5 percent, frame 19 the full colours,
    // frame 130 95 percent and frame 149 black. Only the palette changes for a fade, not the
    // pixels.
    if (i < in) return 100 * (i + 1) / in;
    if (i >= n - out) return 100 * (n - i - 1) / out;
    return 100;
}

}  // namespace

FlcMovie disc_movie_publish() {
    // The publisher: a golden sun rising over a night-blue sky, its rays
    // turning, and the name below.
    const FlcPalette base = ramps({{40, 70, 200}, {255, 200, 40}, {255, 120, 20}, {240, 240, 250}});
    FlcMovie m;
    constexpr int n = 150;
    for (int i = 0; i < n; ++i) {
        FlcCanvas c;
        for (int y = 0; y < H; ++y) c.rect(0, y, W, 1, shade(0, 2 + y * 10 / H));
        const int r = std::min(60, i * 2);
        const int cx = W / 2, cy = 100;
        const double turn = i * 0.04;
        for (int ray = 0; ray < 12; ++ray) {
            const double a = turn + ray * 3.14159265358979 / 6;
            for (int d = r + 6; d < r + 30 && r > 10; ++d)
                c.rect(cx + static_cast<int>(std::lround(std::cos(a) * d)) - 1,
                       cy + static_cast<int>(std::lround(std::sin(a) * d)) - 1, 3, 3, shade(2, 15 - (d - r) / 2));
        }
        // Discs go from large to small, so each smaller, brighter one covers the middle of the
        // last. At full size the innermost asks for shade 16 and is clamped to 15.
        for (int k = r; k > 0; k -= 4) c.disc(cx, cy, k, shade(1, 8 + (r - k) / 7));
        if (i >= 50) c.text("POGGLE SOFT", W / 2, 180, 2, shade(3, std::min(15, (i - 50) / 2)));
        // Hold still for a few frames before the fade: frames without change.
        FlcCanvas& shown = c;
        // Frames 120 to 125 repeat the pixels of frame 119 while the palette is at full strength,
        // so they encode without chunks. The angle depends on i, so the rays jump ahead at frame
        // 126.
        if (i >= 120 && i < 126 && !m.frames.empty()) shown.px = m.frames.back();
        add_frame(m, shown, faded(base, fade_percent(i, n, 20, 20)));
    }
    return m;
}

FlcMovie disc_movie_zqlogo() {
    // The studio: a green pogglet bouncing across the floor, leaving the
    // letters Z and Q behind it.
    const FlcPalette base = ramps({{20, 20, 30}, {60, 220, 80}, {250, 250, 250}, {230, 60, 60}, {90, 90, 120}});
    FlcMovie m;
    constexpr int n = 150;
    for (int i = 0; i < n; ++i) {
        FlcCanvas c;
        c.rect(0, 0, W, H, shade(0, 15));
        c.rect(0, 190, W, 50, shade(4, 8));
        for (int x = 0; x < W; x += 16) c.rect(x, 190, 8, 2, shade(4, 12));
        const int x = 20 + i * 280 / n;
        const int phase = i % 30;
        // A parabola over 30 frames: 0 at phase 0 and 80 * 15 * 15 / 225 = 80 pixels at phase 15,
        // giving five hops in the movie.
        const int hop = 80 * phase * (30 - phase) / 225;
        const int y = 170 - hop;
        c.disc(x, y + 12, 10, shade(0, 6));  // shadow
        c.disc(x, y, 16, shade(1, 12));
        c.disc(x - 5, y - 4, 4, shade(2, 15));
        c.disc(x + 5, y - 4, 4, shade(2, 15));
        c.set(x - 5, y - 4, shade(0, 0));
        c.set(x + 5, y - 4, shade(0, 0));
        // The letters appear once the pogglet's centre has passed theirs, Z from frame 49 and Q
        // from frame 97.
        if (x > 110) c.text("Z", 110, 60, 6, shade(3, 14));
        if (x > 200) c.text("Q", 200, 60, 6, shade(3, 14));
        add_frame(m, c, faded(base, fade_percent(i, n, 10, 15)));
    }
    return m;
}

FlcMovie disc_movie_congrats() {
    // The end of the game: fireworks over the words.
    const FlcPalette base = ramps({{10, 10, 40}, {255, 80, 80}, {80, 255, 120}, {120, 160, 255}, {255, 230, 60},
                                   {255, 255, 255}});
    FlcMovie m;
    constexpr int n = 240;
    std::uint32_t seed = 1997;
    auto roll = [&](int k) {
        // A fixed seed and wrapping unsigned arithmetic give the same fireworks on every run. The
        // result uses the upper half because the low bits of such a generator repeat quickly.
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 16) % static_cast<std::uint32_t>(k));
    };
    struct Burst { int x, y, start, ramp; };
    std::vector<Burst> bursts;
    // Braces evaluate left to right, so the order of the four rolls is fixed. Starts are about 15
    // frames apart and a burst lasts 41, so several overlap.
    for (int b = 0; b < 14; ++b) bursts.push_back({40 + roll(240), 30 + roll(100), b * 15 + roll(10), 1 + roll(4)});
    for (int i = 0; i < n; ++i) {
        FlcCanvas c;
        c.rect(0, 0, W, H, shade(0, 6));
        for (const Burst& b : bursts) {
            const int age = i - b.start;
            if (age < 0 || age > 40) continue;
            for (int s = 0; s < 16; ++s) {
                const double a = s * 3.14159265358979 / 8;
                const int d = age * 2;
                const int px = b.x + static_cast<int>(std::lround(std::cos(a) * d));
                // The square term pulls the sparks down like gravity: 10 pixels at age 20, 40 at
                // age 40.
                const int py = b.y + static_cast<int>(std::lround(std::sin(a) * d)) + age * age / 40;
                c.rect(px, py, 2, 2, shade(b.ramp, 15 - age / 3));
            }
        }
        c.text("WELL DONE!", W / 2, 160, 3, shade(5, i < 30 ? i / 2 : 15));
        add_frame(m, c, faded(base, fade_percent(i, n, 15, 25)));
    }
    return m;
}

// Each movie is a temporary freed before the next is drawn; the longest holds 240 raw frames of
// 76,800 bytes, about 18 MB.
void disc_write_animations(const Disc& disc) {
    disc.write("PUBLISH", flc_encode(disc_movie_publish()));
    disc.write("ZQLOGO", flc_encode(disc_movie_zqlogo()));
    disc.write("CONGRATS", flc_encode(disc_movie_congrats()));
}
