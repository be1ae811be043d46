// The selection marks of a drawable: which handle lies under a point, and what the frame, the
// connection points, the rotate handle and the pending frame put on a target.
#include <cstdint>
#include <optional>
#include <vector>

#include "tests/whiteboard/objs/dc_obj_marks_fixture.h"
#include "tests/whiteboard/objs/dc_obj_test_support.h"

namespace dc_obj_test {
namespace {

constexpr tagAnnoPoint kUntouched{-999, -999};

struct HitCase {
  int32_t x;
  int32_t y;
  uint32_t code;
  std::optional<tagAnnoPoint> anchor;  // none: the anchor stays untouched
};

class DCObjDecorationsTest : public DCObjCanvasTest {
 protected:
  // Runs the cases against the drawable, each with a fresh anchor.
  static void ExpectHits(const CDCObj& obj, const std::vector<HitCase>& cases, bool outside) {
    for (const HitCase& c : cases) {
      tagAnnoPoint anchor = kUntouched;
      EXPECT_EQ(obj.HitTestHandle({c.x, c.y}, &anchor, outside), c.code)
          << "(" << c.x << ", " << c.y << ")";
      const tagAnnoPoint expected = c.anchor.value_or(kUntouched);
      EXPECT_EQ(anchor.x, expected.x) << "(" << c.x << ", " << c.y << ")";
      EXPECT_EQ(anchor.y, expected.y) << "(" << c.x << ", " << c.y << ")";
    }
  }
};

// ---- Hit test ----------------------------------------------------------------------------------

// S's padded outline runs (47, 67) to (153, 133); the connection points sit 20 outside its edge
// middles, the rotate handle 20 below its bottom-left corner.
TEST_F(DCObjDecorationsTest, HitTestFindsEveryMarkOfTheSelectedShape) {
  auto s = Wrap(AddS());
  ExpectHits(*s,
             {
                 {100, 47, kDCHandleConnectTop, std::nullopt},
                 {100, 41, kDCHandleConnectTop, std::nullopt},  // the zone's half size is 6
                 {100, 40, kDCHandleNone, std::nullopt},
                 {27, 100, kDCHandleConnectLeft, std::nullopt},
                 {173, 100, kDCHandleConnectRight, std::nullopt},
                 {100, 153, kDCHandleConnectBottom, std::nullopt},
                 {47, 153, kDCHandleRotate, tagAnnoPoint{100, 100}},
                 {47, 67, kDCHandleTopLeft, tagAnnoPoint{150, 130}},
                 {100, 67, kDCHandleTop, tagAnnoPoint{100, 130}},
                 {153, 67, kDCHandleTopRight, tagAnnoPoint{50, 130}},
                 {153, 100, kDCHandleRight, tagAnnoPoint{50, 100}},
                 {153, 133, kDCHandleBottomRight, tagAnnoPoint{50, 70}},
                 {100, 133, kDCHandleBottom, tagAnnoPoint{100, 70}},
                 {47, 133, kDCHandleBottomLeft, tagAnnoPoint{150, 70}},
                 {47, 100, kDCHandleLeft, tagAnnoPoint{150, 100}},
                 {100, 100, kDCHandleBody, std::nullopt},
                 {160, 140, kDCHandleBody, std::nullopt},  // outside, but within twice 5 of the box
                 {165, 100, kDCHandleNone, std::nullopt},
                 // The body's box (37, 57)-(163, 143) holds its left and top edges only.
                 {37, 57, kDCHandleBody, std::nullopt},
                 {162, 142, kDCHandleBody, std::nullopt},
                 {163, 100, kDCHandleNone, std::nullopt},
                 {100, 143, kDCHandleNone, std::nullopt},
             },
             true);
}

// Looking for a connection point under a dragged connector end: the zones lie 3 inside the edge
// middles and are 12 wide each way.
TEST_F(DCObjDecorationsTest, ConnectionZonesMoveInsideWhenNotOutside) {
  auto s = Wrap(AddS());
  ExpectHits(*s,
             {
                 {100, 70, kDCHandleConnectTop, std::nullopt},
                 {100, 58, kDCHandleConnectTop, std::nullopt},
                 {50, 100, kDCHandleConnectLeft, std::nullopt},
                 {150, 100, kDCHandleConnectRight, std::nullopt},
                 {100, 130, kDCHandleConnectBottom, std::nullopt},
             },
             false);
  ExpectHits(*s, {{100, 70, kDCHandleTop, tagAnnoPoint{100, 130}}}, true);
}

TEST_F(DCObjDecorationsTest, ANoteHasNoEdgeHandlesAndNoRotateHandle) {
  auto note = Wrap(AddS(7));
  ExpectHits(*note,
             {
                 {100, 67, kDCHandleBody, std::nullopt},
                 {153, 100, kDCHandleBody, std::nullopt},
                 {100, 133, kDCHandleBody, std::nullopt},
                 {47, 100, kDCHandleBody, std::nullopt},
                 {47, 153, kDCHandleNone, std::nullopt},
                 {47, 67, kDCHandleTopLeft, tagAnnoPoint{150, 130}},
                 {153, 133, kDCHandleBottomRight, tagAnnoPoint{50, 70}},
             },
             true);
}

// A picture cannot be resized handle by handle, nor turned.
TEST_F(DCObjDecorationsTest, AFallbackDrawnObjectHasNoResizeOrRotateHandles) {
  auto obj = AddS();
  MakeFallback(obj);
  auto s = Wrap(obj);
  ExpectHits(*s,
             {
                 {47, 67, kDCHandleBody, std::nullopt},
                 {100, 67, kDCHandleBody, std::nullopt},
                 {153, 133, kDCHandleBody, std::nullopt},
                 {47, 153, kDCHandleNone, std::nullopt},
                 {100, 47, kDCHandleConnectTop, std::nullopt},
             },
             true);
}

// Turned a quarter: the selection outline runs (133, 47) (133, 153) (67, 153) (67, 47), and the
// zones turn with it.
TEST_F(DCObjDecorationsTest, HitTestOfAQuarterTurnedShape) {
  auto obj = AddS();
  obj->SetWorldTransform({0, 1, -1, 0, 100, 100});
  auto s = Wrap(obj);
  ExpectHits(*s,
             {
                 {153, 100, kDCHandleConnectTop, std::nullopt},
                 {47, 47, kDCHandleRotate, tagAnnoPoint{100, 100}},
                 {133, 47, kDCHandleTopLeft, tagAnnoPoint{70, 150}},
             },
             true);
}

TEST_F(DCObjDecorationsTest, NothingIsHitWithoutADataObject) {
  PlainDCObj empty(nullptr);
  tagAnnoPoint anchor = kUntouched;
  for (const tagAnnoPoint pt : {tagAnnoPoint{0, 0}, tagAnnoPoint{3, 3}, tagAnnoPoint{0, 20}}) {
    EXPECT_EQ(empty.HitTestHandle(pt, &anchor, true), kDCHandleNone);
  }
  EXPECT_EQ(anchor, kUntouched);
}

TEST_F(DCObjDecorationsTest, ANullAnchorIsNotWritten) {
  auto s = Wrap(AddS());
  EXPECT_EQ(s->HitTestHandle({47, 67}, nullptr, true), kDCHandleTopLeft);
  EXPECT_EQ(s->HitTestHandle({47, 153}, nullptr, true), kDCHandleRotate);
}

// ---- Drawing -----------------------------------------------------------------------------------

// Half-alpha blue, premultiplied, in memory order.
const Pixel kHalfBlue{0x77, 0x39, 0x07, 0x80};

TEST_F(DCObjDecorationsTest, AnUnselectedShapeGetsItsConnectionPointsButNoFrame) {
  auto obj = AddS();
  obj->SetAttr23(2, 0x00000000, 0, 0, 0, 0);  // S itself draws nothing: only marks show
  auto s = Wrap(obj);
  CAnnoLayerDrawSession session(&dc_);
  s->DrawWithDecorations(session, true, nullptr);
  for (const auto& [x, y] : std::vector<std::pair<int, int>>{{100, 47}, {100, 153}, {27, 100},
                                                               {173, 100}}) {
    EXPECT_TRUE(Near(At(x, y), kHalfBlue, 3)) << x << ", " << y;
  }
  EXPECT_EQ(At(104, 47), kClear);  // the disc's radius is 4
  // No frame or handle along the padded outline.
  EXPECT_EQ(MaxAlphaIn(40, 60, 160, 140), 0);
  // Without a hovered point no disc is drawn at full alpha.
  EXPECT_LE(MaxAlphaIn(90, 37, 110, 57), 0x81);
  EXPECT_LE(MaxAlphaIn(90, 143, 110, 163), 0x81);
  EXPECT_LE(MaxAlphaIn(17, 90, 37, 110), 0x81);
  EXPECT_LE(MaxAlphaIn(163, 90, 183, 110), 0x81);
}

TEST_F(DCObjDecorationsTest, TheHoveredConnectionPointIsLargerAndOpaque) {
  auto s = Wrap(AddS());
  CAnnoLayerDrawSession session(&dc_);
  const uint32_t top = 0;
  s->DrawWithDecorations(session, true, &top);
  EXPECT_TRUE(Near(At(104, 47), kOpaqueBlue, 3));
  EXPECT_TRUE(Near(At(100, 153), kHalfBlue, 3));
  EXPECT_EQ(At(106, 153), kClear);
}

TEST_F(DCObjDecorationsTest, ASelectedShapeGetsItsFrameAndHandles) {
  auto obj = AddS();
  Select(obj);
  auto s = Wrap(obj);
  CAnnoLayerDrawSession session(&dc_);
  s->DrawWithDecorations(session, true, nullptr);
  const std::vector<std::pair<int, int>> handles{{47, 67},   {100, 67}, {153, 67}, {153, 100},
                                                 {153, 133}, {100, 133}, {47, 133}, {47, 100}};
  for (const auto& [x, y] : handles) {
    EXPECT_TRUE(ColourNear(x, y, kOpaqueBlue, 5)) << x << ", " << y;
    EXPECT_TRUE(ColourNear(x, y, kOpaqueWhite)) << x << ", " << y;
  }
  // The top edge's handle is wider across the edge than the frame's bar: white 2 above it.
  EXPECT_TRUE(Near(At(100, 65), kOpaqueWhite));
  EXPECT_EQ(At(100, 100), kClear);
}

TEST_F(DCObjDecorationsTest, ANoteShowsOnlyItsCornerHandles) {
  auto obj = AddS(7);
  Select(obj);
  auto note = Wrap(obj);
  CAnnoLayerDrawSession session(&dc_);
  note->DrawSelectionOutline(session, note->GetPaddedOutline());
  EXPECT_TRUE(ColourNear(47, 67, kOpaqueWhite));
  // Only the frame's bar at the top edge's middle: blue where a handle would be white.
  EXPECT_TRUE(Near(At(100, 65), kOpaqueBlue));
}

TEST_F(DCObjDecorationsTest, TheRotateHandleInksOnlyAroundItsPlace) {
  auto s = Wrap(AddS());
  CAnnoLayerDrawSession session(&dc_);
  EXPECT_EQ(s->DrawRotateHandle(session, s->GetPaddedOutline(), false), 0u);
  EXPECT_GT(MaxAlphaIn(37, 143, 57, 163), 0);
  EXPECT_EQ(TouchedOutside(37, 143, 57, 163), 0);
}

// Hot, the handle is drawn at full alpha with a radius of 7 and heads of 3: still within 10 of
// its place (47, 153) plus the line's width.
TEST_F(DCObjDecorationsTest, AHotRotateHandleIsOpaqueAndLarger) {
  auto s = Wrap(AddS());
  CAnnoLayerDrawSession session(&dc_);
  EXPECT_EQ(s->DrawRotateHandle(session, s->GetPaddedOutline(), false), 0u);
  EXPECT_LT(MaxAlpha(), 250);  // half alpha, where strokes overlap three quarters
  const uint32_t black = 0;
  ASSERT_EQ(dc_.Clear(&black, 0.0f), 0u);
  EXPECT_EQ(s->DrawRotateHandle(session, s->GetPaddedOutline(), true), 0u);
  EXPECT_GE(MaxAlphaIn(35, 144, 56, 164), 250);
  EXPECT_EQ(TouchedOutside(34, 143, 57, 165), 0);  // with the heads' mitred tips
  EXPECT_GT(MaxAlphaIn(35, 144, 38, 164), 0);  // its left head reaches (37, 149)
}

// The picker's marks alone take the hot rotate handle as it is given.
TEST_F(DCObjDecorationsTest, TheMarksAloneDrawTheRotateHandleHotWhenAsked) {
  auto s = Wrap(AddS());
  CAnnoLayerDrawSession session(&dc_);
  EXPECT_EQ(s->DrawInteractive(session, true, nullptr, true), 0u);
  EXPECT_GE(MaxAlphaIn(35, 144, 56, 164), 250);
  EXPECT_LE(MaxAlphaIn(90, 37, 110, 57), 0x81);  // the connection points stay at half alpha
}

TEST_F(DCObjDecorationsTest, WhatHasNothingToDrawAnswersZero) {
  auto note = Wrap(AddS(7));
  auto scribble = Wrap(AddObj(6, kShapeS));
  auto s = Wrap(AddS());  // not selected
  CAnnoLayerDrawSession session(&dc_);
  EXPECT_EQ(note->DrawRotateHandle(session, note->GetPaddedOutline(), false), 0u);
  EXPECT_EQ(scribble->DrawConnectionPoints(session, scribble->GetPaddedOutline(), true, nullptr),
            0u);
  EXPECT_EQ(s->DrawSelectionOutline(session, s->GetPaddedOutline()), 0u);
  EXPECT_EQ(MaxAlpha(), 0);
}

TEST_F(DCObjDecorationsTest, DrawingNeedsADeviceContextAndADataObject) {
  auto s = Wrap(AddS());
  CAnnoLayerDrawSession no_context(static_cast<CAnnoDeviceContext*>(nullptr));
  EXPECT_EQ(s->DrawConnectionPoints(no_context, s->GetPaddedOutline(), true, nullptr), 1u);
  EXPECT_EQ(s->DrawRotateHandle(no_context, s->GetPaddedOutline(), false), 1u);

  PlainDCObj empty(nullptr);
  CAnnoLayerDrawSession session(&dc_);
  EXPECT_EQ(empty.DrawWithDecorations(session, true, nullptr), 1u);
  EXPECT_EQ(empty.DrawInteractive(session, true, nullptr, false), 1u);
  EXPECT_EQ(empty.DrawSelectionOutline(session, s->GetPaddedOutline()), 0u);
  // An outline without its four corners draws nothing.
  EXPECT_EQ(s->DrawConnectionPoints(session, CDCObjOutline{}, true, nullptr), 1u);
  EXPECT_EQ(MaxAlpha(), 0);
}

TEST_F(DCObjDecorationsTest, TheMarksAloneLeaveTheTransformAsItWas) {
  auto obj = AddS();
  Select(obj);
  auto s = Wrap(obj);
  CAnnoLayerDrawSession session(&dc_);
  EXPECT_EQ(s->DrawInteractive(session, true, nullptr, true), 0u);
  CAnnoTransform after;
  ASSERT_EQ(dc_.GetTransform(after), 0u);
  const tagAnnoTransform m = after.Matrix();
  EXPECT_EQ(m.a, 1);
  EXPECT_EQ(m.d, -1);
  EXPECT_EQ(m.ty, kSide);
  EXPECT_TRUE(ColourNear(100, 67, kOpaqueBlue));
}

// While a gesture moves S: the object without its marks, and a thin frame on its padded outline.
TEST_F(DCObjDecorationsTest, APendingShapeGetsTheThinFrameAndNoHandles) {
  auto obj = AddS();
  obj->SetAttr23(2, 0x00000000, 0, 0, 0, 0);  // S itself draws nothing: only marks show
  Select(obj);
  auto s = Wrap(obj);
  ASSERT_EQ(s->BeginLocalTransform(), 0u);
  ASSERT_TRUE(s->IsTransformPending());
  CAnnoLayerDrawSession session(&dc_);
  s->DrawInteractive(session, false, nullptr, false);
  EXPECT_GT(MaxAlphaIn(46, 90, 47, 110), 0);  // the frame's left side at x = 47
  EXPECT_LE(MaxAlpha(), 103);                 // alpha 0.4 at most: no handle, no disc
  EXPECT_EQ(At(100, 47), kClear);
}

}  // namespace
}  // namespace dc_obj_test
