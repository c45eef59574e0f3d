#include "interface/bscreen.h"

std::array<Building*, 4> bscreen_building{};

// The screen's tokens come with the building screen itself.
void bscreen_token_add(std::uint8_t, std::uint8_t) {}
