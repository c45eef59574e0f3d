// Test entry: every test runs on the headless host backend, with the tests'
// folder of the build tree as its current folder.
//
// The game's fatal exit ends the process with exit code 0. A test that reaches
// it by accident would stop mid-way and, judged by the exit code alone, pass.
// So any end of the process before GoogleTest has reported its results is
// turned into a failure here: the guard below names the test that was running
// and ends the process with a non-zero code. Death tests are not affected:
// their child processes are expected to end, and their statement checks the
// exit code and the message.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "host/host.h"

namespace {

bool tests_reported = false;

void guard_premature_exit() {
    if (tests_reported || ::testing::internal::InDeathTestChild()) return;
    const ::testing::TestInfo* t = ::testing::UnitTest::GetInstance()->current_test_info();
    if (t) {
        std::fprintf(stderr, "\nTEST ENDED ITS PROCESS: %s.%s ended the process before its result was reported\n",
                     t->test_suite_name(), t->name());
    } else {
        std::fprintf(stderr, "\nTEST ENDED ITS PROCESS: the process ended before the test results were reported\n");
    }
    std::fflush(stderr);
    ::_exit(70);
}

}  // namespace

int main(int argc, char** argv) {
    // What the code under test writes to its current folder (DDERR.OUT,
    // WINPG.CFG, screen dumps) lands in the build tree, wherever the program
    // was started from.
    std::filesystem::current_path(POG_BINARY_DIR "/tests");
    setenv("POGGLETS_HOST", "headless", 0);
    host_set_backend(HostBackend::headless);
    ::testing::InitGoogleTest(&argc, argv);
    std::atexit(guard_premature_exit);
    const int result = RUN_ALL_TESTS();
    tests_reported = true;
    return result;
}
