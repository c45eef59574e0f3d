// The thing types 0..56: effects, blasts, thrown pieces, bonuses, walkers,
// remains, bombs and mines; their frame lists and tables.
#pragma once

#include <array>
#include <cstdint>

// A frame list: its entries, ended by a control word.
struct ThingList {
    const std::int16_t* data;
    std::uint8_t length;
};
// The frame list of a type's handler (types without a list: a list holding
// only the end word).
ThingList thing_list_of(int type);

// Blast tables: per piece i (0..3) its offset, plain and chain types, altitude
// and frame rows.
extern const std::array<std::int8_t, 4> thing_blast_dx;
extern const std::array<std::int8_t, 4> thing_blast_dy;
extern const std::array<std::uint8_t, 4> thing_blast_plain_types;
extern const std::array<std::uint8_t, 4> thing_blast_chain_types;
extern const std::array<std::int8_t, 4> thing_blast_altitudes;
extern const std::array<std::array<std::int16_t, 8>, 4> thing_blast_plain_rows;
extern const std::array<std::array<std::int16_t, 8>, 4> thing_blast_chain_rows;

// The four bonus variants: float, hop and held lists.
struct ThingBonusVariant {
    std::array<std::int16_t, 9> float_list;
    std::array<std::int16_t, 5> hop_list;
    std::array<std::int16_t, 3> held_list;
    std::int8_t probe_dx, probe_dy;
    std::int8_t hold_dx, hold_dy;
};
extern const std::array<ThingBonusVariant, 4> thing_bonus_variants;
// The mine's blink rows: the next frame offset by (frame - 325) / 2 and a
// random bit.
extern const std::array<std::array<std::uint8_t, 2>, 5> thing_mine_blink;
// Start frames of the four collectible pieces.
extern const std::array<std::int16_t, 4> thing_piece_frames;
// Remains lie times of the thrown pieces 18..21.
extern const std::array<std::uint8_t, 4> thing_piece_lie_times;

// Falling and hopping bonuses that sank this level.
extern std::uint32_t thing_bonus_sunk_count;
// Centres of the showers of falling bonuses (51) and rocks (52).
extern std::int16_t thing_shower_centre_51_x;
extern std::int16_t thing_shower_centre_51_y;
extern std::int16_t thing_shower_centre_52_x;
extern std::int16_t thing_shower_centre_52_y;

// Hopping bonus (53) from a landed falling bonus, or a splash on water.
void thing_bonus_land();
// The current thing becomes the animation of type 50.
void thing_become_type50();
// The current thing becomes a bonus held at the local pointer (type 54).
void thing_hold_bonus();
// Start of a pass: the showers' tick counts may drop again.
void thing_reset_showers();
