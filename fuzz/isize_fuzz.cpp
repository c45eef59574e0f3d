// The invention bar's layout file and the bar's pointer input over it: the
// first 90 bytes are the layout, each following 3 bytes one click (position
// along the bar and buttons). A refused layout leaves the bar unread; any
// layout and clicks keep the slots and the selection in range.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "creatures/invention_bar.h"
#include "creatures/research.h"
#include "creatures/research_tick.h"
#include "interface/control.h"
#include "interface/pointer.h"
#include "world/level.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < invention_bar_layout_size) return 0;
    invention_bar_sizes = InventionBarSizes{};
    const bool parsed = invention_parse_isize(data, invention_bar_layout_size) == nullptr;
    if (parsed && (invention_bar_sizes.slot_length < 1 || invention_bar_sizes.button_length < 1)) std::abort();
    if (!parsed) return 0;

    static std::array<InventionSlot, invention_slot_count + 1> list{};
    invention_reset_all();
    for (int s = 0; s < invention_slot_count; ++s) {
        InventionSlot& slot = list[static_cast<std::size_t>(s)];
        slot = InventionSlot{};
        slot.state = s < 4;
        slot.kind = static_cast<std::uint8_t>(s < 4 ? 10 * s + 1 : invention_kind_none);
        slot.ready = s & 1;
        slot.target = 10;
        slot.charge = 16;
        slot.charge_per_use = 4;
    }
    invention_slot_lists[0] = list.data();
    // Button 5 moves the host cursor, which needs a window.
    invention_bar_enabled[0][5] = 0;
    control_local_player = 0;
    control_cur_player = 0;
    control_table[0] = PlayerControl{};
    control_table[0].selected_slot = 6;
    control_current = &control_table[0];
    level_player_present[0] = 1;
    for (std::size_t i = invention_bar_layout_size; i + 3 <= size; i += 3) {
        pointer_hits = PointerContext{};
        pointer_hits.rel_x = static_cast<std::int16_t>(data[i] | data[i + 1] << 8);
        pointer_hits.left_only = (data[i + 2] & 3) == 1;
        pointer_hits.right_only = (data[i + 2] & 3) == 2;
        pointer_hits.over_panel = (data[i + 2] >> 2) & 1;
        const int hit = invention_bar_hit(pointer_hits.rel_x, 0);
        if (hit < -1 || hit > invention_slot_count + invention_bar_button_none) std::abort();
        invention_bar_input();
        if (!pointer_hits.over_panel) control_table[0].click_latch = 0;
        if (control_table[0].selected_slot > 6) std::abort();
        for (int s = 0; s < invention_slot_count; ++s)
            if (list[static_cast<std::size_t>(s)].state == 0 && list[static_cast<std::size_t>(s)].kind != invention_kind_none)
                std::abort();
    }
    invention_slot_lists[0] = nullptr;
    control_current = nullptr;
    return 0;
}
