/*
 * Checks the random number generator, the key queue and the timer tick against fixed results. Each
 * works on a seed or on globals, so the tests set their own starting state.
 */
#include <gtest/gtest.h>

#include "platform/key.h"
#include "platform/rng.h"
#include "platform/win.h"

// Seed 0 turns into the increment, 12345, and seed 1 into 1103515245 + 12345. The result is the
// upper part of the new seed: 1103527590 / 65536 rounds down to 16838.
TEST(Rng, FollowsTheWorkedExamples) {
    std::uint32_t seed = 0;
    EXPECT_EQ(rng_next(&seed), 0);
    EXPECT_EQ(seed, 12345u);
    seed = 1;
    EXPECT_EQ(rng_next(&seed), 16838);
    EXPECT_EQ(seed, 1103527590u);
}

TEST(Rng, ASkipLeavesTheSeedThatManyDrawsLeave) {
    for (const std::uint32_t start : {0u, 1u, 33u, 0xFFFFFFFFu}) {
        for (const unsigned n : {0u, 1u, 2u, 3u, 7u, 64u, 1000u, 65537u}) {
            std::uint32_t drawn = start;
            for (unsigned k = 0; k < n; ++k) rng_next(&drawn);
            EXPECT_EQ(rng_skip(start, n), drawn) << start << " after " << n;
        }
    }
}

TEST(Rng, DependsOnlyOnItsSeedAndStaysBelow32768) {
    std::uint32_t a = 33, b = 33, other = 34;
    for (int i = 0; i < 10000; ++i) {
        const int x = rng_next(&a);
        ASSERT_LT(x, 32768);
        ASSERT_GE(x, 0);
        ASSERT_EQ(x, rng_next(&b));
    }
    EXPECT_NE(rng_next(&a), rng_next(&other));
}

TEST(KeyQueue, KeepsFortyInOrderAndDropsTheRest) {
    key_queue_clear();
    // The 41st key is the one dropped; the older keys stay.
    for (int i = 0; i < 41; ++i) key_queue_push('A' + i);
    EXPECT_EQ(key_queue_count(), 40);
    for (int i = 0; i < 40; ++i) EXPECT_EQ(key_queue_pop(), 'A' + i);
    EXPECT_EQ(key_queue_count(), 0);
    EXPECT_EQ(key_queue_pop(), 0);  // an empty queue stays empty
    EXPECT_EQ(key_queue_count(), 0);
    key_queue_push('x');
    EXPECT_EQ(key_queue_count(), 1);
    key_queue_clear();
}

TEST(Timer, TickCountsBothCounters) {
    // Starting at 5 shows that a tick adds to the counter instead of setting it.
    speed_tick_count = 5;
    win_tick_count = 0;
    win_timer_tick(nullptr, 0, 1, 0);
    win_timer_tick(nullptr, 0, 1, 0);
    EXPECT_EQ(speed_tick_count, 7u);
    EXPECT_EQ(win_tick_count, 2u);
}
