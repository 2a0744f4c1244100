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
  in.Eh = 1.64 * ParseLenientNumber(horizontalErp);
  in.Ev = 1.64 * ParseLenientNumber(verticalErp);
  in.D = ParseLenientNumber(distance);
  in.S = ParseLenientNumber(elementSpacing);
  in.M = ParseLenientNumber(numberOfElements);
  in.N = n;
  return in;
}

PointResult ComputePoint(const SweepInputs& in, const PatternTable& table, int i) {
  PointResult out;
  const double n = in.N;
  const double x = Finite(Divide(in.D, n) * i);
  const double h = in.H - 2.0;
  const double r = Finite(std::sqrt(h * h + x * x));

  const float theta = StoreSingle(90.0 - ((180.0 / kPi) * std::atan(Divide(x, h))));
  // The stored singles are widened back to double for every later step.
  const double thetaD = theta;
  const float psi = StoreSingle(Finite(in.S * kPi) * std::sin((thetaD * kPi) / 180.0));
  const double psiD = psi;
  const double mpsi = Finite(in.M * psiD);
  const float af = StoreSingle(Divide(std::sin(mpsi), in.M * std::sin(psiD)));
  const double afD = af;

  const double fh = PatternAt(table.Horizontal, thetaD);
  const double fv = PatternAt(table.Vertical, thetaD);

  const double a = Finite(((4.0 * kPi) * r) * r);
  const double th = fh * afD;
  const double tv = fv * afD;
  const double ph = Divide((256.0 * in.Eh) * (th * th), a);
  const double pv = Divide((256.0 * in.Ev) * (tv * tv), a);

  out.x = x;
  out.P = Finite(pv + ph);
  out.xPosition = (static_cast<double>(i) / n) * in.D;
  out.theta = theta;
  out.af = af;
  return out;
}

void RunSweep(const SweepInputs& in, const PatternTable& table, SweepSink& sink,
              SweepMaximum& maximum) {
  const int last = in.N;  // the bound is taken once
  for (int i = 0; i <= last; ++i) {
    const PointResult point = ComputePoint(in, table, i);
    if (point.P > maximum.maxPowerDensity) {
      maximum.maxPowerDensity = point.P;
      maximum.maxDistance = point.x;
    }
    sink.Point(i, point);
  }
}

void CheckSeriesLength(std::int16_t n) {
  if (n + 1 < 1) throw Failure(FailureKind::ValueRefused);
}

}  // namespace tolvane
