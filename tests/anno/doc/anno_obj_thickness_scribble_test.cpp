// Tests of the thickness scribble: its section against hand-written bytes in both width modes,
// readers that refuse what the received bytes cannot hold, rectangles, hit tolerance, colours,
// the outline for runs of equal points, and outlines filled into a bitmap.
#include "anno/doc/anno_obj_thickness_scribble.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "anno/doc/anno_obj_factory.h"
#include "engine/anno_buf.h"
#include "engine/anno_ref_ptr.h"
#include "port/test/port_test.h"
#include "render/anno_bitmap.h"
#include "render/anno_device_context_quartz.h"
#include "tests/anno/doc/anno_obj_test_support.h"
#include "tests/anno/doc/anno_stroke_canvas_fixture.h"

namespace {

using anno_test::AppendLE;
using anno_test::Bytes;
using anno_test::Concat;
using anno_test::Serialized;
using anno_test::StreamOf;

using Points = std::vector<tagAnnoPoint>;

// Has to agree with the id bytes 05 00 04 00 that end kObjSection; the writing tests set it on the
// stroke before they compare bytes.
constexpr uint32_t kId = 0x00040005;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// The size check comes first because the loop indexes both lists by a's size.
bool SamePoints(const Points& a, const Points& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].x != b[i].x || a[i].y != b[i].y) return false;
  }
  return true;
}

// The factory hands back a base pointer, so the cast picks out the concrete type. The result takes
// its own reference, because the local one goes away on return.
CAnnoRefPtr<CAnnoObjThicknessScribble> NewThickness() {
  CAnnoRefPtr<CAnnoObj> object = CreateAnnoObjByKind(20);
  return CAnnoRefPtr<CAnnoObjThicknessScribble>::AddRef(
      dynamic_cast<CAnnoObjThicknessScribble*>(object.Get()));
}

// A stroke as the thickness pen leaves it: constant half width, or one per point.
CAnnoRefPtr<CAnnoObjThicknessScribble> Stroke(const Points& points, float half_width,
                                              std::vector<float> widths = {},
                                              uint32_t color = 0x0000FF, uint16_t alpha = 255) {
  // Setters come first and Rebuild last, so the derived state is computed from the complete set of
  // inputs.
  auto stroke = NewThickness();
  stroke->SetColor(color);
  stroke->SetAlpha(alpha);
  // The width mode is read off the list here, before the list is moved from two lines further
  // down. An empty list means one constant half width.
  stroke->SetFlags(widths.empty() ? 0 : CAnnoObjThicknessScribble::kFlagWidthList);
  stroke->SetPoints(points);
  stroke->SetWidths(std::move(widths));
  stroke->SetConstantHalfWidth(half_width);
  stroke->Rebuild();
  return stroke;
}

// ---- Hand-written bytes -----------------------------------------------------------------------

// The object section of a thickness stroke with id kId and no formats.
const Bytes kObjSection{
    0x12, 0x00,              // header length 18
    0x12, 0x00, 0x00, 0x00,  // section length 18
    0x14, 0x00, 0x00, 0x00,  // kind 20
    0x00, 0x00, 0x00, 0x00,  // format mask
    0x05, 0x00, 0x04, 0x00,  // id
};

// Colour 0x00112233, alpha 200, constant half width 4, points (1, 2) and (30, 40).
const Bytes kConstantSection{
    0x0D, 0x00,                                      // header length 13
    0x25, 0x00, 0x00, 0x00,                          // section length 37
    0x33, 0x22, 0x11, 0x00,                          // colour
    0xC8, 0x00,                                      // alpha 200
    0x00,                                            // flags: one half width
    0x02, 0x00, 0x00, 0x00,                          // 2 points
    0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00,  // (1, 2)
    0x1E, 0x00, 0x00, 0x00, 0x28, 0x00, 0x00, 0x00,  // (30, 40)
    0x00, 0x00, 0x80, 0x40,                          // half width 4.0
};

