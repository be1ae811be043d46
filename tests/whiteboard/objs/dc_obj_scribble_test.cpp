// Freehand strokes: what each kind puts on a 64 x 64 target, the path a smoothed or
// variable-width draw keeps, the stroke colour, the fallback rule and the unturned corners.
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "render/anno_path_record.h"
#include "tests/whiteboard/objs/dc_obj_marks_fixture.h"
#include "wbsdk/src/data/wb_obj_scribble.h"
#include "whiteboard/objs/dc_obj_scribble.h"

namespace dc_obj_test {
namespace {

using wbsdk::data::WBObjPoint;

constexpr int kSize = 64;
constexpr Pixel kRed{0x00, 0x00, 0xFF, 0xFF};
constexpr Pixel kGreen{0x00, 0xFF, 0x00, 0xFF};
constexpr uint32_t kRedStroke = 0xFF0000FF;
constexpr uint32_t kGreenFill = 0x00FF00FF;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// A pixel the case expects covered in the stroke's colour, or clear.
struct PixelCase {
  int x;
  int y;
  bool covered;
};

// One path record as the cases write it: the opcode and the points it carries.
struct Record {
  AnnoPathOpcode opcode;
  std::vector<tagAnnoPointF> points;
};

std::vector<Record> RecordsOf(const CAnnoPathGeometry& path) {
  std::vector<Record> records;
  CAnnoPathRecordReader reader(path.RecordBytes());
  while (std::optional<tagAnnoPathRecord> r = reader.Next()) {
    size_t count = 0;
    switch (r->opcode) {
      case AnnoPathOpcode::kBeginFigure:
      case AnnoPathOpcode::kLine:
      case AnnoPathOpcode::kArc:
        count = 1;
        break;
      case AnnoPathOpcode::kQuadraticBezier:
        count = 2;
        break;
      default:
        break;
    }
    records.push_back({r->opcode, {r->points.begin(), r->points.begin() + count}});
  }
  EXPECT_FALSE(reader.Failed());
  return records;
}

void ExpectRecords(const std::vector<Record>& actual, const std::vector<Record>& expected) {
  ASSERT_EQ(actual.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(actual[i].opcode, expected[i].opcode) << "record " << i;
    ASSERT_EQ(actual[i].points.size(), expected[i].points.size()) << "record " << i;
    for (size_t k = 0; k < expected[i].points.size(); ++k) {
      EXPECT_FLOAT_EQ(actual[i].points[k].x, expected[i].points[k].x) << i << "." << k;
      EXPECT_FLOAT_EQ(actual[i].points[k].y, expected[i].points[k].y) << i << "." << k;
    }
  }
}

class DCObjScribbleTest : public DCObjCanvasTest {
 protected:
  void SetUp() override {
    DCObjCanvasTest::SetUp();
    ResizeCanvas(kSize, kSize);
  }

  // A stroke of the kind on the active page with an identity world transform, stroke
  // {width, red, solid, butt, 0, 0} and a green fill.
  std::shared_ptr<CDCObjScribble> Stroke(uint32_t kind, const std::vector<WBObjPoint>& points,
                                         uint32_t width = 4) {
    data_ = AddObj(6, {0, 0, 0, 0});
    auto face = data_->QueryScribble();
    EXPECT_EQ(face->SetAttr34(kind), 0u);
    if (!points.empty()) {
      EXPECT_EQ(face->SetPoints(points), 0u);
    }
    EXPECT_EQ(data_->SetAttr23(width, kRedStroke, 0, 1, 0, 0), 0u);
    EXPECT_EQ(data_->SetFillColor(kGreenFill), 0u);
    auto stroke = std::dynamic_pointer_cast<CDCObjScribble>(Wrap(data_));
    EXPECT_NE(stroke, nullptr);
    return stroke;
  }
  // A variable-width stroke of the kind (3 or 4) with its half widths.
  std::shared_ptr<CDCObjScribble> Outline(const std::vector<WBObjPoint>& points,
                                          const std::vector<float>& widths, float base = 0,
                                          uint32_t kind = 3) {
    auto stroke = Stroke(kind, points);
    auto face = data_->QueryScribble();
    EXPECT_EQ(face->SetAttr36(base), 0u);
    if (!widths.empty()) {
      EXPECT_EQ(face->SetAttr37(widths), 0u);
    }
    return stroke;
  }
  uint32_t DrawOnTarget(CDCObj& obj) {
    CAnnoLayerDrawSession session(&dc_);
    return obj.Draw(session);
  }
  // Each case covered in the colour (within 2 per byte) or clear.
  void ExpectPixels(const Pixel& colour, const std::vector<PixelCase>& cases) {
    for (const PixelCase& c : cases) {
      if (c.covered) {
        EXPECT_TRUE(Near(At(c.x, c.y), colour)) << "(" << c.x << ", " << c.y << ") covered";
      } else {
        EXPECT_EQ(At(c.x, c.y), kClear) << "(" << c.x << ", " << c.y << ") clear";
      }
    }
  }
  // Starts a gesture and moves the stroke by (dx, dy) without writing.
  static void MovePending(CDCObj& obj, float dx, float dy) {
    ASSERT_EQ(obj.BeginLocalTransform(), 0u);
    ASSERT_EQ(obj.ApplyLocalTransform({1, 0, 0, 1, dx, dy}), 0u);
  }

