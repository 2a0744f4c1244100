// tolvane-sweep's pictures (--plot, --report, --map with a picture's suffix), run as a
// process without a display: the picture helper is started beside the tool, or from
// ../lib/tolvane/ as installed.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "calc/compliance_text.hpp"
#include "common/number_format.hpp"
#include "tests/app/run_program.hpp"
#include "tests/support/test_files.hpp"

namespace tolvane {
namespace {

namespace fs = std::filesystem;
using test_support::Finished;
using test_support::RunToEnd;
using test_support::Slurp;

const std::string kPng("\x89PNG\r\n\x1a\n", 8);

std::string Fixture(const std::string& name) {
  return std::string(TOLVANE_FIXTURES) + "/model/" + name;
}

std::uint32_t BigEndian(const std::string& bytes, std::size_t at) {
  std::uint32_t v = 0;
  for (std::size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<unsigned char>(bytes[at + i]);
  return v;
}

bool Installed(const std::string& tool) {
  return RunToEnd({"/bin/sh", "-c", "command -v " + tool}, "/").status == 0;
}

// "The Max Power Density was found to be X" on standard error: X.
std::string ToolMaximum(const std::string& err) {
  std::smatch m;
  if (!std::regex_search(err, m, std::regex("found to be ([0-9.e+-]+)"))) return "?";
  return m[1];
}

class PictureTool : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::copy_file(Fixture("unity.ANT"), dir_ / "tolvane.ANT");
    fs::copy_file(Fixture("sweep_example.tol"), dir_ / "a.TOL");
  }

  // Without a display and without a platform chosen: the tool must choose the offscreen one.
  Finished Run(std::vector<std::string> args, const std::string& tool = TOLVANE_SWEEP_TOOL,
               const std::vector<std::string>& env = {"QT_QPA_PLATFORM=", "DISPLAY=",
                                                      "WAYLAND_DISPLAY="},
               int seconds = 120) {
    args.insert(args.begin(), tool);
    return RunToEnd(args, dir_, env, std::chrono::seconds(seconds));
  }

  // A tool in a folder of its own, with `helper` (a script's text) beside it.
  std::string ToolWithHelper(const std::string& helper) {
    const fs::path bin = dir_ / "bin";
    fs::create_directories(bin);
    fs::copy_file(TOLVANE_SWEEP_TOOL, bin / "tolvane-sweep");
    if (!helper.empty()) {
      test_support::Put(bin / "tolvane-render", helper);
      fs::permissions(bin / "tolvane-render", fs::perms::owner_all);
    }
    return (bin / "tolvane-sweep").string();
  }

