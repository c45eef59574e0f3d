// Using an invention: the use test of a ready slot, the placement checks by
// placement class with their refusal codes, the grid by which an effect acts
// on many points, and the shared use that sends a carrier or runs the effect.
#pragma once

#include <array>
#include <cstdint>

#include "creatures/research.h"

// Refusal reasons of the placement checks.
enum InventionError : std::uint8_t {
    invention_error_no_scientist = 0,
    invention_error_no_ground = 1,
    invention_error_no_building = 2,
    invention_error_no_structure = 3,
    invention_error_no_unit = 4,
    invention_error_not_type8 = 5,
    invention_error_type8_vehicle_out = 6,
    invention_error_other_owner = 7,
    invention_error_type6_vehicle_out = 8,
    invention_error_charge = 9,
    invention_error_not_type6 = 10,
    invention_error_click = 11,
};

extern std::uint8_t invention_use_kind;
extern std::uint16_t invention_selected_slot;  // 6 = none
extern std::uint8_t invention_check_ok;
extern std::uint8_t invention_error;
extern std::uint8_t invention_grid_active;

// The checks by placement class: each reads the use point and
// invention_use_kind and writes invention_check_ok and invention_error. An
// empty entry passes.
using InventionCheck = void (*)();
extern std::array<InventionCheck, invention_placement_class_count> invention_placement_checks;

void invention_check_none();
void invention_check_open_area();
void invention_check_building();
void invention_check_structure();
void invention_check_unit();
void invention_check_own_type8();
void invention_check_own_type6();
void invention_check_some_ground();

// The check of the kind's placement class at the use point; a kind past the
// table or a class outside 0..7 refuses. Returns invention_check_ok.
int invention_check_placement(std::uint8_t kind, std::uint8_t team);

// Checks slot invention_selected_slot of control_cur_player at the use point;
// for carried kinds the carrier is left in unit_current.
void invention_try_use();

// Runs handler at every plain-ground point of a grid of columns x rows
// positions 16 pixels apart, stepping by the steps given.
void invention_effect_grid(InventionEffect handler, std::int16_t x, std::int16_t y, int columns, int rows,
                           int column_step, int row_step, std::uint8_t team);

// The use of an invention of sender's team at (x, y), the same on every
// machine: for carried kinds the nearest scientist sets out with it; kind 6
// needs the unit of the serial; the building kinds need a building at the
// point; else the effect runs at once. A kind past 50, a point off the map or
// a sender outside the level does nothing. Returns 1 when a carrier set out
// or the effect ran.
int invention_use(std::uint8_t sender, std::uint8_t kind, std::int16_t x, std::int16_t y, std::uint16_t serial);
