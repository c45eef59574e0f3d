// Network session set-up: before the main window opens, the players find each
// other and agree on the player table.
#pragma once

#include <array>
#include <cstdint>

// The application's identifier in the session description, the same in every
// network edition.
extern const std::array<std::uint8_t, 16> net_application_id;

// 1 when the session tables are complete and the game starts; 0 ends the
// program.
int lobby_run(const std::array<std::uint8_t, 16>& application, const char* long_name, const char* short_name);
