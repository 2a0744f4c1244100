// The picture helper's request: what the tool encodes comes back whole, and bytes that are
// not a whole request are refused rather than read past their end.
#include "cli/render_request.hpp"

#include <gtest/gtest.h>

namespace tolvane {
namespace {

// A request with a value in many fields, meant to be encoded. It holds text outside ASCII, a limit
// that is absent and a map whose 2 distances by 3 heights need exactly 6 densities.
RenderRequest Example() {
  RenderRequest q;
  q.kind = RenderKind::Report;
  q.format = RenderFormat::Pdf;
  q.x = {0, 50, 100};
  // The middle value is the next double above 50, so an encoding that rounds its numbers would be
  // noticed by the exact comparison.
  q.positions = {0, 50.000000000000007, 100};
  q.density = {104.4, 3.5, 0.9};
  q.parts = {{"north", {52.2, 1.75, 0.45}}, {"south \xC2\xB5", {52.2, 1.75, 0.45}}};
  q.yAxisLinear = false;
  q.antennaHeight = 10;
  q.standard = LimitStandard::Custom;
  q.limits = {50, std::nullopt};
  q.frequencyMHz = 101.5;
  q.unit = DensityUnit::VoltsPerMetre;
  q.modelName = "a.TOL";
  q.model.distance = "100";
  q.model.elementSpacing = "1";
  q.model.antennaName = "Unity";
  q.model.antennaType = 3;
  q.model.onePerMeter = true;
  q.model.numberOfSamplePoints = 32767;
  q.pattern.Horizontal[18] = 0.25;
  q.pattern.Vertical[0] = 1;
  q.maximum = {104.4, 0.0};
  q.evaluationHeights = {0.2, 0.4};
  q.map.x = {0, 100};
  q.map.heights = {0, 1, 2};
  q.map.density = {1, 2, 3, 4, 5, 6};
  return q;
}

// Encodes, decodes and compares field by field with ==, so the doubles must return bit for bit in
// value.
TEST(RenderRequest, ComesBackAsItWasEncoded) {
  const RenderRequest q = Example();
  std::string error;
  const std::optional<RenderRequest> back = DecodeRenderRequest(EncodeRenderRequest(q), error);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(back->kind, q.kind);
  EXPECT_EQ(back->format, q.format);
  EXPECT_EQ(back->x, q.x);
  EXPECT_EQ(back->positions, q.positions);
  EXPECT_EQ(back->density, q.density);
  // ASSERT, because parts[1] is read next.
  ASSERT_EQ(back->parts.size(), 2u);
  EXPECT_EQ(back->parts[1].name, q.parts[1].name);
  EXPECT_EQ(back->parts[1].density, q.parts[1].density);
  EXPECT_FALSE(back->yAxisLinear);
  EXPECT_EQ(back->antennaHeight, 10);
  EXPECT_EQ(back->standard, LimitStandard::Custom);
  EXPECT_EQ(back->limits, q.limits);
  EXPECT_EQ(back->frequencyMHz, 101.5);
  EXPECT_EQ(back->unit, DensityUnit::VoltsPerMetre);
  EXPECT_EQ(back->modelName, "a.TOL");
  // The model is compared through the text of its file.
  EXPECT_EQ(ModelFileText(back->model), ModelFileText(q.model));
  EXPECT_EQ(back->model.antennaName, "Unity");
  EXPECT_EQ(back->pattern.Horizontal, q.pattern.Horizontal);
  EXPECT_EQ(back->pattern.Vertical, q.pattern.Vertical);
  EXPECT_EQ(back->maximum.maxPowerDensity, 104.4);
  EXPECT_EQ(back->maximum.maxDistance, 0.0);
  EXPECT_EQ(back->evaluationHeights, q.evaluationHeights);
  EXPECT_EQ(back->map.density, q.map.density);
  EXPECT_EQ(back->map.heights, q.map.heights);
}

TEST(RenderRequest, RefusesWhatIsNotAWholeRequest) {
  const std::string whole = EncodeRenderRequest(Example());
  std::string error;
  // Cuts the request at every length short of the whole, from empty to one byte missing; each
  // piece must be refused.
  for (std::size_t n = 0; n < whole.size(); ++n) {
    EXPECT_FALSE(DecodeRenderRequest(std::string_view(whole).substr(0, n), error)) << n;
  }
  // The char '\0' adds one real byte, where the literal "\0" would add none. Surplus bytes are
  // refused like missing ones.
  EXPECT_FALSE(DecodeRenderRequest(whole + '\0', error));
  EXPECT_NE(error.find("past its end"), std::string::npos) << error;

  // A map with a value too few, and an enumeration past its last value.
  RenderRequest q = Example();
  // Five densities are left for 2 x 3 points. Encoding still accepts this, so it is the decoder
  // that must count.
  q.map.density.pop_back();
  EXPECT_FALSE(DecodeRenderRequest(EncodeRenderRequest(q), error));
  EXPECT_NE(error.find("every point"), std::string::npos) << error;
  std::string bad = whole;
  // The kind is the byte right after the heading line, at index 25.
  bad[std::string_view("tolvane-render request 1\n").size()] = 7;  // the kind
  EXPECT_FALSE(DecodeRenderRequest(bad, error));
}

}  // namespace
}  // namespace tolvane
