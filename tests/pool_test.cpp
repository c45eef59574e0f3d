/*
 * Checks where the block pool places its blocks, what it does with freed ones and how it ends the
 * program when a request cannot be met. Most tests open a small ScopedPool of their own, so
 * addresses can be predicted from its base and the sizes requested before. Placement depends on
 * the order of allocations and frees, so steps cannot be swapped freely. The death tests call
 * pool_init inside the child process, which leaves the parent without that pool.
 */
#include "platform/pool.h"

#include <gtest/gtest.h>

#include <cstring>

#include "support/test_support.h"

namespace {

// Lays out blocks of the given sizes one after the other and frees the ones
// marked, leaving gaps of those sizes.
std::vector<std::uint8_t*> layout(std::initializer_list<std::pair<std::uint32_t, bool>> blocks) {
    std::vector<std::uint8_t*> out;
    for (auto [size, keep] : blocks) out.push_back(pool_alloc(1, size));
    std::size_t i = 0;
    // Freeing waits until every block is placed, or a later block could land in an earlier gap.
    // Freed entries become null in the returned list, so callers must locate gaps from the kept
    // neighbours.
    for (auto [size, keep] : blocks) {
        if (!keep) pool_free(&out[i]);
        ++i;
    }
    return out;
}

}  // namespace

TEST(Pool, FirstBlockAtBaseAndBlocksFollowEachOther) {
    ScopedPool pool(4096, 16);
    std::uint8_t* a = pool_alloc(1, 32);
    std::uint8_t* b = pool_alloc(3, 16);
    std::uint8_t* c = pool_alloc(1, 16);
    EXPECT_EQ(a, pool_base);
    EXPECT_EQ(b, a + 32);
    // Three items of 16 bytes take 48, so the third block starts there.
    EXPECT_EQ(c, b + 48);
    EXPECT_EQ(pool_blocks_in_use(), 3u);
}

TEST(Pool, ChoosesExactFitThenSmallestThenLowest) {
    struct Case {
        const char* what;
        std::uint32_t gap1, gap2, request;
        int expected_gap;  // 1 or 2
    };
    const Case cases[] = {
        {"exact fit wins although higher", 112, 64, 64, 2},
        {"smallest that is large enough", 112, 80, 64, 2},
        {"equal sizes: the lower one", 80, 80, 64, 1},
        {"exact fit in the lower gap", 64, 64, 64, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedPool pool(4096, 16);
        // The last kept block closes the second gap, which would otherwise merge with the free
        // rest of the pool. With gaps of 112 and 80 and a request of 64, the 80 is chosen.
        auto b = layout({{16, true}, {c.gap1, false}, {16, true}, {c.gap2, false}, {16, true}});
        const std::uint8_t* gap1 = b[0] + 16;
        const std::uint8_t* gap2 = b[2] + 16;
        std::uint8_t* p = pool_alloc(1, c.request);
        EXPECT_EQ(p, c.expected_gap == 1 ? gap1 : gap2);
    }
}

TEST(Pool, NothingIsOfferedBelowTheLowestBlockInUse) {
    ScopedPool pool(4096, 16);
    auto b = layout({{64, false}, {16, true}});
    std::uint8_t* p = pool_alloc(1, 64);
    // The freed 64 bytes at the base would fit exactly, but they lie below the lowest block in
    // use, so the new block goes behind it.
    EXPECT_EQ(p, b[1] + 16);
    // Once nothing is in use the whole pool is offered again.
    pool_free(&p);
    pool_free(&b[1]);
    EXPECT_EQ(pool_alloc(1, 64), pool_base);
}

TEST(Pool, BlocksAreZeroFilledAlsoWhenReused) {
    ScopedPool pool(4096, 16);
    std::uint8_t* keep = pool_alloc(1, 16);
    std::uint8_t* a = pool_alloc(1, 256);
    std::memset(a, 0xFF, 256);
    std::uint8_t* was = a;
    pool_free(&a);
    std::uint8_t* b = pool_alloc(1, 256);
    // Only the same address proves anything: elsewhere the bytes would never have held 0xFF.
    ASSERT_EQ(b, was);
    for (int i = 0; i < 256; ++i) ASSERT_EQ(b[i], 0) << i;
    (void)keep;
}

TEST(Pool, FreeClearsTheVariableSoADoubleFreeFreesNothing) {
    ScopedPool pool(4096, 16);
    std::uint8_t* a = pool_alloc(1, 16);
    std::uint8_t* b = pool_alloc(1, 16);
    pool_free(&a);
    EXPECT_EQ(a, nullptr);
    pool_free(&a);
    EXPECT_EQ(pool_blocks_in_use(), 1u);
    // b stays in use: the next block goes after it, not below it.
    EXPECT_EQ(pool_alloc(1, 16), b + 16);
    // An address the pool never handed out: the variable is cleared all the same, and the count
    // stays at two.
    int unknown = 0;
    int* u = &unknown;
    pool_free(&u);
    EXPECT_EQ(u, nullptr);
    EXPECT_EQ(pool_blocks_in_use(), 2u);
}

TEST(Pool, EmptyRequestNeverAliasesALiveBlock) {
    ScopedPool pool(4096, 16);
    std::uint8_t* a = pool_alloc(1, 64);
    std::uint8_t* z1 = pool_alloc(1, 0);
    std::uint8_t* z2 = pool_alloc(0, 8);
    EXPECT_NE(z1, a);
    EXPECT_NE(z2, a);
    // Empty requests still occupy blocks of their own, which is why they must be freed and are
    // counted until then.
    EXPECT_NE(z1, z2);
    EXPECT_GE(z1, a + 64);
    pool_free(&z1);
    pool_free(&z2);
    EXPECT_EQ(pool_blocks_in_use(), 1u);
    pool_free(&a);
    EXPECT_EQ(pool_blocks_in_use(), 0u);
}

TEST(PoolDeathTest, FullRowTableIsFatalAndNamesTheRequest) {
    // Four rows take the requests of 16 to 19 bytes, and the fifth, of 20, finds none. The exit
    // code is 0 even for a fatal error, so the message is what identifies the failure.
    EXPECT_EXIT(
        {
            pool_init(4096, 4);
            for (int i = 0; i < 5; ++i) pool_alloc(1, 16 + i);
        },
        testing::ExitedWithCode(0), "no free block row for a request of 1 x 20 bytes");
}

TEST(PoolDeathTest, NoFittingGapIsFatal) {
    // After 1000 of 1024 bytes only 24 remain. Rows are still free, so space is what runs out.
    EXPECT_EXIT(
        {
            pool_init(1024, 8);
            pool_alloc(1, 1000);
            pool_alloc(1, 100);
        },
        testing::ExitedWithCode(0), "no room for a request of 1 x 100 bytes");
}

TEST(PoolDeathTest, SizeProductDoesNotWrap) {
    // 0x10000 x 0x10001 wraps to 0x10000 in 32 bits, which would fit.
    EXPECT_EXIT(
        {
            pool_init(1 << 20, 8);
            pool_alloc(0x10000, 0x10001);
        },
        testing::ExitedWithCode(0), "request of 65536 x 65537 bytes is larger than the pool");
}

TEST(Pool, DestroyAndFreeWithoutAPoolDoNothing) {
    pool_destroy();
    pool_destroy();
    int x = 0;
    int* p = &x;
    // Even with no pool the variable is set to null.
    pool_free(&p);
    EXPECT_EQ(p, nullptr);
}
