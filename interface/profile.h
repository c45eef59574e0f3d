// Player profiles: the names kept in the players file and the current one.
#pragma once

#include <array>

struct PlayerProfile {
    std::array<char, 13> name;  // at most 12 characters, zero-terminated; empty = no name
};

// A copy of the current player's row; no name until a player is chosen.
extern PlayerProfile profile_current;
