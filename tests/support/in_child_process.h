// Runs part of a test in a child process of its own: for what leaves a
// mark on the whole process that nothing takes back, such as an interrupt
// noted by the editor's signal handlers. The child's failures are printed
// as they happen and fail the test in the parent as well.
#pragma once

#include <gtest/gtest.h>

#include <functional>

namespace scenery::testing {

// Success when `body` ran in the child without a failure.
::testing::AssertionResult inChildProcess(const std::function<void()>& body);

}  // namespace scenery::testing
