/*
 * Owns the cells and row offsets of a test map and points the map globals at them until
 * destruction, so only one map can be installed at a time.
 */
#include "support/test_map.h"

#include "world/map.h"

TestMap::TestMap(int width, int height, std::uint16_t code)
    : width_(width),
      height_(height),
      cells_(static_cast<std::size_t>((height + map_slack_rows) * width), 0),
      offsets_(static_cast<std::size_t>(height + map_slack_rows)) {
    // The slack rows get offsets too, although map_height leaves them out. Their cells stay 0,
    // because fill stops at width x height.
    for (int y = 0; y < height + map_slack_rows; ++y) offsets_[static_cast<std::size_t>(y)] = y * width;
    map_cells = cells_.data();
    map_row_offsets = offsets_.data();
    map_width = static_cast<std::uint16_t>(width);
    map_height = static_cast<std::uint16_t>(height);
    map_width_px = static_cast<std::uint16_t>(width * 16);
    map_height_px = static_cast<std::uint16_t>(height * 16);
    map_cell_count = static_cast<std::uint32_t>(width * height);
    fill(code);
}

TestMap::~TestMap() {
    map_cells = nullptr;
    map_row_offsets = nullptr;
    map_width = map_height = map_width_px = map_height_px = 0;
    map_cell_count = 0;
}

std::uint16_t& TestMap::at(int x, int y) { return cells_.at(static_cast<std::size_t>(index(x, y))); }

void TestMap::fill(std::uint16_t code) {
    for (int i = 0; i < width_ * height_; ++i) cells_[static_cast<std::size_t>(i)] = code;
}
