#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "platform/bytes.h"
#include "platform/gfx.h"
#include "platform/rng.h"
#include "support/test_support.h"
#include "tools/pogdata/disc.h"
#include "world/blockanim.h"
#include "world/level.h"
#include "world/session.h"
#include "world/tick.h"
#if !POG_EDITION_SOLO
#include "network/turn.h"
#endif

namespace {

// A tile sheet whose pictures are all 0 and a buffer whose picture p is filled
// with the byte p + 1 (so a copy shows where it came from).
struct BlockAnimFixture : ::testing::Test {
    ScopedPool pool;
    std::vector<std::uint8_t> sheet = std::vector<std::uint8_t>(tile_gfxanim_sheet_pictures * tile_picture_bytes, 0);
    Image image{sheet.data(), 16, 16 * 1280, 8};

    BlockAnimFixture() {
        tile_gfxanim_alloc();
        for (std::uint32_t p = 0; p < 100; ++p)
            for (std::uint32_t b = 0; b < tile_picture_bytes; ++b)
                tile_gfxanim_buffer[p * tile_picture_bytes + b] = static_cast<std::uint8_t>(p + 1);
        tile_gfxanim_loaded = 100 * tile_picture_bytes;
        level_tile_sheet = &image;
        sim_step_due = 0xFF;
#if !POG_EDITION_SOLO
        sim_wait_beat = 0;
#endif
    }
    ~BlockAnimFixture() override {
        tile_gfxanim_free_records();
        tile_gfxanim_free();
        level_tile_sheet = nullptr;
        sim_step_due = 0;
    }
    void load(const std::vector<BlockAnimStep>& steps, bool end = true) {
        ByteWriter w;
        for (const BlockAnimStep& s : steps) block_anim_step_write(w, s);
        if (end) w.u16(block_anim_end_marker), w.zeros(13);
        tile_gfxanim_set_steps(w.data().data(), static_cast<std::uint32_t>(w.size()));
    }
    std::uint8_t picture(int code) const { return sheet[static_cast<std::size_t>(code) * tile_picture_bytes]; }
    // Ticks until the picture of code changes to value; the tick number or -1.
    int ticks_until(int code, std::uint8_t value, int limit) {
        for (int t = 1; t <= limit; ++t) {
            tile_gfxanim_tick();
            if (picture(code) == value) return t;
        }
        return -1;
    }
};

BlockAnimStep step(std::uint16_t src, std::uint16_t dst, std::uint8_t armed, std::uint16_t delay, std::uint16_t countdown,
                   std::int8_t next, std::uint16_t w = 1, std::uint16_t h = 1) {
    return {src, dst, w, h, armed, 0, delay, countdown, next};
}

TEST_F(BlockAnimFixture, StoredStepRoundTrips) {
    const BlockAnimStep s{7, 300, 2, 3, 1, 1, 400, 12, -2};
    ByteWriter w;
    block_anim_step_write(w, s);
    ASSERT_EQ(w.size(), block_anim_step_size);
    ByteReader r(w.data().data(), w.size());
    BlockAnimStep t{};
    block_anim_step_read(r, t);
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(std::vector<std::uint8_t>(w.data()), [&] { ByteWriter v; block_anim_step_write(v, t); return v.take(); }());
}

TEST_F(BlockAnimFixture, ArmedCountdownThreeIsDoneOnTheFourthTickAndCopiesTheRectangle) {
    load({step(20, 500, 1, 9, 3, 0, 2, 2)});
    EXPECT_EQ(ticks_until(500, 21, 10), 4);
    EXPECT_EQ(picture(501), 22);
    EXPECT_EQ(picture(520), 41);
    EXPECT_EQ(picture(521), 42);
    EXPECT_EQ(picture(502), 0);
    // It re-arms itself (next 0) and is done again every delay + 1 ticks.
    sheet.assign(sheet.size(), 0);
    EXPECT_EQ(ticks_until(500, 21, 20), 10);
}

TEST_F(BlockAnimFixture, PairArmingEachOtherAlternates) {
    // Step 0 shows picture 1 at code 600, step 1 picture 2; delays 2 and 4.
    load({step(0, 600, 1, 2, 0, 1), step(1, 600, 0, 4, 0, -1)});
    std::vector<int> shown;
    for (int t = 1; t <= 16; ++t) {
        tile_gfxanim_tick();
        shown.push_back(picture(600));
    }
    // Tick 1: step 0 done, arms step 1 with countdown 0 + 1, counted down in the
    // same pass, so step 1 is done on tick 2. From then on each is done its own
    // delay + 1 ticks after the other: step 0 three ticks, step 1 five.
    const std::vector<int> expect = {1, 2, 2, 2, 1, 1, 1, 1, 1, 2, 2, 2, 1, 1, 1, 1};
    EXPECT_EQ(shown, expect);
}

TEST_F(BlockAnimFixture, BadRectanglesAndLinksAreNeverRun) {
    load({
        step(99, 700, 1, 5, 0, 0, 1, 2),    // source runs past the loaded pictures
        step(0, 1279, 1, 5, 0, 0, 2, 1),    // destination runs past the sheet
        step(0, 701, 1, 5, 0, 3),           // link past the table
        step(0, 702, 1, 5, 0, -4),          // link before the table
        step(5, 703, 1, 5, 0, 0),           // good
    });
    tile_gfxanim_tick();
    for (int c : {700, 720, 1279, 701, 702}) EXPECT_EQ(picture(c), 0) << c;
    EXPECT_EQ(picture(703), 6);
    EXPECT_EQ(tile_gfxanim_steps[2].armed, 1);
}

TEST_F(BlockAnimFixture, EmptyTablesMissingEndsAndStandingStill) {
    load({});
    EXPECT_EQ(tile_gfxanim_step_count, 0);
    tile_gfxanim_tick();

    // No end record: the walk stops at the end of the bytes.
    load({step(3, 800, 1, 5, 0, 0), step(4, 801, 1, 5, 0, -1)}, false);
    EXPECT_EQ(tile_gfxanim_step_count, 2);

    sim_step_due = 0;
    tile_gfxanim_tick();
    EXPECT_EQ(picture(800), 0);
#if !POG_EDITION_SOLO
    sim_wait_beat = 0xFF;  // a turn wait's beat moves them too
    tile_gfxanim_tick();
    sim_wait_beat = 0;
    EXPECT_EQ(picture(800), 4);
#endif
}

TEST_F(BlockAnimFixture, RandomWaitsComeFromTheCosmeticGenerator) {
    BlockAnimStep s = step(0, 900, 1, 50, 0, 0);
    s.random = 1;
    load({s});
    game_fx_seed = 5;
    std::uint32_t seed = 5;
    const int wait = rng_next(&seed) % 50;
    tile_gfxanim_tick();
    EXPECT_EQ(tile_gfxanim_steps[0].countdown, wait);
    EXPECT_EQ(game_fx_seed, seed);
}

}  // namespace