  test_support::TempDir temp_{"tolvane_picture_"};
  fs::path dir_ = temp_.path();
};

TEST_F(PictureTool, PlotsThePngTheWindowExportsAndLeavesTheCurveAsItWas) {
  const Finished plain = Run({"a.TOL"});
  const Finished r = Run({"a.TOL", "--plot", "curve.png", "--limits", "us"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, plain.out);
  const std::string png = Slurp(dir_ / "curve.png");
  ASSERT_GT(png.size(), 24u);
  EXPECT_EQ(png.substr(0, 8), kPng);
  // The export's size, twice the graph's 800 x 500 screen pixels.
  EXPECT_EQ(BigEndian(png, 16), 1600u);
  EXPECT_EQ(BigEndian(png, 20), 1000u);
}

// "-" is standard output, in the format --format names: the same bytes as the file, and the
// curve is not written there too.
TEST_F(PictureTool, PicturesGoToStandardOutputInTheFormatGiven) {
  ASSERT_EQ(Run({"a.TOL", "--plot", "curve.svg"}).status, 0);
  Finished r = Run({"a.TOL", "--plot", "-", "--format", "svg"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, Slurp(dir_ / "curve.svg"));
  // --format wins over the suffix.
  r = Run({"a.TOL", "--plot", "graph.img", "--format", "png", "-o", "/dev/null"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Slurp(dir_ / "graph.img").substr(0, 8), kPng);
  r = Run({"a.TOL", "--report", "-", "-o", "a.OUT"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.substr(0, 5), "%PDF-");
}

TEST_F(PictureTool, SvgCarriesTheUnitTheLimitsAndASitesAntennas) {
  const Finished r =
      Run({"a.TOL", "--plot", "curve.SVG", "--units", "V/m", "--limit-values", "10,100"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string svg = Slurp(dir_ / "curve.SVG");
  EXPECT_NE(svg.find("<svg"), std::string::npos);
  EXPECT_NE(svg.find("Electric Field (V/m)"), std::string::npos);
  // 10 uW/cm2 is 6.14 V/m, within the curve's range: the limit's line and label are drawn, the
  // label with the density limit its percents are of.
  EXPECT_NE(svg.find(">General public 6.14 V/m (10 \xC2\xB5W/cm\xC2\xB2)<"), std::string::npos)
      << svg.substr(svg.find("General public"), 60);

  std::ofstream(dir_ / "site.toml") << "distance = 100\npoints = 50\n"
                                       "[[antenna]]\nname = \"north mast\"\nfrequency = 98.1\n"
                                       "model = \"a.TOL\"\n"
                                       "[[antenna]]\nname = \"south mast\"\nfrequency = 101.5\n"
                                       "model = \"a.TOL\"\n";
  const Finished site = Run({"--site", "site.toml", "--plot", "site.svg"});
  ASSERT_EQ(site.status, 0) << site.err;
  const std::string drawn = Slurp(dir_ / "site.svg");
  for (const char* name : {"Site total", "north mast", "south mast"}) {
    EXPECT_NE(drawn.find(name), std::string::npos) << name;
  }
  // Both at 98-ish MHz share the US limits: straight lines, as for one model.
  ASSERT_EQ(Run({"--site", "site.toml", "--plot", "same.svg", "--limits", "us"}).status, 0);
  EXPECT_NE(Slurp(dir_ / "same.svg").find(">General public 200 \xC2\xB5W/cm\xC2\xB2<"),
            std::string::npos);

  // One at 600 MHz: each antenna against its own limits (200 and 400 uW/cm^2: their percents
  // add up to 100 where the sum is 267, under the peak of 418), in percent too.
  const std::string antenna = "horizontal_erp = 200\nvertical_erp = 200\nheight = 10\ntype = 1\n";
  std::ofstream(dir_ / "mixed.toml")
      << "distance = 100\npoints = 50\n"
         "[[antenna]]\nname = \"fm\"\nfrequency = 98.1\n" +
             antenna + "[[antenna]]\nname = \"uhf\"\nfrequency = 600\n" + antenna;
  for (const char* unit : {"uW/cm2", "percent"}) {
    const Finished mixed =
        Run({"--site", "mixed.toml", "--plot", "mixed.svg", "--limits", "us", "--units", unit});
    ASSERT_EQ(mixed.status, 0) << mixed.err;
    const std::string svg = Slurp(dir_ / "mixed.svg");
    EXPECT_NE(svg.find(">General public: each antenna's own limit<"), std::string::npos) << unit;
    EXPECT_EQ(svg.find(">General public 200"), std::string::npos) << unit;
  }

  // Its caption says what the picture shows, out of its context.
  EXPECT_NE(drawn.find("Computed for 2 m above ground; limits: no exposure limits; each antenna "
                       "at its own frequency; units:"),
            std::string::npos);
  EXPECT_NE(svg.find("Computed for 2 m above ground; limits: Custom, general public and "
                     "occupational tiers; units: V/m;"),
            std::string::npos);

  // The site's report: its antennas in place of a model, the one answer and each share.
  if (!Installed("pdftotext")) GTEST_SKIP() << "poppler-utils missing";
  const Finished report =
      Run({"--site", "site.toml", "--report", "site.pdf", "--limits", "us", "--json", "--average"});
  ASSERT_EQ(report.status, 0) << report.err;
  const std::string within =
      nlohmann::json::parse(report.out)["answer"]["within"].get<bool>() ? "Within" : "Exceeds";
  const Finished text = RunToEnd({"/usr/bin/pdftotext", "site.pdf", "-"}, dir_);
  ASSERT_EQ(text.status, 0) << text.err;
  const std::string pdf = std::regex_replace(text.out, std::regex("\\s+"), " ");
  for (const std::string& expected : std::vector<std::string>{
           std::string("Site: 2 antennas"), within + " the limits. General public: worst ",
           std::string("spatial average of 10 heights from 0.2 m to 2 m above ground; limits: US "
                       "47 CFR 1.1310, general public and occupational tiers; each antenna at "
                       "its own frequency"),
           "north mast", "south mast 101.5", "Each antenna at the site's maximum",
           "Exposure limits: US 47 CFR 1.1310, each antenna at its own frequency"}) {
    EXPECT_NE(pdf.find(expected), std::string::npos) << expected << "\n" << pdf;
  }
  EXPECT_EQ(pdf.find("Relative field of"), std::string::npos) << pdf;
}

// The report holds the inputs and the maximum of the curve the tool computed (here at 8 m,
// not the window's 2 m), and its page shows the graph.
TEST_F(PictureTool, ReportRepeatsTheInputsAndTheToolsOwnMaximum) {
  if (!Installed("pdftotext") || !Installed("pdftoppm")) GTEST_SKIP() << "poppler-utils missing";
  const Finished r =
      Run({"a.TOL", "--report", "report.pdf", "--height", "8", "--limits", "icnirp2020"});
  ASSERT_EQ(r.status, 0) << r.err;
  const Finished text = RunToEnd({"/usr/bin/pdftotext", "report.pdf", "-"}, dir_);
  ASSERT_EQ(text.status, 0) << text.err;
  const std::string maximum = ToolMaximum(r.err);
  EXPECT_NE(text.out.find("Maximum power density: " + maximum + " \xC2\xB5W/cm\xC2\xB2"),
            std::string::npos)
      << maximum << "\n"
      << text.out;
  for (const char* expected : {"Model: a.TOL", "Relative field of Unity", "ICNIRP 2020",
                               "computed for a point 8 m above"}) {
    EXPECT_NE(text.out.find(expected), std::string::npos) << expected;
  }
  // 2 m below a single element: closer than its far field of 3 wavelengths out to here.
  const double lambda = 299792458.0 / 98e6;
  char reach[32];
  std::snprintf(reach, sizeof reach, "%.4g", std::sqrt(9 * lambda * lambda - 4));
  EXPECT_NE(text.out.find("From 0 m to " + std::string(reach) + " m the values are"),
            std::string::npos)
      << text.out;
  ASSERT_EQ(Run({"a.TOL", "--report", "mean.pdf", "--average"}).status, 0);
  EXPECT_NE(RunToEnd({"/usr/bin/pdftotext", "mean.pdf", "-"}, dir_)
                .out.find("the mean over 10 heights from 0.2 m to 2 m above"),
            std::string::npos);

  // The first page in grey: the graph fills the lower half with its axes and curve.
  ASSERT_EQ(RunToEnd({"/usr/bin/pdftoppm", "-r", "30", "-gray", "-f", "1", "-l", "1", "report.pdf",
                      "page"},
                     dir_)
                .status,
            0);
  std::string pgm;
  for (const auto& entry : fs::directory_iterator(dir_)) {
    if (entry.path().extension() == ".pgm") pgm = Slurp(entry.path());
  }
  std::istringstream header(pgm);
  std::string magic;
  int width = 0, height = 0, most = 0;
  header >> magic >> width >> height >> most;
  ASSERT_EQ(magic, "P5");
  const std::size_t start = static_cast<std::size_t>(header.tellg()) + 1;
  ASSERT_EQ(pgm.size(), start + static_cast<std::size_t>(width) * height);
  int dark = 0;
  for (int y = height * 6 / 10; y < height * 9 / 10; ++y) {
    for (int x = 0; x < width; ++x) {
      dark +=
          static_cast<unsigned char>(pgm[start + static_cast<std::size_t>(y) * width + x]) < 160;
    }
  }
  EXPECT_GT(dark, width) << "no graph on the page";
}

// A site with a plan or receptors: its report's plan section names the largest figure on the
// plan and each receptor's as --json gives them.
TEST_F(PictureTool, SiteReportCarriesThePlanAndEachReceptorsFigure) {
  if (!Installed("pdftotext")) GTEST_SKIP() << "poppler-utils missing";
  const std::string antenna =
      "frequency = 98\nhorizontal_erp = 100\nvertical_erp = 100\ntype = 1\n";
  std::ofstream(dir_ / "card.csv") << "bearing_deg,field\n0,1\n90,0.6\n180,0.2\n270,0.6\n";
  std::ofstream(dir_ / "site.toml")
      << "distance = 100\npoints = 100\n[[antenna]]\nname = \"A\"\nheight = 10\n" + antenna +
             "[[antenna]]\nname = \"B\"\nheight = 20\nx = 30\ny = -20\n"
             "azimuth_pattern = \"card.csv\"\norientation = 90\n" +
             antenna +
             "[[receptor]]\nname = \"Gate\"\nx = 40\ny = -20\nheight = 1.5\n"
             "[[receptor]]\nname = \"Field\"\nx = -60\ny = 50\n";
  const std::vector<std::string> plan = {"--plan",        "plan.csv",    "--plan-extent",
                                         "-50:80:-60:40", "--plan-step", "2.5"};
  struct Case {
    std::vector<std::string> extra;
    const char* unit;
  };
  // With --plan its grid, without it the frame round the masts; a figure in V/m or in percent.
  for (const Case& c : {Case{plan, "V/m"}, Case{plan, "percent"}, Case{{}, "uW/cm2"}}) {
    std::vector<std::string> args = {"--site",   "site.toml", "--report", "site.pdf", "--json",
                                     "--limits", "us",        "--units",  c.unit};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    const Finished r = Run(args);
    ASSERT_EQ(r.status, 0) << r.err;
    const nlohmann::json doc = nlohmann::json::parse(r.out);
    const Finished text = RunToEnd({"/usr/bin/pdftotext", "site.pdf", "-"}, dir_);
    ASSERT_EQ(text.status, 0) << text.err;
    const std::string pdf = std::regex_replace(text.out, std::regex("\\s+"), " ");
    EXPECT_NE(pdf.find("Site plan"), std::string::npos) << pdf;
    EXPECT_NE(pdf.find("The receptors"), std::string::npos) << pdf;
    if (!c.extra.empty()) {
      EXPECT_NE(pdf.find("The plan spans -50 m to 80 m east and -60 m to 40 m north of the "
                         "site's origin, a point every 2.5 m."),
                std::string::npos)
          << pdf;
      // The largest figure in the run's unit: the JSON's maximum in percent or in V/m.
      const nlohmann::json& gp = doc["plan"]["general_public"];
      const double largest =
          std::string(c.unit) == "percent"
              ? gp["percent_of_limit"].get<double>()
              : std::sqrt(377 * doc["plan"]["maximum"]["power_density_uW_per_cm2"].get<double>() /
                          100);
      EXPECT_NE(pdf.find("Largest on the plan: " + FormatSignificant(largest)), std::string::npos)
          << largest << "\n"
          << pdf;
    }
    for (const nlohmann::json& receptor : doc["receptors"]) {
      const std::string row =
          receptor["name"].get<std::string>() + " " + FormatGeneral(receptor["x_m"].get<double>()) +
          " " + FormatGeneral(receptor["y_m"].get<double>()) + " " +
          FormatGeneral(receptor["height_m"].get<double>()) + " " +
          FormatSignificant(receptor["value_in_units"].get<double>()) + " " +
          FormatSignificant(receptor["general_public"]["percent_of_limit"].get<double>()) + " %";
      EXPECT_NE(pdf.find(row), std::string::npos) << row << "\n" << pdf;
    }
  }
}

TEST_F(PictureTool, MapPictureInPlaceOfTheCsv) {
  const Finished r =
      Run({"a.TOL", "--map", "map.png", "--map-heights", "0:0.5:8", "--limits", "us"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string png = Slurp(dir_ / "map.png");
  ASSERT_GT(png.size(), 24u);
  EXPECT_EQ(png.substr(0, 8), kPng);
  EXPECT_EQ(BigEndian(png, 16), 1600u);

  // A site's contours take each antenna at its own frequency: the general public limits (200
  // and 400 uW/cm^2) differ, the occupational ones too (1000 and 2000).
  std::ofstream(dir_ / "site.toml") << "distance = 100\npoints = 50\n"
                                       "[[antenna]]\nname = \"fm\"\nfrequency = 98.1\n"
                                       "model = \"a.TOL\"\n"
                                       "[[antenna]]\nname = \"uhf\"\nfrequency = 600\n"
                                       "model = \"a.TOL\"\n";
  const Finished site = Run(
      {"--site", "site.toml", "--map", "map.svg", "--map-heights", "0:0.5:8", "--limits", "us"});
  ASSERT_EQ(site.status, 0) << site.err;
  const std::string svg = Slurp(dir_ / "map.svg");
  EXPECT_NE(svg.find("General public limit: each antenna's own"), std::string::npos);
  EXPECT_EQ(svg.find("General public limit 200"), std::string::npos);
  // Its caption: the heights it spans, each antenna at its own frequency.
  EXPECT_NE(svg.find("Computed from 0 m to 8 m above ground; limits: US 47 CFR 1.1310, general "
                     "public and occupational tiers; each antenna at its own frequency"),
            std::string::npos);
}

// As installed: the helper in ../lib/tolvane/ of the tool's folder.
TEST_F(PictureTool, FindsTheHelperWhereThePackagePutsIt) {
  const std::string tool = ToolWithHelper("");
  fs::create_directories(dir_ / "lib/tolvane");
  fs::copy_file(TOLVANE_RENDER_HELPER, dir_ / "lib/tolvane/tolvane-render");
  const Finished r = Run({"a.TOL", "--plot", "curve.pdf"}, tool);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Slurp(dir_ / "curve.pdf").substr(0, 5), "%PDF-");
}

TEST_F(PictureTool, RefusesWhatCannotBeDrawnOrWritten) {
  fs::copy_file(dir_ / "a.TOL", dir_ / "model.png");
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string message;
  } cases[] = {
      {{"a.TOL", "--plot", "curve.gif"}, 2, "--plot writes a .png, .svg or .pdf file"},
      {{"a.TOL", "--report", "report.png"}, 2, "--report writes a PDF file"},
      {{"a.TOL", "a.TOL", "--plot", "p.png"}, 2, "--plot and --report take one MODEL"},
      {{"--stations", "s.csv", "--plot", "p.png"}, 2, "--stations takes no --plot or --report"},
      {{"a.TOL", "--map", "m.png", "--map-heights", "1:1:1"}, 2, "two --map-heights or more"},
      {{"a.TOL", "--out", "x.png", "--plot", "x.png"}, 2, "--out and --plot name the same file"},
      {{"model.png", "--plot", "model.png"}, 1, "model.png: --plot names the input file"},
      {{"a.TOL", "--plot", "missing/p.png"}, 1, "missing/p.png"},
  };
  for (const Case& c : cases) {
    const Finished r = Run(c.args);
    EXPECT_EQ(r.status, c.status) << c.message << "\n" << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
  EXPECT_EQ(Slurp(dir_ / "model.png"), Slurp(dir_ / "a.TOL"));
  EXPECT_FALSE(fs::exists(dir_ / "p.png"));
}

// Every process a fake helper started is gone once the tool has ended, its group too.
void ExpectNoneLeft(const fs::path& pids, const std::string& what) {
  std::ifstream in(pids);
  pid_t pid = 0;
  bool leader = true;
  while (in >> pid) {
    EXPECT_TRUE(::kill(pid, 0) != 0 && errno == ESRCH) << what << ": " << pid << " is left";
    if (leader) {
      EXPECT_TRUE(::kill(-pid, 0) != 0 && errno == ESRCH) << what << ": group " << pid;
      leader = false;
    }
  }
}

// Broken and hostile helpers planted beside a copy of the tool. Each is named, ended with
// whatever it started, and leaves the earlier picture as it was. The fakes note their pids.
TEST_F(PictureTool, HelperMissingFailingOrHostileIsNamedAndNothingIsWritten) {
  const std::string note = "#!/bin/sh\necho $$ >> pids\n";
  const std::string header = "printf 'tolvane-render picture 1 %s\\n' ";
  enum class Planted { None, Script, NotExecutable, Folder };
  struct Case {
    Planted planted;
    std::string script;
    std::string message;
    bool quiet = false;  // ended by the silence or the whole run's limit, shortened here
  } cases[] = {
      {Planted::None, "", "--plot needs the picture helper tolvane-render, which is not at "},
      {Planted::NotExecutable, note + "exit 0\n",
       "--plot needs the picture helper tolvane-render, but " + (dir_ / "bin").string() +
           "/tolvane-render is not executable: Permission denied"},
      {Planted::Folder, "", "/tolvane-render is not executable: Is a directory"},
      {Planted::Script, "#!/bin/sh\necho 'tolvane-render: the fonts are gone' >&2\nexit 1\n",
       "p.png: the picture could not be made (--plot): the fonts are gone"},
      {Planted::Script, "#!/bin/sh\nkill -9 $$\n", "tolvane-render ended by signal 9"},
      {Planted::Script, note + "cat >/dev/null\n", "tolvane-render gave no picture"},
      {Planted::Script, note + "head -c 65536 /dev/urandom\n",
       "tolvane-render's answer is not a picture"},
      {Planted::Script, note + "cat >/dev/null\necho 'PNG, trust me'\n",
       "tolvane-render's answer is not a picture"},
      {Planted::Script, note + "exec cat /dev/zero\n", "tolvane-render's answer is not a picture"},
      {Planted::Script, note + header + "1000\nexec cat /dev/zero\n",
       "tolvane-render's answer runs past the 1000 bytes it named; it was stopped"},
      {Planted::Script, note + header + "99999999999\nexec cat /dev/zero\n",
       "names a picture of 99999999999 bytes, more than the 12800000 this picture can take"},
      {Planted::Script, note + "exec cat /dev/zero >&2\n",
       "tolvane-render wrote more than 1 MiB of messages and was stopped"},
      {Planted::Script, note + header + "100\nprintf xxxxxxxxxx\n",
       "tolvane-render's answer has 10 bytes of a picture of 100"},
      {Planted::Script, note + header + "8\nprintf '\\211PNG\\r\\n\\032\\n'\n",
       "tolvane-render's answer is not a whole PNG picture: it is cut short before its end"},
      {Planted::Script, note + "cat >/dev/null\nexec sleep 60\n",
       "tolvane-render was silent for 0.3 s and was stopped", true},
      // A byte now and then, never a pause as long as the silence: the whole run is bounded.
      {Planted::Script, note + header + "100\nwhile :; do printf x; sleep 0.05; done\n",
       "and was stopped", true},
      {Planted::Script, note + "sleep 60 &\necho $! >> pids\nexec sleep 60\n",
       "tolvane-render was silent for 0.3 s and was stopped", true},
      // Ended at once, but what it started holds its output open.
      {Planted::Script, note + "sleep 60 &\necho $! >> pids\nexit 0\n",
       "tolvane-render was silent for 0.3 s and was stopped", true},
  };
  const std::string old = "the picture of an earlier run";
  for (const Case& c : cases) {
    fs::remove_all(dir_ / "bin");
    fs::remove(dir_ / "pids");
    fs::remove(dir_ / "a.OUT");
    test_support::Put(dir_ / "p.png", old);
    const std::string tool = ToolWithHelper(c.planted == Planted::Script ? c.script : "");
    if (c.planted == Planted::NotExecutable) {
      test_support::Put(dir_ / "bin/tolvane-render", c.script);
      fs::permissions(dir_ / "bin/tolvane-render", fs::perms::owner_read | fs::perms::owner_write);
    } else if (c.planted == Planted::Folder) {
      fs::create_directory(dir_ / "bin/tolvane-render");
    }
    // The others answer at once, so a slow start on a loaded machine cannot pass for silence.
    const Finished r = Run({"a.TOL", "--plot", "p.png", "--out", "a.OUT"}, tool,
                           {"QT_QPA_PLATFORM=", c.quiet ? "TOLVANE_HELPER_SILENCE_MS=300"
                                                        : "TOLVANE_HELPER_SILENCE_MS="},
                           30);
    EXPECT_EQ(r.status, 1) << c.message << "\n" << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.message << "\n" << r.err;
    EXPECT_EQ(Slurp(dir_ / "p.png"), old) << c.message;
    // A helper that cannot be used is found so before the sweep writes anything.
    EXPECT_EQ(fs::exists(dir_ / "a.OUT"), c.planted == Planted::Script) << c.message;
    ExpectNoneLeft(dir_ / "pids", c.message);
  }
}

// What a helper leaves running goes when its picture is made, and the picture is written:
// with two pictures, two helpers, waiting side by side.
TEST_F(PictureTool, WhatAGoodHelperLeavesRunningEndsWithIt) {
  const std::string tool = ToolWithHelper(
      "#!/bin/sh\necho $$ >> \"pids.$$\"\nsleep 60 >/dev/null 2>&1 &\necho $! >> \"pids.$$\"\n"
      "exec " +
      std::string(TOLVANE_RENDER_HELPER) + "\n");
  const Finished r = Run({"a.TOL", "--plot", "p.svg", "--report", "r.pdf"}, tool);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(Slurp(dir_ / "p.svg").ends_with("</svg>\n"));
  EXPECT_TRUE(Slurp(dir_ / "r.pdf").starts_with("%PDF"));
  int helpers = 0;
  for (const fs::directory_entry& e : fs::directory_iterator(dir_)) {
    if (e.path().filename().string().starts_with("pids.")) {
      ++helpers;
      ExpectNoneLeft(e.path(), "a good helper");
    }
  }
  EXPECT_EQ(helpers, 2);
}

// The helper is started before the sweep; a run that fails before its picture ends it too.
TEST_F(PictureTool, AHelperStartedForARunThatFailsEndsWithIt) {
  // Whatever the tool leaves running comes to this process.
  ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  const Finished r =
      Run({"gone.TOL", "--plot", "p.png"}, ToolWithHelper("#!/bin/sh\nexec sleep 60\n"));
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("gone.TOL"), std::string::npos) << r.err;
  const pid_t left = ::waitpid(-1, nullptr, WNOHANG);
  EXPECT_TRUE(left < 0 && errno == ECHILD) << "the helper was left running or unreaped";
  ::prctl(PR_SET_CHILD_SUBREAPER, 0);
  EXPECT_FALSE(fs::exists(dir_ / "p.png"));
}

// A platform the caller chose is the helper's too, even one that cannot work.
TEST_F(PictureTool, KeepsThePlatformTheCallerChose) {
  const Finished r =
      Run({"a.TOL", "--plot", "p.png"}, TOLVANE_SWEEP_TOOL, {"QT_QPA_PLATFORM=nothing-here"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("p.png: the picture could not be made (--plot)"), std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("nothing-here"), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(dir_ / "p.png"));
}

}  // namespace
}  // namespace tolvane
