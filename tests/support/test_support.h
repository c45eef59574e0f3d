// Helpers shared by the tests: temporary folders, a current-folder switch,
// file helpers and the death tests' matcher for an exit without a fatal error.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// A fresh folder under the system's temporary folder, removed at the end.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Makes a folder the current one for its lifetime.
class ScopedCwd {
public:
    explicit ScopedCwd(const std::filesystem::path& to);
    ~ScopedCwd();
    ScopedCwd(const ScopedCwd&) = delete;
    ScopedCwd& operator=(const ScopedCwd&) = delete;

private:
    std::filesystem::path old_;
};

void write_file(const std::filesystem::path& p, const std::vector<std::uint8_t>& bytes);
void write_text(const std::filesystem::path& p, const std::string& text);
std::vector<std::uint8_t> read_file(const std::filesystem::path& p);
std::string read_text(const std::filesystem::path& p);

// A pool for the test's lifetime.
// Starts the sound engine as a program's first start would. A test before may
// have left it running (every level start turns it on), and a second start of
// a running engine keeps what it has.
void sound_start_afresh();

class ScopedPool {
public:
    explicit ScopedPool(std::uint32_t size = 1 << 20, std::uint16_t rows = 256);
    ~ScopedPool();
};

// For a death test of an exit that is not a fatal error (a quit, the shutdown,
// a cancelled prompt): matches standard error output that holds no
// "FATAL ERROR" message, so that a fatal error on the way cannot pass for it.
::testing::Matcher<const std::string&> no_fatal_error();
