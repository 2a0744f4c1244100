#pragma once
// Helpers shared by the hostile-input tests: a private temporary directory, whole-file
// reads and writes, and the generated inputs too large to commit.

#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

namespace tolvane::hostile {

namespace fs = std::filesystem;

class TempDir {
 public:
  TempDir() {
    std::string tmpl = (fs::temp_directory_path() / "tolvane_hostile_XXXXXX").string();
    path_ = ::mkdtemp(tmpl.data());
  }
  ~TempDir() {
    std::error_code ec;
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const fs::path& path() const { return path_; }
  // Ends in "/", as the program's working directory does.
  std::string Dir() const { return path_.string() + "/"; }
  std::string File(const std::string& name) const { return (path_ / name).string(); }
  // Every name in the directory, sorted, so a leftover temporary shows up.
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(path_)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  fs::path path_;
};

inline std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void Put(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string Fixture(const std::string& name) {
  return std::string(TOLVANE_FIXTURES) + "/hostile/" + name;
}

// Bytes that look like an image or an archive: every byte value, NULs and lone CRs included,
// from a fixed generator so that a failure can be reproduced.
inline std::string BinaryBytes(std::size_t size) {
  std::string out = "\x89PNG\r\n\x1a\n";
  std::uint32_t s = 2463534242u;
  while (out.size() < size) {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    out += static_cast<char>(s & 0xFF);
  }
  // No "[" at all: the file then holds no section header by chance.
  for (char& c : out) {
    if (c == '[') c = '{';
  }
  return out;
}

inline constexpr std::size_t kLongLine = std::size_t{10} << 20;  // 10 MB

}  // namespace tolvane::hostile
