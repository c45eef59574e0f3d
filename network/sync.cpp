/*
 * Holds each machine before a level until every active player has reported ready and has confirmed
 * this machine's own report. net_start_sync repeats its report every two seconds, feeds received
 * messages to net_sync_take_message, and draws one icon per active player until nobody is waited
 * for. The exchange number ties reports and answers to one round, so leftovers of an earlier round
 * do not count. The report also carries the sender's level result and, from the host, the level
 * number.
 */
#include "network/sync.h"

#include <cstring>

#include "host/host.h"
#include "host/host_clock.h"
#include "network/lobby.h"
#include "network/net.h"
#include "network/turn.h"
#include "platform/data.h"
#include "platform/dd.h"
#include "platform/gfx.h"
#include "platform/gfx_blit.h"
#include "platform/pal.h"
#include "platform/rng.h"
#include "world/level.h"
#include "world/session.h"

// Grouped by the number of players, the groups starting at rows 0, 1, 3 and 6; net_draw_sync_icon
// computes the row from that.
const std::array<NetSyncPosition, 10> net_sync_icon_positions{{
    {288, 208},                                    // one player; also this machine's mark
    {208, 144}, {368, 272},                        // two
    {208, 144}, {368, 272}, {368, 144},            // three
    {208, 144}, {368, 272}, {368, 144}, {208, 272} // four
}};

Image* net_sync_image = nullptr;
// Raised at the start of each exchange, so the machines must go through the same exchanges to
// agree. Only its low 24 bits travel in a report, hence the masks in the comparisons.
std::uint32_t net_sync_exchange = 0;

// Three cells of 64 x 64 one above the other: waiting at 0, ready at 64, this machine's mark at
// 128.
void net_sync_load() { net_sync_image = gfx_image_create(64, 192, 8, "NETWAIT"); }
void net_sync_free() { gfx_image_free(&net_sync_image); }

namespace {

constexpr std::uint32_t level_number_last = 199;

// Draws nothing while the picture or the screen is absent, so an exchange can also run without
// display.
void blit_cell(int source_y, const NetSyncPosition& at) {
    if (!net_sync_image || !gfx_screen) return;
    BlitParams& b = gfx_blit;
    b.source = net_sync_image;
    b.destination = gfx_screen;
    b.source_stride = net_sync_image->width;
    b.destination_stride = gfx_screen->width;
    b.source_x = 0;
    b.source_y = static_cast<std::int16_t>(source_y);
    b.destination_x = static_cast<std::int16_t>(at.x);
    b.destination_y = static_cast<std::int16_t>(at.y);
    b.width = 64;
    b.height = 64;
    gfx_blit_masked();
}

}  // namespace

// Takes readiness and its answers itself because they change the exchange state;
// net_dispatch_message would answer a report but not record it.
void net_sync_take_message(NetSyncState& x) {
    if (net_system_flag) return net_system_message();
    if (net_receive_size < net_header_size) return net_drop("shorter than a header");
    ByteReader r(net_receive_buffer.data(), net_header_size);
    NetHeader h;
    net_header_read(r, h);
    if (h.type == net_type_ready) {
        if (!net_check_sender(h, net_player_count, true)) return;
        const std::uint32_t exchange = h.turn >> 8;
        // Always answered (its sender may have lost our answer).
        net_send_short(0, net_type_ready_ack, exchange, h.sender);
        // The answer has already gone out, so a machine repeating an older report can finish, but
        // that report does not mark its sender ready here.
        if (exchange != (net_sync_exchange & 0xFFFFFF)) return net_drop("readiness of another exchange");
        x.ready[h.sender] = 1;
        session_player_results[h.sender] = static_cast<std::uint8_t>(h.turn & 0xFF);
        // The host keeps its own level number, and 0xFFFFFFFF is what other machines send for
        // having none to give.
        if (!net_is_host && h.key != 0xFFFFFFFFu) {
            if (net_from_id != net_host_id()) net_drop("a level number not from the host");
            else if (h.key > level_number_last) net_drop("level number out of range");
            else level_number = static_cast<std::uint16_t>(h.key);
        }
        return;
    }
    if (h.type == net_type_ready_ack) {
        if (!net_check_sender(h, net_player_count, true)) return;
        if (h.key != (net_sync_exchange & 0xFFFFFF)) return net_drop("an answer of another exchange");
        x.acked[h.sender] = 1;
        return;
    }
    // Turn messages of machines already past the exchange are kept.
    net_dispatch_message();
}

