#pragma once
// The kind of Failure a piece of code throws.

#include <gtest/gtest.h>

#include <functional>

#include "common/failure.hpp"

namespace tolvane::test_support {

// The kind thrown; a test failure, and ArgumentOutOfRange, when nothing is thrown.
inline FailureKind KindOf(const std::function<void()>& body) {
  try {
    body();
  } catch (const Failure& f) {
    return f.kind();
  }
  ADD_FAILURE() << "no failure thrown";
  return FailureKind::ArgumentOutOfRange;
}

}  // namespace tolvane::test_support
