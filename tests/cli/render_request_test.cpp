// The picture helper's request: what the tool encodes comes back whole, and bytes that are
// not a whole request are refused rather than read past their end. Its answer: a header that
// names the picture's length, and a picture that must be a whole one of the format asked for.
#include "cli/render_request.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "tests/support/test_files.hpp"

namespace tolvane {
namespace {

// Checks both directions of the exchange between the tool and its picture helper, and the picture
// itself. One filled-in request serves the request tests: it is encoded and decoded whole, then
// cut short, lengthened or spoiled in one place so that the decoder has to refuse it. The reply
// tests first judge a header as its bytes arrive, then hold the picture to the length named there.
// The last test takes picture bytes alone and judges them by their format. Refusals are mostly
// matched against a piece of the error text, so rewording a message breaks these tests.
RenderRequest Example() {
  RenderRequest q;
  q.kind = RenderKind::Report;
  q.format = RenderFormat::Pdf;
  q.x = {0, 50, 100};
  // The middle position is the next double above 50, so a value passed on with fewer than 17
  // significant digits would come back as 50 and fail the comparison.
  q.positions = {0, 50.000000000000007, 100};
  q.density = {104.4, 3.5, 0.9};
  // The parts add up to the density above, 52.2 + 52.2 = 104.4 at the first point. The second name
  // ends in a two-byte UTF-8 character, so a length counted in characters would be one short.
  q.parts = {{"north", {52.2, 1.75, 0.45}, {}}, {"south \xC2\xB5", {52.2, 1.75, 0.45}, {}}};
  // A site's antennas at limits of their own.
  q.parts[1].percent = {13, 0.4, 0.1};
  // Just the first of the level lists is filled. The other stays empty, which the decoder has to
  // accept as "none given" and not as a list of the wrong length.
  q.limitLevels[0] = {267, 267, 267};
  q.percent = {39, 1.3, 0.3};
  q.yAxisLinear = false;
  q.antennaHeight = 10;
  q.standard = LimitStandard::Custom;
  // One limit is set and one absent, so a mix-up of the two, or an absent limit read back as a
  // number, shows.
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
  RenderSite site;
  site.distance = 100;
  site.intervals = 2;
  RenderSiteAntenna a;
  a.name = "north";
  a.typeName = "Ring";
  a.frequencyMHz = 98.1;
  a.horizontalErp = 250;
  a.height = 12;
  a.sharePercent = 50;
  a.limits = {200, std::nullopt};
  a.percentOfOccupational = 7.5;
  // The same antenna is stored twice and then the second is renamed, so the two differ in name
  // alone and the second can be told from the first after decoding.
  site.antennas = {a, a};
  site.antennas[1].name = "south";
  // The second range has no end. An open end has to survive as absent, not as zero or some large
  // number.
  site.summary.occupational.ranges = {{0, 12.5}, {80, std::nullopt}};
  site.summary.generalPublic.worstAt = 50;
  site.summary.generalPublic.clearBeyond = 62.5;
  site.summary.tooCoarse = true;
  site.defined[1] = true;
  q.site = site;
  q.nearFieldReach = 57.6;
  // Two distances by three heights make six map points, so the density list and a percent list
  // that is present need six values each.
  q.map.x = {0, 100};
  q.map.heights = {0, 1, 2};
  q.map.density = {1, 2, 3, 4, 5, 6};
  q.map.percent[1] = {10, 20, 30, 40, 50, 60};  // a site's occupational percents
  // Its plan: one antenna with a cardioid east of the origin, a receptor, a zone with a hole.
  RenderPlan& plan = q.plan.emplace();
  SiteAntenna antenna;
  antenna.name = "east";
  antenna.frequencyMHz = 98.1;
  // Designated initializers have to follow the order in which the members are declared; reordering
  // them here does not compile.
  antenna.inputs = {.H = 20, .Eh = 820, .Ev = 410, .D = 100, .S = 1, .M = 2, .N = 200};
  antenna.pattern.Horizontal[3] = 0.5;
  plan.antennas = {antenna};
  plan.placements = {{30, -20, 90,
                      std::make_shared<const AzimuthPattern>(
                          std::vector<AzimuthPoint>{{0, 1}, {180, 0.2}, {360, 1}})}};
  // The second receptor has no height of its own, the counterpart of the first one's 1.5.
  plan.receptors = {{"Gate", 40, -20, 1.5, 0}, {"Field", -60, 50, std::nullopt, 0}};
  plan.distance = 100;
  plan.heights = {2};
  plan.limits = {LimitStandard::Us, {}};
  plan.extent = {{-50, 80, -60, 40, 2.5}};
  TierZone zone;
  zone.tier = LimitTier::Occupational;
  // The outer ring has four points and the hole three, each ending on the point it began with. The
  // differing counts show whether ring and hole lengths are kept apart.
  zone.polygons = {{{{0, 0}, {1, 0}, {0, 1}, {0, 0}}, {{{0.1, 0.1}, {0.2, 0.1}, {0.1, 0.1}}}}};
  plan.zones = {zone};
  return q;
}

// Decodes what was just encoded and compares field by field. Numbers are compared with EXPECT_EQ
// and not within a tolerance, since the encoding must not round. The ASSERT lines guard the
// optionals and indexes that the lines after them use.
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
  // The model is compared through the text of its model file, so the values that text carries are
  // covered without being listed here.
  EXPECT_EQ(ModelFileText(back->model), ModelFileText(q.model));
  EXPECT_EQ(back->model.antennaName, "Unity");
  EXPECT_EQ(back->pattern.Horizontal, q.pattern.Horizontal);
  EXPECT_EQ(back->pattern.Vertical, q.pattern.Vertical);
  EXPECT_EQ(back->maximum.maxPowerDensity, 104.4);
  EXPECT_EQ(back->maximum.maxDistance, 0.0);
  EXPECT_EQ(back->evaluationHeights, q.evaluationHeights);
  ASSERT_TRUE(back->site);
  ASSERT_EQ(back->site->antennas.size(), 2u);
  // The second antenna is examined because it is read correctly only if the first one was consumed
  // to its exact length.
  const RenderSiteAntenna& south = back->site->antennas[1];
  EXPECT_EQ(south.name, "south");
  EXPECT_EQ(south.typeName, "Ring");
  EXPECT_EQ(south.frequencyMHz, 98.1);
  EXPECT_EQ(south.horizontalErp, 250);
  EXPECT_EQ(south.height, 12);
  EXPECT_EQ(south.sharePercent, 50.0);
  EXPECT_EQ(south.limits, q.site->antennas[1].limits);
  EXPECT_EQ(south.percentOfOccupational, 7.5);
  // The example never sets this percentage, while the occupational one is 7.5; the absent value
  // must stay absent beside a present one.
  EXPECT_FALSE(south.percentOfGeneralPublic);
  EXPECT_EQ(back->site->intervals, 2);
  EXPECT_EQ(back->site->summary.occupational.ranges, q.site->summary.occupational.ranges);
  EXPECT_EQ(back->site->summary.generalPublic.worstAt, 50.0);
  EXPECT_EQ(back->site->summary.generalPublic.clearBeyond, 62.5);
  EXPECT_TRUE(back->site->summary.tooCoarse);
  EXPECT_FALSE(back->site->defined[0]);
  EXPECT_TRUE(back->site->defined[1]);
  EXPECT_EQ(back->nearFieldReach, 57.6);
  EXPECT_EQ(back->limitLevels[0], q.limitLevels[0]);
  // An empty list is allowed and comes back empty. The refusal test below covers a list that is
  // present but too short.
  EXPECT_TRUE(back->limitLevels[1].empty());
  EXPECT_EQ(back->percent, q.percent);
  EXPECT_TRUE(back->parts[0].percent.empty());
  EXPECT_EQ(back->parts[1].percent, q.parts[1].percent);
  EXPECT_EQ(back->map.density, q.map.density);
  EXPECT_EQ(back->map.heights, q.map.heights);
  EXPECT_TRUE(back->map.percent[0].empty());
  EXPECT_EQ(back->map.percent[1], q.map.percent[1]);

