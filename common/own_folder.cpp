/*
 * Cuts the executable's path after its last slash; a result that fills all 4096 bytes is refused,
 * since readlink cuts longer paths without notice.
 */
#include "common/own_folder.hpp"

#include <unistd.h>

#include <cstddef>

namespace tolvane {

std::string OwnFolder() {
  std::string path(4096, '\0');
  const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size());
  if (n <= 0 || static_cast<std::size_t>(n) >= path.size()) return {};
  path.resize(static_cast<std::size_t>(n));
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {};
  return path.substr(0, slash + 1);
}

}  // namespace tolvane
