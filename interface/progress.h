// Level progress: per level, its state and what it grants at its start.
#pragma once

#include <array>
#include <cstdint>

struct LevelProgress {
    std::uint8_t state;                                                 // 10 locked .. 40 open
    std::array<std::array<std::uint8_t, 4>, 4> extra_units;             // [player][class]
    std::array<std::array<std::uint8_t, 6>, 4> inventions;              // [player][6], 0xFF none
    std::array<std::uint8_t, 4> extra_class0;                           // [player]
};

constexpr int progress_levels = 200;

// The rows of the progress file in use, row n for level number n. Until a
// progress file is read every level grants nothing.
extern std::array<LevelProgress, progress_levels> progress_table;
