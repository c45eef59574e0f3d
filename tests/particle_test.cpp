// Particle bursts: the burst values from their own generator, the hops and
// bounces, the emitters' lifetime, the drawing of shadows and particles, and
// their absence from the shared world.
#include "things/particle.h"

#include <gtest/gtest.h>

#include <vector>

#include "interface/control.h"
#include "platform/cfg.h"
#include "platform/gfx.h"
#include "platform/pool.h"
#include "platform/rng.h"
#include "support/test_support.h"
#include "world/hash.h"
#include "world/rand.h"
#include "world/tick.h"

namespace {

// The pool is a member, so it exists before SetUp allocates from it and outlives TearDown, which
// still has to return the emitters' blocks to it.
struct Particles : ::testing::Test {
    ScopedPool pool;
    void SetUp() override { ASSERT_EQ(particle_emitters_alloc(8), 1); }
    void TearDown() override { particle_emitters_free(); }

    static int live(const Emitter& e) {
        int n = 0;
        for (int i = 0; i < particle_burst_records && e.particles[i].start_x != -1; ++i) n += e.particles[i].active;
        return n;
    }
    // Updates until particle_update_all returns 0, meaning no burst is left running. The limit of
    // 1000 turns a burst that never ends into a failed expectation in the caller instead of a
    // hang.
    static void run_out() {
        for (int i = 0; i < 1000 && particle_update_all(particle_anim_table); ++i) {
        }
    }
};

TEST_F(Particles, TheFirstBurstAfterAllocationHasSixteenParticlesOfMinimumRange46) {
    // The burst values are the first draws of the bursts' own generator.
    std::uint32_t seed = particle_seed_start;
    // Works on a copy of the start seed, so the bursts' own generator is not advanced. The first
    // draw leaves remainder 30, giving 16 + 30 = 46 as the minimum range expected below.
    EXPECT_EQ(16 + rng_next(&seed) % 32, 46);
    const std::uint32_t sim_before = sim_rand_state;
    ASSERT_EQ(particle_burst_spawn(200, 150, particle_anim_table), 1);
    // A burst must not consume draws of the simulation's generator, or a purely visual effect
    // would change what the simulation does next.
    EXPECT_EQ(sim_rand_state, sim_before);
    const Emitter& e = particle_emitters[0];
    EXPECT_EQ(e.state, emitter_active);
    for (int i = 0; i < 16; ++i) {
        const Particle& p = e.particles[i];
        EXPECT_EQ(p.active, 1);
        EXPECT_EQ(p.start_x, 200);
        EXPECT_EQ(p.start_y, 150);
        EXPECT_GE(p.range, 46);
        EXPECT_LT(p.range, 46 + 32);
        EXPECT_EQ(p.arc_angle, 270);
        EXPECT_EQ(p.ground, 16);
        EXPECT_LT(p.anim_row, particle_anim_rows);
        EXPECT_LT(p.anim_frame, 8);
    }
    // A start_x of -1 ends the particle list, so record 16 being the terminator proves that
    // exactly sixteen particles were made.
    EXPECT_EQ(e.particles[16].start_x, -1);
    EXPECT_EQ(e.particles[16].active, 0);
    EXPECT_EQ(particle_emitters[1].state, emitter_free);
    // Eight emitters were requested, and the record after them carries the end mark.
    EXPECT_EQ(particle_emitters[8].state, emitter_end);
}

TEST_F(Particles, BurstsStayWithinTheirLimitsAndANinthActiveBurstIsRefused) {
    // Forty rounds of eight give 320 bursts, enough to sample many different draws against the
    // limits. Each round must start with all emitters free, or the spawns would be refused.
    for (int round = 0; round < 40; ++round) {
        for (int e = 0; e < 8; ++e) ASSERT_EQ(particle_burst_spawn(100, 100, particle_anim_table), 1);
        EXPECT_EQ(particle_burst_spawn(100, 100, particle_anim_table), 0);
        for (int e = 0; e < 8; ++e) {
            const Emitter& em = particle_emitters[e];
            int n = 0;
            while (n < particle_burst_records && em.particles[n].start_x != -1) ++n;
            EXPECT_GE(n, 16);
            EXPECT_LE(n, 31);
            for (int i = 0; i < n; ++i) {
                const Particle& p = em.particles[i];
                EXPECT_GE(p.range, 16);
                // The minimum is at most 16 + 31 = 47 and a particle adds at most 31 to it, hence
                // 78.
                EXPECT_LE(p.range, 78);
                EXPECT_LE(p.bounces, 3);  // the third hop is the last: two bounces
                EXPECT_GE(p.speed, 2);
                EXPECT_LE(p.speed, 5);
            }
        }
        run_out();
        for (int e = 0; e < 8; ++e) EXPECT_EQ(particle_emitters[e].state, emitter_free);
    }
}

TEST_F(Particles, EachBounceHalvesTheHopAndOneOrNoBounceLeftEndsIt) {
    struct Case {
        std::uint8_t bounces;
        int hops;
    };
    // Bounce counts 0 and 1 both end after the first hop. With 3, the range and arc go 40/21,
    // 20/10, 10/5, as integer halving drops the remainder.
    for (const Case c : {Case{0, 1}, Case{1, 1}, Case{2, 2}, Case{3, 3}}) {
        SCOPED_TRACE(c.bounces);
        Emitter& e = particle_emitters[0];
        e.state = emitter_active;
        Particle& p = e.particles[0];
        p = Particle{};
        p.x = p.start_x = 300;
        p.y = p.start_y = 300;
        p.ground = p.height = 16;
        p.arc = 21;
        p.speed = 3;
        p.direction = 90;  // to the right
        p.range = 40;
        // The same starting angle that a fresh burst gives its particles.
        p.arc_angle = 270;
        p.bounces = c.bounces;
        p.active = 1;
        // Closes the list after the single handmade particle, so the update does not run on into
        // the following records.
        e.particles[1].start_x = -1;
        // The first hop is entered by hand because the loop only notices changes of range.
        std::vector<std::pair<int, int>> hops{{40, 21}};
        int top = 0;
        for (int i = 0; i < 200 && p.active; ++i) {
            const std::int16_t range = p.range;
            particle_update_all(particle_anim_table);
            top = std::max(top, int{p.height});
            // A changed range marks the start of a new hop. Testing active as well keeps the final
            // landing from being counted as one.
            if (p.active && p.range != range) hops.push_back({p.range, p.arc});
        }
        EXPECT_EQ(p.active, 0);
        EXPECT_EQ(static_cast<int>(hops.size()), c.hops);
        for (std::size_t h = 1; h < hops.size(); ++h) {
            EXPECT_EQ(hops[h].first, hops[h - 1].first / 2);
            EXPECT_EQ(hops[h].second, hops[h - 1].second / 2);
        }
        // Height is measured from the ground value 16, so an arc of 21 allows a top of 37 at most,
        // and the peak must exceed 31.
        EXPECT_GT(top, 16 + 15);  // the first hop rises close to its arc
        EXPECT_LE(top, 16 + 21);
        EXPECT_EQ(p.height, 16);
        EXPECT_GT(p.x, 300);
        // Direction 90 changes x only. The hop shows in height and leaves y, the position on the
        // ground, untouched.
        EXPECT_EQ(p.y, 300);
        particle_update_all(particle_anim_table);
        // With its only particle inactive, the emitter must be free again after one further update
        // at the latest.
        EXPECT_EQ(e.state, emitter_free);
    }
}

TEST_F(Particles, ParticlesMoveWithoutASimulationStepAndNeverTouchTheWorld) {
    // No simulation step is due, so whatever moves below is moved by the particle update alone.
    sim_step_due = 0;
    const std::uint64_t before = world_hash();
    ASSERT_EQ(particle_burst_spawn(64, 64, particle_anim_table), 1);
    // A copy, not a reference, because the updates change the record in place.
    const Particle first = particle_emitters[0].particles[0];
    EXPECT_EQ(particle_update_all(particle_anim_table), 1);
    EXPECT_EQ(particle_update_all(particle_anim_table), 1);
    const Particle& now = particle_emitters[0].particles[0];
    EXPECT_TRUE(now.x != first.x || now.y != first.y);
    EXPECT_NE(now.anim_frame, first.anim_frame);
    EXPECT_EQ(world_hash(), before);
    run_out();
    EXPECT_EQ(world_hash(), before);
}

TEST_F(Particles, TeardownGivesEveryBlockBack) {
    const std::uint32_t blocks = pool_blocks_in_use();
    particle_emitters_free();
    // Eight emitters take nine pool blocks, and all nine must come back.
    EXPECT_EQ(pool_blocks_in_use(), blocks - 9);
    EXPECT_EQ(particle_emitters, nullptr);
    particle_emitters_free();  // twice is harmless
    // Without emitters, spawning and updating report 0 and do not touch the null table.
    EXPECT_EQ(particle_burst_spawn(1, 1, particle_anim_table), 0);
    EXPECT_EQ(particle_update_all(particle_anim_table), 0);
    ASSERT_EQ(particle_emitters_alloc(8), 1);
    EXPECT_EQ(pool_blocks_in_use(), blocks);
    // An allocation leaves the generator at its start seed. The first test's predicted minimum of
    // 46 depends on that.
    EXPECT_EQ(particle_seed, particle_seed_start);
}

// Drawing into a small screen: the frame's shadow on the ground, the frame
// itself raised by the particle's height; doubled in the doubled view.
struct ParticleDraw : Particles {
    std::vector<std::uint8_t> screen_px = std::vector<std::uint8_t>(640 * 480, 0);
    // Room for 500 frames of 16 x 16, 256 bytes each, so frame f starts at byte f * 256. Both
    // pixel vectors must be declared before the images, which take their data pointers during
    // construction.
    std::vector<std::uint8_t> sheet_px = std::vector<std::uint8_t>(16 * 8000, 0);
    Image screen{screen_px.data(), 640, 480, 8};
    Image sheet{sheet_px.data(), 16, 8000, 8};
    // Copied while the fixture is constructed, before SetUp overwrites the shared table entry;
    // TearDown puts it back.
    PlayerControl saved = control_table[0];

