// The committed emblem is the generator's output, in the bitmap form the panel expects.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

namespace {

// Binary mode keeps every byte as stored. A file that cannot be opened gives an empty string.
std::string Read(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Reads a little-endian number from its last byte down: 36 B0 00 00 gives 0xB036, or 45110. The
// cast to an unsigned byte stops values from 0x80 up from being sign-extended.
std::uint32_t Le(const std::string& b, int at, int bytes) {
  std::uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | static_cast<std::uint8_t>(b[at + i]);
  return v;
}

TEST(Emblem, CommittedBitmapIsTheGeneratorsOutput) {
  const auto out = std::filesystem::temp_directory_path() / "tolvane_emblem_test.bmp";
  const std::string command = std::string(TOLVANE_MAKE_EMBLEM) + " " + out.string();
  ASSERT_EQ(std::system(command.c_str()), 0);
  const std::string generated = Read(out);
  std::filesystem::remove(out);
  EXPECT_EQ(generated, Read(std::filesystem::path(TOLVANE_SOURCE_DIR) / "dialogs/emblem.bmp"));
}

TEST(Emblem, FourBitUncompressedInBlackGreyAndWhite) {
  const std::string b = Read(std::filesystem::path(TOLVANE_SOURCE_DIR) / "dialogs/emblem.bmp");
  // 118 bytes of headers and palette, then 296 rows of 152 bytes: 118 + 44992 = 45110.
  ASSERT_EQ(b.size(), 45110u);
  EXPECT_EQ(b.substr(0, 2), "BM");
  EXPECT_EQ(Le(b, 2, 4), 45110u);
  EXPECT_EQ(Le(b, 10, 4), 118u);
  EXPECT_EQ(Le(b, 18, 4), 303u);
  EXPECT_EQ(Le(b, 22, 4), 296u);
  EXPECT_EQ(Le(b, 28, 2), 4u);
  EXPECT_EQ(Le(b, 30, 4), 0u);  // uncompressed
  EXPECT_EQ(Le(b, 54 + 7 * 4, 4), 0xC0C0C0u);
  EXPECT_EQ(Le(b, 54 + 15 * 4, 4), 0xFFFFFFu);
  std::set<int> used;
  for (int row = 0; row < 296; ++row) {
    for (int x = 0; x < 303; ++x) {
      // Two pixels share a byte, the left one in the high half; 303 pixels need 151.5 bytes, so a
      // row takes 152, already a multiple of four.
      const auto byte = static_cast<std::uint8_t>(b[118 + row * 152 + x / 2]);
      used.insert(x % 2 == 0 ? byte >> 4 : byte & 0x0F);
    }
  }
  EXPECT_EQ(used, (std::set<int>{0, 7, 15}));
}

}  // namespace
