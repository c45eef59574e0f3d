// The start-of-level synchronisation of the machines, and the network
// tables of the session.
#pragma once

#include <array>
#include <cstdint>

struct Image;

// Waits on the waiting picture until every active remote player is ready and
// has acknowledged this machine's readiness.
void net_start_sync();
// Draws player i's cell (waiting or ready) for n active players.
void net_draw_sync_icon(std::uint32_t i, std::uint32_t n, bool waiting);
void net_tables_init();
void net_tables_free();

struct NetSyncPosition {
    std::uint16_t x;
    std::uint16_t y;
};
extern const std::array<NetSyncPosition, 10> net_sync_icon_positions;
// "NETWAIT": 64 x 192, three 64 x 64 cells (waiting, ready, this machine's
// mark); a session resource.
extern Image* net_sync_image;
void net_sync_load();
void net_sync_free();
// The state of one exchange: who is ready, who has answered ours.
struct NetSyncState {
    std::array<std::uint8_t, 4> ready{};
    std::array<std::uint8_t, 4> acked{};
};
// Handles the received message inside an exchange.
void net_sync_take_message(NetSyncState& x);
// Exchanges run so far; carried in the messages so a late one of an earlier
// exchange is not taken for the current one.
extern std::uint32_t net_sync_exchange;
