// Shared main of the core tests: numbers are never locale-formatted, so pin the C locale.
#include <gtest/gtest.h>

#include <clocale>

#include "tests/support/skips_fail_in_ci.hpp"

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "C");
  ::testing::InitGoogleTest(&argc, argv);
  tolvane::test_support::FailSkipsUnderCi();
  return RUN_ALL_TESTS();
}
