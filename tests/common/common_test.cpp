#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <random>

#include "common/control_chars.hpp"
#include "common/failure.hpp"
#include "common/lenient_number.hpp"
#include "common/messages.hpp"
#include "common/number_format.hpp"
#include "common/own_folder.hpp"
#include "common/text_lines.hpp"

namespace tolvane {
namespace {

// One row for the lenient parser: the text given and the exact double it must yield.
struct ParseCase {
  const char* text;
  double value;
};

// Blanks inside a number are skipped, so "1 2" reads as 12, "- 3" as -3 and "1e 2" as 100. The
// number ends at the first character that cannot continue it: "1,5" gives 1 and "1.2.3" gives 1.2.
// Text without a number gives 0, a value too large is held at the largest double, and one too
// small becomes 0.
TEST(ParseLenientNumber, ReadsTheLeadingNumber) {
  const double kMax = std::numeric_limits<double>::max();
  const ParseCase cases[] = {
      {"", 0},           {"abc", 0},     {"12 m", 12},        {"  150.50 m", 150.5},
      {"1,5", 1},        {"-2.5", -2.5}, {"+7", 7},           {"- 3", -3},
      {"1 2", 12},       {".5", 0.5},    {"-.25x", -0.25},    {".", 0},
      {"+", 0},          {"-", 0},       {"1e3", 1000},       {"1E-2", 0.01},
      {"2.5e+2", 250},   {"1e", 1},      {"1e+", 1},          {"1e 2", 100},
      {"3..4", 3},       {"1.2.3", 1.2}, {"\t 42\r\n", 42},   {"1e400", kMax},
      {"-1e400", -kMax}, {"1e-400", 0},  {"0.000e999999", 0}, {"12abc34", 12},
      {"0x10", 0},       {"1d5", 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ParseLenientNumber(c.text), c.value) << "text: [" << c.text << "]";
  }
}

// What the reading leaves is what a user is told about, so it must end where the number does.
TEST(ParseLenientNumber, TellsWhatTheNumberLeftUnread) {
  // The flag separates a real 0 from no number at all, which the value alone cannot do. Blanks
  // after the number are consumed, so "12 m" leaves "m" without its space. An exponent mark counts
  // as read only when digits follow: "1e+" leaves "e+", while "1e 2" leaves nothing.
  const struct {
    const char* text;
    bool number;
    const char* rest;
  } cases[] = {
      {"", false, ""},         {"  ", false, ""},     {"abc", false, "abc"},
      {"-", false, "-"},       {".", false, "."},     {"12 m", true, "m"},
      {"1,5", true, ",5"},     {"5kW", true, "kW"},   {"1e", true, "e"},
      {"1e+", true, "e+"},     {"1e 2", true, ""},    {"- 3 ", true, ""},
      {"3..4", true, ".4"},    {"0x10", true, "x10"}, {"0.000e999999", true, ""},
      {"\t 42\r\n", true, ""}, {"1 2", true, ""},     {"1d5", true, "d5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const LenientReading r = ReadLenientNumber(c.text);
    EXPECT_EQ(r.value, ParseLenientNumber(c.text));
    EXPECT_EQ(r.number, c.number);
    EXPECT_EQ(r.rest, c.rest);
  }
}

// Unlike the lenient reading, the text must be the number and nothing else: a leading plus, a
// blank on either side or a unit yields no value. An overflow such as "1e999" is refused too, not
// held at the largest double.
TEST(ParseExactNumber, TakesOnlyAWholeFiniteNumber) {
  const struct {
    const char* text;
    std::optional<double> value;
  } cases[] = {
      {"2", 2.0},
      {"-0.5", -0.5},
      {"1e3", 1000.0},
      {".25", 0.25},
      {"", std::nullopt},
      {"+1", std::nullopt},
      {" 1", std::nullopt},
      {"1 ", std::nullopt},
      {"1m", std::nullopt},
      {"inf", std::nullopt},
      {"nan", std::nullopt},
      {"1e999", std::nullopt},
      {"0x10", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseExactNumber(c.text), c.value) << c.text;
}

TEST(ParseExactNumber, TakesALeadingPlusWhereAsked) {
  const struct {
    const char* text;
    std::optional<double> value;
  } cases[] = {
      {"100", 100}, {"-2.5", -2.5}, {"+7", 7},          {"1e3", 1000}, {"0.5", 0.5},
      {".5", 0.5},  {"1E-2", 0.01}, {"", std::nullopt}, {"1,5", {}},   {"12 m", {}},
      {"12m", {}},  {"inf", {}},    {"nan", {}},        {"0x10", {}},  {"1e400", {}},
      {"+-1", {}},  {"--1", {}},    {"1e", {}},         {"1.2.3", {}}, {"-", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseExactNumber(c.text, LeadingPlus::Taken), c.value);
  }
}

TEST(ParseLenientNumber, NeverInfiniteOrNan) {
  const char* texts[] = {"1e99999999999", "9999999999999999999999999999999e300", "-0", "nan", "inf",
                         "1e-99999999"};
  for (const char* t : texts) EXPECT_TRUE(std::isfinite(ParseLenientNumber(t))) << t;
  // Negative zero compares equal to zero, so only the sign bit can show that the minus was
  // dropped.
  EXPECT_FALSE(std::signbit(ParseLenientNumber("-0")));
  EXPECT_EQ(ParseLenientNumber(std::string(400, '9')), std::numeric_limits<double>::max());
}

// Plain decimals run from 0.00001 up to just below 1e15; outside that the exponent form is used.
// The form is chosen after rounding: 999999999999999.9 rounds to sixteen digits at fifteen
// significant ones and so prints as 1E+15. Infinity prints as the largest double, NaN and negative
// zero as "0".
TEST(FormatGeneral, FifteenDigitsNoTrailingZeros) {
  struct {
    double v;
    const char* text;
  } cases[] = {
      {0, "0"},
      {-0.0, "0"},
      {150.0, "150"},
      {1.5, "1.5"},
      {-2.25, "-2.25"},
      {0.5, "0.5"},
      {0.1 + 0.2, "0.3"},
      {1.0 / 3.0, "0.333333333333333"},
      {104.40638884726, "104.40638884726"},
      {123456789012345.0, "123456789012345"},
      {1e15, "1E+15"},
      {1.5e20, "1.5E+20"},
      {0.00001, "0.00001"},
      {0.000012345, "0.000012345"},
      {1e-6, "1E-06"},
      {-2.5e-7, "-2.5E-07"},
      {std::numeric_limits<double>::max(), "1.79769313486232E+308"},
      {std::numeric_limits<double>::infinity(), "1.79769313486232E+308"},
      {std::nan(""), "0"},
      {999999999999999.9, "1E+15"},
      {32767, "32767"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatGeneral(c.v), c.text) << c.v;
}

TEST(FormatGeneral, ReadsBackAsTheSameNumberTo15Digits) {
  const double values[] = {1.0 / 7, 12345.678901234567, 6.02214076e23, 1e-300, -9.87654321e-5};
  for (double v : values) {
    double back = ParseLenientNumber(FormatGeneral(v));
    // Rounding to 15 significant digits moves a value by at most 5e-15 of its size, so 1e-14
    // leaves room for that and for the reading back.
    EXPECT_NEAR(back, v, std::fabs(v) * 1e-14) << FormatGeneral(v);
  }
}

// Reference for the fast plain-decimal path: 15 significant digits from to_chars'
// correctly rounded scientific form, placed as the general format places them.
std::string ReferenceGeneral(double value) {
  // The value must be finite, because the digit loop below stops only at the 'e' that to_chars
  // writes for finite numbers. Negative zero also returns here, and so loses its sign.
  if (value == 0) return "0";
  char sci[40];
  // Fourteen digits after the point plus the one before it make fifteen. The last byte of the
  // buffer is held back for the terminator that atoi relies on.
  auto r = std::to_chars(sci, sci + sizeof sci - 1, value, std::chars_format::scientific, 14);
  *r.ptr = '\0';
  const char* p = sci;
  std::string out;
  if (*p == '-') {
    out += '-';
    ++p;
  }
  // Collects the digits without the point and then drops trailing zeros. For 150 the text is
  // 1.50000000000000e+02, which leaves digits "15" and e = 2; nd = 2 is not above e + 1 = 3, so
  // one zero is added back and the result is "150".
  std::string digits;
  for (; *p != 'e'; ++p) {
    if (*p != '.') digits += *p;
  }
  const int e = std::atoi(p + 1);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  const int nd = static_cast<int>(digits.size());
  if (e >= -5 && e < 15) {
    // The first digit stands at place -e after the point, so -e - 1 zeros come before it: 1e-5
    // gets four zeros and becomes 0.00001.
    if (e < 0) return out + "0." + std::string(-e - 1, '0') + digits;
    if (nd <= e + 1) return out + digits + std::string(e + 1 - nd, '0');
    return out + digits.substr(0, e + 1) + "." + digits.substr(e + 1);
  }
  out += digits.substr(0, 1);
  if (nd > 1) out += "." + digits.substr(1);
  char exp[16];
  // The exponent has at least two digits, and three where needed: E-06, but E+308.
  std::snprintf(exp, sizeof exp, "E%c%02d", e < 0 ? '-' : '+', std::abs(e));
  return out + exp;
}

// Random bit patterns of the binary exponents from about 1e-14 to 1e17, where the writer
// has its own arithmetic, and decimals with a 16th digit of 5 at each decimal exponent.
// Fewer under the address sanitizer, which makes each one many times slower.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kRandomNearPatterns = 20000;
constexpr int kHalfwaysPerExponent = 4;
#else
constexpr int kRandomNearPatterns = 2000000;
// Each of these adds five values, the decimal and two neighbours on either side, at 641 decimal
// exponents: 20 of them make 64100 values.
constexpr int kHalfwaysPerExponent = 20;
#endif

// The double nearest to the decimal text, as the compiler would read it.
double Nearest(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

// The values where a fast formatter goes wrong: exact ties at the 16th digit and their
// neighbours, powers of ten and their neighbours, the edges of the plain range, subnormals,
// the largest values, sweep-like numbers and random ones from a fixed seed.
std::vector<double> HardValues() {
  std::vector<double> values = {1e-5,
                                1e15,
                                123456789012344.5,
                                123456789012345.5,  // halfway: to even
                                99999999999999.95,
                                9.9999999999999957e-06,
                                9.99999999999999950e-06,
                                999999999999999.9,
                                999999999999999.4,
                                0.1 + 0.2,
                                1.0 / 3.0,
                                2.0 / 3.0,
                                5e-324,
                                std::numeric_limits<double>::denorm_min() * 3,
                                std::numeric_limits<double>::min(),
                                std::nextafter(std::numeric_limits<double>::min(), 0.0),
                                std::numeric_limits<double>::max(),
                                4503599627370496.0,
                                9007199254740993.0};
  std::mt19937_64 rng(20240611);
  // Ties: odd / 2^f with odd * 5^f of 16 digits is a 16-digit decimal ending in 5.
  for (int f = 1; f <= 22; ++f) {
    const double five = std::pow(5.0, f);
    // The bounds keep odd * 5^f between 1e15 and 1e16. With f = 1 the range is 2e14 to 2e15, and
    // odd = 200000000000001 gives 100000000000000.5, a tie at the 16th digit. These integers stay
    // below 2^53, so the double holds the tie exactly.
    const auto lo = static_cast<std::uint64_t>(std::ceil(1e15 / five));
    const auto hi = static_cast<std::uint64_t>(std::floor(1e16 / five));
    for (int i = 0; i < 300; ++i) {
      const std::uint64_t odd = (lo + rng() % (hi - lo)) | 1;
      // Setting the low bit can lift an even hi - 1 to hi itself, which is outside the range.
      if (odd >= hi) continue;
      const double tie = std::ldexp(static_cast<double>(odd), -f);
      values.insert(values.end(), {tie, std::nextafter(tie, 0.0), std::nextafter(tie, 1e300)});
    }
  }
  // Adds v and the two doubles on each side of it. At zero the lower steps stay at zero, and at
  // infinity the upper ones stay at infinity, so both ends are accepted.
  const auto withNeighbours = [&values](double v) {
    double below = v;
    double above = v;
    values.push_back(v);
    for (int i = 0; i < 2; ++i) {
      below = std::nextafter(below, 0.0);
      above = std::nextafter(above, HUGE_VAL);
      values.insert(values.end(), {below, above});
    }
  };
  // The range runs past both ends of what a double holds, so the first powers read as 0 and the
  // last ones as infinity.
  for (int e = -330; e <= 310; ++e) {
    const double t = Nearest("1e" + std::to_string(e));
    withNeighbours(t);
    values.insert(values.end(), {t * 0.99999999999999994, t * 9.9999999999999995,
                                 t * 9.99999999999999, t * 1.000000000000005});
    // Halfway below the next power, 9.99999999999999|5: up to it or just short of it.
    withNeighbours(Nearest("9.999999999999995e" + std::to_string(e)));
    // A 16th digit of 5, an exact tie wherever the double can hold one, else just off it.
    for (int i = 0; i < kHalfwaysPerExponent; ++i) {
      // Fifteen random digits, the first never zero, followed by a 5: 123456789012345 becomes
      // 1.234567890123455 before the exponent is added.
      const std::string digits = std::to_string(100000000000000 + rng() % 900000000000000);
      withNeighbours(
          Nearest(digits.substr(0, 1) + "." + digits.substr(1) + "5e" + std::to_string(e)));
    }
  }
  // Each binary exponent's first and last double, about the ends of every table by exponent.
  for (int p = -80; p <= 80; ++p) {
    withNeighbours(std::ldexp(1.0, p));
    values.push_back(std::ldexp(1.0, p) * (2 - std::ldexp(1.0, -52)));
  }
  for (int j = 0; j < 10000; ++j) {
    // Every last group of digits, and runs of digits and zeros across the groups.
    values.insert(values.end(), {1e14 + j, 1e14 + j * 1e4, 2e14 + j * 1e8});
  }
  // The standard fixes the engine's numbers but not how a distribution uses them, so from here on
  // the values can differ between standard libraries despite the fixed seed.
  std::uniform_real_distribution<double> exponent(-8, 17);
  std::uniform_real_distribution<double> unit(0, 1);
  for (int i = 0; i < 200000; ++i) values.push_back(std::pow(10.0, exponent(rng)));
  for (int i = 0; i < 20000; ++i) {
    // Sweep-like distances, D / N * i, and values with few digits.
    values.push_back((1000.0 / (1 + rng() % 32767)) * static_cast<double>(rng() % 32768));
    values.push_back(std::round(unit(rng) * 1e6) / 1e3);
  }
  for (int i = 0; i < 100000; ++i) {
    // Any bit pattern: subnormals, huge values, infinities and NaNs included.
    values.push_back(std::bit_cast<double>(rng()));
  }
  for (int i = 0; i < kRandomNearPatterns; ++i) {
    const std::uint64_t biased = 1023 - 48 + rng() % 106;  // 2^-48 up to 2^57
    // The exponent field sits above 52 random fraction bits and leaves the sign bit clear; the
    // test tries the negative of each value itself.
    values.push_back(std::bit_cast<double>(biased << 52 | (rng() & 0x000fffffffffffffULL)));
  }
  for (int i = 0; i < 2000; ++i) {
    values.push_back(std::bit_cast<double>(rng() & 0x000fffffffffffffULL));  // subnormal
  }
  return values;
}

TEST(FormatGeneral, FastWriterAgreesWithBothReferences) {
  for (double v : HardValues()) {
    for (double s : {v, -v}) {
      const std::string fast = FormatGeneral(s);
      ASSERT_EQ(fast, FormatGeneralReference(s)) << std::hexfloat << s;
      // Infinities and NaNs are compared with FormatGeneralReference alone, since ReferenceGeneral
      // needs a finite value.
      if (std::isfinite(s)) {
        ASSERT_EQ(fast, ReferenceGeneral(s)) << std::hexfloat << s;
      }
    }
  }
}

TEST(FormatGeneral, WriterStaysInsideItsRoomAndAppendsAfterWhatIsThere) {
  std::string joined = "<";
  std::string expected = "<";
  for (double v : {-1.2345678901234567e-300, -0.000012345678901234, 1.5, -0.0,
                   std::numeric_limits<double>::quiet_NaN(),
                   -std::numeric_limits<double>::infinity(), -123456789012345.6}) {
    // The eight extra bytes are a guard: the writer may use all of kGeneralRoom, but the '#' marks
    // after it must survive.
    char room[kGeneralRoom + 8];
    std::memset(room, '#', sizeof room);
    const char* end = WriteGeneral(room, v);
    const std::string text(room, static_cast<std::size_t>(end - room));
    EXPECT_EQ(text, FormatGeneralReference(v));
    EXPECT_LE(text.size(), kGeneralMaxLength);
    EXPECT_EQ(std::string(room + kGeneralRoom, room + sizeof room), std::string(8, '#')) << v;
    AppendGeneral(joined, v);
    expected += FormatGeneralReference(v);
  }
  EXPECT_EQ(joined, expected);
  // This value needs the longest text there is: sign, digit, point, fourteen decimals and E-300,
  // 22 characters in all. The limit must therefore be exact, not merely large enough.
  EXPECT_EQ(FormatGeneral(-1.2345678901234567e-300).size(), kGeneralMaxLength);
}

// The helper and the zones module are looked for in this folder, so it must name the folder
// that holds this very program, with its closing slash.
TEST(OwnFolder, IsTheFolderOfTheRunningProgram) {
  const std::string folder = OwnFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder.front(), '/');
  EXPECT_EQ(folder.back(), '/');
  struct stat own {};
  struct stat found {};
  ASSERT_EQ(::stat("/proc/self/exe", &own), 0);
  ASSERT_EQ(::stat((folder + "common_test").c_str(), &found), 0);
  EXPECT_EQ(own.st_ino, found.st_ino);
}

// CR LF counts as one line end, but LF CR as two, which puts an empty line between "a" and "b". A
// line end at the end of the text starts no further line.
TEST(TextLines, AcceptsEveryLineEnd) {
  struct {
    const char* bytes;
    std::vector<std::string> lines;
  } cases[] = {
      {"", {}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\nb\n", {"a", "b"}},
      {"a\rb\r", {"a", "b"}},
      {"a\r\nb", {"a", "b"}},
      {"\r\n\r\n", {"", ""}},
      {"a\r\r\nb", {"a", "", "b"}},
      {"a\n\rb", {"a", "", "b"}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitLines(c.bytes), c.lines) << c.bytes;
}

TEST(TextLines, ForTerminalEndsEveryLineWithLf) {
  const struct {
    std::string_view text, terminal;
  } cases[] = {
      {"a\r\nb\r\n", "a\nb\n"}, {"a\rb", "a\nb"},  // a lone CR still parts two lines
      {"a\nb\r", "a\nb\n"},     {"a\r\r\nb", "a\n\nb"}, {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ForTerminal(c.text), c.terminal) << c.text;
}

TEST(TextLines, Windows1252RoundTrip) {
  // The bytes 0x80 and 0x93 lie where Windows-1252 differs from Latin-1, so copying byte values as
  // code points would fail here; they become the euro sign and a left quotation mark, three UTF-8
  // bytes each.
  const std::string cp = "\xB5W/cm\xB2 \xB7 \x80 \x93";
  const std::string utf8 = Cp1252ToUtf8(cp);
  EXPECT_EQ(utf8, "\xC2\xB5W/cm\xC2\xB2 \xC2\xB7 \xE2\x82\xAC \xE2\x80\x9C");
  EXPECT_EQ(Utf8ToCp1252(utf8), cp);
  EXPECT_EQ(Utf8ToCp1252("\xE4\xB8\xAD"), "?");  // no Windows-1252 form
}

// The folder is missing as well, yet the kind is FileNotFound (53) and not PathNotFound (76).
TEST(TextLines, MissingFileIsFileNotFound) {
  try {
    ReadFileBytes("/nonexistent/dir/file.ANT");
    FAIL();
  } catch (const Failure& f) {
    EXPECT_EQ(f.kind(), FailureKind::FileNotFound);
    EXPECT_EQ(f.number(), 53);
  }
}

TEST(TextLines, NamedPipeIsRefusedNotWaitedOn) {
  const std::string fifo = ::testing::TempDir() + "/tolvane_fifo_test";
  ::unlink(fifo.c_str());
  // Creating the pipe fails if the name exists, so one left by an earlier run is removed first.
  // Opening a pipe for reading normally waits for a writer, and there is none here, so a reader
  // that did not refuse it would hang the test.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  try {
    ReadFileBytes(fifo);
    // ADD_FAILURE lets the test go on, where FAIL would return before the pipe is removed.
    ADD_FAILURE() << "a pipe was read";
  } catch (const Failure& f) {
    EXPECT_EQ(f.kind(), FailureKind::BadFileName);
  }
  ::unlink(fifo.c_str());
}

// Every message that reports a failure shows this number and description.
TEST(Failure, EveryKindHasNumberAndDescription) {
  // The loop checks only the kinds listed, so a new FailureKind needs its own row here.
  const struct {
    FailureKind kind;
    int number;
    const char* description;
  } cases[] = {
      {FailureKind::ArgumentOutOfRange, 5, "Argument out of range"},
      {FailureKind::Overflow, 6, "Number too large (overflow)"},
      {FailureKind::OutOfMemory, 7, "Out of memory"},
      {FailureKind::IndexOutOfRange, 9, "Pattern index out of range"},
      {FailureKind::DivisionByZero, 11, "Division by zero"},
      {FailureKind::BadFileName, 52, "Bad file name"},
      {FailureKind::FileNotFound, 53, "File not found"},
      {FailureKind::DeviceIoError, 57, "Device input/output error"},
      {FailureKind::DiskFull, 61, "Disk full"},
      {FailureKind::ReadPastEnd, 62, "Input past end of file"},
      {FailureKind::PermissionDenied, 70, "Permission denied"},
      {FailureKind::FileInUse, 75, "File is in use by another program"},
      {FailureKind::PathNotFound, 76, "Path not found"},
      {FailureKind::ValueRefused, 380, "Invalid property value"},
      {FailureKind::MissingCloseBracket, 400, "Section header without closing bracket"},
      {FailureKind::TooFewValues, 401, "Too few values in pattern line"},
      {FailureKind::MissingComma, 402, "Missing comma"},
      {FailureKind::UnsafeLink, 410, "Link owned by another user in a shared folder"},
      {FailureKind::BrokenLink, 411, "Link points to no existing file"},
      {FailureKind::TargetIsInput, 412, "File is one of the files being read"},
      {FailureKind::NoPrinter, 482, "No printer is available"},
      {FailureKind::PrintFailed, 483, "Printing failed"},
      {FailureKind::DialogCancelled, 32755, "Cancel was selected"},
  };
  for (const auto& c : cases) {
    const Failure f(c.kind);
    EXPECT_EQ(f.number(), c.number) << c.description;
    EXPECT_EQ(f.description(), c.description) << c.number;
  }
  EXPECT_STREQ(Failure(FailureKind::PathNotFound, "x/y.OUT").what(),
               "Error 76: Path not found (x/y.OUT)");
}

// Several errno values share a kind. EFBIG, which a write past the file size limit gives, counts
// as a full disk, and ENOENT is a missing file even when a folder is what is missing.
TEST(Failure, EveryMappedErrnoHasItsKind) {
  const struct {
    int err;
    FailureKind kind;
  } cases[] = {
      {ENOENT, FailureKind::FileNotFound},     {ENOTDIR, FailureKind::PathNotFound},
      {EACCES, FailureKind::PermissionDenied}, {EPERM, FailureKind::PermissionDenied},
      {EROFS, FailureKind::PermissionDenied},  {ENOSPC, FailureKind::DiskFull},
      {EDQUOT, FailureKind::DiskFull},         {EFBIG, FailureKind::DiskFull},
      {EWOULDBLOCK, FailureKind::FileInUse},   {ENAMETOOLONG, FailureKind::BadFileName},
      {EISDIR, FailureKind::BadFileName},      {ENOMEM, FailureKind::OutOfMemory},
      {EIO, FailureKind::DeviceIoError},       {EINVAL, FailureKind::DeviceIoError},
      {ELOOP, FailureKind::BrokenLink},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FailureFromErrno(c.err), c.kind) << std::strerror(c.err);
  }
}

// Text quoted from a file is shown with its control characters as visible escapes, and
// nothing else changes: UTF-8 letters, a no-break space and a backslash stay.
TEST(EscapeControls, ShowsEveryControlAndKeepsTheRest) {
  using namespace std::string_literals;
  const struct {
    std::string text;
    std::string shown;
  } cases[] = {
      {"Radio North", "Radio North"},
      {"a\x1b[31mb", "a\\x1b[31mb"},
      {"a\0b"s, "a\\x00b"},  // a NUL stops nothing short
      {"\x01\x1f\x7f", "\\x01\\x1f\\x7f"},
      {"tab\there", "tab\\x09here"},
      {"cr\r\nlf", "cr\\x0d\\x0alf"},
      {"\xC2\x9B"
       "2J \xC2\x80\xC2\x9F",
       "\\u009b2J \\u0080\\u009f"},  // C1 controls in UTF-8
      {"\xC2\xA0 M\xC3\xBCnchen \x20 ~", "\xC2\xA0 M\xC3\xBCnchen \x20 ~"},
      {"C:\\x1b", "C:\\x1b"},
      {"\xC2", "\xC2"},  // a lead byte at the end is no control
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    EXPECT_EQ(EscapeControls(c.text), c.shown);
    std::string out = "kept ";
    AppendEscapedControls(out, c.text);
    EXPECT_EQ(out, "kept " + c.shown);
  }
  EXPECT_EQ(EscapeControlsKeepingLines("one\r\ntwo\x1b\n"), "one\\x0d\ntwo\\x1b\n");
}

// The tail of every message that names a failure by its number: the print window's, the
// general error and the batch tool's.
TEST(Messages, ErrorCodeTextEndsWithTheNumberAndDescription) {
  EXPECT_EQ(ErrorCodeText("Printing failed.", FailureKind::PrintFailed),
            "Printing failed.\r\n\r\nError Code: 483   Printing failed");
  // The detail given to the Failure must stay out of this text, although what() shows it in
  // parentheses; comparing the whole string proves that.
  EXPECT_EQ(GeneralErrorText(Failure(FailureKind::DivisionByZero, "detail not shown")),
            "A general Error has occured.  Please check to see if all data is enter corectly."
            "\r\n\r\nError Code: 11   Division by zero");
}

}  // namespace
}  // namespace tolvane
