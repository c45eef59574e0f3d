// A small world for the tools' clicks and the units' map actions: a map of
// plain ground, team arrays, buildings, a thing pool and the local player's
// control row, all installed into the globals for the fixture's lifetime.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "creatures/building.h"
#include "creatures/unit.h"
#include "interface/advisor.h"
#include "interface/control.h"
#include "interface/pointer.h"
#include "support/test_map.h"
#include "things/thing.h"
#include "world/level.h"
#include "world/map.h"
#include "world/stats.h"

// The object owns the records and the globals only point into them, so two worlds must not live at
// once: the second would take over the globals, and the first to go would clear them.
class IssueWorld {
public:
    IssueWorld(int width, int height) : map(width, height) {
        level_player_count = 2;
        unit_capacity = 8;
        for (int t = 0; t < 4; ++t) {
            // One record more than the capacity, marked free like the rest, so a scan that stops
            // at a free record finds an end even with all eight in use. Buildings and things get
            // the same spare record.
            teams_[t].assign(9, UnitRecord{});
            for (UnitRecord& u : teams_[t]) u.x = level_free_marker;
            unit_arrays[static_cast<std::size_t>(t)] = teams_[t].data();
        }
        buildings_.assign(5, Building{});
        for (Building& b : buildings_) b.cell_x = level_free_marker;
        building_array = buildings_.data();
        level_building_capacity = 4;
        things_.assign(9, Thing{});
        for (Thing& t : things_) t.x = level_free_marker;
        thing_pool = things_.data();
        thing_capacity = 8;
        // This discards earlier settings, so a test sets its costs after building the world.
        level_settings = LevelSettings{};
        level_graphics_index.overlay_w.fill(0);
        control_local_player = 0;
        control_cur_player = 0;
        control_table[0] = PlayerControl{};
        control_current = &control_table[0];
        pointer_hits = PointerContext{};
        terrain_tool_request = TerrainToolRequest{};
        // No map cell has the coordinate -1, so the first click cannot look like a repeat of the
        // last cell.
        terrain_tool_request.last_x = -1;
        terrain_tool_request.last_y = -1;
        for (int p = 0; p < 4; ++p) {
            msg_enabled[p] = 0;
            msg_text[p] = 0;
            msg_timer[p] = 0;
            advisor_gesture[p] = 0;
        }
        stats_energy.fill(100000);
        unit_current = nullptr;
        unit_dying = 0;
    }
    // The globals are cleared before the member vectors are freed, so none is left pointing at
    // released memory.
    ~IssueWorld() {
        unit_arrays.fill(nullptr);
        building_array = nullptr;
        thing_pool = nullptr;
        thing_capacity = 0;
        unit_current = nullptr;
        building_current = nullptr;
        level_player_count = 0;
        unit_capacity = 0;
        level_building_capacity = 0;
        unit_dying = 0;
        stats_energy.fill(0);
        pointer_hits = PointerContext{};
        for (int p = 0; p < 4; ++p) msg_enabled[p] = 0;
    }
    // A copy would clear the globals on its destruction while the first world still used them.
    IssueWorld(const IssueWorld&) = delete;
    IssueWorld& operator=(const IssueWorld&) = delete;

    // The local pointer at map pixel (x, y) with the buttons given (bit 0
    // left, bit 1 right), classified as the pointer code does.
    void point(std::int16_t x, std::int16_t y, std::uint16_t buttons) {
        control_current->map_x = x;
        control_current->map_y = y;
        control_current->buttons = buttons;
        // The whole value is compared, not one bit: with both buttons down (3) all three flags are
        // false.
        pointer_hits.left_only = buttons == 1;
        pointer_hits.right_only = buttons == 2;
        pointer_hits.no_button = buttons == 0;
    }
    // Takes the first free record and has no bound of its own, so the team must have one left;
    // keep to eight units. The reference stays valid for the world's lifetime because the vectors
    // never grow.
    UnitRecord& add_unit(int team, std::int16_t x, std::int16_t y, std::uint8_t cls, std::uint16_t serial = 0) {
        auto& v = teams_[team];
        std::size_t i = 0;
        while (v[i].x != level_free_marker) ++i;
        v[i] = UnitRecord{};
        v[i].x = x;
        v[i].y = y;
        v[i].team = static_cast<std::uint8_t>(team);
        v[i].class_byte = static_cast<std::uint8_t>(0x40 | cls);
        v[i].serial = serial;
        return v[i];
    }
    // Position is in cells here, while add_unit takes pixels. Keep to four buildings, so the fifth
    // record remains the end mark.
    Building& add_building(std::int16_t cx, std::int16_t cy, std::uint8_t owner, std::uint8_t state) {
        std::size_t i = 0;
        while (buildings_[i].cell_x != level_free_marker) ++i;
        buildings_[i] = Building{};
        buildings_[i].cell_x = cx;
        buildings_[i].cell_y = cy;
        buildings_[i].width = 3;
        buildings_[i].height = 3;
        buildings_[i].owner = owner;
        buildings_[i].state = state;
        return buildings_[i];
    }
    const std::vector<Thing>& things() const { return things_; }

    TestMap map;

private:
    std::array<std::vector<UnitRecord>, 4> teams_;
    std::vector<Building> buildings_;
    std::vector<Thing> things_;
};
