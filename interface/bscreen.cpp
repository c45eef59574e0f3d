/*
 * Keeps and draws the building screen: a checked layout table supplies positions and source
 * rectangles, and up to 50 tokens stand for the shown building's occupants. bscreen_open loads the
 * page picture and lays the tokens out from bscreen_shown_counts; bscreen_draw then fetches the
 * counts afresh on each draw, removes surplus tokens, moves the rest and paints everything over
 * the background. Tokens, puffs and the class boxes' animation steps are shared global state,
 * advanced by drawing rather than by simulation steps. The layout must be read and the token
 * arrays allocated before tokens can appear.
 */
#include "interface/bscreen.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "creatures/building.h"
#include "creatures/invention_bar.h"
#include "creatures/research.h"
#include "interface/control.h"
#include "interface/options.h"
#include "interface/orderrect.h"
#include "platform/bytes.h"
#include "platform/data.h"
#include "platform/dd.h"
#include "platform/font.h"
#include "platform/gfx.h"
#include "platform/gfx_blit.h"
#include "platform/pool.h"
#include "platform/rng.h"
#include "platform/screen.h"
#include "platform/sfx.h"
#include "platform/win.h"
#include "world/level.h"
#include "world/session.h"
#include "world/tick.h"

std::array<Building*, 4> bscreen_building{};
BscreenLayout bscreen_layout{};
BscreenOrigin bscreen_origin{};
BscreenToken* bscreen_tokens = nullptr;
BscreenPuff* bscreen_puffs = nullptr;
std::array<std::uint8_t, 4> bscreen_class_seq{4, 4, 4, 4};
std::array<std::uint8_t, 4> bscreen_class_wait{};
std::uint32_t bscreen_seed = 0x5EED;

namespace {

// The border picture is 320 x 48 at both screen sizes.
constexpr int border_w = 320, border_h = 48;
// Palette colours of the counts and of the pool badges.
constexpr std::uint8_t count_colour = 124, badge_colour = 112;

// Right and bottom edges may touch the sheet's edge, and an empty rectangle passes. A negative
// size fails, which also catches areas whose corners are swapped.
bool on_sheet(int sx, int sy, int w, int h, int sheet_w, int sheet_h) {
    return w >= 0 && h >= 0 && sx >= 0 && sy >= 0 && sx + w <= sheet_w && sy + h <= sheet_h;
}

template <std::size_t N>
void read_values(ByteReader& r, std::array<std::int16_t, N>& values) {
    for (std::int16_t& v : values) v = r.i16();
}

}  // namespace

