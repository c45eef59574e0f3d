// The per-tick pass over the thing pool, its per-pass counters, the stepping
// of frame lists, the keeping of held things at their hand, and the small
// services the type handlers share.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "things/thing.h"
#include "world/map.h"
#include "world/tick.h"

// ---------------------------------------------------------------- the pass
// Live things counted during the current pass, and their number at the end of
// the last pass.
extern std::int32_t thing_live_count_last;

// Per-pass counters, cleared at the start of every pass.
extern std::array<std::uint8_t, 4> thing_count_bonus;  // floating bonuses by variant
extern std::int32_t thing_count_walkers;
extern std::int32_t thing_count_spreaders;
extern std::int32_t thing_count_critters_main;
extern std::int32_t thing_count_critters_other;
extern std::int32_t thing_count_leapers;
extern std::uint8_t thing_walker_probe_done;
extern std::int32_t thing_piece_count;
extern std::int32_t thing_piece_same_cell;
extern std::int32_t thing_assembly_count;
// Level-long values of the assembly check.
extern std::int32_t thing_piece_lost;
extern std::int32_t thing_piece_cell;  // -1: no piece counted yet in this pass
extern std::uint16_t thing_piece_tile;
extern std::int32_t thing_assembly_cell_last;

// Level set-up: the counters and the level-long values of the pool.
void thing_reset_level();
// The per-tick pass: every live thing through its type's handler, dead slots
// at the tail back to markers, and the assembly check.
void thing_update_all();
// thing_current, when live, counted and run through its type's handler.
void thing_dispatch();
// Level start: the collectible pieces and the ambient objects.
void thing_spawn_ambient();

// ---------------------------------------------------------------- frame lists
// List control words.
constexpr std::int16_t thing_list_end = 0x7fff;
constexpr std::int16_t thing_list_remains = 0x7ffe;
constexpr std::int16_t thing_list_loop = 0x7ffd;

// The list (and its parallel step tables) a handler sets before it steps.
// Reading past thing_frames_length counts as the end of the list.
extern const std::int16_t* thing_frames;
extern std::uint8_t thing_frames_length;
extern const std::int8_t* thing_frames_dx;
extern const std::int8_t* thing_frames_dy;
extern const std::int8_t* thing_frames_dalt;

// Sets thing_frames to a list (and no step tables). Inline, as
// thing_animate: nearly every handler sets its list and steps it.
inline void thing_use_frames_raw(const std::int16_t* list, std::size_t length) {
    thing_frames = list;
    thing_frames_length = static_cast<std::uint8_t>(length > 255 ? 255 : length);
    thing_frames_dx = thing_frames_dy = thing_frames_dalt = nullptr;
}
template <std::size_t N>
inline void thing_use_frames(const std::array<std::int16_t, N>& list) {
    thing_use_frames_raw(list.data(), N);
}

// The control words of a list at thing_current's entry (or past its end).
void thing_animate_control(std::int16_t word);
// On steps: the next entry of thing_frames for thing_current.
inline void thing_animate() {
    Thing* t = thing_current;
    if (!t || !sim_step_due) return;
    const std::size_t i = t->frame_index;
    const std::int16_t word = thing_frames && i < thing_frames_length ? thing_frames[i] : thing_list_end;
    if (word >= thing_list_loop) return thing_animate_control(word);
    t->frame = word;
    ++t->frame_index;
}
// The same without restarts, adding the y and altitude steps.
void thing_animate_moving();
// The same without restarts, adding the x and y steps.
void thing_frame_step();
// thing_current becomes remains (type 33) lying for count steps.
void thing_become_remains(std::uint8_t count);

// ---------------------------------------------------------------- held things
// Keeps thing_current at its owner's hand (offset dx, dy), steps the given list
// every second step, and with burst 1 bursts it into count pieces over a
// carrier at its altitude.
void thing_follow_hand(int dx, int dy, const std::int16_t* frames, std::size_t length, int burst, int count);

// ---------------------------------------------------------------- services
// 1 when (x, y) is on the map and its tile is open ground (0..39, 94..119).
std::uint8_t thing_cell_is_open(int x, int y);
// Moves thing by amplitude x sin(phase) along its heading (0 toward growing y,
// 90 toward growing x).
void thing_step_heading(Thing& thing, int phase, int amplitude);
// 0 when no building in state 0 stands at (x, y); else 1, and the building hit
// with damage is reported for thing_current's owner.
int thing_building_hit_msg(int x, int y, int damage);
// Frees thing_current when it lies outside the map. Inline: flying things
// ask on every step.
inline void thing_kill_if_off_map() {
    Thing* t = thing_current;
    if (!t) return;
    if (t->x < 0 || t->y < 0 || t->x > map_width_px || t->y > map_height_px) t->active = 0;
}

// Tile classes of the thing handlers.
inline bool thing_tile_open(std::uint16_t t) { return t <= 39 || (t >= 94 && t <= 119); }
inline bool thing_tile_land(std::uint16_t t) { return t <= 39 || (t >= 94 && t <= 179); }
inline bool thing_tile_shore(std::uint16_t t) { return t >= 40 && t <= 93; }
inline bool thing_tile_water(std::uint16_t t) { return t >= 340 && t <= 359; }
// Probes (x, y); 0 when off the map. Inline: the handlers probe on nearly
// every step of every thing.
inline std::uint8_t thing_probe(int x, int y) {
    map_probe_x = static_cast<std::int16_t>(x);
    map_probe_y = static_cast<std::int16_t>(y);
    return map_probe();
}
// Probes thing's foot point (x + 8, y + 15); 0 when off the map.
inline std::uint8_t thing_probe_foot(const Thing& thing) { return thing_probe(thing.x + 8, thing.y + 15); }
// Positional sound at (x, y), heard by all.
void thing_sound(int id, int x, int y);
