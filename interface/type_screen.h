// The two small screens over the building screen: the building-type screen,
// on which the player chooses the type the building grows into, and the
// invention screen, on which the player chooses the invention kind the team
// works on through the building. Both work for the current player's open
// building and are placed by the building screen's layout.
#pragma once

#include <array>
#include <cstdint>

// The remembered choice of the building-type screen, shared by all players;
// 10 while unset.
extern std::uint8_t building_type_screen_choice;
// The option hovered on this frame (1..8, 0 none), and the invention row (1..15).
extern std::uint8_t building_type_screen_hover;
extern std::uint8_t invention_screen_hover;

// The options a building of the type offers, in order: its grows-into list up
// to the first entry that is 10, or 6 while invention kind 18 is not enabled
// in the level, or 8 while kind 10 is not. Returns how many.
int building_type_screen_options(std::uint8_t type, std::array<std::uint8_t, 4>& options);

void building_type_screen_draw();
void building_type_screen_input();

// The kind invention row r (1..15) shows for the team at its list offset, or
// 0xFF for an empty row.
std::uint8_t invention_screen_row_kind(std::uint8_t team, int row);

void invention_screen_draw();
void invention_screen_input();
