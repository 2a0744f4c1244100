#pragma once
// Writes a site as the TOML document the site file reader takes back.

#include <string>

#include "files/site_file.hpp"

namespace tolvane {

// The background picture and the distance axis, then one [[antenna]] table per antenna in the
// site's order: a model file's path as given, or the inline values, and its place and pattern
// on the plan; then the origin and the receptors. Line feeds; names in UTF-8.
std::string SiteFileText(const SiteDescription& site);

}  // namespace tolvane
