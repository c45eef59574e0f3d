// Putting down what a hand held: the effect of each kind where it lands.
#include "interface/hand_drop.h"

#include "creatures/building.h"
#include "creatures/lure.h"
#include "creatures/research.h"
#include "creatures/unit.h"
#include "creatures/unit_flight.h"
#include "creatures/unit_state.h"
#include "interface/advisor.h"
#include "interface/msg.h"
#include "platform/sfx.h"
#include "things/object.h"
#include "things/thing.h"
#include "things/thing_critter.h"
#include "things/thing_effect.h"
#include "things/thing_spawn.h"
#include "things/thing_spawners.h"
#include "things/thing_update.h"
#include "world/feature.h"
#include "world/level.h"
#include "world/map.h"
#include "world/spawn.h"
#include "world/rand.h"

namespace {

// Both ranges are inclusive, 0 to 39 and 103 to 119. Between them lie 40 to 93, which
// hand_drop_hit_wall takes as wall, and 94 to 102, which neither test accepts.
bool plain(std::uint16_t tile) { return tile <= 39 || (tile >= 103 && tile <= 119); }
bool water(std::uint16_t tile) { return tile_is_water(tile); }

// The 4 stands where hand_drop_crater passes its player, so the puff belongs to none of the
// players 0 to 3.
void puff_at(std::int16_t x, std::int16_t y) { thing_spawn(31, x, y, 0, 0, 0, 4, 0, 16, 0, 0); }

void free_thing(Thing& t) {
    t.active = 0;
#if !POG_EDITION_SOLO
    t.taken = 0;
#endif
}

// The answer lands in the shared map_probe_ results (tile, cell, index), which the next probe
// overwrites. A caller that needs them later has to copy them first. False means there is no tile
// to judge, and the effects below then give the thing up.
bool probe(int x, int y) {
    map_probe_x = static_cast<std::int16_t>(x);
    map_probe_y = static_cast<std::int16_t>(y);
    return map_probe() != 0;
}
bool probe_foot(const Thing& t) { return probe(t.x + 8, t.y + 15); }

void set_tile(std::int32_t index, std::uint16_t code) {
    // An index outside the stored map is ignored, so callers may pass the probe's index unchecked.
    if (map_index_stored(index)) map_cells[index] = code;
}

// One more use of an invention kind for a team, as a building of the level
// hands it out: only kinds the level allows, and stocks stay below 255.
void give_invention(std::uint8_t team, std::uint8_t kind) {
    // Team 4 stands for no player and has no stock row. The kind is checked against the count
    // before it is used to ask the level.
    if (team >= 4 || kind >= invention_kind_count || !level_settings.invention_enabled(kind)) return;
    auto& stock = invention_stock[team][kind];
    // A stock of 253 still goes up to 254, and from there further gifts change nothing.
    if (stock >= 254) return;
    ++stock;
    // The flag makes the count rise on the first gift of a kind alone, so it stays in step with
    // the number of kinds listed.
    if (!invention_listed[team][kind]) {
        invention_listed[team][kind] = 1;
        ++invention_listed_count[team];
    }
}

}  // namespace

// The tile is passed in, so the caller decides which probe counts. On 0 the thing is untouched and
// the caller goes on with its next test. On 1 it is freed and must not be placed any more.
int hand_drop_splash(std::uint16_t tile, Thing& t) {
    if (!water(tile)) return 0;
    thing_spawn(23, t.x, t.y + 8, 0, 0, 0, 4, 0, -16, 0, 0);
    free_thing(t);
    sfx_play(153, 0, t.x, t.y, 4, nullptr);
    return 1;
}