namespace {

TEST_F(BlockAnimFixture, TheDiscsChainsAreWholeAndMoveTheWater) {
    for (int g = 1; g <= 5; ++g) {
        SCOPED_TRACE(g);
        const Bytes pictures = disc_block_anim_pictures(g);
        ASSERT_LE(pictures.size(), tile_gfxanim_buffer_size);
        std::copy(pictures.begin(), pictures.end(), tile_gfxanim_buffer);
        tile_gfxanim_loaded = static_cast<std::uint32_t>(pictures.size());
        const Bytes steps = disc_block_anim_steps(g);
        tile_gfxanim_set_steps(steps.data(), static_cast<std::uint32_t>(steps.size()));
        ASSERT_GT(tile_gfxanim_step_count, 0);
        for (int i = 0; i < tile_gfxanim_step_count; ++i) EXPECT_EQ(tile_gfxanim_step_valid[i], 1) << i;
        // Over 100 ticks the calm water row shows more than one picture.
        std::set<std::uint8_t> seen;
        for (int t = 0; t < 100; ++t) {
            tile_gfxanim_tick();
            seen.insert(sheet[340 * tile_picture_bytes + 7]);
        }
        EXPECT_GT(seen.size(), 1u);
    }
}

}  // namespace

TEST(BlockAnimSession, TheSessionsReleaseGivesTheBufferBack) {
    tile_gfxanim_alloc();
    ASSERT_EQ(tile_gfxanim_enabled, 1);
    session_free_resources();
    EXPECT_EQ(tile_gfxanim_enabled, 0);
    EXPECT_EQ(tile_gfxanim_buffer, nullptr);
}