// Blocks until the exchange is complete. A player who leaves meanwhile becomes inactive through
// the system message and is no longer waited for.
void net_start_sync() {
    ++net_sync_exchange;
    const NetPhase before = net_phase;
    net_phase = NetPhase::level_sync;
    // 1. The palette is kept before the loading palette replaces it.
    std::array<std::uint8_t, 768> palette{};
    if (pal_current) std::memcpy(palette.data(), pal_current, palette.size());
    gfx_clear_and_set_palette();
    NetSyncState x;
    std::uint32_t t = host_clock_hundredths();
    // 2. (Without a transport no other machine can ever answer: a machine
    // playing every team itself, as the tools and tests that drive levels do.)
    for (;;) {
        // 1.
        const std::uint32_t now = host_clock_hundredths();
        // Unsigned subtraction keeps the interval right when the clock wraps. As t starts at the
        // present time, the first report goes out two seconds after entry.
        if (now - t >= 200) {
            // The result in the low byte, the exchange above it: survived 1 in exchange 3 gives
            // 0x301.
            const std::uint32_t result = std::uint32_t{session_local_survived} | (net_sync_exchange << 8);
            const std::uint32_t key = net_is_host ? std::uint32_t{level_number} : 0xFFFFFFFFu;
            for (std::uint32_t i = 0; i < net_player_count && i < 4; ++i)
                if (i != net_local_player && net_player_active[i]) net_send_short(result, net_type_ready, key, i);
            t = now;
        }
        // 2.
        if (net_receive()) net_sync_take_message(x);
        // 3.
        std::uint32_t n = 0;
        for (const std::uint8_t a : net_player_active) n += a == 1 ? 1 : 0;
        bool done = true;
        for (std::uint32_t i = 0; i < net_player_count && i < 4; ++i) {
            if (!net_player_active[i]) continue;
            // Both halves are needed: ready says the other machine has arrived, acked that it
            // knows this one has. Leaving on ready alone would stop the reports while the other
            // might still lack one.
            const bool waiting = i != net_local_player && net_directplay && !(x.ready[i] && x.acked[i]);
            if (waiting) done = false;
            net_draw_sync_icon(i, n, waiting);
        }
        // 4.
        dd_present();
        // Tested after drawing and presenting, so the last picture shows every player as ready.
        if (done) break;
    }
    // 3.
    gfx_clear_both_buffers();
    // The upload must follow the copy, or the loading palette would stay on the display.
    if (pal_current) std::memcpy(pal_current, palette.data(), palette.size());
    pal_upload();
    // 4.
    turn_reset_counters();
    // Differs between the machines, 32 for player 0 up to 35 for player 3.
    game_fx_seed = net_local_player + 32u;
    (void)before;
    net_phase = NetPhase::game;
    // The clock in sixtieths of a second, by which scripted input is timed.
    host_log("sync: exchange %u done, level %u, vblank %llu", net_sync_exchange, static_cast<unsigned>(level_number),
             static_cast<unsigned long long>(host_clock_micros() * 60 / 1000000));
}

// Draws player i of n active ones. The wait for the display comes before the screen test, so it
// happens even when nothing can be drawn.
void net_draw_sync_icon(std::uint32_t i, std::uint32_t n, bool waiting) {
    // 1.
    dd_wait_vblank();
    // 2.
    if (!gfx_screen) return;
    // 3.
    const std::uint32_t row = n * (n - 1) / 2 + i;
    if (row < net_sync_icon_positions.size()) blit_cell(waiting ? 0 : 64, net_sync_icon_positions[row]);
    // 4.
    if (n > 1 && i == net_local_player) blit_cell(128, net_sync_icon_positions[0]);
    // 5.
    gfx_blit_icon64();
}