// Relies on the last probe having been made for this thing, since the cell, the position within it
// and the tile are copied from there. The thing is freed before the feature acts, but its foot
// point and owner are still read from the record.
int hand_drop_feature(Thing& t) {
    if (map_probe_tile < tile_feature_first || map_probe_tile > tile_feature_last) return 0;
    free_thing(t);
    feature_probe.cell_x = map_probe_cell_x;
    feature_probe.cell_y = map_probe_cell_y;
    feature_probe.sub_x = map_probe_sub_x;
    feature_probe.sub_y = map_probe_sub_y;
    feature_probe.tile = map_probe_tile;
    feature_probe.point_x = static_cast<std::int16_t>(t.x + 8);
    feature_probe.point_y = static_cast<std::int16_t>(t.y + 15);
    feature_probe.skip_position_test = 1;
    feature_probe.player = t.owner;
    hand_feature_apply(t.owner);
    return 1;
}

// Returns 0 with the thing intact when there is no building at the foot point, when the building's
// state is not 0, or for an allowed kind 30 on a building other than type 2. In the remaining
// cases the thing is used up. map_building_at leaves its find in building_current, which
// hand_drop_thing45 goes on using after a 0.
int hand_drop_hit_building(Thing& t, std::uint8_t kind) {
    if (map_building_at(static_cast<std::int16_t>(t.x + 8), static_cast<std::int16_t>(t.y + 15)) < 0) return 0;
    Building& b = *building_current;
    if (b.state != 0) return 0;
    if (b.type == 2 && kind != 0xFF) {
        // A kind the level forbids, or a building of owner 4, gives nothing, yet the thing is
        // still freed below.
        if (kind < invention_kind_count && level_settings.invention_enabled(kind) && b.owner != 4) {
            give_invention(b.owner, kind);
            puff_at(t.x, t.y);
            sfx_play(180, 0, t.x, t.y, b.owner, nullptr);
        }
        free_thing(t);
        return 1;
    }
    // This lets hand_drop_thing45 lay its pair at the building's door instead of losing it.
    if (kind == 30 && level_settings.invention_enabled(30)) return 0;
    free_thing(t);
    return 1;
}

// Judges the last probe's tile. Tiles 40 to 93 and 940 to 1279 give a puff, while 360 to 939
// swallow the thing without one: tile 400 is silent, tile 1000 puffs.
int hand_drop_hit_wall(Thing& t) {
    const std::uint16_t tile = map_probe_tile;
    const bool wall = (tile >= 40 && tile <= 93) || (tile >= 360 && tile <= 1279);
    if (!wall) return 0;
    if (tile < 360 || tile > 939) puff_at(t.x, t.y);
    free_thing(t);
    return 1;
}

// Tries the outcomes in a fixed order: water, feature, building, a free step in some direction,
// and last the wall. The first that applies settles the matter, and a critter that can't step
// anywhere is removed.
void hand_drop_critter(Thing& t) {
    t.altitude = 16;
    if (!probe_foot(t)) return free_thing(t);
    // A param beyond the table falls back to variant 0, which keeps the lookup in range.
    const std::size_t variant = t.param < thing_critter_variants.size() ? t.param : 0;
    const ThingCritterVariant& v = thing_critter_variants[variant];
    if (hand_drop_splash(map_probe_tile, t)) {
        // Slot 4 means this variant starts no spawner when it falls into water.
        if (v.water_spawn_slot != 4)
            hand_spawn_area_set(v.water_spawn_slot, map_probe_cell_x, map_probe_cell_y);
        return;
    }
    if (hand_drop_feature(t)) return;
    if (hand_drop_hit_building(t, v.hand_kind)) return;
    // hit_building probed nothing; the foot probe still holds.
    probe_foot(t);
    thing_critter_cell_x = map_probe_cell_x;
    thing_critter_cell_y = map_probe_cell_y;
    // The random start keeps critters from favouring one direction. With first = 3 the order is 3,
    // 0, 1, 2, and all four are tried for state 2 before any is tried for state 4.
    const int first = sim_rand() & 3;
    for (int state : {2, 4}) {
        for (int i = 0; i < 4; ++i) {
            const int dir = (first + i) & 3;
            if (!thing_critter_can_step(static_cast<int>(variant), state, dir)) continue;
            const auto& frames = v.states[static_cast<std::size_t>(state)].frames[static_cast<std::size_t>(dir)];
            // State 2 goes with type 75 and the first frame of the direction, state 4 with type 77
            // and the second.
            t.type = state == 2 ? 75 : 77;
            t.var = static_cast<std::uint8_t>(dir);
            t.heading = static_cast<std::int16_t>(dir);
            t.frame_index = 0;
            t.frame = static_cast<std::int16_t>(v.base_frame + frames[state == 2 ? 0 : 1]);
            return;
        }
    }
    if (hand_drop_hit_wall(t)) return;
    free_thing(t);
}

