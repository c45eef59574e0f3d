// The 21 map-feature types: where inside its cells a unit must stand to set
// one off (its window), what a use of it does (sound, a use counted off, its
// tile animation, used up at the last use) and what happens to the unit that
// touched it. Every effect on a unit credits the feature's owner as causer.
#include <algorithm>
#include <cstdint>

#include "creatures/building.h"
#include "creatures/unit.h"
#include "creatures/unit_frames.h"
#include "creatures/unit_state.h"
#include "interface/control.h"
#include "interface/progress.h"
#include "platform/sfx.h"
#include "things/object.h"
#include "things/thing_spawn.h"
#include "things/thing_spawners.h"
#include "world/feature.h"
#include "world/level.h"
#include "world/map.h"
#include "world/score.h"
#include "world/session.h"
#include "world/tileanim.h"
#include "world/weather.h"

#if !POG_EDITION_SOLO
#include "network/cmd.h"
#include "network/net.h"
#endif

namespace {

// The helpers below read through feature_current unchecked, so it must point at a feature before a
// handler runs.
MapFeature& cur() { return *feature_current; }
FeatureProbe& probe() { return feature_probe; }

// Cell of the probe relative to the feature's top-left cell.
int rel_x() { return probe().cell_x - cur().cell_x; }
int rel_y() { return probe().cell_y - cur().cell_y; }
int sx() { return probe().sub_x; }
int sy() { return probe().sub_y; }
// Both ends count as inside, so the ranges in window() read as written: in(x, 4, 12) takes 4 and
// 12 too.
bool in(int v, int lo, int hi) { return v >= lo && v <= hi; }

std::int16_t cell_px(int c) { return static_cast<std::int16_t>(c * map_cell_px); }

void play(std::uint8_t id) {
    sfx_play(id, sfx_mode_positional, cell_px(cur().cell_x), cell_px(cur().cell_y), cur().param, nullptr);
}

// One use less; at none left the feature is used up.
bool count_use() {
    // With uses at 2, the first call leaves 1 and returns false; the second leaves 0, sets used_up
    // and returns true. A count already at 0 is not lowered and gives true again. The feature
    // itself is not removed here, only flagged in the probe.
    if (cur().uses > 0) --cur().uses;
    if (cur().uses != 0) return false;
    probe().used_up = 1;
    return true;
}

// The row table is indexed with y as it comes, so callers test cell_on_map first.
std::int32_t cell_index(int x, int y) { return map_row_offsets[y] + x; }
bool cell_on_map(int x, int y) { return x >= 0 && y >= 0 && x < map_width && y < map_height; }

// The animation of feature_current, or null when it has none.
TileAnimation* feature_anim() {
    // The feature keeps a slot number, not a pointer, and -1 stands for none. The number is
    // checked against the pool before it is used, so callers only have to test for null.
    const int a = cur().animation;
    if (a < 0 || !tile_anim_array || a >= tile_anim_capacity) return nullptr;
    return &tile_anim_array[a];
}

// Whether the death trap's last use found its animation already running.
bool death_trap_was_running = false;

// ---------------------------------------------------------------- windows

bool window(std::uint8_t type) {
    // With skip_position_test set, a touch counts wherever the unit stands in the feature's cells.
    if (probe().skip_position_test) return true;
    const int x = sx(), y = sy();
    // For the types that test left, the first column wants a high x and the next a low one, which
    // makes one strip across the seam. Type 1 takes x from 11 up in the left cell and up to 4 in
    // the right one.
    const bool left = rel_x() == 0;
    const bool top = rel_y() == 0;
    const std::uint8_t facing = unit_current ? unit_current->facing : 0;
    switch (type) {
    case 0: return in(x, 4, 12) && in(y, 5, 8);
    case 1: return in(y, 4, 9) && (left ? x >= 11 : x <= 4);
    case 2: return in(y, 3, 10) && (left ? x >= 7 : x <= 8);
    case 3:
        // The strip shifts with the way the unit walks: facing 1 needs x from 9 to 13 and facing 3
        // from 5 to 9, so 9 is the one column that serves both.
        if (y < 10) return false;
        if (facing == 1) return in(x, 9, 13);
        if (facing == 3) return in(x, 5, 9);
        return in(x, 5, 10);
    case 4: return !top && (left ? x > 8 : x < 7);
    // Units do not set off this type; special objects do, through object_type5.
    case 5: return false;
    case 6: return in(x, 4, 11) && in(y, 6, 9);
    case 7: return in(y, 4, 11) && (left ? x >= 10 : x <= 6);
    case 8: return in(y, 3, 12) && (left ? x >= 5 : x <= 10);
    case 9: return in(x, 5, 11) && in(y, 8, 14);
    case 10: return !top && in(y, 6, 13) && (left ? x >= 7 : x <= 9);
    case 11: return !top && in(y, 4, 13) && (left ? x >= 5 : x <= 11);
    case 12:
    case 13:
    case 15:
    // The axis tested depends on the facing: y for facings 0 and 2, x for the others. The x band
    // is two pixels wide and the y band four.
    case 16: return (facing == 0 || facing == 2) ? in(y, 6, 9) : in(x, 7, 8);
    case 14: return in(x, 4, 11) && in(y, 4, 11);
    case 17: {
        // A margin of four pixels is left on the outer sides, so the window is one square around
        // the point where the four cells meet.
        const bool xs = left ? x >= 4 : x <= 11;
        const bool ys = top ? y >= 4 : y <= 11;
        return xs && ys;
    }
    // Types 18 to 20, the launchers, come here.
    default: return in(x, 3, 12) && in(y, 2, 14);
    }
}

void set_point(std::uint8_t type) {
    const MapFeature& f = cur();
    if (type == 0) {
        // The point is in map pixels. Type 0 moves it 8 pixels right of the cell's left edge,
        // while types 1 and 2 put it on the seam between their two cells. The y stays at the top
        // edge of the cell for every type.
        probe().point_x = static_cast<std::int16_t>(cell_px(f.cell_x) + 8);
    } else if (type == 1 || type == 2) {
        probe().point_x = cell_px(f.cell_x + 1);
    } else {
        probe().point_x = cell_px(f.cell_x);
    }
    probe().point_y = cell_px(f.cell_y);
}

// The common shape of a touch: window, feature point, use, and the effect
// only when the use took effect.
template <std::uint8_t Type>
bool touch_uses() {
    // The order matters: the use handler is reached through the table and reports back through
    // effect_happened alone, so the flag is cleared before the call and read right after it. The
    // causer is written last, but still before the caller changes the unit's state, so that a
    // death finds its owner.
    if (!unit_current || !window(Type)) return false;
    set_point(Type);
    probe().effect_happened = 0;
    feature_use_handlers[Type]();
    if (probe().effect_happened != 1) return false;
    unit_current->causer = cur().param;
    return true;
}

// ---------------------------------------------------------------- blasts 0..2

struct BlastRow {
    std::int16_t w, h;
    std::uint8_t sound;
};
constexpr BlastRow blast_rows[3] = {{0, 0, 89}, {1, 0, 90}, {1, 0, 91}};

void use_blast(int row) {
    probe().effect_happened = 0;
    set_point(static_cast<std::uint8_t>(row));
    // thing_explode takes its place and owner from these globals, so they are filled first.
    thing_blast_x = probe().point_x;
    thing_blast_y = probe().point_y;
    thing_blast_owner = cur().param;
    thing_explode(0);
    // When no explosion could be spawned the mine stays as it was: no sound, no use counted, and
    // effect_happened still 0, so touch_uses spares the unit.
    if (!thing_group_spawned) return;
    play(blast_rows[row].sound);
    // count_use stands first so that the use is counted even for a cell off the map; the map test
    // then guards the cell index. The tiles stay in place until the last use.
    if (count_use() && cell_on_map(cur().cell_x, cur().cell_y))
        tile_clear_block(cell_index(cur().cell_x, cur().cell_y), blast_rows[row].w, blast_rows[row].h);
    probe().effect_happened = 1;
}

void use_type0() { use_blast(0); }
void use_type1() { use_blast(1); }
void use_type2() {
    use_blast(2);
    // The neighbouring cells are struck only after a blast that took place.
    if (probe().effect_happened == 1) feature_use_type2();
}

void blast_effect() {
    UnitRecord& u = *unit_current;
    // The position and team are handed over before unit_die, while the unit's record still holds
    // them.
    thing_blast_x = static_cast<std::int16_t>(u.x - 8);
    thing_blast_y = static_cast<std::int16_t>(u.y - 8);
    thing_spawn_team = u.team;
    thing_scatter_four();
    unit_die();
}

void touch_type0() {
    if (touch_uses<0>()) blast_effect();
}
void touch_type1() {
    if (!touch_uses<1>()) return;
    blast_effect();
    const MapFeature& f = cur();
    // The unit that touched the mine is dealt with first, then those around it. For a mine at cell
    // (10, 10) the rectangle runs from the left edge of column 9 to the left edge of column 13,
    // and from the top of row 9 to the top of row 12: the two cells with a border of one cell. The
    // owner goes along as param for the credit.
    map_query_rect.x0 = cell_px(f.cell_x - 1);
    map_query_rect.y0 = cell_px(f.cell_y - 1);
    map_query_rect.x1 = cell_px(f.cell_x + 3);
    map_query_rect.y1 = cell_px(f.cell_y + 2);
    map_for_units_in_rect(unit_enter_blown_up, f.param);
}
void touch_type2() {
    if (touch_uses<2>()) blast_effect();
}

// ---------------------------------------------------------------- animated traps 3..5

constexpr std::uint8_t anim_trap_sound[3] = {92, 189, 94};
constexpr std::uint8_t anim_trap_kind[3] = {0, 3, 8};

void use_anim_trap(int row) {
    probe().effect_happened = 0;
    // A trap whose animation is still running refuses the use, as does one that finds no free
    // animation slot. No use is counted then, and a second unit walks on unharmed.
    if (!feature_start_anim(anim_trap_kind[row])) return;
    play(anim_trap_sound[row]);
    if (count_use()) {
        // A new animation is given tile_anim_held as its after_state, the state from which
        // feature_start_anim can restart it. The last use puts idle there instead, since the trap
        // will not be sprung again.
        if (TileAnimation* a = feature_anim()) a->after_state = tile_anim_idle;
    }
    probe().effect_happened = 1;
}
void use_type3() { use_anim_trap(0); }
void use_type4() { use_anim_trap(1); }
void use_type5() { use_anim_trap(2); }

void touch_type3() {
    if (!touch_uses<3>()) return;
    // The unit is moved onto the trap's own cell before its new state begins, so it lines up with
    // the trap's animation.
    unit_current->x = cell_px(cur().cell_x);
    unit_current->y = cell_px(cur().cell_y);
    unit_enter_sprung();
}

void touch_type4() {
    if (!touch_uses<4>()) return;
    UnitRecord& u = *unit_current;
    u.x = static_cast<std::int16_t>(cell_px(cur().cell_x) + feature4_unit_dx);
    u.y = static_cast<std::int16_t>(cell_px(cur().cell_y) + feature4_unit_dy);
    unit_enter_feature4_death();
    // The pair of things is placed at the feature's cell, not at the unit, which has just been
    // shifted by the feature4 offsets.
    thing_blast_x = cell_px(cur().cell_x);
    thing_blast_y = cell_px(cur().cell_y);
    thing_spawn_feature_pair();
}

void touch_none() {}

// A special object over a spring trap of type 5 is caught.
void object_type5() {
    SpecialObject* o = object_current;
    if (!o) return;
    const int fx = cell_px(cur().cell_x), fy = cell_px(cur().cell_y);
    // The box is 16 by 16 pixels, moved left and down from the feature. For a feature at pixel
    // (160, 160) it takes x from 152 to 167 and y from 168 to 183.
    if (!in(o->x, fx - 8, fx + 7) || !in(o->y, fy + 8, fy + 23)) return;
    probe().effect_happened = 0;
    use_type5();
    if (probe().effect_happened != 1) return;
    // This has to come before state becomes 2, because only an object still in state 0 has its
    // building's vehicle entry cleared.
    if (o->state == 0 && map_building_at(o->x, o->y) >= 0 && building_current) building_current->vehicle = 0;
    o->state = 2;
    const int p = control_cur_player;
    // If the current player steers this object, both ends of the link are cut: the steering mode
    // with its cursor, and the entry in object_owned.
    if (p >= 0 && p < 4 && object_owned[static_cast<std::size_t>(p)] == o) {
        PlayerControl& c = control_table[static_cast<std::size_t>(p)];
        c.steer_active = 0;
        object_owned[static_cast<std::size_t>(p)] = nullptr;
        c.cursor = 0;
    }
}

// ---------------------------------------------------------------- death traps 6..8

constexpr std::uint8_t death_trap_sound[3] = {95, 96, 97};
constexpr std::uint8_t death_trap_kind[3] = {4, 5, 6};

void use_death_trap(int row) {
    probe().effect_happened = 0;
    death_trap_was_running = false;
    const bool started = feature_start_anim(death_trap_kind[row]) != 0;
    // Unlike the other traps, a death trap takes further units while its animation runs, as long
    // as it has not reached frame 11. Without an animation, as when no slot was free, the use
    // fails. The sound belongs to the start and is not repeated for later units.
    if (!started) {
        const TileAnimation* a = feature_anim();
        if (!a || a->frame >= 11) return;
        death_trap_was_running = true;
    } else {
        play(death_trap_sound[row]);
    }
    // Each unit caught costs a use, also when it joins an animation already under way.
    if (count_use()) {
        if (TileAnimation* a = feature_anim()) a->after_state = tile_anim_idle;
    }
    probe().effect_happened = 1;
}
void use_type6() { use_death_trap(0); }
void use_type7() { use_death_trap(1); }
void use_type8() { use_death_trap(2); }

struct HoldBox {
    int x0, x1, y0, y1;  // offsets from the feature cell's top-left pixel
};
constexpr HoldBox hold_boxes[3] = {{1, 1, -9, -5}, {6, 12, -10, -3}, {5, 15, -11, -3}};

template <int Row>
void touch_death_trap() {
    constexpr std::uint8_t type = static_cast<std::uint8_t>(6 + Row);
    if (!touch_uses<type>()) return;
    UnitRecord& u = *unit_current;
    // The state is entered first; the position and animation step set below then stand as the last
    // word on the record.
    if (Row == 0) unit_enter_feature6_death();
    else if (Row == 1) unit_enter_feature7_death();
    else unit_enter_feature8_death();
    const HoldBox& b = hold_boxes[Row];
    const int fx = cell_px(cur().cell_x), fy = cell_px(cur().cell_y);
    // The unit is pulled to the nearest point of the box. In row 1 with fx at 160, x may run from
    // 166 to 172: a unit at 150 goes to 166, one at 180 to 172, and one at 170 stays.
    u.x = static_cast<std::int16_t>(std::clamp<int>(u.x, fx + b.x0, fx + b.x1));
    u.y = static_cast<std::int16_t>(std::clamp<int>(u.y, fy + b.y0, fy + b.y1));
    u.counter = static_cast<std::int16_t>(fy + b.y1);
    // States 19, 20 and 21 belong to types 6, 7 and 8. The check makes sure the unit really
    // entered the death before its animation is tied to the trap's.
    if (death_trap_was_running && u.state == type + 13) {
        TileAnimation* a = feature_anim();
        if (a) {
            // Unit and trap must show the same step. Up to frame 2 the unit joins the trap where
            // it is. Later the trap is turned back: at frame 8, both go on from 3.
            if (a->frame <= 2) {
                u.anim_step = a->frame;
            } else {
                u.anim_step = 3;
                a->frame = 3;
            }
            // The sprite frame was chosen before anim_step changed, so it is looked up again here.
            u.frame = unit_frame_at(u.state, (u.gait & 3) == 0 ? 0 : 1, u.anim_step);
        }
    }
}

// ---------------------------------------------------------------- flingers 9..11

constexpr std::uint8_t fling_kind[3] = {1, 2, 9};

void use_fling(int row) {
    probe().effect_happened = 0;
    if (!feature_start_anim(fling_kind[row])) return;
    // The sound follows the level's graphics set: 182 for set 0, 183 for set 1.
    play(static_cast<std::uint8_t>(182 + level_graphics_set));
    if (count_use()) {
        if (TileAnimation* a = feature_anim()) a->after_state = tile_anim_idle;
    }
    probe().effect_happened = 1;
}
void use_type9() { use_fling(0); }
void use_type10() { use_fling(1); }
void use_type11() { use_fling(2); }

void touch_type9() {
    if (touch_uses<9>()) unit_enter_flung_short();
}
void touch_type10() {
    if (touch_uses<10>()) unit_enter_flung_medium();
}
void touch_type11() {
    if (touch_uses<11>()) unit_enter_flung_far();
}

// ---------------------------------------------------------------- area traps 12, 15, 16 and 13

struct AreaRow {
    std::int16_t half;
    std::uint8_t sound;
};
// Rows are ordered by reach, not by type: type 15 uses row 0, type 16 row 1 and type 12 row 2. The
// half value is the margin in pixels around the feature's cell.
constexpr AreaRow area_rows[3] = {{16, 101}, {32, 102}, {48, 103}};

void finish_with_countdown() {
    // The countdown animation starts only with the last use, but the effect is reported for every
    // use.
    if (count_use()) tile_anim_start_at(cur().cell_x, cur().cell_y, feature_countdown_steps);
    probe().effect_happened = 1;
}

void use_area(int row) {
    probe().effect_happened = 0;
    // Units nearby are hit only while a weather event runs; otherwise the death falls on the
    // touching unit alone, through touch_area. With margin 16 and the cell's left edge at 160, the
    // rectangle begins at 144 and ends 16 pixels past the cell's right edge.
    if (weather_event_running()) {
        const int d = area_rows[row].half;
        const MapFeature& f = cur();
        map_query_rect.x0 = static_cast<std::int16_t>(cell_px(f.cell_x) - d);
        map_query_rect.x1 = static_cast<std::int16_t>(cell_px(f.cell_x + 1) + d);
        map_query_rect.y0 = static_cast<std::int16_t>(cell_px(f.cell_y) - d);
        map_query_rect.y1 = static_cast<std::int16_t>(cell_px(f.cell_y + 1) + d);
        map_for_units_in_rect(unit_enter_area_trap_death, f.param);
    }
    play(area_rows[row].sound);
    finish_with_countdown();
}
void use_type12() { use_area(2); }
void use_type15() { use_area(0); }
void use_type16() { use_area(1); }

void use_type13() {
    probe().effect_happened = 0;
    play(104);
    finish_with_countdown();
}

template <std::uint8_t Type>
void touch_area() {
    if (touch_uses<Type>()) unit_enter_area_trap_death();
}
void touch_type13() {
    if (touch_uses<13>()) unit_enter_feature13_death();
}

// ---------------------------------------------------------------- teleporter 14

void use_type14() {
    probe().effect_happened = 0;
    MapFeature& f = cur();
    // An unlinked teleporter does nothing and loses no use, and touch_uses then leaves the unit
    // alone.
    if (f.linked_cell_x == -1) return;
    if (count_use()) {
        tile_anim_start_at(f.cell_x, f.cell_y, feature_countdown_steps);
        // Both ends wear out together, so the countdown is shown at each of them.
        tile_anim_start_at(f.linked_cell_x, f.linked_cell_y, feature_countdown_steps);
    }
    probe().effect_happened = 1;
}

void touch_type14() {
    if (!touch_uses<14>()) return;
    UnitRecord& u = *unit_current;
    const MapFeature& f = cur();
    u.x = cell_px(f.cell_x);
    u.y = static_cast<std::int16_t>(cell_px(f.cell_y) - 4);
    thing_spawn(32, u.x, u.y, 0, 0, 0, 4, 0, 16, 0, 0);
    // The target is in pixels and has the same 4 pixel lift as the departure point. It is set
    // before unit_enter_teleporting so that it is ready when the state begins.
    u.target_x = cell_px(f.linked_cell_x);
    u.target_y = static_cast<std::int16_t>(cell_px(f.linked_cell_y) - 4);
    unit_enter_teleporting();
}

// ---------------------------------------------------------------- portal 17

void use_type17() {
    // No use is counted here, so passing units do not wear the portal out.
    play(106);
    probe().effect_happened = 1;
}

void touch_type17() {
    if (!touch_uses<17>()) return;
    UnitRecord& u = *unit_current;
    unit_enter_absorbed();
    // Only a unit that really reached the absorbed state may be counted for the next level.
    if (u.state != 41) return;
    // The level the units go on to is 1-based; a level without one (0) or
    // naming a level past the progress table sends nobody.
    const int target = level_settings.portal_level();
    if (target < 1 || target > progress_levels) return;
    LevelProgress& row = progress_table[static_cast<std::size_t>(target - 1)];
    const std::size_t team = u.team & 3;
    std::uint8_t* count = nullptr;
    // The timed mode keeps one count for each team and has no limit. Otherwise units are counted
    // by team and class, and once level_units_sent reaches the limit a unit is still absorbed but
    // adds nothing.
    if (level_timed_mode == 1) {
        count = &row.extra_class0[team];
    } else {
        if (level_units_sent >= feature_portal_level_limit) return;
        count = &row.extra_units[team][unit_class_of(u) & 3];
    }
    // The count stops at 255 instead of wrapping to 0.
    if (*count < 255) ++*count;
    level_unit_sent_on = 1;
    ++level_units_sent;
}

// ---------------------------------------------------------------- launchers 18..20

void use_launcher() {
    probe().effect_happened = 0;
    const MapFeature& f = cur();
    if (f.linked_cell_x == -1) return;
    if (!feature_start_anim(10)) return;
    // Types 18, 19 and 20 share this handler and differ here in their sound: 107, 108 and 109.
    play(static_cast<std::uint8_t>(107 + (f.type - 18)));
    if (count_use()) {
        if (TileAnimation* a = feature_anim()) a->after_state = tile_anim_idle;
    }
    probe().effect_happened = 1;
}

template <std::uint8_t Type>
void touch_launcher() {
    if (!touch_uses<Type>()) return;
    UnitRecord& u = *unit_current;
    const MapFeature& f = cur();
    u.x = cell_px(f.cell_x);
    u.y = cell_px(f.cell_y - 1);
    // The target is given in cells here, while the teleporter stores pixels in the same two
    // fields.
    u.target_x = f.linked_cell_x;
    u.target_y = f.linked_cell_y;
    unit_enter_launched();
    thing_spawn(59, u.x + 2, u.y + 12, 0, 0, 0, 4, 0, 16, 0, 0);
}

void none() {}

}  // namespace

