#pragma once
// A site with everything it names: the site file, each antenna's model file or inline values,
// and the pattern of each antenna's type. The site window and tolvane-sweep load sites here.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "calc/plan_density.hpp"
#include "calc/site.hpp"
#include "common/failure.hpp"
#include "common/feedback.hpp"
#include "files/site_file.hpp"

namespace tolvane {

struct LoadedSite {
  SiteDescription description;
  std::vector<SiteAntenna> antennas;   // on the site's axis
  std::vector<std::string> typeNames;  // UTF-8, one per antenna
  std::vector<int> typePositions;      // 1-based
  std::vector<double> horizontalErps;  // W, as given
  std::vector<double> verticalErps;
  // Each antenna's place on the plan and its horizontal pattern, in the site's order.
  std::vector<AntennaPlacement> placements;
  // Every file the load read: the site file (when there is one), each model file and azimuth
  // pattern, the pattern file. No output of a run may replace one of them.
  std::vector<std::string> filesRead;
};

// Why an antenna could not be loaded.
struct SiteLoadProblem {
  enum class Kind {
    ModelFile,           // the model file could not be read; `reason` says why, on one line
    ModelSelectsNoType,  // its model file selects no antenna type
    NoSuchType,          // an inline type outside the pattern file (0: none chosen)
    PatternNotLoaded,    // the pattern of its type could not be read completely
    Failure,             // a value the sweep cannot take; `reason` is the failure's text
    AzimuthPattern,      // its azimuth pattern could not be read; `line` and `reason` say why
  };
  Kind kind = Kind::Failure;
  std::size_t antenna = 0;  // its place in the site, from 0
  bool fromModel = false;
  std::string modelFile;  // as read: relative to the site file's folder
  int type = 0;           // the inline type
  std::string reason;
  std::string description;  // Failure: the failure's description alone
  // ModelFile and Failure: the reason in the shell's words, without the catalogue's number.
  std::string shellReason;
  std::string azimuthFile;  // AzimuthPattern: the file as read
  std::size_t line = 0;     // AzimuthPattern: the line of that file at fault, 0 for none
};

// A site that cannot be loaded. problem() says which antenna and why, for a front that words it
// itself; what() is the tool's one line naming the site file's line (after LoadSite), else the
// failure's own text.
class SiteLoadFailure : public Failure {
 public:
  SiteLoadFailure(FailureKind kind, SiteLoadProblem problem, std::string message = {});
  const SiteLoadProblem& problem() const { return problem_; }
  const char* what() const noexcept override;

 private:
  SiteLoadProblem problem_;
  std::string message_;
};

// The antennas of a description into `site`; model paths are taken relative to `folder`
// (absolute ones as they are). Throws SiteLoadFailure when an antenna cannot be loaded. The
// pattern file comes last in filesRead. A value taken as written that is likely not what was
// meant is warned about through `feedback`, at "SOURCE:LINE" of its antenna when `source`
// names the site file, else without a place.
void LoadSiteAntennas(const SiteDescription& description, const std::string& folder,
                      const std::string& patternPath, const std::vector<std::string>& antennaTypes,
                      LoadedSite& site, Feedback& feedback, const std::string& source = {});

// A site file and everything it names. Throws SiteLoadFailure, its what() naming the site file's
// line, on any fault, also a receptor that is not below every antenna.
LoadedSite LoadSite(const std::string& path, const std::string& patternPath,
                    const std::vector<std::string>& antennaTypes, Feedback& feedback);

}  // namespace tolvane
