// Feature tiles and the levels of features, spawners and the timed challenge.
//
// The tiles are drawn per feature as one picture over its whole block and
// cut into cells: a 2 x 1 feature is two neighbouring codes, a 2 x 2 one the
// codes first, first + 1, first + 20, first + 21 (the portal's four are
// 312..315 in reading order). Each animation frame is its own picture, so a
// trap closing, a flinger throwing or a launcher firing reads on the map.
#include "tools/pogdata/disc_features.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <utility>

#include "tools/pogdata/disc_colours.h"

namespace {

// Colour indices of the sets' palettes (tools/pogdata/disc_level.cpp).
namespace col {
constexpr int rock = 43;    // 8 shades
constexpr int dark = 66;    // 8 shades
constexpr int magenta = 76, orange = 77, cyan = 78, pale = 79;
constexpr int white = 89;
constexpr int black = 90;
constexpr int path = 91;  // 4
}  // namespace col

constexpr int tile_px = 16;

// A picture over a block of cells, each pixel stored into the cell's tile.
struct Block {
    Bytes* sheet;
    int w, h;                            // cells
    std::function<int(int, int)> code;   // tile code of cell (cx, cy)
    void put(int x, int y, int c) const {
        if (x < 0 || y < 0 || x >= w * tile_px || y >= h * tile_px) return;
        const int t = code(x / tile_px, y / tile_px);
        if (t < 0 || t >= level_tile_count) return;
        (*sheet)[static_cast<std::size_t>(t) * 256 + static_cast<std::size_t>((y % 16) * 16 + x % 16)] =
            static_cast<std::uint8_t>(c);
    }
    void fill(int x0, int y0, int x1, int y1, int c) const {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) put(x, y, c);
    }
    void disc(int cx, int cy, int r, int c) const {
        for (int y = cy - r; y <= cy + r; ++y)
            for (int x = cx - r; x <= cx + r; ++x)
                if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r) put(x, y, c);
    }
    void ring(int cx, int cy, int r, int c) const {
        for (int y = cy - r - 1; y <= cy + r + 1; ++y)
            for (int x = cx - r - 1; x <= cx + r + 1; ++x) {
                const int d = (x - cx) * (x - cx) + (y - cy) * (y - cy);
                if (d <= r * r && d > (r - 1) * (r - 1)) put(x, y, c);
            }
    }
    void line(int x0, int y0, int x1, int y1, int c, int thick = 1) const {
        const int n = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
        for (int i = 0; i <= n; ++i) {
            const int x = n ? x0 + (x1 - x0) * i / n : x0, y = n ? y0 + (y1 - y0) * i / n : y0;
            fill(x, y, x + thick, y + thick, c);
        }
    }
    // Speckled ground under the feature.
    void ground(int seed) const {
        for (int y = 0; y < h * tile_px; ++y)
            for (int x = 0; x < w * tile_px; ++x)
                put(x, y, disc_ground(2 + ((x * 7 + y * 13 + seed) % 5 == 0 ? 1 : 0) - ((x * 3 + y * 5 + seed) % 7 == 0)));
    }
    void plate(int inset) const {
        fill(inset, inset, w * tile_px - inset, h * tile_px - inset, col::dark + 2);
        fill(inset, inset, w * tile_px - inset, inset + 1, col::dark + 5);
        fill(inset, h * tile_px - inset - 1, w * tile_px - inset, h * tile_px - inset, col::dark);
    }
};

Block cell(Bytes& s, int code) {
    return {&s, 1, 1, [code](int, int) { return code; }};
}
Block pair(Bytes& s, int first) {
    return {&s, 2, 1, [first](int cx, int) { return first + cx; }};
}
Block square(Bytes& s, int first) {
    return {&s, 2, 2, [first](int cx, int cy) { return first + cx + 20 * cy; }};
}