// The index is the feature type, so the order of all three tables must not change. Type 5 has an
// empty entry because units pass over it.
const std::array<FeatureHandler, feature_type_count> feature_touch_handlers{
    touch_type0,          touch_type1,          touch_type2,     touch_type3,         touch_type4,
    touch_none,           touch_death_trap<0>,  touch_death_trap<1>, touch_death_trap<2>, touch_type9,
    touch_type10,         touch_type11,         touch_area<12>,  touch_type13,        touch_type14,
    touch_area<15>,       touch_area<16>,       touch_type17,    touch_launcher<18>,  touch_launcher<19>,
    touch_launcher<20>,
};

const std::array<FeatureHandler, feature_type_count> feature_use_handlers{
    use_type0,  use_type1,  use_type2,  use_type3,  use_type4,    use_type5,    use_type6,
    use_type7,  use_type8,  use_type9,  use_type10, use_type11,   use_type12,   use_type13,
    use_type14, use_type15, use_type16, use_type17, use_launcher, use_launcher, use_launcher,
};

const std::array<FeatureHandler, feature_type_count> feature_object_handlers{
    none, none, none, none, none, object_type5, none, none, none, none, none,
    none, none, none, none, none, none,         none, none, none, none,
};

int feature_start_anim(std::uint8_t kind) {
    if (!feature_current) return 0;
    MapFeature& f = *feature_current;
    // The first start takes a slot from the pool and keeps its number in the feature, so later
    // starts reuse that slot. With no slot free the answer is 0 and the feature is unchanged.
    if (f.animation == -1) {
        tile_anim_find_free();
        if (!tile_anim_current) return 0;
        f.animation = static_cast<std::int16_t>(tile_anim_current_index);
        TileAnimation& a = *tile_anim_current;
        a.state = tile_anim_running;
        a.after_state = tile_anim_held;
        a.kind = kind;
        a.frame = 1;
        a.cell_x = f.cell_x;
        a.cell_y = f.cell_y;
        a.w = f.w;
        a.h = f.h;
        return 1;
    }
    TileAnimation* a = feature_anim();
    if (!a) return 0;
    if (a->state == tile_anim_held) {
        a->state = tile_anim_running;
        a->frame = 1;
        return 1;
    }
    // An animation still running answers 0, which is how the traps turn away a second use.
    return a->state == tile_anim_running ? 0 : 1;
}

