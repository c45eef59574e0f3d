// The walker's step onto open ground, inline: worked out in locals by the
// walk's own step and by the unit pass's straight path for a class-state
// walker. Nearly every step of a tick is one of these.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "creatures/unit.h"
#include "creatures/unit_walk.h"
#include "world/map.h"
#include "world/tick.h"

namespace unit_walk_detail {

constexpr std::array<int, 4> dir_dx{0, 1, 0, -1};
constexpr std::array<int, 4> dir_dy{-1, 0, 1, 0};

// Points and moves as one word, x in the low half and y in the high: within
// the band of UnitWalkBounds both halves stay in 0..32767, so adding two words
// adds each half on its own.
constexpr std::uint32_t word_of(int dx, int dy) {
    return static_cast<std::uint32_t>(dx) + static_cast<std::uint32_t>(dy) * 0x10000u;
}
// A unit's foot from its corner: 8 right, 15 down.
constexpr std::uint32_t foot_word = word_of(8, 15);

// The point a walker probes from its corner by facing and walking frame: its
// move (unit_step_dx along the facing) to its foot, at [facing x 8 + frame].
constexpr auto walk_probes = [] {
    std::array<std::uint32_t, 32> m{};
    for (std::size_t f = 0; f < 4; ++f)
        for (std::size_t k = 0; k < 8; ++k)
            m[f * 8 + k] = word_of(dir_dx[f] * unit_step_dx[f][k] + 8, dir_dy[f] * unit_step_dx[f][k] + 15);
    return m;
}();
// The same for a runner, which moves twice as far.
constexpr auto run_probes = [] {
    std::array<std::uint32_t, 32> m{};
    for (std::size_t f = 0; f < 4; ++f)
        for (std::size_t k = 0; k < 8; ++k)
            m[f * 8 + k] =
                word_of(dir_dx[f] * unit_step_dx[f][k] * 2 + 8, dir_dy[f] * unit_step_dx[f][k] * 2 + 15);
    return m;
}();
// The sideways shift by facing and the sign's side (0: the shift sign not
// negative, 1: negative), at [facing x 2 + side]: one pixel across the
// facing, x for up and down (the sign's way), y for across (against it).
// Added to a corner's word it moves each half as 16-bit arithmetic would,
// except that a half that leaves 0..65535 carries into y or out: such a
// corner fails the band test either way.
constexpr auto walk_shifts = [] {
    std::array<std::uint32_t, 8> m{};
    for (int f = 0; f < 4; ++f)
        for (int neg = 0; neg < 2; ++neg) {
            const int sign = neg ? -1 : 1;
            m[static_cast<std::size_t>(f * 2 + neg)] = word_of(f % 2 == 0 ? sign : 0, f % 2 == 1 ? -sign : 0);
        }
    return m;
}();

// The cell index of a point on the map as one word.
inline std::int32_t cell_index(const std::int32_t* rows, std::uint32_t at) {
    return rows[at >> 20] + static_cast<std::int32_t>((at >> 4) & 0xFFFu);
}

}  // namespace unit_walk_detail

// Only a foot at sub-cell (5..7, 8..10) can level. (x + 8) mod 16 in 5..7 is
// (x + 3) mod 16 in 0..2; (y + 15) mod 16 in 8..10 is (y + 7) mod 16 in 0..2.
inline bool unit_walk_levelling_foot(const UnitRecord& u) {
    return (((u.x + 3) & 15) <= 2) & (((u.y + 7) & 15) <= 2);
}

// Where a walker's step may be worked out in locals: the map and the band
// away from its edges. A move is at most 2 pixels: a unit whose corner
// (after its shift) has x in 19 .. min(map_width_px - 18, 32700) - 1 and y
// likewise turns at no edge, and the point it probes (8 right of and 15
// below its moved corner) lies on the map, with no 16-bit wrap on the way.
// Set with the level; the unit pass takes it once.
struct UnitWalkBounds {
    const std::uint16_t* cells;
    const std::int32_t* rows;
    unsigned span_x;  // corner x - 19 below this (as unsigned)
    unsigned span_y;
};
inline UnitWalkBounds unit_walk_bounds() {
    auto span = [](int extent) {
        const int end = extent - 18 < 32700 ? extent - 18 : 32700;
        return static_cast<unsigned>(end > 19 ? end - 19 : 0);
    };
    // No map: no band.
    if (!map_cells) return {nullptr, nullptr, 0, 0};
    return {map_cells, map_row_offsets, span(map_width_px), span(map_height_px)};
}

