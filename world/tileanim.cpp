#include "world/tileanim.h"

#include "platform/pool.h"
#include "world/level.h"

TileAnimation* tile_anim_array = nullptr;
std::uint16_t tile_anim_capacity = 0;

void tile_anim_read(ByteReader& r, TileAnimation& a) {
    a.cell_x = r.i16();
    a.cell_y = r.i16();
    a.kind = r.u8();
    a.state = r.u8();
    a.frame = r.i16();
    a.after_state = r.u8();
    a.w = r.u8();
    a.h = r.u8();
    r.skip(5);
}

void tile_anim_write(ByteWriter& w, const TileAnimation& a) {
    w.i16(a.cell_x);
    w.i16(a.cell_y);
    w.u8(a.kind);
    w.u8(a.state);
    w.i16(a.frame);
    w.u8(a.after_state);
    w.u8(a.w);
    w.u8(a.h);
    w.zeros(5);
}

void tile_anim_alloc(std::uint16_t capacity) {
    tile_anim_capacity = capacity;
    tile_anim_array = pool_alloc_array<TileAnimation>(std::uint32_t{capacity} + 1);
    for (std::uint32_t i = 0; i <= capacity; ++i) {
        tile_anim_array[i].cell_x = level_free_marker;
        tile_anim_array[i].state = 0;
    }
}

void tile_anim_free() { pool_free(&tile_anim_array); }
