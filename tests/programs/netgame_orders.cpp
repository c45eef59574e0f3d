// netgame with a driver of its own orders: at every turn boundary the local
// player queues a few random valid orders of every kind through the issuing
// procedure, aimed at what the level holds. With POGGLETS_HOSTILE=1 the
// machine also plays a hostile peer: records with out-of-range payloads go
// into its own lists, and beside each turn it sends the other machines forged
// turn messages (records of other players, among them another player's
// "leaves", kinds past 34, a sender that is not itself), which they must drop.
// With POGGLETS_CAPTURE_EVERY=n the machine looks, every n turns, where the
// next player's pointer is, and a few turns later writes the frame shown into
// POGGLETS_CAPTURE_DIR (turn-NNNNN.png).
// Settings: POGGLETS_ORDER_SEED (default 1), POGGLETS_HOSTILE,
// POGGLETS_CAPTURE_EVERY, POGGLETS_CAPTURE_DIR.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/host_display.h"
#include "host/host_png.h"
#include "interface/control.h"
#include "world/map.h"

#include "host/host.h"
#include "network/cmd.h"
#include "network/marker.h"
#include "network/net.h"
#include "network/turn.h"
#include "platform/bytes.h"
#include "platform/win.h"
#include "support/random_orders.h"

namespace {

orders::Rng* rng = nullptr;
bool hostile = false;

void queue(const Command& c) {
    cmd_begin(c.kind, net_local_player);
    cmd_scratch.payload = c.payload;
    if (c.kind == 11 || c.kind == 19) cmd_scratch.sub_turn = 0;
    if (c.kind == 29) ++cmd_scratch.sub_turn;
    cmd_queue_scratch();
}

void send_forged(std::uint32_t turn, std::uint32_t sender, const Command* records, int count) {
    ByteWriter w;
    for (int i = 0; i < count; ++i) cmd_write(w, records[i]);
    Command end{};
    cmd_write(w, end);
    net_build_message(turn, sender, net_type_turn, w.data().data(), w.size());
    for (std::uint32_t p = 0; p < net_player_count && p < 4; ++p)
        if (p != net_local_player && net_player_active[p]) net_send_to_player(net_send_buffer.data(), net_send_size, p);
}

void forge(std::uint32_t turn) {
    const std::uint8_t me = net_local_player;
    const auto other = static_cast<std::uint8_t>((me + 1) % (net_player_count ? net_player_count : 1));
    Command c{};
    switch (rng->below(3)) {
    case 0:  // another player's record: that player "leaves"
        c.kind = 33;
        c.player = other;
        c.set_u8(9, 1);
        send_forged(turn, me, &c, 1);
        break;
    case 1:  // a kind no order has
        c.kind = static_cast<std::uint8_t>(35 + rng->below(220));
        c.player = me;
        send_forged(turn, me, &c, 1);
        break;
    default:  // a list in another player's name
        c = orders::valid(*rng, other);
        c.player = other;
        send_forged(turn, other, &c, 1);
        break;
    }
}

void issue() {
    if (!rng) return;
    // The pointer wanders inside the view (so that the view does not scroll),
    // where the other machines see it.
    if (turn_number % 50 == 1) {
        PlayerControl& me = control_table[net_local_player & 3];
        me.pointer_x = static_cast<std::int16_t>(160 + rng->below(320));
        me.pointer_y = static_cast<std::int16_t>(100 + rng->below(240));
    }
    const int n = rng->below(4);
    for (int i = 0; i < n; ++i) queue(orders::valid(*rng, net_local_player));
    if (!hostile) return;
    for (int i = rng->below(3); i > 0; --i) queue(orders::hostile_payload(*rng, net_local_player));
    forge(turn_number);
}

// Centres the local view on the next player's pointer, then captures.
void look_and_capture(std::uint32_t turn, std::uint32_t every, const std::string& dir) {
    const std::uint32_t phase = turn % every;
    PlayerControl& me = control_table[net_local_player & 3];
    if (phase == 0 && net_player_count > 1) {
        const std::size_t next = (net_local_player + 1u) % net_player_count;
        const PlayerControl& other = control_table[next];
        // What the other hand holds, when it holds something; else its pointer.
        const FeedbackMarker& held = marker_remote_pointers[next];
        const bool holds = held.state != marker_free_state;
        if (holds) host_log("capture: turn %u, player %zu holds (marker state %u)", turn, next, held.state);
        me.view_x = static_cast<std::int16_t>((holds ? held.x : other.map_x) - me.view_w / 2);
        me.view_y = static_cast<std::int16_t>((holds ? held.y : other.map_y) - me.view_h / 2);
        map_clamp_view(&me.view_x, &me.view_y);
    } else if (phase == 2) {
        int w = 0, h = 0, pitch = 0;
        const std::uint8_t* px = host_display_frame(w, h, pitch);
        if (!px) return;
        char name[32];
        std::snprintf(name, sizeof name, "/turn-%05u.png", turn);
        host_png_write_indexed((dir + name).c_str(), px, w, h, pitch, host_display_frame_palette());
    }
}

}  // namespace

int main() {
    host_start();
    const char* seed = host_setting("ORDER_SEED");
    const char* h = host_setting("HOSTILE");
    hostile = h && *h == '1';
    static orders::Rng generator(seed && *seed ? std::strtoull(seed, nullptr, 10) : 1);
    rng = &generator;
    // Each machine draws its own orders: the generator is told apart by the
    // local player once the session has one.
    turn_issue_hook = [] {
        static bool told = false;
        if (!told) {
            told = true;
            generator = orders::Rng(generator.state + net_local_player);
        }
        issue();
    };
    const char* every = host_setting("CAPTURE_EVERY");
    const char* dir = host_setting("CAPTURE_DIR");
    if (every && *every && dir && *dir) {
        static const std::uint32_t n = static_cast<std::uint32_t>(std::strtoul(every, nullptr, 10));
        static const std::string folder = dir;
        if (n >= 8)
            turn_executed_hook = [](std::uint32_t turn, const Command*, int) { look_and_capture(turn, n, folder); };
    }
    const int result = WinMain(1, 0, "", 1);
    host_exit(result);
}
