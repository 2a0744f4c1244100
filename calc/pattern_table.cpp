/*
 * Keeps the throw for failed table lookups out of the inlined code.
 */
#include "calc/pattern_table.hpp"

#include "common/failure.hpp"

namespace tolvane::pattern_detail {

void ThrowIndexOutOfRange() { throw Failure(FailureKind::IndexOutOfRange); }

}  // namespace tolvane::pattern_detail
