// Front-end state shared with the display.
#pragma once

#include <cstdint>

// 1 while the front-end resources are loaded.
extern std::uint8_t front_loaded;
