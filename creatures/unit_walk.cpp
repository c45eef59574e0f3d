#include "creatures/unit_walk.h"

#include "creatures/unit.h"

void unit_turn_right() {
    if (unit_current) unit_current->facing = static_cast<std::uint8_t>((unit_current->facing + 1) % 4);
}
