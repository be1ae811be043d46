// Tests of the arrow heads at the tips of lines: their sizes by width and style, the pointed head
// and the dot read back from the pixels of a bitmap, and the lines that have no head.
#include "render/anno_arrow_head.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <limits>
#include <string>

#include "render/anno_layer_draw_session.h"
#include "tests/anno/doc/anno_stroke_canvas_fixture.h"

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

tagAnnoLineFormat Line(uint32_t width, float alpha = 1) {
  tagAnnoLineFormat format{};
  format.header_length = sizeof(tagAnnoLineFormat);
  format.kind = 1;
  format.color_line.width = width;
  format.color_line.color = 0x0000FF;  // red
  format.color_line.alpha = alpha;
  return format;
}

TEST(ArrowHeadSizeTest, ByWidthAndStyle) {
  struct tagCase {
    float width;
    uint32_t style;
    tagAnnoArrowHeadSize size;
  };
  const tagCase cases[] = {
      {1, kAnnoArrowHeadPointed, {6, 10.5f, 7}},
      {1, kAnnoArrowHeadPointedFlat, {6, 6, 7}},
      {3, kAnnoArrowHeadPointed, {12, 18, 7}},
      {5, kAnnoArrowHeadPointed, {20, 30, 10}},
      {5, kAnnoArrowHeadPointedFlat, {20, 20, 10}},
  };
  for (const tagCase& test : cases) {
    const tagAnnoArrowHeadSize size = AnnoArrowHeadSize(test.width, test.style);
    EXPECT_FLOAT_EQ(size.reach, test.size.reach) << test.width << " " << test.style;
    EXPECT_FLOAT_EQ(size.neck, test.size.neck) << test.width << " " << test.style;
    EXPECT_FLOAT_EQ(size.half_width, test.size.half_width) << test.width << " " << test.style;
  }
}

class ArrowHeadDrawTest : public anno_test::BitmapCanvasTest<64, 64> {};

// Style 1, width 1, from (10, 32) to the tip (50, 32): barbs 6 back reaching 7 to each side,
// the neck 10.5 back; the line itself is not drawn.
TEST_F(ArrowHeadDrawTest, APointedHeadFillsItsPolygonAtTheTip) {
  const uint32_t style = kAnnoArrowHeadPointed;
  EXPECT_EQ(AnnoDrawArrowHead(&dc_, {50, 32}, {10, 32}, Line(1), &style), 0u);
  EXPECT_TRUE(Painted(48, 32));
  EXPECT_TRUE(Painted(45, 28));  // towards the upper barb
  EXPECT_TRUE(Painted(45, 36));
  EXPECT_FALSE(Painted(45, 24));  // beyond the barb
  EXPECT_FALSE(Painted(52, 32));  // beyond the tip
  EXPECT_FALSE(Painted(30, 32));  // the line
  const tagAnnoRect dirty = dc_.DirtyRect();
  EXPECT_LE(dirty.left, 39);
  EXPECT_LE(dirty.top, 25);
  EXPECT_GE(dirty.right, 50);
  EXPECT_GE(dirty.bottom, 39);
  EXPECT_GE(dirty.left, 35);
  EXPECT_LE(dirty.right, 54);
}

TEST_F(ArrowHeadDrawTest, ADotSitsTwiceTheWidthBackFromTheTip) {
  const uint32_t style = kAnnoArrowHeadDot;
  CAnnoLayerDrawSession no_layer(static_cast<CAnnoDeviceContext*>(nullptr));
  EXPECT_EQ(AnnoDrawArrowHead(no_layer, {50, 32}, {10, 32}, Line(4), &style), 1u);
  EXPECT_EQ(AnnoDrawArrowHead(&dc_, {50, 32}, {10, 32}, Line(4), &style), 0u);
  EXPECT_TRUE(Painted(42, 32));  // the centre, 8 back
  EXPECT_TRUE(Painted(42, 26));
  EXPECT_FALSE(Painted(42, 42));  // beyond the radius of 8
  EXPECT_FALSE(Painted(52, 32));
}

// A start equal to the tip has no direction: the head would be a NaN path. It is refused before
// any path is recorded or handed to the context, with the reason logged.
TEST_F(ArrowHeadDrawTest, ALineOfNoDirectionIsRefusedBeforeAnyPathIsMade) {
  for (const uint32_t style : {kAnnoArrowHeadPointed, kAnnoArrowHeadDot}) {
    logs().clear();
    EXPECT_EQ(AnnoDrawArrowHead(&dc_, {30, 30}, {30, 30}, Line(2), &style), 1u);
    bool reason = false;
    for (const tkb::log_line& line : logs().lines()) {
      const bool ours = line.text.find("[AnnoDrawArrowHead]") != std::string::npos;
      reason = reason || ours;
      EXPECT_TRUE(ours) << "the context was handed the head: " << line.text;
    }
    EXPECT_TRUE(reason) << style;
  }
  EXPECT_TRUE(dc_.IsDirtyRectEmpty());
  EXPECT_EQ(TouchedCount(), 0);
}

TEST_F(ArrowHeadDrawTest, LinesWithoutHeadDrawNothing) {
  struct tagCase {
    const char* what;
    tagAnnoPointF tip;
    tagAnnoPointF start;
    tagAnnoLineFormat format;
    uint32_t style;
    uint32_t result;
  };
  const tagCase cases[] = {
      {"start equals tip", {30, 30}, {30, 30}, Line(2), kAnnoArrowHeadPointed, 1},
      {"start equals tip, dot", {30, 30}, {30, 30}, Line(2), kAnnoArrowHeadDot, 1},
      {"start not a number", {30, 30}, {kNaN, 30}, Line(2), kAnnoArrowHeadPointed, 1},
      {"tip not a number", {kNaN, 30}, {10, 30}, Line(2), kAnnoArrowHeadPointed, 1},
      {"alpha 0", {30, 30}, {10, 30}, Line(2, 0), kAnnoArrowHeadPointed, 1},
      {"alpha not a number", {30, 30}, {10, 30}, Line(2, kNaN), kAnnoArrowHeadPointed, 1},
      {"width 0", {30, 30}, {10, 30}, Line(0), kAnnoArrowHeadPointed, 1},
      {"no such style", {30, 30}, {10, 30}, Line(2), 7, 0},
  };
  for (const tagCase& test : cases) {
    EXPECT_EQ(AnnoDrawArrowHead(&dc_, test.tip, test.start, test.format, &test.style),
              test.result)
        << test.what;
  }
  EXPECT_EQ(AnnoDrawArrowHead(&dc_, {30, 30}, {10, 30}, Line(2), nullptr), 1u);
  EXPECT_EQ(AnnoDrawArrowHead(static_cast<CAnnoDeviceContext*>(nullptr), {30, 30}, {10, 30},
                              Line(2), nullptr),
            1u);
  EXPECT_TRUE(dc_.IsDirtyRectEmpty());
  EXPECT_EQ(TouchedCount(), 0);
}

}  // namespace
