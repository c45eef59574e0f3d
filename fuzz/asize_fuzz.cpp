// The advisor's layout tables: any bytes either load with every picture
// inside the advisor image and positive piece sizes, or are refused with a
// reason and leave the layout as it was.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "interface/advisor_layout.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    AdvisorLayout l{};
    l.width = -7;
    std::string why;
    if (!advisor_read_layout(std::span<const std::uint8_t>(data, size), 640, 224, l, &why)) {
        if (why.empty() || l.width != -7) std::abort();
        return 0;
    }
    if (size != advisor_layout_size || l.piece_w <= 0 || l.piece_h <= 0) std::abort();
    for (const auto& p : l.body)
        if (p[0] < 0 || p[1] < 0 || p[0] + l.width > 640 || p[1] + l.height > 224) std::abort();
    for (const auto& p : l.props)
        if (p.src_x < 0 || p.src_y < 0 || p.src_x + p.w > 640 || p.src_y + p.h > 224) std::abort();
    return 0;
}
