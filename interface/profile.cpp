#include "interface/profile.h"

PlayerProfile profile_current{};