namespace {

// The offsets ring a feature two cells wide: columns -1 to 2 and rows -1 to 1 make twelve cells,
// less the feature's own two.
constexpr int strike_dx[10] = {-1, 0, 1, 2, -1, 2, -1, 0, 1, 2};
constexpr int strike_dy[10] = {-1, -1, -1, -1, 0, 0, 1, 1, 1, 1};

// A building beside an exploding mine is hit hard on behalf of player.
void strike_building(std::uint8_t player) {
#if !POG_EDITION_SOLO
    // Only the machine of the player being credited sends the strike, so the hit goes out once and
    // not from every machine. Without a free outgoing command it is dropped.
    if (!cmd_outgoing_next || player != net_local_player) return;
    cmd_begin(30, net_local_player);
    cmd_scratch.set_i16(8, building_current->cell_x);
    cmd_scratch.set_i16(10, building_current->cell_y);
    cmd_scratch.set_u8(12, feature_strike_damage);
    cmd_scratch.set_u8(14, player);
    cmd_scratch.set_u8(15, 1);
    // The same building already reported this turn takes this hit's damage.
    if (Command* queued = cmd_find_duplicate(cmd_scratch, cmd_outgoing)) queued->set_u8(12, feature_strike_damage);
    else cmd_queue_scratch();
#else
    // The single-player edition hits the building at once (its own form).
    feature_strike_building_solo(player);
#endif
}

}  // namespace

