/*
 * Checks how a failed open is reported: the sentence that names the file is the same for each
 * error number, and only the reason varies, being the system's own text for ENOENT and fixed words
 * for 0 and files::kNotRegularFile.
 */
#include "editor/core/run_failure.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "files/errors.h"

namespace keldrin {
namespace {

TEST(RunFailure, ReasonIsTheTextOfTheErrorNumber) {
  static const struct {
    const char* name;
    int errorNumber;
    std::string reason;
  } kCases[] = {
      {"system error", ENOENT, std::strerror(ENOENT)},
      {"short read", 0, "Unexpected end of file"},
      {"not a regular file", files::kNotRegularFile, "Not a regular file"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    RunFailure failure = openFailure("source", "TOWN.SC1", c.errorNumber);
    EXPECT_EQ(failure.form(), RunFailure::Form::WithReason);
    EXPECT_EQ(failure.text(), "Unable to open source file TOWN.SC1 : ");
    EXPECT_EQ(failure.reason(), c.reason);
    EXPECT_EQ(failure.status(), 1);
  }
}

}  // namespace
}  // namespace keldrin
