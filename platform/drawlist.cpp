/*
 * Collects the visible creatures, things and special objects in one array, sorts them by how far
 * down the map they stand, and draws their shadows and sprites in that order. The add functions
 * append at drawlist_write, so drawlist_reset has to come before them and drawlist_sort after the
 * last of them. Both render functions walk the array as it stands and pass each entry to the
 * blitters through shared parameter blocks, taking the destination and clip bounds already set in
 * gfx_blit.
 */
#include "platform/drawlist.h"

#include <algorithm>
#include <cstdlib>

#include "creatures/unit.h"
#include "interface/control.h"
#include "platform/cfg.h"
#include "platform/gfx.h"
#include "platform/dd.h"
#include "platform/gfx_blit.h"
#include "things/object.h"
#include "things/thing.h"
#include "world/frame.h"
#include "world/level.h"

DrawEntry* drawlist_base = nullptr;
DrawEntry* drawlist_write = nullptr;
std::uint16_t drawlist_count = 0;
std::uint32_t drawlist_capacity = 0;

namespace {

// True when world position (x, y) lies within margin of the view (inclusive).
bool visible(int x, int y, int margin) {
    // The margin widens only the left and top sides, because x and y are a sprite's top-left
    // corner: with view_x 100 and margin 16, x = 84 still passes and 83 does not.
    const int vx = control_current->view_x, vy = control_current->view_y;
    return x >= vx - margin && x <= vx + gfx_blit.clip_right && y >= vy - margin && y <= vy + gfx_blit.clip_bottom;
}

void append(Image* image, int source_row, int x, int y, int tie_break, int size, int depth, int kind) {
    // A full list drops the entry silently, as does a list without a block, where drawlist_reset
    // leaves the write pointer null.
    if (!drawlist_write || drawlist_count >= drawlist_capacity) return;
    DrawEntry& e = *drawlist_write++;
    e.image = image;
    e.source_row = static_cast<std::uint16_t>(source_row);
    e.x = static_cast<std::int16_t>(x);
    e.y = static_cast<std::int16_t>(y);
    e.tie_break = static_cast<std::uint16_t>(tie_break);
    e.width = static_cast<std::uint8_t>(size);
    e.height = static_cast<std::uint8_t>(size);
    e.depth = static_cast<std::int8_t>(depth);
    e.kind = static_cast<std::uint8_t>(kind);
    ++drawlist_count;
}

// The frame of an entry lies inside its sheet.
bool frame_inside(const DrawEntry& e) {
    // A frame at source row 48 with height 16 needs a sheet of at least 64 rows.
    return e.image && e.image->pixels && e.width <= e.image->width &&
           static_cast<int>(e.source_row) + e.height <= e.image->height;
}

}  // namespace

void drawlist_reset() {
    drawlist_write = drawlist_base;
    drawlist_count = 0;
}

void drawlist_add_units(int team, Image* team_sheet) {
    const UnitRecord* u = unit_arrays[team & 3];
    if (!u) return;
    const bool local = team == control_local_player;
    // The walk ends at the marker, and never past the array's last record.
    for (const UnitRecord* end = u + unit_capacity + 1; u != end && u->x != level_free_marker; ++u) {
        if (u->link & unit_pickup_pending) continue;  // held by a hand
        if (!visible(u->x, u->y, drawlist_margin_small)) continue;
        // Other teams get 4 to 7, so team 2 becomes kind 6, which drawlist_render turns back into
        // colour 2.
        const int kind = local ? unit_class_of(*u) : (team & 3) + 4;
        // Each facing takes 320 rows, or 20 frames of 16: facing 2, frame 3 starts at row 640 + 48
        // = 688.
        append(team_sheet, static_cast<std::uint16_t>(u->facing * 320 + u->frame * 16), u->x, u->y, u->serial, 16,
               u->altitude, kind);
    }
}

void drawlist_add_things(Image* sprites16) {
    const Thing* t = thing_pool;
    if (!t) return;
    for (const Thing* end = t + thing_capacity + 1; t != end && t->x != level_free_marker; ++t) {
#if !POG_EDITION_SOLO
        if (t->taken == 1) continue;
#endif
        if (t->active == 0) continue;
        if (!visible(t->x, t->y, drawlist_margin_small)) continue;
        // Types 57 and 58 are drawn in their owner's colour; kind 13 is 12 or above and so gets
        // the plain masked blit.
        const int kind = t->type == 57 || t->type == 58 ? t->owner + 4 : 13;
        append(sprites16, static_cast<std::uint16_t>(t->frame * 16), t->x, t->y, 0, 16, t->altitude, kind);
    }
}

void drawlist_add_objects(Image* sprites32) {
    const SpecialObject* o = object_pool;
    if (!o) return;
    for (const SpecialObject* end = o + object_max + 1; o != end && o->x != level_free_marker; ++o) {
        if (o->active == 0) continue;
        if (!visible(o->x, o->y, drawlist_margin_objects)) continue;
        append(sprites32, static_cast<std::uint16_t>(o->frame * 32), o->x, o->y, 0, 32, o->altitude, 12);
    }
}

