/*
 * Finds directories by asking the running system, and cuts a program's base name out of its path.
 * The directories found here pass through WithTrailingSeparator, so a file name can be appended
 * directly. The system directory comes from the dynamic loader's record of a library in this
 * process, and a failed lookup yields a fallback text instead of an error.
 */
#include "platform/directories.hpp"

#include <dlfcn.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <vector>

namespace tolvane {

namespace {

bool IsDirectory(const char* path) {
  struct stat st {};
  return ::stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

// The canonical directory of an already loaded shared library, or "" when it is not loaded.
std::string LoadedLibraryDirectory(const char* soname) {
  // RTLD_NOLOAD yields a handle only for a library already in the process. That handle still
  // counts as a reference, which dlclose gives back.
  void* handle = ::dlopen(soname, RTLD_LAZY | RTLD_NOLOAD);
  if (handle == nullptr) return {};
  std::string file;
  link_map* map = nullptr;
  if (::dlinfo(handle, RTLD_DI_LINKMAP, &map) == 0 && map != nullptr && map->l_name != nullptr) {
    file = map->l_name;
  }
  ::dlclose(handle);
  const auto slash = file.rfind('/');
  if (slash == std::string::npos) return {};
  std::string directory = file.substr(0, slash + 1);
  // /lib is a link to /usr/lib on current systems; show where the files really are.
  char resolved[PATH_MAX];
  if (::realpath(directory.c_str(), resolved) != nullptr) return resolved;
  return directory;
}

}  // namespace

std::string WithTrailingSeparator(std::string path) {
  if (path.empty() || path.back() != '/') path.push_back('/');
  return path;
}

std::string WindowsDirectoryPath() {
  return WithTrailingSeparator(IsDirectory("/usr") ? "/usr" : "");
}

std::string SystemDirectoryPath() {
  for (const char* soname : {"libstdc++.so.6", "libQt6Core.so.6"}) {
    const std::string directory = LoadedLibraryDirectory(soname);
    if (!directory.empty()) return WithTrailingSeparator(directory);
  }
  return WithTrailingSeparator("");
}

std::string SystemFilesDirectory(const std::string& windowsDirectory,
                                 const std::string& systemDirectory) {
  if (windowsDirectory.find(systemDirectory) == std::string::npos) return systemDirectory;
  return windowsDirectory;
}

std::string WorkingDirectory() {
  std::vector<char> buffer(PATH_MAX);
  while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
    // ERANGE means the path did not fit, so the buffer doubles and the call is repeated; other
    // errors end the search.
    if (errno != ERANGE) return "./";
    buffer.resize(buffer.size() * 2);
  }
  return WithTrailingSeparator(buffer.data());
}

std::string BaseNameOf(std::string_view programPath) {
  const auto slash = programPath.rfind('/');
  std::string_view name =
      slash == std::string_view::npos ? programPath : programPath.substr(slash + 1);
  // Only the last extension goes: archive.tar.gz becomes archive.tar.
  const auto dot = name.rfind('.');
  if (dot != std::string_view::npos && dot > 0) name = name.substr(0, dot);
  return std::string(name);
}

}  // namespace tolvane
