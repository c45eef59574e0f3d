// Draw list: everything that stands on the map and must overlap correctly,
// rebuilt every frame, sorted and drawn in order.
#pragma once

#include <cstdint>

struct Image;

struct DrawEntry {
    Image* image;                // the sprite sheet, frames stacked vertically
    std::uint16_t source_row;    // first row of the frame in the sheet
    std::int16_t x;              // world position of the top-left corner
    std::int16_t y;
    std::uint16_t tie_break;     // a creature's serial, 0 for things and objects
    std::uint8_t width;          // 16 or 32
    std::uint8_t height;
    std::int8_t depth;           // height above the ground
    std::uint8_t kind;           // blit kind
};

// The list of the running level: a pool block made at level set-up with room
// for every creature, thing and special object at once, the next free entry
// and the number of entries.
extern DrawEntry* drawlist_base;
extern DrawEntry* drawlist_write;
extern std::uint16_t drawlist_count;
// Entries drawlist_base has room for (set with it); a full list takes no more.
extern std::uint32_t drawlist_capacity;

// Visibility margins round the view: creatures and things, special objects.
constexpr int drawlist_margin_small = 16;
constexpr int drawlist_margin_objects = 32;

void drawlist_reset();
// Appends the visible creatures of a team (its unit array), drawn from the
// team's sprite sheet: coloured by class for the local player's team, by team
// for the others.
void drawlist_add_units(int team, Image* team_sheet);
// Appends the visible things, drawn from the level's 16 x 16 sprite sheet.
void drawlist_add_things(Image* sprites16);
// Appends the visible special objects, drawn from the 32 x 32 sprite sheet.
void drawlist_add_objects(Image* sprites32);
// Sorts the list into drawing order (lower edge plus depth, x, tie-break).
void drawlist_sort();
// While the shadows option is on, shades the shadow of every entry that stands
// 16 or more above the ground.
void drawlist_render_shadows();
// Blits every entry in list order by its kind. An entry whose frame does not
// lie inside its sheet is skipped.
void drawlist_render();
