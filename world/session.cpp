#include "world/session.h"

std::uint8_t session_in_level = 0;
