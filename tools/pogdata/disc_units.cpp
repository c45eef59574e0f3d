/*
 * Builds the creatures' sprite sheets by drawing them pixel by pixel, writes them to the disc and
 * fills in the palette colours they use. disc_write_unit_sheets asks disc_unit_sheet for one sheet
 * of the local tribe and one of the others. For each frame number that function gets a Pose, a
 * handful of numbers, from frame_pose and hands it to paint, which draws it through a Canvas set
 * on the frame's 16 rows. A single frame is therefore changed in frame_pose, and the look of them
 * all in paint. The drawing relies on a sheet that starts as zeros, because 0 stands for an empty
 * pixel.
 */
#include "tools/pogdata/disc_units.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

namespace {

constexpr int px = 16;
constexpr int frames = 220;
// 220 frames of 16 rows make the 3520 rows of one sheet; the stacking of copies counts in this
// unit.
constexpr int sheet_rows = frames * px;

// Fixed colours of the landed palettes.
constexpr int black = 90;
constexpr int white = 89;
constexpr int skin = 81;
constexpr int water = 30;   // 8 shades
constexpr int dark = 66;    // 8 shades of soot
constexpr int spark = 79;   // a device colour: bright yellow

// A window on one frame of the sheet. Frames lie directly above each other, so without the bounds
// tests a limb or bubble reaching past the frame would land in a neighbouring frame or outside the
// buffer.
struct Canvas {
    Bytes* sheet;
    int base;  // first row of the frame
    void put(int x, int y, int c) const {
        if (x < 0 || y < 0 || x >= px || y >= px) return;
        (*sheet)[static_cast<std::size_t>((base + y) * px + x)] = static_cast<std::uint8_t>(c);
    }
    // Pixels outside the frame read as empty, which lets the outline pass look at all four
    // neighbours even at the border.
    int get(int x, int y) const {
        if (x < 0 || y < 0 || x >= px || y >= px) return 0;
        return (*sheet)[static_cast<std::size_t>((base + y) * px + x)];
    }
};

enum Eyes { eyes_back, eyes_front, eyes_right, eyes_left, eyes_closed, eyes_cross };
enum Arms { arms_down, arms_up, arms_left, arms_right, arms_out, arms_none };
enum Extra { extra_none, extra_water, extra_stars, extra_smoke, extra_spark, extra_fade, extra_zzz, extra_pieces };

struct Pose {
    int cx = 8, cy = 9;   // body centre
    int rx = 4, ry = 5;   // body radii
    Eyes eyes = eyes_front;
    Arms arms = arms_down;
    int feet = 0;         // -1 none, 0 level, 1 left up, 2 right up, 3 spread
    Extra extra = extra_none;
    // The meaning depends on the extra: rows of water, number of smoke pixels, quarters of the
    // picture faded away, or for sparks the frame number itself, which moves them about.
    int level = 0;        // water line, fade step, smoke amount
};

// Draws one pogglet: a round body with a black outline, the tribe's colour
// as the local tribe (white body, coloured tunic) or another tribe (coloured
// body), eyes, arms and feet, then the pose's extra.
void paint(const Canvas& c, const Pose& p, bool local) {
    // The drawing order matters, as each part writes over what is already there: water can cover
    // the whole creature, and a fade removes arms and eyes along with the body.
    const int body = local ? white : disc_unit_team_light;
    const int shade = local ? skin + 1 : disc_unit_team_dark;
    const int tunic = disc_unit_team_light, tunic_dark = disc_unit_team_dark;
    // Feet below the body.
    const int fy = p.cy + p.ry;
    // The feet come before the body so that the body hides part of a lifted one. With the default
    // radii a lifted left foot takes columns cx - 3 and cx - 2 of row cy + 4, and the body then
    // covers cx - 2.
    if (p.feet >= 0) {
        const int lift_l = p.feet == 1 ? 1 : 0, lift_r = p.feet == 2 ? 1 : 0;
        const int spread = p.feet == 3 ? 2 : 0;
        for (int dx = 0; dx < 2; ++dx) {
            c.put(p.cx - 3 - spread + dx, fy - lift_l, black);
            c.put(p.cx + 2 + spread + dx, fy - lift_r, black);
        }
    }
    // Body, filled, with its lower part as the tunic for the local tribe and
    // its right-hand and lower edge shaded.
    for (int y = 0; y < px; ++y)
        for (int x = 0; x < px; ++x) {
            const int dx = x - p.cx, dy = y - p.cy;
            // Ellipse test without division: dx²/rx² + dy²/ry² <= 1 multiplied by both squared
            // radii. With radii 4 and 5 the limit is 400, and dx 4, dy 0 gives 16 x 25 = 400, so
            // the outermost pixel still belongs to the body.
            const int e = dx * dx * p.ry * p.ry + dy * dy * p.rx * p.rx;
            const int r2 = p.rx * p.rx * p.ry * p.ry;
            if (e > r2) continue;
            const bool edge = dx * p.ry * p.ry + dy * p.rx * p.rx > r2 / 3;
            int colour = edge ? shade : body;
            if (local && dy >= 1) colour = edge ? tunic_dark : tunic;
            c.put(x, y, colour);
        }
    // Outline: every empty pixel beside the body.
    for (int y = 0; y < px; ++y)
        for (int x = 0; x < px; ++x) {
            if (c.get(x, y) != 0) continue;
            // Only the body's own colours count as inside. The black written here is not among
            // them, so the outline stays one pixel thick although the scan reads the frame it is
            // changing.
            const auto inside = [&](int a, int b) {
                const int v = c.get(a, b);
                return v == body || v == shade || v == tunic || v == tunic_dark;
            };
            if (inside(x - 1, y) || inside(x + 1, y) || inside(x, y - 1) || inside(x, y + 1)) c.put(x, y, black);
        }
    // The other tribes wear a dark belt, which the local tribe's tunic lacks.
    if (!local)
        for (int x = p.cx - p.rx + 1; x <= p.cx + p.rx - 1; ++x)
            if (c.get(x, p.cy + 2) == body || c.get(x, p.cy + 2) == shade) c.put(x, p.cy + 2, dark + 1);
    // Eyes.
    const int ey = p.cy - p.ry / 2;
    // The eyes hang on the centre and the radius, so they follow a squashed or moved body: centre
    // 9 and radius 5 put the whites in row 7 and the pupils in row 8.
    switch (p.eyes) {
    case eyes_front:
        c.put(p.cx - 2, ey, white); c.put(p.cx + 1, ey, white);
        c.put(p.cx - 2, ey + 1, black); c.put(p.cx + 1, ey + 1, black);
        break;
    case eyes_right:
        c.put(p.cx + 1, ey, white); c.put(p.cx + 3, ey, white);
        c.put(p.cx + 2, ey + 1, black); c.put(p.cx + 3, ey + 1, black);
        break;
    case eyes_left:
        c.put(p.cx - 2, ey, white); c.put(p.cx - 4, ey, white);
        c.put(p.cx - 3, ey + 1, black); c.put(p.cx - 4, ey + 1, black);
        break;
    case eyes_closed:
        c.put(p.cx - 2, ey + 1, black); c.put(p.cx - 1, ey + 1, black);
        c.put(p.cx + 1, ey + 1, black); c.put(p.cx + 2, ey + 1, black);
        break;
    case eyes_cross:
        // The two rounds set the four corners of a 3 x 3 square around each eye, the upper pair
        // for k = -1 and the lower for k = 1; the middle pixel keeps the colour beneath.
        for (int k = -1; k <= 1; k += 2) {
            c.put(p.cx - 2 + k, ey + k, black); c.put(p.cx - 2 - k, ey + k, black);
            c.put(p.cx + 2 + k, ey + k, black); c.put(p.cx + 2 - k, ey + k, black);
        }
        break;
    case eyes_back:
        break;
    }
    // Arms.
    const int ay = p.cy;
    // Draws n pixels from a start point in a fixed direction. The start points lie at or just
    // beside the body's radius, so arms move outwards with a wider body.
    auto arm = [&](int x0, int y0, int dx, int dy, int n) {
        for (int i = 0; i < n; ++i) c.put(x0 + dx * i, y0 + dy * i, black);
    };
    switch (p.arms) {
    case arms_down: arm(p.cx - p.rx - 1, ay, 0, 1, 2); arm(p.cx + p.rx + 1, ay, 0, 1, 2); break;
    case arms_up: arm(p.cx - p.rx, ay - 2, -1, -1, 3); arm(p.cx + p.rx, ay - 2, 1, -1, 3); break;
    case arms_left: arm(p.cx - p.rx - 1, ay, -1, 0, 3); arm(p.cx + p.rx + 1, ay + 1, 0, 1, 2); break;
    case arms_right: arm(p.cx + p.rx + 1, ay, 1, 0, 3); arm(p.cx - p.rx - 1, ay + 1, 0, 1, 2); break;
    case arms_out: arm(p.cx - p.rx - 1, ay - 1, -1, 0, 3); arm(p.cx + p.rx + 1, ay - 1, 1, 0, 3); break;
    case arms_none: break;
    }
    // The extra of the pose.
    switch (p.extra) {
    // The level counts rows from the bottom: level 3 fills rows 13 to 15 and puts the bubbles at
    // column 6 of row 11 and column 8 of row 9. The columns depend on the level, so the bubbles
    // shift as the water rises.
    case extra_water:
        // Water up to the line, with bubbles above it.
        for (int y = px - p.level; y < px; ++y)
            for (int x = 0; x < px; ++x) c.put(x, y, water + ((x + y) % 3 == 0 ? 6 : 4));
        c.put(3 + p.level % 5, px - p.level - 2, water + 7);
        c.put(11 - p.level % 4, px - p.level - 4, water + 7);
        break;
    case extra_stars:
        c.put(p.cx - 5, p.cy - p.ry - 1, spark); c.put(p.cx, p.cy - p.ry - 2, spark);
        c.put(p.cx + 5, p.cy - p.ry - 1, spark);
        break;
    // Scatters level pixels over the lower rows 10 to 15 by fixed arithmetic, so the same pose
    // gives the same picture on each run; the first three fall on (3, 12), (8, 13) and (13, 14).
    case extra_smoke:
        for (int i = 0; i < p.level; ++i) c.put((i * 5 + 3) % px, (i * 7 + 2) % 6 + 10, dark + 2 + i % 3);
        break;
    // The level is the frame number here. The top spark moves three columns a frame, from column 2
    // in frame 32 to column 5 in frame 33, and is back after four frames.
    case extra_spark:
        c.put((p.level * 3) % 12 + 2, 2, spark); c.put((p.level * 5 + 4) % 12 + 2, 5, white);
        c.put((p.level * 7 + 8) % 12 + 2, 13, spark);
        break;
    // Clears a diagonal pattern in quarters: level 1 removes one pixel in four, level 3 leaves one
    // in four, and level 4 leaves an empty frame.
    case extra_fade:
        for (int y = 0; y < px; ++y)
            for (int x = 0; x < px; ++x)
                if (((x + 2 * y) % 4) < p.level && c.get(x, y) != 0) c.put(x, y, 0);
        break;
    case extra_zzz:
        c.put(12, 2, white); c.put(13, 2, white); c.put(12, 3, white); c.put(13, 4, white);
        c.put(12, 4, white);
        break;
    case extra_pieces:
        for (int i = 0; i < 6; ++i) c.put((i * 5 + 1) % px, (i * 3 + 4) % px, disc_unit_team_light);
        break;
    case extra_none:
        break;
    }
}

Pose standing(Eyes eyes) {
    Pose p;
    p.eyes = eyes;
    return p;
}

// The pose of a walking frame of a facing: the body bobs and the feet take
// turns.
Pose walk_pose(int facing, int frame) {
    // Indexed by facing, which must be 0 to 3; frame_pose passes f / 20 for frames below 80.
    static constexpr Eyes eyes_by_facing[4] = {eyes_back, eyes_right, eyes_front, eyes_left};
    Pose p = standing(eyes_by_facing[facing]);
    // A four-frame cycle: even phases stand level, odd ones rise a pixel with one foot lifted and
    // the arms swapped. Frame 21 is facing 1, phase 1: eyes right, centre at (9, 8), left foot up.
    const int phase = frame % 4;
    p.cy = 9 - (phase == 1 || phase == 3 ? 1 : 0);
    p.feet = phase == 1 ? 1 : phase == 3 ? 2 : 0;
    p.arms = phase == 1 ? arms_left : phase == 3 ? arms_right : arms_down;
    if (facing == 1) p.cx = 9;
    if (facing == 3) p.cx = 7;
    return p;
}

// A wide, flat body without arms or feet; with radius 6 around column 8 it spans columns 2 to 14.
Pose lying(Eyes eyes, int cy = 11) {
    Pose p;
    p.rx = 6;
    p.ry = 3;
    p.cy = cy;
    p.eyes = eyes;
    p.arms = arms_none;
    p.feet = -1;
    return p;
}

// The pose of every frame of the sheet.
Pose frame_pose(int f) {
    // The first match wins. This line takes frames 0 to 7, 20 to 27, 40 to 47 and 60 to 67, so the
    // ranges below 80 further down only fill the gaps between the walks.
    if (f < 80 && f % 20 < 8) return walk_pose(f / 20, f % 20);
    Pose p = standing(eyes_front);
    auto in = [f](int a, int b) { return f >= a && f <= b; };
    if (f == 8) { p.ry = 4; p.cy = 11; p.rx = 5; p.arms = arms_down; return p; }          // crouch
    if (in(9, 11)) { p.cy = 7 - (f - 9); p.feet = 3; p.arms = arms_up; return p; }        // in the air
    if (in(12, 15)) {                                                                       // getting up
        const int k = f - 12;
        // The centre climbs a row per frame, from 12 to 9, while the vertical radius grows from 3
        // to 4; the feet appear for the last two frames.
        p.ry = 3 + k / 2; p.cy = 12 - k; p.feet = k >= 2 ? 0 : -1;
        p.eyes = k == 0 ? eyes_closed : eyes_front;
        return p;
    }
    if (in(16, 19)) return lying(f == 19 ? eyes_cross : eyes_closed, 11 + (f - 16) % 2);    // lying
    if (in(28, 31)) {                                                                       // punched aside
        p.cx = f < 30 ? 6 - (f - 28) : 10 + (f - 30);
        p.eyes = eyes_cross;
        p.arms = f < 30 ? arms_right : arms_left;
        p.extra = extra_stars;
        return p;
    }
    if (in(32, 35)) { p.extra = extra_spark; p.level = f; p.ry = 5 - (f - 32) / 2; p.eyes = eyes_cross; return p; }
    if (in(36, 37)) { p.feet = 3; p.arms = arms_out; p.cx = f == 36 ? 7 : 9; return p; }    // sidestep
    if (f == 38) return p;                                                                  // idle
    if (f == 39) { p.eyes = eyes_closed; return p; }                                        // idle, blinking
    if (in(48, 57)) {                                                                       // drowning
        p.arms = (f % 2) ? arms_up : arms_out;
        p.eyes = eyes_cross;
        p.extra = extra_water;
        p.level = 3 + (f - 48) / 2;
        return p;
    }
    if (f == 58 || f == 59 || in(68, 71)) {                                                 // blasted up
        // The sequence is split by the walking frames 60 to 67; subtracting 66 in the second part
        // makes k run on from 0, 1 to 2 up to 5.
        const int k = f < 60 ? f - 58 : f - 66;
        p.cy = 7 - k % 3; p.arms = (k % 2) ? arms_up : arms_out; p.eyes = eyes_cross; p.feet = 3;
        p.extra = extra_smoke; p.level = 3;
        return p;
    }
    if (in(72, 79)) {                                                                       // falling back down
        if (f >= 75) return lying(eyes_cross, f == 79 ? 12 : 11);
        p.cy = 8 + (f - 72); p.arms = arms_up; p.eyes = eyes_cross;
        return p;
    }
    if (in(80, 87)) {                                                                       // falling down a cliff
        // The body loses a pixel of each radius every second frame, from 4 x 5 down to 1 x 2,
        // while its centre drops from row 6 to row 13.
        p.rx = std::max(1, 4 - (f - 80) / 2); p.ry = std::max(2, 5 - (f - 80) / 2);
        p.cy = 6 + (f - 80); p.arms = arms_up; p.eyes = eyes_cross; p.feet = -1;
        return p;
    }
    // The level climbs from 1 to 4 in pairs of frames, so frames 94 and 95 are empty.
    if (in(88, 95)) { p.extra = extra_fade; p.level = (f - 88) / 2 + 1; p.arms = arms_up; return p; }  // teleport
    if (in(96, 100)) { p.cx = 8 + (f % 2); p.eyes = eyes_cross; p.arms = arms_up; p.extra = extra_stars; return p; }
    if (in(101, 104)) return lying(eyes_cross);                                             // shot, lying
    if (f == 105 || f == 106) {                                                             // flying
        p.rx = 5; p.ry = 4; p.arms = f == 105 ? arms_out : arms_up; p.feet = 3; p.cy = 8;
        return p;
    }
    if (in(107, 111)) {                                                                     // sinking
        // Body and water move against each other by a row per frame: in frame 111 the centre is at
        // row 13 and the water starts at row 10, which leaves only the top of the head showing.
        p.cy = 9 + (f - 107); p.arms = arms_up; p.eyes = eyes_cross;
        p.extra = extra_water; p.level = 2 + (f - 107);
        return p;
    }
    // The radius shrinks as fast as the centre sinks, so their sum stays 14 and the feet keep
    // their row while the body flattens and widens: frame 118 has radii 6 and 2 around row 12.
    if (in(112, 119)) { p.ry = std::max(1, 5 - (f - 112) / 2); p.cy = 9 + (f - 112) / 2; p.rx = 4 + (f - 112) / 3; p.eyes = eyes_cross; p.feet = 3; return p; }
    // The later assignments decide: frames 120 and 121 show four smoke pixels, then the fade runs
    // from 1 in frame 122 to 4 in frame 128, which is empty.
    if (in(120, 128)) { p.extra = extra_fade; p.level = (f - 120) / 2; p.eyes = eyes_cross; p.extra = f >= 122 ? extra_fade : extra_smoke; p.level = f >= 122 ? (f - 120) / 2 : 4; return p; }
    if (f == 129) { p.eyes = eyes_cross; p.extra = extra_stars; p.arms = arms_out; return p; }  // stunned
    if (in(130, 135)) { if (f >= 133) return lying(eyes_cross); p.cx = 8 + (f - 130); p.eyes = eyes_cross; p.arms = arms_up; return p; }
    if (in(136, 141)) {                                                                     // tumbling out of a door
        Pose q = lying(eyes_cross, 9);
        // Odd frames swap the lying body for an upright one, which makes the creature seem to turn
        // over.
        if (f % 2) { q.rx = 4; q.ry = 5; }
        q.cx = f < 138 ? 7 : f < 140 ? 9 : 8;
        return q;
    }
    if (in(142, 149)) { p.extra = extra_spark; p.level = f; p.arms = arms_up; return p; }   // healed
    if (in(150, 165)) {                                                                     // flying by direction
        static constexpr Eyes eyes_by_dir[4] = {eyes_back, eyes_right, eyes_front, eyes_left};
        p.eyes = eyes_by_dir[(f - 150) / 4];
        p.arms = (f % 2) ? arms_up : arms_out;
        // Each direction has four frames, and the first of them (150, 154, 158, 162) sits one
        // pixel higher.
        p.cy = 8 - (f % 4 == 2 ? 1 : 0);
        p.feet = 3;
        return p;
    }
    if (in(166, 171)) { p.eyes = eyes_left; p.cx = 9; p.arms = f == 169 || f == 170 ? arms_left : arms_down; p.feet = 3; return p; }
    if (in(172, 177)) { p.eyes = eyes_right; p.cx = 7; p.arms = f == 175 || f == 176 ? arms_right : arms_down; p.feet = 3; return p; }
    if (in(178, 185)) { Pose q = lying(eyes_cross, 12); q.extra = f % 2 ? extra_stars : extra_none; return q; }
    if (in(186, 191)) { p.arms = (f % 2) ? arms_up : arms_out; p.eyes = eyes_front; return p; }  // stranded, waving
    if (in(192, 197)) {                                                                     // landing, recovering
        static constexpr Eyes e[3] = {eyes_left, eyes_right, eyes_front};
        p.eyes = e[(f - 192) / 2];
        // The radius and the centre change together, 4 with 10 and 5 with 9, so the feet stay in
        // row 14 while the body bounces.
        p.ry = (f % 2) ? 5 : 4;
        p.cy = (f % 2) ? 9 : 10;
        return p;
    }
    if (f == 198) { p.eyes = eyes_left; p.arms = arms_left; p.cx = 9; return p; }          // at a wall
    if (f == 199) { p.rx = 4; p.ry = 4; p.cy = 10; p.eyes = eyes_closed; p.arms = arms_none; p.feet = -1; return p; }
    if (f == 200 || f == 201) {                                                             // resting
        p.ry = 4; p.cy = 11; p.eyes = eyes_closed; p.feet = 3; p.extra = f == 201 ? extra_zzz : extra_none;
        return p;
    }
    if (f == 202) { p.extra = extra_fade; p.level = 3; return p; }                          // absorbed
    if (f == 203) return lying(eyes_cross, 13);                                             // killed
    if (f == 204) { p.extra = extra_pieces; p.ry = 3; p.cy = 11; p.eyes = eyes_cross; return p; }  // blown up
    if (f == 205) { p.feet = 1; p.arms = arms_up; p.cy = 8; return p; }                     // stomping
    if (in(206, 209)) { p.ry = 4; p.cy = 11; p.eyes = eyes_cross; p.extra = extra_smoke; p.level = 2 + (f - 206); return p; }
    if (in(210, 213)) { p.arms = arms_up; p.cy = 8 + (f % 2); p.feet = f % 2 ? 1 : 2; return p; }  // held
    if (in(214, 219)) { p.arms = arms_up; p.eyes = eyes_cross; p.cy = 7; p.feet = 3; return p; }  // carried off
    return p;  // frames no sequence shows: standing
}

}  // namespace

