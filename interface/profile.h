// Player profiles: the six rows of the players file "PLAYERS.PGL" (246 bytes,
// six rows of 41) in the save folder, the current player and the name entry
// of the player-selection screen.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/bytes.h"

struct PlayerProfile {
    std::array<char, 13> name;            // at most 12 characters, zero-terminated; empty = no name
    std::array<std::uint8_t, 3> unused;   // zero
    std::array<std::uint8_t, 8> reserved; // zero
    std::array<char, 16> progress_name;   // "GLI" + the slot digit, zero-terminated
    std::uint8_t free_flag;               // 1 free slot, 0 in use
};

constexpr int profile_slots = 6;
constexpr std::size_t profile_row_size = 41;
constexpr std::size_t profile_file_size = profile_row_size * profile_slots;  // 246

// The six rows, slot 0 first (loaded by profile_load_players).
extern std::array<PlayerProfile, profile_slots> profile_table;
// A copy of the current player's row; no name until a player is chosen.
extern PlayerProfile profile_current;
// The selected row, -1 for none.
extern int front_profile_index;
// 1 while a name is being typed; the text typed and the edit position.
extern std::uint8_t front_name_entry;
extern char front_name_buffer[13];
extern std::int32_t front_name_pos;

// The name that gives a new profile every level completed (the setting
// POGGLETS_ALL_OPEN_NAME, by default "q738265047Tm").
const char* profile_all_open_name();

void profile_read_row(ByteReader& r, PlayerProfile& row);
void profile_write_row(ByteWriter& w, const PlayerProfile& row);
// Checks and reads a whole players file: exactly 246 bytes, free flags 0 or
// 1, every progress name "GLI" + its own slot digit. Names are cut at 12
// characters. On failure the table is left as it was and *error says why.
bool profile_parse(std::span<const std::uint8_t> bytes, std::array<PlayerProfile, profile_slots>& table,
                   std::string* error);
std::vector<std::uint8_t> profile_serialize(const std::array<PlayerProfile, profile_slots>& table);
// The row of a free slot.
PlayerProfile profile_default_row(int slot);

// Reads the players file; when it is missing or damaged (with a message
// then) six free rows are made, each slot gets a default progress file, and
// the players file is written.
void profile_load_players();
// Writes profile_table as PLAYERS.PGL.
void profile_save_players();
// The name entry, run every frame while front_name_entry is 1: applies the
// typed keys; Enter with a name makes the selected row that player's (with a
// new progress file) and the current profile; Enter on an empty name cancels.
void profile_create();
// Frees a slot: its name emptied, the players file rewritten. Its progress
// file stays until the slot is used again.
void profile_delete(int slot);
