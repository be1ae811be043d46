// Connectors on a target: where the stroke stops at plain and headed ends, curves of peer
// point lists that end early, heads, the label square and the label itself, the two round end
// handles and their hit test, and the bounds and outlines that follow the points.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/whiteboard/objs/dc_obj_marks_fixture.h"
#include "wbsdk/src/data/wb_obj_line.h"
#include "whiteboard/objs/dc_obj_line.h"
#include "whiteboard/objs/dc_obj_line_label.h"

namespace dc_obj_test {
namespace {

using Points = std::vector<wbsdk::data::WBObjPoint>;

constexpr uint32_t kRed = 0xFF0000FF;
constexpr Pixel kOpaqueRed{0, 0, 0xFF, 0xFF};
constexpr tagAnnoPoint kUntouched{-999, -999};

struct PixelCase {
  int x;
  int y;
  bool red;
};

class DCObjLineDrawTest : public DCObjCanvasTest {
 protected:
  // A connector on the page with the points in its own frame, world {1, 0, 0, 1, dx, 0}, a solid
  // red stroke of the width with butt caps, and the two end styles. The line type is set after
  // the points, so that a peer's count the type does not take can be stored.
  std::shared_ptr<wbsdk::data::IWBObj> AddConnector(uint32_t type, const Points& points,
                                                    uint32_t width, uint32_t start_style = 1,
                                                    uint32_t end_style = 1, float dx = 0) {
    auto obj = AddLine();
    dynamic_cast<wbsdk::data::CWBObj&>(*obj).SetTransformEx({1, 0, 0, 1, dx, 0}, false);
    auto face = obj->QueryLine();
    EXPECT_EQ(face->SetPoints(points), 0u);
    EXPECT_EQ(face->SetLineType(type), 0u);
    face->SetAttr32(start_style);
    face->SetAttr33(end_style);
    EXPECT_EQ(obj->SetAttr23(width, kRed, 0, 1, 1, 0), 0u);
    return obj;
  }
  static std::shared_ptr<CDCObjLine> WrapLine(const std::shared_ptr<wbsdk::data::IWBObj>& obj) {
    return std::dynamic_pointer_cast<CDCObjLine>(Wrap(obj));
  }
  static void SetLabel(const std::shared_ptr<wbsdk::data::IWBObj>& obj, const std::string& text) {
    ASSERT_EQ(obj->QueryText()->SetText(text), 0u);
  }
  uint32_t DrawLine(CDCObjLine& line) {
    CAnnoLayerDrawSession session(&dc_);
    return line.Draw(session);
  }
  void ExpectPixels(const std::vector<PixelCase>& cases, const std::string& what) {
    for (const PixelCase& c : cases) {
      const Pixel p = At(c.x, c.y);
      if (c.red) {
        EXPECT_TRUE(Near(p, kOpaqueRed)) << what << " (" << c.x << ", " << c.y << ")";
      } else {
        EXPECT_EQ(p[3], 0) << what << " (" << c.x << ", " << c.y << ")";
      }
    }
  }
  // White at most partly covered (premultiplied: every byte equal).
  static bool IsWhite(const Pixel& p) {
    return p[0] == p[3] && p[1] == p[3] && p[2] == p[3] && p[3] >= 0xC0;
  }
  static bool IsEmpty(const tagAnnoRect& r) {
    return r.left == kDCEmptyRect.left && r.top == kDCEmptyRect.top &&
           r.right == kDCEmptyRect.right && r.bottom == kDCEmptyRect.bottom;
  }
};

void ExpectRect(const tagAnnoRect& r, const tagAnnoRect& expected, const std::string& what = "") {
  EXPECT_EQ(r.left, expected.left) << what;
  EXPECT_EQ(r.top, expected.top) << what;
  EXPECT_EQ(r.right, expected.right) << what;
  EXPECT_EQ(r.bottom, expected.bottom) << what;
}

// ---- The stroke ---------------------------------------------------------------------------------

// A stroke of width 3 or more stops half its width inside a plain end (its butt cap then ends
// at the point); a thinner one runs to the point. Pixel column x covers x to x + 1.
TEST_F(DCObjLineDrawTest, PlainEndsPullBackHalfAWideStroke) {
  struct Case {
    const char* name;
    uint32_t type;
    Points points;
    uint32_t width;
    float dx;
    std::vector<PixelCase> pixels;
  };
  const std::vector<Case> cases = {
      {"width 4", 1, {{10, 32}, {54, 32}}, 4, 0,
       {{11, 32, false}, {12, 32, true}, {51, 32, true}, {52, 32, false}, {32, 35, false}}},
      {"width 2", 1, {{10, 32}, {54, 32}}, 2, 0,
       {{9, 32, false}, {10, 32, true}, {53, 32, true}, {54, 32, false}}},
      {"moved by its world transform", 1, {{0, 32}, {44, 32}}, 4, 10,
       {{11, 32, false}, {12, 32, true}, {51, 32, true}, {52, 32, false}}},
      // The first two points coincide: the start is pulled toward the last point.
      {"coincident first points", 1, {{10, 32}, {10, 32}, {54, 32}}, 4, 0,
       {{11, 32, false}, {12, 32, true}, {51, 32, true}, {52, 32, false}}},
  };
  for (const Case& c : cases) {
    ResizeCanvas(64, 64);
    auto line = WrapLine(AddConnector(c.type, c.points, c.width, 1, 1, c.dx));
    EXPECT_EQ(DrawLine(*line), 0u) << c.name;
    ExpectPixels(c.pixels, c.name);
  }
}

// Curves take their points in threes (cubic) or twos (quadratic) while the list holds them, and
// end with a line to the last point: a peer's list of a count the type does not take is drawn
// whole without reading past it.
TEST_F(DCObjLineDrawTest, CurvesOfPeerListsThatEndEarlyFinishWithALine) {
  struct Case {
    const char* name;
    uint32_t type;
    Points points;
    std::vector<PixelCase> pixels;
  };
  const std::vector<Case> cases = {
      {"cubic of two points", 3, {{10, 32}, {54, 32}}, {{32, 32, true}, {32, 37, false}}},
      {"quadratic of two points", 4, {{10, 32}, {54, 32}}, {{32, 32, true}}},
      // One cubic segment along the row to (40, 32), then a line on to (54, 32).
      {"cubic of five points",
       3,
       {{10, 32}, {20, 32}, {30, 32}, {40, 32}, {54, 32}},
       {{25, 32, true}, {48, 32, true}, {51, 32, true}, {52, 32, false}}},
      {"quadratic of four points",
       4,
       {{10, 32}, {20, 32}, {30, 32}, {54, 32}},
       {{25, 32, true}, {48, 32, true}, {52, 32, false}}},
  };
  for (const Case& c : cases) {
    ResizeCanvas(64, 64);
    auto line = WrapLine(AddConnector(c.type, c.points, 4));
    EXPECT_EQ(DrawLine(*line), 0u) << c.name;
    ExpectPixels(c.pixels, c.name);
  }
}

TEST_F(DCObjLineDrawTest, NothingIsDrawnWithoutDataPointsOrTypeOrWithANaNPoint) {
  ResizeCanvas(64, 64);
  CDCObjLine empty(nullptr);
  EXPECT_EQ(DrawLine(empty), 1u);
  auto nan_line = WrapLine(AddConnector(1, {{10, 32}, {std::nanf(""), 32}}, 4));
  EXPECT_EQ(DrawLine(*nan_line), 1u);
  auto shape = std::make_shared<CDCObjLine>(AddShape());  // a data object without line face
  EXPECT_EQ(DrawLine(*shape), 1u);
  auto unknown_type = WrapLine(AddConnector(1, {{10, 32}, {54, 32}}, 4));
  unknown_type->GetWBObj()->QueryLine()->SetLineType(7);
  EXPECT_EQ(DrawLine(*unknown_type), 1u);
  EXPECT_EQ(MaxAlpha(), 0);
}

// ---- Heads --------------------------------------------------------------------------------------

// A head of kind 2 at the end of a line of width 2 (reach max(8, 6) = 8, half width
// max(8, 14) / 2 = 7): its barbs cover (104, 35), 3.5 off the line and 5.5 before the tip;
// without the head that pixel stays clear.
TEST_F(DCObjLineDrawTest, EndStylesDrawTheirHeadsAtTheTips) {
  struct Case {
    const char* name;
    uint32_t start_style;
    uint32_t end_style;
    std::vector<PixelCase> pixels;
  };
  const std::vector<Case> cases = {
      {"plain", 1, 1, {{104, 35, false}, {16, 35, false}}},
      {"end style 3", 1, 3, {{104, 35, true}, {16, 35, false}}},
      {"start style 3", 3, 1, {{104, 35, false}, {16, 35, true}}},
      // Style 2 (head kind 1) is drawn when the line is drawn directly.
      {"end style 2", 1, 2, {{104, 35, true}}},
      // The dot of style 4 (radius 2w = 4) ends at the tip: its centre is (106, 32).
      {"end style 4", 1, 4, {{106, 34, true}, {106, 25, false}, {100, 35, false}}},
  };
  for (const Case& c : cases) {
    ResizeCanvas(128, 64);
    auto line = WrapLine(AddConnector(1, {{10, 32}, {110, 32}}, 2, c.start_style, c.end_style));
    EXPECT_EQ(DrawLine(*line), 0u) << c.name;
    ExpectPixels(c.pixels, c.name);
  }
}

// A head whose neighbour coincides with its tip is aimed from the far end instead.
TEST_F(DCObjLineDrawTest, AHeadOnACoincidentNeighbourIsAimedFromTheFarEnd) {
  ResizeCanvas(128, 64);
  auto line = WrapLine(AddConnector(2, {{10, 32}, {10, 32}, {110, 32}}, 2, 3, 1));
  EXPECT_EQ(DrawLine(*line), 0u);
  ExpectPixels({{16, 35, true}, {16, 28, true}, {4, 35, false}}, "start head");
}

// A line whose points all coincide has no direction: it is not pulled back and its head fails.
TEST_F(DCObjLineDrawTest, ALineOfOnePlaceDrawsNoHead) {
  ResizeCanvas(64, 64);
  auto line = WrapLine(AddConnector(2, {{32, 32}, {32, 32}, {32, 32}}, 2, 1, 3));
  EXPECT_EQ(DrawLine(*line) & 1u, 1u);
  EXPECT_EQ(MaxAlphaIn(20, 20, 44, 44), 0);
}

// The head of a curve attached to an object points away from that object's centre: attached
// at (60, 32) to a box centred on (40, 32), the head is aimed from (80, 32) and its barbs open
// toward x > 60, whatever the curve's own control point says.
TEST_F(DCObjLineDrawTest, ACurveHeadAtAnAttachedEndPointsAwayFromTheObject) {
  ResizeCanvas(128, 64);
  auto box = Wrap(AddShape({20, 22, 60, 42}));
  auto line = WrapLine(AddConnector(4, {{60, 32}, {60, 10}, {110, 10}}, 2, 3, 1));
  ASSERT_EQ(line->AttachStart(box), 0u);
  DrawLine(*line);
  // Barbs 5.5 along from the tip and 3.5 across: right of the tip, on the row.
  EXPECT_TRUE(Near(At(65, 35), kOpaqueRed));
  EXPECT_TRUE(Near(At(65, 28), kOpaqueRed));
}

// ---- The label ----------------------------------------------------------------------------------

// The square is 100 × 100 about the middle point: the elbow's middle point, the middle of its
// middle segment, the curve's point at its middle parameter.
TEST_F(DCObjLineDrawTest, TheLabelSquareSitsOnTheMiddleOfTheLine) {
  struct Case {
    const char* name;
    uint32_t type;
    Points points;
    std::optional<tagAnnoRect> square;  // none: the empty rectangle
  };
  const std::vector<Case> cases = {
      {"straight", 1, {{0, 0}, {80, 40}}, tagAnnoRect{-10, -30, 90, 70}},
      {"elbow of five", 2, {{0, 0}, {40, 0}, {40, 40}, {80, 40}, {80, 80}},
       tagAnnoRect{-10, -10, 90, 90}},
      {"elbow of four", 2, {{0, 0}, {40, 0}, {40, 40}, {80, 40}}, tagAnnoRect{-10, -30, 90, 70}},
      // 0.125 (0, 0) + 0.375 (0, 40) + 0.375 (80, 40) + 0.125 (80, 0) = (40, 30).
      {"cubic of four", 3, {{0, 0}, {0, 40}, {80, 40}, {80, 0}}, tagAnnoRect{-10, -20, 90, 80}},
      {"cubic of six", 3, {{0, 0}, {0, 40}, {80, 40}, {80, 0}, {90, 0}, {100, 0}}, std::nullopt},
      // 0.25 (0, 0) + 0.5 (40, 80) + 0.25 (80, 0) = (40, 40).
      {"quadratic of three", 4, {{0, 0}, {40, 80}, {80, 0}}, tagAnnoRect{-10, -10, 90, 90}},
      {"quadratic of four", 4, {{0, 0}, {40, 80}, {80, 0}, {90, 0}}, std::nullopt},
      // A peer's point that is not a number has no middle to centre the square on.
      {"a point that is not a number", 1, {{0, 0}, {std::nanf(""), 40}}, std::nullopt},
      {"an infinite point", 2, {{0, 0}, {INFINITY, 40}, {80, 40}}, std::nullopt},
  };
  for (const Case& c : cases) {
    auto obj = AddConnector(c.type, c.points, 2);
    SetLabel(obj, "label");
    const tagAnnoRect square = WrapLine(obj)->GetTextBounds();
    if (c.square) {
      ExpectRect(square, *c.square, c.name);
    } else {
      EXPECT_TRUE(IsEmpty(square)) << c.name;
    }
  }
  auto unlabelled = WrapLine(AddConnector(1, {{0, 0}, {80, 40}}, 2));
  EXPECT_TRUE(IsEmpty(unlabelled->GetTextBounds()));
  EXPECT_TRUE(IsEmpty(CDCObjLine(nullptr).GetTextBounds()));
}

// A short label of an invisible line on (20, 60)–(220, 60): its white background and its text
// stay inside the square (70, 10)–(170, 110).
TEST_F(DCObjLineDrawTest, AShortLabelIsDrawnOnWhiteInsideItsSquare) {
  ResizeCanvas(256, 128);
  auto obj = AddConnector(1, {{20, 60}, {220, 60}}, 2);
  ASSERT_EQ(obj->SetAttr23(2, 0xFF000000, 0, 1, 1, 0), 0u);  // alpha 0: no stroke
  SetLabel(obj, "Hi");
  obj->QueryText()->SetAttr45(16);
  auto line = WrapLine(obj);
  DrawLine(*line);
  EXPECT_GT(MaxAlphaIn(70, 10, 170, 110), 0);
  EXPECT_EQ(TouchedOutside(70, 10, 170, 110), 0);
  int white = 0, dark = 0;
  for (int y = 10; y <= 110; ++y) {
    for (int x = 70; x <= 170; ++x) {
      const Pixel p = At(x, y);
      white += Near(p, kOpaqueWhite) ? 1 : 0;
      dark += p[3] == 0xFF && p[1] < 128 ? 1 : 0;
    }
  }
  EXPECT_GT(white, 0);
  EXPECT_GT(dark, 0);
}

// The label is bound to the line's own shared drawable, found by its id: a line off the page that
// no drawable was made for by the factory draws no label.
TEST_F(DCObjLineDrawTest, ALineUnknownToTheRegistryDrawsNoLabel) {
  ResizeCanvas(256, 128);
  auto obj = MakeObj(2, kBox);
  dynamic_cast<wbsdk::data::CWBObj&>(*obj).SetTransformEx({1, 0, 0, 1, 0, 0}, false);
  ASSERT_EQ(obj->QueryLine()->SetLineType(1), 0u);
  ASSERT_EQ(obj->QueryLine()->SetPoints({{20, 60}, {220, 60}}), 0u);
  ASSERT_EQ(obj->SetAttr23(2, 0xFF000000, 0, 1, 1, 0), 0u);
  SetLabel(obj, "Hi");
  ASSERT_EQ(GetDCObjRegistry().Find(ObjElementId(obj)), nullptr);
  CDCObjLine stray(obj);
  EXPECT_EQ(DrawLine(stray) & 1u, 1u);
  EXPECT_EQ(MaxAlpha(), 0);
}

// What the label box reads of the line: the square as its frame (drawn untransformed), the
// line's text and its text attributes; without a label attribute there is no text.
TEST_F(DCObjLineDrawTest, TheLabelBoxSeesTheLinesTextAndSquare) {
  auto obj = AddConnector(1, {{20, 60}, {220, 60}}, 2);
  SetLabel(obj, "Hi");
  auto text = obj->QueryText();
  text->SetAttr45(16);
  text->SetAttr43(0x11223380);
  text->SetAttr39({1, 2});
  auto line = WrapLine(obj);
  CDCObjTextBoxObject label(line);
  EXPECT_EQ(label.GetObjType(), 2u);
  EXPECT_FALSE(label.IsShape());
  EXPECT_TRUE(label.HasTextFace());
  ExpectRect(label.GetTextRectI(), {70, 10, 170, 110});
  EXPECT_FLOAT_EQ(label.GetTextRectF().left, 70);
  EXPECT_FLOAT_EQ(label.GetTransform().tx, 0);
  std::string utf8;
  ASSERT_TRUE(label.GetText(utf8));
  EXPECT_EQ(utf8, "Hi");
  uint32_t size = 0, rgba = 0, first = 0, second = 0;
  ASSERT_TRUE(label.GetFontSize(size));
  EXPECT_EQ(size, 16u);
  ASSERT_TRUE(label.GetColor(rgba));
  EXPECT_EQ(rgba, 0x11223380u);
  ASSERT_TRUE(label.GetAlignmentPair(first, second));
  EXPECT_EQ(std::pair(first, second), std::pair(1u, 2u));
  float weight = -1;
  EXPECT_FALSE(label.GetWeight(weight));
  label.SetText("Ho");
  ASSERT_TRUE(label.GetText(utf8));
  EXPECT_EQ(utf8, "Ho");

  CDCObjTextBoxObject none(nullptr);
  EXPECT_EQ(none.GetObjType(), 0u);
  EXPECT_FALSE(none.HasTextFace());
  EXPECT_FALSE(none.GetText(utf8));
  EXPECT_EQ(none.GetTextLocalState(), 3u);
  EXPECT_TRUE(IsEmpty(none.GetTextRectI()));
}

// ---- End handles and hit test ---------------------------------------------------------------

// Each end gets a blue dot of radius 5 in a white rim of 1; no selection frame is drawn.
TEST_F(DCObjLineDrawTest, ASelectedLineDrawsTwoRoundEndHandles) {
  ResizeCanvas(128, 64);
  auto obj = AddConnector(1, {{20, 32}, {100, 32}}, 2);
  Select(obj);
  auto line = WrapLine(obj);
  {
    CAnnoLayerDrawSession session(&dc_);
    EXPECT_EQ(line->DrawSelectionOutline(session, line->GetPaddedOutline()), 0u);
  }
  for (const int x : {20, 100}) {
    EXPECT_TRUE(Near(At(x, 32), kOpaqueBlue)) << x;
    EXPECT_TRUE(IsWhite(At(x, 37))) << x;
    EXPECT_EQ(At(x, 39)[3], 0) << x;
  }
  EXPECT_EQ(MaxAlphaIn(40, 0, 80, 63), 0);  // no frame along the line
}

TEST_F(DCObjLineDrawTest, NoHandlesWhenNotSelectedOrWhileMoved) {
  ResizeCanvas(128, 64);
  auto unselected = WrapLine(AddConnector(1, {{20, 32}, {100, 32}}, 2));
  auto moved_obj = AddConnector(1, {{20, 32}, {100, 32}}, 2);
  Select(moved_obj);
  auto moved = WrapLine(moved_obj);
  ASSERT_EQ(moved->BeginLocalTransform(), 0u);
  CAnnoLayerDrawSession session(&dc_);
  EXPECT_EQ(unselected->DrawSelectionOutline(session, unselected->GetPaddedOutline()), 0u);
  EXPECT_EQ(moved->DrawSelectionOutline(session, moved->GetPaddedOutline()), 0u);
  EXPECT_EQ(MaxAlpha(), 0);
}

// Within 5 of an end: that end, anchored at the other; else the points' box grown by 10.
TEST_F(DCObjLineDrawTest, HitTestFindsTheEndsAndTheBody) {
  auto line = WrapLine(AddConnector(1, {{20, 32}, {100, 32}}, 2));
  struct Case {
    tagAnnoPoint pt;
    uint32_t code;
    tagAnnoPoint anchor;
  };
  const std::vector<Case> cases = {
      {{24, 35}, kDCHandleLineStart, {100, 32}},
      {{96, 32}, kDCHandleLineEnd, {20, 32}},
      {{26, 32}, kDCHandleBody, kUntouched},
      {{60, 22}, kDCHandleBody, kUntouched},
      {{60, 45}, kDCHandleNone, kUntouched},
  };
  for (const Case& c : cases) {
    tagAnnoPoint anchor = kUntouched;
    EXPECT_EQ(line->HitTestHandle(c.pt, &anchor, true), c.code) << c.pt.x << ", " << c.pt.y;
    EXPECT_EQ(anchor.x, c.anchor.x) << c.pt.x << ", " << c.pt.y;
    EXPECT_EQ(anchor.y, c.anchor.y) << c.pt.x << ", " << c.pt.y;
  }
  EXPECT_EQ(CDCObjLine(nullptr).HitTestHandle({20, 32}, nullptr, true), kDCHandleNone);
}

// ---- Bounds, outlines, colour ---------------------------------------------------------------

// The base answer is the points' box grown by 12. A head longer than the line carries the end
// k = (9w − L) + w / 2 further along it; heads of kinds 1 and 2 grow the box by
// max(4w, 6, 14) = 14 each.
TEST_F(DCObjLineDrawTest, DecorationBoundsMakeRoomForHeads) {
  struct Case {
    const char* name;
    Points points;
    uint32_t start_style;
    uint32_t end_style;
    tagAnnoRect expected;
  };
  const std::vector<Case> cases = {
      {"plain ends", {{100, 100}, {102, 100}}, 1, 1, {88, 88, 114, 112}},
      // L = 2, k = 17: the end reaches (119, 100).
      {"short line", {{100, 100}, {102, 100}}, 1, 3, {74, 74, 133, 126}},
      // Coincident ends: E moves to (100, 99), L = 1, k = 18, E' = (100, 81).
      {"coincident ends", {{100, 100}, {100, 100}}, 1, 3, {74, 67, 126, 126}},
      {"heads at both ends", {{100, 100}, {200, 100}}, 3, 3, {60, 60, 240, 140}},
      // The dot carries the end but adds no margin.
      {"dot", {{100, 100}, {102, 100}}, 1, 4, {88, 88, 119, 112}},
  };
  for (const Case& c : cases) {
    auto line = WrapLine(AddConnector(1, c.points, 2, c.start_style, c.end_style));
    ExpectRect(line->GetDecorationBounds(), c.expected, c.name);
  }
}

// A peer's stroke width near the top of the u32 range makes the head margin the whole i32 range:
// the bounds stop at its ends instead of wrapping round to a box on the wrong side.
TEST_F(DCObjLineDrawTest, AHugePeerWidthSaturatesTheDecorationBounds) {
  for (const uint32_t end_style : {3u, 2u}) {
    auto line = WrapLine(AddConnector(1, {{100, 100}, {102, 100}}, 0xFFFFFFFFu, 3, end_style));
    const tagAnnoRect r = line->GetDecorationBounds();
    EXPECT_EQ(r.left, INT32_MIN) << end_style;
    EXPECT_EQ(r.top, INT32_MIN) << end_style;
    EXPECT_EQ(r.right, INT32_MAX) << end_style;
    EXPECT_EQ(r.bottom, INT32_MAX) << end_style;
  }
}

// The outlines are the box of the points in the line's own frame, mapped by its transform.
TEST_F(DCObjLineDrawTest, OutlinesFollowThePointsNotTheBox) {
  auto line = WrapLine(AddConnector(2, {{0, 0}, {40, -10}, {80, 40}}, 2, 1, 1, 10));
  const std::vector<std::pair<float, float>> expected = {{10, -10}, {90, -10}, {90, 40}, {10, 40}};
  for (const CDCObjOutline& outline :
       {line->GetSelectionOutline(), line->GetTransformedOrientedBounds(),
        line->GetPaddedOutline()}) {
    ASSERT_EQ(outline.points.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
      EXPECT_EQ(std::pair(outline.points[i].x, outline.points[i].y), expected[i]) << i;
    }
  }
  ExpectRect(line->GetInvalidateBounds(), line->GetTransformedBounds());
  EXPECT_FALSE(CDCObjLine(nullptr).GetSelectionOutline().closed);
  EXPECT_FALSE(WrapLine(AddObj(2, kBox))->GetTransformedOrientedBounds().closed);  // no points
}

// Under a pending turn the bounds are the box of the turned points: (10, 0) and (50, 20) turned
// a quarter to (0, 10) and (−20, 50).
TEST_F(DCObjLineDrawTest, BoundsUnderAPendingTurnAreThePointsBox) {
  auto line = WrapLine(AddConnector(1, {{10, 0}, {50, 20}}, 2));
  const tagAnnoRectF plain = line->GetBoundsRect();
  EXPECT_FLOAT_EQ(plain.left, 10);
  EXPECT_FLOAT_EQ(plain.bottom, 20);
  ASSERT_EQ(line->BeginLocalTransform(), 0u);
  ASSERT_EQ(line->ApplyLocalTransform({0, 1, -1, 0, 0, 0}), 0u);
  const tagAnnoRectF turned = line->GetBoundsRect();
  EXPECT_FLOAT_EQ(turned.left, -20);
  EXPECT_FLOAT_EQ(turned.top, 10);
  EXPECT_FLOAT_EQ(turned.right, 0);
  EXPECT_FLOAT_EQ(turned.bottom, 50);
}

TEST_F(DCObjLineDrawTest, StraightAndRotatedByLineType) {
  struct Case {
    uint32_t type;
    Points points;
    bool straight;
  };
  const std::vector<Case> cases = {
      {1, {{0, 0}, {10, 0}, {20, 5}}, true},
      {2, {{0, 0}, {10, 5}}, true},
      {2, {{0, 0}, {10, 0}, {10, 5}}, false},
      {3, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}, false},
  };
  for (const Case& c : cases) {
    auto obj = AddConnector(c.type, c.points, 2);
    EXPECT_EQ(WrapLine(obj)->IsStraightLine(), c.straight) << c.type;
  }
  EXPECT_TRUE(CDCObjLine(nullptr).IsStraightLine());
  EXPECT_TRUE(CDCObjLine(nullptr).IsRotated());
  EXPECT_FALSE(CDCObjLine(AddShape()).IsStraightLine());

