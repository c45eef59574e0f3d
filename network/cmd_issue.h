// The per-turn command issuers: building snapshots, view and results rows.
#pragma once

void cmd_occupancy_send();
void cmd_muster_send();
void cmd_issue_view();
void cmd_issue_results_row();

#include <array>
#include <cstdint>

// Who holds the pause (a quit prompt holds it too); 4 = nobody.
extern std::uint8_t cmd_pause_holder;
// The quit prompt (kind 33): opened with (1, 0) by Esc, answered (0, 1) by 'y'
// and (0, 0) by 'n'.
void cmd_issue_quit_prompt(std::uint8_t prompt_open, std::uint8_t leaves);
// A pause (1) or resume (0) request (kind 32).
void cmd_issue_pause(std::uint8_t pause);
// A new turn period for every machine (kind 17), 16..4096 ticks; others are
// not sent.
void cmd_issue_turn_period(std::int16_t period);
// The period the TURN_PERIOD setting asks for, 0 when unset or out of range.
std::int16_t cmd_turn_period_setting();

// ---- building screen and muster panel snapshots

struct Building;

// The copy of an open building screen's counts that travels as kind 10.
struct BuildingSnapshot {
    std::int16_t cell_x;  // -1, -1: free
    std::int16_t cell_y;
    std::uint8_t occupants[4];
    std::uint8_t leaving[4];
    std::uint8_t pending[4];
    std::uint8_t target_type;
};
// The copy of an open muster panel's counts that travels as kind 14.
struct MusterSnapshot {
    std::int16_t cell_x;  // -1, -1: free
    std::int16_t cell_y;
    std::uint8_t occupants[4];
    std::uint8_t send_queue[4];
    std::uint8_t throw_queue[4];
};

constexpr int cmd_snapshot_count = 16;
extern std::array<BuildingSnapshot, cmd_snapshot_count> cmd_occupancy_snapshots;
extern std::array<MusterSnapshot, cmd_snapshot_count> cmd_muster_snapshots;
// Per player, the entry the player's building screen edits.
extern std::array<BuildingSnapshot*, 4> bscreen_snapshot;
// Per player, the entry the player's exit panel edits.
extern std::array<MusterSnapshot*, 4> exitpanel_snapshot;
// Level set-up: every entry free.
void cmd_snapshots_reset();

// When a screen opens on the building: its entry (a free one taken), filled
// with the building's counts; null when all are in use.
BuildingSnapshot* cmd_occupancy_track(const Building* b);
MusterSnapshot* cmd_muster_track(const Building* b);

// The orders that merge into an equal queued one: a building's births (kind
// 13), a send-out of one occupant of the class (15), creatures entering a
// building (29) and a hit (30, added or, with replace, set). Each queues a
// new record only when none is found; 1 when the order is queued or merged.
std::uint8_t cmd_merge_building_output(std::int16_t x, std::int16_t y, std::uint8_t count);
std::uint8_t cmd_merge_send_out(std::int16_t x, std::int16_t y, std::uint8_t unit_class);
std::uint8_t cmd_merge_enter_building(std::int16_t cell_x, std::int16_t cell_y, std::uint8_t team,
                                      std::uint8_t unit_class, std::int16_t count);
std::uint8_t cmd_merge_building_hit(std::int16_t cell_x, std::int16_t cell_y, std::uint16_t damage,
                                    std::uint8_t causer, std::uint8_t heavy, bool replace);

// The local entry tracking the building (own or nobody's), or null.
BuildingSnapshot* cmd_occupancy_find(const Building* b);
// Copies the building's counts into its entry, when one tracks it.
void cmd_occupancy_refresh(const Building* b);
MusterSnapshot* cmd_muster_find(const Building* b);
void cmd_muster_refresh(const Building* b);
