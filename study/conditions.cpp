/*
 * Puts into words what a result was computed for. One list of key and text pairs is built from the
 * conditions, and both the one-line text and the comment lines in front of a CSV header are made
 * from it, so the two cannot disagree.
 */
#include "study/conditions.hpp"

#include <algorithm>
#include <cmath>

#include "calc/compliance_text.hpp"
#include "calc/sweep.hpp"
#include "tolvane/version.hpp"

namespace tolvane {
namespace {

std::string Metres(double x) { return FormatSignificant(x) + " m"; }

std::string Evaluation(const std::vector<double>& heights) {
  if (heights.empty()) return Metres(kDefaultEvaluationHeight) + " above ground";
  if (heights.size() == 1) return Metres(heights.front()) + " above ground";
  // The heights need not be sorted: 3, 1, 2 reads as 3 heights from 1 m to 3 m.
  const auto [low, high] = std::minmax_element(heights.begin(), heights.end());
  return "spatial average of " + std::to_string(heights.size()) + " heights from " + Metres(*low) +
         " to " + Metres(*high) + " above ground";
}

std::string Limits(const EvaluationConditions& c) {
  if (c.standard == LimitStandard::None) return "no exposure limits";
  return std::string(StandardName(c.standard)) + ", general public and occupational tiers";
}

std::string Frequency(const EvaluationConditions& c) {
  if (c.eachOwnFrequency) return "each antenna at its own frequency";
  // Reached without limits and with custom ones, which do not depend on the frequency.
  if (!c.NamesFrequency()) return "not used";
  return FormatSignificant(c.frequencyMHz) + " MHz";
}

}  // namespace

std::string ProgramNameAndVersion() { return std::string("tolvane ") + kVersion; }

// Power density goes with the square of the field strength, so the field factor is the root of the
// power factor.
double GroundReflectionField() { return std::sqrt(kGroundReflectionPower); }

// ConditionsText picks these items by index, so a change of order or a new item in between must be
// matched there.
std::vector<std::pair<std::string, std::string>> ConditionItems(const EvaluationConditions& c) {
  return {
      {"evaluation", Evaluation(c.heights)},
      {"limits", Limits(c)},
      {"frequency", Frequency(c)},
      {"units", std::string(UnitLabel(c.unit))},
      {"ground reflection", FormatSignificant(GroundReflectionField()) + " in field strength (" +
                                FormatSignificant(kGroundReflectionPower) + " in power density)"},
      {"program", ProgramNameAndVersion()},
  };
}

std::string ConditionsText(const EvaluationConditions& c) {
  const auto items = ConditionItems(c);
  std::string text = "Computed for " + items[0].second + "; limits: " + items[1].second;
  // The frequency is left out where its item would say "not used". A site needs the first test,
  // since NamesFrequency() is false for it.
  if (c.eachOwnFrequency || c.NamesFrequency()) text += "; " + items[2].second;
  text += "; units: " + items[3].second + "; ground reflection " + items[4].second + "; " +
          items[5].second;
  return text;
}

std::string ConditionsComments(const EvaluationConditions& c) {
  std::string out;
  for (const auto& [key, text] : ConditionItems(c)) out += "# " + key + ": " + text + '\n';
  return out;
}

}  // namespace tolvane