// The same points with half widths 1.5 and 2.5.
const Bytes kPerPointSection{
    0x0D, 0x00,                                      // header length 13
    0x2D, 0x00, 0x00, 0x00,                          // section length 45
    0x33, 0x22, 0x11, 0x00,                          // colour
    0xC8, 0x00,                                      // alpha 200
    0x01,                                            // flags: a half width per point
    0x02, 0x00, 0x00, 0x00,                          // 2 points
    0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00,  // (1, 2)
    0x1E, 0x00, 0x00, 0x00, 0x28, 0x00, 0x00, 0x00,  // (30, 40)
    0x02, 0x00, 0x00, 0x00,                          // 2 half widths
    0x00, 0x00, 0xC0, 0x3F,                          // 1.5
    0x00, 0x00, 0x20, 0x40,                          // 2.5
};

// These have to stay equal to the points spelled out in kConstantSection and kPerPointSection,
// since the byte comparisons below rest on that.
const Points kPoints{{1, 2}, {30, 40}};

// The 37 bytes add up as 13 for the header, 4 for the point count, 2 x 8 for the points and 4 for
// the single half width. The header's 13 are two lengths (2 + 4), colour 4, alpha 2 and flags 1.
TEST(ThicknessScribbleSerializeTest, WritesTheConstantHalfWidth) {
  auto stroke = Stroke(kPoints, 4.0f, {}, 0x00112233, 200);
  stroke->SetObjId(kId);
  EXPECT_EQ(Serialized(*stroke), Concat({kObjSection, kConstantSection}));
}

// The list form replaces the lone float with a count and one float per point: 13 + 4 + 16 + 4 + 2
// x 4 = 45 bytes. The constant half width of 0 passed here does not show up in the bytes.
TEST(ThicknessScribbleSerializeTest, WritesTheWidthList) {
  auto stroke = Stroke(kPoints, 0.0f, {1.5f, 2.5f}, 0x00112233, 200);
  stroke->SetObjId(kId);
  EXPECT_EQ(Serialized(*stroke), Concat({kObjSection, kPerPointSection}));
}

TEST(ThicknessScribbleSerializeTest, ReadsBackAndWritesTheSameBytes) {
  for (const Bytes& section : {kConstantSection, kPerPointSection}) {
    const Bytes wire = Concat({kObjSection, section});
    // A new object each time round, so that the width mode has to come from the bytes and cannot
    // be left over from the other section.
    auto stroke = NewThickness();
    CAnnoBuf stream = StreamOf(wire);
    ASSERT_EQ(stroke->Deserialize(stream), 0u);
    // The reader stops exactly at the end of both sections: 18 + 37 = 55 bytes in constant mode,
    // 18 + 45 = 63 with a list.
    EXPECT_EQ(stream.Position(), wire.size());
    EXPECT_EQ(stroke->Color(), 0x00112233u);
    EXPECT_EQ(stroke->Alpha(), 200);
    EXPECT_TRUE(SamePoints(stroke->Points(), kPoints));
    // Writing again also covers the flags and half widths, which have no check of their own here.
    EXPECT_EQ(Serialized(*stroke), wire);
  }
}

TEST(ThicknessScribbleSerializeTest, TheLargestHalfWidthFollowsTheMode) {
  EXPECT_EQ(Stroke(kPoints, 4.0f)->LargestHalfWidth(), 4.0f);
  // The constant 9 is larger than both listed values, so an answer that looked at it while the
  // list mode is on would give 9 instead of 2.5.
  EXPECT_EQ(Stroke(kPoints, 9.0f, {1.5f, 2.5f})->LargestHalfWidth(), 2.5f);
}

TEST(ThicknessScribbleSerializeTest, ReportsAStreamThatCannotGrow) {
  auto stroke = Stroke(kPoints, 4.0f);
  CAnnoBuf stream;
  // With the position already at the largest permitted end, the first byte written would go past
  // it. Serialize has to report 1 and leave the length at 0.
  stream.SetPosition(CAnnoBuf::kMaxStreamEnd);
  EXPECT_EQ(stroke->Serialize(stream), 1u);
  EXPECT_EQ(stream.Length(), 0u);
}

