// The building screen's layout file, checked against both page sizes: the
// input is the disc's layout with values patched in ({u16 offset, i16 value}
// four bytes each), or, from 5012 bytes on, a layout of its own. A taken
// layout keeps every placement's frame below 872 and its picture on the border
// picture, and every token laid out or walking stays inside its area of the
// screen.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "interface/bscreen.h"
#include "tools/pogdata/disc_screens.h"

namespace {

BscreenToken tokens[bscreen_token_count];
BscreenPuff puffs[bscreen_token_count];

bool in_area(const BscreenToken& t, const BscreenArea& a, int tw, int th) {
    return t.x >= a.x0 && t.y >= a.y0 && t.x + tw <= a.x1 && t.y + th <= a.y1;
}

void check(const std::uint8_t* data, std::size_t size, std::uint32_t seed) {
    for (int big = 0; big < 2; ++big) {
        const int page_w = big ? 320 : 160, page_h = big ? 832 : 416;
        if (bscreen_parse_layout(data, size, page_w, page_h)) continue;
        const BscreenLayout& l = bscreen_layout;
        const int w = l.sizes[bscreen_size::width], h = l.sizes[bscreen_size::height];
        const int tw = l.sizes[bscreen_size::token_w], th = l.sizes[bscreen_size::token_h];
        if (w <= 0 || h <= 0 || w > page_w || h > page_h || tw <= 0 || th <= 0) std::abort();
        for (const BscreenPlacement& p : l.placements)
            if (p.frame >= bscreen_border_frames || l.border_frames[p.frame] < 0 ||
                l.border_frames[p.frame] + p.width > 320 || p.height > 48)
                std::abort();
        bscreen_tokens = tokens;
        bscreen_puffs = puffs;
        for (int i = 0; i < bscreen_token_count; ++i) {
            tokens[i] = BscreenToken{};
            tokens[i].state = bscreen_token_free;
            puffs[i] = BscreenPuff{};
        }
        bscreen_seed = seed;
        for (std::uint8_t c = 0; c < 4; ++c) {
            const int a = bscreen_token_add(c, 1), b = bscreen_token_add(c, 0);
            if (a < 0 || b < 0) std::abort();
            if (!in_area(tokens[a], l.areas[c + 4u], tw, th) || !in_area(tokens[b], l.areas[bscreen_area_pool], tw, th))
                std::abort();
            bscreen_token_send(tokens[b], static_cast<std::uint8_t>(4 + (c + 1) % 4));
        }
        for (int step = 0; step < 64; ++step) {
            bscreen_tokens_update();
            for (const BscreenToken& t : tokens)
                if (t.state != bscreen_token_free && (t.x < 0 || t.y < 0 || t.x + tw > w || t.y + th > h)) std::abort();
        }
        bscreen_tokens = nullptr;
        bscreen_puffs = nullptr;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size >= bscreen_layout_size) {
        check(data, bscreen_layout_size, data[0]);
        return 0;
    }
    std::vector<std::uint8_t> layout = disc_layout_table(LayoutTable::hsize, size > 0 && (data[0] & 1) ? 2 : 1);
    for (std::size_t i = 1; i + 4 <= size; i += 4) {
        const std::size_t at = (static_cast<std::size_t>(data[i] | data[i + 1] << 8) % (bscreen_layout_size / 2)) * 2;
        layout[at] = data[i + 2];
        layout[at + 1] = data[i + 3];
    }
    check(layout.data(), layout.size(), size);
    return 0;
}