void hand_drop_crater(int player) {
    // The release point is copied out of the shared probe inputs, which the probes below
    // overwrite.
    const std::int16_t px = map_probe_x, py = map_probe_y;
    if (!thing_spawn(39, px, py, 0, 0, 0, player, 0, -64, 0, 0)) return;
    // The rock is a temporary thing that carries the position through the tests. It is freed on
    // every path from here.
    Thing& rock = *thing_spawned;
    if (!probe(rock.x + 8, rock.y + 8)) return free_thing(rock);
    if (SpecialObject* c = object_find_at(static_cast<std::int16_t>(rock.x + 8), static_cast<std::int16_t>(rock.y + 8),
                                          object_kind_carrier, nullptr)) {
        // A carrier's countdown is used as the pool index of another object, hence the range
        // check. If that object is active and its state is not 0, it starts falling and the rock
        // is spent without touching the ground.
        const std::int32_t m = c->countdown;
        if (m >= 0 && m < object_max && object_pool[m].active && object_pool[m].state != 0) {
            object_start_falling(object_pool[m]);
            return free_thing(rock);
        }
    }
    if (hand_drop_hit_building(rock, 20)) return;
    probe(rock.x + 8, rock.y + 8);
    const std::uint16_t tile = map_probe_tile;
    free_thing(rock);
    if (plain(tile)) {
        set_tile(map_probe_cell_index, hand_tile_crater);
    } else if (water(tile)) {
        thing_spawn(23, rock.x, rock.y + 8, 0, 0, 0, 4, 0, -16, 0, 0);
        sfx_play(153, 0, rock.x, rock.y, 4, nullptr);
    } else {
        puff_at(rock.x, rock.y);
    }
}

// Frees both halves first and then uses the old record as a scratch position. A new pair is laid
// if two plain cells are found, and otherwise a splash or a puff ends it.
void hand_drop_thing45(Thing& t, int player) {
    // Both halves come off the hand; the pair is laid anew where it lands.
    Thing* partner = (t.heading >= 0 && t.heading < thing_capacity) ? &thing_pool[t.heading] : nullptr;
    free_thing(t);
    // The heading is a bare pool index, so the type is checked before the other slot is freed.
    if (partner && (partner->type == 45 || partner->type == 46)) free_thing(*partner);
    if (!probe_foot(t)) return puff_at(t.x, t.y);
    if (map_building_at(static_cast<std::int16_t>(t.x + 8), static_cast<std::int16_t>(t.y + 15)) >= 0 &&
        building_current->state == 0) {
        if (hand_drop_hit_building(t, 30)) return;
        const Building& b = *building_current;
        // Reached when the building did not consume the thing. The position moves to the door
        // offset for the building's type, one cell (16) further down, and has to be probed again
        // because the tile tests below need the new spot.
        t.x = static_cast<std::int16_t>(b.cell_x * 16 + level_graphics_index.door_x[b.type]);
        t.y = static_cast<std::int16_t>(b.cell_y * 16 + level_graphics_index.door_y[b.type] + 16);
        if (player >= 0 && player < 4 && msg_enabled[player]) msg_post(52, 9, static_cast<std::uint8_t>(player));
        if (!probe_foot(t)) return puff_at(t.x, t.y);
    }
    const std::uint16_t tile = map_probe_tile;
    const std::int32_t index = map_probe_cell_index;
    // The pair needs this cell and its right neighbour. The width test stops index + 1 from
    // running into the next row: on a map 128 wide, cell 127 is refused.
    if (plain(tile) && map_probe_cell_x + 1 < static_cast<int>(map_width) && map_index_stored(index + 1) &&
        plain(map_cells[index + 1])) {
        // thing_spawn_mine_pair takes no arguments, so its position, team and player are handed
        // over in these globals.
        thing_blast_x = t.x;
        thing_blast_y = t.y;
        thing_spawn_team = 4;
        thing_spawn_by_player = t.var;
        thing_spawn_mine_pair();
        return;
    }
    if (water(tile)) {
        thing_spawn(23, t.x, t.y + 8, 0, 0, 0, 4, 0, -16, 0, 0);
        sfx_play(153, 0, t.x, t.y, 4, nullptr);
        return;
    }
    puff_at(t.x, t.y);
}