// Mines: a dark round body with spikes and a lamp; the pair mines are longer.
void paint_mine(const Block& b, int lamp) {
    b.ground(b.code(0, 0));
    const int w = b.w * tile_px;
    const int r = b.w == 1 ? 4 : 5;
    for (int cx = r + 3; cx <= w - r - 3; cx += std::max(1, w - 2 * r - 6)) {
        b.disc(cx, 8, r, col::dark + 1);
        b.line(cx - r - 2, 8, cx + r + 2, 8, col::rock + 2);
        b.line(cx, 8 - r - 2, cx, 8 + r + 2, col::rock + 2);
        b.put(cx - 1, 6, col::rock + 6);
    }
    b.fill(w / 2 - 1, 7, w / 2 + 1, 9, lamp);
    if (b.w == 2) b.fill(8, 7, 24, 9, col::dark + 1);
}

// The jaw trap of one cell (frame 0 open .. 5 shut).
void paint_jaws(const Block& b, int frame, int size) {
    b.ground(b.code(0, 0) * 3);
    const int W = b.w * tile_px, H = b.h * tile_px;
    b.plate(size / 8);
    const int gap = std::max(0, (H / 2 - 2) - frame * (H / 2 - 2) / 5);
    const int cy = H / 2;
    for (int x = 2; x < W - 2; ++x) {
        const int tooth = (x % 4 < 2) ? 2 : 0;
        b.fill(x, cy - gap - 2 - tooth, x + 1, cy - gap, col::rock + 6);
        b.fill(x, cy + gap, x + 1, cy + gap + 2 + tooth, col::rock + 6);
    }
    if (frame >= 5) b.fill(2, cy - 1, W - 2, cy + 1, col::orange);
}

// A pit with spikes rising (frame 0 flat .. 3 up).
void paint_spikes(const Block& b, int frame) {
    b.ground(b.code(0, 0) * 5);
    const int W = b.w * tile_px;
    b.fill(2, 3, W - 2, 14, col::dark);
    b.fill(2, 3, W - 2, 4, col::dark + 4);
    const int up = frame * 3;
    for (int x = 4; x < W - 3; x += 3) {
        for (int i = 0; i < up; ++i) b.put(x, 12 - i, i == up - 1 ? col::white : col::rock + 5);
        if (frame > 0 && frame < 3) b.put(x + 1, 12, col::orange);
    }
}

// A springboard: arm at an angle by frame (0 down .. 4 thrown).
void paint_fling(const Block& b, int frame, int seed) {
    b.ground(seed);
    const int W = b.w * tile_px, H = b.h * tile_px;
    b.plate(2);
    const int base_x = W / 4, base_y = H - 4;
    const double a = (10 + frame * 18) * 3.14159265 / 180.0;
    const int len = W - W / 3;
    const int ex = base_x + static_cast<int>(std::cos(a) * len), ey = base_y - static_cast<int>(std::sin(a) * len);
    b.line(base_x, base_y, ex, ey, col::pale, b.w);
    b.disc(ex, ey, b.w + 1, col::orange);
    b.disc(base_x, base_y, b.w + 1, col::rock + 3);
    // A spring under the arm.
    for (int i = 0; i < 4; ++i) b.line(base_x + 3 + i * 2, base_y - 1, base_x + 4 + i * 2, base_y - 3 - frame, col::cyan);
}

// The approach cell of a flinger: a path with arrows, brighter as it throws.
void paint_approach(Bytes& s, int code, int frame) {
    const Block b = cell(s, code);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) b.put(x, y, col::path + ((x + y) % 5 == 0 ? 0 : 1 + (x * y) % 2));
    const int c = frame == 0 ? col::dark + 4 : frame == 1 ? col::orange : col::pale;
    for (int k = 0; k < 2; ++k) {
        const int y = 4 + k * 6;
        b.line(4, y + 3, 8, y, c);
        b.line(8, y, 12, y + 3, c);
    }
}

// The net trap of special objects (2 x 2): a ring that tightens.
void paint_net(const Block& b, int frame) {
    b.ground(77);
    b.plate(3);
    const int r = 12 - frame * 2;
    b.ring(16, 16, std::max(r, 3), col::cyan);
    for (int k = -r; k <= r; k += 4) {
        b.line(16 + k, 16 - r / 2, 16 + k, 16 + r / 2, col::dark + 6);
        b.line(16 - r / 2, 16 + k, 16 + r / 2, 16 + k, col::dark + 6);
    }
}

