#pragma once
// The feedback interface of the core's long jobs: see common/feedback.hpp.

#include "common/feedback.hpp"  // IWYU pragma: export
