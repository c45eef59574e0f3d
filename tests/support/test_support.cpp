/*
 * Sets up and takes down what a test needs outside its own variables: folders on disk, the current
 * folder, the pool and the sound engine. The scoped classes undo in their destructors what their
 * constructors did. In a death test's child each TempDir also puts its path on a list that an exit
 * handler removes from disk. The text helpers go through the byte helpers, which open files in
 * binary mode, so line endings pass unchanged.
 */
#include "support/test_support.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

#include "platform/pool.h"
#include "platform/sfx.h"

namespace fs = std::filesystem;

namespace {

// A death test's child ends through exit() inside its statement, so folders
// made there never see their destructors: they are removed at exit instead.
std::vector<fs::path>& child_dirs() {
    static std::vector<fs::path> dirs;
    return dirs;
}

void remove_child_dirs() {
    // An exception leaving an exit handler would end the process through std::terminate, so a
    // failed removal is only noted in ec.
    std::error_code ec;
    for (const fs::path& p : child_dirs()) fs::remove_all(p, ec);
}

}  // namespace

TempDir::TempDir() {
    const fs::path base = fs::temp_directory_path();
    std::random_device rd;
    for (;;) {
        path_ = base / ("pogtest-" + std::to_string(::getpid()) + "-" + std::to_string(rd()));
        // create_directory returns false for a folder that already exists, so a taken name leads
        // to another draw; other failures throw.
        if (fs::create_directory(path_)) break;
    }
    if (::testing::internal::InDeathTestChild()) {
        // The list is made before the handler is registered, so that it is
        // destroyed only after the handler has run.
        auto& dirs = child_dirs();
        // A static initialiser runs once, so several folders in one child share one handler.
        static const bool registered = std::atexit(remove_child_dirs) == 0;
        (void)registered;
        dirs.push_back(path_);
    }
}

TempDir::~TempDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
    auto& dirs = child_dirs();
    // A folder destroyed in the normal way leaves the list; outside a death test's child there is
    // no entry to erase.
    dirs.erase(std::remove(dirs.begin(), dirs.end(), path_), dirs.end());
}

ScopedCwd::ScopedCwd(const fs::path& to) : old_(fs::current_path()) { fs::current_path(to); }
ScopedCwd::~ScopedCwd() {
    std::error_code ec;
    fs::current_path(old_, ec);
}

void write_file(const fs::path& p, const std::vector<std::uint8_t>& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream f(p, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void write_text(const fs::path& p, const std::string& text) {
    write_file(p, std::vector<std::uint8_t>(text.begin(), text.end()));
}

std::vector<std::uint8_t> read_file(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

std::string read_text(const fs::path& p) {
    const auto b = read_file(p);
    return std::string(b.begin(), b.end());
}

ScopedPool::ScopedPool(std::uint32_t size, std::uint16_t rows) { pool_init(size, rows); }
ScopedPool::~ScopedPool() { pool_destroy(); }

namespace {

class NoFatalError : public ::testing::MatcherInterface<const std::string&> {
public:
    bool MatchAndExplain(const std::string& err, ::testing::MatchResultListener*) const override {
        // Empty output matches too.
        return err.find("FATAL ERROR") == std::string::npos;
    }
    void DescribeTo(std::ostream* os) const override { *os << "holds no FATAL ERROR message"; }
    void DescribeNegationTo(std::ostream* os) const override { *os << "holds a FATAL ERROR message"; }
};

}  // namespace

::testing::Matcher<const std::string&> no_fatal_error() { return ::testing::MakeMatcher(new NoFatalError); }

void sound_start_afresh() {
    sfx_unavailable = 0;
    sfx_shutdown();
    sfx_init();
}
