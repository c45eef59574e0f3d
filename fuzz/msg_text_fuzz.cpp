// The message texts and the tile hints: any bytes either restore to a table
// whose every text ends inside its row, or are refused with a reason. Every
// text of such a table takes the challenge screens' numbers (at its column,
// as a time, after it) without leaving the scratch row, and the briefing's
// objective lines join within their buffer. The same bytes read as a
// tile-hint table keep only rows that name a text of the table.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "interface/msg.h"
#include "interface/msg_text.h"
#include "world/level.h"
#include "world/score.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> file(data, data + size);
    std::uint32_t rows = 0;
    if (msg_text_table_restore(file, &rows)) {
        if (rows != 0) std::abort();
        rows = 0;
    } else {
        if (rows * msg_row_size != size) std::abort();
        session_text_table = file.data();
        session_text_rows = rows;
        const int last = static_cast<int>(rows);
        for (int id = -1; id <= last && id < 600; ++id) {
            if (std::strlen(msg_text_of(id)) > msg_row_size - 3) std::abort();
            const int value = id * 7919 - 40000;
            for (const char* t : {msg_text_number_inside(id, value), msg_text_time(id, value & 0xFFFF),
                                  msg_text_number_after(id, value)})
                if (std::strlen(t) > msg_text_max) std::abort();
        }
        for (std::uint8_t mode = 0; mode < 10; ++mode) {
            level_settings = LevelSettings{};
            level_settings.bytes[lsd::game_mode] = mode;
            level_settings.put_i16(lsd::score_base, static_cast<std::int16_t>(size * 31 - 12345));
            if (std::strlen(score_briefing_compose()) >= score_briefing_capacity) std::abort();
        }
        session_text_table = nullptr;
        session_text_rows = 0;
    }
    int dropped = -1;
    const std::vector<MsgTileHint> hints = msg_tile_hints_parse({data, size}, rows, &dropped);
    if (dropped < 0 || hints.size() * 4 > size) std::abort();
    for (const MsgTileHint& h : hints)
        if (h.text < 0 || static_cast<std::uint32_t>(h.text) >= rows || h.highest_code == level_free_marker)
            std::abort();
    return 0;
}
