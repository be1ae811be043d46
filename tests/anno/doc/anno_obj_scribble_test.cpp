// Tests of the freehand stroke objects: the stroke section against hand-written bytes for every
// pen kind, readers that refuse what the received bytes cannot hold, thinning, rectangles, point
// and sweep hit tests, colours, the label point, and strokes drawn into a bitmap.
#include "anno/doc/anno_obj_scribble.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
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
using anno_test::MakeLine;
using anno_test::Serialized;
using anno_test::StreamOf;

// Exercises stroke objects made through the factory and compares their bytes, geometry, hits and
// pixels with values worked out by hand. StrokeOf is the usual way in: it makes the object, sets
// the line format if there is one, then the points, and a test may set a transform after that. The
// same points appear in several forms: as stored for the wire, thinned for hit tests, and mapped
// through the transform for display. Status calls answer 0 on success and 1 on refusal, and a
// refused read must leave the object unchanged.
constexpr int32_t kMin32 = std::numeric_limits<int32_t>::min();
constexpr int32_t kMax32 = std::numeric_limits<int32_t>::max();
constexpr uint32_t kId = 0x00040005;

using Points = std::vector<tagAnnoPoint>;

// Order counts as well as content. Comparing the sizes first keeps the loop from indexing past the
// end of the shorter list.
bool SamePoints(const Points& a, const Points& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].x != b[i].x || a[i].y != b[i].y) return false;
  }
  return true;
}

// Gives failure messages the actual coordinates, since SamePoints and RectsEqual only yield true
// or false.
std::string Show(const Points& points) {
  std::string text;
  for (const tagAnnoPoint& p : points)
    text += "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
  return text;
}

std::string Show(const tagAnnoRect& r) {
  return "{" + std::to_string(r.left) + "," + std::to_string(r.top) + "," +
         std::to_string(r.right) + "," + std::to_string(r.bottom) + "}";
}

// A stroke made through the factory, as tools and received PDUs make them.
CAnnoRefPtr<CAnnoObjScribble> NewStroke(AnnoObjKind kind) {
  CAnnoRefPtr<CAnnoObj> object = CreateAnnoObjByKind(static_cast<int32_t>(kind));
  // Gives null when the factory made nothing or made an object that is not a stroke, so a caller
  // that is unsure of the kind has to check the result.
  auto* stroke = dynamic_cast<CAnnoObjScribble*>(object.Get());
  // Takes a reference of its own for the result. The local reference in object is released on
  // return and would otherwise take the stroke with it.
  return CAnnoRefPtr<CAnnoObjScribble>::AddRef(stroke);
}

// A null line leaves the stroke without a line format, a case that several tests need: margins and
// hit tolerance then fall back to fixed values, and drawing is refused.
CAnnoRefPtr<CAnnoObjScribble> StrokeOf(const Points& points, CAnnoLineFormat* line = nullptr,
                                       AnnoObjKind kind = AnnoObjKind::kPen) {
  auto stroke = NewStroke(kind);
  if (line != nullptr) stroke->SetLineFormat(line);
  // Only the points are filled in; the record's length fields keep their defaults. The serialising
  // tests still expect a section length of 26 for two points, so the written length has to follow
  // from the points.
  tagAnnoPointRecord record;
  record.points = points;
  stroke->SetPoints(record);
  return stroke;
}

// A solid colour line of the given width (cap and join round).
CAnnoRefPtr<CAnnoLineFormat> SolidLine(uint32_t width, uint32_t rgb = 0x0000FF) {
  auto line = MakeLine(width, rgb, 1.0f);
  line->MutableRecord().color_line.dash_style = 0;
  line->MutableRecord().color_line.cap = 1;
  line->MutableRecord().color_line.join = 1;
  return line;
}

// ---- Hand-written bytes -----------------------------------------------------------------------

// Colour line: dash 1, join 2, cap 3, width 5, colour 0x00332211, alpha 0.5.
const Bytes kLineBytes{
    0x0A, 0x00, 0x28, 0x00, 0x00, 0x00,  // header 10, section 40
    0x01, 0x00, 0x00, 0x00,              // kind 1
    0x1E, 0x00, 0x1E, 0x00, 0x00, 0x00,  // colour line: header 30, section 30
    0x01, 0x00, 0x00, 0x00,              // dash style
    0x02, 0x00, 0x00, 0x00,              // join
    0x03, 0x00, 0x00, 0x00,              // cap
    0x05, 0x00, 0x00, 0x00,              // width
    0x11, 0x22, 0x33, 0x00,              // colour
    0x00, 0x00, 0x00, 0x3F,              // alpha 0.5
};

