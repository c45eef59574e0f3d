#include "network/turn.h"

#include "creatures/building_tick.h"

#include "network/cmd.h"
#include "network/net.h"
#include "world/session.h"
#include "platform/cfg.h"
#include "world/tick.h"

std::int16_t turn_period = 1;
std::uint32_t turn_number = 1;
std::uint32_t turn_awaited = 0;
std::uint8_t turn_waiting = 0;
std::int8_t sim_frame_count = 0;
std::int8_t sim_wait_count = 0;
std::uint8_t sim_wait_beat = 0;

// The turn buffer, the executors and the game messages are not built yet: a
// turn is sent to nobody and its orders do not run, so only a machine playing
// alone completes its turns. What is kept is the engine's timing, which
// decides the steps, and the emptying of the outgoing list at each send.
void turn_send() {
    if (turn_waiting == 1) return;
    cmd_list_clear(cmd_outgoing.data(), 1);
    cmd_outgoing_next = cmd_next_free(cmd_outgoing);
    sim_wait_count = sim_frame_count;
    sim_wait_beat = sim_step_due;
    turn_waiting = 1;
    sim_frame_count = -1;
    turn_awaited = turn_number;
    ++game_tick_count;
}

namespace {

bool turn_arrived() {
    for (int i = 0; i < net_player_count && i < 4; ++i)
        if (i != net_local_player && net_player_active[static_cast<std::size_t>(i)]) return false;
    return true;
}

void turn_decide_step() {
    ++sim_frame_count;
    if (sim_frame_count >= static_cast<std::int8_t>(speed_frames_per_step)) {
        sim_step_due = 0xFF;
        sim_frame_count = 0;
    } else {
        sim_step_due = 0;
    }
}

}  // namespace

void turn_complete() {
    if (turn_waiting != 1 && turn_arrived()) {
        turn_decide_step();
        return;
    }
    sim_step_due = 0;
    if (++sim_wait_count >= static_cast<std::int8_t>(speed_frames_per_step + 2)) {
        sim_wait_beat = 0xFF;
        sim_wait_count = 0;
    } else {
        sim_wait_beat = 0;
    }
    if (!turn_arrived()) return;  // remote players: needs the game messages
    turn_waiting = 0;
    ++sim_frame_count;
    ++turn_number;
    turn_decide_step();
}

void turn_building_timers() { building_turn_timers(); }
