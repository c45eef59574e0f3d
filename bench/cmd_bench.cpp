// A full turn of orders as a share of a 60 Hz frame: the turn buffer of four
// players with sixteen orders each, of every kind and aimed at what the disc's
// largest level holds, sorted and executed, then the marker pass over a full
// table of feedback markers and the other players' hand records.
#include <benchmark/benchmark.h>

#include "bench_disc.h"
#include "bench_support.h"
#include "interface/control.h"
#include "network/cmd.h"
#include "network/marker.h"
#include "network/net.h"
#include "network/turn.h"
#include "tests/support/random_orders.h"
#include "world/level.h"
#include "world/session.h"
#include "world/tick.h"

namespace {

constexpr int fixture_level = 2;

void fill_turn(orders::Rng& rng) {
    cmd_list_clear(turn_buffer, turn_slot_count);
    for (int p = 0; p < turn_slot_count; ++p) {
        Command* list = turn_buffer + p * cmd_list_records;
        for (int i = 0; i < cmd_list_orders; ++i) {
            Command c = orders::valid(rng, static_cast<std::uint8_t>(p % (level_player_count ? level_player_count : 1)));
            // The pause and the quit prompt would stop the frames that follow.
            if (c.kind == 32 || c.kind == 33) c.kind = 12;
            c.player = static_cast<std::uint8_t>(p);
            c.sub_turn = static_cast<std::uint16_t>(rng.below(2));
            c.stamp = static_cast<std::uint32_t>(rng.below(4));
            list[i] = c;
        }
    }
}

void fill_markers(orders::Rng& rng) {
    for (FeedbackMarker& m : feedback_markers) {
        m = FeedbackMarker{};
        m.x = static_cast<std::int16_t>(rng.below(map_width_px));
        m.y = static_cast<std::int16_t>(rng.below(map_height_px));
        m.state = static_cast<std::uint8_t>(rng.below(30));
        m.key = rng.next() & 0xFF;
        m.held = static_cast<std::uint8_t>(rng.below(3));
        m.sub_kind = static_cast<std::uint8_t>(rng.below(4));
    }
    for (FeedbackMarker& m : marker_remote_pointers) {
        m = FeedbackMarker{};
        m.state = 4;
        m.held = 1;
    }
}

void BM_FullTurnAndMarkers(benchmark::State& state) {
    bench::Disc disc;
    // A level of four teams with buildings, things and features.
    bench::level_begin(fixture_level);
    orders::Rng rng(23);
    net_player_count = 4;
    net_player_active = {1, 1, 1, 1};
    const std::uint8_t players = level_player_count;
    bench::per_frame(
        state,
        [] {
            turn_sort(turn_buffer);
            turn_execute(turn_buffer);
            marker_update_all();
        },
        [&] {
            // Executed orders pause nothing and end nobody's game here.
            game_running = 1;
            game_input_enabled = 1;
            sim_step_due = 1;
            fill_turn(rng);
            fill_markers(rng);
        });
    net_player_count = 1;
    net_player_active = {1, 0, 0, 0};
    state.counters["players"] = players;
    bench::level_end();
}
BENCHMARK(BM_FullTurnAndMarkers)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