// The object section of a stroke of the kind with id kId and the line above.
Bytes ObjSection(uint8_t kind) {
  // The header is 2 + 4 + 4 + 4 + 4 = 18 bytes, and the 40 bytes of kLineBytes bring the section
  // to 58. A change to the line bytes must be carried into this length.
  return Concat({{0x12, 0x00,               // header length 18
                  0x3A, 0x00, 0x00, 0x00,   // section length 58
                  kind, 0x00, 0x00, 0x00,   // kind
                  0x02, 0x00, 0x00, 0x00,   // format mask: line
                  0x05, 0x00, 0x04, 0x00},  // id 0x00040005
                 kLineBytes});
}

// Stroke section with the points (1, 2) and (-3, 400).
const Bytes kStrokeSection{
    0x06, 0x00,                                      // header length 6
    0x1A, 0x00, 0x00, 0x00,                          // section length 26
    0x02, 0x00, 0x00, 0x00,                          // 2 points
    0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00,  // (1, 2)
    0xFD, 0xFF, 0xFF, 0xFF, 0x90, 0x01, 0x00, 0x00,  // (-3, 400)
};
// The same points as in kStrokeSection, whose length is 6 + 4 + 2 * 8 = 26. The bytes FD FF FF FF
// are -3 as a signed little-endian 32-bit value, and 90 01 is 0x190, or 400, so sign and byte
// order are both put to the test.
const Points kStrokePoints{{1, 2}, {-3, 400}};

struct KindCase {
  const char* name;
  AnnoObjKind kind;
};

class ScribbleKindTest : public ::testing::TestWithParam<KindCase> {};

TEST_P(ScribbleKindTest, WritesTheObjectSectionThenTheStrokeSection) {
  // Width, colour and alpha must match kLineBytes; dash, join and cap come from MakeLine's own
  // defaults. The temporary line reference lives until the end of this statement, long enough for
  // StrokeOf to hand the line on.
  auto stroke = StrokeOf(kStrokePoints, MakeLine(5, 0x00332211, 0.5f).Get(), GetParam().kind);
  stroke->SetObjId(kId);
  const Bytes expected =
      Concat({ObjSection(static_cast<uint8_t>(GetParam().kind)), kStrokeSection});
  EXPECT_EQ(Serialized(*stroke), expected);
}

TEST_P(ScribbleKindTest, ReadsBackAndWritesTheSameBytes) {
  // Starts from hand-written bytes, not from the writer's output, so a mistake shared by reader
  // and writer cannot cancel itself out.
  const Bytes wire = Concat({ObjSection(static_cast<uint8_t>(GetParam().kind)), kStrokeSection});
  auto stroke = NewStroke(GetParam().kind);
  CAnnoBuf stream = StreamOf(wire);
  ASSERT_EQ(stroke->Deserialize(stream), 0u);
  // The reader must end exactly behind the stroke section, where a following object would begin.
  EXPECT_EQ(stream.Position(), wire.size());
  EXPECT_EQ(stroke->GetObjId(), kId);
  EXPECT_TRUE(SamePoints(stroke->PointRecord().points, kStrokePoints));
  EXPECT_TRUE(SamePoints(stroke->DisplayPoints(), kStrokePoints));  // identity transform
  EXPECT_EQ(Serialized(*stroke), wire);
}

// The last argument turns each case's name into the test's suffix, so the names have to be unique
// and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(PenKinds, ScribbleKindTest,
                         ::testing::Values(KindCase{"Pen", AnnoObjKind::kPen},
                                           KindCase{"SmoothPen", AnnoObjKind::kSmoothPen},
                                           KindCase{"Highlighter", AnnoObjKind::kHighlighter},
                                           KindCase{"FadePen", AnnoObjKind::kFadePen}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ScribbleFactoryTest, MakesEachPenKindWithTheToolFraming) {
  for (AnnoObjKind kind : {AnnoObjKind::kPen, AnnoObjKind::kSmoothPen, AnnoObjKind::kHighlighter,
                           AnnoObjKind::kFadePen}) {
    auto stroke = NewStroke(kind);
    ASSERT_TRUE(stroke) << static_cast<int>(kind);
    EXPECT_EQ(stroke->Kind(), kind);
    EXPECT_EQ(stroke->PointRecord().header_length, 6);
    // With no points set the length covers the 6-byte header alone, without even the four bytes of
    // the count. It is a starting value and not what a serialised stroke carries.
    EXPECT_EQ(stroke->PointRecord().section_length, 6u);
    EXPECT_TRUE(stroke->PointRecord().points.empty());
  }
  // 24 lies just below the fade pen's 25, so a factory that accepted a whole range of kinds would
  // be caught here.
  EXPECT_FALSE(CreateAnnoObjByKind(24));
  EXPECT_FALSE(CreateAnnoObjByKind(-1));
}

TEST(ScribbleSerializeTest, ReportsAStreamThatCannotGrow) {
  auto stroke = StrokeOf(kStrokePoints, MakeLine(5, 0x00332211, 0.5f).Get());
  CAnnoBuf stream;
  stream.SetPosition(CAnnoBuf::kMaxStreamEnd);  // no write can end inside the addressable range
  EXPECT_EQ(stroke->Serialize(stream), 1u);
  // The failed write must not have stretched the stream either.
  EXPECT_EQ(stream.Length(), 0u);
}

