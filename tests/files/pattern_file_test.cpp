#include "files/pattern_file.hpp"

#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

#include "common/failure.hpp"
#include "tests/support/test_files.hpp"

namespace tolvane {
namespace {

std::string Fixture(const char* name) { return std::string(TOLVANE_FIXTURES "/pattern/") + name; }

// The fixtures hold base * 100 + k at index k, so every section is told apart exactly.
PatternValues Values(int base) {
  PatternValues v{};
  for (int k = 0; k < kPatternPoints; ++k) v[k] = base * 100 + k;
  return v;
}

PatternValues Filled(double x) {
  PatternValues v{};
  v.fill(x);
  return v;
}

TEST(LoadAntennaTypes, SectionNamesInFileOrder) {
  using Names = std::vector<std::string>;
  struct {
    const char* file;
    Names names;
  } cases[] = {
      {"no_headers.ANT", {}},
      {"empty_name.ANT", {""}},
      {"text_after_bracket.ANT", {"Dipole"}},
      {"duplicate_names.ANT", {"Same", "Same"}},
      {"comment_before_header.ANT", {"Other", "Target"}},
      {"indented_header.ANT", {"Indented"}},
      {"lf_only.ANT", {"A", "B"}},
      {"lone_cr.ANT", {"A", "B"}},
      {"no_final_eol.ANT", {"A", "B"}},
  };
  for (const auto& c : cases) EXPECT_EQ(LoadAntennaTypes(Fixture(c.file)), c.names) << c.file;
}

TEST(LoadAntennaTypes, NamesAreTakenExactly) {
  EXPECT_EQ(ParseAntennaTypes("[ Two  Words ]\r\n[lower]]\r\n[a[b]c]\r\n"),
            (std::vector<std::string>{" Two  Words ", "lower", "a[b"}));
}

TEST(LoadAntennaTypes, FailsOnAHeaderWithoutClosingBracketOrAMissingFile) {
  try {
    LoadAntennaTypes(Fixture("missing_bracket.ANT"));
    ADD_FAILURE() << "no failure";
  } catch (const Failure& f) {
    EXPECT_EQ(f.kind(), FailureKind::MissingCloseBracket);
  }
  try {
    LoadAntennaTypes(Fixture("does_not_exist.ANT"));
    ADD_FAILURE() << "no failure";
  } catch (const Failure& f) {
    EXPECT_EQ(f.kind(), FailureKind::FileNotFound);
  }
}

TEST(LoadPatternForType, ReadsTheSectionsTwoLines) {
  struct {
    const char* file;
    const char* name;
    int horizontal, vertical;
  } cases[] = {
      {"empty_name.ANT", "", 1, 2},
      {"text_after_bracket.ANT", "Dipole", 1, 2},
      {"missing_bracket.ANT", "Good", 1, 2},          // the search never looks at other headers
      {"duplicate_names.ANT", "Same", 1, 2},          // always the first section of that name
      {"comment_before_header.ANT", "Target", 1, 2},  // the comment starts the section
      {"missing_vertical.ANT", "First", 1, 2},        // Vertical from the next section
      {"two_horizontal.ANT", "Twice", 2, 3},          // the later Horizontal line wins
      {"indented_header.ANT", "Indented", 1, 2},
      {"lf_only.ANT", "B", 3, 4},
      {"lone_cr.ANT", "B", 3, 4},
      {"no_final_eol.ANT", "B", 3, 4},
  };
  for (const auto& c : cases) {
    PatternTable t;
    EXPECT_TRUE(LoadPatternForType(Fixture(c.file), c.name, t)) << c.file;
    EXPECT_EQ(t.Horizontal, Values(c.horizontal)) << c.file;
    EXPECT_EQ(t.Vertical, Values(c.vertical)) << c.file;
  }
}

TEST(LoadPatternForType, LowerCaseWordsWithoutEqualsSign) {
  PatternTable t;
  EXPECT_TRUE(LoadPatternForType(Fixture("lowercase_no_equals.ANT"), "Lower", t));
  PatternValues h = Values(1);
  h[0] = 0;  // the value text is the whole line, which starts with a word
  EXPECT_EQ(t.Horizontal, h);
  EXPECT_EQ(t.Vertical, Values(2));
}

TEST(LoadPatternForType, ValuesAfterTheNineteenthAreIgnored) {
  PatternTable t;
  EXPECT_TRUE(LoadPatternForType(Fixture("twenty_values.ANT"), "Twenty", t));
  EXPECT_EQ(t.Horizontal, Values(1));
  EXPECT_EQ(t.Vertical, Values(2));
}

TEST(LoadPatternForType, ShortLineKeepsWhatWasStoredBeforeIt) {
  PatternTable t{Filled(-1), Filled(-2)};
  EXPECT_FALSE(LoadPatternForType(Fixture("eighteen_values.ANT"), "Short", t));
  PatternValues h = Values(1);
  h[17] = -1;
  h[18] = -1;
  EXPECT_EQ(t.Horizontal, h);
  EXPECT_EQ(t.Vertical, Filled(-2));  // its line comes later and is not read
}

TEST(LoadPatternForType, MissingPiecesLeaveTheTableAsItWas) {
  struct {
    const char* what;
    std::string bytes;
    const char* name;
  } cases[] = {
      {"no such section", "[A]\r\nHorizontal Data = 1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1\r\n",
       "B"},
      {"name differs in case", "[Dipole]\r\nVertical Data = 1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1",
       "dipole"},
      {"empty file", "", "A"},
  };
  for (const auto& c : cases) {
    PatternTable t{Filled(7), Filled(8)};
    EXPECT_FALSE(LoadPatternFromBytes(c.bytes, c.name, t)) << c.what;
    EXPECT_EQ(t.Horizontal, Filled(7)) << c.what;
    EXPECT_EQ(t.Vertical, Filled(8)) << c.what;
  }
  PatternTable t{Filled(7), Filled(8)};
  EXPECT_FALSE(LoadPatternForType(Fixture("does_not_exist.ANT"), "A", t));
  EXPECT_EQ(t.Horizontal, Filled(7));
}

TEST(LoadPatternForType, RunningOutOfMemoryIsNotAMissingPattern) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer aborts on a failed allocation instead of throwing";
#else
  // A sparse file far larger than the address space the child may use: reading it cannot
  // get the memory.
  test_support::TempDir dir;
  const std::string path = dir.File("huge.ANT");
  ASSERT_TRUE(test_support::MakeSparseFile(path, off_t{64} << 30));
  const int code = test_support::ExitCodeWithLittleMemory([&] {
    PatternTable t;
    try {
      return LoadPatternForType(path, "A", t) ? 2 : 1;
    } catch (const std::bad_alloc&) {
      return 0;
    } catch (...) {
      return 3;
    }
  });
  // 0: bad_alloc came through; 1: it was taken for a missing pattern.
  EXPECT_EQ(code, 0);
#endif
}

TEST(LoadPatternForType, FileEndingBeforeTheVerticalLineKeepsTheHorizontal) {
  PatternTable t{Filled(7), Filled(8)};
  EXPECT_FALSE(LoadPatternFromBytes(
      "[A]\r\nHorizontal Data = 1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19\r\n", "A", t));
  EXPECT_EQ(t.Horizontal[18], 19);
  EXPECT_EQ(t.Vertical, Filled(8));
}

TEST(LoadPatternForType, OneLineCanFeedBothFields) {
  PatternTable t;
  EXPECT_TRUE(LoadPatternFromBytes(
      "[A]\r\nHorizontal Data, Vertical Data = 1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19",
      "A", t));
  EXPECT_EQ(t.Horizontal, t.Vertical);
  EXPECT_EQ(t.Vertical[0], 1);
  EXPECT_EQ(t.Vertical[18], 19);
}

TEST(ParsePatternValues, EighteenCommasAreNeeded) {
  PatternValues v = Filled(-1);
  ParsePatternValues(" .5 ,1e-1, 2 x,abc,,6,7,8,9,10,11,12,13,14,15,16,17,18, 19 ,20", v);
  EXPECT_EQ(v[0], 0.5);
  EXPECT_EQ(v[1], 0.1);
  EXPECT_EQ(v[2], 2);
  EXPECT_EQ(v[3], 0);  // no number reads as 0
  EXPECT_EQ(v[4], 0);
  EXPECT_EQ(v[18], 19);

  v = Filled(-1);
  try {
    ParsePatternValues("1,2,3", v);
    ADD_FAILURE() << "no failure";
  } catch (const Failure& f) {
    EXPECT_EQ(f.kind(), FailureKind::TooFewValues);
  }
  EXPECT_EQ(v[0], 1);
  EXPECT_EQ(v[2], -1);  // the last value before the missing comma is not stored
}

}  // namespace
}  // namespace tolvane
