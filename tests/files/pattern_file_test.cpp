/*
 * Checks the reader of antenna pattern files: listing the type names, loading one type's
 * horizontal and vertical tables of 19 values, and the number parsing, header search and line
 * checks on which loading rests. Fixture values are computed from their index, and tests of
 * partial reads first fill the table with sentinels, so a stored entry can be told from one left
 * alone. Listing and value parsing report trouble by throwing a Failure with a kind, while loading
 * a pattern returns false when its section, its data or the file is missing. The tests share no
 * state and can run in any order.
 */
#include "files/pattern_file.hpp"

#include <gtest/gtest.h>

#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "common/failure.hpp"
#include "tests/support/test_files.hpp"

namespace tolvane {
namespace {

// TOLVANE_FIXTURES has to be a string literal, because it is joined to "/pattern/" at compile
// time.
std::string Fixture(const char* name) { return std::string(TOLVANE_FIXTURES "/pattern/") + name; }

// The fixtures hold base * 100 + k at index k, so every section is told apart exactly.
PatternValues Values(int base) {
  PatternValues v{};
  // Base 1 gives 100 to 118 and base 2 gives 200 to 218. The ranges cannot overlap while a table
  // has fewer than 100 points, so a value from the wrong section or line shows up at once.
  for (int k = 0; k < kPatternPoints; ++k) v[k] = base * 100 + k;
  return v;
}

// Used both as an expected constant table and as a sentinel put in before a load, to prove which
// entries the load left alone.
PatternValues Filled(double x) {
  PatternValues v{};
  v.fill(x);
  return v;
}

TEST(LoadAntennaTypes, SectionNamesInFileOrder) {
  using Names = std::vector<std::string>;
  // A file without headers gives an empty list and no failure, an empty name still counts as a
  // type, and duplicates stay in the list. The three fixtures named for their line ends must all
  // give A and B.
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
  // A name runs from the opening bracket to the first "]", with its blanks kept. So "[lower]]"
  // gives "lower", and "[a[b]c]" gives "a[b", because a second "[" is an ordinary character.
  EXPECT_EQ(ParseAntennaTypes("[ Two  Words ]\r\n[lower]]\r\n[a[b]c]\r\n"),
            (std::vector<std::string>{" Two  Words ", "lower", "a[b"}));
}

TEST(LoadAntennaTypes, FailsOnAHeaderWithoutClosingBracketOrAMissingFile) {
  try {
    LoadAntennaTypes(Fixture("missing_bracket.ANT"));
    // Reached only when the call returns normally. An exception of a type other than Failure
    // leaves the try block and fails the test through the framework.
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
    // Bases handed to Values: 3 and 4 stand for the tables 300 to 318 and 400 to 418.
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
    // A new table for each case, so values left by the case before cannot make this one pass.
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
  // Without "=" the first value is everything up to the first comma, a word followed by the
  // number, and text without a leading number reads as 0. The other 18 values stand alone between
  // commas and are read as usual.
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
  // The two sentinels differ from each other and from the fixture's values, so the checks can also
  // tell the two tables apart.
  PatternTable t{Filled(-1), Filled(-2)};
  EXPECT_FALSE(LoadPatternForType(Fixture("eighteen_values.ANT"), "Short", t));
  // A value is stored once the comma after it is found. Eighteen values have 17 commas, so indexes
  // 0 to 16 are stored, and the load gives up before it writes 17 and 18.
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
    // Both tables start with known contents because a false return alone would not show whether
    // something was written on the way.
    PatternTable t{Filled(7), Filled(8)};
    EXPECT_FALSE(LoadPatternFromBytes(c.bytes, c.name, t)) << c.what;
    EXPECT_EQ(t.Horizontal, Filled(7)) << c.what;
    EXPECT_EQ(t.Vertical, Filled(8)) << c.what;
  }
  // A missing file also gives false here, whereas LoadAntennaTypes throws FileNotFound for it.
  PatternTable t{Filled(7), Filled(8)};
  EXPECT_FALSE(LoadPatternForType(Fixture("does_not_exist.ANT"), "A", t));
  EXPECT_EQ(t.Horizontal, Filled(7));
}

// Not in the AddressSanitizer build: it aborts on a failed allocation instead of throwing.
#if !defined(__SANITIZE_ADDRESS__)
TEST(LoadPatternForType, RunningOutOfMemoryIsNotAMissingPattern) {
  // A sparse file far larger than the address space the child may use: reading it cannot
  // get the memory.
  test_support::TempDir dir;
  const std::string path = dir.File("huge.ANT");
  // The cast to off_t comes before the shift, since 64 << 30 does not fit in a 32-bit int. The
  // size is 64 GiB.
  ASSERT_TRUE(test_support::MakeSparseFile(path, off_t{64} << 30));
  // The value returned by the lambda becomes the exit code, so each outcome has its own number: 2
  // means the pattern loaded, 3 means some other exception. Running in a child keeps the memory
  // limit away from the remaining tests.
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
}
#endif

TEST(LoadPatternForType, FileEndingBeforeTheVerticalLineKeepsTheHorizontal) {
  PatternTable t{Filled(7), Filled(8)};
  EXPECT_FALSE(LoadPatternFromBytes(
      "[A]\r\nHorizontal Data = 1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19\r\n", "A", t));
  // False does not promise an untouched table: the Horizontal line was complete and had been
  // stored before the data ran out. Its 19th value needs no comma after it.
  EXPECT_EQ(t.Horizontal[18], 19);
  EXPECT_EQ(t.Vertical, Filled(8));
}

TEST(LoadPatternForType, OneLineCanFeedBothFields) {
  PatternTable t;
  EXPECT_TRUE(LoadPatternFromBytes(
      "[A]\r\nHorizontal Data, Vertical Data = 1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19",
      "A", t));
  // The line holds both field words, so it serves both tables. The comma between the words does
  // not count as a value separator, because the values are taken from after the "=": index 0 is 1.
  EXPECT_EQ(t.Horizontal, t.Vertical);
  EXPECT_EQ(t.Vertical[0], 1);
  EXPECT_EQ(t.Vertical[18], 19);
}

TEST(ParsePatternValues, EighteenCommasAreNeeded) {
  PatternValues v = Filled(-1);
  // Blanks around a number and text after it are ignored, so " 2 x" gives 2. Index 18 is the text
  // between the 18th and 19th commas, and the trailing 20 is dropped.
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
  // "1,2,3" has two commas, so only the first two values are stored before the failure is thrown.
  EXPECT_EQ(v[0], 1);
  EXPECT_EQ(v[2], -1);  // the last value before the missing comma is not stored
}

TEST(SectionHeaderSearch, FindsExactlyWhatAPlainSearchFinds) {
  // Every header and line of up to 6 and 9 letters over two letters: the borders of
  // periodic headers ("abab", "aaab") are where a fall-back goes wrong.
  auto words = [](std::size_t maxLength) {
    std::vector<std::string> all{""};
    // The list grows while it is being read, so the loop uses an index: push_back may move the
    // elements and would invalidate an iterator. Words come out shortest first, so the loop can
    // stop at the first one of full length. Length 6 gives 127 words and length 9 gives 1023, the
    // empty word included.
    for (std::size_t at = 0; all[at].size() < maxLength; ++at) {
      all.push_back(all[at] + 'a');
      all.push_back(all[at] + 'b');
    }
    return all;
  };
  const std::vector<std::string> lines = words(9);
  int differences = 0;
  for (const std::string& header : words(6)) {
    // One search object serves all the lines, so a partial match left at the end of one line must
    // not carry over into the next.
    SectionHeaderSearch search(header);
    for (const std::string& line : lines) {
      const bool expected = std::string_view(line).find(header) != std::string_view::npos;
      // The counter goes up only on a mismatch, because && skips its right side otherwise. At most
      // five mismatches are printed, while all of them are counted for the final check.
      if (search.FoundIn(line) != expected && ++differences <= 5) {
        ADD_FAILURE() << "\"" << header << "\" in \"" << line << "\"";
      }
    }
  }
  EXPECT_EQ(differences, 0);
}

TEST(SectionHeaderSearch, WorkGrowsWithTheFileNotWithTheNameTimesTheFile) {
  // A name of 750 000 "[" after a comment line of twice as many: a plain search compares
  // the whole name again at each of 750 000 places in the comment.
  const std::size_t k = 750000;
  // With its two brackets the header searched for is k times "[" followed by "]". In the second
  // case it is therefore found at the end of the longer header, whose last k + 1 characters are
  // the same.
  const std::string name(k - 1, '[');
  const std::string values = "1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1\r\n";
  struct {
    const char* what;
    std::string bytes;
    bool loaded;
  } cases[] = {
      {"comment first",
       "x" + std::string(2 * k, '[') + "\r\n[" + name + "]\r\nHorizontal Data = " + values +
           "Vertical Data = " + values,
       true},
      {"longer header first",
       std::string(2 * k, '[') + "]\r\nHorizontal Data = " + values + "Vertical Data = " + values,
       true},
      {"no match", "x" + std::string(2 * k, '[') + "\r\n", false},
  };
  for (const auto& c : cases) {
    PatternTable t;
    PatternReadNotes notes;
    EXPECT_EQ(LoadPatternFromBytes(c.bytes, name, t, &notes), c.loaded) << c.what;
    // Guards the upper bound below, which a counter that was never filled in would meet as well.
    EXPECT_GT(notes.headerComparisons, 0u) << c.what;
    // The added 2 is for the brackets around the name. The case without a match has 1 500 003
    // bytes and a header of 750 001, which allows about 4.5 million comparisons, against some 560
    // 000 million for a plain search.
    EXPECT_LE(notes.headerComparisons, 2 * (c.bytes.size() + name.size() + 2)) << c.what;
    if (c.loaded) {
      EXPECT_EQ(t.Vertical, Filled(1)) << c.what;
    }
  }
}

TEST(PatternReadNotes, LinesThatDoNotEndWithACompleteNumberAndALineEnd) {
  // Eighteen values and their commas, so each case supplies just the 19th value and the way its
  // line ends.
  const std::string v18 = "1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,";
  struct {
    const char* what;
    std::string bytes;
    std::vector<std::size_t> cut;
  } cases[] = {
      {"whole", "[A]\r\nHorizontal Data = " + v18 + "1\r\nVertical Data = " + v18 + "0.25\n", {}},
      {"lone CR ends a line",
       "[A]\rHorizontal Data = " + v18 + "1\rVertical Data = " + v18 + "2\r",
       {}},
      {"blanks after the number",
       "[A]\r\nHorizontal Data = " + v18 + "1  \r\nVertical Data = " + v18 + "1e-3\t\r\n",
       {}},
      {"no line end at the end",
       "[A]\r\nHorizontal Data = " + v18 + "1\r\nVertical Data = " + v18 + "0.75",
       {3}},
      {"cut after the point",
       "[A]\r\nHorizontal Data = " + v18 + "0.\r\nVertical Data = " + v18 + "1\r\n",
       {2}},
      {"cut in the exponent",
       "x\r\n[A]\r\nHorizontal Data = " + v18 + "1e-\r\nVertical Data = " + v18 + "1E\r\n",
       {3, 4}},
      {"cut after a comma",
       "[A]\r\nHorizontal Data = " + v18 + "1,\r\nVertical Data = " + v18 + "1\r\n",
       {2}},
  };
  for (const auto& c : cases) {
    PatternTable t;
    PatternReadNotes notes;
    // A cut line is only noted: the load still succeeds with whatever number could be read.
    EXPECT_TRUE(LoadPatternFromBytes(c.bytes, "A", t, &notes)) << c.what;
    EXPECT_EQ(notes.cutLines, c.cut) << c.what;
  }
}

TEST(PatternReadNotes, CompleteNumbers) {
  // A number needs a digit before any exponent and must not stop at a point, a sign or an "e". So
  // "5.e3" is complete although "0." is not, and a blank at the end does no harm.
  const struct {
    const char* text;
    bool complete;
  } cases[] = {{"1", true},   {"0.25", true}, {".5", true},  {"5.e3", true}, {"-1E+07", true},
               {"2 ", true},  {"", false},    {"0.", false}, {"1e", false},  {"1e+", false},
               {"e5", false}, {".e5", false}, {"-", false},  {"abc", false}, {"1,", false}};
  for (const auto& c : cases) EXPECT_EQ(EndsWithCompleteNumber(c.text), c.complete) << c.text;
}

}  // namespace
}  // namespace tolvane
