#pragma once
#include <gtest/gtest.h>

namespace testsupport {

// True when the environment says CI=true (or 1).
bool RunningInCI();

}  // namespace testsupport

// For tests that need a GL context, a window or a virtual device: skips the test when there is
// none, with the reason; with CI=true that is a failure instead, so a machine that lost its
// software GL driver cannot pass the run by skipping. Streams like GTEST_SKIP's message:
//   if (!w) SKIP_OR_FAIL_WITHOUT_DEVICE("no GL context: " << why);
#define SKIP_OR_FAIL_WITHOUT_DEVICE(message)                                                                          \
    do {                                                                                                              \
        if (::testsupport::RunningInCI()) GTEST_FAIL() << message << " (with CI=true a missing device is a failure)"; \
        else GTEST_SKIP() << message;                                                                                 \
    } while (0)
