// The executors of the orders: one per command kind, run on every machine in
// the turn's order. Each checks its record and calls the shared effect.
#pragma once

#include <array>
#include <cstdint>

struct Command;

// Per player, the muster panel the player has open (cell -1, -1 while closed).
extern std::array<std::uint8_t, 4> cmd_muster_open;
extern std::array<std::int16_t, 4> cmd_muster_cell_x;
extern std::array<std::int16_t, 4> cmd_muster_cell_y;
// The row of counts each player last reported (kind 22).
extern std::array<std::array<std::uint16_t, 4>, 4> cmd_results_table;
// A player's overview flag kept while the player steers an object.
extern std::array<std::uint8_t, 4> cmd_object_overview_saved;
// Records refused by their checks since level start.
extern std::uint32_t cmd_refused_count;

// Fills cmd_executors and clears the executors' per-player records.
void cmd_executors_install();

// The executors by name.
void cmd_exec_send_nearest_unit(Command& c);
void cmd_exec_hand(Command& c);
void cmd_exec_hand_tool(Command& c);
void cmd_exec_hand_tool_kind(Command& c);
void cmd_exec_lure_flag(Command& c);
void cmd_exec_terrain(Command& c);
void cmd_exec_give_class(Command& c);
void cmd_exec_order(Command& c);
void cmd_exec_order_target(Command& c);
void cmd_exec_building_occupancy(Command& c);
void cmd_exec_building_screen(Command& c);
void cmd_exec_nothing(Command& c);
void cmd_exec_building_add(Command& c);
void cmd_exec_muster_counts(Command& c);
void cmd_exec_send_out(Command& c);
void cmd_exec_throw_out(Command& c);
void cmd_exec_turn_period(Command& c);
void cmd_exec_blast(Command& c);
void cmd_exec_muster_panel(Command& c);
void cmd_exec_results_row(Command& c);
void cmd_exec_link_teleport(Command& c);
void cmd_exec_link_launcher(Command& c);
void cmd_exec_take_object(Command& c);
void cmd_exec_leave_object(Command& c);
void cmd_exec_steer(Command& c);
void cmd_exec_bomb(Command& c);
void cmd_exec_unit_enters_building(Command& c);
void cmd_exec_building_hit(Command& c);
void cmd_exec_chat_chunk(Command& c);
void cmd_exec_pause(Command& c);
void cmd_exec_quit_prompt(Command& c);
void cmd_exec_view(Command& c);
// A player who left or vanished: a pause or prompt the player held ends.
void cmd_player_gone(std::uint8_t player);
