#include "calc/sweep.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "calc/parallel_sweep.hpp"
#include "calc/pattern_table.hpp"
#include "common/failure.hpp"
#include "common/number_format.hpp"
#include "files/curve_file.hpp"
#include "tests/support/failure_kind.hpp"

namespace tolvane {
namespace {

PatternTable Uniform(double h, double v) {
  PatternTable t;
  t.Horizontal.fill(h);
  t.Vertical.fill(v);
  return t;
}

// The worked example: H 10 m, D 100 m, N 100, one element, both ERPs 100 W.
SweepInputs WorkedExample() { return ReadSweepInputs("100", "100", "100", "10", "1", "1", 100); }

struct RecordingSink : SweepSink {
  std::vector<int> indexes;
  std::vector<PointResult> points;
  void Point(int i, const PointResult& p) override {
    indexes.push_back(i);
    points.push_back(p);
  }
};

using test_support::KindOf;

TEST(ReadSweepInputs, ReadsTheFieldsLeniently) {
  SweepInputs in = ReadSweepInputs(" 150.5 m", "100 W", "-2", "abc", "2.7", "0.5", 42);
  EXPECT_EQ(in.D, 150.5);
  EXPECT_EQ(in.Eh, 1.64 * 100);
  EXPECT_EQ(in.Ev, 1.64 * -2);
  EXPECT_EQ(in.H, 0);
  EXPECT_EQ(in.M, 2.7);  // the sweep uses the count as a real number
  EXPECT_EQ(in.S, 0.5);
  EXPECT_EQ(in.N, 42);
}

TEST(ComputePoint, WorkedExample) {
  const SweepInputs in = WorkedExample();
  const PatternTable table = Uniform(1.0, 1.0);

  PointResult p0 = ComputePoint(in, table, 0);
  EXPECT_EQ(p0.x, 0);
  EXPECT_EQ(p0.theta, 90.0f);
  EXPECT_EQ(p0.af, 1.0f);
  const double a0 = ((4 * kPi) * 8.0) * 8.0;
  EXPECT_NEAR(p0.P, 2 * ((256 * 164.0) / a0), 1e-9 * p0.P);
  EXPECT_NEAR(p0.P, 104.406, 5e-4);

  PointResult p1 = ComputePoint(in, table, 1);
  EXPECT_EQ(p1.x, 1);
  const float theta1 = static_cast<float>(90 - ((180 / kPi) * std::atan(1.0 / 8.0)));
  EXPECT_EQ(p1.theta, theta1);  // bit for bit
  EXPECT_NEAR(p1.theta, 82.875f, 5e-4);
  EXPECT_EQ(p1.af, 1.0f);
  const double r1 = std::sqrt(64.0 + 1.0);
  const double a1 = ((4 * kPi) * r1) * r1;
  EXPECT_NEAR(p1.P, 2 * ((256 * 164.0) / a1), 1e-9 * p1.P);
  EXPECT_NEAR(p1.P, 102.799, 5e-4);
}

// Values worked out by hand from the steps of one point, with theta, psi and AF rounded to
// single precision where they are stored. Each of them kept in double changes the 15 digits.
TEST(ComputePoint, AbsoluteValuesWithASlopedPatternAndTwoElements) {
  PatternTable sloped;
  for (int k = 0; k < kPatternPoints; ++k) {
    sloped.Horizontal[k] = 0.1 + 0.05 * k;
    sloped.Vertical[k] = 1.0 - 0.045 * k;
  }
  const SweepInputs in = ReadSweepInputs("100", "1000", "500", "30", "2", "0.5", 10);
  struct Case {
    int i;
    float theta;
    const char* p;
  } cases[] = {
      // 43.03 degrees: both fields interpolated between indexes 8 and 9.
      {3, 43.02506637573242f, "2.13056538303458"},
      // Straight below: psi is pi / 2 only in double, so AF is not quite 0.
      {0, 90.0f, "8.28926826609188E-14"},
  };
  for (const Case& c : cases) {
    const PointResult p = ComputePoint(in, sloped, c.i);
    EXPECT_EQ(p.theta, c.theta) << c.i;
    EXPECT_EQ(FormatGeneral(p.P), c.p) << c.i;
  }
}

TEST(ComputePoint, WeighsEachComponentByItsOwnPattern) {
  SweepInputs in = WorkedExample();
  PatternTable table = Uniform(0.0, 0.0);
  table.Horizontal[18] = 0.5;  // straight down: the table value itself, no interpolation
  table.Horizontal[17] = 100;
  table.Vertical[18] = 0.25;
  const double a0 = ((4 * kPi) * 8.0) * 8.0;
  const double expected = (256 * 164.0 * 0.25) / a0 + (256 * 164.0 * 0.0625) / a0;
  EXPECT_NEAR(ComputePoint(in, table, 0).P, expected, 1e-12 * expected);
}

TEST(ComputePoint, OneElementGivesAnArrayFactorOfExactlyOne) {
  const PatternTable table = Uniform(1.0, 1.0);
  for (const char* spacing : {"0.3", "1", "2.75", "17"}) {
    SweepInputs in = ReadSweepInputs("500", "1", "1", "37", "1", spacing, 250);
    for (int i = 0; i <= in.N; ++i) ASSERT_EQ(ComputePoint(in, table, i).af, 1.0f) << i;
  }
}

TEST(ComputePoint, TwoElementsOneWavelengthApartHaveANullAtThirtyDegrees) {
  // x / (H - 2) = tan 60 puts the point 30 degrees below the horizontal.
  SweepInputs in = ReadSweepInputs("1.73205080756888", "1", "1", "3", "2", "1", 1);
  PointResult p = ComputePoint(in, Uniform(1.0, 1.0), 1);
  EXPECT_NEAR(p.theta, 30.0f, 1e-4);
  EXPECT_LT(std::fabs(p.af), 1e-6);
  // Straight below with S = 1 the single-precision phase is not an exact multiple of pi.
  PointResult below = ComputePoint(in, Uniform(1.0, 1.0), 0);
  EXPECT_NEAR(std::fabs(below.af), 1.0, 1e-6);
}

TEST(ComputePoint, DistanceAndGraphPositionAreComputedInTheirOwnOrder) {
  SweepInputs in = ReadSweepInputs("100", "1", "1", "10", "1", "1", 3);
  PointResult p = ComputePoint(in, Uniform(1, 1), 1);
  EXPECT_EQ(p.x, (100.0 / 3) * 1);
  EXPECT_EQ(p.xPosition, (1.0 / 3) * 100.0);
  EXPECT_NE(p.x, p.xPosition);  // they differ in the last bit here
}

TEST(ComputePoint, ArithmeticFailures) {
  const PatternTable ones = Uniform(1.0, 1.0);
  struct Case {
    const char* what;
    SweepInputs in;
    int i;
    FailureKind kind;
  } cases[] = {
      {"N = 0", ReadSweepInputs("0.4", "100", "100", "10", "1", "1", 0), 0,
       FailureKind::DivisionByZero},
      {"no elements", ReadSweepInputs("100", "100", "100", "10", "0", "1", 100), 0,
       FailureKind::DivisionByZero},
      {"no spacing", ReadSweepInputs("100", "100", "100", "10", "2", "0", 100), 0,
       FailureKind::DivisionByZero},
      {"height 2 (no check before)", ReadSweepInputs("100", "100", "100", "2", "1", "1", 100), 0,
       FailureKind::DivisionByZero},
      {"ERP beyond double", ReadSweepInputs("100", "1e308", "0", "10", "1", "1", 100), 0,
       FailureKind::Overflow},
      {"huge power density", ReadSweepInputs("100", "1e306", "1e306", "10", "1", "1", 100), 0,
       FailureKind::Overflow},
      {"phase beyond single", ReadSweepInputs("100", "1", "1", "10", "2", "1e39", 100), 0,
       FailureKind::Overflow},
      {"distance beyond double", ReadSweepInputs("1e308", "1", "1", "10", "1", "1", 2), 2,
       FailureKind::Overflow},
      {"negative distance", ReadSweepInputs("-100", "100", "100", "10", "1", "1", 100), 1,
       FailureKind::IndexOutOfRange},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KindOf([&] { ComputePoint(c.in, ones, c.i); }), c.kind) << c.what;
  }
  PatternTable huge = Uniform(1e200, 0);
  EXPECT_EQ(KindOf([&] { ComputePoint(WorkedExample(), huge, 0); }), FailureKind::Overflow);
  // An ERP too large to scale by 1.64 fails when the inputs are read, before any point.
  EXPECT_EQ(KindOf([] { ReadSweepInputs("100", "1.5e308", "0", "10", "1", "1", 100); }),
            FailureKind::Overflow);
  EXPECT_EQ(KindOf([] { ReadSweepInputs("100", "0", "-1e400", "10", "1", "1", 100); }),
            FailureKind::Overflow);
}

TEST(RunSweep, HandsEveryPointToTheSinkAndKeepsTheMaximum) {
  RecordingSink sink;
  SweepMaximum max;
  RunSweep(WorkedExample(), Uniform(1.0, 1.0), sink, max);
  ASSERT_EQ(sink.points.size(), 101u);
  for (int i = 0; i <= 100; ++i) ASSERT_EQ(sink.indexes[i], i);
  EXPECT_EQ(sink.points[100].x, 100);
  EXPECT_EQ(sink.points[100].xPosition, 100);
  EXPECT_EQ(max.maxPowerDensity, sink.points[0].P);
  EXPECT_EQ(max.maxDistance, 0.0);
}

TEST(RunSweep, MaximumAwayFromTheTower) {
  // A vertical dipole's null straight down moves the maximum outwards.
  PatternTable table;
  for (int k = 0; k < kPatternPoints; ++k) table.Vertical[k] = std::cos(k * 5 * kPi / 180);
  RecordingSink sink;
  SweepMaximum max;
  RunSweep(ReadSweepInputs("200", "0", "1000", "30", "1", "1", 200), table, sink, max);
  std::size_t best = 0;
  for (std::size_t i = 1; i < sink.points.size(); ++i) {
    if (sink.points[i].P > sink.points[best].P) best = i;
  }
  EXPECT_GT(best, 0u);
  EXPECT_EQ(max.maxPowerDensity, sink.points[best].P);
  EXPECT_EQ(max.maxDistance, sink.points[best].x);
}

TEST(RunSweep, EqualValuesKeepTheFirst) {
  // Distance 0: every point is straight below the antenna with the same P.
  RecordingSink sink;
  SweepMaximum max{0, 55.0};
  RunSweep(ReadSweepInputs("0", "100", "100", "10", "1", "1", 10), Uniform(1, 1), sink, max);
  ASSERT_EQ(sink.points.size(), 11u);
  for (const auto& p : sink.points) EXPECT_EQ(p.P, sink.points[0].P);
  EXPECT_EQ(max.maxPowerDensity, sink.points[0].P);
  EXPECT_EQ(max.maxDistance, 0.0);
}

TEST(RunSweep, NoPositiveValueLeavesTheDistanceAlone) {
  struct Case {
    const char* erp;
    std::optional<double> before;
  } cases[] = {{"-100", std::nullopt}, {"-100", 7.0}, {"0", std::nullopt}, {"0", 7.0}};
  for (const Case& c : cases) {
    RecordingSink sink;
    SweepMaximum max{0, c.before};
    RunSweep(ReadSweepInputs("100", c.erp, c.erp, "10", "1", "1", 20), Uniform(1, 1), sink, max);
    EXPECT_EQ(sink.points.size(), 21u);
    EXPECT_EQ(max.maxPowerDensity, 0);
    EXPECT_EQ(max.maxDistance, c.before) << c.erp;
  }
}

TEST(RunSweep, FailureStopsAtThePointThatFails) {
  {
    RecordingSink sink;
    SweepMaximum max;
    EXPECT_EQ(KindOf([&] {
                RunSweep(ReadSweepInputs("-100", "100", "100", "10", "1", "1", 100), Uniform(1, 1),
                         sink, max);
              }),
              FailureKind::IndexOutOfRange);
    ASSERT_EQ(sink.points.size(), 1u);  // x = 0 still reaches the sink
    EXPECT_EQ(max.maxDistance, 0.0);
    EXPECT_EQ(max.maxPowerDensity, sink.points[0].P);
  }
  for (const char* what : {"n0", "m0", "s0"}) {
    RecordingSink sink;
    SweepMaximum max;
    std::string w = what;
    SweepInputs in = ReadSweepInputs("100", "100", "100", "10", w == "m0" ? "0" : "2",
                                     w == "s0" ? "0" : "1", w == "n0" ? 0 : 100);
    EXPECT_EQ(KindOf([&] { RunSweep(in, Uniform(1, 1), sink, max); }), FailureKind::DivisionByZero)
        << what;
    EXPECT_TRUE(sink.points.empty()) << what;
    EXPECT_FALSE(max.maxDistance.has_value());
  }
}

// A random sweep and what one ComputePoint after the other gives for it.
struct RandomSweep {
  SweepInputs in;
  PatternTable table;
  RecordingSink expected;
  SweepMaximum expectedMax{0, 1.5};
  std::optional<FailureKind> expectedFailure;
};

RandomSweep MakeRandomSweep(std::mt19937_64& rng, int run) {
  auto pick = [&](auto... options) {
    using T = std::common_type_t<decltype(options)...>;
    const T all[] = {options...};
    return all[rng() % sizeof...(options)];
  };
  RandomSweep s;
  s.in = ReadSweepInputs(
      pick("100", "2500", "0", "-40", "1e300", "0.001", "33.3"),
      pick("100", "50000", "0", "-5", "1e308", "1e305"), pick("100", "0", "20000"),
      pick("10", "2.0000001", "150", "3", "1e200"), pick("1", "2", "4", "8", "0", "2.7", "1e308"),
      pick("1", "0.5", "0.9", "0", "1e39", "3.3"),
      static_cast<std::int16_t>(pick(0, 1, 7, 8, 9, 100, 1001, 4000) - (run % 3 == 0)));
  std::uniform_real_distribution<double> field(0, 1);
  for (auto& v : s.table.Horizontal) v = field(rng);
  for (auto& v : s.table.Vertical) v = run % 17 == 0 ? 1e200 : field(rng);
  // Below 5 degrees every point overflows: a failure part way out.
  if (run % 5 == 2) s.table.Horizontal[0] = 1e200;

  try {
    for (int i = 0; i <= s.in.N; ++i) {
      PointResult p = ComputePoint(s.in, s.table, i);
      if (p.P > s.expectedMax.maxPowerDensity) s.expectedMax = {p.P, p.x};
      s.expected.Point(i, p);
    }
  } catch (const Failure& f) {
    s.expectedFailure = f.kind();
  }
  return s;
}

void ExpectSameAs(const RandomSweep& s, const RecordingSink& actual, const SweepMaximum& max,
                  std::optional<FailureKind> failure) {
  ASSERT_EQ(failure, s.expectedFailure);
  ASSERT_EQ(actual.indexes, s.expected.indexes);
  for (std::size_t k = 0; k < actual.points.size(); ++k) {
    const PointResult& e = s.expected.points[k];
    ASSERT_EQ(actual.points[k].x, e.x) << k;
    ASSERT_EQ(actual.points[k].P, e.P) << k;
    ASSERT_EQ(actual.points[k].xPosition, e.xPosition) << k;
    ASSERT_EQ(actual.points[k].theta, e.theta) << k;
    ASSERT_EQ(actual.points[k].af, e.af) << k;
  }
  EXPECT_EQ(max.maxPowerDensity, s.expectedMax.maxPowerDensity);
  EXPECT_EQ(max.maxDistance, s.expectedMax.maxDistance);
}

template <class Body>
std::optional<FailureKind> FailureOf(Body body) {
  try {
    body();
  } catch (const Failure& f) {
    return f.kind();
  }
  return std::nullopt;
}

// The loop computes several points at a time; what the sink, the maximum and the failure
// show must be exactly what one ComputePoint after the other gives.
TEST(RunSweep, SameAsOnePointAfterTheOther) {
  std::mt19937_64 rng(7);
  for (int run = 0; run < 300; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    const RandomSweep s = MakeRandomSweep(rng, run);
    RecordingSink actual;
    SweepMaximum actualMax{0, 1.5};
    const auto failure = FailureOf([&] { RunSweep(s.in, s.table, actual, actualMax); });
    ExpectSameAs(s, actual, actualMax, failure);
  }
}

std::string JoinedLines(const ParallelSweep& sweep) {
  std::string text;
  for (std::string_view piece : sweep.lines()) text += piece;
  EXPECT_EQ(text.size(), sweep.linesSize());
  return text;
}

// What a stream was handed, joined; it may throw from its first call on.
struct CollectingStream : LineStream {
  std::string text;
  int calls = 0;
  bool refuse = false;
  void Lines(std::string_view piece) override {
    ++calls;
    if (refuse) throw Failure(FailureKind::DiskFull);
    text += piece;
  }
};

// A stream gets every run's lines in order after a whole sweep; after a failure, the lines of
// the runs before the failing one.
void ExpectStreamed(const CollectingStream& stream, const std::string& lines, bool failed) {
  if (failed) {
    EXPECT_EQ(lines.rfind(stream.text, 0), 0u);
  } else {
    EXPECT_TRUE(stream.text == lines) << stream.text.size() << " of " << lines.size();
  }
}

std::string CurveText(const std::vector<PointResult>& points) {
  std::string text;
  for (const PointResult& p : points) AppendCurveLine(text, p.x, p.P);
  return text;
}

// The same on several threads, in runs short enough that even small sweeps are split (some
// runs empty on 8 threads), with the curve file's bytes of the points computed.
TEST(ParallelSweep, SameAsOnePointAfterTheOther) {
  const struct {
    unsigned threads;
    int minRunPoints;
  } pools[] = {{1, 1}, {2, 16}, {8, 1}};
  for (const auto& pool : pools) {
    ParallelSweep sweep(pool.threads, pool.minRunPoints);  // kept over the runs, as the window does
    std::mt19937_64 rng(7);
    for (int run = 0; run < 300; ++run) {
      SCOPED_TRACE("threads " + std::to_string(pool.threads) + ", run " + std::to_string(run));
      const RandomSweep s = MakeRandomSweep(rng, run);
      RecordingSink actual;
      SweepMaximum actualMax{0, 1.5};
      const auto failure =
          FailureOf([&] { sweep.Run(s.in, s.table, CurveLineFormat(), &actual, actualMax); });
      ExpectSameAs(s, actual, actualMax, failure);
      ASSERT_EQ(JoinedLines(sweep), CurveText(s.expected.points));

      // Without a sink the points are not kept: the same lines, maximum and failure, and a
      // stream gets the lines as the runs are done.
      SweepMaximum bareMax{0, 1.5};
      CollectingStream stream;
      const auto bareFailure = FailureOf(
          [&] { sweep.Run(s.in, s.table, CurveLineFormat(), nullptr, bareMax, &stream); });
      ASSERT_EQ(bareFailure, s.expectedFailure);
      EXPECT_EQ(bareMax.maxPowerDensity, s.expectedMax.maxPowerDensity);
      EXPECT_EQ(bareMax.maxDistance, s.expectedMax.maxDistance);
      ASSERT_EQ(JoinedLines(sweep), CurveText(s.expected.points));
      ExpectStreamed(stream, JoinedLines(sweep), bareFailure.has_value());
    }
  }
}

// Long sweeps as the window and the batch tool run them: split from about 4096 points on.
// The curve's bytes, the failure and the maximum are those of one thread, a failure in the
// last run of points included, and a sink that refuses a point ends the lines before it.
TEST(ParallelSweep, LongSweepsOnOneTwoAndEightThreads) {
  PatternTable steep;  // every point below 5 degrees overflows
  for (int k = 0; k < kPatternPoints; ++k) steep.Horizontal[k] = steep.Vertical[k] = 1.0 / (k + 1);
  steep.Horizontal[0] = 1e200;
  struct Case {
    const char* what;
    SweepInputs in;
    const PatternTable& table;
    int refusedPoint;  // the sink throws there; -1 never
  };
  const PatternTable lobes = [] {
    PatternTable t;
    for (int k = 0; k < kPatternPoints; ++k) {
      t.Horizontal[k] = 0.5 + 0.5 * std::cos(k);
      t.Vertical[k] = 0.3 + 0.02 * k;
    }
    return t;
  }();
  const Case cases[] = {
      {"4095 intervals", ReadSweepInputs("3000", "50000", "25000", "60", "4", "0.9", 4095), lobes,
       -1},
      {"4096 intervals", ReadSweepInputs("3000", "50000", "25000", "60", "4", "0.9", 4096), lobes,
       -1},
      {"32767 intervals", ReadSweepInputs("32767", "50000", "25000", "60", "4", "0.9", 32767),
       lobes, -1},
      {"no positive value", ReadSweepInputs("3000", "-100", "-1", "30", "2", "1", 8191), lobes, -1},
      {"overflow far out", ReadSweepInputs("100", "100", "100", "10", "1", "1", 32767), steep, -1},
      {"refused point", ReadSweepInputs("3000", "50000", "25000", "60", "4", "0.9", 32767), lobes,
       20001},
      // Distances too small to change anything: every point has the same power density, and
      // the first of them is the maximum.
      {"flat curve", ReadSweepInputs("1e-200", "50000", "25000", "60", "4", "0.9", 32767), lobes,
       -1},
  };
  struct Refusing : RecordingSink {
    int refused = -1;
    void Point(int i, const PointResult& p) override {
      if (i == refused) throw Failure(FailureKind::ValueRefused);
      RecordingSink::Point(i, p);
    }
  };
  for (const Case& c : cases) {
    std::string oneThread;
    for (unsigned threads : {1u, 2u, 8u}) {
      SCOPED_TRACE(std::string(c.what) + ", threads " + std::to_string(threads));
      ParallelSweep sweep(threads);
      Refusing sink;
      sink.refused = c.refusedPoint;
      SweepMaximum max{0, 1.5};
      CollectingStream stream;
      const auto failure =
          FailureOf([&] { sweep.Run(c.in, c.table, CurveLineFormat(), &sink, max, &stream); });

      // What the one loop gives, with the same refusal.
      Refusing expected;
      expected.refused = c.refusedPoint;
      SweepMaximum expectedMax{0, 1.5};
      const auto expectedFailure =
          FailureOf([&] { RunSweep(c.in, c.table, expected, expectedMax); });
      ASSERT_EQ(failure, expectedFailure);
      ASSERT_EQ(sink.indexes, expected.indexes);
      EXPECT_EQ(max.maxPowerDensity, expectedMax.maxPowerDensity);
      EXPECT_EQ(max.maxDistance, expectedMax.maxDistance);
      const std::string text = JoinedLines(sweep);
      ASSERT_EQ(text, CurveText(expected.points));
      if (threads == 1) oneThread = text;
      EXPECT_EQ(text, oneThread);
      ExpectStreamed(stream, text, failure.has_value());
      if (c.in.N >= 4096 || (threads > 1 && c.in.N >= 4095)) {
        // Split, on one thread too for a stream, so that it has something before the end.
        EXPECT_GT(sweep.lines().size(), 1u);
        EXPECT_GT(stream.calls, failure ? 0 : 1);
      }
      if (c.refusedPoint < 0) {
        // Without a sink, as the batch tool runs it.
        SweepMaximum bareMax{0, 1.5};
        const auto bareFailure =
            FailureOf([&] { sweep.Run(c.in, c.table, CurveLineFormat(), nullptr, bareMax); });
        ASSERT_EQ(bareFailure, expectedFailure);
        EXPECT_EQ(bareMax.maxPowerDensity, expectedMax.maxPowerDensity);
        EXPECT_EQ(bareMax.maxDistance, expectedMax.maxDistance);
        EXPECT_EQ(JoinedLines(sweep), text);

        // A stream that fails is told nothing more, and its failure comes after the sweep's
        // own, which goes on to its end.
        CollectingStream refusing;
        refusing.refuse = true;
        SweepMaximum refusedMax{0, 1.5};
        const auto refused = FailureOf(
            [&] { sweep.Run(c.in, c.table, CurveLineFormat(), nullptr, refusedMax, &refusing); });
        EXPECT_EQ(refused, expectedFailure.value_or(FailureKind::DiskFull));
        EXPECT_LE(refusing.calls, 1);
        EXPECT_EQ(refusedMax.maxPowerDensity, expectedMax.maxPowerDensity);
        EXPECT_EQ(JoinedLines(sweep), text);
      }
    }
  }
}

TEST(RunSweep, NegativeCountComputesNothing) {
  RecordingSink sink;
  SweepMaximum max;
  RunSweep(ReadSweepInputs("-3", "100", "100", "10", "1", "1", -3), Uniform(1, 1), sink, max);
  EXPECT_TRUE(sink.points.empty());
}

TEST(CheckSeriesLength, RefusesFewerThanOnePoint) {
  EXPECT_NO_THROW(CheckSeriesLength(0));
  EXPECT_NO_THROW(CheckSeriesLength(32767));
  EXPECT_EQ(KindOf([] { CheckSeriesLength(-1); }), FailureKind::ValueRefused);
  EXPECT_EQ(KindOf([] { CheckSeriesLength(-32768); }), FailureKind::ValueRefused);
}

TEST(PatternAt, TableValuesAndInterpolation) {
  PatternValues f{};
  for (int k = 0; k < kPatternPoints; ++k) f[k] = 1.0 + 0.1 * k * k;
  EXPECT_EQ(PatternAt(f, 0), f[0]);
  EXPECT_EQ(PatternAt(f, 5), f[1]);
  EXPECT_EQ(PatternAt(f, 45), f[9]);
  EXPECT_EQ(PatternAt(f, 90), f[18]);
  EXPECT_DOUBLE_EQ(PatternAt(f, 2.5), (f[0] + f[1]) / 2);
  EXPECT_DOUBLE_EQ(PatternAt(f, 87.5), (f[17] + f[18]) / 2);
  EXPECT_DOUBLE_EQ(PatternAt(f, 41), f[8] + (f[9] - f[8]) / 5 * 1);
  // The slope first, then times the offset: (f[3] - f[2]) * 2.6 / 5 is one bit above.
  EXPECT_EQ(PatternAt(f, 12.6), 1.66);
  EXPECT_EQ(PatternAt(f, -0.0), f[0]);
  // Cut towards zero: a rounding error just below 0 still reads elements 0 and 1.
  EXPECT_NEAR(PatternAt(f, -1e-13), f[0], 1e-12);
}

TEST(PatternAt, AnglesThatNeedAnIndexOutsideTheTable) {
  PatternValues f{};
  for (double angle :
       {90.0001, 92.5, 95.0, 180.0, -5.0, -7.5, 1e300, std::numeric_limits<double>::quiet_NaN(),
        std::numeric_limits<double>::infinity()}) {
    EXPECT_EQ(KindOf([&] { PatternAt(f, angle); }), FailureKind::IndexOutOfRange) << angle;
  }
}

}  // namespace
}  // namespace tolvane