// Reads into a local copy and assigns the globals only after the last check, so a rejected table
// leaves the old layout in use. The reads must follow the table order exactly, since nothing in
// the data marks where one table ends.
const char* bscreen_parse_layout(const std::uint8_t* data, std::size_t size, int page_w, int page_h) {
    if (size != bscreen_layout_size) return "not the 5012 bytes of the building screen layout";
    ByteReader r(data, size);
    BscreenLayout l{};
    read_values(r, l.positions);
    read_values(r, l.sizes);
    for (auto& c : l.classes) read_values(r, c);
    read_values(r, l.sparkles);
    read_values(r, l.strips);
    read_values(r, l.table6);
    read_values(r, l.counts);
    read_values(r, l.table8);
    read_values(r, l.table9);
    read_values(r, l.table10);
    read_values(r, l.table11);
    read_values(r, l.type_options);
    read_values(r, l.invention_rows);
    for (BscreenPlacement& p : l.placements) {
        p.frame = r.u32();
        p.width = r.i16();
        p.height = r.i16();
        p.x = r.i16();
        p.y = r.i16();
    }
    // Each entry takes four bytes, of which the first two are kept; the 872 entries make up 3488
    // of the 5012 bytes. Dropping the second read would shift every later table.
    for (std::int16_t& f : l.border_frames) {
        f = r.i16();
        r.i16();  // not read
    }
    read_values(r, l.table16);
    for (auto& t : l.tables17) read_values(r, t);
    for (auto& t : l.tables21) read_values(r, t);
    read_values(r, l.table25);
    for (BscreenArea& a : l.areas) {
        a.x0 = r.i16();
        a.y0 = r.i16();
        a.x1 = r.i16();
        a.y1 = r.i16();
    }
    if (!r.ok() || r.remaining() != 0) return "the table is short";

    namespace z = bscreen_size;
    const auto& s = l.sizes;
    const int w = s[z::width], h = s[z::height], tw = s[z::token_w], th = s[z::token_h];
    if (w <= 0 || h <= 0) return "a screen size not above 0";
    if (w > page_w || h > page_h) return "the screen is larger than its page";
    if (tw <= 0 || th <= 0) return "a token size not above 0";
    if (s[z::row_w] <= 0 || s[z::row_h] <= 0) return "an invention row size not above 0";
    if (s[z::type_w] <= 0 || s[z::type_h] <= 0) return "a building-type option size not above 0";
    if (s[z::token_step] <= 0) return "a token step not above 0";
    // Strips 0 to 3 belong to the classes and strip 4 to the puffs. All eight frames must fit side
    // by side: a token 12 wide needs 96 pixels of page.
    for (int k = 0; k < 5; ++k)
        if (!on_sheet(l.strips[2 * k], l.strips[2 * k + 1], bscreen_token_frames * tw, th, page_w, page_h))
            return "a token strip lies off the building page";
    if (s[z::sparkle_w] < 0 || s[z::sparkle_h] < 0) return "a negative sparkle size";
    for (int f = 0; f < 16; ++f)
        if (!on_sheet(l.sparkles[2 * f], l.sparkles[2 * f + 1], s[z::sparkle_w], s[z::sparkle_h], page_w, page_h))
            return "a sparkle frame lies off the building page";
    if (!on_sheet(l.table6[0], l.table6[1], s[z::chooser_w], s[z::chooser_h], page_w, page_h))
        return "the chooser's background lies off the building page";
    for (const BscreenPlacement& p : l.placements) {
        // This check has to come before the next one, which uses the frame as an index into
        // border_frames. The frame is unsigned, so one bound is enough.
        if (p.frame >= bscreen_border_frames) return "a picture placement names a frame from 872";
        if (!on_sheet(l.border_frames[p.frame], 0, p.width, p.height, border_w, border_h))
            return "a picture placement lies off the border picture";
    }
    for (int code = 0; code < 9; ++code) {
        const BscreenArea& a = l.areas[static_cast<std::size_t>(code)];
        if (!on_sheet(a.x0, a.y0, a.x1 - a.x0, a.y1 - a.y0, w, h)) return "an area lies off the screen";
        // Codes 4 to 7 are the class boxes and 8 is the pool. Tokens are placed at random inside
        // these, so each must hold at least one whole token; areas 0 to 3 may be smaller.
        if (code >= 4 && (a.x1 - a.x0 < tw || a.y1 - a.y0 < th)) return "a class box or the pool holds no token";
    }
    bscreen_layout = l;
    bscreen_origin = {l.positions[bscreen_pos::origin_x], l.positions[bscreen_pos::origin_y]};
    return nullptr;
}

void bscreen_read_layout(std::FILE* file) {
    std::uint8_t* table = layout_table_bytes[static_cast<int>(LayoutTable::hsize)].data();
    layout_read_exact(file, LayoutTable::hsize, table);
    // The page size follows the name of the file being read, not the display mode.
    const PageSize page = screen_building_page[std::strstr(data_path, "HSIZE640") ? 1 : 0];
    if (const char* why = bscreen_parse_layout(table, bscreen_layout_size, page.width, page.height))
        win_fatal_exitf("Layout file %s: %s", data_path, why);
}

// ---------------------------------------------------------------- tokens