// A unit's corner as one word, x in the low half.
inline std::uint32_t unit_walk_corner(const UnitRecord& u) {
    std::uint32_t xy;
    std::memcpy(&xy, &u.x, sizeof xy);
    return xy;
}

// A corner's word within the band (spans as in UnitWalkBounds).
inline bool unit_walk_corner_in_band(unsigned span_x, unsigned span_y, std::uint32_t corner) {
    return (corner & 0xFFFFu) - 19u < span_x && (corner >> 16) - 19u < span_y;
}

// A walker's step onto open ground worked out: the point it probes (its foot
// after the move, x in the low half), the cell's index and tile there, and
// the shift count after the step.
struct UnitWalkPlan {
    std::uint32_t at;
    std::int32_t index;
    std::uint16_t tile;
    std::uint8_t shift_steps;
};

// The step of u (its corner's word xy) in facing f when it is a walker's
// (gait 4, walking frame 0..7) whose shifted corner in_band passes (the band
// of UnitWalkBounds, given the corner's word) and whose shift count does not
// wrap: fills the plan and answers true; else false. Reads the record and the
// map (cells and row offsets) only.
template <class InBand>
[[gnu::always_inline]] inline bool unit_walk_plan(const UnitRecord& u, std::uint32_t xy, int f,
                                                  const std::uint16_t* cells, const std::int32_t* rows,
                                                  InBand in_band, UnitWalkPlan& p) {
    using namespace unit_walk_detail;
    const unsigned frame = u.frame;
    const std::uint8_t counted = static_cast<std::uint8_t>(u.shift_steps + 1);
    const bool due = counted == (u.shift_period & 0x7F);
    // Each test below is a branch of its own: they nearly never fail.
    if (u.gait != unit_gait_walking || frame > 7) [[unlikely]]
        return false;
    // The shift both moves the unit and (when due) the point probed; a count
    // that wraps to 0 moves it without shifting the probe.
    p.shift_steps = counted;
    std::uint32_t corner = xy;
    if (due) [[unlikely]] {
        p.shift_steps = 0;
        corner += walk_shifts[static_cast<unsigned>(f) * 2 + (u.shift_sign < 0)];
    } else if (counted == 0) [[unlikely]] {
        return false;
    }
    if (!in_band(corner)) [[unlikely]]
        return false;
    p.at = corner + walk_probes[static_cast<unsigned>(f) * 8 + frame];
    p.index = cell_index(rows, p.at);
    p.tile = cells[p.index];
    return true;
}

// A foot where it may level (unit_walk_levelling_foot) that does not: its
// team (none: no levelling) has levelled this tick, or the tile under it
// (within the band) is no levelling ground 117..119. False when it may.
inline bool unit_walk_levelling_passes(const UnitRecord& u, UnitWalkBounds b) {
    if (u.team >= 4 || unit_levelling_done[u.team]) return true;
    const std::uint32_t xy = unit_walk_corner(u);
    if (!unit_walk_corner_in_band(b.span_x, b.span_y, xy)) return false;
    const auto at = xy + unit_walk_detail::foot_word;
    return static_cast<std::uint16_t>(b.cells[unit_walk_detail::cell_index(b.rows, at)] - 117) > 2;
}

// Open ground (0..39, 94..179) and a feature's tile (180..339): stepped onto
// alike, the feature touched after.
inline bool unit_walk_open_or_feature(std::uint16_t tile) {
    static_assert(tile_feature_first == 180 && tile_feature_last == 339);
    return tile <= 39 || static_cast<std::uint16_t>(tile - 94) <= 339 - 94;
}

// Open ground but plain ground 20 (trodden by the step): nothing but the
// record and the probe changes in the step.
inline bool unit_walk_quiet_ground(std::uint16_t tile) {
    return tile != 20 && (tile <= 39 || static_cast<std::uint16_t>(tile - 94) <= 179 - 94);
}

static_assert(std::endian::native == std::endian::little &&
                  offsetof(UnitRecord, y) == offsetof(UnitRecord, x) + 2,
              "a walker's step writes x and y as one little-endian word");

