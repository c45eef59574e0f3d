// The options panel's layout file: the first 414 bytes are the layout, checked
// against both page sizes. A taken layout has a track span above 0, and every
// knob and dragged value stays on the track and within the row's maximum.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "interface/options.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < options_layout_size) return 0;
    for (int big = 0; big < 2; ++big) {
        if (options_parse_layout(data, options_layout_size, big ? 320 : 160, big ? 128 : 64)) continue;
        const auto& g = options_layout.geometry;
        const int span = g[options_geo::track_end] - g[options_geo::track_start];
        if (span <= 0) std::abort();
        for (const OptionsPicture& p : options_layout.pictures)
            if (p.source_x < 0 || p.source_y < 0 || p.source_x + p.width > (big ? 320 : 160) ||
                p.source_y + p.height > (big ? 128 : 64))
                std::abort();
        for (std::int32_t maximum : {1, 3, 10, 1000, 2000}) {
            for (std::size_t i = options_layout_size; i + 2 <= size; i += 2) {
                const int position = static_cast<std::int16_t>(data[i] | data[i + 1] << 8);
                const std::int32_t v = options_drag_value(position, maximum, span);
                if (v < 0 || v > maximum) std::abort();
                const int k = options_knob_offset(v, maximum, span);
                if (k < 0 || k > span) std::abort();
            }
        }
    }
    return 0;
}
