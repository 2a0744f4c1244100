#include "calc/sweep.hpp"

#include <cfloat>
#include <cmath>

#include "common/failure.hpp"
#include "common/lenient_number.hpp"

namespace tolvane {
namespace {

// IEEE arithmetic never traps, so every step that could overflow or divide by zero is
// tested where it happens.
[[noreturn]] void Overflow() { throw Failure(FailureKind::Overflow); }
[[noreturn]] void DivisionByZero() { throw Failure(FailureKind::DivisionByZero); }

inline double Finite(double v) {
  if (!std::isfinite(v)) Overflow();
  return v;
}

inline double Divide(double num, double den) {
  if (den == 0.0) DivisionByZero();
  return Finite(num / den);
}

// Storing into single precision overflows when the value does not fit.
inline float StoreSingle(double v) {
  if (!(std::fabs(v) <= FLT_MAX)) Overflow();
  return static_cast<float>(v);
}

}  // namespace

double SourceStrength(double erpWatts) { return Finite(kErpToEirp * erpWatts); }

SweepInputs ReadSweepInputs(std::string_view distance, std::string_view horizontalErp,
                            std::string_view verticalErp, std::string_view antennaHeight,
                            std::string_view numberOfElements, std::string_view elementSpacing,
                            std::int16_t n) {
  SweepInputs in;
  in.H = ParseLenientNumber(antennaHeight);
  // An ERP too large to scale fails here, before the graph or the curve file is touched.
  in.Eh = SourceStrength(ParseLenientNumber(horizontalErp));
  in.Ev = SourceStrength(ParseLenientNumber(verticalErp));
  in.D = ParseLenientNumber(distance);
  in.S = ParseLenientNumber(elementSpacing);
  in.M = ParseLenientNumber(numberOfElements);
  in.N = n;
  return in;
}

namespace {

// What stays the same for every point of a sweep. Nothing is checked here: each failure is
// raised at the step of the point where it happens.
struct Invariants {
  double dOverN;  // D / N; unused when N = 0
  double sPi;     // S * pi
};

inline Invariants Prepare(const SweepInputs& in) {
  return {in.N != 0 ? in.D / in.N : 0.0, in.S * kPi};
}

// The checks of one point raise the failure at the step where it happens.
struct RaiseFailures {
  static void Divisor(double den) {
    if (den == 0.0) DivisionByZero();
  }
  static double Finite(double v) { return tolvane::Finite(v); }
  static double Divide(double num, double den) { return tolvane::Divide(num, den); }
  static float Single(double v) { return StoreSingle(v); }
  static pattern_detail::Position Locate(double angle) { return pattern_detail::Locate(angle); }
};

// The checks of a block only lower a flag and go on with a harmless value, so that the
// points of a block run without a branch that leaves the loop.
struct FlagFailures {
  bool ok = true;
  void Divisor(double den) { ok &= den != 0.0; }
  double Finite(double v) {
    ok &= static_cast<bool>(std::isfinite(v));
    return v;
  }
  double Divide(double num, double den) {
    Divisor(den);
    return Finite(num / (den != 0.0 ? den : 1.0));
  }
  float Single(double v) {
    const bool fits = std::fabs(v) <= FLT_MAX;
    ok &= fits;
    return fits ? static_cast<float>(v) : 0.0f;  // a cast out of range is undefined
  }
  pattern_detail::Position Locate(double angle) {
    pattern_detail::Position at{0, true, 0.0};  // left as it is when the angle is outside
    ok &= pattern_detail::TryLocate(angle, at);
    return at;
  }
};

// The physics of the W sample points first .. first + W - 1, each step in its fixed order of
// operations. The steps run for all W points before the next step starts, so that the sines
// and arc tangents of a block overlap in the processor; with W = 1 the checks meet each step
// in the order of the computation of one point.
// The steps from the ground distances x on; PointsAt below gives them the sweep's distances.
template <int W, class Checks>
inline void PointsFrom(const SweepInputs& in, const Invariants& inv, const PatternTable& table,
                       const double* x, int first, PointResult* out, Checks& check) {
  const double h = in.H - in.evaluationHeight;  // exactly H - 2 at the window's 2 m

  double r[W], t[W];
  for (int j = 0; j < W; ++j) {
    r[j] = check.Finite(std::sqrt(h * h + x[j] * x[j]));
    t[j] = std::atan(check.Divide(x[j], h));
  }

  // The stored singles are widened back to double for every later step.
  float theta[W];
  double s[W];
  for (int j = 0; j < W; ++j) {
    theta[j] = check.Single(90.0 - ((180.0 / kPi) * t[j]));
    const double thetaD = theta[j];
    s[j] = std::sin((thetaD * kPi) / 180.0);
  }

  float psi[W];
  double num[W], den[W];
  for (int j = 0; j < W; ++j) {
    psi[j] = check.Single(check.Finite(inv.sPi) * s[j]);
    const double psiD = psi[j];
    const double mpsi = check.Finite(in.M * psiD);
    num[j] = std::sin(mpsi);
    den[j] = in.M * std::sin(psiD);
  }

  for (int j = 0; j < W; ++j) {
    const float af = check.Single(check.Divide(num[j], den[j]));
    const double afD = af;

    double fh;
    double fv;
    pattern_detail::ReadPatterns(table, check.Locate(theta[j]), fh, fv);

    const double a = check.Finite(((4.0 * kPi) * r[j]) * r[j]);
    const double th = fh * afD;
    const double tv = fv * afD;
    const double ph = check.Divide((kDensityFactor * in.Eh) * (th * th), a);
    const double pv = check.Divide((kDensityFactor * in.Ev) * (tv * tv), a);

    const int i = first + j;
    out[j].x = x[j];
    out[j].P = check.Finite(pv + ph);
    out[j].xPosition = (static_cast<double>(i) / in.N) * in.D;
    out[j].theta = theta[j];
    out[j].af = af;
  }
}

template <int W, class Checks>
inline void PointsAt(const SweepInputs& in, const Invariants& inv, const PatternTable& table,
                     int first, PointResult* out, Checks& check) {
  check.Divisor(in.N);
  const double dOverN = check.Finite(inv.dOverN);
  double x[W];
  for (int j = 0; j < W; ++j) x[j] = check.Finite(dOverN * (first + j));
  PointsFrom<W>(in, inv, table, x, first, out, check);
}

inline PointResult Compute(const SweepInputs& in, const Invariants& inv, const PatternTable& table,
                           int i) {
  RaiseFailures check;
  PointResult out;
  PointsAt<1>(in, inv, table, i, &out, check);
  return out;
}

// The loop computes kBlock points at a time. A block with any check failed is computed again
// point by point, which hands the points before the failing one to the sink and then throws
// as Compute does.
constexpr int kBlock = 8;

bool ComputeBlock(const SweepInputs& in, const Invariants& inv, const PatternTable& table,
                  int first, PointResult* out) {
  if (in.N == 0) return false;  // every point fails, and the graph position would divide by 0
  FlagFailures check;
  PointsAt<kBlock>(in, inv, table, first, out, check);
  return check.ok;
}

inline void Deliver(int i, const PointResult& point, SweepSink& sink, SweepMaximum& maximum) {
  if (point.P > maximum.maxPowerDensity) {
    maximum.maxPowerDensity = point.P;
    maximum.maxDistance = point.x;
  }
  sink.Point(i, point);
}

}  // namespace

PointResult ComputePoint(const SweepInputs& in, const PatternTable& table, int i) {
  return Compute(in, Prepare(in), table, i);
}

void RunSweep(const SweepInputs& in, const PatternTable& table, SweepSink& sink,
              SweepMaximum& maximum) {
  const Invariants inv = Prepare(in);
  const int last = in.N;  // the bound is taken once
  int i = 0;
  PointResult block[kBlock];
  while (i + kBlock - 1 <= last) {
    if (ComputeBlock(in, inv, table, i, block)) {
      for (int j = 0; j < kBlock; ++j) Deliver(i + j, block[j], sink, maximum);
    } else {
      for (int j = 0; j < kBlock; ++j)
        Deliver(i + j, Compute(in, inv, table, i + j), sink, maximum);
    }
    i += kBlock;
  }
  for (; i <= last; ++i) Deliver(i, Compute(in, inv, table, i), sink, maximum);
}

int ComputePoints(const SweepInputs& in, const PatternTable& table, int first, int last,
                  PointResult* out, std::exception_ptr& failure) {
  const Invariants inv = Prepare(in);
  int i = first;
  try {
    while (i + kBlock - 1 <= last) {
      if (!ComputeBlock(in, inv, table, i, out + (i - first))) {
        // Again point by point, up to the one that fails.
        for (int j = 0; j < kBlock; ++j, ++i) out[i - first] = Compute(in, inv, table, i);
        continue;
      }
      i += kBlock;
    }
    for (; i <= last; ++i) out[i - first] = Compute(in, inv, table, i);
  } catch (...) {
    failure = std::current_exception();
  }
  return i;
}

void DensitiesAtDistances(const SweepInputs& in, const PatternTable& table, const double* distance,
                          int count, double* density) {
  // A sweep of one interval: its graph position is the only step that reads D and N.
  SweepInputs one = in;
  one.N = 1;
  one.D = 0;
  const Invariants inv = Prepare(one);
  PointResult block[kBlock];
  int i = 0;
  for (; i + kBlock <= count; i += kBlock) {
    FlagFailures flag;
    PointsFrom<kBlock>(one, inv, table, distance + i, 0, block, flag);
    if (!flag.ok) break;  // again point by point below, up to the one that fails
    for (int j = 0; j < kBlock; ++j) density[i + j] = block[j].P;
  }
  for (; i < count; ++i) {
    RaiseFailures raise;
    PointsFrom<1>(one, inv, table, distance + i, 0, block, raise);
    density[i] = block[0].P;
  }
}

void CheckSeriesLength(std::int16_t n) {
  if (n + 1 < 1) throw Failure(FailureKind::ValueRefused);
}

}  // namespace tolvane
