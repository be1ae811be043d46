// The path shape tools' templates and previews, and the shape tools the factory makes per code.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/anno_dpi_scale.h"
#include "tests/whiteboard/tools/dc_shape_tool_pixels.h"
#include "tests/whiteboard/tools/dc_tool_test_support.h"
#include "whiteboard/objs/dc_obj_text.h"
#include "whiteboard/tools/dc_shape_path_template.h"
#include "whiteboard/tools/dc_tool_auto_shape.h"
#include "whiteboard/tools/dc_tool_path_auto_shape.h"
#include "whiteboard/tools/dc_tool_shape_factory.h"

namespace dc_tool_test {
namespace {

// Checks the shape tools from two sides: drags whose previews are read back as pixels from the
// feedback layer, and a table that runs the factory over its codes. The preview is drawn from the
// tool's outline template, while the object made on release does not depend on it, so a tool with
// a bad or empty template still creates its shape. The display scale is shared state outside the
// fixture, so it is reset both before and after each test.
class DCToolPathAutoShapeTest : public DCToolTest {
 protected:
  void SetUp() override {
    DCToolTest::SetUp();
    ResetDpiScaleForTesting();
  }
  void TearDown() override {
    ResetDpiScaleForTesting();
    DCToolTest::TearDown();
  }

