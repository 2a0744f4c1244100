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

}  // namespace tolvane
