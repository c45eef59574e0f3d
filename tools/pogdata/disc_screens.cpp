// The screen-size graphics sets of the disc: the interface pictures drawn for
// 320 x 240 and for 640 x 480 (per graphics set where the name carries one),
// and the layout tables that say where their pieces lie. Both sizes come from
// one geometry given at 320 x 240 and doubled for 640 x 480, so the pictures
// and the tables always agree.
#include <array>
#include <cstdio>
#include <string>

#include "tools/pogdata/disc_advisor.h"
#include "tools/pogdata/disc_art.h"
#include "tools/pogdata/disc_panel.h"
#include "tools/pogdata/disc_screens.h"

namespace {

// ---------------------------------------------------------------- geometry at 320 x 240

// Panel pieces sheet "PAN": 160 x 152.
constexpr int hbg_x = 0, hbg_y = 0, hbg_w = 80, hbg_h = 32;    // horizontal panel tile
constexpr int vbg_x = 80, vbg_y = 0, vbg_w = 32, vbg_h = 56;   // vertical panel tile
constexpr int tool_w = 16, tool_h = 16, tool_normal_y = 56, tool_selected_y = 72;
constexpr int meter_x = 128, meter_y = 56, meter_w = 4, meter_h = 16;  // empty, ready, researching
constexpr int ovl_x = 112, ovl_y = 0, ovl_piece = 8;                    // overview frame, 3 x 3 pieces
constexpr int bar_y = 88, lcap_w = 6, bar_h = 8, seg_x = 24, seg_w = 4, rcap_x = 28, rcap_w = 6;
constexpr int fill_src_x = 40, fill_h = 4;
constexpr int ibtn_w = 17, ibtn_h = 16, ibtn_normal_y = 104, ibtn_pressed_y = 120;
constexpr int ibtn_disabled_x = 136, ibtn_disabled_y = 104;

// Dock rectangles by panel side: top, right, bottom, left.
constexpr int dock[4][4] = {{0, 0, 320, 32}, {288, 0, 32, 224}, {0, 192, 320, 32}, {0, 0, 32, 224}};
constexpr int slot_len = 30, icon_w = 24, icon_h = 16;

// Exit panel page "LEV%dT": 160 x 80.
constexpr int exit_x = 80, exit_y = 64, exit_w = 160, exit_h = 48, exit_btn = 16;

// Building screen page "HPAN": 160 x 416; the screen itself is its top 160 x 128.
constexpr int bs_x = 80, bs_y = 48, bs_w = 160, bs_h = 128;
constexpr int class_box[4][4] = {{4, 4, 48, 40}, {52, 4, 96, 40}, {4, 52, 48, 88}, {52, 52, 96, 88}};
constexpr int pool_box[4] = {100, 4, 156, 97};
constexpr int takeout_h = 8;
constexpr int type_btn[4] = {4, 104, 48, 20};
constexpr int inv_btn[4] = {108, 104, 48, 20};
constexpr int close_area[4] = {2, 2, 156, 124};
// The building-type and invention screens over it: a background (from the
// page at chooser_src) with the options two to a line and the invention rows
// five to a line, three lines, the scroll buttons right of them.
constexpr int chooser[4] = {4, 4, 152, 96};
constexpr int chooser_src[2] = {0, 176};
constexpr int inv_row_w = 24, inv_row_h = 16, inv_row_pitch_x = 25, inv_row_pitch_y = 20;
constexpr int scroll_up[2] = {134, 8}, scroll_down[2] = {134, 48};
// Tokens: 8 x 8, eight hop frames per class at (0, 128 + 8 class), the puff's
// eight frames at (0, 160), each class's four sparkles at (64, 128 + 8 class).
constexpr int token_w = 8, token_h = 8, token_strip_y = 128, puff_strip_y = 160, sparkle_x = 64;
// The target type's icon right of the type button, the invention's left of its button.
constexpr int target_icon[2] = {54, 106}, invention_icon[2] = {82, 106};
// Hover frames in the border picture "BOR" (320 x 48 at both sizes): type
// option, invention row, scroll button.
constexpr int hover_src_x[4] = {0, 48, 136, 136};

// Advisor picture "ADV": 320 x 112.
constexpr int adv_w = 40, adv_h = 56, face_x = 12, face_y = 8, face_w = 16, face_h = 16;
constexpr int bubble_x = 80, bubble_y = 56, bubble_piece = 8;
constexpr int prop_x = 104, prop_y = 56, prop_size = 16, prop_dx = -12;

// Options page "OPT": 160 x 64 (geometry given at 640 x 480 / 2).
constexpr int opt_label_w = 36, opt_label_h = 7;
constexpr int opt_w = 120, opt_h = 128, opt_corner = 4;
constexpr int opt_row_pitch = 8, opt_slider_x = 44;
constexpr int opt_slider_w = 72, opt_knob_w = 4, opt_track_start = 4, opt_track_end = 68;

const char* const class_names[4] = {"BREED", "BUILD", "SOLDR", "SCI"};
const char* const class_names_long[4] = {"BREEDERS", "BUILDERS", "SOLDIERS", "SCIENTISTS"};
// Two letters that tell the classes apart on the exit panel's small buttons.
const char* const exit_labels[4] = {"BR", "BU", "SO", "SC"};
const std::uint8_t class_colours[4] = {art::green, art::brown, art::red, art::blue};
const std::uint8_t set_colours[6] = {0, art::green, art::brown, art::blue, art::orange, art::violet};

struct Mode {
    int s;             // 1 at 320 x 240, 2 at 640 x 480
    const char* size;  // "320" or "640"
};

void put(ByteWriter& w, int v) { w.i16(static_cast<std::int16_t>(v)); }

// ---------------------------------------------------------------- layout tables

Bytes gen_table(Mode m) {
    ByteWriter w;
    for (int v : {16, 16, 280, 2, ibtn_disabled_x, ibtn_disabled_y}) put(w, v * m.s);
    return w.take();
}

// Bars by orientation: {dx, dy, end x, fill x, fill y}, bar b at dy + b * step.
struct BarRow {
    int dx, dy, step, segments;
};
constexpr BarRow bars[2] = {{160, 0, 8, 35}, {1, 152, 10, 3}};

int tool_dx(int o, int k) { return o == 0 ? 4 + 18 * k : 8; }
int tool_dy(int o, int k) { return o == 0 ? 8 : 4 + 18 * k; }

Bytes psize_table(Mode m) {
    const int s = m.s;
    ByteWriter w;
    for (const auto& d : dock)
        for (int v : d) put(w, v * s);
    for (int o = 0; o < 2; ++o)
        for (int p = 0; p < 10; ++p) {
            if (p >= 4) {
                for (int i = 0; i < 6; ++i) put(w, 0);
                continue;
            }
            if (o == 0)
                for (int v : {hbg_w * p, 0, hbg_w, hbg_h, hbg_x, hbg_y}) put(w, v * s);
            else
                for (int v : {0, vbg_h * p, vbg_w, vbg_h, vbg_x, vbg_y}) put(w, v * s);
        }
    for (int y : {tool_selected_y, tool_normal_y})
        for (int k = 0; k < 8; ++k)
            for (int v : {tool_w, tool_h, tool_w * k, y}) put(w, v * s);
    for (int o = 0; o < 2; ++o)
        for (int k = 0; k < 8; ++k)
            for (int v : {tool_dx(o, k), tool_dy(o, k)}) put(w, v * s);
    for (int o = 0; o < 2; ++o)
        for (int b = 0; b < 4; ++b) {
            const BarRow& r = bars[o];
            const int dy = r.dy + r.step * b;
            for (int v : {r.dx, dy, lcap_w * b, bar_y, r.dx + lcap_w + seg_w * r.segments, r.dx, dy + 2,
                          fill_src_x + seg_w * b, bar_y})
                put(w, v * s);
        }
    for (int v : {lcap_w, bar_h, seg_w, bar_h, seg_x, bar_y, rcap_w, bar_h, rcap_x, bar_y, fill_h}) put(w, v * s);
    // Overview frame: top-left, top, top-right, left, right, bottom-left,
    // bottom, bottom-right, then the piece size.
    constexpr int ovl[8][2] = {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {2, 1}, {0, 2}, {1, 2}, {2, 2}};
    for (const auto& p : ovl)
        for (int v : {ovl_x + p[0] * ovl_piece, ovl_y + p[1] * ovl_piece}) put(w, v * s);
    put(w, ovl_piece * s);
    put(w, ovl_piece * s);
    return w.take();
}

Bytes isize_table(Mode m) {
    const int s = m.s;
    ByteWriter w;
    for (int k = 0; k < 8; ++k)
        for (int v : {ibtn_w * k, ibtn_normal_y, ibtn_w * k, ibtn_pressed_y}) put(w, v * s);
    for (int v : {slot_len, ibtn_w, ibtn_h, icon_w, icon_h, meter_w, meter_h, meter_x, meter_y, meter_x + meter_w,
                  meter_y, meter_x + 2 * meter_w, meter_y})
        put(w, v * s);
    return w.take();
}

int takeout_rect(int c, int i) {
    const int* b = class_box[c];
    const int r[4] = {b[0], b[3] + 1, b[2] - b[0], takeout_h};
    return r[i];
}

Bytes hsize_table(Mode m) {
    const int s = m.s;
    ByteWriter w;
    auto table = [&](int values, auto value) {
        for (int i = 0; i < values; ++i) put(w, value(i) * s);
    };
    // 1: positions.
    const int t1[20] = {bs_x,           bs_y,           close_area[0],     close_area[1],     type_btn[0],
                        type_btn[1],    inv_btn[0],     inv_btn[1],        target_icon[0],    target_icon[1],
                        invention_icon[0], invention_icon[1], chooser[0],  chooser[1],        0,
                        0,              scroll_up[0],   scroll_up[1],      scroll_down[0],    scroll_down[1]};
    table(20, [&](int i) { return t1[i]; });
    // 2: sizes; values 9, 10 are the invention rows and scroll buttons, then
    // the tokens, the sparkles, the token step and the chooser's background.
    const int t2[36] = {bs_w,    bs_h,    type_btn[2], type_btn[3], inv_btn[2], inv_btn[3], close_area[2],
                        close_area[3], inv_row_w, inv_row_h, token_w, token_h, token_w, token_h, 1,
                        chooser[2], chooser[3]};
    table(36, [&](int i) { return t2[i]; });
    // 3: per class the picture corner, then the take-out button.
    for (int c = 0; c < 4; ++c) {
        for (int v : {class_box[c][0] + 2, class_box[c][1] + 2, 0, 0}) put(w, v * s);
        for (int i = 0; i < 4; ++i) put(w, takeout_rect(c, i) * s);
    }
    // 4: per class its four sparkle frames.
    for (int c = 0; c < 4; ++c)
        for (int f = 0; f < 4; ++f)
            for (int v : {sparkle_x + token_w * f, token_strip_y + token_h * c}) put(w, v * s);
    // 5: the token strip of each class, then the puffs'.
    for (int c = 0; c < 4; ++c)
        for (int v : {0, token_strip_y + token_h * c}) put(w, v * s);
    for (int v : {0, puff_strip_y}) put(w, v * s);
    // 6: the chooser's background first; the rest unused by this disc's art.
    for (int v : chooser_src) put(w, v * s);
    w.zeros(288 - 4);
    // 7: each class's count at its box's top right, then its pool badge. At
    // 320 x 240 the short names reach 30 pixels into a box: the count starts
    // past them, two digits ending at the frame.
    for (const auto& b : class_box)
        for (int v : {b[2] - (s == 1 ? 12 : 14), b[1] + 1}) put(w, v * s);
    for (int c = 0; c < 4; ++c)
        for (int v : {pool_box[2] - 16, pool_box[1] + 12 + 10 * c}) put(w, v * s);
    w.zeros(56 - 32);
    // 8..11: unused by this disc's art.
    w.zeros(52 + 44 + 92 + 32);
    // 12: building-type options 1..8 (entry 0 not read).
    table(18, [&](int i) {
        const int option = i / 2;
        if (option == 0) return 0;
        return i % 2 == 0 ? 8 + 56 * ((option - 1) % 2) : 8 + 22 * ((option - 1) / 2);
    });
    // 13: invention rows 1..15.
    table(32, [&](int i) {
        const int row = i / 2;
        if (row == 0) return 0;
        return i % 2 == 0 ? 8 + inv_row_pitch_x * ((row - 1) % 5) : 8 + inv_row_pitch_y * ((row - 1) / 5);
    });
    // 14: picture placements; rows 11..14 are the hover frames.
    for (int row = 1; row <= 14; ++row) {
        int frame = 0, fw = 0, fh = 0;
        if (row >= 11) {
            frame = row - 11;
            fw = row == 11 ? type_btn[2] : row == 12 ? inv_row_w : icon_w;
            fh = row == 11 ? type_btn[3] : row == 12 ? inv_row_h : icon_h;
        }
        w.u32(static_cast<std::uint32_t>(frame));
        for (int v : {fw, fh, 0, 0}) put(w, v * s);
    }
    // 15: frames of the border picture by number.
    for (int f = 0; f < 872; ++f) {
        put(w, f < 4 ? hover_src_x[f] * s : 0);
        put(w, 0);
    }
    // 16..25: artwork tables, not used by this disc's art.
    w.zeros(8 + 256 + 64 + 32);
    // 26: areas by code; 0..3 the take-out buttons, 4..7 the class boxes, 8 the pool.
    for (int c = 0; c < 4; ++c)
        for (int v : {takeout_rect(c, 0), takeout_rect(c, 1), takeout_rect(c, 0) + takeout_rect(c, 2),
                      takeout_rect(c, 1) + takeout_rect(c, 3)})
            put(w, v * s);
    for (const auto& b : class_box)
        for (int v : b) put(w, v * s);
    for (int v : pool_box) put(w, v * s);
    return w.take();
}

int exit_button_dx(int c) { return 11 + 38 * c; }
int exit_count_dx(int c) { return 7 + 38 * c; }
int exit_frame_x(int f, int c) { return exit_btn * ((f * 4 + c) % 10); }
int exit_frame_y(int f, int c) { return exit_h + exit_btn * ((f * 4 + c) / 10); }

Bytes tsize_table(Mode m) {
    const int s = m.s;
    ByteWriter w;
    for (int v : {exit_x, exit_y, 0, 0}) put(w, v * s);
    for (int c = 0; c < 4; ++c) put(w, exit_button_dx(c) * s);
    for (int c = 0; c < 4; ++c) put(w, 6 * s);
    for (int c = 0; c < 4; ++c) put(w, exit_count_dx(c) * s);
    for (int c = 0; c < 4; ++c) put(w, 24 * s);
    for (int v : {exit_w, exit_h, exit_btn, exit_btn}) put(w, v * s);
    for (int f = 0; f < 5; ++f) {
        for (int c = 0; c < 4; ++c) put(w, exit_frame_x(f, c) * s);
        for (int c = 0; c < 4; ++c) put(w, exit_frame_y(f, c) * s);
    }
    return w.take();
}

Bytes asize_table(Mode m) {
    const int s = m.s;
    ByteWriter w;
    for (int v : {adv_w, adv_h, face_x, face_y, face_w, face_h}) put(w, v * s);
    for (int p = 0; p < 9; ++p)
        for (int v : {bubble_x + bubble_piece * (p % 3), bubble_y + bubble_piece * (p / 3)}) put(w, v * s);
    for (int v : {bubble_piece, bubble_piece, 0, 4, 8}) put(w, v * s);
    for (int k = 0; k < 7; ++k)
        for (int v : {adv_w * k, 0}) put(w, v * s);
    for (int k = 0; k < 5; ++k)
        for (int v : {face_w * k, adv_h}) put(w, v * s);
    for (int k = 0; k < 12; ++k) {
        w.u8(static_cast<std::uint8_t>(prop_size * s));
        w.u8(static_cast<std::uint8_t>(prop_size * s));
        w.i8(static_cast<std::int8_t>(prop_dx * s));
        w.i8(static_cast<std::int8_t>(4 * s));
        put(w, (prop_x + prop_size * k % (12 * prop_size)) * s);
        put(w, prop_y * s);
        w.u8(0);
    }
    return w.take();
}

// Options page pieces (at 320 x 240): labels 4..22 four to a row at the top,
// then the slider background, knob, label background, corners and edges in
// one row, the track below them and two interior fills.
constexpr int opt_pieces_y = 5 * opt_label_h;  // 35
int opt_label_src_x(int label) { return opt_label_w * ((label - 4) % 4); }
int opt_label_src_y(int label) { return opt_label_h * ((label - 4) / 4); }
constexpr int opt_bg_x = 0, opt_knob_x = 72, opt_lbg_x = 76, opt_corner_x = 112, opt_edge_x = 128;
constexpr int opt_track_y = opt_pieces_y + opt_label_h;  // 42
constexpr int opt_fill_y = opt_track_y + opt_label_h;    // 49

Bytes osize_table(Mode m) {
    const int s = m.s;
    ByteWriter w;
    put(w, opt_corner * s);
    put(w, opt_corner * s);
    for (int k = 0; k < 4; ++k) put(w, (opt_corner_x + opt_corner * k) * s);
    for (int k = 0; k < 4; ++k) put(w, opt_pieces_y * s);
    // Edge pieces: the counts stay, the sizes scale.
    put(w, (opt_w - 2 * opt_corner) / opt_corner);
    put(w, opt_corner * s);
    put(w, opt_corner * s);
    put(w, (opt_h - 2 * opt_corner) / opt_corner);
    put(w, opt_corner * s);
    put(w, opt_corner * s);
    for (int k = 0; k < 4; ++k)
        for (int v : {opt_edge_x + opt_corner * k, opt_pieces_y}) put(w, v * s);
    for (int v : {0, opt_fill_y, 112, 15, 112, opt_fill_y, 48, 15}) put(w, v * s);
    for (int r = 0; r < 16; ++r)
        for (int v : {4, 4 + opt_row_pitch * r, opt_slider_x, 4 + opt_row_pitch * r}) put(w, r < 15 ? v * s : 0);
    // Labels: 0 slider background, 1 track, 2 knob, 3 label background, 4..22.
    for (int v : {opt_slider_w, opt_label_h, opt_bg_x, opt_pieces_y}) put(w, v * s);
    for (int v : {opt_slider_w, opt_label_h, 0, opt_track_y}) put(w, v * s);
    for (int v : {opt_knob_w, opt_label_h, opt_knob_x, opt_pieces_y}) put(w, v * s);
    for (int v : {opt_label_w, opt_label_h, opt_lbg_x, opt_pieces_y}) put(w, v * s);
    for (int l = 4; l <= 22; ++l)
        for (int v : {opt_label_w, opt_label_h, opt_label_src_x(l), opt_label_src_y(l)}) put(w, v * s);
    // Geometry: origin, size, corner x (four), corner y (four), knob y, track
    // start and end, step-down start, step-up end, step y, step height.
    const int ox = (320 - opt_w) / 2, oy = (224 - opt_h) / 2;
    for (int v : {ox, oy, opt_w, opt_h, 0, opt_w - opt_corner, 0, opt_w - opt_corner, 0, 0, opt_h - opt_corner,
                  opt_h - opt_corner, 0, opt_track_start, opt_track_end, 0, opt_slider_w, 0, opt_label_h})
        put(w, v * s);
    return w.take();
}

// ---------------------------------------------------------------- pictures

// An arrow pointer in a cell of size n at (x, y).
void draw_arrow(Canvas& c, int x, int y, int n) {
    for (int j = 0; j < n * 3 / 4; ++j)
        for (int i = 0; i <= j / 2 + j / 4 && i < n / 2; ++i)
            c.set(x + i, y + j, i == 0 || i == j / 2 + j / 4 ? art::black : art::white);
}

Bytes cursor_picture(Mode m) {
    const int n = 16 * m.s;
    constexpr int frames = 18;  // 13 shapes in the picture's size, room for the rest in its block
    Canvas c(n, n * frames);
    for (int f = 0; f < frames; ++f) {
        const int y = f * n;
        if (f == 0) {
            draw_arrow(c, 0, y, n);
        } else if (f == 2) {
            c.frame(0, y, n, n, art::yellow);  // the cell marker
        } else {
            // A cross-hair with the shape's number, so every shape looks different.
            c.fill(n / 2, y + 1, 1, n - 2, art::white);
            c.fill(1, y + n / 2, n - 2, 1, art::white);
            c.frame(0, y, n, n, class_colours[f % 4]);
            c.text(2, y + 1, std::to_string(f), art::yellow, 1, 1);
        }
    }
    return c.pixels();
}

Bytes panel_picture(Mode m) {
    const int s = m.s;
    Canvas c(160 * s, 152 * s);
    auto S = [s](int v) { return v * s; };
    c.bevel(S(hbg_x), S(hbg_y), S(hbg_w), S(hbg_h), art::grey);
    c.frame(S(hbg_x) + 2, S(hbg_y) + 2, S(hbg_w) - 4, S(hbg_h) - 4, art::dark);
    c.bevel(S(vbg_x), S(vbg_y), S(vbg_w), S(vbg_h), art::grey);
    c.frame(S(vbg_x) + 2, S(vbg_y) + 2, S(vbg_w) - 4, S(vbg_h) - 4, art::dark);
    // Tools: a letter per tool, normal raised, selected lit.
    const char* tool_letters = "PLBWRTFS";
    for (int k = 0; k < 8; ++k) {
        const std::string t(1, tool_letters[k]);
        c.bevel(S(tool_w * k), S(tool_normal_y), S(tool_w), S(tool_h), art::dark);
        c.text_centred(S(tool_w * k), S(tool_normal_y), S(tool_w), S(tool_h), t, art::white, s, s);
        c.bevel(S(tool_w * k), S(tool_selected_y), S(tool_w), S(tool_h), art::yellow);
        c.text_centred(S(tool_w * k), S(tool_selected_y), S(tool_w), S(tool_h), t, art::black, s, s);
    }
    // Meters: empty, ready, researching.
    const std::uint8_t meters[3] = {art::dark, art::green, art::orange};
    for (int k = 0; k < 3; ++k) c.fill(S(meter_x + meter_w * k), S(meter_y), S(meter_w), S(meter_h), meters[k]);
    // Overview frame pieces.
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
            if (!(i == 1 && j == 1)) c.fill(S(ovl_x + ovl_piece * i), S(ovl_y + ovl_piece * j), S(ovl_piece),
                                            S(ovl_piece), (i + j) % 2 ? art::light : art::white);
    // Bars: a left cap per bar in the bar's colour, the track segment, the
    // right cap and the fills.
    const std::uint8_t bar_colours[4] = {art::yellow, art::green, art::red, art::blue};
    for (int b = 0; b < 4; ++b) {
        c.bevel(S(lcap_w * b), S(bar_y), S(lcap_w), S(bar_h), bar_colours[b]);
        c.fill(S(fill_src_x + seg_w * b), S(bar_y), S(seg_w), S(fill_h), bar_colours[b]);
    }
    c.fill(S(seg_x), S(bar_y), S(seg_w), S(bar_h), art::dark);
    c.fill(S(seg_x), S(bar_y), S(seg_w), s, art::shadow);
    c.bevel(S(rcap_x), S(bar_y), S(rcap_w), S(bar_h), art::grey);
    // Invention bar buttons: normal, pressed, disabled.
    const char* const buttons[8] = {"X", "<", ">", "?", "M", "2", "S", "O"};
    for (int k = 0; k < 8; ++k) {
        c.bevel(S(ibtn_w * k), S(ibtn_normal_y), S(ibtn_w), S(ibtn_h), art::grey);
        c.text_centred(S(ibtn_w * k), S(ibtn_normal_y), S(ibtn_w), S(ibtn_h), buttons[k], art::black, s, s);
        c.fill(S(ibtn_w * k), S(ibtn_pressed_y), S(ibtn_w), S(ibtn_h), art::dark);
        c.frame(S(ibtn_w * k), S(ibtn_pressed_y), S(ibtn_w), S(ibtn_h), art::shadow);
        c.text_centred(S(ibtn_w * k) + 1, S(ibtn_pressed_y) + 1, S(ibtn_w), S(ibtn_h), buttons[k], art::yellow, s, s);
    }
    c.fill(S(ibtn_disabled_x), S(ibtn_disabled_y), S(ibtn_w), S(ibtn_h), art::shadow);
    c.text_centred(S(ibtn_disabled_x), S(ibtn_disabled_y), S(ibtn_w), S(ibtn_h), "-", art::dark, s, s);
    return c.pixels();
}

Bytes icon_picture(Mode m, int set) {
    const int w = icon_w * m.s, h = icon_h * m.s, s = m.s;
    Canvas c(w, h * 72);
    for (int f = 0; f < 72; ++f) {
        const int y = f * h;
        if (f <= 50) {  // invention kinds
            c.bevel(0, y, w, h, set_colours[set]);
            c.text_centred(0, y, w, h, std::to_string(f), art::white, s, s);
        } else if (f == 51) {  // empty slot
            c.fill(0, y, w, h, art::shadow);
            c.frame(0, y, w, h, art::dark);
        } else if (f == 52) {  // selection frame
            c.frame(0, y, w, h, art::yellow);
            c.frame(1, y + 1, w - 2, h - 2, art::yellow);
        } else if (f == 53 || f == 54) {  // scroll down, scroll up
            c.bevel(0, y, w, h, art::grey);
            for (int j = 0; j < h / 2; ++j) {
                const int row = f == 53 ? y + h / 4 + j : y + h * 3 / 4 - j;
                c.fill(w / 2 - (h / 2 - j), row, 2 * (h / 2 - j), 1, art::black);
            }
        } else if (f >= 59 && f <= 68) {  // building types
            c.bevel(0, y, w, h, art::brown);
            c.text_centred(0, y, w, h, "T" + std::to_string(f - 59), art::white, s, s);
        } else if (f == 70) {  // greys out an option
            for (int j = 0; j < h; ++j)
                for (int i = (j % 2); i < w; i += 2) c.set(i, y + j, art::shadow);
        }
    }
    return c.pixels();
}

Bytes border_picture(Mode m) {
    Canvas c(320, 48);
    const int s = m.s;
    const int sizes[4][2] = {{type_btn[2], type_btn[3]}, {inv_row_w, inv_row_h}, {icon_w, icon_h}, {icon_w, icon_h}};
    for (int f = 0; f < 3; ++f) {
        c.frame(hover_src_x[f] * s, 0, sizes[f][0] * s, sizes[f][1] * s, art::yellow);
        if (s == 2) c.frame(hover_src_x[f] * s + 1, 1, sizes[f][0] * s - 2, sizes[f][1] * s - 2, art::yellow);
    }
    return c.pixels();
}

Bytes building_page(Mode m) {
    const int s = m.s;
    auto S = [s](int v) { return v * s; };
    Canvas c(160 * s, 416 * s);
    c.bevel(0, 0, S(bs_w), S(bs_h), art::grey);
    for (int k = 0; k < 4; ++k) {
        const int* b = class_box[k];
        c.fill(S(b[0]), S(b[1]), S(b[2] - b[0]), S(b[3] - b[1]), art::shadow);
        c.frame(S(b[0]), S(b[1]), S(b[2] - b[0]), S(b[3] - b[1]), class_colours[k]);
        c.text(S(b[0]) + 2, S(b[1]) + 1, disc_class_name(m.s, k), class_colours[k], 1, 1);
        c.bevel(S(takeout_rect(k, 0)), S(takeout_rect(k, 1)), S(takeout_rect(k, 2)), S(takeout_rect(k, 3)),
                class_colours[k]);
        c.text_centred(S(takeout_rect(k, 0)), S(takeout_rect(k, 1)), S(takeout_rect(k, 2)), S(takeout_rect(k, 3)),
                       "OUT", art::white, 1, 1);
    }
    c.fill(S(pool_box[0]), S(pool_box[1]), S(pool_box[2] - pool_box[0]), S(pool_box[3] - pool_box[1]), art::dark);
    c.frame(S(pool_box[0]), S(pool_box[1]), S(pool_box[2] - pool_box[0]), S(pool_box[3] - pool_box[1]), art::white);
    c.text(S(pool_box[0]) + 2, S(pool_box[1]) + 1, "POOL", art::white, 1, 1);
    c.bevel(S(type_btn[0]), S(type_btn[1]), S(type_btn[2]), S(type_btn[3]), art::brown);
    c.text_centred(S(type_btn[0]), S(type_btn[1]), S(type_btn[2]), S(type_btn[3]), "TYPE", art::white, s, s);
    c.bevel(S(inv_btn[0]), S(inv_btn[1]), S(inv_btn[2]), S(inv_btn[3]), art::blue);
    c.text_centred(S(inv_btn[0]), S(inv_btn[1]), S(inv_btn[2]), S(inv_btn[3]), "INVENT", art::white, s, s);
    // Below the screen: the occupant tokens, eight steps of a small hop per class.
    for (int k = 0; k < 4; ++k)
        for (int f = 0; f < 8; ++f) {
            const int x = S(token_w * f), y = S(token_strip_y + token_h * k);
            const int hop = (f < 4 ? f : 7 - f) * s / 2;
            c.fill(x + s, y + S(2) - hop, S(6), S(6) - s, class_colours[k]);
            c.set(x + S(2), y + S(3) - hop, art::white);
            c.set(x + S(5), y + S(3) - hop, art::white);
        }
    // Each class's sparkle: a star that grows and fades.
    for (int k = 0; k < 4; ++k)
        for (int f = 0; f < 4; ++f) {
            const int cx = S(sparkle_x + token_w * f) + S(4), cy = S(token_strip_y + token_h * k) + S(4);
            const int r = (f < 2 ? f + 1 : 4 - f) * s + s;
            const std::uint8_t colour = f == 3 ? class_colours[k] : art::white;
            c.fill(cx - r, cy, 2 * r, s, colour);
            c.fill(cx, cy - r, s, 2 * r, colour);
        }
    // The puff: a ring that widens and thins out.
    for (int f = 0; f < 8; ++f) {
        const int cx = S(token_w * f) + S(4), cy = S(puff_strip_y) + S(4);
        const int r = (1 + f / 2) * s;
        for (int a = 0; a < 16; ++a) {
            if (f >= 4 && a % 2) continue;
            constexpr int dx[16] = {4, 4, 3, 2, 0, -2, -3, -4, -4, -4, -3, -2, 0, 2, 3, 4};
            constexpr int dy[16] = {0, 2, 3, 4, 4, 4, 3, 2, 0, -2, -3, -4, -4, -4, -3, -2};
            c.set(cx + dx[a] * r / 4, cy + dy[a] * r / 4, f < 4 ? art::white : art::light);
        }
    }
    // The background of the building-type and invention screens.
    c.bevel(S(chooser_src[0]), S(chooser_src[1]), S(chooser[2]), S(chooser[3]), art::brown);
    c.frame(S(chooser_src[0]) + 2 * s, S(chooser_src[1]) + 2 * s, S(chooser[2]) - 4 * s, S(chooser[3]) - 4 * s,
            art::dark);
    return c.pixels();
}

Bytes exit_page(Mode m, int set) {
    const int s = m.s;
    auto S = [s](int v) { return v * s; };
    Canvas c(160 * s, 80 * s);
    c.bevel(0, 0, S(exit_w), S(exit_h), set_colours[set]);
    for (int k = 0; k < 4; ++k) c.fill(S(exit_button_dx(k) - 4), S(4), S(exit_btn + 8), S(exit_h - 8), art::shadow);
    for (int f = 0; f < 5; ++f)
        for (int k = 0; k < 4; ++k) {
            const int x = S(exit_frame_x(f, k)), y = S(exit_frame_y(f, k));
            const int bob = f * s / 2;
            c.fill(x + S(2), y + S(3) - bob, S(12), S(12), class_colours[k]);
            c.frame(x + S(2), y + S(3) - bob, S(12), S(12), art::white);
            c.text_centred(x + S(2), y + S(3) - bob, S(12), S(12), exit_labels[k], art::white,
                           s, s);
        }
    return c.pixels();
}

Bytes options_page(Mode m) {
    const int s = m.s;
    auto S = [s](int v) { return v * s; };
    Canvas c(160 * s, 64 * s);
    static const char* const long_labels[19] = {"SOUND ON", "SOUND OFF", "MUSIC ON", "MUSIC OFF", "ADVISOR",
                                                "NO ADVISOR", "LOAD GAME", "SAVE GAME", "VIEW SIZE", "A ON",
                                                "A OFF", "B ON", "B OFF", "SLIDER", "SHADOWS", "NO SHADOW",
                                                "CLOUDS", "NO CLOUDS", "RESOLUTION"};
    static const char* const short_labels[19] = {"SFX", "SFX-", "MUS", "MUS-", "ADV", "ADV-", "LOAD",
                                                 "SAVE", "VIEW", "A", "A-", "B", "B-", "SLIDE",
                                                 "SHAD", "SHAD-", "CLOUD", "CLD-", "RES"};
    for (int l = 4; l <= 22; ++l) {
        const int x = S(opt_label_src_x(l)), y = S(opt_label_src_y(l));
        const bool off = (l >= 4 && l <= 9 && l % 2 == 1) || l == 14 || l == 16 || l == 19 || l == 21;
        c.fill(x, y, S(opt_label_w), S(opt_label_h), off ? art::shadow : art::dark);
        // The glyph bodies fill rows 1..7 of a cell: at 320 x 240 they fill the label.
        c.text(x + 1, y - (s == 1 ? 1 : -2), s == 1 ? short_labels[l - 4] : long_labels[l - 4],
               off ? art::grey : art::white, 1, 1);
    }
    c.fill(S(opt_bg_x), S(opt_pieces_y), S(opt_slider_w), S(opt_label_h), art::shadow);
    c.fill(S(opt_knob_x), S(opt_pieces_y), S(opt_knob_w), S(opt_label_h), art::yellow);
    c.fill(S(opt_lbg_x), S(opt_pieces_y), S(opt_label_w), S(opt_label_h), art::dark);
    for (int k = 0; k < 4; ++k) {
        c.fill(S(opt_corner_x + opt_corner * k), S(opt_pieces_y), S(opt_corner), S(opt_corner), art::light);
        c.fill(S(opt_edge_x + opt_corner * k), S(opt_pieces_y), S(opt_corner), S(opt_corner), art::grey);
    }
    // The track: a groove across the slider from the track start to its end.
    c.fill(S(opt_track_start), S(opt_track_y) + S(opt_label_h) / 2 - s, S(opt_slider_w - opt_track_start), 2 * s,
           art::black);
    c.fill(0, S(opt_fill_y), S(160), S(15), art::grey);
    return c.pixels();
}

// A filled disc of radius r centred at (cx, cy).
void disc_fill(Canvas& c, int cx, int cy, int r, std::uint8_t colour) {
    for (int y = -r; y <= r; ++y)
        for (int x = -r; x <= r; ++x)
            if (x * x + y * y <= r * r) c.set(cx + x, cy + y, colour);
}

// A pogglet seen from the front, its body centred at (cx, cy), r pixels round.
void draw_pogglet(Canvas& c, int cx, int cy, int r, std::uint8_t body) {
    disc_fill(c, cx, cy, r, art::black);
    disc_fill(c, cx, cy, r - 1, body);
    disc_fill(c, cx - r / 3, cy - r / 4, r / 4, art::white);
    disc_fill(c, cx + r / 3, cy - r / 4, r / 4, art::white);
    disc_fill(c, cx - r / 3, cy - r / 4, r / 8, art::black);
    disc_fill(c, cx + r / 3, cy - r / 4, r / 8, art::black);
    c.fill(cx - r / 3, cy + r / 3, 2 * (r / 3) + 1, 1, art::black);
    c.fill(cx - r + 2, cy + r - 1, r / 2, 2, art::black);  // feet
    c.fill(cx + r / 2 - 1, cy + r - 1, r / 2, 2, art::black);
}

}  // namespace

