// The players file and the progress files: any bytes either load, with every
// name terminated, every free flag 0 or 1, every progress name the slot's own
// and every state and carried invention known, or are refused with a reason
// and leave the tables as they were. What loads is written back unchanged
// (names past their terminator aside).
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>

#include "creatures/research.h"
#include "interface/profile.h"
#include "interface/progress.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);

    std::array<PlayerProfile, profile_slots> players{};
    std::string why;
    if (profile_parse(bytes, players, &why)) {
        if (size != profile_file_size) std::abort();
        for (int s = 0; s < profile_slots; ++s) {
            const PlayerProfile& p = players[static_cast<std::size_t>(s)];
            if (std::memchr(p.name.data(), 0, p.name.size()) == nullptr) std::abort();
            if (p.free_flag > 1) std::abort();
            if (p.progress_name[0] != 'G' || p.progress_name[3] != '0' + s || p.progress_name[4] != 0) std::abort();
        }
        const std::vector<std::uint8_t> back = profile_serialize(players);
        if (back.size() != size) std::abort();
    } else if (why.empty()) {
        std::abort();
    }

    std::array<LevelProgress, progress_levels> rows{};
    rows[0].state = 77;  // a refused file leaves this as it is
    why.clear();
    if (progress_parse(bytes, rows, &why)) {
        if (size != progress_file_size) std::abort();
        for (const LevelProgress& row : rows) {
            if (row.state != 10 && row.state != 20 && row.state != 21 && row.state != 30 && row.state != 31 &&
                row.state != 40)
                std::abort();
            for (const auto& p : row.inventions)
                for (const auto k : p)
                    if (k != invention_kind_none && k >= invention_kind_count) std::abort();
        }
        const std::vector<std::uint8_t> back = progress_serialize(rows);
        if (back.size() != size || std::memcmp(back.data(), data, size) != 0) std::abort();
    } else if (why.empty() || rows[0].state != 77) {
        std::abort();
    }
    return 0;
}
