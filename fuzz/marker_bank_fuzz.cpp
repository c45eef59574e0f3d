// The marker bank "LEV%dPREP": a file of any size is taken only at its exact
// size; a taken bank is drawn from by markers of every state with any frame
// and position, stepped by their handlers, and every blit stays inside the
// screen and the bank.
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "interface/control.h"
#include "network/marker.h"
#include "platform/gfx.h"
#include "world/tick.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    constexpr std::size_t bank_bytes = 16 * 16 * marker_bank_cells;
    if (!marker_bank_check(size)) {
        if (size == bank_bytes) std::abort();
        // Too short for a bank: the bytes become the markers of a default bank.
    }
    std::vector<std::uint8_t> pixels(bank_bytes, 7);
    if (size == bank_bytes) pixels.assign(data, data + size);
    Image bank{pixels.data(), 16, static_cast<std::uint16_t>(16 * marker_bank_cells), 8};
    std::vector<std::uint8_t> screen_pixels(160 * 120, 0);
    Image screen{screen_pixels.data(), 160, 120, 8};
    marker_bank = &bank;
    gfx_blit.destination = &screen;
    gfx_blit.clip_left = 0;
    gfx_blit.clip_top = 0;
    gfx_blit.clip_right = 160;
    gfx_blit.clip_bottom = 120;
    control_local_player = 0;
    control_current = &control_table[0];
    control_table[0].view_x = 20;
    control_table[0].view_y = 10;
    marker_reset();
    std::size_t i = 0;
    const std::uint8_t* in = size == bank_bytes ? data + bank_bytes - std::min<std::size_t>(size, 512) : data;
    const std::size_t n = size == bank_bytes ? std::min<std::size_t>(size, 512) : size;
    for (FeedbackMarker& m : feedback_markers) {
        if (i + 8 > n) break;
        m.x = static_cast<std::int16_t>(in[i] | in[i + 1] << 8);
        m.y = static_cast<std::int16_t>(in[i + 2] | in[i + 3] << 8);
        m.state = static_cast<std::uint8_t>(in[i + 4] % 31);
        if (m.state == 30) m.state = marker_free_state;
        m.frame = in[i + 5];
        m.counter = static_cast<std::int16_t>(in[i + 6] % 16);
        m.held = in[i + 7] % 4;
        m.sub_kind = in[i + 7] >> 2;
        i += 8;
    }
    sim_step_due = 1;
    for (int pass = 0; pass < 3; ++pass) {
        marker_update_all();
        marker_draw_all();
        marker_draw_remote_pointers();
    }
    for (const FeedbackMarker& m : feedback_markers)
        if (m.state != marker_free_state && m.state >= 30) std::abort();
    sim_step_due = 0;
    marker_bank = nullptr;
    gfx_blit.destination = nullptr;
    marker_reset();
    return 0;
}
