// The lockstep turn engine: the sending and completing of turns, and the
// frames that carry a simulation step.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "network/cmd.h"

struct UnitRecord;
struct SpecialObject;
struct Building;

extern std::int16_t turn_period;       // ticks per turn; 1
extern std::uint32_t turn_number;      // next turn this machine sends
extern std::uint32_t turn_awaited;     // turn being completed
extern std::uint8_t turn_waiting;      // 1 from the send until the turn has run
extern std::int8_t sim_frame_count;    // frames since the last step; -1 after a send
extern std::int8_t sim_wait_count;
extern std::uint8_t sim_wait_beat;     // 0xFF on waiting passes with an animation beat

constexpr int turn_slot_count = 4;
constexpr int turn_buffer_records = turn_slot_count * cmd_list_records;

// The turn buffer (68 records, one slot of 17 per player), in the pool from
// turn_init to turn_free; null outside a level.
extern Command* turn_buffer;
extern std::array<Command*, 4> turn_slots;
extern std::array<std::uint32_t, 4> turn_last_received;
extern std::array<std::uint8_t, 4> turn_missing;
extern std::array<std::uint8_t, 4> turn_priority;
extern std::int16_t turn_min_delay;
extern std::uint32_t turn_last_send_time;

// Level set-up and teardown.
void turn_init();
void turn_free();
// Back to the first turn (the start-of-level synchronisation).
void turn_reset_counters();

// Sends the local turn (at a turn boundary).
void turn_send();
// Completes the awaited turn, then decides whether this frame carries a step.
void turn_complete();
// True when every active player's list for the awaited turn is in.
bool net_check_turn_arrivals();
void turn_sort(Command* buffer);
int turn_compare(const Command& a, const Command& b);
void turn_execute(Command* buffer);
// Per-turn timers of the building screens (issued before each send).
void turn_building_timers();

// A received, checked turn list of player s (records before the end record).
void turn_take_message(std::uint32_t s, std::uint32_t turn, std::uint32_t key, bool keyed, const Command* records,
                       int count);
// Player p has left: the others are told which of its lists this machine holds.
void turn_player_left(std::uint32_t p);
// A received report of the lists of a player who left (message type 8).
void turn_take_relay();

// Called after every executed turn with the turn number and the executed
// records (tests, and the turn log setting).
extern std::function<void(std::uint32_t turn, const Command* records, int count)> turn_executed_hook;
// Called at every turn boundary before the local list goes out, while the
// list still takes orders (test drivers that issue orders of their own).
extern std::function<void()> turn_issue_hook;

// The lookups of the executors.
Command* cmd_find_kind(std::uint8_t kind, Command* list);
Command* cmd_find_queued_role(std::uint8_t role, Command* list);
UnitRecord* cmd_find_unit(std::uint16_t serial, std::uint8_t team);
SpecialObject* cmd_find_special_object(std::uint32_t key);
Building* cmd_find_building_at(std::int16_t x, std::int16_t y, std::uint8_t owner);
