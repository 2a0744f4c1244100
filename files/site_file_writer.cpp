/*
 * Builds a toml++ tree from a SiteDescription and formats it as text under a comment line. It uses
 * the key names that the reader in site_file.cpp accepts, so a key renamed here must be renamed
 * there too.
 */
#include "files/site_file_writer.hpp"

#include <toml++/toml.h>

#include <sstream>

namespace tolvane {
namespace {

// Whole numbers stay whole in the file, so a type or a count reads back as one.
void Put(toml::table& t, std::string_view key, double v) {
  if (v == static_cast<double>(static_cast<long long>(v)) && std::abs(v) < 1e15) {
    t.insert(key, static_cast<long long>(v));
  } else {
    t.insert(key, v);
  }
}

}  // namespace

std::string SiteFileText(const SiteDescription& site) {
  toml::table root;
  Put(root, "distance", site.distance);
  root.insert("points", static_cast<long long>(site.points));
  toml::array antennas;
  for (const SiteEntry& e : site.antennas) {
    toml::table a;
    a.insert("name", e.name);
    Put(a, "frequency", e.frequencyMHz);
    // Either the path or the inline values, not both: the reader refuses an antenna that has a
    // model key beside inline ones.
    if (e.modelPath) {
      a.insert("model", *e.modelPath);
    } else {
      Put(a, "horizontal_erp", e.horizontalErp);
      Put(a, "vertical_erp", e.verticalErp);
      Put(a, "height", e.antennaHeight);
      a.insert("type", static_cast<long long>(e.antennaType));
      Put(a, "elements", e.elements);
      Put(a, "spacing", e.spacing);
    }
    antennas.push_back(std::move(a));
  }
  root.insert("antenna", std::move(antennas));
  std::ostringstream out;
  out << "# Tolvane site\n" << toml::toml_formatter(root) << "\n";
  return out.str();
}

}  // namespace tolvane
