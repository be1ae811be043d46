// The whiteboard's tool set: which tool each code gets, the code it reports, and the set-up every
// tool gets from the set.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "anno/tools/anno_tool_factory.h"
#include "anno/tools/anno_tool_set_impl.h"
#include "engine/anno_app_settings.h"
#include "whiteboard/tools/dc_tool_auto_shape.h"
#include "whiteboard/tools/dc_tool_eraser.h"
#include "whiteboard/tools/dc_tool_line.h"
#include "whiteboard/tools/dc_tool_pan.h"
#include "whiteboard/tools/dc_tool_path_auto_shape.h"
#include "whiteboard/tools/dc_tool_pens.h"
#include "whiteboard/tools/dc_tool_rich_text.h"
#include "whiteboard/tools/dc_tool_sticky_note.h"

namespace {

class DCToolFactoryTest : public ::testing::Test {
 protected:
  DCToolFactoryTest() { settings_.mode = kAnnoModeWhiteboard; }
  CAnnoAppSettings settings_{};
};

template <typename T>
bool Is(CAnnoTool* tool) {
  return dynamic_cast<T*>(tool) != nullptr;
}

TEST_F(DCToolFactoryTest, EachCodeGetsItsToolReportingItsCode) {
  struct Case {
    int32_t code;
    std::function<bool(CAnnoTool*)> is_expected;
    uint32_t reported_code;
  };
  const Case cases[] = {
      {0, Is<CDCToolPanViewOnly>, 0},
      {1, Is<CDCToolSmoothPen>, 1},
      {2, Is<CDCToolScribble>, 2},
      {5, Is<CDCToolRichText>, 5},
      {7, Is<CDCToolEraser>, 7},
      {11, Is<CDCToolLine>, 11},
      {13, Is<CDCToolLine>, 13},
      {20, Is<CDCToolLine>, 20},
      {42, Is<CDCToolLine>, 42},
      {36, Is<CDCToolFadePen>, 36},
      {40, Is<CDCToolStickyNote>, 40},
      {43, Is<CDCToolPan>, 43},
      {15, Is<CDCToolPathAutoRectangle>, 14},
      {21, Is<CDCToolPathAutoRectangle>, 14},
      {22, Is<CDCToolPathAutoRoundedRectangle>, 16},
      {23, Is<CDCToolPathAutoEllipse>, 18},
      {24, Is<CDCToolAutoDiamond>, 24},
      {38, Is<CDCToolAutoEllipse>, 38},
      {47, Is<CDCToolAutoStar>, 47},
      {67, Is<CDCToolAutoHeart>, 67},
      {68, Is<CDCToolPathAutoDecagon>, 68},
      {92, Is<CDCToolPathAutoNotEqual>, 92},
  };
  for (const Case& c : cases) {
    CAnnoTool* tool = AnnoCreateTool(c.code, &settings_);
    ASSERT_NE(tool, nullptr) << c.code;
    EXPECT_TRUE(c.is_expected(tool)) << c.code;
    EXPECT_EQ(tool->ToolType(), c.reported_code) << c.code;
    tool->AddRef();
    tool->ReleaseRef();
  }
}

TEST_F(DCToolFactoryTest, CodesWithoutAWhiteboardToolGetNone) {
  // The picker is made with its selection record; the other codes have no whiteboard tool.
  for (int32_t code : {3, 4, 6, 8, 9, 10, 25, 30, 35, 37}) {
    EXPECT_EQ(AnnoCreateTool(code, &settings_), nullptr) << code;
  }
}

TEST_F(DCToolFactoryTest, TheSetHoldsOneSetUpToolPerCode) {
  CAnnoToolSetImpl set(&settings_);
  EXPECT_EQ(set.CreateTools(), 0u);
  // 59 shape codes, 5 line codes, 3 pens, 2 hand tools, the eraser, the text box and the sticky
  // note.
  EXPECT_EQ(set.ToolCount(), 72u);
  CAnnoTool* connector = set.FindTool(42);
  ASSERT_NE(connector, nullptr);
  EXPECT_EQ(connector->RefCount(), 1u);
  EXPECT_EQ(connector->DefaultCursorId(), 106u);  // its cursor came from UpdateCursor
  EXPECT_EQ(connector->StrokeStyle().width, 3u);  // and its format from InitFormat
}

}  // namespace
