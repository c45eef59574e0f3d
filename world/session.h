// Session and level flow state.
#pragma once

#include <cstdint>

// 1 from level start to level end.
extern std::uint8_t session_in_level;
