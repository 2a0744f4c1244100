#include "platform/directories.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace tolvane {
namespace {

TEST(Directories, SystemFilesDirectoryIsTheSystemDirectoryUnlessItLiesWithinTheOther) {
  struct Case {
    const char* windows;
    const char* system;
    const char* expected;
  };
  const Case cases[] = {
      {"/windows/", "/windows/system/", "/windows/system/"},
      {"/usr/", "/usr/lib/x86_64-linux-gnu/", "/usr/lib/x86_64-linux-gnu/"},
      // A failed system query gives "/", which occurs in every path.
      {"/usr/", "/", "/usr/"},
      // A failed Windows query gives "/", which holds no longer path.
      {"/", "/usr/lib/x86_64-linux-gnu/", "/usr/lib/x86_64-linux-gnu/"},
      {"/", "/", "/"},
      // Containment anywhere counts, not only at the start.
      {"/opt/usr/lib/", "/usr/", "/opt/usr/lib/"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SystemFilesDirectory(c.windows, c.system), c.expected)
        << c.windows << " " << c.system;
  }
}

TEST(Directories, TrailingSeparatorIsAddedOnceAndAnEmptyPathBecomesTheRoot) {
  EXPECT_EQ(WithTrailingSeparator(""), "/");
  EXPECT_EQ(WithTrailingSeparator("/"), "/");
  EXPECT_EQ(WithTrailingSeparator("/usr"), "/usr/");
  EXPECT_EQ(WithTrailingSeparator("/usr/"), "/usr/");
}

TEST(Directories, StandInsNameRealDirectories) {
  EXPECT_EQ(WindowsDirectoryPath(), "/usr/");
  const std::string system = SystemDirectoryPath();
  ASSERT_EQ(system.back(), '/');
  EXPECT_TRUE(std::filesystem::exists(system + "libstdc++.so.6")) << system;
  // The usual pair: the system directory is chosen.
  EXPECT_EQ(SystemFilesDirectory(WindowsDirectoryPath(), system), system);
}

TEST(Directories, WorkingDirectoryEndsInOneSeparatorAndTheRootStaysAsItIs) {
  const auto saved = std::filesystem::current_path();
  char pattern[] = "/tmp/tolvane-wd-XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const std::string models = std::string(pattern) + "/models";
  std::filesystem::create_directory(models);

  std::filesystem::current_path(models);
  EXPECT_EQ(WorkingDirectory(), models + "/");
  std::filesystem::current_path("/");
  EXPECT_EQ(WorkingDirectory(), "/");

  // A removed current directory yields a relative path that finds nothing, not the root.
  std::filesystem::current_path(models);
  std::filesystem::remove(models);
  EXPECT_EQ(WorkingDirectory(), "./");

  std::filesystem::current_path(saved);
  std::filesystem::remove_all(pattern);
}

TEST(Directories, BaseNameDropsDirectoryAndLastExtension) {
  const std::pair<const char*, const char*> cases[] = {
      {"/usr/bin/tolvane", "tolvane"},
      {"tolvane", "tolvane"},
      {"./TOLVANE.EXE", "TOLVANE"},
      {"/opt/tools.d/field", "field"},  // a dot in a directory is no extension
      {"/home/u/field.v2.bin", "field.v2"},
      {"/home/u/.tolvane", ".tolvane"},
  };
  for (const auto& [path, expected] : cases) EXPECT_EQ(BaseNameOf(path), expected) << path;
}

}  // namespace
}  // namespace tolvane
