// Inventions: the 51 kind definitions read from "INVDET" and the research
// and use slots, six per team.
#pragma once

#include <array>
#include <cstdint>

#include "platform/bytes.h"

constexpr int invention_kind_count = 51;
constexpr int invention_slot_count = 6;
constexpr std::uint8_t invention_kind_none = 0xFF;
constexpr std::uint8_t invention_placement_class_count = 8;
constexpr std::uint8_t invention_stock_unlimited = 0xFF;

struct Invention {
    std::array<char, 18> label;     // 0x00 not read by the program (a readable name in the free data)
    std::uint16_t research_target;  // 0x12 progress steps to complete the research
    std::uint8_t charge_per_use;    // 0x14 taken from a slot's charge 0..16 at each use
    std::uint8_t follow_up;         // 0x15 kind listed when this research completes
    std::uint8_t footprint_cols_m1; // 0x16 footprint columns - 1
    std::uint8_t footprint_rows_m1; // 0x17 footprint rows - 1
    std::uint8_t placement_class;   // 0x18 0..7
    std::uint8_t initial_stock;     // 0x19 0xFF = unlimited
    std::uint32_t target_mask;      // 0x1a target strategies of the computer opponent (bits 0..15)
    std::uint16_t reserved;         // 0x1e
};

struct InventionSlot {
    std::uint8_t state;           // 0 free, 1 in use
    std::uint8_t kind;            // 0xFF none
    std::uint16_t ready;          // 1 once the research is complete
    std::uint16_t charge;         // 0..16
    std::uint8_t unused;
    std::uint8_t charge_per_use;  // copied from the Invention
    std::uint16_t target;         // copied from the Invention
    std::uint16_t progress;       // research progress
    std::array<std::uint8_t, 4> reserved;
};

constexpr std::uint32_t invention_record_size = 32;
constexpr std::uint32_t invention_table_size = invention_kind_count * invention_record_size;
constexpr std::uint32_t invention_slot_record_size = 16;

void invention_read(ByteReader& r, Invention& inv);
void invention_write(ByteWriter& w, const Invention& inv);
void invention_slot_read(ByteReader& r, InventionSlot& s);
void invention_slot_write(ByteWriter& w, const InventionSlot& s);

extern std::array<Invention, invention_kind_count> invention_defs;
// One byte per kind: the kind carried into the next level ("INVCAR").
extern std::array<std::uint8_t, invention_kind_count> invention_carry_table;
// Per team: six slots and a seventh row whose first word is the free marker.
extern std::array<InventionSlot*, 4> invention_slot_lists;
extern std::array<std::array<std::uint8_t, invention_kind_count>, 4> invention_listed;
extern std::array<std::array<std::uint8_t, invention_kind_count>, 4> invention_stock;
extern std::array<std::uint8_t, 4> invention_listed_count;
extern std::array<std::int32_t, 4> invention_research_pool;
extern std::array<std::uint8_t, 4> invention_last_assigned;
extern std::array<std::uint8_t, 4> invention_list_offset;
extern std::array<std::uint8_t, 4> invention_pending_31;
extern std::array<std::uint8_t, 4> invention_pending_36_38;
// The eight invention-bar buttons per team.
extern std::array<std::array<std::uint8_t, 8>, 4> invention_bar_enabled;

// The effect handler of each invention kind, taking the acting team (4 =
// nobody) and reading the use point; an empty entry has no effect yet.
using InventionEffect = void (*)(std::uint8_t team);
extern std::array<InventionEffect, invention_kind_count> invention_effects;
// The map pixel point an invention is used at.
extern std::int16_t invention_use_x;
extern std::int16_t invention_use_y;

// Clears every team's research tables for a new level.
void invention_reset_all();

// Blasts every pogglet inside map_query_rect (teams below the level's player
// count, not already blasted), charged to team; the farther from the use
// point, the later it is thrown.
void unit_blast_rect(std::uint8_t team);
