// The turn work at the head of the network edition's tick.
#include "creatures/lure.h"
#include "network/cmd_issue.h"
#include "network/net.h"
#include "network/turn.h"
#include "world/rand.h"
#include "world/session.h"
#include "world/tick.h"

void game_tick_turn() {
    const auto period = static_cast<std::uint32_t>(static_cast<std::uint16_t>(turn_period));
    if (period == 0 || game_tick_count % period == 0) {
        turn_building_timers();
        cmd_occupancy_send();
        cmd_muster_send();
        cmd_issue_view();
        cmd_issue_results_row();
        // The session's first player may ask for longer turns with the first
        // turn of the level; every machine takes them when that turn runs.
        if (turn_number == 1 && net_local_player == 0) {
            if (const std::int16_t p = cmd_turn_period_setting()) cmd_issue_turn_period(p);
        }
        net_key = static_cast<std::uint16_t>(sim_rand());
        turn_send();
        lure_validate_all();
    }
    turn_complete();
}