  ASSERT_TRUE(back->plan);
  const RenderPlan& plan = *back->plan;
  ASSERT_EQ(plan.antennas.size(), 1u);
  EXPECT_EQ(plan.antennas[0].name, "east");
  EXPECT_EQ(plan.antennas[0].inputs.Ev, 410);
  EXPECT_EQ(plan.antennas[0].inputs.N, 200);
  EXPECT_EQ(plan.antennas[0].pattern.Horizontal[3], 0.5);
  ASSERT_EQ(plan.placements.size(), 1u);
  EXPECT_EQ(plan.placements[0].orientation, 90);
  ASSERT_TRUE(plan.placements[0].pattern);
  // The pattern is held through a pointer, which cannot itself travel as bytes, so its points are
  // looked at: the second one, at bearing 180, has the field 0.2.
  EXPECT_EQ(plan.placements[0].pattern->points()[1].field, 0.2);
  ASSERT_EQ(plan.receptors.size(), 2u);
  EXPECT_EQ(plan.receptors[0].height, 1.5);
  EXPECT_FALSE(plan.receptors[1].height);
  EXPECT_EQ(plan.receptors[1].y, 50);
  EXPECT_EQ(plan.heights, q.plan->heights);
  EXPECT_EQ(plan.limits.standard, LimitStandard::Us);
  EXPECT_EQ(plan.extent, q.plan->extent);
  ASSERT_EQ(plan.zones.size(), 1u);
  EXPECT_EQ(plan.zones[0].tier, LimitTier::Occupational);
  ASSERT_EQ(plan.zones[0].polygons.size(), 1u);
  EXPECT_EQ(plan.zones[0].polygons[0].outer.size(), 4u);
  ASSERT_EQ(plan.zones[0].polygons[0].holes.size(), 1u);
  // Reads the second point of the hole, which depends on the polygon count, the outer ring and the
  // hole count before it all having been read in step.
  EXPECT_EQ(plan.zones[0].polygons[0].holes[0][1].x, 0.2);

