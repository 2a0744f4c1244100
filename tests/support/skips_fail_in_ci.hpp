#pragma once
// Under CI (the CI environment variable set) a skipped test fails under its own name: CI
// installs every tool and runs as root, so a skip there is a check that silently never ran.
// On a developer's machine a skip stays a skip.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string_view>

namespace tolvane::test_support {

class SkipFailsInCi : public ::testing::EmptyTestEventListener {
  void OnTestEnd(const ::testing::TestInfo& info) override {
    const ::testing::TestResult& result = *info.result();
    if (!result.Skipped()) return;
    const char* reason = "";
    for (int i = 0; i < result.total_part_count(); ++i) {
      if (result.GetTestPartResult(i).skipped()) reason = result.GetTestPartResult(i).message();
    }
    // Still inside the test: the failure is counted as the test's own.
    ADD_FAILURE() << info.test_suite_name() << "." << info.name()
                  << " was skipped, which CI does not allow: " << reason;
  }
};

inline void FailSkipsUnderCi() {
  const char* ci = std::getenv("CI");
  if (ci == nullptr || *ci == '\0' || std::string_view(ci) == "false") return;
  ::testing::UnitTest::GetInstance()->listeners().Append(new SkipFailsInCi);
}

}  // namespace tolvane::test_support
