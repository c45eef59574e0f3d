/*
 * Lays map features for inventions, through a table that gives each invention kind its effect. An
 * effect takes its place from the map probe's cell and index, which must be set beforehand, stores
 * a record with feature_add, and only then writes tiles and plays a sound, so a full feature array
 * leaves the map untouched. Effects that adjust the new record reach it through feature_free_slot,
 * which still points at it after the add.
 */
#include "world/feature_lay.h"

#include "creatures/invention_use.h"
#include "platform/sfx.h"
#include "world/feature.h"
#include "world/level.h"
#include "world/map.h"
#include "world/score.h"

namespace {

// Sizes here are true cell counts, unlike MapFeature, whose w and h are one less; tile places
// beyond w * h are filled with 0.
struct Lay {
    std::uint8_t type, w, h, uses;  // cells
    std::uint16_t tiles[4];         // row by row
    std::uint8_t sound;             // 0 none
};

void play(std::uint8_t sound, std::uint8_t team) {
    if (sound) sfx_play(sound, sfx_mode_positional, invention_use_x, invention_use_y, team, nullptr);
}

// Stores the feature at (x, y) and writes its tiles from the cell index i;
// false when no slot was free.
bool lay_at(const Lay& l, std::int16_t x, std::int16_t y, std::int32_t i, std::uint8_t team) {
    // The record covers x..x + w inclusive, so a 2 x 2 block is stored with w = 1 and h = 1. The
    // -1 means no tile animation yet.
    if (!feature_add(x, y, static_cast<std::uint8_t>(l.w - 1), static_cast<std::uint8_t>(l.h - 1), l.type, l.uses,
                     -1, team))
        return false;
    if (l.w == 1 && l.h == 1) {
        if (map_index_stored(i)) map_cells[i] = l.tiles[0];
    } else {
        tile_stamp_block(i, static_cast<std::int16_t>(l.w - 1), static_cast<std::int16_t>(l.h - 1), l.tiles);
    }
    return true;
}

bool lay(const Lay& l, std::uint8_t team) {
    return lay_at(l, map_probe_cell_x, map_probe_cell_y, map_probe_cell_index, team);
}

template <std::uint8_t T, std::uint8_t W, std::uint8_t H, std::uint8_t U, std::uint16_t A, std::uint16_t B,
          std::uint16_t C, std::uint16_t D, std::uint8_t S>
void lay_kind(std::uint8_t team) {
    // The template arguments become constants of the instance, so each kind is a plain function
    // taking only the team and fits the table. The sound is played only if the feature was stored.
    static constexpr Lay l{T, W, H, U, {A, B, C, D}, S};
    if (lay(l, team)) play(S, team);
}

// Kinds 23 and 24: the 2 x 2 flinger one cell right of the use cell, and the
// cell below the use cell becomes the flinger's approach.
template <std::uint8_t T, std::uint16_t A, std::uint16_t B, std::uint16_t C, std::uint16_t D, std::uint8_t S>
void lay_flinger(std::uint8_t team) {
    static constexpr Lay l{T, 2, 2, 5, {A, B, C, D}, S};
    const std::int16_t x = map_probe_cell_x, y = map_probe_cell_y;
    // For a use cell of (10, 20) the block covers columns 11..12 and rows 20..21, and tile 138
    // goes to (10, 21). The index moves by one together with x, since both must name the same
    // cell.
    if (!lay_at(l, static_cast<std::int16_t>(x + 1), y, map_probe_cell_index + 1, team)) return;
    if (x >= 0 && x < map_width && y + 1 < map_height) map_cells[map_row_offsets[y + 1] + x] = 138;
    play(S, team);
}

// Kind 26 is silent inside a grid, which plays its own sound.
void lay_kind26(std::uint8_t team) {
    static constexpr Lay l{13, 1, 1, 3, {210, 0, 0, 0}, 71};
    if (lay(l, team) && !invention_grid_active) play(71, team);
}

void lay_teleporter(std::uint8_t team) {
    static constexpr Lay l{14, 2, 1, 10, {218, 0, 0, 0}, 0};
    const std::int32_t i = map_probe_cell_index;
    // Calls feature_add directly because lay_at would stamp both cells of the 2 x 1 block; here
    // only the left one gets a tile and the right one keeps its own.
    if (!feature_add(map_probe_cell_x, map_probe_cell_y, 1, 0, l.type, l.uses, -1, team)) return;
    feature_free_slot->linked_cell_x = -1;
    feature_free_slot->linked_cell_y = -1;
    if (map_index_stored(i)) map_cells[i] = 218;
    // The pending flags are indexed by team, so an owner of 4, nobody, must not reach them.
    if (team < 4) invention_pending_31[team] = 1;
}

// Kinds 36..38: a launcher of type 18 waiting for its target; 37 and 38 turn
// it into the stronger types.
MapFeature* lay_launcher(std::uint8_t team) {
    static constexpr Lay l{18, 1, 1, 6, {316, 0, 0, 0}, 79};
    if (!lay(l, team)) return nullptr;
    // Taken at once, because the next feature_find_free moves the slot pointer to another record.
    MapFeature* f = feature_free_slot;
    f->linked_cell_x = -1;
    f->linked_cell_y = -1;
    if (team < 4) invention_pending_36_38[team] = 1;
    play(79, team);
    return f;
}

void lay_kind36(std::uint8_t team) { lay_launcher(team); }

template <std::uint8_t T, std::uint8_t U, std::uint8_t S>
void lay_launcher_upgrade(std::uint8_t team) {
    MapFeature* f = lay_launcher(team);
    if (!f) return;
    // Only type and uses change; tile 316, the owner and the pending flag stay as laid. Kind 37
    // thus ends as type 19 with 8 uses, after sound 79 and then its own sound 80.
    f->type = T;
    f->uses = U;
    play(S, team);
}

constexpr std::array<InventionEffect, invention_kind_count> make_table() {
    // Kinds not assigned below keep an empty entry. Kinds 25, 33 and 34 share tile 211, so only
    // the record's type tells them apart, and kinds 19 and 20 lay nothing but call the score
    // showers.
    std::array<InventionEffect, invention_kind_count> t{};
    t[0] = lay_kind<0, 1, 1, 2, 205, 0, 0, 0, 43>;
    t[1] = lay_kind<1, 2, 1, 3, 206, 207, 0, 0, 44>;
    t[2] = lay_kind<2, 2, 1, 1, 208, 209, 0, 0, 45>;
    t[3] = lay_kind<3, 1, 1, 4, 212, 0, 0, 0, 46>;
    t[4] = lay_kind<4, 2, 2, 3, 220, 221, 240, 241, 47>;
    t[5] = lay_kind<5, 2, 2, 1, 232, 233, 252, 253, 48>;
    t[12] = lay_kind<6, 1, 1, 2, 180, 0, 0, 0, 56>;
    t[13] = lay_kind<7, 2, 1, 3, 184, 185, 0, 0, 57>;
    t[14] = lay_kind<8, 2, 1, 4, 192, 193, 0, 0, 58>;
    t[22] = lay_kind<9, 1, 1, 3, 200, 0, 0, 0, 65>;
    t[23] = lay_flinger<10, 264, 265, 284, 285, 66>;
    t[24] = lay_flinger<11, 278, 279, 298, 299, 67>;
    t[25] = lay_kind<12, 1, 1, 6, 211, 0, 0, 0, 70>;
    t[26] = lay_kind26;
    t[31] = lay_teleporter;
    t[33] = lay_kind<15, 1, 1, 2, 211, 0, 0, 0, 68>;
    t[34] = lay_kind<16, 1, 1, 4, 211, 0, 0, 0, 69>;
    t[36] = lay_kind36;
    t[37] = lay_launcher_upgrade<19, 8, 80>;
    t[38] = lay_launcher_upgrade<20, 10, 81>;
    t[19] = score_shower_bonuses;
    t[20] = score_shower_rocks;
    return t;
}

}  // namespace

// Built at compile time, so it is ready before any start-up code runs.
constinit const std::array<InventionEffect, invention_kind_count> feature_lay_effects = make_table();