void bscreen_tokens_alloc() {
    bscreen_tokens = pool_alloc_array<BscreenToken>(bscreen_token_count);
    bscreen_puffs = pool_alloc_array<BscreenPuff>(bscreen_token_count);
    for (int i = 0; i < bscreen_token_count; ++i) {
        bscreen_tokens[i] = BscreenToken{};
        // A value-initialised token has state 0, which free_token does not take for free, so the
        // free state has to be set explicitly. The same holds wherever a token is cleared.
        bscreen_tokens[i].state = bscreen_token_free;
        bscreen_puffs[i] = BscreenPuff{};
    }
}

void bscreen_tokens_free() {
    pool_free(&bscreen_tokens);
    pool_free(&bscreen_puffs);
}

namespace {

// A random top-left point for a token inside the area.
void random_point(std::uint8_t code, std::int16_t* x, std::int16_t* y) {
    // A code beyond the table falls back to the pool's area.
    const BscreenArea& a = bscreen_layout.areas[code < 9 ? code : bscreen_area_pool];
    const int tw = bscreen_layout.sizes[bscreen_size::token_w], th = bscreen_layout.sizes[bscreen_size::token_h];
    // Counts the positions a token's top-left corner can take: an area from 10 to 50 with a token
    // 12 wide gives 29, the columns 10 to 38. The lower limit of 1 keeps the remainder below from
    // dividing by zero in an area smaller than a token.
    const int room_x = std::max(1, a.x1 - a.x0 - tw + 1), room_y = std::max(1, a.y1 - a.y0 - th + 1);
    *x = static_cast<std::int16_t>(a.x0 + rng_next(&bscreen_seed) % room_x);
    *y = static_cast<std::int16_t>(a.y0 + rng_next(&bscreen_seed) % room_y);
}

// Takes the first inactive slot; when all are busy the puff is simply left out, as it is only
// decoration.
void puff_at(std::int16_t x, std::int16_t y) {
    if (!bscreen_puffs) return;
    for (int i = 0; i < bscreen_token_count; ++i)
        if (!bscreen_puffs[i].active) {
            bscreen_puffs[i] = BscreenPuff{x, y, 0, 1};
            return;
        }
}

// Places a token at once in the area of its state.
void place(BscreenToken& t, std::uint8_t state, std::uint8_t unit_class) {
    t = BscreenToken{};
    t.state = state;
    t.unit_class = unit_class;
    // State numbers 4 to 8 are also area codes, so one value serves as state, home and area. With
    // the target equal to the position the token starts at rest.
    t.home = t.area = state;
    random_point(state, &t.x, &t.y);
    t.target_x = t.x;
    t.target_y = t.y;
    // A random starting phase keeps the tokens from hopping in step.
    t.phase = static_cast<std::uint8_t>(rng_next(&bscreen_seed) % bscreen_token_frames);
}

BscreenToken* free_token() {
    if (!bscreen_tokens) return nullptr;
    for (int i = 0; i < bscreen_token_count; ++i)
        if (bscreen_tokens[i].state == bscreen_token_free) return &bscreen_tokens[i];
    return nullptr;
}

}  // namespace

// Class 4 matches any class. The lowest index wins, and the pointer refers into bscreen_tokens, so
// it must not be kept past bscreen_tokens_free.
BscreenToken* bscreen_token_find(std::uint8_t state, std::uint8_t unit_class) {
    if (!bscreen_tokens) return nullptr;
    for (int i = 0; i < bscreen_token_count; ++i) {
        BscreenToken& t = bscreen_tokens[i];
        if (t.state == state && (unit_class == 4 || t.unit_class == unit_class)) return &t;
    }
    return nullptr;
}

void bscreen_token_send(BscreenToken& t, std::uint8_t state) {
    // The state changes at once although the token still has to walk, so counts by state already
    // see it in its new place. Its area stays the old one until bscreen_tokens_update sees it
    // arrive.
    t.state = state;
    // A token sent to a class box takes on that class; one sent to the pool keeps the class it
    // had.
    if (state >= 4 && state <= 7) t.unit_class = static_cast<std::uint8_t>(state - 4);
    t.home = state;
    t.walking = 1;
    random_point(state, &t.target_x, &t.target_y);
    if (state >= 4 && state <= 7) {
        bscreen_class_seq[state - 4] = 0;
        bscreen_class_wait[state - 4] = 0;
    }
}

