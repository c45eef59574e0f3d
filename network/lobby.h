// Network session set-up: before the main window opens, the players find each
// other and agree on the player table.
#pragma once

#include <array>
#include <cstdint>

// The application's identifier in the session description, the same in every
// network edition.
extern const std::array<std::uint8_t, 16> net_application_id;

// The name under which a host may start a session alone.
extern const char* const lobby_alone_name;

extern std::uint32_t lobby_session_id;
extern std::array<char, 17> lobby_name_buffer;
extern std::int32_t lobby_player_count;
extern std::array<std::uint8_t, 4> lobby_waiting;
extern std::int32_t lobby_cancelled;
extern std::int32_t lobby_back_to_sessions;
extern std::int32_t lobby_allow_alone;
extern std::uint8_t lobby_sync_done;

// 1 when the session tables are complete and the game starts; 0 ends the
// program.
int lobby_run(const std::array<std::uint8_t, 16>& application, const char* long_name, const char* short_name);
// Destroys this machine's player, if one was created.
void lobby_destroy_player();
// Host: sends the player table to every player that has not acknowledged it.
void lobby_send_player_table();
// The smallest id among the active players, 0 if none.
std::uint32_t lobby_lowest_active_id();
// The id of the session's host as the set-up knows it (the smallest id).
std::uint32_t lobby_session_host_id();
// Players deleted while the session was being set up.
void lobby_note_player_left(std::uint32_t id);
bool lobby_player_left(std::uint32_t id);

// The dialogs; each shows its dialog modally.
int lobby_connection_dialog();
int lobby_session_dialog();
int lobby_session_name_dialog();
int lobby_player_name_dialog();
int lobby_players_dialog();
int lobby_sync_dialog();
