/*
 * Runs the advisor as a state machine of twelve states, each with a row of up to fourteen
 * animation steps. The rows are built at compile time and copied into advisor_anim; the last step
 * of a row names the state that follows. advisor_tick picks states from the local player's message
 * timer, sets the bubble's text and calls advisor_anim_step to walk the row. Timers and steps move
 * only on frames with sim_step_due set, and both functions share the per-player state and step
 * arrays that advisor_reset fills.
 */
#include "interface/advisor_tick.h"

#include <array>
#include <cstdlib>

#include "interface/advisor.h"
#include "interface/control.h"
#include "interface/msg.h"
#include "interface/panel.h"
#include "platform/rng.h"
#include "world/level.h"
#include "world/session.h"
#include "world/tick.h"

namespace {

using Table = std::array<std::array<AdvisorStep, advisor_steps>, advisor_states>;

constexpr AdvisorStep step(int body, int face, int prop, int body_y = 0, int prop_y = 0) {
    return AdvisorStep{static_cast<std::int8_t>(body), static_cast<std::int8_t>(face), static_cast<std::int8_t>(prop),
                       advisor_next_step, static_cast<std::uint8_t>(body_y), static_cast<std::uint8_t>(prop_y)};
}

// put fills the next step of a row; end writes the follow-up state into the last one and sets n
// back to 0, so rows must be built one after another. Row 1 takes all 14 steps (5 + 5 + 4), and
// one more put there would no longer compile as a constant.
constexpr Table build_table() {
    Table t{};
    // Rows past a state's last step are never reached; they return to idle.
    for (auto& state : t)
        for (auto& s : state) s = AdvisorStep{-10, -1, -1, 10, 0, 0};
    // State 0 leads back to itself, so a hidden advisor stays hidden until advisor_tick moves him
    // on.
    for (auto& s : t[0]) s.next = 0;
    int n = 0;
    auto put = [&](int state, AdvisorStep s) { t[static_cast<std::size_t>(state)][static_cast<std::size_t>(n++)] = s; };
    auto end = [&](int state, std::uint8_t next) {
        t[static_cast<std::size_t>(state)][static_cast<std::size_t>(n - 1)].next = next;
        n = 0;
    };
    // 1 arriving: the props first, then the body rising, then the props going.
    for (int p = 7; p <= 11; ++p) put(1, step(-10, -1, p));
    for (int y = 40; y >= 8; y -= 8) put(1, step(2, -1, -1, y));
    for (int p = 10; p >= 7; --p) put(1, step(6, -1, p));
    end(1, 10);
    const int g2[4] = {0, 1, 2, 1}, g3[4] = {3, 4, 5, 4};
    for (int i = 0; i < 12; ++i) put(2, step(g2[i % 4], -1, -1));
    end(2, 10);
    for (int i = 0; i < 12; ++i) put(3, step(g3[i % 4], -1, -1));
    end(3, 10);
    for (int f : {3, 3, 3, 4, 3, 3, 1}) put(4, step(6, f, -1));
    end(4, 10);
    for (int f : {1, 1, 2, 2, 2, 1}) put(5, step(6, f, -1));
    end(5, 10);
    for (int f : {1, 0, 0, 1}) put(6, step(6, f, -1));
    end(6, 10);
    const int p7[4] = {4, 5, 6, 5}, p9[4] = {0, 1, 2, 1};
    for (int i = 0; i < 12; ++i) put(7, step(6, -1, p7[i % 4]));
    end(7, 10);
    for (int i = 0; i < 12; ++i) put(8, step(6, -1, 3));
    end(8, 10);
    for (int i = 0; i < 12; ++i) put(9, step(6, -1, p9[i % 4]));
    end(9, 10);
    put(10, step(6, -1, -1));
    end(10, 10);
    for (int y = 0; y <= 40; y += 8) put(11, step(2, -1, -1, y));
    end(11, 0);
    return t;
}

constexpr Table table = build_table();

// Gives 0 to mod - 1; the remainder is taken first, so abs only meets small numbers.
int fx_random(int mod) { return std::abs(rng_next(&game_fx_seed) % mod); }

}  // namespace