void hand_drop_tile1199(int player) {
    const std::int16_t px = map_probe_x, py = map_probe_y;
    if (!thing_spawn(49, px, py, 0, 0, 0, player, 0, -64, 0, 0)) return;
    Thing& t = *thing_spawned;
    // Probes the top-left corner, not the foot point, while the building test still uses the foot.
    if (!probe(t.x, t.y)) return free_thing(t);
    if (hand_drop_hit_building(t, 11)) return;
    probe(t.x, t.y);
    const std::uint16_t tile = map_probe_tile;
    if (plain(tile)) {
        // thing_become_type50 works on thing_current, so the new thing is put there for the call
        // and the former one is put back for whoever was using it.
        Thing* keep = thing_current;
        thing_current = &t;
        thing_become_type50();
        thing_current = keep;
        return;
    }
    const std::int16_t cx = map_probe_cell_x, cy = map_probe_cell_y;
    if (hand_drop_splash(tile, t)) {
        hand_spawn_area_set(1, cx, cy);
        return;
    }
    if (hand_drop_feature(t)) return;
    free_thing(t);
}

// Works on unit_current, which the caller must have set by a map query. With no unit, or with a
// sub-type beyond 3, nothing happens.
void hand_drop_subtype_effects(int sub_type) {
    UnitRecord* u = unit_current;
    if (!u) return;
    switch (sub_type) {
    case 0:
        unit_enter_healed();
        break;
    case 1: {
        const bool left = (sim_rand() & 1) != 0;
        const int side = left ? -1 : 1;
        const int fx = u->x + 8, fy = u->y + 15;
        bool open = true;
        // Both cells on the chosen side must be open. For a foot at x = 108 the left side probes
        // 92 and 76. A blocked side is not swapped for the other one.
        for (int d : {16, 32}) {
            if (!probe(fx + side * d, fy)) {
                open = false;
                break;
            }
            const std::uint16_t tile = map_probe_tile;
            // Wider than plain(): tiles 94 to 102 count as open here too.
            if (!(tile <= 39 || (tile >= 94 && tile <= 119))) open = false;
        }
        if (!open)
            unit_enter_sidestep_blocked();
        else if (left)
            unit_enter_sidestep_left();
        else
            unit_enter_sidestep_right();
        break;
    }
    case 2:
        unit_land();
        break;
    case 3:
        unit_hops_saved = 4;
        unit_hop_again();
        break;
    default:
        break;
    }
}

