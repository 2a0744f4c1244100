// The site file as the window writes it reads back as the same site.
#include "files/site_file_writer.hpp"

#include <gtest/gtest.h>

#include "files/site_file.hpp"

namespace tolvane {
namespace {

TEST(SiteFileWriter, ASiteReadsBackAsWritten) {
  SiteDescription site;
  site.distance = 250.5;
  site.points = 1000;
  SiteEntry model;
  model.name = "W\"A\\AA \u00B5";  // quotes, a backslash and a non-ASCII letter
  model.frequencyMHz = 98.1;
  model.modelPath = "../models/waaa.TOL";
  SiteEntry inline_;
  inline_.name = "WBBB";
  inline_.frequencyMHz = 101;
  inline_.horizontalErp = 5000;
  inline_.verticalErp = 2500.25;
  inline_.antennaHeight = 60;
  inline_.antennaType = 3;
  inline_.elements = 4;
  inline_.spacing = 0.9;
  site.antennas = {model, inline_};

  const std::string text = SiteFileText(site);
  const SiteDescription back = ParseSiteText(text, "written.toml");
  EXPECT_EQ(back.distance, 250.5);
  EXPECT_EQ(back.points, 1000);
  ASSERT_EQ(back.antennas.size(), 2u);
  EXPECT_EQ(back.antennas[0].name, model.name);
  EXPECT_EQ(back.antennas[0].frequencyMHz, 98.1);
  EXPECT_EQ(back.antennas[0].modelPath, model.modelPath);
  const SiteEntry& b = back.antennas[1];
  EXPECT_FALSE(b.modelPath);
  EXPECT_EQ(b.name, "WBBB");
  EXPECT_EQ(b.frequencyMHz, 101);
  EXPECT_EQ(b.horizontalErp, 5000);
  EXPECT_EQ(b.verticalErp, 2500.25);
  EXPECT_EQ(b.antennaHeight, 60);
  EXPECT_EQ(b.antennaType, 3);
  EXPECT_EQ(b.elements, 4);
  EXPECT_EQ(b.spacing, 0.9);
  // A model file's values are not repeated beside it: the reader refuses both at once.
  EXPECT_EQ(text.find("horizontal_erp"), text.rfind("horizontal_erp"));
}

}  // namespace
}  // namespace tolvane
