#include "tools/pogdata/disc_panel.h"

#include <array>
#include <cstdlib>
#include <vector>

#include "tools/pogdata/disc_art.h"

namespace {

constexpr std::uint8_t hues[8] = {art::red, art::green, art::blue, art::yellow,
                                  art::brown, art::cyan, art::violet, art::orange};
// The shades of each hue the levels keep; other shades show the nearest.
constexpr int kept_shades[4] = {-4, -2, 0, 4};

struct UiTable {
    std::array<std::uint8_t, 256> to_level{};   // by art colour
    std::array<std::int16_t, 256> from_art{};   // by level entry: the art colour, -1 none
};

const UiTable& ui_table() {
    static const UiTable table = [] {
        UiTable t{};
        t.from_art.fill(-1);
        // The greys and the colours of the building markers first: they get the
        // entries with darker copies.
        std::vector<int> order = {art::white, art::light, art::grey, art::dark, art::shadow, art::black, 10,
                                  art::brown, art::yellow, art::green};
        for (std::uint8_t h : {art::red, art::blue, art::cyan, art::violet, art::orange}) order.push_back(h);
        for (std::uint8_t h : hues)
            for (int s : kept_shades)
                if (s != 0) order.push_back(art::ramp(h, s));
        int next = disc_ui_first;
        for (int a : order) {
            while (next == disc_ui_list_marked || next == disc_ui_list_other) ++next;
            if (next > disc_ui_last) std::abort();  // the table outgrew its entries
            t.to_level[static_cast<std::size_t>(a)] = static_cast<std::uint8_t>(next);
            t.from_art[static_cast<std::size_t>(next)] = static_cast<std::int16_t>(a);
            ++next;
        }
        for (int a = 32; a < 32 + 16 * 8; ++a) {
            if (t.to_level[static_cast<std::size_t>(a)]) continue;
            const int hue = (a - 32) / 16, shade = (a - 32) % 16 - 8;
            int best = 0;
            for (int s : kept_shades)
                if (std::abs(shade - s) < std::abs(shade - best)) best = s;
            t.to_level[static_cast<std::size_t>(a)] = t.to_level[art::ramp(hues[hue], best)];
        }
        // Colours the art never draws with: black ink.
        for (std::size_t a = 1; a < 256; ++a)
            if (!t.to_level[a]) t.to_level[a] = t.to_level[art::black];
        return t;
    }();
    return table;
}

}  // namespace

std::uint8_t disc_level_ui_colour(std::uint8_t c) { return c == 0 ? 0 : ui_table().to_level[c]; }

Bytes disc_in_level(Bytes picture) {
    for (std::uint8_t& p : picture) p = disc_level_ui_colour(p);
    return picture;
}

void disc_panel_palette(Bytes& palette) {
    if (palette.size() < 768) return;
    const Bytes ui = disc_interface_palette();
    const UiTable& t = ui_table();
    auto copy = [&](int to, int from) {
        for (int ch = 0; ch < 3; ++ch)
            palette[static_cast<std::size_t>(3 * to + ch)] = ui[static_cast<std::size_t>(3 * from + ch)];
    };
    for (int i = disc_ui_first; i <= disc_ui_last; ++i)
        if (t.from_art[static_cast<std::size_t>(i)] >= 0) copy(i, t.from_art[static_cast<std::size_t>(i)]);
    copy(disc_ui_list_marked, art::ramp(art::yellow, 4));
    copy(disc_ui_list_other, art::light);
    // The darker copies, as the game's shading makes them (4/5 of each part).
    for (int i = disc_ui_first; i < disc_ui_first + disc_ui_shaded; ++i)
        for (int ch = 0; ch < 3; ++ch)
            palette[static_cast<std::size_t>(3 * (128 + i) + ch)] =
                static_cast<std::uint8_t>(palette[static_cast<std::size_t>(3 * i + ch)] * 4 / 5);
}
