// A test that always skips: ctest runs it with and without CI set to see what a skip becomes.
#include <gtest/gtest.h>

TEST(SkipProbe, Skips) { GTEST_SKIP() << "the probe always skips"; }
