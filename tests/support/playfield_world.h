// The play field's surroundings for the pointer's tests, on top of an
// IssueWorld: an empty order list, the hand at rest, team 0 present at turn
// period 4, the panel docked at the bottom of a 640 x 480 view with the
// given tool, a feature array of 8, an object pool of 4 and every team's
// invention slots empty. set_up installs it (again, when a test starts over);
// the destructor takes it away.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "creatures/research.h"
#include "interface/control.h"
#include "interface/hand.h"
#include "interface/panel.h"
#include "network/cmd.h"
#include "network/turn.h"
#include "things/object.h"
#include "world/feature.h"
#include "world/frame.h"
#include "world/level.h"
#include "world/session.h"
#include "world/tick.h"

class PlayfieldWorld {
public:
    PlayfieldWorld() = default;
    void set_up(std::uint8_t tool) {
        installed_ = true;
        cmd_list_clear(cmd_outgoing.data(), 1);
        cmd_outgoing_next = cmd_next_free(cmd_outgoing);
        cmd_snapshots_reset();
        hand_reset();
        turn_period = 4;
        game_tick_count = 6;
        game_input_enabled = 1;
        level_player_present.fill(0);
        level_player_present[0] = 1;
        // No invention waits for its target or its carrier.
        invention_pending_31.fill(0);
        invention_pending_36_38.fill(0);
        for (int i = 0; i < 4; ++i) saved_docks_[static_cast<std::size_t>(i)] = panel_dock_rects[i];
        panel_dock_rects[0] = {0, 0, 640, 32};
        panel_dock_rects[1] = {608, 0, 32, 400};
        panel_dock_rects[2] = {0, 400, 640, 32};
        panel_dock_rects[3] = {0, 0, 32, 400};
        PlayerControl& c = *control_current;
        c.panel_side = 2;
        c.tool = tool;
        c.selected_slot = 6;
        c.view_w = 640;
        c.view_h = 480;
        c.order_end_x = -1;
        features.assign(9, MapFeature{});
        for (MapFeature& f : features) f.cell_x = level_free_marker;
        feature_array = features.data();
        feature_capacity = 8;
        objects.assign(5, SpecialObject{});
        for (SpecialObject& o : objects) o.x = level_free_marker;
        object_pool = objects.data();
        object_max = 4;
        object_owned.fill(nullptr);
        for (std::size_t t = 0; t < 4; ++t) {
            for (InventionSlot& s : slots[t]) s = InventionSlot{}, s.kind = invention_kind_none;
            invention_slot_lists[t] = slots[t].data();
        }
    }
    ~PlayfieldWorld() {
        if (!installed_) return;
        cmd_list_clear(cmd_outgoing.data(), 1);
        cmd_outgoing_next = cmd_next_free(cmd_outgoing);
        cmd_snapshots_reset();
        turn_period = 1;
        game_tick_count = 0;
        level_player_present.fill(0);
        for (int i = 0; i < 4; ++i) panel_dock_rects[i] = saved_docks_[static_cast<std::size_t>(i)];
        feature_array = nullptr;
        feature_capacity = 0;
        object_pool = nullptr;
        object_max = 0;
        invention_slot_lists.fill(nullptr);
    }
    PlayfieldWorld(const PlayfieldWorld&) = delete;
    PlayfieldWorld& operator=(const PlayfieldWorld&) = delete;

    std::vector<MapFeature> features;
    std::vector<SpecialObject> objects;
    std::array<std::array<InventionSlot, invention_slot_count + 1>, 4> slots{};

private:
    std::array<PanelDock, 4> saved_docks_{};
    bool installed_ = false;
};
