// The level order "WNETCONV": any bytes either load, leaving only levels
// below 200, world ends (200) and gaps (255), and then every walk across the
// map stays on the map; or are refused and leave the order as it was.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "interface/front_map.h"
#include "interface/progress.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    front_level_order.fill(front_entry_end);
    if (!front_level_order_read(std::span<const std::uint8_t>(data, size))) {
        for (const auto e : front_level_order)
            if (e != front_entry_end) std::abort();
        return 0;
    }
    for (const auto e : front_level_order)
        if (e > front_entry_end && e != front_entry_gap) std::abort();
    // Open the levels the first bytes name, then walk the map both ways.
    for (auto& row : progress_table) row.state = progress_locked;
    for (std::size_t i = 0; i < size && i < 8; ++i)
        if (data[i] < progress_levels) progress_table[data[i]].state = progress_open;
    front_level_first_playable();
    for (int i = 0; i < 130; ++i) {
        if (i % 3 == 2 ? !front_level_prev() : !front_level_next()) continue;
        if (front_world < 0 || front_world >= front_worlds || front_slot < 0 || front_slot >= front_world_slots)
            std::abort();
    }
    front_level_commit();
    return 0;
}
