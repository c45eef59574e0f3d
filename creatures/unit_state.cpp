#include "creatures/unit_state.h"

#include "creatures/unit.h"
#include "platform/sfx.h"
#include "world/map.h"

std::uint8_t unit_team_updating = 0;

// The state handlers are not built yet: a unit keeps its state and lives on.
void unit_step() { unit_dying = 0; }

const std::array<std::uint64_t, 51> unit_state_transitions{
    0x37fdff27e7ffeull,  // 0
    0x37fdff27e7ffdull,  // 1
    0x35fdff27ffffbull,  // 2
    0x77fdff27e7ff7ull,  // 3
    0x0080000000000ull,  // 4
    0x0000020000040ull,  // 5
    0x000002000000full,  // 6
    0x0080000000000ull,  // 7
    0x0080000000000ull,  // 8
    0x0081000000000ull,  // 9
    0x608103000037full,  // 10
    0x2100840b87980ull,  // 11
    0x21108607879c0ull,  // 12
    0x21108607879c0ull,  // 13
    0x0000000000000ull,  // 14
    0x00810027f7fffull,  // 15
    0x00810027effffull,  // 16
    0x0081000800000ull,  // 17
    0x0081000800000ull,  // 18
    0x0000020000040ull,  // 19
    0x0000020000040ull,  // 20
    0x0000020000040ull,  // 21
    0x0000020000040ull,  // 22
    0x0085001000110ull,  // 23
    0x0085ff3ffffffull,  // 24
    0x0085ff3ffffffull,  // 25
    0x0000000800000ull,  // 26
    0x0800000000000ull,  // 27
    0x000306040006full,  // 28
    0x001204000000full,  // 29
    0x0004000800000ull,  // 30
    0x000006000004full,  // 31
    0x000406000004full,  // 32
    0x008502000004full,  // 33
    0x008502000004full,  // 34
    0x000000080000full,  // 35
    0x0000000000000ull,  // 36
    0x0000000000000ull,  // 37
    0x0080000000000ull,  // 38
    0x0080000000000ull,  // 39
    0x200006000004full,  // 40
    0x0000000000000ull,  // 41
    0x01fdff3ffffffull,  // 42
    0x0000000000000ull,  // 43
    0x21108607879c0ull,  // 44
    0x01fdff3ffffffull,  // 45
    0x09fdff3fffff0ull,  // 46
    0x0085ff3ffffffull,  // 47
    0x39328e03879e0ull,  // 48
    0x09fdfd3fffff0ull,  // 49
    0x0003040400020ull,  // 50
};

bool unit_state_allowed(std::uint8_t from, std::uint8_t to) {
    if (from >= unit_state_transitions.size() || to >= unit_state_transitions.size()) return false;
    return (unit_state_transitions[from] >> to) & 1u;
}

void unit_enter_stranded() {
    UnitRecord* u = unit_current;
    if (!u || !unit_state_allowed(u->state, 10)) return;
    u->state = 10;
    u->anim_step = 1;
    u->facing = 0;
    sfx_play(123, 0, u->x, u->y, 4, nullptr);
}

// Not built yet: the class states come with the state machine.
void unit_set_class_0() {}
void unit_set_class_2() {}
void unit_enter_ordered_move() {}

namespace {

// The common rule of entering a state: refused by the matrix, or the state,
// the animation step, facing 0, the first frame and the entry sound.
bool unit_enter(std::uint8_t state, std::int16_t step, std::uint8_t frame, std::uint8_t sound) {
    UnitRecord* u = unit_current;
    if (!u || !unit_state_allowed(u->state, state)) return false;
    u->state = state;
    u->anim_step = step;
    u->facing = 0;
    u->frame = frame;
    sfx_play(sound, 0, u->x, u->y, 4, nullptr);
    return true;
}

}  // namespace

void unit_enter_hopping_to() {
    if (unit_enter(40, 4, 8, 143)) unit_current->shift_steps = 1;
}

void unit_enter_drowning() { unit_enter(5, 1, 48, 153); }

void unit_escape_or_die() {
    UnitRecord* u = unit_current;
    if (!u || !unit_state_allowed(u->state, 43)) return;
    if (map_unit_find_adjacent()) return;
    unit_enter_drowning();
    if (u->state != 5) u->state = 43;
}

// ---- units put out of buildings and structures

#include <cstdlib>

#include "creatures/building.h"
#include "creatures/unit_slots.h"
#include "world/level.h"
#include "world/rand.h"

UnitRecord* unit_released = nullptr;

namespace {

// First frame and altitude of the way out of a structure door by side 1..3
// (right, front, left), the same for thrown-out and leaving units.
constexpr std::array<std::uint8_t, 4> unit_door_first_frame{40, 20, 40, 60};
constexpr std::array<std::int8_t, 4> unit_door_altitude{16, 24, 20, 24};

void unit_enter_from_door(std::uint8_t state, std::uint8_t sound) {
    UnitRecord* u = unit_new;
    if (!u) return;
    const std::size_t side = u->gait < 4 ? u->gait : 2;
    u->state = state;
    u->anim_step = 1;
    u->facing = 0;
    u->frame = unit_door_first_frame[side];
    u->altitude = unit_door_altitude[side];
    sfx_play(sound, 0, u->x, u->y, 4, nullptr);
}

}  // namespace

void unit_enter_thrown_out() { unit_enter_from_door(26, 136); }
void unit_enter_leaving() { unit_enter_from_door(27, 137); }

void unit_enter_ejected() {
    UnitRecord* u = unit_released;
    const Building* b = building_current;
    if (!u || !b || !unit_state_allowed(u->state, 30)) return;
    u->state = 30;
    u->altitude = 16;
    u->facing = 0;
    u->anim_step = static_cast<std::int16_t>(std::abs(sim_rand()) % 8 + 1);
    u->frame = 199;
    u->counter = 16;
    if (b->type < building_type_count && b->state == building_state_building) {
        u->x = static_cast<std::int16_t>(b->cell_x * 16 + level_graphics_index.door_x[b->type]);
        u->y = static_cast<std::int16_t>(b->cell_y * 16 + level_graphics_index.door_y[b->type]);
    }
    sfx_play(139, 0, u->x, u->y, 4, nullptr);
}
