// The level loader's decoders (level file, settings, graphics index, map) on
// arbitrary bytes and on patched copies of a good level, so that the fuzzer
// reaches the checks past the file sizes.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/pool.h"
#include "tools/pogdata/disc_buildings.h"
#include "tools/pogdata/disc_level.h"
#include "world/level.h"

namespace {

struct Base {
    std::vector<std::uint8_t> files[4];
    std::vector<std::uint8_t> yard[4];
    Base() {
        // A few rows are enough for the decoders (start blocks and buildings).
        pool_init(pool_session_size, 16);
        const DiscLevel L = disc_make_level(1, 1, 3, 40, 30);
        files[0] = disc_level_file(L);
        files[1] = disc_level_settings(L);
        files[2] = disc_graphics_index(1);
        files[3] = disc_level_map(L);
        // The builders' yard: buildings of the grown types and structures.
        const DiscLevel Y = disc_yard_level(6);
        yard[0] = disc_level_file(Y);
        yard[1] = disc_level_settings(Y);
        yard[2] = disc_graphics_index(Y.graphics_set);
        yard[3] = disc_level_map(Y);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Base base;
    std::vector<std::uint8_t> files[4] = {base.files[0], base.files[1], base.files[2], base.files[3]};
    if (size > 0 && (data[0] & 32))
        for (int i = 0; i < 4; ++i) files[i] = base.yard[i];
    if (size > 0) {
        const std::uint8_t mode = data[0];
        std::vector<std::uint8_t>& f = files[mode & 3];
        if (mode & 4) {
            f.assign(data + 1, data + size);
        } else {
            for (std::size_t i = 1; i + 2 < size; i += 3) {
                if (f.empty()) break;
                const std::size_t at = (std::size_t{data[i]} | std::size_t{data[i + 1]} << 8) % f.size();
                f[at] = data[i + 2];
            }
            if (mode & 8) f.pop_back();
            if (mode & 16) f.push_back(mode);
        }
    }
    const std::uint32_t blocks = pool_blocks_in_use();
    LevelCheck check;
    LevelFile level{};
    const bool level_ok = level_file_decode(files[0], "LEVEL001", level, check);
    LevelSettings settings{};
    const bool settings_ok = level_settings_decode(files[1], "LSD001", settings, check);
    LevelGraphicsIndex gfx{};
    level_gfx_decode(files[2], "LEV1GFXI", gfx, check);
    if (level_ok) {
        if (settings_ok) level_check_together(level, "LEVEL001", settings, check);
        level_map_check(files[3], "MAP001", level.map_width, level.map_height, check);
        // Every row handed back lies inside its block and passed its checks.
        for (int p = 0; p < level.player_count; ++p)
            for (int i = 0; i < level.blocks[p].count; ++i)
                if (level.blocks[p].rows[i].state > 50 || level.blocks[p].rows[i].team != p) __builtin_trap();
        for (int i = 0; i < level.building_count; ++i)
            if (level.buildings[i].cell_x + level.buildings[i].width > level.map_width) __builtin_trap();
        level_file_release(level);
    }
    if (pool_blocks_in_use() != blocks) __builtin_trap();
    return 0;
}
