#pragma once
// A site's verdict and shares as text: the window's compliance message and the lines
// tolvane-sweep writes on standard error. UTF-8.

#include <span>
#include <string>

#include "calc/compliance_text.hpp"
#include "study/site_study.hpp"

namespace tolvane {

// The compliance message of a site, lines ended by CR LF: with limits the one answer
// (ComplianceAnswerLine) and an empty line, then the standard, the maximum, per tier
// the antennas' percents of their own limits added up at the maximum, the verdict and where the
// sum is above 100 %; then each antenna's share (SiteSharesAppendix). Densities in the unit.
std::string SiteComplianceText(const SiteStudy& study, const SiteVerdict& verdict,
                               DensityUnit unit);

// "Shares at the site's maximum:" and a line per antenna, then with limits the responsible
// antennas; each line begins with CR LF. Densities in the unit.
std::string SiteSharesAppendix(std::span<const SiteAntenna> antennas, const SiteVerdict& verdict,
                               DensityUnit unit = DensityUnit::MicrowattsPerCm2);

// Each antenna's share at the site's maximum and whether it is responsible, a line each
// ended by LF.
std::string SiteSharesText(std::span<const SiteAntenna> antennas, const SiteShares& shares,
                           bool compares);

// The first distance where the worst height's density is largest.
std::size_t WorstHeightIndex(const SiteCurve& curve);

// "The worst height gives ..." for the largest density at any of the heights, a line.
std::string WorstHeightText(const SiteCurve& curve);

}  // namespace tolvane