void hand_drop_thing22(Thing& t) {
    if (!probe_foot(t)) return free_thing(t);
    if (hand_drop_hit_building(t, 19)) return;
    // The mask keeps the index within four variants, so a var of 5 acts as 1.
    const std::size_t sub = t.var & 3;
    const ThingBonusVariant& v = thing_bonus_variants[sub];
    // Only sub-type 2 records the owner as the unit's causer.
    constexpr std::uint8_t sub_byte[4] = {0, 0, 255, 0};
    // The owner's units are looked for first, then those of team 4. An owner of 4 or more skips
    // the first pass, as the second covers team 4.
    for (int pass = 0; pass < 2; ++pass) {
        map_query_x = static_cast<std::int16_t>(t.x + v.probe_dx);
        map_query_y = static_cast<std::int16_t>(t.y + v.probe_dy);
        map_query_team = pass == 0 ? t.owner : 4;
        if (pass == 0 && t.owner >= 4) continue;
        map_unit_at_point();
        UnitRecord* u = unit_current;
        // Units in states above 3 are passed over, and the bonus may still find one in the second
        // pass.
        if (!u || u->state > 3) continue;
        free_thing(t);
        hand_drop_subtype_effects(static_cast<int>(sub));
        if (sub_byte[sub] != 0) u->causer = t.owner;
        return;
    }
    // No unit was hit, so the bonus lands as a thing. thing_current is lent to the call and
    // restored.
    Thing* keep = thing_current;
    thing_current = &t;
    thing_bonus_land();
    thing_current = keep;
}

void hand_drop_thing65(Thing& t) {
    // The building test comes before the probe, so the tile read below is the one at the foot
    // point.
    if (hand_drop_hit_building(t, 35)) return;
    if (!probe_foot(t)) return free_thing(t);
    const std::uint16_t tile = map_probe_tile;
    if (plain(tile)) {
        // On plain ground the same record lives on as type 68, starting at the first frame of that
        // type's list.
        t.type = 68;
        t.frame = thing_list_of(68).data[0];
        t.frame_index = 0;
        t.var = 1;
        t.altitude = -1;
        return;
    }
    if (hand_drop_splash(tile, t)) return;
    if (hand_drop_feature(t)) return;
    free_thing(t);
}

// Anywhere but on water the thing stays as it lies, since the splash result decides nothing
// further.
void hand_drop_thing83(Thing& t) {
    if (!probe_foot(t)) return free_thing(t);
    hand_drop_splash(map_probe_tile, t);
}

void hand_drop_thing86(Thing& t) {
    if (!probe(t.x, t.y)) return free_thing(t);
    const std::uint16_t tile = map_probe_tile;
    if (plain(tile)) {
        // The position is copied because the new thing may be given the slot just freed.
        const std::int16_t x = t.x, y = t.y;
        free_thing(t);
        thing_spawn(86, x, y, thing_piece_frames[0], 0, 0, 4, 0, 16, 0, 0);
        return;
    }
    const std::int16_t cx = map_probe_cell_x, cy = map_probe_cell_y;
    if (hand_drop_splash(tile, t)) {
        hand_spawn_area_set(2, cx, cy);
        return;
    }
    if (hand_drop_feature(t)) return;
    puff_at(t.x, t.y);
    free_thing(t);
}

// There is no resting place for this kind: it splashes, or it puffs and is freed. The count rises
// only when a building in state 0 stands at the foot point, which is read from the freed record.
void hand_drop_thing88(Thing& t) {
    if (!probe(t.x, t.y)) return free_thing(t);
    if (hand_drop_splash(map_probe_tile, t)) return;
    puff_at(t.x, t.y);
    free_thing(t);
    if (map_building_at(static_cast<std::int16_t>(t.x + 8), static_cast<std::int16_t>(t.y + 15)) >= 0 &&
        building_current->state == 0)
        ++thing_count_leapers;
}

void hand_feature_apply(std::uint8_t owner) { feature_apply(owner); }

// The spawner's area: the 5 x 5 cells from one cell up-left of the cell, for
// a run of 125 steps.
void hand_spawn_area_set(int slot, std::int16_t cell_x, std::int16_t cell_y) {
    // Both corners belong to the area: cell (10, 20) gives columns 9 to 13 and rows 19 to 23.
    spawn_area_start(slot, static_cast<std::int16_t>(cell_x - 1), static_cast<std::int16_t>(cell_y - 1),
                     static_cast<std::int16_t>(cell_x + 3), static_cast<std::int16_t>(cell_y + 3), 125);
}