void drawlist_sort() {
    if (!drawlist_base) return;
    // The order of game_drawlist_compare as one 64-bit key per entry: the
    // lower edge plus depth (16-bit, by absolute value), x as unsigned, the
    // tie-break. Sorting the keys with the entries' indices and then moving
    // the entries once is cheaper than comparing entries field by field.
    static std::uint64_t keys[65536];
    // With 65536 slots the scratch arrays hold any 16-bit count. Being static they stay off the
    // stack, but calls must not overlap.
    static DrawEntry sorted[65536];
    const std::uint16_t n = drawlist_count;
    for (std::uint16_t i = 0; i < n; ++i) {
        const DrawEntry& e = drawlist_base[i];
        // An entry at y 100 with height 16 and depth 20 gets edge 136, so a raised sprite sorts
        // with whatever stands further down.
        const auto edge = static_cast<std::int16_t>(e.y + e.height + std::abs(static_cast<int>(e.depth)));
        const auto k = static_cast<std::uint64_t>(std::abs(static_cast<int>(edge)));
        // Edge fills bits 48 to 63, x 32 to 47, the tie-break 16 to 31 and the index 0 to 15. The
        // index makes each key unique, so entries equal in all else keep the order in which they
        // were added. A negative x sorts after the positive ones: -1 counts as 65535.
        keys[i] = k << 48 | static_cast<std::uint64_t>(static_cast<std::uint16_t>(e.x)) << 32 |
                  static_cast<std::uint64_t>(e.tie_break) << 16 | i;
    }
    std::sort(keys, keys + n);
    // The low 16 bits give back the old index. The entries go through a second array because
    // moving them in place would overwrite some still to be read.
    for (std::uint16_t i = 0; i < n; ++i) sorted[i] = drawlist_base[keys[i] & 0xFFFF];
    std::copy(sorted, sorted + n, drawlist_base);
}

void drawlist_render_shadows() {
    Image* dest = gfx_blit.destination;
    if (!opt_shadows || !dest || !drawlist_base) return;
    TileBlitParams& t = gfx_tile_blit;
    t.dest = dest->pixels;
    t.pitch = dest->width;
    t.clip_right = gfx_blit.clip_right;
    t.clip_bottom = gfx_blit.clip_bottom;
    const bool lock = gfx_blit_locks();
    if (lock) dd_lock_surface();
    for (const DrawEntry* e = drawlist_base; e != drawlist_base + drawlist_count; ++e) {
        if (e->depth < 16) continue;  // on the ground: no shadow
        if (!frame_inside(*e)) continue;
        const int w = e->width, h = e->height / 2;
        t.width = static_cast<std::int16_t>(2 * w);  // the shear widens it
        t.height = static_cast<std::int16_t>(h);
        t.world_x = static_cast<std::int16_t>(e->x - w);
        // A 16 x 16 entry at (100, 50) with depth 20 gets a 32 x 8 shadow box at x 84, y 50 + 4 +
        // 20 - 16 = 58; more depth moves the shadow further down.
        t.world_y = static_cast<std::int16_t>(e->y + h / 2 + e->depth - 16 + (e->height == 16 ? 0 : 16));
        t.source = e->image->pixels + static_cast<std::size_t>(e->source_row) * e->width;
        t.source_skip = e->width;  // every other row of the frame
        if (gfx_clip_tile_blit() != 1) continue;
        // The doubled width is for the clip test alone; the shadow blits take the frame's own
        // width, so this must follow the test.
        t.width = static_cast<std::int16_t>(w);
        if (view_double) gfx_shadow_masked_2x();
        else gfx_shadow_masked();
    }
    if (lock) dd_unlock_surface();
}

void drawlist_render() {
    if (!drawlist_base) return;
    // Every entry's blit locks; one lock around them all makes those only
    // count.
    const bool lock = gfx_blit_locks();
    if (lock) dd_lock_surface();
    for (const DrawEntry* e = drawlist_base; e != drawlist_base + drawlist_count; ++e) {
        if (!frame_inside(*e)) continue;
        BlitParams& b = gfx_blit;
        b.world_x = e->x;
        b.world_y = e->y;
        b.width = e->width;
        b.height = e->height;
        b.source = e->image;
        b.source_stride = e->image->width;
        b.source_x = 0;
        b.source_y = static_cast<std::int16_t>(e->source_row);
        if (b.destination) b.destination_stride = b.destination->width;
        if (!gfx_clip_blit()) continue;
        // Kinds 0 to 3 are the colour itself and 4 to 11 are colour plus 4, so kind 5 gives colour
        // 1. Kinds 12 and 13 carry no colour.
        if (e->kind < 12) {
            b.colour = static_cast<std::uint8_t>(e->kind < 4 ? e->kind : e->kind - 4);
            if (view_double) gfx_blit_team_2x();
            else gfx_blit_team();
        } else if (view_double) {
            gfx_blit_masked_2x();
        } else {
            gfx_blit_masked();
        }
    }
    if (lock) dd_unlock_surface();
}
