// Orders of every kind on a level of the free disc with every team in play:
// random valid orders and hostile records from all four players, turn after
// turn with frames between, run twice from the same start, give the same
// world on every turn on two machines; and the records of a team the level
// does not have change nothing at all.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "driver/drive.h"
#include "network/cmd.h"
#include "network/cmd_exec.h"
#include "network/net.h"
#include "network/turn.h"
#include "support/random_orders.h"
#include "world/hash.h"
#include "world/level.h"
#include "world/session.h"

namespace {

namespace fs = std::filesystem;

constexpr int fixture_level = 2;  // four teams, buildings, things and features
constexpr int three_team_level = 1;

struct OrdersOnDisc : ::testing::Test {
    void SetUp() override { drive_open((fs::path(POG_TEST_DATA_DIR) / "disc").c_str()); }
    void TearDown() override {
        turn_period = 1;
        drive_close();
    }

    // Runs turns of random orders; the world hash after each.
    static std::vector<std::uint64_t> play(std::uint64_t seed, int turns, bool hostile) {
        drive_level_begin(fixture_level, 11);
        orders::Rng rng(seed);
        std::vector<std::uint64_t> hashes;
        for (int t = 0; t < turns; ++t) {
            cmd_list_clear(turn_buffer, turn_slot_count);
            for (int p = 0; p < turn_slot_count; ++p) {
                Command* list = turn_buffer + p * cmd_list_records;
                const int n = rng.below(6);
                for (int i = 0; i < n; ++i) {
                    const auto player = static_cast<std::uint8_t>(p);
                    Command c = hostile && rng.below(2) ? orders::hostile_payload(rng, player) : orders::valid(rng, player);
                    c.sub_turn = static_cast<std::uint16_t>(rng.below(2));
                    c.stamp = static_cast<std::uint32_t>(t);
                    list[i] = c;
                }
            }
            turn_sort(turn_buffer);
            turn_execute(turn_buffer);
            // Pauses come and go with the orders; the frames run regardless.
            game_running = 1;
            game_input_enabled = 1;
            drive_frame();
            drive_frame();
            hashes.push_back(world_hash());
        }
        drive_level_end();
        return hashes;
    }
};

// The run in a process of its own, as each machine of a game is: its hashes
// and the number of refused records come back through a pipe.
std::vector<std::uint64_t> play_apart(std::uint64_t seed, int turns, bool hostile, std::uint32_t& refused) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        cmd_refused_count = 0;
        std::vector<std::uint64_t> h = OrdersOnDisc::play(seed, turns, hostile);
        h.push_back(cmd_refused_count);
        const auto* p = reinterpret_cast<const char*>(h.data());
        std::size_t left = h.size() * sizeof h[0];
        while (left > 0) {
            const ssize_t n = write(fds[1], p, left);
            if (n <= 0) break;
            p += n;
            left -= static_cast<std::size_t>(n);
        }
        _exit(0);
    }
    close(fds[1]);
    std::vector<std::uint64_t> h(static_cast<std::size_t>(turns) + 1);
    auto* p = reinterpret_cast<char*>(h.data());
    std::size_t got = 0;
    while (got < h.size() * sizeof h[0]) {
        const ssize_t n = read(fds[0], p + got, h.size() * sizeof h[0] - got);
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (got != h.size() * sizeof h[0] || !WIFEXITED(status)) return {};
    refused = static_cast<std::uint32_t>(h.back());
    h.pop_back();
    return h;
}

TEST_F(OrdersOnDisc, RandomAndHostileOrdersGiveTheSameWorldOnTwoMachines) {
    for (const bool hostile : {false, true}) {
        SCOPED_TRACE(hostile ? "valid and hostile" : "valid");
        std::uint32_t refused_a = 0, refused_b = 0;
        const std::vector<std::uint64_t> a = play_apart(5, 150, hostile, refused_a);
        const std::vector<std::uint64_t> b = play_apart(5, 150, hostile, refused_b);
        ASSERT_EQ(a.size(), 150u) << "the first run ended early";
        EXPECT_EQ(a, b);
        EXPECT_EQ(refused_a, refused_b);
        if (hostile) {
            EXPECT_GT(refused_a, 0u) << "hostile payloads were refused";
        }
        EXPECT_NE(a.front(), a.back()) << "the orders and frames changed the world";
    }
}

TEST_F(OrdersOnDisc, RecordsOfTeamsTheLevelLacksChangeNothing) {
    drive_level_begin(three_team_level, 11);
    ASSERT_EQ(level_player_count, 3);
    orders::Rng rng(9);
    const std::uint64_t before = world_hash();
    for (int t = 0; t < 40; ++t) {
        cmd_list_clear(turn_buffer, turn_slot_count);
        Command* list = turn_buffer + 3 * cmd_list_records;
        for (int i = 0; i < cmd_list_orders; ++i) {
            list[i] = rng.below(2) ? orders::valid(rng, 3) : orders::hostile_payload(rng, 3);
            list[i].player = 3;
        }
        turn_sort(turn_buffer);
        turn_execute(turn_buffer);
        EXPECT_EQ(world_hash(), before) << "turn " << t;
    }
    drive_level_end();
}

}  // namespace