// The probe's inputs and outputs and the record's move, frame and count as
// the step leaves them. x and y go in one store: the unit index reads them as
// one word after the step, and two stores of half a word each could not be
// forwarded to it.
[[gnu::always_inline]] inline void unit_walk_write(UnitRecord& u, const UnitWalkPlan& p) {
    u.shift_steps = p.shift_steps;
    map_probe_found_at(p.at, p.index, p.tile);
    const std::uint32_t xy = p.at - unit_walk_detail::foot_word;
    std::memcpy(reinterpret_cast<unsigned char*>(&u) + offsetof(UnitRecord, x), &xy, sizeof xy);
    u.frame = static_cast<std::uint8_t>((u.frame + 1) & 7);
    u.counter = 0;
}

// The step on in the walk of u (= unit_current, its walking tick's first
// round, the walk going on) that unit_walk_plan worked out onto a tile with a
// step of its own (the point, tile and shift count of the plan), when it is a
// shore step that lets the walker on or a turn at water: made as the walk
// makes it, the countdown counted (nothing else but the record and the probe's
// and the shore step's outputs changes), and true. Else false, with nothing
// written.
bool unit_walk_step_off_open(UnitRecord& u, std::uint32_t at, std::uint16_t tile, std::uint8_t shift_steps);

// What the unit pass takes once for its walkers' quiet ticks: the bounds,
// and whether this tick leaves an idling unit alone (no resting window, no
// wall test, not a challenge).
struct UnitWalkPass {
    UnitWalkBounds bounds;
    std::uint32_t tick;
    bool idle_quiet;
};
inline UnitWalkPass unit_walk_pass() {
    const std::uint32_t tick = game_tick_count;
    return {unit_walk_bounds(), tick, tick % 25 != 0 && level_settings.challenge() != 1};
}

// What unit_walk_quiet made of a walking tick.
enum class UnitWalkQuiet : std::uint8_t {
    done,     // a quiet tick, made
    planned,  // a step on, worked out (the plan) but not made
    no,       // anything else: nothing worked out
};

// The walking tick of u (its corner's word xy; state 0..3, the simulation's
// step due, no levelling at its foot) when it is quiet: one step on in its
// walk onto quiet ground within the band, or an idling step (its walk run
// out, fewer than 8 idle steps, on the band with ground, shore or water under
// its foot, and this tick leaves an idling unit alone). Nothing is written
// but for a tick done; then() runs just before its writes.
template <class Then>
[[gnu::always_inline]] inline UnitWalkQuiet unit_walk_quiet(UnitRecord& u, std::uint32_t xy, UnitWalkPass w,
                                                            UnitWalkPlan& p, Then then) {
    const auto left = static_cast<std::int16_t>(u.walk_countdown - 1);
    if (left > 0) [[likely]] {
        const unsigned span_x = w.bounds.span_x, span_y = w.bounds.span_y;
        const auto in_band = [span_x, span_y](std::uint32_t corner) {
            return unit_walk_corner_in_band(span_x, span_y, corner);
        };
        if (!unit_walk_plan(u, xy, u.facing & 3, w.bounds.cells, w.bounds.rows, in_band, p)) [[unlikely]]
            return UnitWalkQuiet::no;
        if (!unit_walk_quiet_ground(p.tile)) [[unlikely]]
            return UnitWalkQuiet::planned;
        then();
        u.walk_countdown = left;
        unit_walk_write(u, p);
        return UnitWalkQuiet::done;
    }
    // The walk ran out: an idling step. A soldier's class in another class
    // state runs on when it runs.
    if (!w.idle_quiet || u.counter >= 8 || ((u.class_byte & 0x0F) == 2 && u.gait != unit_gait_walking) ||
        !unit_walk_corner_in_band(w.bounds.span_x, w.bounds.span_y, xy))
        return UnitWalkQuiet::no;
    const std::uint32_t at = xy + unit_walk_detail::foot_word;
    const std::int32_t index = unit_walk_detail::cell_index(w.bounds.rows, at);
    const std::uint16_t tile = w.bounds.cells[index];
    // Ground, shore or water under the foot; the window is asked last, as
    // the walk asks it at this unit.
    if ((tile > 179 && static_cast<std::uint16_t>(tile - tile_water_first) > tile_water_last - tile_water_first) ||
        unit_walk_resting_window(w.tick))
        return UnitWalkQuiet::no;
    then();
    u.walk_countdown = left;
    u.counter = static_cast<std::int16_t>(u.counter + 1);
    u.frame = unit_idle_frames[(u.counter % 16) <= 7 ? 0 : 1];
    u.facing = 0;
    map_probe_found_at(at, index, tile);
    return UnitWalkQuiet::done;
}