// ---- Reading what a peer sent -----------------------------------------------------------------

TEST(ScribbleDeserializeTest, SkipsALongerHeaderAndTrailingData) {
  // The header length of 10 puts the point count at offset 10, not 6. Count and point take 4 + 8
  // bytes, and the 12 left over make up the 34; the reader has to skip those by the section
  // length.
  Bytes stroke_section{0x0A, 0x00, 0x22, 0x00, 0x00, 0x00,  // header 10, section 34
                       0xEE, 0xEE, 0xEE, 0xEE,              // a newer peer's header field
                       0x01, 0x00, 0x00, 0x00,              // 1 point
                       0x07, 0x00, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00,  // (7, 8)
                       0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA,  // trailing data
                       0xAA, 0xAA, 0xAA, 0xAA};
  // The closing 0x55 belongs to no section. The stream must stop in front of it, which is why the
  // expected position is one less than the size.
  const Bytes wire = Concat({ObjSection(2), stroke_section, {0x55}});
  auto stroke = NewStroke(AnnoObjKind::kPen);
  CAnnoBuf stream = StreamOf(wire);
  ASSERT_EQ(stroke->Deserialize(stream), 0u);
  EXPECT_EQ(stream.Position(), wire.size() - 1);
  EXPECT_TRUE(SamePoints(stroke->PointRecord().points, {{7, 8}}));
  // The lengths are kept as received, not reset to the 6 and 18 that this stroke would have
  // without the extra data.
  EXPECT_EQ(stroke->PointRecord().header_length, 10);
  EXPECT_EQ(stroke->PointRecord().section_length, 34u);
}

TEST(ScribbleDeserializeTest, ASecondReadingReplacesTheFirst) {
  auto stroke = NewStroke(AnnoObjKind::kPen);
  CAnnoBuf first = StreamOf(Concat({ObjSection(2), kStrokeSection}));
  ASSERT_EQ(stroke->Deserialize(first), 0u);
  // One point makes a section of 6 + 4 + 8 = 18 bytes.
  const Bytes one_point{0x06, 0x00, 0x12, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00,
                        0x00, 0x0A, 0x00, 0x00, 0x00, 0x0A, 0x00, 0x00, 0x00};  // (10, 10)
  CAnnoBuf second = StreamOf(Concat({ObjSection(2), one_point}));
  ASSERT_EQ(stroke->Deserialize(second), 0u);
  // Looks at the thinned points because they are derived and must be rebuilt on each reading. The
  // single point (10, 10) becomes a square reaching 12 to each side, from -2 to 22; a point left
  // from the first reading would show up in the list.
  EXPECT_TRUE(SamePoints(stroke->ThinnedPoints(), {{-2, -2}, {-2, 22}, {22, 22}, {22, -2}}))
      << Show(stroke->ThinnedPoints());
}

// The bytes come from a function so that a case can build them in steps, and they are made when
// its test runs.
struct BadStrokeCase {
  const char* name;
  std::function<Bytes()> wire;
};

// Writes the lengths it is given without checking them, so a case can claim a section or a count
// that its data does not bear out.
Bytes StrokeHead(uint32_t section_length, uint32_t count) {
  Bytes bytes{0x06, 0x00};
  AppendLE(bytes, section_length);
  AppendLE(bytes, count);
  return bytes;
}

class ScribbleBadInputTest : public ::testing::TestWithParam<BadStrokeCase> {};

