// The note and hand tools' line width back in host units, and the tools' format after a host
// format at a display scale.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "anno/tools/anno_tool_format.h"
#include "tests/whiteboard/tools/dc_tool_test_support.h"
#include "whiteboard/tools/dc_tool_format_width.h"
#include "whiteboard/tools/dc_tool_pan.h"
#include "whiteboard/tools/dc_tool_sticky_note.h"

namespace dc_tool_test {
namespace {

// A division by the scale with halves rounded up: 5 at 2.0 is 2.5 and gives 3, while 1 at 3.0 is
// 0.33 and gives 0.
TEST(DCUnscaledLineWidth, DividesRoundingHalfUpUnlessTheScaleCountsAsZeroOrOne) {
  struct Case {
    uint32_t width;
    float scale;
    uint32_t expected;
  };
  constexpr uint32_t kMax = std::numeric_limits<uint32_t>::max();
  // Scales within a small tolerance of 0 or 1, infinity and NaN leave the width as it is. A
  // quotient too large for the field stops at its maximum, as with kMax at 0.5, which would
  // double.
  const Case cases[] = {
      {6, 2.0f, 3},          {5, 2.0f, 3},          {3, 2.0f, 2},
      {1, 3.0f, 0},          {7, 1.0000005f, 7},    {7, 0.0000005f, 7},
      {7, 0.0f, 7},          {4, 0.5f, 8},          {kMax, 0.5f, kMax},
      {7, std::numeric_limits<float>::infinity(), 7},
      {7, std::numeric_limits<float>::quiet_NaN(), 7},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DCUnscaledLineWidth(c.width, c.scale), c.expected)
        << c.width << " at " << c.scale;
  }
}

using DCToolFormatWidthTest = DCToolTest;

// The scale has to be set before the format, since SetFormat works at the scale the tool holds
// then. The width reads back as the host's 5, not as 10.
TEST_F(DCToolFormatWidthTest, AHostFormatKeepsHostWidthsAtScaleTwo) {
  CDCToolStickyNote note(&settings_);
  CDCToolPan pan(&settings_);
  for (CAnnoTool* tool : {static_cast<CAnnoTool*>(&note), static_cast<CAnnoTool*>(&pan)}) {
    ASSERT_EQ(tool->SetToolScale(2.0f), 0u);
    tagAnnoToolFormat format = AnnoSolidLineToolFormat({0x0000FF, 1.0f, 5, 1, 1});
    EXPECT_EQ(tool->SetFormat({0, 0, 0, 0}, format), 0u);
    EXPECT_EQ(tool->Format().line.color_line.width, 5u) << tool->ToolType();
  }
}

}  // namespace
}  // namespace dc_tool_test
