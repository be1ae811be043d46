// Connector routing: connection points, the curve's control points, the elbow's corners, the ray
// intersection, the placement of a dropped connector's copy, the routing between real drawables,
// and geometry from peers that is not finite or cannot be routed.
#include "whiteboard/tools/dc_connector_routing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "tests/whiteboard/objs/dc_obj_fixture.h"
#include "whiteboard/objs/dc_obj.h"

namespace {

using Points = std::vector<tagAnnoPointF>;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
// Thirds of a chord come out within float rounding.
constexpr float kNear = 1e-3f;

// An axis-aligned outline from its corners' extremes.
ObjOutline Box(float left, float top, float right, float bottom) {
  return {{{{left, top}, {right, top}, {right, bottom}, {left, bottom}}}};
}
// A 100 × 100 outline centred on the point.
ObjOutline BoxAround(float cx, float cy) { return Box(cx - 50, cy - 50, cx + 50, cy + 50); }

std::string Describe(const Points& points) {
  std::string text;
  for (const tagAnnoPointF& p : points) {
    text += "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ") ";
  }
  return text;
}

void ExpectPointsNear(const Points& actual, const Points& expected) {
  ASSERT_EQ(actual.size(), expected.size()) << Describe(actual);
  for (size_t i = 0; i < actual.size(); ++i) {
    EXPECT_NEAR(actual[i].x, expected[i].x, kNear) << "point " << i << ": " << Describe(actual);
    EXPECT_NEAR(actual[i].y, expected[i].y, kNear) << "point " << i << ": " << Describe(actual);
  }
}

// Exact comparison, NaN equal to NaN: a refused routing leaves every bit of the list alone.
bool SameBits(const Points& a, const Points& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const bool x_same = a[i].x == b[i].x || (std::isnan(a[i].x) && std::isnan(b[i].x));
    const bool y_same = a[i].y == b[i].y || (std::isnan(a[i].y) && std::isnan(b[i].y));
    if (!x_same || !y_same) return false;
  }
  return true;
}

struct CurveCase {
  const char* what;
  const ObjOutline* start;
  const ObjOutline* end;
  tagAnnoPointF p0, p3, c1, c2;
};

// The routing and the preview's controls alone give the same control points.
void ExpectCurve(const CurveCase& c) {
  SCOPED_TRACE(c.what);
  Points points = {c.p0, {-7, -7}, {-7, -7}, c.p3};
  RouteConnector(c.start, c.end, kDCLineCurve, points);
  ExpectPointsNear(points, {c.p0, c.c1, c.c2, c.p3});
  Points controls = {c.p0, {}, {}, c.p3};
  ComputeConnectorControls(c.start, c.end, controls);
  ExpectPointsNear(controls, points);
}

class DCConnectorRoutingTest : public dc_obj_test::DCObjTest {
 protected:
  size_t RoutingLogLines() const {
    size_t n = 0;
    for (const auto& [level, line] : logger_.lines) {
      n += line.find("[DCConnectorRouting]") != std::string::npos;
    }
    return n;
  }
  // A drawable of the kind over the box, on the active page.
  std::shared_ptr<CDCObj> AddDrawable(uint32_t type, const wbsdk::data::WBObjRect& r = kBox) {
    return Wrap(AddObj(type, r));
  }
  std::shared_ptr<CDCObj> AddShapeOfType(uint32_t shape_type) {
    auto data = AddShape();
    data->QueryShape()->SetShapeType(shape_type);
    return Wrap(data);
  }
};

// ---- Connection points ----

TEST_F(DCConnectorRoutingTest, ConnectionPointsAreTheMiddlesOfTheSides) {
  auto box = AddDrawable(wbsdk::data::kWBObjShape);  // corners (0,0) (100,0) (100,50) (0,50)
  const tagAnnoPointF expected[] = {{50, 0}, {50, 50}, {0, 25}, {100, 25}};
  for (uint32_t index = 0; index < 4; ++index) {
    float x = -1;
    float y = -1;
    ASSERT_TRUE(GetObjConnectionPoint(box, index, &x, &y)) << "index " << index;
    EXPECT_FLOAT_EQ(x, expected[index].x) << "index " << index;
    EXPECT_FLOAT_EQ(y, expected[index].y) << "index " << index;
  }
  float x = -1;
  float y = -1;
  EXPECT_FALSE(GetObjConnectionPoint(box, 4, &x, &y));
  EXPECT_FALSE(GetObjConnectionPoint(nullptr, 0, &x, &y));
  EXPECT_EQ(x, -1);
  EXPECT_EQ(y, -1);
}

