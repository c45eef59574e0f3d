#include "interface/progress.h"

namespace {

std::array<LevelProgress, progress_levels> progress_empty() {
    std::array<LevelProgress, progress_levels> t{};
    for (LevelProgress& row : t) {
        row.state = 10;
        for (auto& player : row.inventions) player.fill(0xFF);
    }
    return t;
}

}  // namespace

std::array<LevelProgress, progress_levels> progress_table = progress_empty();