  int AlphaAt(int x, int y) { return dc_tool_test::AlphaAt(*layer_, x, y); }
  // Used for points where the outline should be, while AlphaAt reads the one pixel that should be
  // empty.
  bool PaintedAround(int x, int y) { return dc_tool_test::PaintedAround(*layer_, x, y); }
};

TEST_F(DCToolPathAutoShapeTest, TheEllipsePreviewSpansTheDrag) {
  auto tool = MakeTool<CDCToolPathAutoEllipse>(&settings_);
  Send(*tool, kAnnoMsgLButtonDown, 100, 50);
  // A move returns 0 when its preview was drawn; the template tests below get 1 when it could not
  // be.
  EXPECT_EQ(Send(*tool, kAnnoMsgMouseMove, 300, 150), 0u);
  // The two half ellipses meet at the middle of the left and right edges.
  EXPECT_TRUE(PaintedAround(100, 100));
  EXPECT_TRUE(PaintedAround(300, 100));
  EXPECT_TRUE(PaintedAround(200, 50));
  EXPECT_TRUE(PaintedAround(200, 150));
  // The centre stays clear, so the preview is an outline without a fill.
  EXPECT_EQ(AlphaAt(200, 100), 0);
  // The centre is (200, 100) and the radii are 100 and 50. This point gives 0.94² + 0.88², about
  // 1.66, which is above 1 and so outside the curve, though it is only 6 pixels in from the box
  // corner.
  EXPECT_EQ(AlphaAt(106, 56), 0);  // inside the box, outside the ellipse
  EXPECT_EQ(AlphaAt(80, 100), 0);
}

TEST_F(DCToolPathAutoShapeTest, AZeroAreaDragDrawsNothingWithoutError) {
  auto tool = MakeTool<CDCToolPathAutoRectangle>(&settings_);
  Send(*tool, kAnnoMsgLButtonDown, 100, 50);
  Send(*tool, kAnnoMsgMouseMove, 101, 50);
  Send(*tool, kAnnoMsgMouseMove, 100, 50);  // back onto the anchor
  // The right edge is back at the anchor's x, so the rectangle has no width, and with y unchanged
  // no height either.
  EXPECT_EQ(tool->DragRect().right, 100);
  EXPECT_LE(PaintedPixels(), 16);  // at most the stroke's dot
}

TEST_F(DCToolPathAutoShapeTest, ATemplateWhosePointsMissTheLettersPreviewsNothingYetCreates) {
  auto tool = MakeTool<CDCToolPathAutoRectangle>(&settings_);
  // A copy is edited and handed back through the setter. One x and one y are removed together, so
  // the two lists still match each other but are one point short of what the command letters use.
  ShapePathTemplate broken = tool->OutlineTemplate();
  ASSERT_FALSE(broken.commands.empty());
  broken.xs.pop_back();
  broken.ys.pop_back();
  tool->SetOutlineTemplate(broken);
  Send(*tool, kAnnoMsgLButtonDown, 100, 50);
  // The move reports the failed preview with 1 and leaves the layer empty, but the drag itself
  // goes on.
  EXPECT_EQ(Send(*tool, kAnnoMsgMouseMove, 200, 150), 1u);
  EXPECT_EQ(PaintedPixels(), 0);
  Send(*tool, kAnnoMsgLButtonUp, 200, 150);
  // The release sends command 1, which adds the object, and then 21, just as in the test with an
  // empty template.
  EXPECT_EQ(owner_.Codes(), (std::vector<uint32_t>{1, 21}));
  ASSERT_EQ(owner_.created.size(), 1u);
  EXPECT_EQ(std::dynamic_pointer_cast<CDCObjShape>(owner_.created[0])->GetShapeType(), 1u);
}

TEST_F(DCToolPathAutoShapeTest, WithoutTemplateAPathToolPreviewsNothingYetCreates) {
  auto tool = MakeTool<CDCToolPathAutoRectangle>(&settings_);
  // An empty template takes the same course as a broken one: 1 from the move, no pixels, and both
  // commands on release.
  tool->SetOutlineTemplate({});
  Send(*tool, kAnnoMsgLButtonDown, 100, 50);
  EXPECT_EQ(Send(*tool, kAnnoMsgMouseMove, 200, 150), 1u);
  EXPECT_EQ(PaintedPixels(), 0);
  Send(*tool, kAnnoMsgLButtonUp, 200, 150);
  EXPECT_EQ(owner_.Codes(), (std::vector<uint32_t>{1, 21}));
}

TEST_F(DCToolPathAutoShapeTest, LoadingFollowsTheShapeType) {
  // The first argument is the shape type and decides what is loaded; 1009 has no outline. The
  // second, 14, is the code whose factory-made tool does have one, which shows that the code plays
  // no part here.
  CDCToolPathAutoShape without_outline(1009, 14, &settings_);
  EXPECT_FALSE(without_outline.HasOutlineTemplate());
  CDCToolPathAutoEllipse ellipse(&settings_);
  EXPECT_EQ(ellipse.OutlineTemplate().commands, "MAA");
  // One arc record for each A in the letters; the M only sets the starting point.
  ASSERT_EQ(ellipse.OutlineTemplate().arcs.size(), 2u);
  // A fixed shape built directly holds the base's empty fallback until it loads its own.
  CDCToolAutoOctagon octagon(&settings_);
  EXPECT_FALSE(octagon.HasOutlineTemplate());
  CDCToolPathAutoShape::LoadOutlineTemplate(octagon);
  // Eight L letters for the eight sides, with M to start and Z to close.
  EXPECT_EQ(octagon.OutlineTemplate().commands, "MLLLLLLLLZ");
}

// ---- The factory -------------------------------------------------------------------------------

template <typename Tool>
bool Is(const CAnnoTool* tool) {
  // Each instantiation is a plain function, so its address fits the table's function pointer. A
  // class derived from Tool passes as well.
  return dynamic_cast<const Tool*>(tool) != nullptr;
}

// One row of expectations. The code is what the factory is given, and stored_code is what the tool
// then reports as its type. They differ where several codes share a class: 14, 15 and 21 all give
// a tool that reports 14.
struct FactoryRow {
  int32_t code;
  bool (*is_class)(const CAnnoTool*);
  uint32_t stored_code;
  uint32_t shape_type;
  float width, height;
  bool has_template;  // a template loaded for the preview
};

TEST_F(DCToolPathAutoShapeTest, TheFactoryMakesEveryShapeCodesClassWithItsSize) {
  // The four rows without a template, 24, 38, 39 and 41, are real shape tools all the same; they
  // just report no outline template.
  const FactoryRow rows[] = {
      {14, Is<CDCToolPathAutoRectangle>, 14, 1, 80, 80, true},
      {15, Is<CDCToolPathAutoRectangle>, 14, 1, 80, 80, true},
      {21, Is<CDCToolPathAutoRectangle>, 14, 1, 80, 80, true},
      {16, Is<CDCToolPathAutoRoundedRectangle>, 16, 2, 80, 80, true},
      {17, Is<CDCToolPathAutoRoundedRectangle>, 16, 2, 80, 80, true},
      {22, Is<CDCToolPathAutoRoundedRectangle>, 16, 2, 80, 80, true},
      {18, Is<CDCToolPathAutoEllipse>, 18, 3, 100, 100, true},
      {19, Is<CDCToolPathAutoEllipse>, 18, 3, 100, 100, true},
      {23, Is<CDCToolPathAutoEllipse>, 18, 3, 100, 100, true},
      {24, Is<CDCToolAutoDiamond>, 24, 4, 100, 100, false},
      {38, Is<CDCToolAutoEllipse>, 38, 3, 100, 100, false},
      {39, Is<CDCToolAutoRectangle>, 39, 1, 80, 80, false},
      {41, Is<CDCToolAutoTriangle>, 41, 11, 100, 100, false},
      {47, Is<CDCToolAutoStar>, 47, 8, 80, 80, true},
      {48, Is<CDCToolAutoOffPage>, 48, 1000, 80, 80, true},
      {49, Is<CDCToolAutoData>, 49, 1001, 80, 58, true},
      {50, Is<CDCToolAutoBarrel>, 50, 1002, 73, 80, true},
      {51, Is<CDCToolAutoDelay>, 51, 1003, 80, 70, true},
      {52, Is<CDCToolAutoDisplay>, 52, 1004, 80, 63, true},
      {53, Is<CDCToolAutoDocument>, 53, 1005, 80, 80, true},
      {54, Is<CDCToolAutoManualInput>, 54, 1006, 80, 59, true},
      {55, Is<CDCToolAutoMerge>, 55, 1007, 80, 73, true},
      {56, Is<CDCToolAutoMultiDoc>, 56, 1008, 80, 66, true},
      {57, Is<CDCToolAutoTerminator>, 57, 1010, 80, 58, true},
      {58, Is<CDCToolAutoPredefProcess>, 58, 1011, 80, 64, true},
      {59, Is<CDCToolAutoPreparation>, 59, 1012, 80, 59, true},
      {60, Is<CDCToolAutoCloud>, 60, 13, 80, 58, true},
      {61, Is<CDCToolAutoArrowLeft>, 61, 17, 80, 79, true},
      {62, Is<CDCToolAutoArrowRight>, 62, 12, 80, 79, true},
      {63, Is<CDCToolAutoArrowLeftRight>, 63, 14, 80, 57, true},
      {64, Is<CDCToolAutoOctagon>, 64, 15, 80, 80, true},
      {65, Is<CDCToolAutoHexagon>, 65, 16, 80, 71, true},
      {66, Is<CDCToolAutoPentagon>, 66, 18, 80, 80, true},
      {67, Is<CDCToolAutoHeart>, 67, 9, 80, 70, true},
      {68, Is<CDCToolPathAutoDecagon>, 68, 19, 80, 76, true},
      {69, Is<CDCToolPathAutoCube>, 69, 20, 80, 80, true},
      {70, Is<CDCToolPathAutoCross>, 70, 7, 80, 80, true},
      {71, Is<CDCToolPathAutoTrapezoid>, 71, 21, 80, 57, true},
      {72, Is<CDCToolPathAutoOr>, 72, 1013, 80, 80, true},
      {73, Is<CDCToolPathAutoSummingJunction>, 73, 1014, 80, 80, true},
      {74, Is<CDCToolPathAutoManualOperation>, 74, 1015, 80, 65, true},
      {75, Is<CDCToolPathAutoCard>, 75, 1016, 80, 65, true},
      {76, Is<CDCToolPathAutoHardDisk>, 76, 1017, 80, 73, true},
      {77, Is<CDCToolPathAutoInternalStorage>, 77, 1018, 80, 65, true},
      {78, Is<CDCToolPathAutoDisplayFlowchart>, 78, 1019, 80, 66, true},
      {79, Is<CDCToolPathAutoLoopLimit>, 79, 1020, 80, 65, true},
      {80, Is<CDCToolPathAutoCollate>, 80, 1021, 63, 80, true},
      {81, Is<CDCToolPathAutoActor>, 81, 2000, 46, 80, true},
      {82, Is<CDCToolPathAutoNote>, 82, 2001, 80, 58, true},
      {83, Is<CDCToolPathAutoPackage>, 83, 2002, 80, 66, true},
      {84, Is<CDCToolPathAutoUseCase>, 84, 2003, 80, 58, true},
      {85, Is<CDCToolPathAutoSendSignal>, 85, 2004, 80, 55, true},
      {86, Is<CDCToolPathAutoReceiveSignal>, 86, 2005, 80, 55, true},
      {87, Is<CDCToolPathAutoPlus>, 87, 3000, 80, 80, true},
      {88, Is<CDCToolPathAutoMinus>, 88, 3001, 80, 20, true},
      {89, Is<CDCToolPathAutoMultiply>, 89, 3002, 80, 80, true},
      {90, Is<CDCToolPathAutoDivide>, 90, 3003, 60, 80, true},
      {91, Is<CDCToolPathAutoEqual>, 91, 3004, 80, 59, true},
      {92, Is<CDCToolPathAutoNotEqual>, 92, 3005, 76, 80, true},
  };
  for (const FactoryRow& row : rows) {
    SCOPED_TRACE(row.code);
    // The factory returns a raw pointer that the caller must take over, so it goes straight into a
    // unique_ptr.
    std::unique_ptr<CAnnoTool> tool(DCCreateShapeTool(row.code, &settings_));
    ASSERT_NE(tool, nullptr);
    EXPECT_TRUE(row.is_class(tool.get()));
    // No reference is counted on a new tool, which leaves the unique_ptr as its one owner.
    EXPECT_EQ(tool->RefCount(), 0u);
    EXPECT_EQ(tool->ToolType(), row.stored_code);
    // This cast is not checked at run time; it relies on each class in the table being derived
    // from CDCToolAutoShape.
    const auto& shape_tool = static_cast<const CDCToolAutoShape&>(*tool);
    EXPECT_EQ(shape_tool.GetShapeType(), row.shape_type);
    EXPECT_EQ(shape_tool.DefaultWidth(), row.width);
    EXPECT_EQ(shape_tool.DefaultHeight(), row.height);
    EXPECT_EQ(shape_tool.HasOutlineTemplate(), row.has_template);
  }
}

TEST_F(DCToolPathAutoShapeTest, TheFactoryMakesNoToolForOtherCodes) {
  // Codes just outside the table and in its gaps, such as 13, 20, 40 and 93. 43 is the pan tool's
  // type, and 1000 is a shape type in the table but not a code. They must give null, not some
  // default shape.
  for (int32_t code : {-1, 0, 9, 11, 12, 13, 20, 25, 37, 40, 42, 43, 46, 93, 1000}) {
    EXPECT_EQ(DCCreateShapeTool(code, &settings_), nullptr) << code;
  }
}

}  // namespace
}  // namespace dc_tool_test
