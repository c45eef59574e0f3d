#include "interface/front.h"

std::uint8_t front_loaded = 0;
