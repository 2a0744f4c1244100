#pragma once
// The folder of the running program, where its helper and its modules are looked for.

#include <string>

namespace tolvane {

// The running program's folder from /proc/self/exe, with its closing '/'; empty when the
// link cannot be read (or is too long to trust).
std::string OwnFolder();

}  // namespace tolvane
