// Taking and giving back the slots of the compact unit arrays.
#pragma once

#include <cstdint>

struct UnitRecord;

// The array the next slot search runs in, and the record it handed out.
extern UnitRecord* unit_alloc_array;
extern UnitRecord* unit_new;

// unit_new := the first free record of unit_alloc_array below the maximum, or
// null when the array is full.
void unit_find_free_slot();

// The view the reuse choice tests units against. It is world state that every
// machine holds alike: set at level start from the first player's start view
// and moved only through unit_reuse_view_set (which the network edition feeds
// from the turns' view commands), never from a machine's own live view.
struct UnitReuseView {
    std::int16_t x = 0;
    std::int16_t y = 0;
    std::int16_t w = 320;
    std::int16_t h = 240;
};
const UnitReuseView& unit_reuse_view();
void unit_reuse_view_set(std::int16_t x, std::int16_t y, std::int16_t w, std::int16_t h);
// 1 unless the 16 x 16 box at (x, y) touches the reuse view.
std::uint8_t unit_box_outside_reuse_view(std::int16_t x, std::int16_t y);

// A record of the full unit_alloc_array to overwrite: the first unit in a
// class state outside the reuse view, else the oldest by serial (ties keep
// the lower index); null for an empty array.
UnitRecord* unit_pick_slot_to_reuse();
// A slot for a new unit in unit_alloc_array: a free one, else one to reuse;
// also left in unit_new. Null when the array holds no record at all.
UnitRecord* unit_take_slot();
