/*
 * Animates the level's tiles by copying rectangles of pictures from a buffer over the tile sheet.
 * The buffer is allocated first; a level load then fills it, parses the step table and marks which
 * steps are usable, and the tick runs those. Steps form chains: a finished step disarms itself,
 * sets its own next wait and arms the step it links to.
 */
#include "world/blockanim.h"

#include <cstdio>
#include <cstring>

#include "platform/data.h"
#include "platform/pool.h"
#include "platform/rng.h"
#include "world/level.h"
#include "world/tick.h"

std::uint8_t* tile_gfxanim_buffer = nullptr;
std::uint8_t tile_gfxanim_enabled = 0;
std::uint32_t tile_gfxanim_loaded = 0;
BlockAnimStep* tile_gfxanim_steps = nullptr;
std::uint16_t tile_gfxanim_step_count = 0;
std::uint8_t* tile_gfxanim_step_valid = nullptr;

void block_anim_step_read(ByteReader& r, BlockAnimStep& s) {
    s.source = r.u16();
    s.destination = r.u16();
    s.width = r.u16();
    s.height = r.u16();
    s.armed = r.u8();
    s.random = r.u8();
    s.delay = r.u16();
    s.countdown = r.u16();
    s.next = r.i8();
}

void block_anim_step_write(ByteWriter& w, const BlockAnimStep& s) {
    w.u16(s.source);
    w.u16(s.destination);
    w.u16(s.width);
    w.u16(s.height);
    w.u8(s.armed);
    w.u8(s.random);
    w.u16(s.delay);
    w.u16(s.countdown);
    w.i8(s.next);
}

// A failed allocation leaves the enabled flag at 0, which turns load, tick and free into no-ops.
void tile_gfxanim_alloc() {
    tile_gfxanim_buffer = static_cast<std::uint8_t*>(pool_sys_alloc(tile_gfxanim_buffer_size));
    tile_gfxanim_enabled = tile_gfxanim_buffer ? 1 : 0;
    tile_gfxanim_loaded = 0;
}

void tile_gfxanim_free() {
    if (!tile_gfxanim_enabled) return;
    pool_sys_free(tile_gfxanim_buffer);
    tile_gfxanim_buffer = nullptr;
    tile_gfxanim_enabled = 0;
    tile_gfxanim_loaded = 0;
}

namespace {

// The last picture a rectangle touches, counted in the 20-wide grid.
std::uint32_t rect_end(std::uint32_t first, const BlockAnimStep& s) {
    // The result is one past the last picture: first 40, 3 wide and 2 high give 40 + 20 + 3 = 63,
    // the last being 62. Hence the tests with > below. The height must not be 0, as the unsigned
    // subtraction would wrap.
    return first + 20u * (s.height - 1u) + s.width;
}

bool step_valid(const BlockAnimStep& s, std::int32_t i, std::int32_t n) {
    const std::int32_t j = i + s.next;
    if (j < 0 || j >= n) return false;
    if (s.width == 0 || s.height == 0) return true;  // copies nothing
    if (rect_end(s.source, s) * tile_picture_bytes > tile_gfxanim_loaded) return false;
    if (rect_end(s.destination, s) > tile_gfxanim_sheet_pictures) return false;
    return true;
}

}  // namespace

void tile_gfxanim_set_steps(const std::uint8_t* bytes, std::uint32_t size) {
    tile_gfxanim_free_records();
    ByteReader r(bytes, size);
    std::uint32_t n = 0;
    const std::uint32_t most = size / block_anim_step_size;
    while (n < most) {
        // Looks only at the record's first field through a reader of its own, so r still stands at
        // the start for the real read.
        ByteReader probe(bytes + n * block_anim_step_size, block_anim_step_size);
        if (probe.u16() == block_anim_end_marker) break;
        ++n;
    }
    if (n > 0xFFFF) n = 0xFFFF;
    tile_gfxanim_step_count = static_cast<std::uint16_t>(n);
    // One record more than the count, for the end marker written at index n.
    tile_gfxanim_steps = pool_alloc_array<BlockAnimStep>(n + 1);
    tile_gfxanim_step_valid = pool_alloc(n + 1, 1);
    for (std::uint32_t i = 0; i < n; ++i) block_anim_step_read(r, tile_gfxanim_steps[i]);
    tile_gfxanim_steps[n].source = block_anim_end_marker;
    for (std::uint32_t i = 0; i < n; ++i)
        tile_gfxanim_step_valid[i] = step_valid(tile_gfxanim_steps[i], static_cast<std::int32_t>(i),
                                                static_cast<std::int32_t>(n)) ? 1 : 0;
}

void tile_gfxanim_load() {
    if (!tile_gfxanim_enabled) return;
    char name[16];
    std::snprintf(name, sizeof name, "LV%dBAD", level_graphics_set);
    std::uint32_t size = 0;
    data_load_file_into(name, &size, tile_gfxanim_buffer, tile_gfxanim_buffer_size);
    // Must be set before the steps are taken, since their source rectangles are checked against
    // it.
    tile_gfxanim_loaded = size;
    std::snprintf(name, sizeof name, "LV%dBATB", level_graphics_set);
    std::uint8_t* table = data_load_file(name, &size, 0);
    tile_gfxanim_set_steps(table, size);
    pool_free(&table);
}

void tile_gfxanim_free_records() {
    pool_free(&tile_gfxanim_steps);
    pool_free(&tile_gfxanim_step_valid);
    tile_gfxanim_step_count = 0;
}

void tile_gfxanim_tick() {
    if (!tile_gfxanim_enabled || !tile_gfxanim_steps || !sim_beat_due()) return;
    const std::int32_t n = tile_gfxanim_step_count;
    std::uint8_t* sheet = nullptr;
    // Destinations were checked against 1280 pictures, not against the real sheet, so a smaller
    // sheet gets no copies. The timers and random draws go on regardless.
    if (level_tile_sheet && level_tile_sheet->pixels &&
        std::uint32_t{level_tile_sheet->width} * level_tile_sheet->height >= tile_gfxanim_sheet_pictures * tile_picture_bytes)
        sheet = level_tile_sheet->pixels;
    for (std::int32_t i = 0; i < n; ++i) {
        BlockAnimStep& s = tile_gfxanim_steps[i];
        if (!s.armed || !tile_gfxanim_step_valid[i]) continue;
        if (s.countdown != 0) {
            s.countdown = static_cast<std::uint16_t>(s.countdown - 1);
            continue;
        }
        if (sheet)
            for (std::uint32_t k = 0; k < s.height; ++k)
                std::memcpy(sheet + (s.destination + 20u * k) * tile_picture_bytes,
                            tile_gfxanim_buffer + (s.source + 20u * k) * tile_picture_bytes,
                            static_cast<std::size_t>(s.width) * tile_picture_bytes);
        // Disarms before the link is followed, so a step with next 0 can arm itself again.
        s.armed = 0;
        if (s.random && s.delay > 0)
            s.countdown = static_cast<std::uint16_t>(rng_next(&game_fx_seed) % s.delay);
        else
            s.countdown = s.random ? 0 : s.delay;
        BlockAnimStep& t = tile_gfxanim_steps[i + s.next];
        t.armed = 1;
        // A step further on is still visited in this same pass and loses a count there; the extra
        // one makes up for it. A step armed backwards is first visited on the next beat.
        if (s.next > 0) t.countdown = static_cast<std::uint16_t>(t.countdown + 1);
    }
}