int bscreen_token_add(std::uint8_t unit_class, std::uint8_t flag) {
    // The class indexes four-entry arrays and gives the state below, so it is checked before a
    // token is taken.
    if (unit_class > 3) return -1;
    BscreenToken* t = free_token();
    if (!t) return -1;
    // Flag 1: the occupant shows in its class box; flag 0: in the pool.
    const std::uint8_t state = flag == 1 ? static_cast<std::uint8_t>(unit_class + 4) : bscreen_token_pool;
    place(*t, state, unit_class);
    puff_at(t->x, t->y);
    if (flag == 1) {
        bscreen_class_seq[unit_class] = 0;
        bscreen_class_wait[unit_class] = 0;
    }
    return static_cast<int>(t - bscreen_tokens);
}

int bscreen_open() {
    const int p = control_local_player & 3;
    BscreenCounts k{};
    // Asked before anything is loaded or reset, so a refusal leaves the page and the tokens as
    // they were.
    if (!bscreen_shown_counts(p, k)) {
        // Nothing to show the building from: the screen stays shut.
        PlayerControl& c = control_table[p];
        c.bscreen_active = 0;
        bscreen_building[static_cast<std::size_t>(p)] = nullptr;
        sfx_play_error_for(static_cast<std::uint8_t>(p));
        return 0;
    }
    bscreen_class_seq.fill(4);
    bscreen_class_wait.fill(0);
    const bool big = dd_display_mode == 2;
    const std::uint8_t kind = big ? 2 : 1;
    // The page is loaded only when the shared sheet holds another one. The sheet's size is set
    // first, and panel_sheet_kind is updated after the load so that the next opening can skip it.
    if (panel_sheet_kind != kind && panel_sheet && panel_sheet->pixels) {
        const PageSize page = screen_building_page[big ? 1 : 0];
        panel_sheet->width = page.width;
        panel_sheet->height = page.height;
        std::uint32_t size = 0;
        data_load_file_into(big ? "HPAN640" : "HPAN320", &size, panel_sheet->pixels,
                            static_cast<std::uint32_t>(page.width) * page.height);
        panel_sheet_kind = kind;
    }
    if (!bscreen_tokens || !bscreen_puffs) return 1;  // a screen without its tokens (no level set up)
    for (int i = 0; i < bscreen_token_count; ++i) {
        bscreen_tokens[i] = BscreenToken{};
        bscreen_tokens[i].state = bscreen_token_free;
        bscreen_puffs[i] = BscreenPuff{};
    }
    int n = 0;
    for (std::uint8_t c = 0; c < 4; ++c) {
        // Occupants of a class go to its box and pending ones to the pool, class by class. Counts
        // of 3 and 1 for class 0 fill tokens 0 to 3; once all 50 are used, the rest get no token.
        for (int i = 0; i < k.count[c] && n < bscreen_token_count; ++i)
            place(bscreen_tokens[n++], static_cast<std::uint8_t>(c + 4), c);
        for (int i = 0; i < k.pending[c] && n < bscreen_token_count; ++i)
            place(bscreen_tokens[n++], bscreen_token_pool, c);
    }
    return 1;
}

int bscreen_repeat_step() {
    PlayerControl& c = *control_current;
    // With both fields at 0, the first call counts to 1 even between simulation steps and acts.
    // Then 2 to 11 wait, 12 acts and goes back to 10, so 11 waits and the next 12 acts again.
    // Between steps the count stands still and the call returns 0.
    if (c.bscreen_repeat == 0 || sim_step_due) ++c.bscreen_repeat;
    if (c.press_repeat == 1 && c.bscreen_repeat < 12) return 0;
    if (c.bscreen_repeat >= 12) c.bscreen_repeat = 10;
    c.press_repeat = 1;
    return 1;
}

// ---------------------------------------------------------------- drawing