    void SetUp() override {
        Particles::SetUp();
        // Frame 450 + k is a solid block of colour 10 + k.
        for (int f = 450; f < 498; ++f)
            for (int i = 0; i < 256; ++i) sheet_px[static_cast<std::size_t>(f * 256 + i)] = static_cast<std::uint8_t>(10 + f - 450);
        control_table[0] = {};
        control_table[0].view_x = 0;
        control_table[0].view_y = 0;
        control_current = &control_table[0];
        gfx_blit = {};
        gfx_blit.destination = &screen;
        gfx_blit.source = &sheet;
        gfx_blit.clip_right = 640;
        gfx_blit.clip_bottom = 448;
        gfx_lock_per_blit = 0;
        view_double = 0;
    }
    // The blit state is global and points at this fixture's images, so it is cleared before they
    // are destroyed.
    void TearDown() override {
        gfx_blit = {};
        view_double = 0;
        control_table[0] = saved;
        Particles::TearDown();
    }
    // Makes emitter 0 hold exactly one active particle, with the terminator in record 1. Height,
    // row and frame are narrowed to a byte, so they must lie within 0 to 255.
    Particle& one(int x, int y, int height, int row, int frame) {
        Emitter& e = particle_emitters[0];
        e.state = emitter_active;
        Particle& p = e.particles[0];
        p = Particle{};
        p.x = static_cast<std::int16_t>(x);
        p.y = static_cast<std::int16_t>(y);
        p.height = static_cast<std::uint8_t>(height);
        p.anim_row = static_cast<std::uint8_t>(row);
        p.anim_frame = static_cast<std::uint8_t>(frame);
        p.active = 1;
        e.particles[1].start_x = -1;
        return p;
    }
    // Rows are 640 bytes apart, as in the screen image; x and y must lie inside 640 x 480.
    std::uint8_t at(int x, int y) const { return screen_px[static_cast<std::size_t>(y * 640 + x)]; }
};

TEST_F(ParticleDraw, TheShadowLiesOnTheGroundAndTheFrameAboveIt) {
    one(100, 200, 40, 2, 3);  // frame 466 + 3 = 469, colour 29
    // This call draws the shadows and particle_draw_all the frames, so each can be checked on its
    // own.
    particle_draw_all_clipped(particle_anim_table);
    // The 16 x 8 shadow at (x, y - 16), each row two pixels right of the one above.
    EXPECT_EQ(at(100, 184), 0x80);
    EXPECT_EQ(at(115, 184), 0x80);
    EXPECT_EQ(at(116, 184), 0);
    // The eighth row is shifted by 7 * 2 = 14 pixels and covers columns 114 to 129.
    EXPECT_EQ(at(129, 191), 0x80);
    EXPECT_EQ(at(130, 191), 0);
    EXPECT_EQ(at(100, 192), 0);
    particle_draw_all(particle_anim_table);
    // The frame's top is y - height = 200 - 40 = 160, so it fills rows 160 to 175.
    EXPECT_EQ(at(100, 160), 29);
    EXPECT_EQ(at(115, 175), 29);
    EXPECT_EQ(at(100, 176), 0);
    EXPECT_EQ(at(116, 160), 0);
}

TEST_F(ParticleDraw, AShadowNotWhollyInTheViewIsLeftOutButTheParticleIsClipped) {
    one(620, 100, 16, 0, 0);  // the shadow test covers twice the width: 620..651
    particle_draw_all_clipped(particle_anim_table);
    // Columns 620 to 639 of the shadow would be visible, so their staying clear shows that it is
    // dropped whole rather than cut at the edge. Row 84 is 100 - 16, and with height 16 the frame
    // starts there too.
    for (int x = 600; x < 640; ++x) EXPECT_EQ(at(x, 84) & 0x80, 0);
    particle_draw_all(particle_anim_table);
    EXPECT_EQ(at(620, 84), 10);
    EXPECT_EQ(at(635, 84), 10);
}

TEST_F(ParticleDraw, TheDoubledViewDrawsBothAtTwiceTheScale) {
    view_double = 1;
    // The clip limits are in undoubled view units: 320 x 224 covers the same 640 x 448 screen
    // pixels.
    gfx_blit.clip_right = 320;
    gfx_blit.clip_bottom = 224;
    one(50, 100, 20, 1, 0);  // frame 458, colour 18
    particle_draw_all_clipped(particle_anim_table);
    // The shadow's corner (50, 100 - 16) doubles to (100, 168), and its 16 columns become 32.
    EXPECT_EQ(at(100, 168), 0x80);
    EXPECT_EQ(at(131, 168), 0x80);
    EXPECT_EQ(at(132, 168), 0);
    particle_draw_all(particle_anim_table);
    // The frame's corner (50, 100 - 20) doubles to (100, 160), and its 16 x 16 pixels fill 32 x
    // 32.
    EXPECT_EQ(at(100, 160), 18);
    EXPECT_EQ(at(131, 191), 18);
    EXPECT_EQ(at(132, 160), 0);
}

}  // namespace
