// Writes a synthetic FM station list for tolvane-sweep --stations: the same list for the same
// count and seed on every machine, with powers, heights, antenna types and bays in the ranges
// real FM stations have.
//
//   make_stations [COUNT [SEED]] [--points N] [--out FILE]   (10000 stations, seed 1)
//
// --points gives every row N sample intervals; without it most rows leave the count to the
// default and some ask for 500 to 2000.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// splitmix64: fixed across compilers and libraries, unlike the standard distributions.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  std::uint64_t Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // In [0, 1).
  double Unit() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }
  int Below(int n) { return static_cast<int>(Unit() * n); }
  // Spread evenly on a log scale: many small stations, a few large ones.
  double LogBetween(double lo, double hi) { return lo * std::pow(hi / lo, Unit()); }

 private:
  std::uint64_t state_;
};

// The shipped pattern file's types, by name as a list would give them.
const char* const kTypes[] = {
    "Isotropic (conservative)",
    "Vertical half-wave dipole",
    "Horizontal half-wave dipole, broadside",
    "Horizontal loop",
    "Circularly polarised (loop + vertical dipole)",
    "Short vertical dipole",
};

const char* const kPlaces[] = {"North", "Valley",  "Coast",  "City",  "Ridge", "Lakeside",
                               "Hill",  "Harbour", "Forest", "Plain", "Bay",   "Summit"};
const char* const kKinds[] = {"Radio", "FM", "Community Radio", "Classic", "Public Radio"};

// Up to 4 decimals, without trailing zeros.
std::string Number(double v, int decimals) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  std::string s = buf;
  if (s.find('.') != std::string::npos) {
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
  }
  return s;
}

std::string Quoted(const std::string& s) {
  if (s.find_first_of(",\"") == std::string::npos) return s;
  std::string q = "\"";
  for (char c : s) {
    if (c == '"') q += '"';
    q += c;
  }
  return q + '"';
}

std::string Row(Random& r, long index, const std::string& fixedPoints) {
  char id[32];
  std::snprintf(id, sizeof id, "ST%05ld", index + 1);
  // One draw a statement: the order of the operands of + is not fixed.
  std::string name = kKinds[r.Below(5)];
  name += " ";
  name += kPlaces[r.Below(12)];
  if (r.Below(8) == 0) name += ", relay " + std::to_string(1 + r.Below(9));

  // 87.5 to 108 MHz on the 100 kHz raster.
  const double frequency = (875 + r.Below(206)) / 10.0;
  // A low-power relay of 50 W up to a main transmitter of 100 kW, mostly mixed polarisation.
  const double erp = std::round(r.LogBetween(50, 100000));
  double horizontal = erp;
  double vertical = erp;
  const int polarisation = r.Below(10);
  if (polarisation < 3) {
    vertical = 0;  // horizontal only
  } else if (polarisation < 5) {
    vertical = std::round(erp / 2);
  } else if (polarisation == 5) {
    horizontal = 0;  // vertical only
  }
  // The radiation centre, from a rooftop mast up to a tall tower; the more power, the higher
  // it is put: a 50 W relay from 12 m, a 100 kW transmitter from 80 m.
  const double height = r.LogBetween(12 * std::pow(erp / 50, 0.25), 300);

  std::string type;
  if (r.Below(4) == 0) {
    type = std::to_string(1 + r.Below(6));  // by position
  } else {
    type = Quoted(kTypes[r.Below(6)]);
  }
  static const int kBays[] = {1, 1, 2, 2, 3, 4, 4, 4, 6, 6, 8, 8, 10, 12};
  const int bays = kBays[r.Below(14)];
  // Full-wave spacing is usual; half-wave and three-quarter arrays too.
  static const double kSpacings[] = {1.0, 1.0, 1.0, 0.9, 0.75, 0.5};
  const std::string spacing = bays == 1 && r.Below(2) ? "" : Number(kSpacings[r.Below(6)], 2);

  const std::string distance = r.Below(3) == 0 ? Number(std::round(height * 15), 0) : "";
  std::string points = r.Below(5) == 0 ? std::to_string(500 * (1 + r.Below(4))) : "";
  if (!fixedPoints.empty()) points = fixedPoints;  // drawn all the same: the list stays alike

  return std::string(id) + "," + Quoted(name) + "," + Number(frequency, 1) + "," +
         Number(horizontal, 0) + "," + Number(vertical, 0) + "," + Number(height, 1) + "," + type +
         "," + std::to_string(bays) + "," + spacing + "," + distance + "," + points;
}

}  // namespace

int main(int argc, char** argv) {
  long count = 10000;
  unsigned long seed = 1;
  const char* out = nullptr;
  std::string points;
  int positional = 0;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--out") == 0 && i + 1 < argc) {
      out = argv[++i];
    } else if (std::strcmp(argv[i], "--points") == 0 && i + 1 < argc) {
      points = argv[++i];
    } else if (positional == 0) {
      count = std::strtol(argv[i], nullptr, 10);
      ++positional;
    } else if (positional == 1) {
      seed = std::strtoul(argv[i], nullptr, 10);
      ++positional;
    } else {
      std::fputs("usage: make_stations [COUNT [SEED]] [--points N] [--out FILE]\n", stderr);
      return 2;
    }
  }
  if (count < 0) {
    std::fputs("make_stations: COUNT must be 0 or more\n", stderr);
    return 2;
  }
  std::FILE* f = out ? std::fopen(out, "wb") : stdout;
  if (!f) {
    std::perror(out);
    return 1;
  }
  Random r(seed);
  std::fputs("# Synthetic FM stations (make_stations, seed ", f);
  std::fprintf(f, "%lu)\n", seed);
  std::fputs(
      "id,name,frequency_mhz,horizontal_erp_w,vertical_erp_w,height_m,antenna_type,elements,"
      "spacing_wavelengths,distance_m,points\n",
      f);
  for (long i = 0; i < count; ++i) {
    const std::string row = Row(r, i, points) + "\n";
    std::fputs(row.c_str(), f);
  }
  if (std::ferror(f) || (out && std::fclose(f) != 0)) {
    std::perror(out ? out : "stdout");
    return 1;
  }
  return 0;
}
