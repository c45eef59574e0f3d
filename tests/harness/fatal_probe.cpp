// A test program that shows the test entry's guard at work: one test reaches
// the fatal exit outside a death test and must be reported failed, whether it
// runs alone (as CTest runs each test) or with the whole program; a death test
// of the same exit still passes. tests/run/harness_fatal.sh runs it both ways.
#include <gtest/gtest.h>

#include <cstdio>

#include "platform/win.h"

TEST(Probe, DeathTestOfTheFatalExitPasses) {
    EXPECT_EXIT(win_fatal_exit("probe: expected fatal error"), testing::ExitedWithCode(0),
                "probe: expected fatal error");
}

TEST(Probe, FatalExitOutsideADeathTest) {
    win_fatal_exit("probe: fatal error outside a death test");
}

TEST(Probe, TestAfterTheFatalExit) {
    std::printf("probe: the test after the fatal exit ran\n");
    SUCCEED();
}
