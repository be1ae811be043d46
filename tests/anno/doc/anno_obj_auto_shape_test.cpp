// Tests of the auto-shape and stamp objects: the shape section against hand-written bytes and a
// round trip for every kind, the factory, rectangles and handle masks, the point and rectangle
// tests of each family, received sections that are refused, drawing compared with drawing the
// shape code directly, and the text of a shape's frame: where it is drawn and the measured
// rectangle that the redraw rectangle takes.
#include "anno/doc/anno_obj_auto_shape.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "anno/doc/anno_obj_factory.h"
#include "anno/tools/anno_auto_shape_draw.h"
#include "engine/anno_buf.h"
#include "engine/anno_ref_ptr.h"
#include "port/test/port_test.h"
#include "anno/doc/anno_pdu_data.h"
#include "render/anno_layer_draw_session.h"
#include "tests/anno/doc/anno_obj_test_support.h"
#include "tests/anno/doc/anno_received_obj_support.h"
#include "tests/anno/doc/anno_stroke_canvas_fixture.h"
#include "tests/anno/view/anno_pdu_test_support.h"
#include "tests/render/ink_test_support.h"

namespace {

using anno_test::Bytes;
using anno_test::Concat;
using anno_test::MakeFill;
using anno_test::MakeLine;
using anno_test::Serialized;
using anno_test::StreamOf;

using Family = CAnnoObjAutoShape::HitFamily;

constexpr uint32_t kId = 0x00040005;

std::string Show(const tagAnnoRect& r) {
  return "{" + std::to_string(r.left) + "," + std::to_string(r.top) + "," +
         std::to_string(r.right) + "," + std::to_string(r.bottom) + "}";
}

// A shape made through the factory, as tools and received PDUs make them.
CAnnoRefPtr<CAnnoObjAutoShape> NewShape(AnnoObjKind kind) {
  CAnnoRefPtr<CAnnoObj> object = CreateAnnoObjByKind(static_cast<int32_t>(kind));
  return CAnnoRefPtr<CAnnoObjAutoShape>::AddRef(dynamic_cast<CAnnoObjAutoShape*>(object.Get()));
}

// A shape over rect as a tool hands it over, with the given formats (null for none).
CAnnoRefPtr<CAnnoObjAutoShape> ShapeOf(AnnoObjKind kind, const tagAnnoRect& rect,
                                       CAnnoLineFormat* line = nullptr,
                                       CAnnoFillFormat* fill = nullptr) {
  return anno_test::Placed(NewShape(kind), rect, line, fill);
}

// A solid colour line of the given width.
CAnnoRefPtr<CAnnoLineFormat> SolidLine(uint32_t width, uint32_t rgb = 0x0000FF) {
  auto line = MakeLine(width, rgb, 1.0f);
  line->MutableRecord().color_line.dash_style = 0;
  return line;
}

// A line format of kind 0: present, but draws nothing and widens nothing.
CAnnoRefPtr<CAnnoLineFormat> NoLine() {
  auto line = MakeLine(9, 0x0000FF, 1.0f);
  line->MutableRecord().kind = kAnnoLineKindNone;
  return line;
}

CAnnoRefPtr<CAnnoFillFormat> NoFill() { return MakeAnnoRef<CAnnoFillFormat>(); }

// ---- The shape section ------------------------------------------------------------------------

// A rectangle with no formats: the 18-byte object section, then the 22-byte shape section.
const Bytes kRectangleBytes = {
    0x12, 0x00, 0x12, 0x00, 0x00, 0x00,  // object section: header 18, section 18
    0x0C, 0x00, 0x00, 0x00,              // kind 12
    0x00, 0x00, 0x00, 0x00,              // no formats
    0x05, 0x00, 0x04, 0x00,              // id 0x00040005
    0x16, 0x00, 0x16, 0x00, 0x00, 0x00,  // shape section: header 22, section 22
    0x0A, 0x00, 0x00, 0x00,              // x0 10
    0x14, 0x00, 0x00, 0x00,              // y0 20
    0x6E, 0x00, 0x00, 0x00,              // x1 110
    0x46, 0x00, 0x00, 0x00,              // y1 70
};

// A line drawn right to left and upward: its tail (100, 60), its tip (-5, 10).
const Bytes kLineBytes = {
    0x12, 0x00, 0x12, 0x00, 0x00, 0x00, 0x09, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x05, 0x00, 0x04, 0x00,              // object section of kind 9
    0x16, 0x00, 0x16, 0x00, 0x00, 0x00,  // shape section
    0x64, 0x00, 0x00, 0x00,              // x0 100
    0x3C, 0x00, 0x00, 0x00,              // y0 60
    0xFB, 0xFF, 0xFF, 0xFF,              // x1 -5
    0x0A, 0x00, 0x00, 0x00,              // y1 10
};

TEST(ShapeObjSection, WritesTheShapeSectionAfterTheObjectSection) {
  auto rectangle = ShapeOf(AnnoObjKind::kAutoRectangle, {10, 20, 110, 70});
  rectangle->SetObjId(kId);
  EXPECT_EQ(Serialized(*rectangle), kRectangleBytes);

  auto line = ShapeOf(AnnoObjKind::kAutoLine, {100, 60, -5, 10});
  line->SetObjId(kId);
  EXPECT_EQ(Serialized(*line), kLineBytes);
}

TEST(ShapeObjSection, ReadsTheCornersInTheirOrder) {
  auto line = NewShape(AnnoObjKind::kAutoLine);
  CAnnoBuf stream = StreamOf(kLineBytes);
  ASSERT_EQ(line->Deserialize(stream), 0u);
  EXPECT_EQ(stream.Position(), kLineBytes.size());
  EXPECT_EQ(line->GetObjId(), kId);
  EXPECT_TRUE(RectsEqual(line->ShapeRect().rect, {100, 60, -5, 10}));
  EXPECT_TRUE(RectsEqual(line->DisplayRect(), {100, 60, -5, 10}));
  EXPECT_TRUE(RectsEqual(line->GetLocalBounds(), {-5, 10, 100, 60}))
      << Show(line->GetLocalBounds());
  EXPECT_TRUE(RectsEqual(line->GetSelectionRect(), {-5, 10, 100, 60}));
}

TEST(ShapeObjSection, ANewerPeersLongerSectionIsSkippedAndAnOlderPeersShorterOneReadsZero) {
  // Header 26 with four bytes the reader does not know, and 2 trailing bytes in a section of 28.
  const Bytes longer = Concat({Bytes(kRectangleBytes.begin(), kRectangleBytes.begin() + 18),
                               {0x1A, 0x00, 0x1C, 0x00, 0x00, 0x00, 0x0A, 0x00, 0x00, 0x00, 0x14,
                                0x00, 0x00, 0x00, 0x6E, 0x00, 0x00, 0x00, 0x46, 0x00, 0x00, 0x00,
                                0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF},
                               {0x99}});
  auto read = NewShape(AnnoObjKind::kAutoRectangle);
  CAnnoBuf stream = StreamOf(longer);
  ASSERT_EQ(read->Deserialize(stream), 0u);
  EXPECT_EQ(stream.Position(), longer.size() - 1);  // the next record's byte is left
  EXPECT_TRUE(RectsEqual(read->ShapeRect().rect, {10, 20, 110, 70}));
  EXPECT_EQ(read->ShapeRect().header_length, 26);
  EXPECT_EQ(read->ShapeRect().section_length, 28u);

  // Header and section 14: only the first corner was written; the second reads as 0.
  const Bytes shorter = Concat({Bytes(kRectangleBytes.begin(), kRectangleBytes.begin() + 18),
                                {0x0E, 0x00, 0x0E, 0x00, 0x00, 0x00, 0x0A, 0x00, 0x00, 0x00, 0x14,
                                 0x00, 0x00, 0x00}});
  auto old = NewShape(AnnoObjKind::kAutoRectangle);
  CAnnoBuf old_stream = StreamOf(shorter);
  ASSERT_EQ(old->Deserialize(old_stream), 0u);
  EXPECT_TRUE(RectsEqual(old->ShapeRect().rect, {10, 20, 0, 0}));
}

TEST(ShapeObjSection, EveryKindRoundTripsWithItsFormatsAndTransform) {
  const AnnoObjKind kinds[] = {
      AnnoObjKind::kAutoLine,       AnnoObjKind::kAutoArrow1,     AnnoObjKind::kAutoArrow2,
      AnnoObjKind::kAutoRectangle,  AnnoObjKind::kAutoRoundedRectangle,
      AnnoObjKind::kAutoEllipse,    AnnoObjKind::kAutoDoubleArrow, AnnoObjKind::kAutoDiamond,
      AnnoObjKind::kStamp1,         AnnoObjKind::kStamp2,         AnnoObjKind::kStamp3,
      AnnoObjKind::kStamp4,         AnnoObjKind::kStamp5,         AnnoObjKind::kStamp6,
      AnnoObjKind::kAutoTriangle,
  };
  for (const AnnoObjKind kind : kinds) {
    SCOPED_TRACE(static_cast<int>(kind));
    auto shape = ShapeOf(kind, {300, 40, 120, 200}, SolidLine(3).Get(),
                         MakeFill(0x00FF00, 0.5f).Get());
    ASSERT_TRUE(shape);
    shape->SetObjId(kId);
    shape->SetTransform(MakeAnnoRef<CAnnoTransform>(tagAnnoTransform{2, 0, 0, 2, 5, -7}).Get());
    const Bytes written = Serialized(*shape);
    // The object section carries transform, line and fill; the shape section is the last 22.
    ASSERT_GT(written.size(), 22u);
    EXPECT_EQ(written[written.size() - 22], 22);

    CAnnoBuf stream = StreamOf(written);
    auto read = NewShape(kind);
    ASSERT_EQ(read->Deserialize(stream), 0u);
    EXPECT_EQ(stream.Position(), written.size());
    EXPECT_EQ(read->Kind(), kind);
    EXPECT_EQ(Serialized(*read), written);
    EXPECT_TRUE(RectsEqual(read->DisplayRect(), {605, 73, 245, 393})) << Show(read->DisplayRect());
    EXPECT_TRUE(RectsEqual(read->GetSelectionRect(), shape->GetSelectionRect()));
    EXPECT_TRUE(RectsEqual(read->GetBounds(0), shape->GetBounds(0)));
    EXPECT_EQ(read->HandleMask(), shape->HandleMask());
  }
}

// ---- The factory ------------------------------------------------------------------------------

TEST(ShapeObjFactory, MakesTheClassOfEveryShapeAndStampKind) {
  struct Case {
    int32_t kind;
    Family family;
    bool holds_text;
  };
  const Case cases[] = {
      {9, Family::kSegment, false},    {10, Family::kSegment, false},
      {11, Family::kSegment, false},   {12, Family::kRectangle, true},
      {13, Family::kRectangle, true},  {14, Family::kEllipse, true},
      {15, Family::kSegment, false},   {16, Family::kDiamond, true},
      {17, Family::kStamp, false},     {18, Family::kStamp, false},
      {19, Family::kStamp, false},     {21, Family::kStamp, false},
      {22, Family::kStamp, false},     {23, Family::kStamp, false},
      {28, Family::kTriangle, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    CAnnoRefPtr<CAnnoObj> made = CreateAnnoObjByKind(c.kind);
    auto* shape = dynamic_cast<CAnnoObjAutoShape*>(made.Get());
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(static_cast<int32_t>(shape->Kind()), c.kind);
    EXPECT_EQ(shape->Family(), c.family);
    EXPECT_EQ(shape->CanHoldText(), c.holds_text);
    EXPECT_TRUE(RectsEqual(shape->ShapeRect().rect, {0, 0, 0, 0}));
    EXPECT_EQ(shape->ShapeRect().header_length, 22);
    EXPECT_EQ(shape->ShapeRect().section_length, 22u);
  }
  EXPECT_NE(dynamic_cast<CAnnoObjAutoArrow*>(CreateAnnoObjByKind(15).Get()), nullptr);
  EXPECT_NE(dynamic_cast<CAnnoObjAutoStamp*>(CreateAnnoObjByKind(23).Get()), nullptr);
  for (const int32_t none : {-1, 1, 5, 24, 26, 27, 29}) {
    EXPECT_EQ(dynamic_cast<CAnnoObjAutoShape*>(CreateAnnoObjByKind(none).Get()), nullptr) << none;
  }
}

// ---- Rectangles and handles -------------------------------------------------------------------

TEST(ShapeObjRects, HitRectangleGrowsBySixAndTwiceTheDrawnLineAndIsAtLeastTwentySquare) {
  struct Case {
    const char* name;
    tagAnnoRect rect;
    int line;  // width of a drawn line; -1 a line of kind 0 (width 9); 0 none
    tagAnnoRect hit;
  };
  const Case cases[] = {
      {"NoLine", {100, 100, 200, 150}, 0, {94, 94, 206, 156}},
      {"LineOfKindZeroAddsNothing", {100, 100, 200, 150}, -1, {94, 94, 206, 156}},
      {"DrawnLineAddsTwiceItsWidth", {100, 100, 200, 150}, 4, {86, 86, 214, 164}},
      {"ReversedCornersAreNormalised", {200, 150, 100, 100}, 0, {94, 94, 206, 156}},
      // 14 by 15 once grown: the 20 x 20 square around the centre (51, 51), by truncation.
      {"SmallBecomesTwentySquare", {50, 50, 52, 53}, 0, {41, 41, 61, 61}},
      // Narrow but tall enough: kept.
      {"NarrowButTallIsKept", {50, 50, 52, 90}, 0, {44, 44, 58, 96}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CAnnoRefPtr<CAnnoLineFormat> line =
        c.line > 0 ? SolidLine(static_cast<uint32_t>(c.line)) : (c.line < 0 ? NoLine() : nullptr);
    auto shape = ShapeOf(AnnoObjKind::kAutoRectangle, c.rect, line.Get());
    EXPECT_TRUE(RectsEqual(shape->GetBounds(0), c.hit)) << Show(shape->GetBounds(0));
  }
}

TEST(ShapeObjRects, TheTransformMapsSelectionAndDisplayRectangles) {
  auto shape = ShapeOf(AnnoObjKind::kAutoEllipse, {10, 20, 30, 60});
  shape->SetTransform(MakeAnnoRef<CAnnoTransform>(tagAnnoTransform{-1, 0, 0, 2, 100, 0}).Get());
  EXPECT_TRUE(RectsEqual(shape->DisplayRect(), {90, 40, 70, 120})) << Show(shape->DisplayRect());
  EXPECT_TRUE(RectsEqual(shape->GetSelectionRect(), {70, 40, 90, 120}));
  // The mirrored shape has its greater-y corner second.
  EXPECT_EQ(shape->GetLabelPoint().x, 70.0f);
  EXPECT_EQ(shape->GetLabelPoint().y, 120.0f);
}

TEST(ShapeObjRects, LinesAndArrowsAnswerOnlyTheHandlesAtTheirEnds) {
  struct Case {
    const char* name;
    AnnoObjKind kind;
    tagAnnoRect rect;
    uint32_t mask;
  };
  const Case cases[] = {
      {"BottomLeftToTopRight", AnnoObjKind::kAutoLine, {10, 100, 100, 10}, 0xBB},
      {"TopRightToBottomLeft", AnnoObjKind::kAutoArrow1, {100, 10, 10, 100}, 0xBB},
      {"TopLeftToBottomRight", AnnoObjKind::kAutoArrow2, {10, 10, 100, 100}, 0xEE},
      {"BottomRightToTopLeft", AnnoObjKind::kAutoDoubleArrow, {100, 100, 10, 10}, 0xEE},
      {"Level", AnnoObjKind::kAutoLine, {100, 50, 10, 50}, 0xEE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto line = ShapeOf(c.kind, c.rect, SolidLine(2).Get());
    EXPECT_EQ(line->HandleMask(), c.mask);
  }

  // Selection (10, 10, 100, 100): a rising line answers its ends' handles only.
  auto rising = ShapeOf(AnnoObjKind::kAutoLine, {10, 100, 100, 10}, SolidLine(2).Get());
  tagAnnoPoint anchor{};
  EXPECT_EQ(rising->HitTestPart({100, 10}, &anchor), CAnnoObj::kPartTopRight);
  EXPECT_EQ(anchor.x, 10);
  EXPECT_EQ(anchor.y, 100);
  EXPECT_EQ(rising->HitTestPart({10, 100}, nullptr), CAnnoObj::kPartBottomLeft);
  EXPECT_EQ(rising->HitTestPart({10, 10}, nullptr), CAnnoObj::kPartBody);
  EXPECT_EQ(rising->HitTestPart({100, 100}, nullptr), CAnnoObj::kPartBody);
  EXPECT_EQ(rising->HitTestPart({55, 10}, nullptr), CAnnoObj::kPartBody);

  // A mirror that turns the line falling turns the mask with it.
  rising->SetTransform(MakeAnnoRef<CAnnoTransform>(tagAnnoTransform{-1, 0, 0, 1, 200, 0}).Get());
  EXPECT_EQ(rising->HandleMask(), 0xEEu);

  auto rectangle = ShapeOf(AnnoObjKind::kAutoRectangle, {10, 100, 100, 10});
  EXPECT_EQ(rectangle->HandleMask(), 0u);
  EXPECT_EQ(rectangle->HitTestPart({10, 10}, nullptr), CAnnoObj::kPartTopLeft);
}

TEST(ShapeObjRects, RedrawRectangleTakesTheDisplayRectangleAndTheEditedSelection) {
  // The hit rectangle already covers the display rectangle; editing adds nothing beyond it either,
  // but a shape without both formats leaves the display rectangle out.
  auto shape = ShapeOf(AnnoObjKind::kAutoRectangle, {10, 20, 110, 70}, SolidLine(1).Get(),
                       MakeFill(0xFF, 1).Get());
  EXPECT_TRUE(RectsEqual(shape->GetRedrawRect(nullptr), {2, 12, 118, 78}))
      << Show(shape->GetRedrawRect(nullptr));
  shape->SetEditingFlag(true);
  EXPECT_TRUE(RectsEqual(shape->GetRedrawRect(nullptr), {2, 12, 118, 78}));
}

// ---- Point tests ------------------------------------------------------------------------------

TEST(ShapeObjHitPoint, ToleranceIsTheDrawnWidthPlusThreeElseOne) {
  struct Case {
    const char* name;
    CAnnoRefPtr<CAnnoLineFormat> line;
    int32_t farthest;  // the farthest distance from the line that still hits
  };
  const Case cases[] = {
      {"Width4", SolidLine(4), 7},
      {"Width10", SolidLine(10), 13},
      {"NoLine", nullptr, 1},
      {"LineOfKindZero", NoLine(), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto line = ShapeOf(AnnoObjKind::kAutoLine, {0, 50, 200, 50}, c.line.Get());
    EXPECT_TRUE(line->HitTestPoint({100, 50 + c.farthest}));
    EXPECT_TRUE(line->HitTestPoint({100, 50 - c.farthest}));
    EXPECT_FALSE(line->HitTestPoint({100, 50 + c.farthest + 1}));
    EXPECT_FALSE(line->HitTestBounds({100, 50}));
    EXPECT_FALSE(line->HitTestShape({100, 50}));
  }
}

TEST(ShapeObjHitPoint, UnfilledShapesAreHitOnTheirOutlineOnlyFilledOnesInsideToo) {
  struct Case {
    AnnoObjKind kind;
    tagAnnoPoint on_outline;
  };
  // Shapes over (0, 0, 200, 100) with a line of width 2 (tolerance 5); the centre is inside all.
  const Case cases[] = {
      {AnnoObjKind::kAutoRectangle, {0, 50}},
      {AnnoObjKind::kAutoRoundedRectangle, {200, 0}},  // the corner itself: not rounded
      {AnnoObjKind::kAutoEllipse, {100, 3}},
      {AnnoObjKind::kAutoDiamond, {50, 25}},
      {AnnoObjKind::kAutoTriangle, {0, 98}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    auto unfilled = ShapeOf(c.kind, {0, 0, 200, 100}, SolidLine(2).Get(), NoFill().Get());
    EXPECT_FALSE(unfilled->HitTestPoint({100, 60}));
    EXPECT_TRUE(unfilled->HitTestPoint(c.on_outline));
    EXPECT_TRUE(unfilled->HitTestBounds({100, 60}));

    auto filled = ShapeOf(c.kind, {0, 0, 200, 100}, SolidLine(2).Get(), MakeFill(0xFF, 1).Get());
    EXPECT_TRUE(filled->HitTestPoint({100, 60}));
    EXPECT_TRUE(filled->HitTestPoint(c.on_outline));
    EXPECT_FALSE(filled->HitTestPoint({300, 60}));
  }
  // Outside the ellipse but inside its box: not hit even when filled.
  auto ellipse = ShapeOf(AnnoObjKind::kAutoEllipse, {0, 0, 200, 100}, SolidLine(2).Get(),
                         MakeFill(0xFF, 1).Get());
  EXPECT_FALSE(ellipse->HitTestPoint({15, 10}));
  // The triangle's top corners are outside it.
  auto triangle = ShapeOf(AnnoObjKind::kAutoTriangle, {0, 0, 200, 100}, SolidLine(2).Get(),
                          MakeFill(0xFF, 1).Get());
  EXPECT_FALSE(triangle->HitTestPoint({10, 10}));
}

TEST(ShapeObjHitPoint, AShapeWithATextFrameIsHitInsideTheFrameEvenUnfilled) {
  auto shape = ShapeOf(AnnoObjKind::kAutoRectangle, {0, 0, 400, 200}, SolidLine(2).Get(),
                       NoFill().Get());
  shape->SetTextFrame(anno_test::MakeFrame({u"text"}).Get());  // frame rect (10, 20, 300, 120)
  shape->UpdateGeometry();
  EXPECT_TRUE(shape->HitTestShape({150, 60}));
  EXPECT_TRUE(shape->HitTestPoint({150, 60}));
  EXPECT_FALSE(shape->HitTestShape({350, 150}));
  EXPECT_FALSE(shape->HitTestPoint({350, 150}));
}

TEST(ShapeObjHitPoint, StampsAreHitAnywhereInsideAndOnlyTheLastThreeAnswerHandles) {
  for (const AnnoObjKind kind : {AnnoObjKind::kStamp1, AnnoObjKind::kStamp2, AnnoObjKind::kStamp3,
                                 AnnoObjKind::kStamp4, AnnoObjKind::kStamp5,
                                 AnnoObjKind::kStamp6}) {
    SCOPED_TRACE(static_cast<int>(kind));
    // No fill format at all: a stamp is hit as filled.
    auto stamp = ShapeOf(kind, {100, 100, 164, 164}, SolidLine(2).Get());
    EXPECT_TRUE(stamp->HitTestPoint({132, 132}));
    EXPECT_TRUE(stamp->HitTestPoint({101, 163}));
    EXPECT_FALSE(stamp->HitTestPoint({200, 132}));
    EXPECT_FALSE(stamp->HitTestShape({132, 132}));
    EXPECT_TRUE(stamp->HitTestRect({120, 120, 130, 130}));
    EXPECT_EQ(stamp->HandleMask(), 0u);

    const bool handles = kind == AnnoObjKind::kStamp4 || kind == AnnoObjKind::kStamp5 ||
                         kind == AnnoObjKind::kStamp6;
    tagAnnoPoint anchor{};
    EXPECT_EQ(stamp->HitTestPart({100, 100}, &anchor),
              handles ? CAnnoObj::kPartTopLeft : CAnnoObj::kPartBody);
    EXPECT_EQ(anchor.x, 164);
    EXPECT_EQ(stamp->HitTestPart({164, 132}, nullptr),
              handles ? CAnnoObj::kPartRightMiddle : CAnnoObj::kPartBody);
    EXPECT_EQ(stamp->HitTestPart({132, 132}, nullptr), CAnnoObj::kPartBody);
  }
}

// ---- Rectangle tests --------------------------------------------------------------------------

TEST(ShapeObjHitRect, ALineIsHitByACornerWithinHalfTheWidthPlusThreeOrByACrossingDiagonal) {
  // Width 4: tolerance (4 >> 1) + 3 = 5.
  auto line = ShapeOf(AnnoObjKind::kAutoLine, {0, 50, 200, 50}, SolidLine(4).Get());
  EXPECT_TRUE(line->HitTestRect({100, 55, 120, 60}));
  EXPECT_FALSE(line->HitTestRect({100, 56, 120, 60}));
  EXPECT_TRUE(line->HitTestRect({120, 60, 100, 45}));  // the second corner
  // The diagonal from (90, 40) to (110, 60) crosses the line, no corner is near it.
  EXPECT_TRUE(line->HitTestRect({90, 40, 110, 60}));
  // The other diagonal of the same box crosses it as well.
  EXPECT_TRUE(line->HitTestRect({110, 40, 90, 60}));
  // Far off: the base test refuses before any geometry.
  EXPECT_FALSE(line->HitTestRect({300, 300, 310, 310}));

  auto bare = ShapeOf(AnnoObjKind::kAutoLine, {0, 50, 200, 50});
  EXPECT_TRUE(bare->HitTestRect({100, 51, 120, 60}));
  EXPECT_FALSE(bare->HitTestRect({100, 52, 120, 60}));
}

TEST(ShapeObjHitRect, AnUnfilledShapeIsHitOnlyByARectangleStraddlingItsOutline) {
  struct Case {
    const char* name;
    tagAnnoRect rect;
    bool unfilled_hit;
    bool filled_hit;
  };
  // An ellipse over (0, 0, 200, 100).
  const Case cases[] = {
      {"EntirelyInside", {90, 40, 110, 60}, false, true},
      {"EntirelyOutsideInTheBoxCorner", {-5, -5, 2, 2}, false, false},
      {"CrossesTheOutline", {90, 40, 300, 60}, true, true},
      {"CrossesTheOutlineFromOutside", {300, 60, 90, 40}, true, true},
      {"CornerOnTheOutline", {200, 50, 260, 70}, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto unfilled =
        ShapeOf(AnnoObjKind::kAutoEllipse, {0, 0, 200, 100}, SolidLine(2).Get(), NoFill().Get());
    EXPECT_EQ(unfilled->HitTestRect(c.rect), c.unfilled_hit);
    auto filled = ShapeOf(AnnoObjKind::kAutoEllipse, {0, 0, 200, 100}, SolidLine(2).Get(),
                          MakeFill(0xFF, 1).Get());
    EXPECT_EQ(filled->HitTestRect(c.rect), c.filled_hit);
  }

  // The polygons classify without tolerance: a corner just inside the diamond's edge counts as
  // inside, so a rectangle from there to the centre does not straddle the outline.
  auto diamond =
      ShapeOf(AnnoObjKind::kAutoDiamond, {0, 0, 200, 100}, SolidLine(8).Get(), NoFill().Get());
  EXPECT_FALSE(diamond->HitTestRect({52, 28, 100, 50}));
  EXPECT_TRUE(diamond->HitTestRect({40, 10, 100, 50}));
  auto rectangle =
      ShapeOf(AnnoObjKind::kAutoRectangle, {0, 0, 200, 100}, SolidLine(8).Get(), NoFill().Get());
  // The rectangle band does take the tolerance (8 >> 1) + 3 = 7: a corner 6 inside is on it.
  EXPECT_TRUE(rectangle->HitTestRect({6, 50, 100, 60}));
  EXPECT_FALSE(rectangle->HitTestRect({8, 50, 100, 60}));
}

// ---- Received sections ------------------------------------------------------------------------

class ShapeObjReceivedTest : public port::test::PortTest {};

Bytes RectangleWithCorner(int32_t x0) {
  Bytes bytes = kRectangleBytes;
  std::memcpy(&bytes[24], &x0, sizeof(x0));
  return bytes;
}

// The rectangle's bytes with a transform of the given six values in front of the shape section.
Bytes RectangleWithTransform(const float (&matrix)[6]) {
  Bytes bytes(kRectangleBytes.begin(), kRectangleBytes.begin() + 18);
  bytes[2] = 18 + 24;  // section length
  bytes[10] = 1;       // mask: transform
  for (const float value : matrix) anno_test::AppendLE(bytes, value);
  bytes.insert(bytes.end(), kRectangleBytes.begin() + 18, kRectangleBytes.end());
  return bytes;
}

TEST_F(ShapeObjReceivedTest, CornersBeyondTheDrawableRangeAreRefusedAndLeaveTheObjectAlone) {
  const int32_t bad[] = {std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::min(),
                         (1 << 24) + 1, -(1 << 24) - 1};
  for (const int32_t x0 : bad) {
    SCOPED_TRACE(x0);
    auto shape = ShapeOf(AnnoObjKind::kAutoRectangle, {1, 2, 3, 4});
    const Bytes bytes = RectangleWithCorner(x0);
    CAnnoBuf stream = StreamOf(bytes);
    EXPECT_EQ(shape->Deserialize(stream), 1u);
    EXPECT_TRUE(RectsEqual(shape->ShapeRect().rect, {1, 2, 3, 4}));
    EXPECT_EQ(shape->GetObjId(), CAnnoObjId::kUnsetObjId);
    EXPECT_TRUE(logs().contains("beyond the drawable range"));
  }
  // The limit itself is drawable.
  auto shape = NewShape(AnnoObjKind::kAutoRectangle);
  const Bytes edge = RectangleWithCorner(-(1 << 24));
  CAnnoBuf stream = StreamOf(edge);
  EXPECT_EQ(shape->Deserialize(stream), 0u);
  EXPECT_TRUE(shape->HasGeometry());
}

TEST_F(ShapeObjReceivedTest, ATransformThatIsNotFiniteOrThrowsTheShapeAwayIsRefused) {
  const float kNaN = std::numeric_limits<float>::quiet_NaN();
  const float kInf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* name;
    float matrix[6];
  };
  const Case cases[] = {
      {"NaN", {kNaN, 0, 0, 1, 0, 0}},
      {"Infinite", {1, 0, 0, 1, kInf, 0}},
      {"BeyondIntegers", {1e30f, 0, 0, 1, 0, 0}},
      {"BeyondTheDrawableRange", {1e6f, 0, 0, 1, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    logs().clear();
    auto shape = NewShape(AnnoObjKind::kAutoRectangle);
    const Bytes bytes = RectangleWithTransform(c.matrix);
    CAnnoBuf stream = StreamOf(bytes);
    EXPECT_EQ(shape->Deserialize(stream), 1u);
    EXPECT_FALSE(logs().text().empty());
    // Whatever was taken, nothing is drawn or hit.
    EXPECT_FALSE(shape->HasGeometry());
    EXPECT_NE(shape->Draw(nullptr), 0u);
    EXPECT_FALSE(shape->HitTestPoint({50, 40}));
    EXPECT_FALSE(shape->HitTestRect({0, 0, 1000, 1000}));
    EXPECT_FALSE(shape->HitTestBounds({50, 40}));
  }
  // A sound transform reads.
  const float scale[6] = {2, 0, 0, 2, 0, 0};
  auto shape = NewShape(AnnoObjKind::kAutoRectangle);
  const Bytes bytes = RectangleWithTransform(scale);
  CAnnoBuf stream = StreamOf(bytes);
  ASSERT_EQ(shape->Deserialize(stream), 0u);
  EXPECT_TRUE(RectsEqual(shape->DisplayRect(), {20, 40, 220, 140}));
}

TEST_F(ShapeObjReceivedTest, ATextFrameWhoseRangesCannotBePlacedDoesNotRefuseTheShape) {
  auto sent = ShapeOf(AnnoObjKind::kAutoRectangle, {0, 0, 400, 200}, SolidLine(2).Get(),
                      NoFill().Get());
  auto frame = anno_test::MakeFrame({u"text"});
  frame->MutableRecord().margin_right = std::numeric_limits<float>::quiet_NaN();
  sent->SetTextFrame(frame.Get());
  const Bytes bytes = Serialized(*sent);
  auto read = NewShape(AnnoObjKind::kAutoRectangle);
  CAnnoBuf stream = StreamOf(bytes);
  EXPECT_EQ(read->Deserialize(stream), 0u);
  EXPECT_TRUE(read->HasGeometry());
  EXPECT_TRUE(read->HitTestShape({150, 60}));  // the frame's shown rectangle still follows
}

TEST_F(ShapeObjReceivedTest, ABrokenShapeSectionIsRefused) {
  // Section length 22 but only 10 bytes of it arrived.
  const Bytes cut(kRectangleBytes.begin(), kRectangleBytes.end() - 12);
  auto shape = ShapeOf(AnnoObjKind::kAutoRectangle, {1, 2, 3, 4});
  CAnnoBuf stream = StreamOf(cut);
  EXPECT_EQ(shape->Deserialize(stream), 1u);
  EXPECT_TRUE(RectsEqual(shape->ShapeRect().rect, {1, 2, 3, 4}));
  // No shape section at all.
  const Bytes bare(kRectangleBytes.begin(), kRectangleBytes.begin() + 18);
  CAnnoBuf bare_stream = StreamOf(bare);
  EXPECT_EQ(shape->Deserialize(bare_stream), 1u);
  // A section of another kind.
  CAnnoBuf line_stream = StreamOf(kLineBytes);
  EXPECT_EQ(shape->Deserialize(line_stream), 1u);
  EXPECT_EQ(shape->Kind(), AnnoObjKind::kAutoRectangle);
}

class ShapeObjReceivedAddObjTest : public anno_test::ReceivedObjTest {};

TEST_F(ShapeObjReceivedAddObjTest, AReceivedAddObjOfAShapeKindCarriesARealShape) {
  // What the sender's view sends for a shape whose first corner has the given x.
  auto sent_by = [&](AnnoObjKind kind, int32_t x0) {
    auto shape = ShapeOf(kind, {x0, 40, 120, 90}, SolidLine(2).Get(), MakeFill(0xFF, 1).Get());
    return SentAddObj(*shape);
  };

  for (const AnnoObjKind kind : {AnnoObjKind::kAutoEllipse, AnnoObjKind::kAutoDoubleArrow,
                                 AnnoObjKind::kStamp2, AnnoObjKind::kAutoTriangle}) {
    SCOPED_TRACE(static_cast<int>(kind));
    CAnnoRefPtr<CAnnoObj> received = ReceivedObject(sent_by(kind, 10));
    auto* shape = dynamic_cast<CAnnoObjAutoShape*>(received.Get());
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->Kind(), kind);
    EXPECT_TRUE(RectsEqual(shape->DisplayRect(), {10, 40, 120, 90}));
    EXPECT_TRUE(shape->HasGeometry());
  }
  // Corners no drawing can take make the PDU a parse error, with the reason in the log.
  EXPECT_EQ(ReceivedObject(sent_by(AnnoObjKind::kAutoEllipse, 1 << 30)), nullptr);
  EXPECT_TRUE(logs().contains("beyond the drawable range"));
}

// ---- Drawing ----------------------------------------------------------------------------------

class ShapeObjDrawTest : public anno_test::StrokeCanvasTest {
 protected:
  void Wipe() {
    const uint32_t rgb = 0;
    ASSERT_EQ(dc_.ClearAndInvalidate(&rgb, 0), 0u);
    dc_.ResetDirtyRect();
  }
  std::vector<uint8_t> Pixels() {
    std::vector<uint8_t> pixels;
    for (int y = 0; y < kSide; ++y) {
      for (int x = 0; x < kSide; ++x) {
        const auto p = At(x, y);
        pixels.insert(pixels.end(), p.begin(), p.end());
      }
    }
    return pixels;
  }
  static int PaintedCount(const std::vector<uint8_t>& pixels) {
    int count = 0;
    for (size_t i = 3; i < pixels.size(); i += 4) count += pixels[i] > kPaintedAlpha;
    return count;
  }
};

TEST_F(ShapeObjDrawTest, DrawingTheObjectPaintsWhatItsShapeCodePaints) {
  // Exact equality: both paths make the same calls on the same context.
  const AnnoObjKind kinds[] = {AnnoObjKind::kAutoLine,    AnnoObjKind::kAutoArrow1,
                               AnnoObjKind::kAutoEllipse, AnnoObjKind::kAutoRectangle,
                               AnnoObjKind::kAutoTriangle, AnnoObjKind::kStamp4};
  const tagAnnoRect rect{8, 52, 56, 10};  // not normalised: the drawing keeps the order
  for (const AnnoObjKind kind : kinds) {
    SCOPED_TRACE(static_cast<int>(kind));
    auto line = SolidLine(3);
    auto fill = MakeFill(0xFF0000, 1);
    auto shape = ShapeOf(kind, rect, line.Get(), fill.Get());
    Wipe();
    EXPECT_EQ(shape->Draw(&dc_), 0u);
    const std::vector<uint8_t> drawn = Pixels();
    EXPECT_GT(PaintedCount(drawn), 20);

    Wipe();
    {
      const CAnnoLayerDrawSession session(&dc_);
      EXPECT_EQ(DrawAutoShape(session, static_cast<int32_t>(kind), rect, line->Record(),
                              fill->Record()),
                0u);
    }
    EXPECT_EQ(drawn, Pixels());
  }
}

TEST_F(ShapeObjDrawTest, AShapeWithoutBothFormatsDrawsNothing) {
  auto shape = ShapeOf(AnnoObjKind::kAutoRectangle, {8, 8, 56, 56}, SolidLine(3).Get());
  Wipe();
  EXPECT_EQ(shape->Draw(&dc_), 0u);
  EXPECT_EQ(PaintedCount(Pixels()), 0);
}

TEST_F(ShapeObjDrawTest, TheTransformMovesTheDrawing) {
  auto shape = ShapeOf(AnnoObjKind::kAutoRectangle, {0, 0, 10, 10}, SolidLine(1).Get(),
                       MakeFill(0x0000FF, 1).Get());
  shape->SetTransform(MakeAnnoRef<CAnnoTransform>(tagAnnoTransform{2, 0, 0, 2, 30, 30}).Get());
  Wipe();
  EXPECT_EQ(shape->Draw(&dc_), 0u);
  EXPECT_TRUE(IsRed(40, 40));  // inside (30, 30, 50, 50)
  EXPECT_FALSE(Painted(10, 10));
  EXPECT_FALSE(Painted(55, 40));
}

}  // namespace

// ---- Text inside shapes -----------------------------------------------------------------------

namespace {

// A frame over rect whose one range in DejaVu Sans 12 (red) covers the frame less margin_bottom.
CAnnoRefPtr<CAnnoTextFrame> ShapeTextFrame(const tagAnnoRect& rect, std::u16string text,
                                           int32_t shape_text, float margin_bottom = 0) {
  auto frame = anno_test::MakeFrame({text});
  tagAnnoTextFrame& record = frame->MutableRecord();
  record.margin_left = 0;
  record.margin_top = 0;
  record.margin_bottom = margin_bottom;
  record.shape_text = shape_text;
  record.rect = rect;
  CAnnoTextRange& range = frame->RangeAt(0);
  range.MutableRecord().rect = {0, 0, rect.right - rect.left, rect.bottom - rect.top};
  tagAnnoFontDescriptor& font = range.MutableFont().MutableRecord();
  font.field12 = 0x0000FF;
  font.field16 = 1.0f;
  const std::u16string family = u"DejaVu Sans";
  std::copy(family.begin(), family.end(), font.face_name);
  return frame;
}

// An unfilled, unlined rectangle over rect carrying frame: only its text draws.
CAnnoRefPtr<CAnnoObjAutoShape> TextShapeOf(const tagAnnoRect& rect, CAnnoTextFrame* frame) {
  return anno_test::Placed(NewShape(AnnoObjKind::kAutoRectangle), rect, nullptr, nullptr, frame);
}

}  // namespace

class ShapeObjTextTest : public ShapeObjDrawTest {
 protected:
  anno_test::Ink InkOfTarget() { return anno_test::InkIn(*dc_.Target()->RetainBitmapContext()); }
};

TEST_F(ShapeObjTextTest, TheTextHangsInTheRangesAreaOrIsCentredInTheShapeWhenTheFrameAsks) {
  // The range covers rows 0 to 20 of a 64-high shape; centred, a 20-high area starts at row 22.
  struct Case {
    const char* name;
    int32_t shape_text;
    int top_at_least;
    int bottom_below;
  };
  const Case cases[] = {{"free text", 0, 0, 20}, {"centred in the shape", 1, 21, 43}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto frame = ShapeTextFrame({0, 0, 64, 64}, u"Hi", c.shape_text, 44);
    auto shape = TextShapeOf({0, 0, 64, 64}, frame.Get());
    Wipe();
    ASSERT_EQ(shape->Draw(&dc_), 0u);
    const anno_test::Ink ink = InkOfTarget();
    ASSERT_GT(ink.count, 10);
    EXPECT_GE(ink.top, c.top_at_least);
    EXPECT_LT(ink.bottom, c.bottom_below);
    // The area drawn into, grown by 2, is dirty; the dirty rectangle counts device rows from the
    // bitmap's bottom.
    EXPECT_LE(dc_.DirtyRect().top, kSide - 1 - ink.bottom);
    EXPECT_GE(dc_.DirtyRect().bottom, kSide - 1 - ink.top);
  }
}

TEST_F(ShapeObjTextTest, TextBeingEditedOrNotThereDrawsNothing) {
  auto marked = ShapeTextFrame({0, 0, 64, 64}, u"Hi", 0);
  marked->SetMarked(true);
  auto empty = ShapeTextFrame({0, 0, 64, 64}, u"", 0);
  for (CAnnoTextFrame* frame : {marked.Get(), empty.Get()}) {
    auto shape = TextShapeOf({0, 0, 64, 64}, frame);
    Wipe();
    EXPECT_EQ(shape->Draw(&dc_), 0u);
    EXPECT_EQ(InkOfTarget().count, 0);
    EXPECT_TRUE(RectsEqual(frame->GetTextRect(&dc_), {0, 0, 0, 0}));
  }
}

TEST_F(ShapeObjTextTest, RedrawRectangleTakesTheMeasuredTextThatRunsPastTheShape) {
  // Six lines in a 20-high area of a 40-high shape: the text runs on below the shape.
  auto frame = ShapeTextFrame({0, 0, 40, 40}, u"a\nb\nc\nd\ne\nf", 0, 20);
  auto shape = TextShapeOf({0, 0, 40, 40}, frame.Get());
  const tagAnnoRect measured = frame->GetTextRect(&dc_);
  EXPECT_EQ(measured.left, 0);
  EXPECT_EQ(measured.top, 0);
  EXPECT_GT(measured.bottom, 60);  // six lines of 12 points
  EXPECT_LE(measured.right, 40);   // measured at the area's width

  const tagAnnoRect without_context = shape->GetRedrawRect(nullptr);
  EXPECT_TRUE(RectsEqual(without_context, shape->GetBounds(0)));
  const tagAnnoRect redraw = shape->GetRedrawRect(&dc_);
  EXPECT_EQ(redraw.bottom, measured.bottom);
  EXPECT_TRUE(RectsEqual({redraw.left, redraw.top, redraw.right, 0},
                         {without_context.left, without_context.top, without_context.right, 0}));
}

TEST_F(ShapeObjTextTest, CentredMeasuredTextSitsInTheMiddleOfTheShape) {
  auto frame = ShapeTextFrame({0, 0, 64, 64}, u"Hi", 1);
  auto shape = TextShapeOf({0, 10, 64, 50}, frame.Get());
  const tagAnnoRect measured = frame->GetTextRect(&dc_);
  const int32_t height = measured.bottom - measured.top;
  ASSERT_GT(height, 0);
  // Centred in the selection rectangle 10..50, rounded half away from zero.
  EXPECT_EQ(measured.top, static_cast<int32_t>(std::lround(10 + (40 - height) * 0.5)));
  // A frame that no shape owns hangs at its range's top.
  CAnnoRefPtr<CAnnoTextFrame> kept(frame);
  shape.Reset();
  EXPECT_EQ(kept->OwnerShape(), nullptr);
  EXPECT_EQ(kept->GetTextRect(&dc_).top, 0);
}

TEST_F(ShapeObjTextTest, AReceivedTextThatRunsOnWithoutEndIsMeasuredOnlyToTheCap) {
  std::u16string lines;
  for (int i = 0; i < 1500; ++i) lines += u"line\n";
  auto frame = ShapeTextFrame({0, 0, 64, 64}, lines, 0);
  auto shape = TextShapeOf({0, 0, 64, 64}, frame.Get());
  const tagAnnoRect measured = frame->GetTextRect(&dc_);
  EXPECT_EQ(measured.bottom - measured.top, CAnnoTextFrame::kMaxMeasuredTextExtent);
  EXPECT_EQ(shape->GetRedrawRect(&dc_).bottom, CAnnoTextFrame::kMaxMeasuredTextExtent);
  // Drawing keeps to the range's area whatever the text's length.
  Wipe();
  EXPECT_EQ(shape->Draw(&dc_), 0u);
  EXPECT_LT(InkOfTarget().bottom, 64);
}
