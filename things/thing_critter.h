// The thing types 57..90: team markers and lure objects, the thrown bomb,
// spreading things, critters, the bombs of the bomb event, frozen things,
// collectible pieces and their assembly, ambient objects, leaping water
// things, the path traveller, and the hand forms of several of them.
#pragma once

#include <array>
#include <cstdint>

// One state of a critter variant (types 73..80 for states 0..7).
struct ThingCritterState {
    std::array<std::array<std::int16_t, 16>, 4> frames;  // per direction; 0x7fff ends a list
    std::array<std::array<std::int8_t, 16>, 4> dx;
    std::array<std::array<std::int8_t, 16>, 4> dy;
    std::array<std::uint8_t, 8> next;  // 1: may go on to that state
    std::array<std::uint8_t, 4> rules;  // terrain rules: 0 any, 1 land, 2 water, 3 tile 108, 4 shore
    std::uint8_t steps;                 // cells tested ahead
    std::uint8_t countdown;             // cycles the state lasts
    std::uint8_t water;                 // 8 nothing, 9 dies, 0..7 that state
    std::uint8_t turn;                  // 1: may change direction when entering
};

struct ThingCritterVariant {
    std::array<std::uint8_t, 8> spawn_rules_a;
    std::array<std::uint8_t, 8> spawn_rules_b;
    std::uint8_t spawn_offset_a;
    std::uint8_t spawn_offset_b;
    std::array<ThingCritterState, 8> states;
    std::int16_t base_frame;
    std::uint8_t hand_kind;
    std::uint8_t burst_count;
    std::uint8_t pairing;
    std::uint8_t start_flag;
    std::uint8_t water_spawn_slot;
};
extern const std::array<ThingCritterVariant, 2> thing_critter_variants;

// Directions 0 up, 1 right, 2 down, 3 left.
constexpr std::array<std::int8_t, 4> thing_dir_dx{0, 1, 0, -1};
constexpr std::array<std::int8_t, 4> thing_dir_dy{-1, 0, 1, 0};

// A live critter (type 73) at cell (cell_x, cell_y) facing dir.
void thing_critter_spawn(int variant, int cell_x, int cell_y, int dir);
// The critter frame step of thing_current.
void thing_critter_reset_frames();
// 1 when the state's terrain rules pass the steps cells ahead in dir from
// the cell of the critter's last foot probe.
std::uint8_t thing_critter_can_step(int variant, int state, int dir);
// A critter of the other variant nearby: pairs with it, or turns toward it.
void thing_critter_pairing();
// The cell of the last critter foot probe.
extern std::int16_t thing_critter_cell_x;
extern std::int16_t thing_critter_cell_y;

// The team's marker moves to (x, y) (clamped to the view's range).
void thing_team_marker_move(int x, int y, int team);
void thing_freeze();
void thing_unfreeze();
// Hand forms for the computer-controlled hand.
void thing_hold_marker();
void thing_hold_lure();
void thing_hold_spreader();
void thing_hold_piece();
void thing_hold_ambient();
void thing_hold_leaper();

// The line the path travellers follow and how many are under way; set by the
// flight event. thing_flight_finished runs when the last traveller arrives.
extern std::int16_t thing_flight_x0;
extern std::int16_t thing_flight_y0;
extern std::int16_t thing_flight_x1;
extern std::int16_t thing_flight_y1;
extern std::int32_t thing_flight_count;
void thing_flight_finished();