TEST(ThicknessScribbleDeserializeTest, AShortHeaderStillReadsColourAlphaAndFlags) {
  // The header length says 6, but the section carries every fixed field: they are read, and the
  // points follow them.
  const Bytes section{0x06, 0x00, 0x1E, 0x00, 0x00, 0x00,              // header 6, section 30
                      0x33, 0x22, 0x11, 0x00, 0x80, 0x00, 0x00,        // colour, alpha, flags
                      0x01, 0x00, 0x00, 0x00,                          // 1 point
                      0x07, 0x00, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00,  // (7, 8)
                      0x00, 0x00, 0x00, 0x40,                          // half width 2.0
                      0x00};                                           // trailing byte
  // The 30 bytes are 6 for the lengths, 7 for colour, alpha and flags, 4 for the count, 8 for the
  // point, 4 for the half width and 1 left over.
  auto stroke = NewThickness();
  CAnnoBuf stream = StreamOf(Concat({kObjSection, section}));
  ASSERT_EQ(stroke->Deserialize(stream), 0u);
  // Nothing remains although the last byte belongs to no field: the reader moves on to the end
  // given by the section length, not to the last field it read.
  EXPECT_EQ(stream.Remaining(), 0u);
  EXPECT_EQ(stroke->Color(), 0x112233u);
  EXPECT_EQ(stroke->Alpha(), 0x80);
  EXPECT_EQ(stroke->Flags(), 0);
  EXPECT_EQ(stroke->ConstantHalfWidth(), 2.0f);
  EXPECT_TRUE(SamePoints(stroke->Points(), {{7, 8}}));
}

TEST(ThicknessScribbleDeserializeTest, AWidthCountUnlikeThePointCountReadsButDrawsNothing) {
  // Every length is consistent here, 13 + 4 + 16 + 4 + 4 = 41, so the only oddity is one half
  // width for two points.
  Bytes section{0x0D, 0x00, 0x29, 0x00, 0x00, 0x00,        // header 13, section 41
                0x00, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x01,  // colour, alpha, per point
                0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x1E,
                0x00, 0x00, 0x00, 0x28, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00,  // 1 half width
                                                                                   // for 2 points
                0x00, 0x00, 0x80, 0x3F};
  auto stroke = NewThickness();
  CAnnoBuf stream = StreamOf(Concat({kObjSection, section}));
  // A count mismatch is not a read error. It shows up later: there is no outline, and both
  // UpdateGeometry and Draw return 1.
  ASSERT_EQ(stroke->Deserialize(stream), 0u);
  EXPECT_EQ(stroke->Outline(), nullptr);
  EXPECT_EQ(stroke->UpdateGeometry(), 1u);
  CAnnoDeviceContextQuartz dc;
  EXPECT_EQ(stroke->Draw(&dc), 1u);
}

// Builds the 13 header bytes and the point count, 17 in all. The section length and count are
// written as given, without checking them against what follows, so a case can make them lie.
Bytes HeadWith(uint32_t section_length, uint8_t flags, uint32_t count) {
  Bytes bytes{0x0D, 0x00};
  AppendLE(bytes, section_length);
  // The braced types decide how many bytes are appended: 4 for the colour, then 2 for alpha.
  AppendLE(bytes, uint32_t{0x0000FF});
  AppendLE(bytes, uint16_t{255});
  AppendLE(bytes, flags);
  AppendLE(bytes, count);
  return bytes;
}

// One point (3, 4) with a width tail of the given bytes; the section length covers them all.
Bytes OnePointWith(uint8_t flags, const Bytes& tail) {
  // 17 bytes of head, 8 for the point, then the tail. An empty tail gives 25, a section that ends
  // right after its point.
  Bytes bytes = HeadWith(static_cast<uint32_t>(17 + 8 + tail.size()), flags, 1);
  AppendLE(bytes, int32_t{3});
  AppendLE(bytes, int32_t{4});
  bytes.insert(bytes.end(), tail.begin(), tail.end());
  return bytes;
}

// Copies the float's bytes as they lie in memory, which matches the wire order on a little-endian
// machine: 1.0 becomes 00 00 80 3F.
Bytes FloatBytes(float value) {
  Bytes bytes(sizeof(value));
  std::memcpy(bytes.data(), &value, sizeof(value));
  return bytes;
}

// The section is a function, so its bytes are built when the case runs. The name becomes part of
// the test name, so it may hold only letters and digits and must be unique.
struct BadCase {
  const char* name;
  std::function<Bytes()> section;
};

class ThicknessScribbleBadInputTest : public ::testing::TestWithParam<BadCase> {};

