// Test entry: every test runs on the headless host backend.
#include <gtest/gtest.h>

#include <cstdlib>

#include "host/host.h"

int main(int argc, char** argv) {
    setenv("POGGLETS_HOST", "headless", 0);
    host_set_backend(HostBackend::headless);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
