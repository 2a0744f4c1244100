/*
 * Turns a site description into antennas ready for a sweep, or into one failure that tells what is
 * at fault. LoadSite reads the site file, hands its description to LoadSiteAntennas with a buffer
 * for warnings, checks receptor heights against the loaded antennas and only then passes the
 * warnings on. LoadSiteAntennas takes each antenna from its model file or its inline values, adds
 * its placement and grows the parallel vectors of LoadedSite in step. Its failures carry a
 * SiteLoadProblem, which LoadSite words through ProblemText, where the site file's path and lines
 * are known.
 */
#include "files/site_loader.hpp"

#include <filesystem>
#include <memory>
#include <utility>
#include <vector>

#include "calc/model.hpp"
#include "calc/model_rules.hpp"
#include "common/failure.hpp"
#include "common/lenient_number.hpp"
#include "common/number_format.hpp"
#include "common/text_lines.hpp"
#include "files/batch_model.hpp"
#include "files/model_file.hpp"
#include "files/pattern_file.hpp"
#include "files/safe_write.hpp"
#include "files/site_file_azimuth.hpp"

namespace tolvane {
namespace {

// Each CR and each LF becomes one space, so the length stays the same and a CR LF pair leaves two
// spaces.
std::string OneLine(std::string text) {
  for (char& c : text) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  return text;
}

std::string ProblemText(const std::string& path, const SiteDescription& description,
                        const std::string& patternPath, std::size_t typeCount,
                        const SiteLoadProblem& p) {
  const SiteEntry& e = description.antennas[p.antenna];
  const std::string model = p.modelFile;
  const std::string at = path + ":" + std::to_string(e.line) + ": antenna \"" + e.name + "\"";
  switch (p.kind) {
    case SiteLoadProblem::Kind::ModelFile:
      return path + ":" + std::to_string(e.modelLine) + ": the model file " + model +
             " of antenna \"" + e.name +
             "\": " + (p.shellReason.empty() ? p.reason : p.shellReason);
    case SiteLoadProblem::Kind::ModelSelectsNoType:
      return at + ": its model " + model + " selects no antenna type";
    case SiteLoadProblem::Kind::NoSuchType:
      return at + ": type " + std::to_string(p.type) + " is not in the pattern file " +
             patternPath + ", which has " + std::to_string(typeCount);
    case SiteLoadProblem::Kind::PatternNotLoaded:
      // p.type holds the inline type, not the one a model file selected, so no number is given for
      // a model.
      if (p.fromModel) {
        return at + ": the pattern of its type could not be loaded completely from " + patternPath;
      }
      return at + ": the pattern of type " + std::to_string(p.type) +
             " could not be loaded completely from " + patternPath;
    case SiteLoadProblem::Kind::AzimuthPattern:
      return path + ":" + std::to_string(e.azimuthPatternLine) + ": azimuth_pattern \"" +
             e.azimuthPattern.value_or("") +
             "\": " + (p.line ? "line " + std::to_string(p.line) + ": " : std::string()) + p.reason;
    case SiteLoadProblem::Kind::Failure:
      break;
  }
  return at + ": " + (p.shellReason.empty() ? p.reason : p.shellReason);
}

}  // namespace

// The base class is built before the members, so problem.reason is read before problem is moved
// from.
SiteLoadFailure::SiteLoadFailure(FailureKind kind, SiteLoadProblem problem, std::string message)
    : Failure(kind, problem.reason), problem_(std::move(problem)), message_(std::move(message)) {}

const char* SiteLoadFailure::what() const noexcept {
  return message_.empty() ? Failure::what() : message_.c_str();
}

// A throw leaves `site` partly filled: the antennas before the failing one stay in its vectors,
// and filesRead keeps the files named so far.
void LoadSiteAntennas(const SiteDescription& description, const std::string& folder,
                      const std::string& patternPath, const std::vector<std::string>& antennaTypes,
                      LoadedSite& site, Feedback& feedback, const std::string& source) {
  const std::filesystem::path base(folder);
  for (std::size_t i = 0; i < description.antennas.size(); ++i) {
    const SiteEntry& e = description.antennas[i];
    SiteLoadProblem problem;
    problem.antenna = i;
    problem.fromModel = e.modelPath.has_value();
    problem.type = e.antennaType;
    // Refusals that come from no failure of their own are values the sweep does not take.
    const auto fail = [&](SiteLoadProblem::Kind kind, std::string reason = {},
                          FailureKind failure = FailureKind::ValueRefused) {
      problem.kind = kind;
      problem.reason = std::move(reason);
      throw SiteLoadFailure(failure, std::move(problem));
    };
    SiteAntenna a;
    a.name = e.name;
    a.frequencyMHz = e.frequencyMHz;
    // Counted from 1 on both paths: inline types already are, and a model's 0-based selection gets
    // 1 added below. A model's 0 becomes 1 here and indexes antennaTypes[0] at the end of the
    // loop.
    int type = e.antennaType;
    double herp = e.horizontalErp;
    double verp = e.verticalErp;
    try {
      if (e.modelPath) {
        const std::string file = (base / *e.modelPath).string();
        problem.modelFile = file;
        // Listed before the read is tried, so a model file that fails to load is in the list too.
        site.filesRead.push_back(file);
        // The site's axis takes the place of the model's.
        BatchModel model(antennaTypes, patternPath);
        try {
          ReadModelFile(file, model);
        } catch (const ModelLoadFailure& load) {
          // A system error is told by its reason alone; other failures also name the loading step,
          // flattened to one line.
          problem.shellReason = load.systemError()
                                    ? FailureReason(load)
                                    : "cannot load the model (step " + OneLine(load.step()) +
                                          "): " + load.description();
          fail(SiteLoadProblem::Kind::ModelFile, OneLine(LoadingErrorText(load)), load.kind());
        }
        // Must come before the selection is used: a negative one would give a type below 1 and an
        // index outside antennaTypes.
        if (model.model.antennaType < 0) fail(SiteLoadProblem::Kind::ModelSelectsNoType);
        if (!model.patternLoaded) fail(SiteLoadProblem::Kind::PatternNotLoaded);
        a.inputs = model.model.ReadSweepInputs();
        a.pattern = model.pattern;
        type = model.model.antennaType + 1;
        herp = ParseLenientNumber(model.model.horizontalErp);
        verp = ParseLenientNumber(model.model.verticalErp);
      } else {
        // The range is checked before type - 1 is used as an index. With 3 types, 1 to 3 pass,
        // while 0 and 4 are refused.
        if (type < 1 || type > static_cast<int>(antennaTypes.size())) {
          fail(SiteLoadProblem::Kind::NoSuchType);
        }
        if (!LoadPatternForType(patternPath, antennaTypes[type - 1], a.pattern)) {
          fail(SiteLoadProblem::Kind::PatternNotLoaded);
        }
        a.inputs.H = e.antennaHeight;
        // An ERP so large that its EIRP is infinite throws a Failure here, which the handler below
        // turns into a problem of this antenna.
        a.inputs.Eh = SourceStrength(e.horizontalErp);
        a.inputs.Ev = SourceStrength(e.verticalErp);
        a.inputs.M = e.elements;
        a.inputs.S = e.spacing;
        // As the model reader says of a negative ERP in a model file.
        for (const auto& [label, erp] : {std::pair{"Horizontal ERP (W)", e.horizontalErp},
                                         std::pair{"Vertical ERP (W)", e.verticalErp}}) {
          if (erp < 0) {
            // The line number is already part of the place text, so the separate line argument is
            // 0.
            feedback.Warning(source.empty() ? std::string() : source + ":" + std::to_string(e.line),
                             0,
                             "antenna \"" + e.name + "\": " + label + " \"" + FormatGeneral(erp) +
                                 "\" is a negative ERP");
          }
        }
      }
    } catch (const SiteLoadFailure&) {
      // This handler has to stand before the one for Failure, the base class. Otherwise a refusal
      // made by fail above would be caught there and reported again as Kind::Failure, from a
      // problem already moved out.
      throw;
    } catch (const Failure& failure) {
      problem.description = failure.description();
      problem.shellReason = FailureReason(failure);
      fail(SiteLoadProblem::Kind::Failure, failure.what(), failure.kind());
    }
    AntennaPlacement placement;
    placement.x = e.x;
    placement.y = e.y;
    placement.orientation = e.orientation;
    if (e.azimuthPattern) {
      const std::string file = (base / *e.azimuthPattern).string();
      site.filesRead.push_back(file);
      try {
        placement.pattern = std::make_shared<const AzimuthPattern>(LoadAzimuthPattern(file));
      } catch (const ImportError& bad) {
        problem.azimuthFile = file;
        problem.line = bad.line();
        fail(SiteLoadProblem::Kind::AzimuthPattern, OneLine(bad.reason()));
      }
    }
    // These six vectors grow together once nothing more can be refused for this antenna, so one
    // index means the same antenna in all of them.
    site.placements.push_back(std::move(placement));
    site.typeNames.push_back(Cp1252ToUtf8(antennaTypes[static_cast<std::size_t>(type - 1)]));
    site.typePositions.push_back(type);
    site.horizontalErps.push_back(herp);
    site.verticalErps.push_back(verp);
    site.antennas.push_back(std::move(a));
  }
  site.filesRead.push_back(patternPath);
  // Runs after the loop because it works on the complete list. Inline antennas have been given no
  // distance or point count of their own until here.
  ShareDistanceAxis(site.antennas, description.distance, description.points);
}

LoadedSite LoadSite(const std::string& path, const std::string& patternPath,
                    const std::vector<std::string>& antennaTypes, Feedback& feedback) {
  LoadedSite site;
  try {
    site.description = ReadSiteFile(path);
  } catch (const SiteFileError& e) {
    SiteLoadProblem problem;
    // No antenna is concerned, so problem keeps its default kind and antenna 0; only the text
    // tells the fault.
    problem.reason = e.what();
    throw SiteLoadFailure(FailureKind::ValueRefused, std::move(problem), e.what());
  }
  site.filesRead.push_back(path);
  // The warnings are said only of a site that loads: a refused one gets its refusal alone.
  struct Held final : Feedback {
    std::vector<std::pair<std::string, std::string>> said;
    // The line argument is dropped: LoadSiteAntennas writes the line into the place text and
    // passes 0.
    void Warning(const std::string& file, int, const std::string& text) override {
      said.emplace_back(file, text);
    }
  } held;
  try {
    LoadSiteAntennas(site.description, std::filesystem::path(path).parent_path().string(),
                     patternPath, antennaTypes, site, held, path);
  } catch (const SiteLoadFailure& failure) {
    // Throws the same kind and problem again, now with a message, so what() names the place while
    // problem() still serves a caller with its own wording.
    throw SiteLoadFailure(
        failure.kind(), failure.problem(),
        ProblemText(path, site.description, patternPath, antennaTypes.size(), failure.problem()));
  }
  // A receptor at or above an antenna's radiation centre is outside what the curve describes.
  for (const SiteReceptor& r : site.description.receptors) {
    // A receptor without a height of its own is not compared with the antennas.
    if (!r.height) continue;
    for (const SiteAntenna& a : site.antennas) {
      if (!HeightAcceptable(a.inputs.H, *r.height)) {
        SiteLoadProblem problem;
        problem.reason = path + ":" + std::to_string(r.line) + ": receptor \"" + r.name + "\" is " +
                         FormatGeneral(*r.height) + " m above ground, not below antenna \"" +
                         a.name + "\" (" + FormatGeneral(a.inputs.H) + " m)";
        // Copied out first, because problem is moved from in the same call that takes the message.
        std::string message = problem.reason;
        throw SiteLoadFailure(FailureKind::ValueRefused, std::move(problem), std::move(message));
      }
    }
  }
  for (const auto& [file, text] : held.said) feedback.Warning(file, 0, text);
  return site;
}

}  // namespace tolvane