// A refused section leaves the object exactly as it was: its points, id and line.
TEST_P(ScribbleBadInputTest, RefusesAndKeepsTheObject) {
  // Points, id and line width all differ from those in ObjSection and kStrokeSection, so anything
  // taken over from a refused stream would change the serialised bytes.
  auto stroke = StrokeOf({{5, 5}, {90, 90}}, SolidLine(2).Get());
  stroke->SetObjId(77);
  const Bytes before = Serialized(*stroke);
  CAnnoBuf stream = StreamOf(GetParam().wire());
  EXPECT_EQ(stroke->Deserialize(stream), 1u);
  EXPECT_EQ(Serialized(*stroke), before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScribbleBadInputTest,
    ::testing::Values(
        BadStrokeCase{"CountBeyondTheSection",
                      [] {
                        // 18 is 6 + 4 + 8, while two points need 26. The second point's bytes do
                        // exist in the stream, so a check against the stream's end alone would let
                        // them through.
                        Bytes s = StrokeHead(18, 2);  // room for one point
                        // The explicit int32_t fixes the type handed to AppendLE, so each
                        // coordinate takes four bytes.
                        AppendLE(s, int32_t{1});
                        AppendLE(s, int32_t{2});
                        AppendLE(s, int32_t{3});  // outside the section, inside the data
                        AppendLE(s, int32_t{4});
                        return Concat({ObjSection(2), s});
                      }},
        BadStrokeCase{"HugeCount",
                      [] {
                        // The size needed, 10 + 8 * 0xFFFFFFFF, wraps to 2 in 32-bit arithmetic
                        // and would then seem to fit the section of 10. The count has to be
                        // checked without that overflow.
                        return Concat({ObjSection(2), StrokeHead(10, 0xFFFFFFFF)});
                      }},
        BadStrokeCase{"SectionPastTheData",
                      [] {
                        // A count of 0 asks for no points, so the claimed length of 100, with 10
                        // bytes there, is the one thing wrong.
                        return Concat({ObjSection(2), StrokeHead(100, 0)});
                      }},
        BadStrokeCase{"SectionTooShortForItsCount",
                      [] {
                        // The section ends with its header and has no room for the count, so a
                        // missing count is refused and not read as zero points.
                        return Concat({ObjSection(2), Bytes{0x06, 0x00, 0x06, 0x00, 0x00, 0x00}});
                      }},
        BadStrokeCase{"NoStrokeSection", [] { return ObjSection(2); }},
        BadStrokeCase{"ObjectSectionCutShort",
                      [] {
                        Bytes bytes = ObjSection(2);
                        // Cuts the 58-byte section within the line format: the 18-byte header is
                        // whole, and 12 of the line's 40 bytes remain. The new id is readable by
                        // then, yet the object must keep 77.
                        bytes.resize(30);
                        return bytes;
                      }},
        BadStrokeCase{"AnotherKind",
                      [] {
                        // The bytes are well formed, but they describe kind 3 and the object is a
                        // pen, kind 2. A reader may not change its kind to suit the stream.
                        return Concat({ObjSection(3), kStrokeSection});
                      }},
        BadStrokeCase{"Empty", [] { return Bytes{}; }}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Thinning ---------------------------------------------------------------------------------

struct ThinCase {
  const char* name;
  Points points;
  // Expected points in order; a stroke too short to leave a line is replaced by the four corners
  // of a square.
  Points thinned;
  // Taken from the points before thinning: with (0, 0), (20, 20) and (100, 5) the bottom stays 20,
  // although (20, 20) is thinned out.
  tagAnnoRect bounds;
};

class ScribbleThinningTest : public ::testing::TestWithParam<ThinCase> {};

// The distance is measured per axis from the last point kept. (20, 20) is dropped after (0, 0), as
// neither axis reaches 24, though the straight distance is about 28. Of x = 0, 30, 40, 60, 61, the
// 40 goes because it is 10 from 30, while 61 stays because the final point is kept however close
// it is.
TEST_P(ScribbleThinningTest, KeepsPointsAtLeast24Apart) {
  auto stroke = StrokeOf(GetParam().points);
  EXPECT_TRUE(SamePoints(stroke->ThinnedPoints(), GetParam().thinned))
      << Show(stroke->ThinnedPoints());
  EXPECT_TRUE(RectsEqual(stroke->GetLocalBounds(), GetParam().bounds))
      << Show(stroke->GetLocalBounds());
}

// The short stroke's square is centred between its first and final points: (0, 0) and (9, -3) give
// (4, -1) with halves cut toward zero, so x runs from -8 to 16 and y from -13 to 11. In the last
// two cases differences and corners exceed 32 bits, and the corners are clamped to the range
// instead of wrapping.
INSTANTIATE_TEST_SUITE_P(Cases, ScribbleThinningTest,
                         ::testing::Values(ThinCase{"OnePointBecomesASquare",
                                                    {{10, 10}},
                                                    {{-2, -2}, {-2, 22}, {22, 22}, {22, -2}},
                                                    {10, 10, 10, 10}},
                                           ThinCase{"CloseToTheFirstKeepsFirstAndFinal",
                                                    {{0, 0}, {10, 10}, {20, 20}, {100, 5}},
                                                    {{0, 0}, {100, 5}},
                                                    {0, 0, 100, 20}},
                                           ThinCase{"ShortStrokeBecomesASquareAroundItsMiddle",
                                                    {{0, 0}, {5, 5}, {9, -3}},
                                                    {{-8, -13}, {-8, 11}, {16, 11}, {16, -13}},
                                                    {0, -3, 9, 5}},
                                           ThinCase{"StepsOf24",
                                                    {{0, 0}, {30, 0}, {40, 0}, {60, 0}, {61, 0}},
                                                    {{0, 0}, {30, 0}, {60, 0}, {61, 0}},
                                                    {0, 0, 61, 0}},
                                           ThinCase{"ExtremeCornersDoNotOverflow",
                                                    {{kMin32, kMax32}, {kMax32, kMin32}},
                                                    {{kMin32, kMax32}, {kMax32, kMin32}},
                                                    {kMin32, kMin32, kMax32, kMax32}},
                                           ThinCase{"SquareAtTheEdgeSaturates",
                                                    {{kMax32, kMin32}},
                                                    {{kMax32 - 12, kMin32},
                                                     {kMax32 - 12, kMin32 + 12},
                                                     {kMax32, kMin32 + 12},
                                                     {kMax32, kMin32}},
                                                    {kMax32, kMin32, kMax32, kMin32}}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Rectangles -------------------------------------------------------------------------------

struct BoundsCase {
  const char* name;
  Points points;
  uint32_t line_width;  // 0: no line format
  tagAnnoTransform matrix;
  // The mapped points' own rectangle, without any margin for the line width.
  tagAnnoRect selection;
  // The selection grown by a margin, and enlarged further when the stroke is tiny.
  tagAnnoRect hit;
};

constexpr tagAnnoTransform kIdentity{1, 0, 0, 1, 0, 0};

class ScribbleBoundsTest : public ::testing::TestWithParam<BoundsCase> {};

TEST_P(ScribbleBoundsTest, GrowsTheSelectionIntoTheHitRectangle) {
  const BoundsCase& c = GetParam();
  auto stroke = StrokeOf(c.points, c.line_width == 0 ? nullptr : SolidLine(c.line_width).Get());
  // Set after the points and with no update call in between, so the rectangles read below must
  // already follow the new transform.
  stroke->SetTransform(new CAnnoTransform(c.matrix));
  EXPECT_TRUE(RectsEqual(stroke->GetSelectionRect(), c.selection))
      << Show(stroke->GetSelectionRect());
  EXPECT_TRUE(RectsEqual(stroke->GetBounds(0), c.hit)) << Show(stroke->GetBounds(0));
}

// In the small case a margin of 6 would give just 19 by 12, so a square of side 20 around (3, 0)
// is expected instead. In the transform case (10, 10) maps to 2 * 10 + 5 = 25 and 2 * 10 - 5 = 15,
// and the margin is added after mapping, since it stays 6 and is not doubled.
INSTANTIATE_TEST_SUITE_P(Cases, ScribbleBoundsTest,
                         ::testing::Values(BoundsCase{"NoLineGrowsBy6",
                                                      {{100, 100}, {200, 150}},
                                                      0,
                                                      kIdentity,
                                                      {100, 100, 200, 150},
                                                      {94, 94, 206, 156}},
                                           BoundsCase{"Width3GrowsBy12",
                                                      {{100, 100}, {200, 150}},
                                                      3,
                                                      kIdentity,
                                                      {100, 100, 200, 150},
                                                      {88, 88, 212, 162}},
                                           BoundsCase{"SmallBecomesA20Square",
                                                      {{0, 0}, {7, 0}},
                                                      0,
                                                      kIdentity,
                                                      {0, 0, 7, 0},
                                                      {-7, -10, 13, 10}},
                                           BoundsCase{"ThroughTheTransform",
                                                      {{10, 10}, {50, 30}},
                                                      0,
                                                      {2, 0, 0, 2, 5, -5},
                                                      {25, 15, 105, 55},
                                                      {19, 9, 111, 61}},
                                           BoundsCase{"HugeWidthSaturates",
                                                      {{0, 0}, {100, 100}},
                                                      0xFFFFFFFF,
                                                      kIdentity,
                                                      {0, 0, 100, 100},
                                                      {kMin32, kMin32, kMax32, kMax32}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ScribbleBoundsTest, PointsThatOverflowOnceMappedAreReported) {
  // Both points fit into 32 bits as they stand; it is the factor of 4 in the transform that takes
  // x and y out of range.
  auto stroke = StrokeOf({{kMax32 - 5, 0}, {0, kMin32 + 5}});
  auto transform = MakeAnnoRef<CAnnoTransform>(tagAnnoTransform{4, 0, 0, 4, 0, 0});
  stroke->SetTransform(transform.Get());
  EXPECT_EQ(stroke->UpdateGeometry(), 1u);
  EXPECT_EQ(stroke->UpdateBounds(), 1u);
}

TEST(ScribbleBoundsTest, NoTransformAnswers1AndKeepsTheRectangles) {
  auto stroke = StrokeOf({{100, 100}, {200, 150}});
  // Read while the default transform is still in place, to compare with what remains after it is
  // removed.
  const tagAnnoRect hit = stroke->GetBounds(0);
  stroke->SetTransform(nullptr);
  EXPECT_EQ(stroke->UpdateBounds(), 1u);
  EXPECT_EQ(stroke->UpdateGeometry(), 1u);
  EXPECT_TRUE(RectsEqual(stroke->GetBounds(0), hit));
}

TEST(ScribbleBoundsTest, AnEmptyStrokeIsHitNowhere) {
  auto stroke = StrokeOf({});
  EXPECT_FALSE(stroke->HitTestPoint({0, 0}));
  // The rectangle surrounds the origin, so a stroke whose own rectangles were merely left at zero
  // must not count as hit.
  EXPECT_FALSE(stroke->HitTestRect({-50, -50, 50, 50}));
  EXPECT_EQ(stroke->Draw(nullptr), 1u);
}

// ---- Hit tests --------------------------------------------------------------------------------

struct HitCase {
  const char* name;
  Points points;
  uint32_t line_width;  // 0: no line format
  tagAnnoPoint point;
  bool hit;
};

class ScribbleHitPointTest : public ::testing::TestWithParam<HitCase> {};

// The distance is taken to the nearest part of the line, ends included: with width 4 and the end
// at x = 200, (206, 100) is 6 away and within the tolerance of 7. The same inputs are repeated for
// the fading pen, so its refusal is checked at points where the pen is hit.
TEST_P(ScribbleHitPointTest, HitsWithinTheToleranceOfTheThinnedPolyline) {
  const HitCase& c = GetParam();
  auto stroke = StrokeOf(c.points, c.line_width == 0 ? nullptr : SolidLine(c.line_width).Get());
  EXPECT_EQ(stroke->HitTestPoint(c.point), c.hit);
  // The fading pen's stroke is never hit.
  auto fading = StrokeOf(c.points, c.line_width == 0 ? nullptr : SolidLine(c.line_width).Get(),
                         AnnoObjKind::kFadePen);
  EXPECT_FALSE(fading->HitTestPoint(c.point));
  // These two answer false even where HitTestPoint says true; a stroke is found through
  // HitTestPoint alone.
  EXPECT_FALSE(stroke->HitTestBounds(c.point));
  EXPECT_FALSE(stroke->HitTestShape(c.point));
}

const Points kLevel{{100, 100}, {200, 100}};

// The dot at (10, 10) has a square from -2 to 22, so (-2, 5) lies on its left side while the
// centre is 12 from every side. The extreme case spans nearly the whole 32-bit range, so the
// distance needs wider arithmetic to find a point just 1 away.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScribbleHitPointTest,
    ::testing::Values(
        // Without a line format the tolerance is 1.
        HitCase{"BareOnTheLine", kLevel, 0, {150, 100}, true},
        HitCase{"BareOneAway", kLevel, 0, {150, 101}, true},
        HitCase{"BareTwoAway", kLevel, 0, {150, 102}, false},
        // Width 4: tolerance 7.
        HitCase{"Width4SevenAway", kLevel, 4, {150, 107}, true},
        HitCase{"Width4EightAway", kLevel, 4, {150, 108}, false},
        HitCase{"Width4PastTheEnd", kLevel, 4, {206, 100}, true},
        HitCase{"Width4OutsideTheHitRect", kLevel, 4, {215, 100}, false},
        // A dot is tested against its square's sides, not its inside.
        HitCase{"DotOnTheSquare", {{10, 10}}, 5, {-2, 5}, true},
        HitCase{"DotInsideTheSquare", {{10, 10}}, 5, {10, 10}, false},
        HitCase{"ExtremeCoordinates", {{kMin32, 0}, {kMax32, 0}}, 0, {0, 1}, true}),
    [](const auto& info) { return std::string(info.param.name); });

struct SweepCase {
  const char* name;
  tagAnnoRect rect;
  bool hit;
};

class ScribbleHitRectTest : public ::testing::TestWithParam<SweepCase> {};

// The rectangle stands for a movement from (left, top) to (right, bottom). From (140, 95) to (160,
// 105) both ends are 5 from the line, beyond the tolerance of 1, and only the crossing at (150,
// 100) makes it a hit. The path ending at y = 98 stays 2 away and misses.
TEST_P(ScribbleHitRectTest, TestsTheCornersAndTheSweptSegment) {
  auto stroke = StrokeOf(kLevel);
  EXPECT_EQ(stroke->HitTestRect(GetParam().rect), GetParam().hit);
  auto fading = StrokeOf(kLevel, nullptr, AnnoObjKind::kFadePen);
  EXPECT_FALSE(fading->HitTestRect(GetParam().rect));
}

INSTANTIATE_TEST_SUITE_P(Cases, ScribbleHitRectTest,
                         ::testing::Values(SweepCase{"CornerNearTheLine", {150, 99, 150, 99}, true},
                                           SweepCase{
                                               "SweepCrossesTheLine", {140, 95, 160, 105}, true},
                                           SweepCase{"SweepStaysAbove", {140, 95, 160, 98}, false},
                                           SweepCase{"OutsideTheHitRect", {0, 0, 10, 10}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Colours, label, display points -----------------------------------------------------------

struct ColorCase {
  const char* name;
  uint32_t old_color;
  uint32_t page_color;
  // Becomes the new colour when the line has the page colour; the fraction is cut off, so 255.9
  // gives 255.
  float value;
  uint32_t expected;
  uint32_t result;
};

class ScribbleReplaceColorTest : public ::testing::TestWithParam<ColorCase> {};

// The page colour is looked at before the old one: where both equal the line's 0x112233, the value
// wins over 0x445566. A NaN or negative value cannot become a colour, so the call answers 1 and
// the line keeps what it had.
TEST_P(ScribbleReplaceColorTest, ReplacesTheLineColourOnly) {
  const ColorCase& c = GetParam();
  auto stroke = StrokeOf(kLevel, SolidLine(2, 0x112233).Get());
  // Has the same colour as the line, so a replacement that reached the fill as well would show.
  auto fill = anno_test::MakeFill(0x112233, 1.0f);
  stroke->SetFillFormat(fill.Get());
  EXPECT_EQ(stroke->ReplaceColor(c.old_color, 0x445566, c.page_color, c.value), c.result);
  EXPECT_EQ(stroke->LineFormat()->Record().color_line.color, c.expected);
  EXPECT_EQ(stroke->FillFormat()->Record().color_fill.color, 0x112233u);
}

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(
    Cases, ScribbleReplaceColorTest,
    ::testing::Values(ColorCase{"Old", 0x112233, 0, 0, 0x445566, 0},
                      ColorCase{"Neither", 0x999999, 0, 0, 0x112233, 0},
                      ColorCase{"PageColourTakesTheValue", 0x112233, 0x112233, 255.9f, 255, 0},
                      ColorCase{"NaNValueKeepsTheColour", 0x999999, 0x112233, kNaN, 0x112233, 1},
                      ColorCase{"NegativeValueKeepsTheColour", 0x999999, 0x112233, -1.0f, 0x112233,
                                1}),
    [](const auto& info) { return std::string(info.param.name); });

// The lowest point is the one with the greatest y. In a box from 0 to 100, (10, 80) gives the left
// corner, x = 0, and (80, 80) gives the right one, x = 100; y is the box's bottom, 80.
TEST(ScribbleLabelTest, SitsAtTheBottomCornerAwayFromTheLowestPoint) {
  EXPECT_EQ(StrokeOf({{0, 0}, {100, 50}, {10, 80}})->GetLabelPoint().x, 0.0f);
  EXPECT_EQ(StrokeOf({{0, 0}, {80, 80}, {100, 10}})->GetLabelPoint().x, 100.0f);
  EXPECT_EQ(StrokeOf({{0, 0}, {80, 80}, {100, 10}})->GetLabelPoint().y, 80.0f);
}

TEST(ScribbleDisplayPointsTest, HandsOutTheDisplayPointsAndTheLineWidth) {
  auto stroke = StrokeOf({{1, 1}, {50, 60}}, SolidLine(6).Get());
  stroke->SetTransform(new CAnnoTransform(tagAnnoTransform{1, 0, 0, 1, 10, 20}));
  Points points;
  // Filled beforehand to show that a stroke of uniform width leaves the list of widths alone and
  // reports its one width through the last argument.
  std::vector<float> widths{9.0f};
  float width = 0;
  stroke->GetDisplayPoints(points, widths, width);
  EXPECT_TRUE(SamePoints(points, {{11, 21}, {60, 80}})) << Show(points);
  EXPECT_EQ(widths, std::vector<float>{9.0f});
  EXPECT_EQ(width, 6.0f);
}

// ---- Drawing ----------------------------------------------------------------------------------

class ScribbleDrawTest : public anno_test::StrokeCanvasTest {};

// A line of width 4 along y = 32 reaches about 2 to either side, so 31 is covered while 26 and 38
// are clear. The round cap ends near x = 56, short of 60.
TEST_F(ScribbleDrawTest, APenStrokeLandsOnItsPoints) {
  auto stroke = StrokeOf({{10, 32}, {54, 32}}, SolidLine(4).Get());
  EXPECT_EQ(stroke->Draw(&dc_), 0u);
  EXPECT_TRUE(IsRed(32, 32));
  EXPECT_TRUE(IsRed(32, 31));
  EXPECT_FALSE(Painted(32, 38));
  EXPECT_FALSE(Painted(32, 26));
  EXPECT_FALSE(Painted(60, 32));
  EXPECT_FALSE(dc_.IsDirtyRectEmpty());
}

TEST_F(ScribbleDrawTest, TheTransformMovesTheStroke) {
  auto stroke = StrokeOf({{10, 10}, {54, 10}}, SolidLine(4).Get());
  stroke->SetTransform(new CAnnoTransform(tagAnnoTransform{1, 0, 0, 1, 0, 30}));
  EXPECT_EQ(stroke->Draw(&dc_), 0u);
  EXPECT_TRUE(IsRed(32, 40));
  EXPECT_FALSE(Painted(32, 10));
}

// Width 10 gives a radius of 5, so x = 35 is inside and x = 39 is outside. The latter still lies
// within the square from 20 to 44 that hit tests use, which shows that the square is not what gets
// painted.
TEST_F(ScribbleDrawTest, ADotIsAFilledCircleOfTheLineWidth) {
  auto stroke = StrokeOf({{32, 32}}, SolidLine(10).Get());
  EXPECT_EQ(stroke->Draw(&dc_), 0u);
  EXPECT_TRUE(IsRed(32, 32));
  EXPECT_TRUE(IsRed(35, 32));
  EXPECT_FALSE(Painted(39, 32));
}

TEST_F(ScribbleDrawTest, SmoothAndFadingStrokesDrawTheirCurve) {
  for (AnnoObjKind kind : {AnnoObjKind::kSmoothPen, AnnoObjKind::kFadePen}) {
    const uint32_t transparent = 0;
    // Both kinds share one canvas, so the first curve has to be wiped or its pixels would vouch
    // for the second.
    dc_.ClearAndInvalidate(&transparent, 0);
    auto stroke = StrokeOf({{10, 32}, {32, 32}, {54, 32}}, SolidLine(4).Get(), kind);
    EXPECT_EQ(stroke->Draw(&dc_), 0u) << static_cast<int>(kind);
    EXPECT_TRUE(IsRed(20, 32)) << static_cast<int>(kind);
    EXPECT_TRUE(IsRed(44, 32)) << static_cast<int>(kind);
    EXPECT_FALSE(Painted(32, 40)) << static_cast<int>(kind);
  }
}

// The curve is recorded on the first drawing and kept for the next ones; a new transform (or new
// points) drops it, and the next drawing follows the moved points.
TEST_F(ScribbleDrawTest, TheSmoothCurveIsKeptBetweenDrawingsUntilItsPointsMove) {
  auto stroke = StrokeOf({{10, 10}, {32, 10}, {54, 10}}, SolidLine(4).Get(),
                         AnnoObjKind::kSmoothPen);
  auto* smooth = dynamic_cast<CAnnoObjSmoothScribble*>(stroke.Get());
  ASSERT_NE(smooth, nullptr);
  EXPECT_EQ(smooth->SmoothPath(), nullptr);  // nothing recorded before it is drawn
  EXPECT_EQ(stroke->Draw(&dc_), 0u);
  const CAnnoPathGeometry* first = smooth->SmoothPath();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(stroke->Draw(&dc_), 0u);
  // The same pointer after a second drawing means the recorded path was reused, not built again.
  EXPECT_EQ(smooth->SmoothPath(), first);
  EXPECT_TRUE(IsRed(20, 10));

  stroke->SetTransform(new CAnnoTransform(tagAnnoTransform{1, 0, 0, 1, 0, 30}));
  // Dropped as soon as the transform is set, without waiting for a drawing. The pointer in first
  // must not be followed from here on.
  EXPECT_EQ(smooth->SmoothPath(), nullptr);
  const uint32_t transparent = 0;
  // Without clearing, the paint left at y = 10 would fail the check that the curve has moved.
  dc_.ClearAndInvalidate(&transparent, 0);
  EXPECT_EQ(stroke->Draw(&dc_), 0u);
  EXPECT_TRUE(IsRed(20, 40));
  EXPECT_FALSE(Painted(20, 10));

  tagAnnoPointRecord record;
  // These points are untransformed, and the transform set above stays in force, so the line lands
  // at y = 20 + 30 = 50.
  record.points = {{10, 20}, {54, 20}};
  smooth->SetPoints(record);
  EXPECT_EQ(smooth->SmoothPath(), nullptr);
  dc_.ClearAndInvalidate(&transparent, 0);
  EXPECT_EQ(stroke->Draw(&dc_), 0u);
  EXPECT_TRUE(IsRed(32, 50));  // the new points, through the transform
  EXPECT_FALSE(Painted(20, 40));
}

TEST_F(ScribbleDrawTest, WithoutLineFormatNothingIsDrawn) {
  for (AnnoObjKind kind : {AnnoObjKind::kPen, AnnoObjKind::kSmoothPen}) {
    auto stroke = StrokeOf({{10, 32}, {54, 32}}, nullptr, kind);
    EXPECT_EQ(stroke->Draw(&dc_), 1u);
  }
  // The canvas is checked once after both kinds, since neither may have left any paint before
  // answering 1.
  EXPECT_FALSE(Painted(32, 32));
}

TEST_F(ScribbleDrawTest, AStrokeBeingEditedGetsItsHandles) {
  auto stroke = StrokeOf({{10, 32}, {54, 32}}, SolidLine(4).Get());
  EXPECT_EQ(stroke->Draw(&dc_), 0u);
  // The stroke itself reaches up to about y = 30, so (10, 28) is clear before editing and any
  // paint there later must come from the handle. That is why the canvas need not be cleared
  // between the two drawings.
  EXPECT_FALSE(Painted(10, 28));
  stroke->SetEditingFlag(true);
  EXPECT_EQ(stroke->Draw(&dc_), 0u);
  EXPECT_TRUE(Painted(10, 28));  // the corner handle at (10, 32), radius 5
}

}  // namespace