// ---- Curve ----

TEST_F(DCConnectorRoutingTest, CurveControlsLeaveEachEndAThirdOfTheChordOut) {
  const ObjOutline a = Box(0, 0, 100, 50);  // centre (50, 25)
  const ObjOutline b = Box(200, 0, 300, 50);
  const CurveCase cases[] = {
      // Free ends: along the chord's larger axis only.
      {"free, mostly across", nullptr, nullptr, {0, 0}, {90, 30}, {30, 0}, {60, 30}},
      {"free, mostly down", nullptr, nullptr, {0, 0}, {30, 90}, {0, 30}, {30, 60}},
      {"free, leftwards", nullptr, nullptr, {90, 30}, {0, 0}, {60, 30}, {30, 0}},
      // An attached end leaves away from its object's centre; a free end along the chord.
      {"start object", &a, nullptr, {100, 25}, {190, 25}, {130, 25}, {160, 25}},
      {"end object", nullptr, &b, {0, 25}, {200, 25}, {66.6667f, 25}, {133.3333f, 25}},
      {"both objects", &a, &b, {100, 25}, {200, 25}, {133.3333f, 25}, {166.6667f, 25}},
      {"start object, end below", &a, nullptr, {50, 50}, {50, 110}, {50, 70}, {50, 90}},
  };
  for (const CurveCase& c : cases) ExpectCurve(c);
  EXPECT_EQ(RoutingLogLines(), 0u);
}

// A zero chord has no direction and an end on its object's centre none to leave in: those
// control points stay on their ends, the others follow the usual rule.
TEST_F(DCConnectorRoutingTest, DegenerateCurvesPutTheirControlsOnTheEnds) {
  const ObjOutline centred = BoxAround(0, 0);
  const ObjOutline b = Box(200, 0, 300, 50);
  const CurveCase cases[] = {
      {"zero chord, free", nullptr, nullptr, {10, 10}, {10, 10}, {10, 10}, {10, 10}},
      {"zero chord, on objects", &b, &centred, {200, 25}, {200, 25}, {200, 25}, {200, 25}},
      {"start on its centre", &centred, nullptr, {0, 0}, {90, 0}, {0, 0}, {60, 0}},
      {"end on its centre", nullptr, &centred, {-90, 0}, {0, 0}, {-60, 0}, {0, 0}},
  };
  for (const CurveCase& c : cases) ExpectCurve(c);
}

TEST_F(DCConnectorRoutingTest, ACurveNeedsExactlyFourPoints) {
  for (const Points& original : {Points{{0, 0}}, Points{{0, 0}, {90, 30}},
                                 Points{{0, 0}, {5, 5}, {90, 30}},
                                 Points{{0, 0}, {1, 1}, {2, 2}, {3, 3}, {90, 30}}}) {
    Points points = original;
    RouteConnector(nullptr, nullptr, kDCLineCurve, points);
    EXPECT_TRUE(SameBits(points, original)) << Describe(points);
    ComputeConnectorControls(nullptr, nullptr, points);
    EXPECT_TRUE(SameBits(points, original)) << Describe(points);
  }
}

// ---- Straight and unknown types ----

TEST_F(DCConnectorRoutingTest, StraightAndUnknownLineTypesKeepTheirPoints) {
  const ObjOutline a = Box(0, 0, 100, 50);
  const Points original = {{100, 25}, {140, 70}, {190, 25}};
  for (uint32_t line_type : {0u, kDCLineStraight, 4u, 0xFFFFFFFFu}) {
    Points points = original;
    RouteConnector(&a, nullptr, line_type, points);
    EXPECT_TRUE(SameBits(points, original)) << "line type " << line_type;
  }
}

// ---- Elbow ----