namespace {

// Draws a piece of a picture at screen position (x, y); pieces that leave the
// picture are not drawn.
void piece(Image* source, int sx, int sy, int w, int h, int x, int y, bool opaque) {
    gfx_blit_piece(source, sx, sy, w, h, x, y, dd_screen_width, dd_screen_height, opaque);
}

// Sets the shared gfx_blit destination, clip and colour and leaves them that way, so later users
// of gfx_blit must set their own. control_current must be valid, as its view position is added to
// the screen position. Without a loaded font nothing is drawn.
void text_at(int x, int y, const char* text, std::uint8_t colour) {
    const Font& f = session_font_small;
    if (!f.image || !f.glyphs) return;
    gfx_blit.destination = gfx_screen;
    if (gfx_screen) gfx_blit.destination_stride = gfx_screen->width;
    gfx_blit.clip_left = 0;
    gfx_blit.clip_top = 0;
    gfx_blit.clip_right = dd_screen_width;
    gfx_blit.clip_bottom = dd_screen_height;
    gfx_blit.colour = colour;
    font_draw_text(static_cast<std::int16_t>(control_current->view_x + x),
                   static_cast<std::int16_t>(control_current->view_y + y), text, f.image, f.glyphs, f.line_height, 0,
                   gfx_fill_masked);
}

Building* shown_building() { return bscreen_building[static_cast<std::size_t>(control_local_player & 3)]; }

}  // namespace

void bscreen_icon(int frame, int x, int y) {
    const int w = invention_bar_sizes.icon_w, h = invention_bar_sizes.icon_h;
    // Icon frames lie one below the other, so the frame number times the icon height gives the
    // source row.
    piece(level_icon_image, 0, frame * h, w, h, x, y, false);
}

void bscreen_border_frame(const BscreenPlacement& p, int x, int y) {
    if (p.frame >= bscreen_border_frames) return;
    piece(level_border_image, bscreen_layout.border_frames[p.frame], 0, p.width, p.height, x, y, false);
}

void bscreen_draw_chooser() {
    const auto& s = bscreen_layout.sizes;
    piece(panel_sheet, bscreen_layout.table6[0], bscreen_layout.table6[1], s[bscreen_size::chooser_w],
          s[bscreen_size::chooser_h], bscreen_origin.x + bscreen_layout.positions[bscreen_pos::chooser_x],
          bscreen_origin.y + bscreen_layout.positions[bscreen_pos::chooser_y], true);
}

void bscreen_draw_icon() {
    const Building* b = shown_building();
    BscreenCounts k{};
    if (!b || !bscreen_shown_counts(control_local_player & 3, k)) return;
    const auto& pos = bscreen_layout.positions;
    const int ox = bscreen_origin.x, oy = bscreen_origin.y;
    if (k.target_type < building_type_count) {
        const int x = ox + pos[bscreen_pos::target_icon_x], y = oy + pos[bscreen_pos::target_icon_y];
        // Target types follow each other from icon 59, so type 3 shows icon 62. Icon 70 is painted
        // over it when building_change_type returns false for that type.
        bscreen_icon(59 + k.target_type, x, y);
        if (!building_change_type(const_cast<Building*>(b), k.target_type, 0)) bscreen_icon(70, x, y);
    }
    // Invention icons start at frame 0, so the kind is the frame number; the kind for none and
    // numbers out of range draw nothing.
    if (b->invention != invention_kind_none && b->invention < invention_kind_count)
        bscreen_icon(b->invention, ox + pos[bscreen_pos::invention_icon_x], oy + pos[bscreen_pos::invention_icon_y]);
}