const char* disc_class_name(int mode, int class_index) {
    const int k = class_index & 3;
    return mode == 2 ? class_names_long[k] : class_names[k];
}

Bytes disc_loading_picture() {
    Canvas c(320, 256);
    // The picture (0, 0) 128 x 128: a sky over a meadow, framed, with the title.
    for (int y = 0; y < 128; ++y)
        c.fill(0, y, 128, 1, y < 88 ? art::ramp(art::blue, y / 12 - 3) : art::ramp(art::green, (y - 88) / 8 - 4));
    c.frame(0, 0, 128, 128, art::yellow);
    c.frame(1, 1, 126, 126, art::ramp(art::yellow, -4));
    c.text_centred(0, 2, 128, 14, "POGGLETS", art::white);
    c.text_centred(0, 108, 128, 16, "LOADING", art::yellow);
    // Frames 1..7 (96 x 64, drawn over the picture at (16, 16)): a pogglet
    // hopping from left to right. Their background stays transparent.
    constexpr int frame_xy[7][2] = {{128, 0}, {224, 0}, {128, 64}, {224, 64}, {0, 128}, {96, 128}, {192, 128}};
    constexpr int hop[7] = {0, 9, 15, 17, 15, 9, 0};
    for (int k = 0; k < 7; ++k) {
        const int x = frame_xy[k][0], y = frame_xy[k][1];
        draw_pogglet(c, x + 14 + 11 * k, y + 50 - hop[k], 11, art::orange);
        // A shadow on the meadow below it.
        c.fill(x + 6 + 11 * k, y + 62, 16 - hop[k] / 3, 2, art::ramp(art::green, -6));
    }
    // The corner icon (0, 192) 64 x 64: the data disc.
    disc_fill(c, 32, 224, 30, art::black);
    disc_fill(c, 32, 224, 29, art::light);
    disc_fill(c, 32, 224, 24, art::ramp(art::cyan, 4));
    disc_fill(c, 32, 224, 9, art::grey);
    disc_fill(c, 32, 224, 5, art::clear);
    c.text_centred(0, 236, 64, 12, "PGL", art::blue);
    return c.pixels();
}