// The macro spells out 14 steps and 12 rows. If either constant grows, entries not listed become
// zero, and a next of 0 means hidden.
const AdvisorStep advisor_anim[advisor_states][advisor_steps] = {
#define ROW(s)                                                                                                   \
    {table[s][0], table[s][1], table[s][2], table[s][3], table[s][4], table[s][5], table[s][6], table[s][7],     \
     table[s][8], table[s][9], table[s][10], table[s][11], table[s][12], table[s][13]}
    ROW(0), ROW(1), ROW(2), ROW(3), ROW(4), ROW(5), ROW(6), ROW(7), ROW(8), ROW(9), ROW(10), ROW(11),
#undef ROW
};

void advisor_reset() {
    for (int p = 0; p < 4; ++p) {
        const bool shown = level_number <= 4 && p == control_local_player;
        advisor_state[p] = shown ? 10 : 0;
        msg_enabled[p] = shown ? 1 : 0;
        if (shown) {
            advisor_gesture[p] = 10;
            msg_text[p] = 0;
        }
        advisor_step[p] = 0;
        advisor_said[p] = 0;
        msg_timer[p] = 0;
        advisor_idle[p] = 0;
    }
    advisor_bubble = 0;
}

void advisor_anim_step() {
    const int p = control_local_player & 3;
    const std::uint8_t state = advisor_state[p];
    if (!sim_step_due || state == 0 || state >= advisor_states) return;
    const std::uint8_t s = advisor_step[p] < advisor_steps ? advisor_step[p] : 0;
    const std::uint8_t next = advisor_anim[state][s].next;
    // A next of 12 on the last step cannot go on and falls through; as 12 is no state, state 10
    // follows.
    if (next == advisor_next_step && s + 1 < advisor_steps) {
        advisor_step[p] = static_cast<std::uint8_t>(s + 1);
        return;
    }
    advisor_step[p] = 0;
    advisor_state[p] = next < advisor_states ? next : 10;
    if (advisor_state[p] == 0) {
        advisor_erase_frames = 2;
        panel_full_redraw = 2;
    }
}

void advisor_tick() {
    if (game_alt_mode || level_timed_mode) return;
    const int L = control_local_player & 3;
    const bool step_frame = sim_step_due != 0;
    // 1. A text just posted.
    if (msg_timer[L] == 200) {
        if (advisor_state[L] == 0) {
            advisor_state[L] = 1;
            advisor_step[L] = 0;
        } else if (advisor_said[L] != msg_text[L]) {
            // A gesture starts only out of state 10. In another state, such as arriving, the text
            // is taken over and the running animation goes on.
            if (advisor_state[L] == 10) {
                advisor_state[L] = advisor_gesture[L] < advisor_states ? advisor_gesture[L] : 10;
                advisor_step[L] = 0;
            }
            advisor_said[L] = msg_text[L];
            if (step_frame) msg_timer[L] = static_cast<std::int16_t>(msg_timer[L] - 1);
        }
    }
    // 2. Speaking, or only moving.
    if (msg_timer[L] > 0 && advisor_state[L] != 1) {
        advisor_bubble = advisor_said[L];
        advisor_anim_step();
        if (step_frame) {
            msg_timer[L] = static_cast<std::int16_t>(msg_timer[L] - 1);
            if (msg_timer[L] == 0) {
                panel_full_redraw = 2;
                panel_redraw_tools = 4;
            }
            // The modulus is drawn anew from 30 to 79 each step: with 120 left, 30, 40 and 60
            // match. State 10 has a single step, so advisor_step is already 0 when state 6 begins.
            if (advisor_state[L] == 10 && msg_timer[L] > 20 && msg_timer[L] % (fx_random(50) + 30) == 0)
                advisor_state[L] = 6;
        }
    } else {
        // While he arrives the bubble stays empty, and this branch leaves the timer alone so the
        // text keeps its time.
        advisor_bubble = 0;
        advisor_anim_step();
    }
    // 3. Idle chatter.
    if (step_frame && msg_timer[L] == 0 && advisor_state[L] == 10) {
        // Counts only in state 10, so it pauses during a gesture; every 300th count posts one of
        // the texts 428 to 436.
        advisor_idle[L] = static_cast<std::int16_t>(advisor_idle[L] + 1);
        if (advisor_idle[L] % (fx_random(50) + 30) == 0) advisor_state[L] = 6;
        if (advisor_idle[L] % 300 == 0)
            msg_post(static_cast<std::int16_t>(428 + fx_random(9)), 5, static_cast<std::uint8_t>(L));
    }
    // 4, 5.
    if (msg_timer[L] != 0) advisor_idle[L] = 0;
    msg_enabled[L] = advisor_state[L] == 0 || advisor_state[L] == 11 ? 0 : 1;
}