void bscreen_class_anim() {
    const auto& s = bscreen_layout.sizes;
    const int sw = s[bscreen_size::sparkle_w], sh = s[bscreen_size::sparkle_h];
    for (int c = 0; c < 4; ++c) {
        std::uint8_t& seq = bscreen_class_seq[static_cast<std::size_t>(c)];
        // Step 4 means idle. bscreen_token_send and bscreen_token_add set the step to 0 to start
        // the run, which shows four frames for two draws each and ends by itself after eight
        // draws.
        if (seq >= 4) continue;
        const BscreenArea& a = bscreen_layout.areas[static_cast<std::size_t>(c + 4)];
        // Four frames per class in a row: class 2 at step 1 gives frame 9, whose position is in
        // values 18 and 19. The frame sits in the box's top right corner.
        const int f = c * 4 + seq;
        piece(panel_sheet, bscreen_layout.sparkles[2 * f], bscreen_layout.sparkles[2 * f + 1], sw, sh,
              bscreen_origin.x + a.x1 - sw, bscreen_origin.y + a.y0, false);
        if (++bscreen_class_wait[static_cast<std::size_t>(c)] >= 2) {
            bscreen_class_wait[static_cast<std::size_t>(c)] = 0;
            ++seq;
        }
    }
}

void bscreen_tokens_trim() {
    BscreenCounts k{};
    if (!bscreen_tokens || !bscreen_shown_counts(control_local_player & 3, k)) return;
    for (std::uint8_t c = 0; c < 4; ++c) {
        int n = 0;
        for (int i = 0; i < bscreen_token_count; ++i) {
            const BscreenToken& t = bscreen_tokens[i];
            if (t.state >= 4 && t.state <= bscreen_token_pool && t.unit_class == c) ++n;
        }
        // Works on totals per class: 5 tokens against 2 inside and 1 pending leave a surplus of 2.
        // Tokens go from the class box first, then from the pool, each leaving a puff. Missing
        // tokens are not added here.
        for (int surplus = n - (k.count[c] + k.pending[c]); surplus > 0; --surplus) {
            BscreenToken* t = bscreen_token_find(static_cast<std::uint8_t>(c + 4), c);
            if (!t) t = bscreen_token_find(bscreen_token_pool, c);
            if (!t) break;
            puff_at(t->x, t->y);
            *t = BscreenToken{};
            t->state = bscreen_token_free;
        }
    }
}

void bscreen_tokens_update() {
    if (!bscreen_tokens) return;
    const int step = bscreen_layout.sizes[bscreen_size::token_step];
    for (int i = 0; i < bscreen_token_count; ++i) {
        BscreenToken& t = bscreen_tokens[i];
        if (t.state == bscreen_token_free) continue;
        // Arrival is noticed on the draw after the last step, and only then does the token begin
        // to wander in its new area. Each draw at rest has a chance of 1 in 16 to choose a new
        // target, and the walk starts on the following draw.
        if (t.x == t.target_x && t.y == t.target_y) {
            if (t.walking) {
                t.walking = 0;
                t.area = t.home;
            }
            // A token at rest now and then sets off for another point of its area.
            if (rng_next(&bscreen_seed) % 16 == 0) random_point(t.area, &t.target_x, &t.target_y);
            continue;
        }
        // At least one pixel per draw, since with a step of 0 a token would never reach its
        // target.
        orderrect_line_step(t.x, t.y, t.target_x, t.target_y, &t.x, &t.y, std::max(1, step));
        t.phase = static_cast<std::uint8_t>((t.phase + 1) % bscreen_token_frames);
    }
}

