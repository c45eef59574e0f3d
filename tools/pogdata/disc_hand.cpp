#include "tools/pogdata/disc_hand.h"

void disc_hand_open_tools(LevelSettings& s) {
    for (int t = 0; t < level_tool_count; ++t) s.put_u32(lsd::tool_thresholds + 4 * t, 0);
}