TEST_P(ThicknessScribbleBadInputTest, RefusesAndKeepsTheObject) {
  // The object starts with points, a half width and an id that differ from the incoming ones, so a
  // partly applied read would change its bytes.
  auto stroke = Stroke({{5, 5}, {90, 90}}, 3.0f);
  stroke->SetObjId(77);
  const Bytes before = Serialized(*stroke);
  CAnnoBuf stream = StreamOf(Concat({kObjSection, GetParam().section()}));
  // The object section in front is valid and carries kId, yet the id must still be 77 afterwards.
  // A refusal in the later section may not leave the earlier one applied.
  EXPECT_EQ(stroke->Deserialize(stream), 1u);
  EXPECT_EQ(Serialized(*stroke), before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ThicknessScribbleBadInputTest,
    ::testing::Values(
        BadCase{"PointCountBeyondTheSection",
                [] {
                  Bytes s = HeadWith(17 + 8 + 4, 0, 3);  // room for one point and a width
                  // Seven integers are 28 bytes, enough for three points and a half width, but the
                  // section length of 29 leaves 12 after the head. The limit is therefore the
                  // section's end, not the end of the stream.
                  for (int i = 0; i < 7; ++i) AppendLE(s, int32_t{i});
                  return s;
                }},
        BadCase{"HugePointCount", [] { return HeadWith(17, 0, 0xFFFFFFFF); }},
        BadCase{"HugeWidthCount",
                [] {
                  // The width count reads as 0x7FFFFFFF. Times 4 it no longer fits in 32 bits, so
                  // the count has to be checked before a size is derived from it.
                  return OnePointWith(1, {0xFF, 0xFF, 0xFF, 0x7F});
                }},
        BadCase{"WidthCountBeyondTheSection",
                [] {
                  // Two half widths need 8 bytes, and the section has 4 left after the count.
                  return OnePointWith(1, Concat({{0x02, 0x00, 0x00, 0x00}, FloatBytes(1)}));
                }},
        BadCase{"NoConstantHalfWidth", [] { return OnePointWith(0, {}); }},
        BadCase{"NaNHalfWidth", [] { return OnePointWith(0, FloatBytes(kNaN)); }},
        BadCase{"InfiniteListedHalfWidth",
                [] {
                  return OnePointWith(1, Concat({{0x01, 0x00, 0x00, 0x00}, FloatBytes(kInfinity)}));
                }},
        BadCase{"SectionPastTheData", [] { return HeadWith(200, 0, 0); }},
        BadCase{"NoSection", [] { return Bytes{}; }}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Rectangles, hit tests, colours -----------------------------------------------------------

TEST(ThicknessScribbleBoundsTest, GrowsByTwiceTheHalfWidthRounded) {
  auto stroke = Stroke({{100, 100}, {200, 150}}, 2.25f);  // 6 + round(4.5) = 11
  // The selection rectangle is the plain box of the points; the half width does not enter into it.
  EXPECT_TRUE(RectsEqual(stroke->GetSelectionRect(), {100, 100, 200, 150}));
  // 100 - 11 = 89, 200 + 11 = 211 and 150 + 11 = 161. The half in 4.5 has to round up to 5;
  // rounding to even would give a margin of 10.
  EXPECT_TRUE(RectsEqual(stroke->GetBounds(0), {89, 89, 211, 161}));
  // The margin of 6 gives (-6, -6, 9, 6). The horizontal middle, 1.5, is taken as 1, so the square
  // runs from -9 to 11 across and from -10 to 10 down.
  auto small = Stroke({{0, 0}, {3, 0}}, 0.0f);  // 15 x 12 after growing: the 20 x 20 square
  EXPECT_TRUE(RectsEqual(small->GetBounds(0), {-9, -10, 11, 10}));
}

TEST(ThicknessScribbleBoundsTest, AHalfWidthThatIsNoNumberWidensNothing) {
  auto stroke = Stroke({{100, 100}, {200, 150}}, kNaN);
  // The failure is reported, but a usable rectangle is still left behind with the fixed margin of
  // 6: 100 - 6 = 94 and 200 + 6 = 206.
  EXPECT_EQ(stroke->UpdateBounds(), 1u);
  EXPECT_TRUE(RectsEqual(stroke->GetBounds(0), {94, 94, 206, 156}));
}

// An empty stroke is a valid object. It just has nothing to hit, and Draw answers 1 as it does for
// other strokes without an outline.
TEST(ThicknessScribbleBoundsTest, NoPointsNoOutline) {
  auto stroke = Stroke({}, 4.0f);
  EXPECT_EQ(stroke->Outline(), nullptr);
  EXPECT_FALSE(stroke->HitTestPoint({0, 0}));
  CAnnoDeviceContextQuartz dc;
  EXPECT_EQ(stroke->Draw(&dc), 1u);
}

struct HitCase {
  const char* name;
  tagAnnoPoint point;
  bool hit;
};

class ThicknessScribbleHitTest : public ::testing::TestWithParam<HitCase> {};

// Without a line format the tolerance is 1, however wide the stroke.
TEST_P(ThicknessScribbleHitTest, UsesTheBareTolerance) {
  auto stroke = Stroke({{100, 100}, {200, 100}}, 10.0f);
  EXPECT_EQ(stroke->HitTestPoint(GetParam().point), GetParam().hit);
  // The other two tests answer false even for the point on the line, so HitTestPoint alone decides
  // for this kind.
  EXPECT_FALSE(stroke->HitTestBounds(GetParam().point));
  EXPECT_FALSE(stroke->HitTestShape(GetParam().point));
}

// A distance of exactly 1 still hits and 2 does not. The last point is 8 away, inside the painted
// half width of 10, and still misses.
INSTANTIATE_TEST_SUITE_P(Cases, ThicknessScribbleHitTest,
                         ::testing::Values(HitCase{"OnTheLine", {150, 100}, true},
                                           HitCase{"OneAway", {150, 101}, true},
                                           HitCase{"TwoAway", {150, 102}, false},
                                           HitCase{"InsideTheWidth", {150, 108}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A plain TEST may share the name of the parameterised suite, because those cases are registered
// under the prefix Cases/.
TEST(ThicknessScribbleHitTest, TheSweepTestCrossesTheCentreLine) {
  auto stroke = Stroke({{100, 100}, {200, 100}}, 10.0f);
  EXPECT_TRUE(stroke->HitTestRect({140, 95, 160, 105}));
  // This rectangle ends at y = 98, inside the painted band from 90 to 110 but short of the line at
  // y = 100.
  EXPECT_FALSE(stroke->HitTestRect({140, 95, 160, 98}));
}

TEST(ThicknessScribbleColorTest, ReplacesOnlyTheOldColour) {
  auto stroke = Stroke(kPoints, 2.0f, {}, 0x112233);
  // The first argument is the colour to look for. It does not match here, and the call still
  // returns 0, so the result does not tell whether something was replaced.
  EXPECT_EQ(stroke->ReplaceColor(0x999999, 0x445566, 0x112233, 7.0f), 0u);
  EXPECT_EQ(stroke->Color(), 0x112233u);  // the page colour plays no part
  EXPECT_EQ(stroke->ReplaceColor(0x112233, 0x445566, 0, 0), 0u);
  EXPECT_EQ(stroke->Color(), 0x445566u);
}

TEST(ThicknessScribbleDisplayPointsTest, HandsOutPointsWidthsAndTheHalfWidth) {
  auto stroke = Stroke(kPoints, 3.0f);
  // The outputs start empty and at zero, so what is checked below was put there by the call.
  Points points;
  std::vector<float> widths;
  float width = 0;
  stroke->GetDisplayPoints(points, widths, width);
  EXPECT_TRUE(SamePoints(points, kPoints));
  // Constant mode: the first outline gave every point the constant half width.
  EXPECT_EQ(widths, (std::vector<float>{3.0f, 3.0f}));
  EXPECT_EQ(width, 3.0f);
}

// ---- Outline ----------------------------------------------------------------------------------

Bytes OutlineBytes(const CAnnoObjThicknessScribble& stroke) {
  const CAnnoPathGeometry* outline = stroke.Outline();
  // A missing outline turns into empty bytes, and two missing ones would compare equal. The tests
  // below therefore check for null before they compare.
  if (outline == nullptr) return {};
  return Bytes(outline->RecordBytes().begin(), outline->RecordBytes().end());
}

TEST(ThicknessScribbleOutlineTest, RunsOfEqualPointsCountOnce) {
  // The runs of 2, 3 and 1 equal points shrink to the three points of the other stroke.
  auto runs = Stroke({{20, 20}, {20, 20}, {40, 25}, {40, 25}, {40, 25}, {60, 20}}, 3.0f);
  auto single = Stroke({{20, 20}, {40, 25}, {60, 20}}, 3.0f);
  ASSERT_NE(runs->Outline(), nullptr);
  EXPECT_EQ(OutlineBytes(*runs), OutlineBytes(*single));
}

TEST(ThicknessScribbleOutlineTest, CoincidentPointsGiveTheCircle) {
  auto one = Stroke({{30, 30}}, 4.0f);
  // Two and three distinct points draw as a capsule and a longer stroke; when all coincide, both
  // have to fall back to the shape of a single point.
  for (const Points& points : {Points{{30, 30}, {30, 30}}, Points{{30, 30}, {30, 30}, {30, 30}}}) {
    auto same = Stroke(points, 4.0f);
    ASSERT_NE(same->Outline(), nullptr);
    EXPECT_EQ(OutlineBytes(*same), OutlineBytes(*one)) << points.size();
  }
}

TEST(ThicknessScribbleOutlineTest, ExtremeCoordinatesBuildOrRefuseWithoutHarm) {
  constexpr int32_t kMax32 = std::numeric_limits<int32_t>::max();
  constexpr int32_t kMin32 = std::numeric_limits<int32_t>::min();
  // The difference between the two extremes is 4294967295, which int32 cannot hold, so the
  // geometry has to work in a wider type.
  auto stroke = Stroke({{kMin32, kMin32}, {kMax32, kMax32}, {kMin32, kMax32}}, 1e30f);
  // The first segment runs along the diagonal x = y and so passes through the origin. The hit
  // holds whether or not an outline could be built.
  EXPECT_TRUE(stroke->HitTestPoint({0, 0}));
}

// ---- Drawing ----------------------------------------------------------------------------------

class ThicknessScribbleDrawTest : public anno_test::StrokeCanvasTest {};

TEST_F(ThicknessScribbleDrawTest, OnePointIsAFilledCircleOfTheHalfWidth) {
  // The circle reaches from 28 to 36 on both axes. The painted samples are at most 3 from the
  // centre and the empty ones 6, clear of the blended edge.
  auto stroke = Stroke({{32, 32}}, 4.0f);
  EXPECT_EQ(stroke->Draw(&dc_), 0u);
  EXPECT_TRUE(IsRed(32, 32));
  EXPECT_TRUE(IsRed(34, 32));
  EXPECT_TRUE(IsRed(32, 29));
  EXPECT_FALSE(Painted(38, 32));
  EXPECT_FALSE(Painted(32, 26));
  EXPECT_FALSE(dc_.IsDirtyRectEmpty());
}

TEST_F(ThicknessScribbleDrawTest, TwoPointsAreACapsule) {
  // The centre line ends at x = 48 and the round end reaches 52, so 50 is painted and 56 is not.
  auto stroke = Stroke({{16, 32}, {48, 32}}, 4.0f);
  EXPECT_EQ(stroke->Draw(&dc_), 0u);
  EXPECT_TRUE(IsRed(32, 32));
  EXPECT_TRUE(IsRed(32, 30));
  EXPECT_TRUE(IsRed(50, 32));  // the round end
  EXPECT_FALSE(Painted(32, 38));
  EXPECT_FALSE(Painted(56, 32));
}

TEST_F(ThicknessScribbleDrawTest, ALongerStrokeFillsAroundItsCentreLine) {
  // Three distinct points, so this is neither the circle nor the capsule. The left end reaches x =
  // 6, which leaves 4 empty.
  auto stroke = Stroke({{10, 32}, {32, 32}, {54, 32}}, 4.0f);
  EXPECT_EQ(stroke->Draw(&dc_), 0u);
  EXPECT_TRUE(IsRed(32, 32));
  EXPECT_TRUE(IsRed(32, 30));
  EXPECT_FALSE(Painted(32, 24));
  EXPECT_FALSE(Painted(32, 40));
  EXPECT_FALSE(Painted(4, 32));
}

TEST_F(ThicknessScribbleDrawTest, TheAlphaIsTheStrokesOwn) {
  // The other drawing cases use the default alpha of 255, so a draw that ignored the stroke's own
  // value would show here.
  auto stroke = Stroke({{32, 32}}, 6.0f, {}, 0x0000FF, 128);
  EXPECT_EQ(stroke->Draw(&dc_), 0u);
  EXPECT_NEAR(At(32, 32)[3], 128, kColorTolerance);
}

}  // namespace