void bscreen_draw_tokens() {
    if (!bscreen_tokens || !bscreen_puffs) return;
    const auto& s = bscreen_layout.sizes;
    const int tw = s[bscreen_size::token_w], th = s[bscreen_size::token_h];
    // Sorts indices instead of tokens, because pointers and indices handed out elsewhere must stay
    // valid. 50 tokens fit a byte.
    std::array<std::uint8_t, bscreen_token_count> order{};
    int n = 0;
    for (int i = 0; i < bscreen_token_count; ++i)
        if (bscreen_tokens[i].state != bscreen_token_free) order[static_cast<std::size_t>(n++)] = static_cast<std::uint8_t>(i);
    // Further up the screen first; the same row from the left.
    std::sort(order.begin(), order.begin() + n, [](std::uint8_t a, std::uint8_t b) {
        const BscreenToken &ta = bscreen_tokens[a], &tb = bscreen_tokens[b];
        if (ta.y != tb.y) return ta.y < tb.y;
        if (ta.x != tb.x) return ta.x < tb.x;
        // The index settles ties. std::sort does not keep the order of equal elements, so without
        // it tokens at the same point could change places and flicker.
        return a < b;
    });
    for (int j = 0; j < n; ++j) {
        const BscreenToken& t = bscreen_tokens[order[static_cast<std::size_t>(j)]];
        const int c = t.unit_class & 3;
        piece(panel_sheet, bscreen_layout.strips[2 * c] + tw * t.phase, bscreen_layout.strips[2 * c + 1], tw, th,
              bscreen_origin.x + t.x, bscreen_origin.y + t.y, false);
    }
    // Puffs come after all tokens and so cover them. Each shows its eight frames on eight draws,
    // then clears its slot for puff_at to use again.
    for (int i = 0; i < bscreen_token_count; ++i) {
        BscreenPuff& p = bscreen_puffs[i];
        if (!p.active) continue;
        piece(panel_sheet, bscreen_layout.strips[8] + tw * p.frame, bscreen_layout.strips[9], tw, th,
              bscreen_origin.x + p.x, bscreen_origin.y + p.y, false);
        if (++p.frame >= bscreen_token_frames) p = BscreenPuff{};
    }
}

void bscreen_draw() {
    const int p = control_local_player & 3;
    BscreenCounts k{};
    if (!shown_building() || !bscreen_shown_counts(p, k)) return;
    const auto& s = bscreen_layout.sizes;
    const int ox = bscreen_origin.x, oy = bscreen_origin.y;
    // The opaque background has to come first as it covers the whole screen area. Trimming
    // precedes moving and drawing, so a token whose occupant has gone is not drawn again, and the
    // numbers come last, over the tokens.
    piece(panel_sheet, 0, 0, s[bscreen_size::width], s[bscreen_size::height], ox, oy, true);
    bscreen_draw_icon();
    bscreen_class_anim();
    bscreen_tokens_trim();
    bscreen_tokens_update();
    bscreen_draw_tokens();
    const auto& at = bscreen_layout.counts;
    // The counts are bytes, so the longest text is "+255" with its end mark, five characters.
    char text[8];
    for (int c = 0; c < 4; ++c) {
        std::snprintf(text, sizeof text, "%d", k.count[static_cast<std::size_t>(c)]);
        text_at(ox + at[2 * c], oy + at[2 * c + 1], text, count_colour);
        if (k.pending[static_cast<std::size_t>(c)] == 0) continue;
        std::snprintf(text, sizeof text, "+%d", k.pending[static_cast<std::size_t>(c)]);
        // Badge positions follow the four count positions: class 2 has its count at values 4 and 5
        // and its badge at 12 and 13.
        text_at(ox + at[8 + 2 * c], oy + at[9 + 2 * c], text, badge_colour);
    }
    PlayerControl& local = control_table[p];
    local.bscreen_anim = static_cast<std::uint8_t>((local.bscreen_anim + 1) & 7);
}

// ---------------------------------------------------------------- the single-player edition's counts

#if POG_EDITION_SOLO
// The screen works on the building itself: its occupants inside and its
// assigned group.
bool bscreen_shown_counts(int p, BscreenCounts& out) {
    // Reads the live building on each call, so a change in its occupants shows on the next draw.
    // False comes only from a player without a shown building.
    const Building* b = bscreen_building[static_cast<std::size_t>(p & 3)];
    if (!b) return false;
    for (int c = 0; c < 4; ++c) {
        out.count[static_cast<std::size_t>(c)] = b->inside[static_cast<std::size_t>(c)];
        out.pending[static_cast<std::size_t>(c)] = b->assigned[static_cast<std::size_t>(c)];
    }
    out.target_type = b->target_type;
    return true;
}

void bscreen_set_target_type(int p, std::uint8_t type) {
    // Without a shown building the choice is dropped silently.
    if (Building* b = bscreen_building[static_cast<std::size_t>(p & 3)]) b->target_type = type;
}
#endif