// A launcher: a barrel pointing up, with a flash by frame.
void paint_launcher(const Block& b, int frame) {
    b.ground(316);
    b.disc(8, 11, 5, col::rock + 2);
    b.fill(6, 2, 11, 11, col::rock + 5);
    b.fill(6, 2, 7, 11, col::rock + 7);
    if (frame > 0) {
        b.disc(8, 2, 4 - frame, frame == 1 ? col::pale : col::orange);
        b.put(8, 0, col::white);
    }
}

void paint_portal(Bytes& s, int variant) {
    const Block b{&s, 2, 2, [](int cx, int cy) { return 312 + cx + 2 * cy; }};
    b.fill(0, 0, 32, 32, col::dark);
    for (int r = 15; r > 0; r -= 2) b.ring(16, 16, r, (r / 2 + variant) % 2 ? col::magenta : col::cyan);
    b.disc(16, 16, 3, col::white);
}

void paint_block(Bytes& s) {
    const Block b{&s, 2, 2, [](int cx, int cy) { return 1276 + cx + 2 * cy; }};
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) b.put(x, y, col::rock + 3 + ((x / 8 + y / 8) % 2) - ((x * 5 + y * 3) % 9 == 0));
    b.fill(0, 0, 32, 1, col::rock + 7);
    b.fill(0, 0, 1, 32, col::rock + 7);
    b.fill(0, 31, 32, 32, col::black);
    b.fill(31, 0, 32, 32, col::black);
    b.line(4, 4, 27, 27, col::rock, 2);
    b.line(27, 4, 4, 27, col::rock, 2);
}

// Blocks of an animation: a frame's first code, the others by the block's rule.
void frames_2x2(Bytes& s, std::initializer_list<int> firsts, const std::function<void(const Block&, int)>& paint) {
    int f = 0;
    for (int first : firsts) paint(square(s, first), f++);
}

}  // namespace

void disc_paint_feature_tiles(Bytes& sheet, int graphics_set) {
    (void)graphics_set;
    Bytes& s = sheet;
    // Flinger approaches: 138 rest, then the throwing frames.
    const int approach[6][2] = {{138, 0}, {158, 1}, {178, 2}, {139, 1}, {159, 2}, {179, 2}};
    for (const auto& a : approach) paint_approach(s, a[0], a[1]);
    // Type 6 (180 rest, 181..183), type 7 (184/185 rest, 186..191), type 8
    // (192/193 rest, 194..199).
    for (int k = 0; k < 4; ++k) paint_spikes(cell(s, 180 + k), k == 0 ? 0 : k);
    for (int k = 0; k < 4; ++k) paint_spikes(pair(s, 184 + 2 * k), k);
    for (int k = 0; k < 4; ++k) paint_spikes(pair(s, 192 + 2 * k), k);
    // Type 9: 200 rest, 201..204 throwing.
    for (int k = 0; k < 5; ++k) paint_fling(cell(s, 200 + k), k, 200);
    // Mines of types 0..2.
    paint_mine(cell(s, 205), col::orange);
    paint_mine(pair(s, 206), col::magenta);
    paint_mine(pair(s, 208), col::cyan);
    // Type 13: a dark hole; types 12, 15, 16: a warning sign.
    {
        const Block h = cell(s, 210);
        h.ground(210);
        h.disc(8, 8, 6, col::dark + 1);
        h.disc(8, 8, 4, col::black);
        const Block a = cell(s, 211);
        a.ground(211);
        a.line(8, 2, 2, 13, col::pale, 1);
        a.line(8, 2, 14, 13, col::pale, 1);
        a.line(2, 13, 14, 13, col::pale, 1);
        a.fill(7, 6, 9, 10, col::black);
        a.put(8, 11, col::black);
    }
    // Type 3: 212 open, 213..217 shutting.
    paint_jaws(cell(s, 212), 0, 16);
    for (int k = 0; k < 5; ++k) paint_jaws(cell(s, 213 + k), k + 1, 16);
    // The teleporter and its spare cell.
    for (int code : {218, 219}) {
        const Block t = cell(s, code);
        t.ground(code);
        t.disc(8, 8, 7, col::dark + 3);
        t.ring(8, 8, 6, col::magenta);
        t.ring(8, 8, 3, code == 218 ? col::cyan : col::pale);
    }
    // Type 4: 2 x 2 jaws, 220 open, 222..230 shutting.
    frames_2x2(s, {220, 222, 224, 226, 228, 230}, [](const Block& b, int f) { paint_jaws(b, f, 32); });
    // Type 5: the object net, 232.. 262.
    frames_2x2(s, {232, 234, 236, 238, 260, 262}, paint_net);
    // Type 10: the 2 x 2 flinger, 264 rest, 266..276 throwing.
    frames_2x2(s, {264, 266, 268, 270, 272, 274, 276},
               [](const Block& b, int f) { paint_fling(b, f == 0 ? 0 : 1 + (f - 1) % 4, 264); });
    // Type 11: the big flinger, 278 rest, 300..310 throwing.
    frames_2x2(s, {278, 300, 302, 304, 306, 308, 310},
               [](const Block& b, int f) { paint_fling(b, f == 0 ? 0 : 1 + (f - 1) % 4, 278 + f); });
    paint_portal(s, 0);
    // Launchers: 316 rest, 317..319 firing.
    for (int k = 0; k < 4; ++k) paint_launcher(cell(s, 316 + k), k);
    paint_block(s);
}