#if POG_EDITION_SOLO
// The single-player hit comes with the single-player forms of the world
// functions; until then a mine's strike leaves the building standing.
void feature_strike_building_solo(std::uint8_t) {}
#endif

void feature_use_type2() {
    if (!feature_current) return;
    const MapFeature f = *feature_current;
    const std::uint8_t player = feature_probe.player;
    for (int k = 0; k < 10; ++k) {
        const int cx = f.cell_x + strike_dx[k], cy = f.cell_y + strike_dy[k];
        if (!cell_on_map(cx, cy)) continue;
        const std::uint16_t tile = map_cells[cell_index(cx, cy)];
        // Only tiles in this range are worth the building lookup, and only a building in the state
        // building_state_building is struck.
        if (tile >= 360 && tile <= 939) {
            if (map_building_at(cell_px(cx), cell_px(cy)) >= 0 && building_current &&
                building_current->state == building_state_building)
                strike_building(player);
            continue;
        }
        if (level_settings.portal_level() != level_number + 1 && tile >= 1276 && tile <= 1279) {
            // The four tiles number a block of two by two row by row. Tile 1279 at cell (21, 31)
            // gives q = 3, so the block starts at (20, 30). The search ends there: one blast opens
            // one block at most.
            const int q = tile - 1276;
            feature_open_block(static_cast<std::int16_t>(cx - (q & 1)), static_cast<std::int16_t>(cy - (q >> 1)));
            return;
        }
    }
}

void feature_open_block(std::int16_t cell_x, std::int16_t cell_y) {
    const bool mode4 = level_timed_mode == 1 && level_settings.game_mode() == 4;
    // In mode 4 of the timed game the blocks are counted down. With 3 left, the first two opened
    // turn to tiles 0 to 3 and only the third becomes a portal. In other modes every block becomes
    // one at once.
    if (mode4 && score_block_countdown > 0) --score_block_countdown;
    const bool ground = mode4 && score_block_countdown != 0;
    MapFeature* kept = feature_current;
    for (int q = 0; q < 4; ++q) {
        const int cx = cell_x + (q & 1), cy = cell_y + (q >> 1);
        if (!cell_on_map(cx, cy)) continue;
        map_cells[cell_index(cx, cy)] = static_cast<std::uint16_t>(ground ? q : 312 + q);
        thing_blast_x = cell_px(cx);
        thing_blast_y = cell_px(cy);
        thing_explode_chain(0, 0, 0, 0);
    }
    if (!ground) feature_add(cell_x, cell_y, 1, 1, 17, 5, -1, 4);
    // Callers further up still work on the mine: touch_uses reads its param after this returns.
    // The feature current on entry is therefore put back.
    feature_current = kept;
}