  // A turned straight line does not count as rotated; a turned elbow does.
  for (const auto& [type, rotated] : {std::pair(1u, false), std::pair(2u, true)}) {
    auto obj = AddConnector(type, {{0, 0}, {10, 0}, {10, 5}}, 2);
    dynamic_cast<wbsdk::data::CWBObj&>(*obj).SetTransformEx({0, 1, -1, 0, 0, 0}, false);
    EXPECT_EQ(WrapLine(obj)->IsRotated(), rotated) << type;
  }
}

// The colour is the stroke's alone; setting it keeps the stroke's alpha and leaves the label's
// colour alone.
TEST_F(DCObjLineDrawTest, ColourIsTheStrokeColourOnly) {
  auto obj = AddConnector(1, {{0, 0}, {10, 0}}, 2);
  ASSERT_EQ(obj->SetAttr23(2, 0x11223344, 0, 1, 1, 0), 0u);
  SetLabel(obj, "x");
  obj->QueryText()->SetAttr43(0x55667788);
  auto line = WrapLine(obj);
  uint32_t colour = 0;
  ASSERT_EQ(line->GetColor(&colour), 0u);
  EXPECT_EQ(colour, 0xFF112233u);
  EXPECT_EQ(line->SetColor(0xAABBCC), 0u);
  EXPECT_EQ(line->GetStrokeFormat()[1], 0xAABBCC44u);
  uint32_t text_colour = 0;
  obj->QueryText()->GetAttr43(text_colour);
  EXPECT_EQ(text_colour, 0x55667788u);
  EXPECT_EQ(CDCObjLine(nullptr).GetColor(&colour), 1u);
}

}  // namespace
}  // namespace dc_obj_test