  // Without a plan, none comes back; a mast without an azimuth pattern has none.
  RenderRequest bare = Example();
  bare.plan->placements[0].pattern = nullptr;
  EXPECT_FALSE(DecodeRenderRequest(EncodeRenderRequest(bare), error)->plan->placements[0].pattern);
  bare.plan.reset();
  EXPECT_FALSE(DecodeRenderRequest(EncodeRenderRequest(bare), error)->plan);
}

// Spoils a good request in one way at a time and expects a refusal. The cases move from missing
// and extra bytes to lists whose lengths disagree, plan values out of range and an enumeration
// value that does not exist.
TEST(RenderRequest, RefusesWhatIsNotAWholeRequest) {
  const std::string whole = EncodeRenderRequest(Example());
  std::string error;
  // Each proper prefix is tried, from no bytes to all but the last, so the end of the input falls
  // inside each field once. The string_view spares a copy per length.
  for (std::size_t n = 0; n < whole.size(); ++n) {
    EXPECT_FALSE(DecodeRenderRequest(std::string_view(whole).substr(0, n), error)) << n;
  }
  // One byte too many is refused as well: a request has to end exactly where its last field does.
  EXPECT_FALSE(DecodeRenderRequest(whole + '\0', error));
  EXPECT_NE(error.find("past its end"), std::string::npos) << error;

  // A map with a value too few, and an enumeration past its last value.
  RenderRequest q = Example();
  // Leaves five densities for the 2 x 3 = 6 points of the map.
  q.map.density.pop_back();
  EXPECT_FALSE(DecodeRenderRequest(EncodeRenderRequest(q), error));
  EXPECT_NE(error.find("every point"), std::string::npos) << error;
  // The unary plus turns each lambda into a plain function pointer. Without it the lambdas have
  // different types and the braced list has no common element type for the loop. Each cut leaves a
  // list one value short: five of six, or two of three.
  for (auto cut : {+[](RenderRequest& r) { r.map.percent[1].pop_back(); },
                   +[](RenderRequest& r) { r.limitLevels[0].pop_back(); },
                   +[](RenderRequest& r) { r.parts[1].percent.pop_back(); }}) {
    // Starting again from the example keeps the faults apart; otherwise the first one would go on
    // causing the refusal in later rounds.
    q = Example();
    cut(q);
    EXPECT_FALSE(DecodeRenderRequest(EncodeRenderRequest(q), error));
  }
  // A plan the tool could not have sent.
  const auto pattern = [](std::vector<AzimuthPoint> points) {
    // The bad points have to get through this constructor unrefused, because it is the decoder's
    // judgement that is tested.
    return std::make_shared<const AzimuthPattern>(std::move(points));
  };
  // In turn: an antenna without a placement, no antennas at all, no heights, an antenna with N of
  // 0, and a position that is not finite.
  for (auto spoil : {+[](RenderPlan& p) { p.placements.clear(); },
                     +[](RenderPlan& p) { p.antennas.clear(), p.placements.clear(); },
                     +[](RenderPlan& p) { p.heights.clear(); },
                     +[](RenderPlan& p) { p.antennas[0].inputs.N = 0; },
                     +[](RenderPlan& p) { p.placements[0].x = INFINITY; }}) {
    q = Example();
    spoil(*q.plan);
    EXPECT_FALSE(DecodeRenderRequest(EncodeRenderRequest(q), error));
    EXPECT_NE(error.find("the request's plan"), std::string::npos) << error;
  }
  // In turn: bearings that fall, a repeated bearing, one below 0, one above 360, a field above 1
  // and a field that is not a number. The example's own pattern runs from 0 to 360 with fields up
  // to 1, so those bounds themselves are accepted.
  for (const std::vector<AzimuthPoint>& points : {std::vector<AzimuthPoint>{{180, 1}, {90, 0.5}},
                                                  {{0, 1}, {0, 0.5}},
                                                  {{-1, 1}, {90, 0.5}},
                                                  {{0, 1}, {361, 0.5}},
                                                  {{0, 1}, {90, 1.5}},
                                                  {{0, NAN}, {90, 1}}}) {
    q = Example();
    q.plan->placements[0].pattern = pattern(points);
    EXPECT_FALSE(DecodeRenderRequest(EncodeRenderRequest(q), error)) << points[0].bearing;
    EXPECT_NE(error.find("azimuth pattern"), std::string::npos) << error;
  }

  std::string bad = whole;
  // The greeting line has 25 characters, so index 25 is the first byte after it. The length is
  // taken from the text so that the index follows the greeting.
  bad[std::string_view("tolvane-render request 1\n").size()] = 7;  // the kind
  EXPECT_FALSE(DecodeRenderRequest(bad, error));
}

using State = RenderReplyStart::State;

// A header may arrive in pieces, so a beginning that can still become a good one is Incomplete,
// while one that cannot is Bad at once.
TEST(RenderReply, HeaderNamesTheLengthAndIsJudgedAsItArrives) {
  const std::string header = RenderReplyHeader(5);
  EXPECT_EQ(header, "tolvane-render picture 1 5\n");
  std::string error;
  // This includes the header without its newline: until that arrives, the 5 could be the first
  // digit of a longer number.
  for (std::size_t n = 0; n < header.size(); ++n) {
    EXPECT_EQ(ReadRenderReplyStart(header.substr(0, n), error).state, State::Incomplete) << n;
  }
  // Three of five picture bytes are enough here, since this function judges the header and leaves
  // the count of picture bytes to RenderReplyPicture.
  const RenderReplyStart start = ReadRenderReplyStart(header + "abc", error);
  EXPECT_EQ(start.state, State::Good);
  EXPECT_EQ(start.headerSize, header.size());
  EXPECT_EQ(start.pictureLength, 5u);

  // The bad starts differ in where they go wrong: the first words, the version, the form of the
  // length and its size. 18446744073709551616 is 2^64, one more than 64 bits hold. The run of
  // thirty digits has no newline and is refused all the same, so an endless number is not waited
  // for.
  struct Case {
    std::string start;
    std::string message;
  } bad[] = {
      {"\x89PNG", "is not a picture"},
      {std::string(8, '\0'), "is not a picture"},
      {"tolvane-render request 1\n", "is not a picture"},
      {"tolvane-render picture 2 5\n", "another version"},
      {"tolvane-render picture 1 \n", "does not name its length"},
      {"tolvane-render picture 1 5 \n", "does not name its length"},
      {"tolvane-render picture 1 -5\n", "does not name its length"},
      {"tolvane-render picture 1 18446744073709551616\n", "past any picture's"},
      {"tolvane-render picture 1 " + std::string(30, '0'), "past any picture's"},
  };
  for (const Case& c : bad) {
    // Emptied so that a message left by the case before cannot satisfy the search below.
    error.clear();
    EXPECT_EQ(ReadRenderReplyStart(c.start, error).state, State::Bad) << c.start;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.start << ": " << error;
  }
  // 2^64 - 1 is the largest length that fits, so it is accepted; the table above refuses the next
  // number.
  EXPECT_EQ(ReadRenderReplyStart("tolvane-render picture 1 18446744073709551615\n", error).state,
            State::Good);
}

// Here the reply is complete, so an unfinished header is an error and not a reason to wait. The
// reply is kept in a variable because the picture is returned as a string_view and read
// afterwards.
TEST(RenderReply, PictureIsExactlyTheLengthNamed) {
  std::string error;
  const std::string reply = RenderReplyHeader(5) + "abcde";
  const std::optional<std::string_view> picture = RenderReplyPicture(reply, error);
  ASSERT_TRUE(picture) << error;
  EXPECT_EQ(*picture, "abcde");
  // A length of 0 is consistent with no bytes after the header. Whether such a picture is usable
  // is left to CheckRenderedPicture, which refuses empty PNG bytes.
  EXPECT_TRUE(RenderReplyPicture(RenderReplyHeader(0), error));

  // No bytes at all and a header cut short have messages of their own. One byte too few and one
  // too many are both refused, and the message gives both counts.
  const struct {
    std::string reply;
    std::string message;
  } bad[] = {
      {"", "gave no picture"},
      {"tolvane-render pic", "cut short in its header"},
      {RenderReplyHeader(5) + "abcd", "has 4 bytes of a picture of 5"},
      {RenderReplyHeader(5) + "abcdef", "has 6 bytes of a picture of 5"},
      {"<svg></svg>", "is not a picture"},
  };
  for (const auto& c : bad) {
    EXPECT_FALSE(RenderReplyPicture(c.reply, error)) << c.reply;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.reply << ": " << error;
  }
}

TEST(RenderedPicture, IsAWholePictureOfTheFormatAskedFor) {
  const std::string png =
      test_support::Slurp(std::string(TOLVANE_FIXTURES) + "/picture/two_pixels.png");
  // The offsets below are counted by hand for this very file; with another fixture they would
  // point into the wrong chunk.
  ASSERT_EQ(png.size(), 70u);
  // Signature 8 bytes, the header chunk 25, then the image data chunk.
  constexpr std::size_t kData = 33;
  // A PNG chunk has 12 bytes around its data: length, type and check sum of 4 each. The length is
  // big-endian, and its last byte is enough because a 70-byte file cannot hold a chunk of 256.
  const std::size_t dataSize = 12 + static_cast<unsigned char>(png[kData + 3]);
  std::string flipped = png;
  // Skips the 4 length and 4 type bytes and flips one bit in the third data byte, so the lengths
  // still fit and just the check sum can tell.
  flipped[kData + 10] ^= 1;
  std::string overlong = png;
  // Sets the top byte of the length, which then claims over two thousand million bytes in a file
  // of 70.
  overlong[kData] = '\x7f';
  const std::string svg =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n<svg width=\"1\">\n</svg>\n";

  // The third PNG case has lost the carriage return of its signature, as a text-mode conversion
  // would do. Cutting 12 bytes removes the whole IEND chunk, cutting one breaks it. The SVG
  // shortened by two loses its newline and the last ">". The string with a NUL states its size, 5
  // + 1 + 6 = 12, since the literal would otherwise end there. The shortest good PDF has no
  // objects: its beginning and end are what is checked.
  const struct {
    RenderFormat format;
    std::string bytes;
    std::string message;  // empty: a whole picture
  } cases[] = {
      {RenderFormat::Png, png, ""},
      {RenderFormat::Png, "", "does not begin with the PNG signature"},
      {RenderFormat::Png, "\x89PNG\n\x1a\n" + png.substr(8), "does not begin with the PNG"},
      {RenderFormat::Png, svg, "does not begin with the PNG signature"},
      {RenderFormat::Png, png.substr(0, png.size() - 1), "its last chunk is cut short"},
      {RenderFormat::Png, png.substr(0, png.size() - 12), "cut short before its end (IEND)"},
      {RenderFormat::Png, png + '\0', "bytes follow its end (IEND)"},
      {RenderFormat::Png, flipped, "chunk \"IDAT\" fails its check sum"},
      {RenderFormat::Png, overlong, "chunk \"IDAT\" runs past the end"},
      {RenderFormat::Png, png.substr(0, 8) + png.substr(kData), "first chunk is not its header"},
      {RenderFormat::Png, png.substr(0, kData) + png.substr(kData + dataSize), "no image data"},

      {RenderFormat::Svg, svg, ""},
      {RenderFormat::Svg, "\xEF\xBB\xBF<!-- made --> <!DOCTYPE svg>\n<svg>x</svg>", ""},
      {RenderFormat::Svg, "<svg\nwidth=\"1\"></svg>\r\n", ""},
      {RenderFormat::Svg, svg.substr(0, svg.size() - 2), "does not end with </svg>"},
      {RenderFormat::Svg, "<html></html></svg>", "root element is not <svg>"},
      {RenderFormat::Svg, "<svgx></svg>", "root element is not <svg>"},
      {RenderFormat::Svg, "<?xml version=\"1.0\" <svg></svg>", "prolog is not closed"},
      {RenderFormat::Svg, std::string("<svg>\0</svg>", 12), "NUL byte"},
      {RenderFormat::Svg, png, "NUL byte"},

      {RenderFormat::Pdf, "%PDF-1.4\n%\xC3\xA2\n1 0 obj\nstartxref\n9\n%%EOF\n", ""},
      {RenderFormat::Pdf, "%PDF-1.7\r\n%%EOF\r\n", ""},
      {RenderFormat::Pdf, "%PDF-1.4\n1 0 obj\n", "does not end with %%EOF"},
      {RenderFormat::Pdf, "%PDF-1.4\n%%EOF\ntrailing", "does not end with %%EOF"},
      {RenderFormat::Pdf, "%PDF-", "does not begin with the PDF signature"},
      {RenderFormat::Pdf, "%PS-1.4\n%%EOF\n", "does not begin with the PDF signature"},
      {RenderFormat::Pdf, " %PDF-1.4\n%%EOF\n", "does not begin with the PDF signature"},
  };
  for (const auto& c : cases) {
    std::string error;
    const bool whole = CheckRenderedPicture(c.format, c.bytes, error);
    // The empty message doubles as the expected verdict, so a new bad case needs a message or it
    // is taken for a good one.
    EXPECT_EQ(whole, c.message.empty()) << c.message << ": " << error;
    if (!c.message.empty()) {
      EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
  }
}

}  // namespace
}  // namespace tolvane
