// The tools' line width back in host units, the tools' format after a host format at a display
// scale, and the line-style record they write.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "anno/tools/anno_tool_format.h"
#include "engine/anno_dpi_scale.h"
#include "tests/whiteboard/tools/dc_tool_test_support.h"
#include "whiteboard/tools/dc_tool_auto_shape.h"
#include "whiteboard/tools/dc_tool_format.h"
#include "whiteboard/tools/dc_tool_line.h"
#include "whiteboard/tools/dc_tool_pan.h"
#include "whiteboard/tools/dc_tool_path_auto_shape.h"
#include "whiteboard/tools/dc_tool_pens.h"
#include "whiteboard/tools/dc_tool_sticky_note.h"

namespace dc_tool_test {
namespace {

TEST(DCUnscaledLineWidth, DividesRoundingHalfUpUnlessTheScaleCountsAsZeroOrOne) {
  struct Case {
    uint32_t width;
    float scale;
    uint32_t expected;
  };
  constexpr uint32_t kMax = std::numeric_limits<uint32_t>::max();
  const Case cases[] = {
      {6, 2.0f, 3},          {5, 2.0f, 3},          {3, 2.0f, 2},
      {1, 3.0f, 0},          {7, 1.0000005f, 7},    {7, 0.0000005f, 7},
      {7, 0.0f, 7},          {4, 0.5f, 8},          {kMax, 0.5f, kMax},
      {7, std::numeric_limits<float>::infinity(), 7},
      {7, std::numeric_limits<float>::quiet_NaN(), 7},
      {7, -2.0f, 7},         {kMax, 2e-6f, kMax},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DCUnscaledLineWidth(c.width, c.scale), c.expected)
        << c.width << " at " << c.scale;
  }
}

using DCToolFormatWidthTest = DCToolTest;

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

TEST(DCLineStyleRecord, KeepsTheStrokeStyleInRecordOrder) {
  const AnnoToolStrokeStyle style{16, 0xFFB66C60, 3, 1, 2, 4};
  EXPECT_EQ(DCLineStyleRecord(style), (wbsdk::data::WBLineStyle{16, 0xFFB66C60, 3, 1, 2, 4}));
}

// Every tool that takes a host format back to host units, at the tool's scale and the display
// scale alike (the shapes read the display scale).
class DCToolHostWidthTest : public DCToolTest {
 protected:
  void SetUp() override {
    DCToolTest::SetUp();
    ResetDpiScaleForTesting();
  }
  void TearDown() override {
    ResetDpiScaleForTesting();
    DCToolTest::TearDown();
  }

  std::vector<std::unique_ptr<CAnnoTool>> AllTools() {
    std::vector<std::unique_ptr<CAnnoTool>> tools;
    tools.push_back(std::make_unique<CDCToolLine>(CDCToolLine::kLineType, &settings_));
    tools.push_back(std::make_unique<CDCToolLine>(CDCToolLine::kConnectorType, &settings_));
    tools.push_back(std::make_unique<CDCToolScribble>(&settings_));
    tools.push_back(std::make_unique<CDCToolSmoothPen>(&settings_));
    tools.push_back(std::make_unique<CDCToolAutoEllipse>(&settings_));
    tools.push_back(std::make_unique<CDCToolPathAutoRectangle>(&settings_));
    tools.push_back(std::make_unique<CDCToolStickyNote>(&settings_));
    tools.push_back(std::make_unique<CDCToolPan>(&settings_));
    return tools;
  }

  // The tool's line width after a host format of host_width at scale.
  static uint32_t WidthAfterHostFormat(CAnnoTool& tool, uint32_t host_width, float scale) {
    EXPECT_EQ(tool.SetToolScale(scale), 0u);
    tagAnnoToolFormat format = AnnoSolidLineToolFormat({0x0000FF, 1.0f, host_width, 1, 1});
    EXPECT_EQ(tool.SetFormat({0, 0, 0, 0}, format), 0u);
    return tool.Format().line.color_line.width;
  }
};

TEST_F(DCToolHostWidthTest, EveryToolKeepsTheHostWidth) {
  struct Case {
    uint32_t host_width;
    float scale;
    uint32_t expected;
  };
  constexpr uint32_t kMax = std::numeric_limits<uint32_t>::max();
  // At a scale just above the tolerance the scaled width rounds up, and back in host units it
  // would no longer fit its field.
  const Case cases[] = {{5, 2.0f, 5}, {5, 1.0f, 5}, {kMax, 2e-6f, kMax}};
  for (const Case& c : cases) {
    ASSERT_EQ(GetDpiScale().SetScale(c.scale), 0u);
    for (const std::unique_ptr<CAnnoTool>& tool : AllTools()) {
      EXPECT_EQ(WidthAfterHostFormat(*tool, c.host_width, c.scale), c.expected)
          << "tool " << tool->ToolType() << ", width " << c.host_width << " at " << c.scale;
    }
  }
}

}  // namespace
}  // namespace dc_tool_test