TEST_F(DCConnectorRoutingTest, ElbowsTurnAtRightAnglesBetweenTheEnds) {
  const ObjOutline left_of_origin = BoxAround(-50, 0);
  const ObjOutline right_of_origin = BoxAround(50, 0);
  const ObjOutline right_of_end = BoxAround(150, 0);
  const ObjOutline behind_end = BoxAround(50, 40);
  struct Case {
    const char* what;
    const ObjOutline* start;
    const ObjOutline* end;
    Points given;
    Points routed;
  };
  const Case cases[] = {
      {"free, facing: split in the middle", nullptr, nullptr,
       {{0, 0}, {100, 40}}, {{0, 0}, {0, 20}, {100, 20}, {100, 40}}},
      {"free, level: stays straight, inner points go", nullptr, nullptr,
       {{0, 0}, {50, 50}, {100, 0}}, {{0, 0}, {100, 0}}},
      {"out of an object, perpendicular to a free end", &left_of_origin, nullptr,
       {{0, 0}, {100, 100}}, {{0, 0}, {100, 0}, {100, 100}}},
      {"two objects facing on one level", &left_of_origin, &right_of_end,
       {{0, 0}, {100, 0}}, {{0, 0}, {50, 0}, {100, 0}}},
      // The start leaves away from the end: a stub, a turn, then the split.
      {"start pointing away", &right_of_origin, nullptr,
       {{0, 0}, {100, 40}}, {{0, 0}, {-15, 0}, {-15, 20}, {100, 20}, {100, 40}}},
      // Both leave away: stubs on both sides, the end's stub stays in front of the end.
      {"both pointing away", &right_of_origin, &behind_end,
       {{0, 0}, {100, 40}},
       {{0, 0}, {-15, 0}, {-15, 20}, {115, 20}, {115, 40}, {100, 40}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Points points = c.given;
    RouteConnector(c.start, c.end, kDCLineElbow, points);
    ExpectPointsNear(points, c.routed);
  }
  Points single = {{3, 4}};
  RouteConnector(nullptr, nullptr, kDCLineElbow, single);
  EXPECT_TRUE(SameBits(single, {{3, 4}}));
  EXPECT_EQ(RoutingLogLines(), 0u);
}

// Every combination of leaving directions and end positions settles well inside the cap on
// passes: the routing logs nothing, keeps its ends and writes only finite corners.
TEST_F(DCConnectorRoutingTest, EveryElbowSettles) {
  const tagAnnoPointF sides[] = {{-50, 0}, {50, 0}, {0, -50}, {0, 50}};
  std::vector<const ObjOutline*> starts = {nullptr};
  std::vector<ObjOutline> start_outlines;
  for (const tagAnnoPointF& side : sides) start_outlines.push_back(BoxAround(side.x, side.y));
  for (const ObjOutline& o : start_outlines) starts.push_back(&o);
  for (const ObjOutline* start : starts) {
    for (float ex = -100; ex <= 100; ex += 50) {
      for (float ey = -100; ey <= 100; ey += 50) {
        std::vector<ObjOutline> end_outlines;
        for (const tagAnnoPointF& side : sides) {
          end_outlines.push_back(BoxAround(ex + side.x, ey + side.y));
        }
        std::vector<const ObjOutline*> ends = {nullptr};
        for (const ObjOutline& o : end_outlines) ends.push_back(&o);
        for (const ObjOutline* end : ends) {
          Points points = {{0, 0}, {ex, ey}};
          RouteConnector(start, end, kDCLineElbow, points);
          ASSERT_GE(points.size(), 2u);
          EXPECT_TRUE(SameBits({points.front(), points.back()}, {{0, 0}, {ex, ey}}));
          for (const tagAnnoPointF& p : points) {
            EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << Describe(points);
          }
        }
      }
    }
  }
  EXPECT_EQ(RoutingLogLines(), 0u);
}

// ---- Ray intersection ----

TEST_F(DCConnectorRoutingTest, RaysMeetOnlyAheadOfBothStarts) {
  struct Case {
    const char* what;
    tagAnnoPointF p, d, q, e;
    bool meet;
    tagAnnoPointF x;
  };
  const Case cases[] = {
      {"perpendicular, ahead", {0, 0}, {1, 0}, {100, 100}, {0, -1}, true, {100, 0}},
      {"behind the first", {0, 0}, {-1, 0}, {100, 100}, {0, -1}, false, {}},
      {"behind the second", {0, 0}, {1, 0}, {100, 100}, {0, 1}, false, {}},
      {"slanted", {0, 0}, {1, 1}, {10, 0}, {0, 1}, true, {10, 10}},
      {"zero first direction", {0, 0}, {0, 0}, {100, 100}, {0, -1}, false, {}},
      {"zero second direction", {0, 0}, {1, 0}, {100, 100}, {0, 1e-7f}, false, {}},
      {"parallel, apart", {0, 0}, {1, 0}, {0, 10}, {1, 0}, false, {}},
      {"collinear: the first start", {0, 0}, {1, 0}, {50, 0}, {-1, 0}, true, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tagAnnoPointF x{-7, -7};
    EXPECT_EQ(IntersectRays(c.p, c.d, c.q, c.e, x), c.meet);
    if (c.meet) {
      EXPECT_NEAR(x.x, c.x.x, kNear);
      EXPECT_NEAR(x.y, c.x.y, kNear);
    } else {
      EXPECT_EQ(x.x, -7);
      EXPECT_EQ(x.y, -7);
    }
  }
}

// ---- Copy placement ----

// From each side of (0,0)-(100,50), dragged 80 across and 10 down: the copy lies beyond that
// side and its facing side's middle is the drop point.
TEST_F(DCConnectorRoutingTest, TheCopyFacesBackWithItsSideOnTheDrop) {
  auto box = AddDrawable(wbsdk::data::kWBObjShape);
  struct Case {
    uint32_t start_index;
    tagAnnoPointF drag_start;
    uint32_t end_index;
    tagAnnoPointF offset;
  };
  const Case cases[] = {
      {0, {50, 0}, 1, {80, -40}},
      {1, {50, 50}, 0, {80, 60}},
      {2, {0, 25}, 3, {-20, 10}},
      {3, {100, 25}, 2, {180, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start_index);
    const tagAnnoPointF drop = {c.drag_start.x + 80, c.drag_start.y + 10};
    DuplicatePlacement placement;
    ASSERT_TRUE(ComputeDuplicatePlacement(*box, c.start_index, c.drag_start, drop, placement));
    EXPECT_EQ(placement.end_index, c.end_index);
    EXPECT_EQ(placement.outline_code, 12);  // shape type 1
    EXPECT_NEAR(placement.offset.x, c.offset.x, kNear);
    EXPECT_NEAR(placement.offset.y, c.offset.y, kNear);
    const Points moved = {{c.offset.x, c.offset.y},
                          {c.offset.x + 100, c.offset.y},
                          {c.offset.x + 100, c.offset.y + 50},
                          {c.offset.x, c.offset.y + 50}};
    ExpectPointsNear({placement.outline.corners.begin(), placement.outline.corners.end()}, moved);
  }
}

TEST_F(DCConnectorRoutingTest, APlacementFromTheRightSideMovesByTheWidthPlusTheDrag) {
  auto box = AddDrawable(wbsdk::data::kWBObjShape);
  DuplicatePlacement placement;
  ASSERT_TRUE(ComputeDuplicatePlacement(*box, 3, {100, 25}, {180, 25}, placement));
  EXPECT_EQ(placement.end_index, 2u);
  EXPECT_FLOAT_EQ(placement.offset.x, 180);
  EXPECT_FLOAT_EQ(placement.offset.y, 0);
}

// A turned object: the copy's connection point at its end index still lands on the drop.
TEST_F(DCConnectorRoutingTest, ATurnedObjectsCopyStillEndsOnTheDrop) {
  auto box = AddDrawable(wbsdk::data::kWBObjShape);
  ASSERT_EQ(box->SetWorldTransform({0.8f, 0.6f, -0.6f, 0.8f, 50, 25}), 0u);
  for (uint32_t start_index = 0; start_index < 4; ++start_index) {
    SCOPED_TRACE(start_index);
    tagAnnoPointF drag_start{};
    ASSERT_TRUE(GetObjConnectionPoint(box, start_index, &drag_start.x, &drag_start.y));
    const tagAnnoPointF drop = {drag_start.x + 37, drag_start.y - 91};
    DuplicatePlacement placement;
    ASSERT_TRUE(ComputeDuplicatePlacement(*box, start_index, drag_start, drop, placement));
    const auto& c = placement.outline.corners;
    const tagAnnoPointF sides[] = {{(c[0].x + c[1].x) / 2, (c[0].y + c[1].y) / 2},
                                   {(c[2].x + c[3].x) / 2, (c[2].y + c[3].y) / 2},
                                   {(c[3].x + c[0].x) / 2, (c[3].y + c[0].y) / 2},
                                   {(c[1].x + c[2].x) / 2, (c[1].y + c[2].y) / 2}};
    EXPECT_NEAR(sides[placement.end_index].x, drop.x, kNear);
    EXPECT_NEAR(sides[placement.end_index].y, drop.y, kNear);
  }
}

TEST_F(DCConnectorRoutingTest, OnlyShapesTextsAndNotesWithAnOutlineAreCopied) {
  struct Case {
    const char* what;
    std::shared_ptr<CDCObj> obj;
    bool placed;
    int32_t outline_code;
  };
  const Case cases[] = {
      {"sticky note", AddDrawable(wbsdk::data::kWBObjStickyNote), true, 26},
      {"text", AddDrawable(wbsdk::data::kWBObjText), true, 8},
      {"triangle", AddShapeOfType(3), true, 14},
      {"shape type without outline", AddShapeOfType(1009), false, 0},
      {"shape type -1", AddShapeOfType(0xFFFFFFFFu), false, 0},
      {"line", Wrap(AddLine()), false, 0},
      {"image", AddDrawable(wbsdk::data::kWBObjImage), false, 0},
      {"scribble", AddDrawable(wbsdk::data::kWBObjScribble), false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NE(c.obj, nullptr);
    DuplicatePlacement placement;
    placement.end_index = 9;
    EXPECT_EQ(ComputeDuplicatePlacement(*c.obj, 3, {100, 25}, {180, 25}, placement), c.placed);
    if (c.placed) {
      EXPECT_EQ(placement.outline_code, c.outline_code);
      EXPECT_EQ(placement.end_index, 2u);
    } else {
      EXPECT_EQ(placement.end_index, 9u);
    }
  }
}

TEST_F(DCConnectorRoutingTest, APlacementNeedsASideAndFiniteGeometry) {
  auto box = AddDrawable(wbsdk::data::kWBObjShape);
  struct Case {
    const char* what;
    uint32_t start_index;
    tagAnnoPointF drag_start, drop;
    size_t logged;
  };
  const Case cases[] = {
      {"index 4", 4, {100, 25}, {180, 25}, 0},
      {"index far above", 0xFFFFFFFFu, {100, 25}, {180, 25}, 0},
      {"drop not a number", 3, {100, 25}, {kNaN, 25}, 1},
      {"drag start infinite", 3, {kInf, 25}, {180, 25}, 1},
      {"offset overflows", 3, {-3e38f, 25}, {3e38f, 25}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const size_t before = RoutingLogLines();
    DuplicatePlacement placement;
    placement.end_index = 9;
    EXPECT_FALSE(ComputeDuplicatePlacement(*box, c.start_index, c.drag_start, c.drop, placement));
    EXPECT_EQ(placement.end_index, 9u);
    EXPECT_EQ(placement.offset.x, 0);
    EXPECT_EQ(RoutingLogLines() - before, c.logged);
  }
}

// ---- Routing between drawables ----

TEST_F(DCConnectorRoutingTest, RoutingBetweenDrawablesUsesTheirOutlines) {
  auto a = AddDrawable(wbsdk::data::kWBObjShape, {0, 0, 100, 50});
  auto b = AddDrawable(wbsdk::data::kWBObjShape, {200, 0, 300, 50});
  Points curve = {{100, 25}, {}, {}, {200, 25}};
  RouteConnectorForObjs(a, b, kDCLineCurve, curve);
  ExpectPointsNear(curve, {{100, 25}, {133.3333f, 25}, {166.6667f, 25}, {200, 25}});

  // Without an end object the end's control point runs back along the chord.
  Points dangling = {{100, 25}, {}, {}, {190, 55}};
  RouteConnectorForObjs(a, nullptr, kDCLineCurve, dangling);
  const float third = std::hypot(90.0f, 30.0f) / 3;
  const float ux = 90 / std::hypot(90.0f, 30.0f);
  const float uy = 30 / std::hypot(90.0f, 30.0f);
  ExpectPointsNear(dangling,
                   {{100, 25}, {100 + third, 25}, {190 - third * ux, 55 - third * uy}, {190, 55}});

  // A quarter turn of b about its centre (250, 25) brings its top side to the left: connection
  // point 0 is (225, 25) and the curve arrives from the left, out of b's turned top.
  ASSERT_EQ(b->SetWorldTransform({0, -1, 1, 0, 250, 25}), 0u);
  tagAnnoPointF top{};
  ASSERT_TRUE(GetObjConnectionPoint(b, 0, &top.x, &top.y));
  ExpectPointsNear({top}, {{225, 25}});
  Points turned = {{100, 25}, {}, {}, top};
  RouteConnectorForObjs(a, b, kDCLineCurve, turned);
  ExpectPointsNear(turned, {{100, 25}, {141.6667f, 25}, {183.3333f, 25}, {225, 25}});

  // Elbow between the right side of a and the top of c below and to the right.
  auto c = AddDrawable(wbsdk::data::kWBObjShape, {200, 100, 300, 150});
  Points elbow = {{100, 25}, {250, 100}};
  RouteConnectorForObjs(a, c, kDCLineElbow, elbow);
  ExpectPointsNear(elbow, {{100, 25}, {250, 25}, {250, 100}});

  Points straight = {{100, 25}, {150, 90}, {250, 100}};
  RouteConnectorForObjs(a, c, kDCLineStraight, straight);
  ExpectPointsNear(straight, {{100, 25}, {150, 90}, {250, 100}});
  EXPECT_EQ(RoutingLogLines(), 0u);
}

// ---- Geometry that is not finite ----

// Ends and outlines come from peers: anything not finite, or a chord or centre that overflows,
// leaves the whole list as it was and says why; no control point or corner that is not finite
// is ever written.
TEST_F(DCConnectorRoutingTest, GeometryThatIsNotFiniteLeavesThePointsAlone) {
  const ObjOutline good = Box(0, 0, 100, 50);
  ObjOutline nan_corner = good;
  nan_corner.corners[2].x = kNaN;
  ObjOutline inf_corner = good;
  inf_corner.corners[0].y = -kInf;
  const ObjOutline huge = Box(3e38f, 3e38f, 3.4e38f, 3.4e38f);
  struct Case {
    const char* what;
    const ObjOutline* start;
    const ObjOutline* end;
    tagAnnoPointF p0, p3;
  };
  const Case cases[] = {
      {"start outline NaN", &nan_corner, nullptr, {100, 25}, {190, 25}},
      {"end outline infinite", nullptr, &inf_corner, {0, 25}, {100, 25}},
      {"first point NaN", &good, nullptr, {kNaN, 25}, {190, 25}},
      {"last point infinite", nullptr, nullptr, {0, 0}, {kInf, 0}},
      {"chord overflows", nullptr, nullptr, {-3e38f, 0}, {3e38f, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (uint32_t line_type : {kDCLineCurve, kDCLineElbow}) {
      SCOPED_TRACE(line_type);
      const size_t before = RoutingLogLines();
      const Points original = {c.p0, {-7, -7}, {-7, -7}, c.p3};
      Points points = original;
      RouteConnector(c.start, c.end, line_type, points);
      EXPECT_TRUE(SameBits(points, original)) << Describe(points);
      EXPECT_EQ(RoutingLogLines() - before, 1u);
    }
    Points controls = {c.p0, {-7, -7}, {-7, -7}, c.p3};
    ComputeConnectorControls(c.start, c.end, controls);
    EXPECT_EQ(controls[1].x, -7);
    EXPECT_EQ(controls[2].y, -7);
  }
  // Finite, but the way out of an outline at the end of the float range overflows: the curve
  // writes no control point (the elbow only needs its direction and routes as usual).
  const Points original = {{-3e38f, 0}, {-7, -7}, {-7, -7}, {0, 0}};
  Points points = original;
  const size_t before = RoutingLogLines();
  RouteConnector(&huge, nullptr, kDCLineCurve, points);
  EXPECT_TRUE(SameBits(points, original)) << Describe(points);
  EXPECT_EQ(RoutingLogLines() - before, 1u);
}

// Inner points are outputs: a connector whose stored inner points are broken is routed afresh
// from its sound ends.
TEST_F(DCConnectorRoutingTest, BrokenInnerPointsAreReplaced) {
  Points curve = {{0, 0}, {kNaN, kNaN}, {kInf, 0}, {90, 30}};
  RouteConnector(nullptr, nullptr, kDCLineCurve, curve);
  ExpectPointsNear(curve, {{0, 0}, {30, 0}, {60, 30}, {90, 30}});
  Points elbow = {{0, 0}, {kNaN, 1}, {100, 40}};
  RouteConnector(nullptr, nullptr, kDCLineElbow, elbow);
  ExpectPointsNear(elbow, {{0, 0}, {0, 20}, {100, 20}, {100, 40}});
  EXPECT_EQ(RoutingLogLines(), 0u);
}

}  // namespace