// The graphics set is ignored: all sets get the same pixels, and only the file name differs.
Bytes disc_unit_sheet(int /*graphics_set*/, bool local, int copies) {
    Bytes sheet(static_cast<std::size_t>(sheet_rows) * px * static_cast<std::size_t>(copies), 0);
    // Frame f of copy k starts at row k x 3520 + 16f, so frame 21 of the second copy starts at row
    // 3856.
    for (int k = 0; k < copies; ++k)
        for (int f = 0; f < frames; ++f) paint(Canvas{&sheet, k * sheet_rows + f * px}, frame_pose(f), local);
    return sheet;
}

void disc_units_palette(Bytes& palette, int graphics_set, bool night) {
    // A palette too short for 256 three-byte entries is left untouched.
    if (palette.size() < 768) return;
    (void)graphics_set;
    // Blue, red, yellow and magenta: apart from each other and from every
    // set's ground, sand, rock and water; the dark shade below each.
    static constexpr int colours[4][3] = {{20, 40, 255}, {235, 35, 35}, {255, 225, 20}, {225, 60, 235}};
    for (int k = 0; k < 4; ++k)
        for (int shade = 0; shade < 2; ++shade) {
            // Each team takes a light entry and the dark one after it, matching the blit's step of
            // two per colour number: yellow, number 2, gets 238 and 239.
            const int i = disc_unit_team_light + 2 * k + shade;
            for (int ch = 0; ch < 3; ++ch) {
                int v = colours[k][ch];
                // The dark shade is taken first and the night change applied to the result: red
                // 255 becomes 153 in the dark shade and 147 at night.
                if (shade) v = v * 3 / 5;
                if (night) v = v * 9 / 10 + 10;  // bright at night too: tribes stay readable
                palette[static_cast<std::size_t>(3 * i + ch)] = static_cast<std::uint8_t>(std::clamp(v, 0, 255));
            }
        }
}

void disc_write_unit_sheets(const Disc& disc, int g) {
    char name[16];
    std::snprintf(name, sizeof name, "LEV%dPLR1", g);
    // The single-player edition reads the local tribe's sheet four times as
    // tall; the network edition reads its first 16 x 3520.
    disc.write(name, disc_unit_sheet(g, true, 4));
    // The name buffer is used again, which is fine only because the first sheet has already been
    // written under the old name.
    std::snprintf(name, sizeof name, "LEV%dNME", g);
    disc.write(name, disc_unit_sheet(g, false, 1));
}
