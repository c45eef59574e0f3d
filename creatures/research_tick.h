// The research slots of each team: the per-tick research, opening a slot for
// an assigned kind, paying a use, removing a slot and giving a kind.
#pragma once

#include <array>
#include <cstdint>

#include "creatures/research.h"

struct Building;

// Per team and class: the occupants of the team's buildings (inside, assigned
// and leaving), and the same counted over damaged buildings only. Kept by the
// building pass each tick; the research pool grows by the scientists.
extern std::array<std::array<std::uint16_t, 4>, 4> team_class_occupants;
extern std::array<std::array<std::uint16_t, 4>, 4> team_damaged_class_occupants;

// The slot list being worked on, the slot found by invention_find_free_slot
// (null when none) and the index invention_slot_remove removes.
extern InventionSlot* invention_slots_current;
extern InventionSlot* invention_slot_found;
extern std::uint8_t invention_remove_index;

// One research step per tick for every team of the level.
void invention_research_tick();
// The first of the current list's six slots that is free or has progress 0.
void invention_find_free_slot();
// Removes slot invention_remove_index of the current list for control_cur_player.
void invention_slot_remove();
// Used slots first.
int invention_slot_cmp(const InventionSlot& a, const InventionSlot& b);
// One more use of the kind, when the level allows it and the stock is below 254.
void invention_give(std::uint8_t team, std::uint8_t kind);
// Opens (or reuses) a research slot of the team for the kind and sets the
// building to work on it; 1 when done.
int invention_assign(std::uint8_t team, std::uint8_t kind, Building* building);
// Pays one use of slot (0..5) of the current list for control_cur_player:
// 0 while charge is left, 1 when this use emptied it.
std::uint8_t invention_slot_consume(std::uint8_t slot);
// The team's listed count, counted anew over kinds 0..49.
void invention_listed_recount(std::uint8_t team);
