#pragma once
// tolvane-sweep's command line: the options, the MODEL files and the usage text.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "cli/compliance_options.hpp"
#include "cli/render_request.hpp"
#include "cli/shell.hpp"
#include "cli/site_options.hpp"
#include "study/model_overrides.hpp"

namespace tolvane {

struct Options {
  std::vector<std::string> models;  // "-" is standard input
  std::string patterns;             // empty: looked up (files/pattern_lookup.hpp)
  std::optional<std::string> out;   // "-" is standard output
  std::optional<std::string> outDir;
  bool csv = false;
  bool comments = false;  // --comments: the CSV begins with its conditions as "#" lines
  bool strict = false;
  InformationAsked information;  // -h, -V
  std::optional<std::int16_t> points;
  ModelOverrides overrides;
  ComplianceOptions compliance;
  std::optional<std::string> stations;
  std::optional<std::size_t> top;
  std::optional<unsigned> threads;
  bool frequencyGiven = false;
  StudyOptions study;
  std::optional<std::string> plot;     // --plot: a PNG, SVG or PDF of the graph; - stdout
  std::optional<RenderFormat> format;  // --format: the plot's, in place of its suffix's
  bool outIsStandardOutput = false;    // --out - was given (out is then unset)
  std::optional<std::string> report;   // --report: the report, a PDF
  int digits = 0;                      // --digits: significant digits of JSON numbers; 0 all
  bool curve = false;                  // --curve: the JSON holds the curve too
  std::optional<std::string> zones;    // --zones: the plan's exclusion zones; - GeoJSON on stdout

  // The pictures, which need the picture helper: a plot, a report or a map that is one.
  bool Pictures() const;

  // The plot's format: --format, else the suffix's.
  RenderFormat PlotFormat() const;

  // Another output than the curve takes standard output (- or --json): the curve is then not
  // written there.
  bool StandardOutputTaken() const;

  // One summary line (or JSON object) a model on standard output instead of the curve.
  bool Summaries() const { return models.size() > 1 || outDir.has_value(); }
};

struct ArgumentError {
  std::string reason;  // names the option or value; empty when nothing at all was asked
  // Where the reason stood beside the whole usage once; the tool now says the reason alone.
  bool reasonLast = false;
};

struct ParsedArguments {
  std::optional<Options> options;  // nothing when the arguments are not understood
  ArgumentError error;
};

ParsedArguments ParseArguments(int argc, char** argv);

// The text of --help, without its last line (the pattern file found).
std::string UsageText();

}  // namespace tolvane