Bytes disc_layout_table(LayoutTable table, int mode) {
    const Mode m{mode == 2 ? 2 : 1, mode == 2 ? "640" : "320"};
    switch (table) {
        case LayoutTable::gen: return gen_table(m);
        case LayoutTable::psize: return psize_table(m);
        case LayoutTable::isize: return isize_table(m);
        case LayoutTable::hsize: return hsize_table(m);
        case LayoutTable::tsize: return tsize_table(m);
        case LayoutTable::asize: return asize_table(m);
        case LayoutTable::osize: return osize_table(m);
    }
    return {};
}

void disc_write_screens(const Disc& disc) {
    disc.write("LOAD", disc_loading_picture());
    disc.write("LOADPAL", disc_interface_palette());
    for (int mode = 1; mode <= 2; ++mode) {
        const Mode m{mode, mode == 2 ? "640" : "320"};
        const std::string size = m.size;
        for (int t = 0; t < layout_table_count; ++t)
            disc.write(std::string(layout_tables[t].stem) + size, disc_layout_table(static_cast<LayoutTable>(t), mode));
        // The pictures shown in a level, in the level palettes' interface colours.
        disc.write("CURS" + size, disc_in_level(cursor_picture(m)));
        disc.write("PAN" + size, disc_in_level(panel_picture(m)));
        disc.write("BOR" + size, disc_in_level(border_picture(m)));
        disc.write("HPAN" + size, disc_in_level(building_page(m)));
        disc.write("ADV" + size, disc_in_level(disc_advisor_picture(
                                                m.s, {adv_w, adv_h, face_x, face_y, face_w, bubble_x, bubble_y, bubble_piece,
                                                      prop_x, prop_y, prop_size})));
        disc.write("OPT" + size, disc_in_level(options_page(m)));
        for (int set = 1; set <= 5; ++set) {
            const std::string n = std::to_string(set);
            disc.write("LEV" + n + "I" + size, disc_in_level(icon_picture(m, set)));
            disc.write("LEV" + n + "T" + size, disc_in_level(exit_page(m, set)));
        }
    }
}
