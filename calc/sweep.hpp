#pragma once
// The power-density sweep: the kernel that computes each sample point and hands it to a
// sink. It knows neither files nor widgets.

#include <cstdint>
#include <exception>
#include <optional>
#include <string_view>

#include "calc/pattern_table.hpp"

namespace tolvane {

inline constexpr double kPi = 3.14159265358979;  // the 15-digit value, not M_PI
inline constexpr double kDefaultEvaluationHeight = 2.0;

// ERP is given over a half-wave dipole; the field's source strength is the EIRP, 1.64 x ERP.
inline constexpr double kErpToEirp = 1.64;
// The ground's reflection raises the field by 1.6, the power density by 1.6^2.
inline constexpr double kGroundReflectionPower = 2.56;
// uW/cm^2 in one W/m^2.
inline constexpr double kMicrowattsPerCm2PerWattPerM2 = 100.0;
// The kernel's factor: the reflection in uW/cm^2, exactly 256.
inline constexpr double kDensityFactor = kGroundReflectionPower * kMicrowattsPerCm2PerWattPerM2;
static_assert(kDensityFactor == 256.0);

// The EIRP of an ERP, W. Throws Failure(Overflow) for an ERP so large that it is infinite.
double SourceStrength(double erpWatts);

// The numbers of one sweep, read once at its start.
struct SweepInputs {
  double H = 0;   // antenna height, m
  double Eh = 0;  // horizontal EIRP (SourceStrength), W
  double Ev = 0;  // vertical EIRP, W
  double D = 0;   // ground distance, m
  double S = 0;   // element spacing, wavelengths
  double M = 0;   // number of elements (used as a real number)
  std::int16_t N = 0;
  // Height of the field point above the ground, m. The window's curve is always at 2 m.
  double evaluationHeight = kDefaultEvaluationHeight;
};

// Reads the inputs from the fields' texts with ParseLenientNumber. Throws Failure(Overflow)
// for an ERP so large that its EIRP is infinite.
SweepInputs ReadSweepInputs(std::string_view distance, std::string_view horizontalErp,
                            std::string_view verticalErp, std::string_view antennaHeight,
                            std::string_view numberOfElements, std::string_view elementSpacing,
                            std::int16_t n);

struct PointResult {
  double x = 0;          // ground distance, m (x = (D / N) * i)
  double P = 0;          // power density, uW/cm^2
  double xPosition = 0;  // graph X position, (i / N) * D
  float theta = 0;       // depression angle, degrees, as stored in single precision
  float af = 0;          // array factor, as stored in single precision
};

// One sample point, each step in its fixed order of operations (theta, psi and AF stored
// as single). Throws Failure: DivisionByZero (N = 0, H = the evaluation height, a zero
// array-factor denominator, A = 0), Overflow (a non-finite result or a single-precision
// value out of range), IndexOutOfRange (pattern index outside 0..18).
PointResult ComputePoint(const SweepInputs& in, const PatternTable& table, int i);

class SweepSink {
 public:
  virtual ~SweepSink() = default;
  // Called once per computed point, in order i = 0..N, after the maximum was updated.
  virtual void Point(int i, const PointResult& point) = 0;
};

// The maximum that outlives a sweep. maxDistance holds no value until a sweep has found a
// maximum above 0.
struct SweepMaximum {
  double maxPowerDensity = 0;
  std::optional<double> maxDistance;
};

// Loops i = 0..N (no point when N < 0), keeps the maximum (a point replaces it only when
// strictly greater, so the first of equal values wins) and hands each point to the sink.
// A failure propagates at once; the maximum and what the sink received stay as they are.
// The caller sets maximum.maxPowerDensity to 0 first, before the height check.
void RunSweep(const SweepInputs& in, const PatternTable& table, SweepSink& sink,
              SweepMaximum& maximum);

// Computes the points first .. last into out[0 ..], each exactly as RunSweep computes it,
// and returns last + 1; or, when a point fails, its index, with its failure in `failure` and
// the points before it in out. Throws nothing: the parallel sweep runs it on its workers.
int ComputePoints(const SweepInputs& in, const PatternTable& table, int first, int last,
                  PointResult* out, std::exception_ptr& failure);

// The power density at each of `count` ground distances at in.evaluationHeight, each bit for
// bit the point a sweep computes at that distance (D and N are not read). Throws the failure of
// the first distance that fails, as ComputePoint would.
void DensitiesAtDistances(const SweepInputs& in, const PatternTable& table, const double* distance,
                          int count, double* density);

// The graph refuses a series of fewer than one point: Failure(ValueRefused) when N + 1 < 1.
void CheckSeriesLength(std::int16_t n);

}  // namespace tolvane
