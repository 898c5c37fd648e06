/*
 * Checks that a power-off request runs the command named by the environment variable and reports
 * whether it succeeded.
 */
#include "platform/power_off.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace {

TEST(PowerOff, UsesTheConfiguredCommandAndReportsItsResult) {
    // The shell commands true and false exit with 0 and 1, so they stand for a command that
    // succeeds and one that fails.
    setenv("VELLOQUIN_SHUTDOWN_COMMAND", "true", 1);
    EXPECT_TRUE(vq::RequestPowerOff());
    setenv("VELLOQUIN_SHUTDOWN_COMMAND", "false", 1);
    EXPECT_FALSE(vq::RequestPowerOff());
    unsetenv("VELLOQUIN_SHUTDOWN_COMMAND");
}

} // namespace