  std::shared_ptr<wbsdk::data::IWBObj> data_;
};

// ---- Kind 1: polyline ----------------------------------------------------------------------

TEST_F(DCObjScribbleTest, APolylineStrokesItsPointsWithTheStrokeWidth) {
  auto stroke = Stroke(1, {{10, 32}, {54, 32}}, 4);
  EXPECT_EQ(DrawOnTarget(*stroke), 0u);
  // Width 4 about row 32 covers rows 30 to 33.
  ExpectPixels(kRed, {{32, 32, true}, {32, 30, true}, {32, 33, true}, {32, 37, false}});
  EXPECT_EQ(stroke->CachedPath(), nullptr);
}

TEST_F(DCObjScribbleTest, APolylineOfOnePointIsADotAsWideAsTheStroke) {
  auto stroke = Stroke(1, {{32, 32}}, 6);
  EXPECT_EQ(DrawOnTarget(*stroke), 0u);
  ExpectPixels(kRed, {{33, 32, true}, {36, 32, false}, {32, 36, false}});
}

TEST_F(DCObjScribbleTest, APolylineOfWidthZeroDrawsNothingAndFails) {
  auto stroke = Stroke(1, {{10, 32}, {54, 32}}, 0);
  EXPECT_EQ(DrawOnTarget(*stroke), 1u);
  EXPECT_EQ(MaxAlpha(), 0);
}

TEST_F(DCObjScribbleTest, APolylineWithoutPointsOrDeviceContext) {
  auto empty = Stroke(1, {});
  EXPECT_EQ(DrawOnTarget(*empty), 0u);
  auto stroke = Stroke(1, {{10, 32}, {54, 32}});
  CAnnoLayerDrawSession no_context(static_cast<CAnnoDeviceContext*>(nullptr));
  EXPECT_EQ(stroke->Draw(no_context), 1u);
  EXPECT_EQ(MaxAlpha(), 0);
}

// A peer's coordinate beyond the integer range is truncated to its edge (never a bare cast),
// which lies beyond what the platform draws: it refuses the path and the draw says so.
TEST_F(DCObjScribbleTest, APolylinePointBeyondTheIntegerRangeFailsTheDraw) {
  auto stroke = Stroke(1, {{10, 32}, {1e30f, 32}}, 4);
  EXPECT_EQ(DrawOnTarget(*stroke), 1u);
  EXPECT_EQ(MaxAlpha(), 0);
}

TEST_F(DCObjScribbleTest, APendingMoveDrawsTheStoredPointsAtTheNewPlace) {
  auto stroke = Stroke(1, {{10, 32}, {54, 32}}, 4);
  MovePending(*stroke, 0, 10);
  EXPECT_EQ(DrawOnTarget(*stroke), 0u);
  ExpectPixels(kRed, {{32, 42, true}, {32, 32, false}});
}

// ---- Kind 2: smoothed polyline ---------------------------------------------------------------

TEST_F(DCObjScribbleTest, ASmoothedStrokeCurvesThroughTheMiddlesOfItsSegments) {
  auto stroke = Stroke(2, {{0, 0}, {10, 0}, {20, 10}});
  EXPECT_EQ(DrawOnTarget(*stroke), 0u);
  ASSERT_NE(stroke->CachedPath(), nullptr);
  ExpectRecords(RecordsOf(*stroke->CachedPath()),
                {{AnnoPathOpcode::kBeginFigure, {{0, 0}}},
                 {AnnoPathOpcode::kQuadraticBezier, {{0, 0}, {5, 0}}},
                 {AnnoPathOpcode::kQuadraticBezier, {{10, 0}, {15, 5}}},
                 {AnnoPathOpcode::kLine, {{20, 10}}}});
}

TEST_F(DCObjScribbleTest, APolylineDrawKeepsTheCachedPath) {
  auto stroke = Stroke(2, {{0, 0}, {10, 0}, {20, 10}});
  ASSERT_EQ(DrawOnTarget(*stroke), 0u);
  const CAnnoPathGeometry* cached = stroke->CachedPath();
  ASSERT_EQ(data_->QueryScribble()->SetAttr34(1), 0u);
  EXPECT_EQ(DrawOnTarget(*stroke), 0u);
  ASSERT_EQ(stroke->CachedPath(), cached);
  EXPECT_EQ(RecordsOf(*cached).size(), 4u);
}

TEST_F(DCObjScribbleTest, ASmoothedStrokeOfOnePointIsALineToItsOwnStart) {
  auto stroke = Stroke(2, {{7, 9}});
  DrawOnTarget(*stroke);
  ASSERT_NE(stroke->CachedPath(), nullptr);
  ExpectRecords(RecordsOf(*stroke->CachedPath()),
                {{AnnoPathOpcode::kBeginFigure, {{7, 9}}}, {AnnoPathOpcode::kLine, {{7, 9}}}});
}

TEST_F(DCObjScribbleTest, ASmoothedStrokeIsDrawnWithTheStrokeStyle) {
  auto stroke = Stroke(2, {{10, 32}, {54, 32}}, 4);
  EXPECT_EQ(DrawOnTarget(*stroke), 0u);
  ExpectPixels(kRed, {{32, 32, true}, {32, 37, false}});
}

TEST_F(DCObjScribbleTest, ASmoothedStrokeWithoutPointsFailsAndKeepsNoPath) {
  auto stroke = Stroke(2, {});
  EXPECT_EQ(DrawOnTarget(*stroke), 1u);
  EXPECT_EQ(stroke->CachedPath(), nullptr);
}

// More records than a path holds: the part recorded is drawn, the draw says it was not whole.
TEST_F(DCObjScribbleTest, AnEnormousStrokeDrawsWhatThePathHolds) {
  std::vector<WBObjPoint> points;
  for (int i = 0; i < 70000; ++i) points.push_back({10.0f + static_cast<float>(i % 40), 32});
  auto stroke = Stroke(2, points);
  EXPECT_EQ(DrawOnTarget(*stroke), 1u);
  ASSERT_NE(stroke->CachedPath(), nullptr);
  EXPECT_EQ(stroke->CachedPath()->RecordCount(), CAnnoPathGeometry::kMaxRecordCount);
  ExpectPixels(kRed, {{32, 32, true}});
}

// ---- Kinds 3 and 4: variable-width outline ---------------------------------------------------

struct OutlineCase {
  const char* name;
  std::vector<WBObjPoint> points;
  std::vector<float> widths;
  float base;
  std::vector<PixelCase> pixels;
};

TEST_F(DCObjScribbleTest, AVariableWidthStrokeFillsItsOutline) {
  const std::vector<OutlineCase> cases{
      {"one point: a disc of its half width",
       {{32, 32}},
       {10},
       0,
       {{40, 32, true}, {32, 24, true}, {44, 32, false}}},
      // The second point's half width serves both ends; the ends are half discs beyond them.
      {"two points: a capsule",
       {{16, 32}, {48, 32}},
       {2, 8},
       0,
       {{32, 38, true}, {32, 42, false}, {44, 32, true}, {54, 32, true}, {58, 32, false},
        {10, 32, true}, {6, 32, false}}},
      {"a list of the wrong length: the base half width everywhere",
       {{16, 32}, {48, 32}},
       {1, 1, 1},
       6,
       {{32, 36, true}, {32, 40, false}}},
      {"every point the same: the disc of the first half width",
       {{32, 32}, {32, 32}, {32, 32}},
       {6, 1, 1},
       0,
       {{36, 32, true}, {40, 32, false}}},
      // Two equal points have no direction: the capsule's limit, the disc of the second.
      {"two equal points: the disc of the second half width",
       {{32, 32}, {32, 32}},
       {2, 8},
       0,
       {{38, 32, true}, {42, 32, false}}},
      // The round lobe at (32, 32) winds with the body: inside their overlap the stroke stays
      // filled; (20, 28) lies outside both.
      {"three points in a row",
       {{16, 32}, {32, 32}, {48, 32}},
       {4, 4, 4},
       0,
       {{22, 32, true}, {32, 30, true}, {32, 34, true}, {20, 28, false}, {32, 38, false}}},
  };
  for (const OutlineCase& c : cases) {
    SCOPED_TRACE(c.name);
    ResizeCanvas(kSize, kSize);
    auto stroke = Outline(c.points, c.widths, c.base);
    EXPECT_EQ(DrawOnTarget(*stroke), 0u);
    ExpectPixels(kGreen, c.pixels);
    EXPECT_NE(stroke->CachedPath(), nullptr);
  }
}

TEST_F(DCObjScribbleTest, KindFourDrawsTheSameOutline) {
  auto stroke = Outline({{32, 32}}, {10}, 0, 4);
  EXPECT_EQ(DrawOnTarget(*stroke), 0u);
  ExpectPixels(kGreen, {{40, 32, true}, {44, 32, false}});
}

// Repeated points are skipped wherever they stand: the outline is that of the three distinct
// points.
TEST_F(DCObjScribbleTest, RepeatedPointsLeaveTheOutlineAsWithoutThem) {
  auto plain = Outline({{16, 32}, {32, 32}, {48, 32}}, {}, 4);
  ASSERT_EQ(DrawOnTarget(*plain), 0u);
  const std::vector<Record> expected = RecordsOf(*plain->CachedPath());
  const std::vector<std::vector<WBObjPoint>> repeats{
      {{16, 32}, {16, 32}, {32, 32}, {48, 32}},
      {{16, 32}, {32, 32}, {32, 32}, {48, 32}},
      {{16, 32}, {32, 32}, {48, 32}, {48, 32}},
      {{16, 32}, {16, 32}, {32, 32}, {32, 32}, {32, 32}, {48, 32}, {48, 32}},
  };
  for (size_t i = 0; i < repeats.size(); ++i) {
    SCOPED_TRACE(i);
    auto stroke = Outline(repeats[i], {}, 4);
    ASSERT_EQ(DrawOnTarget(*stroke), 0u);
    ExpectRecords(RecordsOf(*stroke->CachedPath()), expected);
  }
}

// (16, 32) to (40, 32) and back: the directions cancel, so the turning point is offset along
// the incoming direction, to (44, 32) and (36, 32); the first middles lie half way from the start.
TEST_F(DCObjScribbleTest, AUTurnOffsetsAlongTheIncomingDirection) {
  auto stroke = Outline({{16, 32}, {40, 32}, {16, 32}}, {4, 4, 4});
  DrawOnTarget(*stroke);
  ASSERT_NE(stroke->CachedPath(), nullptr);
  const std::vector<Record> records = RecordsOf(*stroke->CachedPath());
  ASSERT_GE(records.size(), 3u);
  ExpectRecords({records[0], records[1], records[2]},
                {{AnnoPathOpcode::kBeginFigure, {{16, 32}}},
                 {AnnoPathOpcode::kQuadraticBezier, {{16, 32}, {30, 32}}},
                 {AnnoPathOpcode::kArc, {{26, 32}}}});
}

// The outline of a straight three-point stroke, record by record: lobes of the kept points'
// radii (0 at the end), the cap's control 1.5 segments past the end, back along the right side.
TEST_F(DCObjScribbleTest, TheOutlineOfThreePointsRecordByRecord) {
  auto stroke = Outline({{16, 32}, {32, 32}, {48, 32}}, {4, 4, 4});
  DrawOnTarget(*stroke);
  ASSERT_NE(stroke->CachedPath(), nullptr);
  ExpectRecords(RecordsOf(*stroke->CachedPath()),
                {{AnnoPathOpcode::kBeginFigure, {{16, 32}}},
                 {AnnoPathOpcode::kQuadraticBezier, {{16, 32}, {24, 30}}},
                 {AnnoPathOpcode::kArc, {{24, 34}}},
                 {AnnoPathOpcode::kLine, {{24, 30}}},
                 {AnnoPathOpcode::kQuadraticBezier, {{32, 28}, {40, 28}}},
                 {AnnoPathOpcode::kArc, {{40, 36}}},
                 {AnnoPathOpcode::kLine, {{40, 28}}},
                 {AnnoPathOpcode::kQuadraticBezier, {{72, 36}, {40, 36}}},
                 {AnnoPathOpcode::kQuadraticBezier, {{32, 36}, {24, 34}}},
                 {AnnoPathOpcode::kQuadraticBezier, {{16, 32}, {16, 32}}},
                 {AnnoPathOpcode::kClose, {}}});
}

TEST_F(DCObjScribbleTest, AVariableWidthStrokeWithoutPointsFails) {
  auto stroke = Outline({}, {});
  EXPECT_EQ(DrawOnTarget(*stroke), 1u);
  EXPECT_EQ(stroke->CachedPath(), nullptr);
}

// ---- Values that are not numbers -------------------------------------------------------------

struct BadStrokeCase {
  const char* name;
  uint32_t kind;
  std::vector<WBObjPoint> points;
  std::vector<float> widths;
};

// Peer data: the draw fails with a logged reason and keeps no half-built path. The page cache
// drops strokes whose box is not finite, so the cases draw during a gesture, from the stored
// points.
TEST_F(DCObjScribbleTest, PointsOrHalfWidthsThatAreNotNumbersDrawNothing) {
  constexpr float kHuge = 3e38f;
  const std::vector<BadStrokeCase> cases{
      {"polyline", 1, {{10, 32}, {kNaN, 32}, {54, 32}}, {}},
      {"smoothed", 2, {{10, 32}, {30, kNaN}, {54, 32}}, {}},
      {"outline point", 3, {{10, 32}, {kNaN, kNaN}, {54, 32}}, {4, 4, 4}},
      {"outline half width", 3, {{10, 32}, {30, 32}, {54, 32}}, {4, kNaN, 4}},
      {"outline of one point", 3, {{kNaN, 32}}, {4}},
      // Finite, but the cap's control point lies beyond the float range.
      {"outline beyond floats", 3, {{-kHuge, 32}, {kHuge, 32}, {-kHuge, 40}}, {4, 4, 4}},
  };
  for (const BadStrokeCase& c : cases) {
    SCOPED_TRACE(c.name);
    ResizeCanvas(kSize, kSize);
    auto stroke = Outline(c.points, c.widths, 4, c.kind);
    MovePending(*stroke, 0, 0);
    const size_t logged = DrawableLogLines();
    EXPECT_EQ(DrawOnTarget(*stroke), 1u);
    EXPECT_EQ(MaxAlpha(), 0);
    EXPECT_EQ(stroke->CachedPath(), nullptr);
    EXPECT_GT(DrawableLogLines(), logged);
  }
}

// ---- Other kinds and missing faces ---------------------------------------------------------

TEST_F(DCObjScribbleTest, KindsOutsideOneToFourDrawNothing) {
  for (uint32_t kind : {0u, 5u}) {
    SCOPED_TRACE(kind);
    auto stroke = Stroke(kind, {{10, 32}, {54, 32}});
    EXPECT_EQ(DrawOnTarget(*stroke), 0u);
    EXPECT_EQ(MaxAlpha(), 0);
    EXPECT_EQ(stroke->CachedPath(), nullptr);
  }
}

TEST_F(DCObjScribbleTest, WithoutDataObjectOrScribbleFaceTheDrawFails) {
  CDCObjScribble empty(nullptr);
  EXPECT_EQ(DrawOnTarget(empty), 1u);
  auto shape = std::make_shared<CDCObjScribble>(AddShape());
  EXPECT_EQ(DrawOnTarget(*shape), 1u);
  uint32_t colour = 0x12345678;
  EXPECT_EQ(empty.GetColor(&colour), 1u);
  EXPECT_EQ(colour, 0x12345678u);
}

// ---- Colour --------------------------------------------------------------------------------

TEST_F(DCObjScribbleTest, TheColourIsTheStrokeColourAlone) {
  auto stroke = Stroke(1, {{10, 32}, {54, 32}});
  uint32_t colour = 0;
  // The green fill differs: only the stroke counts.
  ASSERT_EQ(stroke->GetColor(&colour), 0u);
  EXPECT_EQ(colour, 0xFFFF0000u);
  EXPECT_EQ(stroke->GetColor(nullptr), 1u);
}

TEST_F(DCObjScribbleTest, SetColorWritesTheStrokeColourKeepingItsAlpha) {
  auto stroke = Stroke(1, {{10, 32}, {54, 32}});
  ASSERT_EQ(data_->SetAttr23(4, 0x11223380, 0, 1, 0, 0), 0u);
  EXPECT_EQ(stroke->SetColor(0x445566), 0u);
  wbsdk::data::WBLineStyle style{};
  ASSERT_EQ(data_->GetAttr23(style), 0u);
  EXPECT_EQ(style[1], 0x44556680u);
  EXPECT_EQ(style[0], 4u);
  uint32_t fill = 0;
  ASSERT_EQ(data_->GetFillColor(fill), 0u);
  EXPECT_EQ(fill, kGreenFill);
}

// ---- Fallback image ----------------------------------------------------------------------

TEST_F(DCObjScribbleTest, AStrokeOfFewerThanTwoPointsUsesTheFallbackImage) {
  EXPECT_EQ(Stroke(1, {{32, 32}})->UsesFallbackImage(), 1u);
  EXPECT_EQ(Stroke(1, {{10, 32}, {54, 32}})->UsesFallbackImage(), 0u);
  // Not renderable: always its picture.
  EXPECT_EQ(Stroke(3, {{10, 32}, {54, 32}})->UsesFallbackImage(), 1u);
}

// ---- Unturned corners ----------------------------------------------------------------------

void ExpectCorners(const DCObjCorners& actual, const DCObjCorners& expected) {
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_NEAR(actual[i].x, expected[i].x, 1e-3) << "corner " << i;
    EXPECT_NEAR(actual[i].y, expected[i].y, 1e-3) << "corner " << i;
  }
}

// Own box (-20, -10) to (20, 10) turned a quarter about (100, 100): its corners on the page
// are (110, 80) (110, 120) (90, 120) (90, 80); turned back about their centre they become the
// unturned 40 x 20 box in the same corner order.
TEST_F(DCObjScribbleTest, UnrotatedCornersTakeTheTurnOut) {
  auto stroke = Stroke(1, {{-20, -10}, {20, 10}});
  ASSERT_EQ(data_->SetWorldTransform({0, 1, -1, 0, 100, 100}), 0u);
  ExpectCorners(stroke->GetUnrotatedCorners(), {{{80, 90}, {120, 90}, {120, 110}, {80, 110}}});
}

TEST_F(DCObjScribbleTest, UnrotatedCornersFollowAPendingMove) {
  auto stroke = Stroke(1, {{-20, -10}, {20, 10}});
  ASSERT_EQ(data_->SetWorldTransform({0, 1, -1, 0, 100, 100}), 0u);
  MovePending(*stroke, 5, 0);
  ExpectCorners(stroke->GetUnrotatedCorners(), {{{85, 90}, {125, 90}, {125, 110}, {85, 110}}});
}

}  // namespace
}  // namespace dc_obj_test
