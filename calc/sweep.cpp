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

SweepInputs ReadSweepInputs(std::string_view distance, std::string_view horizontalErp,
                            std::string_view verticalErp, std::string_view antennaHeight,
                            std::string_view numberOfElements, std::string_view elementSpacing,
                            std::int16_t n) {
  SweepInputs in;
  in.H = ParseLenientNumber(antennaHeight);
  // An ERP too large to scale fails here, before the graph or the curve file is touched.
  in.Eh = Finite(1.64 * ParseLenientNumber(horizontalErp));
  in.Ev = Finite(1.64 * ParseLenientNumber(verticalErp));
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

inline PointResult Compute(const SweepInputs& in, const Invariants& inv, const PatternTable& table,
                           int i) {
  PointResult out;
  if (in.N == 0) DivisionByZero();
  const double x = Finite(Finite(inv.dOverN) * i);
  const double h = in.H - 2.0;
  const double r = Finite(std::sqrt(h * h + x * x));

  const float theta = StoreSingle(90.0 - ((180.0 / kPi) * std::atan(Divide(x, h))));
  // The stored singles are widened back to double for every later step.
  const double thetaD = theta;
  const float psi = StoreSingle(Finite(inv.sPi) * std::sin((thetaD * kPi) / 180.0));
  const double psiD = psi;
  const double mpsi = Finite(in.M * psiD);
  const float af = StoreSingle(Divide(std::sin(mpsi), in.M * std::sin(psiD)));
  const double afD = af;

  double fh;
  double fv;
  PatternsAt(table, thetaD, fh, fv);

  const double a = Finite(((4.0 * kPi) * r) * r);
  const double th = fh * afD;
  const double tv = fv * afD;
  const double ph = Divide((256.0 * in.Eh) * (th * th), a);
  const double pv = Divide((256.0 * in.Ev) * (tv * tv), a);

  out.x = x;
  out.P = Finite(pv + ph);
  out.xPosition = (static_cast<double>(i) / in.N) * in.D;
  out.theta = theta;
  out.af = af;
  return out;
}

// The loop computes a few points side by side so that their sines and arc tangents overlap
// in the processor. The steps are exactly those of Compute, with each check turned into a
// flag; a block with any flag raised is computed again point by point, which hands the
// points before the failing one to the sink and then throws as Compute does.
constexpr int kBlock = 8;

inline bool SingleFits(double v) { return std::fabs(v) <= FLT_MAX; }

bool ComputeBlock(const SweepInputs& in, const Invariants& inv, const PatternTable& table,
                  int first, PointResult* out) {
  const double h = in.H - 2.0;
  bool ok = in.N != 0 && h != 0.0 && std::isfinite(inv.dOverN) && std::isfinite(inv.sPi);
  if (!ok) return false;

  double x[kBlock], r[kBlock], t[kBlock];
  for (int j = 0; j < kBlock; ++j) {
    x[j] = inv.dOverN * (first + j);
    r[j] = std::sqrt(h * h + x[j] * x[j]);
    const double q = x[j] / h;
    ok &= std::isfinite(x[j]) & std::isfinite(r[j]) & std::isfinite(q);
    t[j] = std::atan(q);
  }
  if (!ok) return false;

  float theta[kBlock];
  double s[kBlock];
  for (int j = 0; j < kBlock; ++j) {
    const double v = 90.0 - ((180.0 / kPi) * t[j]);
    if (!SingleFits(v)) return false;
    theta[j] = static_cast<float>(v);
    const double thetaD = theta[j];
    s[j] = std::sin((thetaD * kPi) / 180.0);
  }

  float psi[kBlock];
  double num[kBlock], den[kBlock];
  for (int j = 0; j < kBlock; ++j) {
    const double v = inv.sPi * s[j];
    if (!SingleFits(v)) return false;
    psi[j] = static_cast<float>(v);
    const double psiD = psi[j];
    const double mpsi = in.M * psiD;
    ok &= std::isfinite(mpsi);
    num[j] = std::sin(mpsi);
    den[j] = in.M * std::sin(psiD);
  }
  if (!ok) return false;

  for (int j = 0; j < kBlock; ++j) {
    if (den[j] == 0.0) return false;
    const double v = num[j] / den[j];
    if (!SingleFits(v)) return false;
    const float af = static_cast<float>(v);
    const double afD = af;
    const double thetaD = theta[j];

    const double k = std::trunc(thetaD / kPatternStepDegrees);
    const bool exact = thetaD == kPatternStepDegrees * k;
    if (!(k >= 0 && k + (exact ? 0 : 1) <= kPatternPoints - 1)) return false;
    double fh, fv;
    PatternsAt(table, thetaD, fh, fv);  // in range: cannot throw

    const double a = ((4.0 * kPi) * r[j]) * r[j];
    if (!std::isfinite(a) || a == 0.0) return false;
    const double th = fh * afD;
    const double tv = fv * afD;
    const double ph = ((256.0 * in.Eh) * (th * th)) / a;
    const double pv = ((256.0 * in.Ev) * (tv * tv)) / a;
    const double p = pv + ph;
    ok &= std::isfinite(ph) & std::isfinite(pv) & std::isfinite(p);

    const int i = first + j;
    out[j].x = x[j];
    out[j].P = p;
    out[j].xPosition = (static_cast<double>(i) / in.N) * in.D;
    out[j].theta = theta[j];
    out[j].af = af;
  }
  return ok;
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

void CheckSeriesLength(std::int16_t n) {
  if (n + 1 < 1) throw Failure(FailureKind::ValueRefused);
}

}  // namespace tolvane
