#pragma once
// The temporaries the safe writer makes beside a file, and the removal of those that writers
// which were killed left behind.

#include <sys/types.h>

#include <string>

namespace tolvane {

// A new temporary for the file `name` in the folder dirFd, open for writing with mode, not yet
// locked. -1 with errno set on failure.
int CreateTemporary(int dir, const std::string& name, mode_t mode, std::string& tempName);

// Removes the user's own temporaries of `name` in dir that no live writer holds. True when a
// live writer's was seen.
bool RemoveStaleTemporaries(int dir, const std::string& name);

}  // namespace tolvane