namespace {

struct Place {
    std::uint16_t anchor;  // the map code the level's set-up lays a feature from
    int w, h;              // the cells the feature (and what goes with it) takes
};

bool plain_land(const DiscLevel& L, int x, int y) {
    if (x < 1 || y < 1 || x >= L.width - 1 || y >= L.height - 1) return false;
    return L.cells[static_cast<std::size_t>(y * L.width + x)] < 20;
}

bool unit_start_at(const DiscLevel& L, int x, int y) {
    for (const auto& team : L.units)
        for (const UnitRecord& u : team)
            if (u.x / 16 == x && u.y / 16 == y) return true;
    return false;
}

// Places w x h features near (cx, cy) on plain land with a cell of land
// around each, nearest first; fn writes the cells of one at its corner.
template <typename F>
bool place_near(DiscLevel& L, int cx, int cy, int w, int h, std::vector<std::uint8_t>& taken, F fn) {
    for (int r = 0; r < 24; ++r)
        for (int dy = -r; dy <= r; ++dy)
            for (int dx = -r; dx <= r; ++dx) {
                if (std::max(std::abs(dx), std::abs(dy)) != r) continue;
                const int x0 = cx + dx, y0 = cy + dy;
                bool ok = true;
                for (int y = y0 - 1; y <= y0 + h && ok; ++y)
                    for (int x = x0 - 1; x <= x0 + w && ok; ++x) {
                        ok = plain_land(L, x, y) && !taken[static_cast<std::size_t>(y * L.width + x)];
                        const bool inside = x >= x0 && x < x0 + w && y >= y0 && y < y0 + h;
                        if (ok && inside) ok = !unit_start_at(L, x, y);
                    }
                if (!ok) continue;
                for (int y = y0 - 1; y <= y0 + h; ++y)
                    for (int x = x0 - 1; x <= x0 + w; ++x) taken[static_cast<std::size_t>(y * L.width + x)] = 1;
                fn(x0, y0);
                return true;
            }
    return false;
}

void set_cell(DiscLevel& L, int x, int y, std::uint16_t code) {
    L.cells[static_cast<std::size_t>(y * L.width + x)] = code;
}

// A type-2 mine with a block of four hiding a portal right of it.
void mine_and_block(DiscLevel& L, int x, int y) {
    set_cell(L, x, y, 208);
    set_cell(L, x + 1, y, 209);
    for (int k = 0; k < 4; ++k) set_cell(L, x + 2 + k % 2, y + k / 2, static_cast<std::uint16_t>(1276 + k));
}

// The centre of team 0's start units, in cells.
std::pair<int, int> team0_centre(const DiscLevel& L) {
    int sx = 0, sy = 0, n = 0;
    for (const UnitRecord& u : L.units[0]) {
        sx += u.x / 16;
        sy += u.y / 16;
        ++n;
    }
    return n ? std::pair{sx / n, sy / n} : std::pair{L.width / 2, L.height / 2};
}

DiscLevel features_level() {
    DiscLevel L = disc_make_level(disc_features_level, 1, 2, 64, 48);
    L.title = "Trap Isle";
    std::vector<std::uint8_t> taken(L.cells.size(), 0);
    const auto [cx, cy] = team0_centre(L);
    // Each anchor as the level's map codes lay it: 2 x 1 features take their
    // right cell, the 2 x 2 trap its block, the 2 x 2 flinger (264) the block
    // right of the anchor and the cell below it.
    const Place places[] = {
        {205, 1, 1}, {206, 2, 1}, {212, 1, 1}, {220, 2, 2}, {180, 1, 1}, {184, 2, 1},
        {192, 2, 1}, {200, 1, 1}, {264, 3, 2}, {210, 1, 1}, {211, 1, 1},
    };
    for (const Place& p : places)
        place_near(L, cx, cy + 1, p.w, p.h, taken, [&](int x, int y) { set_cell(L, x, y, p.anchor); });
    place_near(L, cx, cy, 4, 2, taken, [&](int x, int y) { mine_and_block(L, x, y); });
    return L;
}

DiscLevel spawners_level() {
    DiscLevel L = disc_make_level(disc_spawners_level, 2, 2, 64, 48);
    L.title = "Busy Isle";
    LevelSettings& s = L.settings;
    // Bonuses, walkers and both critter variants soon and often.
    const int intervals[4] = {40, 60, 80, 100};
    const int maxima[4] = {8, 6, 5, 5};
    for (int i = 0; i < 4; ++i) {
        s.put_i16(lsd::spawn_interval + 2 * i, static_cast<std::int16_t>(intervals[i]));
        s.put_u8(lsd::spawn_max + i, static_cast<std::uint8_t>(maxima[i]));
    }
    s.put_i16(lsd::spawn_interval_spreaders, 70);
    s.put_u8(lsd::spreaders_max, 6);
    // Runs of tile 108 for the second critter variant, in team 0's view.
    const auto [cx, cy] = team0_centre(L);
    std::vector<std::uint8_t> taken(L.cells.size(), 0);
    for (int k = 0; k < 4; ++k)
        place_near(L, cx + 8, cy + 2 * k - 4, 6, 1, taken, [&](int x, int y) {
            for (int i = 0; i < 6; ++i) set_cell(L, x + i, y, 108);
        });
    return L;
}

DiscLevel challenge_level() {
    DiscLevel L = disc_make_level(disc_challenge_level, 3, 2, 64, 48);
    L.title = "Portal Dash";
    LevelSettings& s = L.settings;
    s.put_u8(lsd::challenge, 1);
    s.put_u16(lsd::time_limit, 90);
    s.put_u8(lsd::game_mode, 1);
    s.put_u8(lsd::challenge_blast_all, 1);
    s.put_u8(lsd::challenge_tool, 0);
    s.put_i16(lsd::score_base, 0);
    s.put_i16(lsd::score_scale, 1);
    // Mines beside blocks close to the local tribe: the set-up sets them off
    // and the portals they open take in whoever walks by.
    const auto [cx, cy] = team0_centre(L);
    std::vector<std::uint8_t> taken(L.cells.size(), 0);
    for (int k = 0; k < 3; ++k) place_near(L, cx - 2 + 3 * k, cy + 2, 4, 2, taken, [&](int x, int y) { mine_and_block(L, x, y); });
    s.put_i16(lsd::challenge_x, static_cast<std::int16_t>(cx));
    s.put_i16(lsd::challenge_y, static_cast<std::int16_t>(cy));
    return L;
}

}  // namespace

std::vector<DiscLevel> disc_feature_levels() { return {features_level(), spawners_level(), challenge_level()}; }
