// Shapes: the shape type, the text face and the hit tests along the outline of each kind.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/wbsdk/data/wb_obj_test_support.h"
#include "wbsdk/src/data/wb_obj_shape.h"

namespace wbsdk::data::test {
namespace {

class WBObjShapeTest : public WBObjTest {
 protected:
  // A shape of the type centred on the origin, its box w × h.
  std::shared_ptr<CWBObjShape> Shape(std::optional<uint32_t> type, float w = 100, float h = 100) {
    auto shape = Make<CWBObjShape>(next_id_++, kWBIdentity, std::pair{w, h});
    if (type) {
      EXPECT_EQ(shape->SetShapeType(*type), 0);
    }
    return shape;
  }
  uint64_t next_id_ = 21;
};

TEST_F(WBObjShapeTest, TypesWithoutAnOutlineAreStoredAndNeverHit) {
  auto none = Shape(std::nullopt);
  uint32_t type = 5;
  EXPECT_EQ(none->GetShapeType(type), 6);
  EXPECT_EQ(type, 5u);
  EXPECT_FALSE(none->HitTestPoint({0, 0}, 2));
  EXPECT_FALSE(none->HitTestSegment({-10, 0}, {10, 0}));
  for (uint32_t code : {42u, 1009u}) {
    auto shape = Shape(code);
    EXPECT_EQ(shape->GetShapeType(type), 0);
    EXPECT_EQ(type, code);
    EXPECT_FALSE(shape->HitTestPoint({0, 0}, 2)) << code;
    EXPECT_FALSE(shape->HitTestPointInArea({0, 0}, 2)) << code;
    EXPECT_FALSE(shape->HitTestSegment({-10, 0}, {10, 0})) << code;
  }
}

TEST_F(WBObjShapeTest, SettingTheTypeTwiceFiresTwoUpdates) {
  auto shape = Shape(std::nullopt);
  doc_->events.clear();
  shape->SetShapeType(1);
  shape->SetShapeType(1);
  EXPECT_EQ(DocEvents().size(), 2u);
  EXPECT_EQ(shape->ReservedOp(), 5u);
}

TEST_F(WBObjShapeTest, TheTextFaceIsTheSameThroughBothInterfaces) {
  auto shape = Shape(1);
  IWBObjShape& face = *shape;
  IWBObjText& text_face = *shape;
  EXPECT_EQ(face.SetText("one"), 0u);
  std::string text;
  EXPECT_EQ(text_face.GetText(text), 0u);
  EXPECT_EQ(text, "one");
  text_face.SetText("two");
  face.GetText(text);
  EXPECT_EQ(text, "two");
  EXPECT_EQ(shape->QueryShape().get(), &face);
  EXPECT_EQ(shape->QueryText().get(), &text_face);
  EXPECT_FALSE(shape->QueryLine());
}

TEST_F(WBObjShapeTest, AQueryOnAShapeThatNoSharedReferenceHoldsIsEmpty) {
  CWBObjShape loose;
  EXPECT_FALSE(loose.QueryShape());
  EXPECT_FALSE(loose.QueryText());
  EXPECT_FALSE(loose.QueryObj());
}

TEST_F(WBObjShapeTest, WhileCapturedTheBoxDecides) {
  auto diamond = Shape(4);
  diamond->SetLocalRect({-50, -50, 50, 50});
  EXPECT_FALSE(diamond->HitTestPoint({45, 45}, 0));
  diamond->SetTransformState(3);
  EXPECT_TRUE(diamond->HitTestPoint({45, 45}, 0));
  diamond->SetTransformState(0);
  EXPECT_FALSE(diamond->HitTestPoint({45, 45}, 0));
}

// A point at distance d outside the diamond's lower right edge, on its normal through the edge's
// middle (25, 25).
WBObjPoint BesideDiamondEdge(float d) {
  const float step = d / std::sqrt(2.0f);
  return {25 + step, 25 + step};
}

TEST_F(WBObjShapeTest, TheLineWidthWidensTheTolerance) {
  struct Case {
    std::optional<uint32_t> width;
    float caller;
    float point_t;    // the point test's tolerance
    float segment_t;  // the segment test's
  };
  const Case cases[] = {{7, 2, 8, 6}, {std::nullopt, 2, 2, 0}};
  for (const Case& c : cases) {
    auto diamond = Shape(4);
    if (c.width) diamond->SetAttr23(*c.width, 0, 0, 0, 0, 0);
    diamond->SetFillColor(0xFF0000FF);
    EXPECT_TRUE(diamond->HitTestPoint(BesideDiamondEdge(c.point_t - 0.2f), c.caller));
    EXPECT_FALSE(diamond->HitTestPoint(BesideDiamondEdge(c.point_t + 0.4f), c.caller));
    const WBObjPoint corner{49, 49};  // inside the box, far from the diamond
    if (c.segment_t > 0) {
      EXPECT_TRUE(diamond->HitTestSegment(BesideDiamondEdge(c.segment_t - 0.2f), corner));
    }
    EXPECT_FALSE(diamond->HitTestSegment(BesideDiamondEdge(c.segment_t + 0.4f), corner));
  }
}

TEST_F(WBObjShapeTest, ASegmentInsideAnUnfilledRectangleMissesAndHitsOnceFilled) {
  auto rect = Shape(1);
  EXPECT_TRUE(rect->HitTestPoint({0, 0}, 0));
  EXPECT_FALSE(rect->HitTestSegment({-10, -10}, {10, 10}));
  EXPECT_TRUE(rect->HitTestSegment({0, 0}, {80, 0}));  // one end outside
  rect->SetFillColor(0x00000000);
  EXPECT_FALSE(rect->HitTestSegment({-10, -10}, {10, 10}));
  rect->SetFillColor(0x00000001);
  EXPECT_TRUE(rect->HitTestSegment({-10, -10}, {10, 10}));
  // Only the ends are tested: a segment across, both ends outside, misses a filled rectangle.
  EXPECT_FALSE(rect->HitTestSegment({-80, 0}, {80, 0}));
}

TEST_F(WBObjShapeTest, StampsAreHitOnTheirEdgeOnly) {
  for (uint32_t code : {5u, 6u, 10u}) {
    auto stamp = Shape(code);
    EXPECT_FALSE(stamp->HitTestPoint({0, 0}, 2)) << code;
    EXPECT_TRUE(stamp->HitTestPoint({49, 0}, 2)) << code;
    EXPECT_TRUE(stamp->HitTestSegment({0, 0}, {80, 80})) << code;
  }
}

TEST_F(WBObjShapeTest, TemplatesDecideByTheirOutline) {
  auto equals = Shape(3004);
  EXPECT_FALSE(equals->HitTestPoint({0, 0}, 0));    // between the bars
  EXPECT_TRUE(equals->HitTestPoint({0, -40}, 0));   // in the upper bar
  EXPECT_TRUE(equals->HitTestPoint({0, 40}, 0));    // in the lower bar

  auto rounded = Shape(2, 90, 60);
  rounded->SetAttr23(0, 0, 0, 0, 0, 0);  // an allowance of 3
  EXPECT_TRUE(rounded->HitTestPoint({-43.52f, -28.52f}, 0));
  EXPECT_FALSE(rounded->HitTestPoint({-44.9f, -29.9f}, 0));
}

TEST_F(WBObjShapeTest, TheEllipseBandCountsWholeUnits) {
  auto ellipse = Shape(3, 100, 40);
  EXPECT_TRUE(ellipse->HitTestPoint({50.9f, 0}, 1.5f));
  EXPECT_FALSE(ellipse->HitTestPoint({51.2f, 0}, 1.5f));
  EXPECT_TRUE(ellipse->HitTestPoint({0, 0}, 0));
  EXPECT_FALSE(ellipse->HitTestPoint({45, 18}, 0));  // in the box's corner
}

TEST_F(WBObjShapeTest, AnEllipseFollowsItsTurnAndAFlatOneHasNoAngle) {
  auto turned = Shape(3, 100, 40);
  turned->SetTransform({0, 1, -1, 0, 0, 0});
  EXPECT_TRUE(turned->HitTestPoint({0, 45}, 0));
  EXPECT_FALSE(turned->HitTestPoint({45, 0}, 0));
  EXPECT_FALSE(turned->HitTestPoint({15, 40}, 0));

  // A first row of zeros flattens the box to the segment x = 0; without an angle (not a NaN from
  // 0 / 0) the ellipse is that segment.
  auto flat = Make<CWBObjShape>(next_id_++, WBMatrix{0, 0, 0, 1, 0, 0}, std::pair{100.f, 40.f});
  flat->SetShapeType(3);
  EXPECT_TRUE(flat->HitTestPoint({0, 10}, 0));
  EXPECT_FALSE(flat->HitTestPoint({0, 30}, 0));
}

}  // namespace
}  // namespace wbsdk::data::test
