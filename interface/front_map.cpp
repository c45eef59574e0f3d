#include "interface/front_map.h"

std::array<std::uint8_t, front_level_order_size> front_level_order = [] {
    std::array<std::uint8_t, front_level_order_size> order{};
    order.fill(front_entry_end);
    return order;
}();
