/*
 * Checks chunked reading, closing and the fatal open of a missing file against real files in a
 * temporary directory, with a callback that logs the stream position as chunks arrive.
 */
#include "platform/file.h"

#include <gtest/gtest.h>

#include "platform/pool.h"
#include "support/test_support.h"

namespace {

// The progress callback takes no arguments, so the stream it measures has to be stored here before
// the read starts.
std::FILE* progress_file = nullptr;
std::vector<long> progress_positions;

void record_progress() { progress_positions.push_back(std::ftell(progress_file)); }

}  // namespace

TEST(File, ChunkedReadOf20000BytesReadsThreeChunks) {
    TempDir dir;
    ScopedPool pool;
    std::vector<std::uint8_t> bytes(20000);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + 3);
    write_file(dir.path() / "big.bin", bytes);

    std::FILE* f = file_open((dir.path() / "big.bin").c_str(), "rb");
    progress_file = f;
    progress_positions.clear();
    std::vector<std::uint8_t> dest(20000);
    const std::uint32_t got = file_read_chunked(dest.data(), 1, 20000, f, 8192, record_progress);
    EXPECT_EQ(got, 20000u);
    EXPECT_EQ(dest, bytes);
    // 20000 is 8192 + 8192 + 3616: the last step stops at the file end, not at 24576.
    EXPECT_EQ(progress_positions, (std::vector<long>{8192, 16384, 20000}));
    EXPECT_EQ(pool_blocks_in_use(), 0u);  // the temporary block is given back
    EXPECT_EQ(file_close(&f), 0);
    EXPECT_EQ(f, nullptr);
}

TEST(File, ChunkedReadStopsAtTheFileEnd) {
    TempDir dir;
    ScopedPool pool;
    write_file(dir.path() / "short.bin", std::vector<std::uint8_t>(100, 5));
    std::FILE* f = file_open((dir.path() / "short.bin").c_str(), "rb");
    std::vector<std::uint8_t> dest(1000, 0);
    // The request is for 10 times 100, or 1000, bytes and the file holds 100. The result counts
    // bytes, not items, and a null callback is accepted.
    EXPECT_EQ(file_read_chunked(dest.data(), 10, 100, f, 64, nullptr), 100u);
    file_close(&f);
}

TEST(FileDeathTest, MissingFileIsFatalWithItsName) {
    TempDir dir;
    ScopedCwd cwd(dir.path());
    EXPECT_EXIT(file_open("nope.bin", "rb"), testing::ExitedWithCode(0), "Could not open file: nope.bin");
}
