// One row per shape tool-type code: which class it gets, the size a click creates, and whether the
// finished class's template must be loaded after construction.
#include "whiteboard/tools/dc_tool_shape_factory.h"

#include <algorithm>
#include <iterator>

#include "whiteboard/tools/dc_tool_auto_shape.h"
#include "whiteboard/tools/dc_tool_path_auto_shape.h"

namespace {

using MakeShapeTool = CDCToolAutoShape* (*)(const CAnnoAppSettings*);

// Gives each tool class a plain function of one common signature, so the table can hold constant
// function pointers. The class must derive from CDCToolAutoShape and be constructible from the
// settings alone.
template <typename Tool>
CDCToolAutoShape* Make(const CAnnoAppSettings* settings) {
  // Nothing here keeps the pointer: it travels up through DCCreateShapeTool, whose caller has to
  // take charge of the object.
  return new Tool(settings);
}

// What the constructor leaves: the size of the tools no row gives another.
constexpr float kConstructedSide = 100.0f;

// One code's recipe. The lookup stops at the first match, so a second row with the same code would
// never be reached.
struct ShapeToolRow {
  int32_t code;
  MakeShapeTool make;
  float width;
  float height;
  // The fixed shapes drawn from a template are built with the base's empty fallback: they load
  // their own once their class is complete.
  bool reload_template;
};

// Several codes may share a class: 14, 15 and 21 all make the rectangle tool, which is built with
// tool type 14 whichever row was used. The search is linear, so the ascending order only helps the
// reader, and gaps are allowed: 20, 40 and 42 to 46, for example, have no row. The template reload
// is set for 47 to 67 only; the path classes load theirs in their own constructor, so a new path
// row should say false.
constexpr ShapeToolRow kShapeTools[] = {
    {14, Make<CDCToolPathAutoRectangle>, 80, 80, false},
    {15, Make<CDCToolPathAutoRectangle>, 80, 80, false},
    {16, Make<CDCToolPathAutoRoundedRectangle>, 80, 80, false},
    {17, Make<CDCToolPathAutoRoundedRectangle>, 80, 80, false},
    {18, Make<CDCToolPathAutoEllipse>, kConstructedSide, kConstructedSide, false},
    {19, Make<CDCToolPathAutoEllipse>, kConstructedSide, kConstructedSide, false},
    {21, Make<CDCToolPathAutoRectangle>, 80, 80, false},
    {22, Make<CDCToolPathAutoRoundedRectangle>, 80, 80, false},
    {23, Make<CDCToolPathAutoEllipse>, kConstructedSide, kConstructedSide, false},
    {24, Make<CDCToolAutoDiamond>, kConstructedSide, kConstructedSide, false},
    {38, Make<CDCToolAutoEllipse>, kConstructedSide, kConstructedSide, false},
    {39, Make<CDCToolAutoRectangle>, 80, 80, false},
    {41, Make<CDCToolAutoTriangle>, kConstructedSide, kConstructedSide, false},
    {47, Make<CDCToolAutoStar>, 80, 80, true},
    {48, Make<CDCToolAutoOffPage>, 80, 80, true},
    {49, Make<CDCToolAutoData>, 80, 58, true},
    {50, Make<CDCToolAutoBarrel>, 73, 80, true},
    {51, Make<CDCToolAutoDelay>, 80, 70, true},
    {52, Make<CDCToolAutoDisplay>, 80, 63, true},
    {53, Make<CDCToolAutoDocument>, 80, 80, true},
    {54, Make<CDCToolAutoManualInput>, 80, 59, true},
    {55, Make<CDCToolAutoMerge>, 80, 73, true},
    {56, Make<CDCToolAutoMultiDoc>, 80, 66, true},
    {57, Make<CDCToolAutoTerminator>, 80, 58, true},
    {58, Make<CDCToolAutoPredefProcess>, 80, 64, true},
    {59, Make<CDCToolAutoPreparation>, 80, 59, true},
    {60, Make<CDCToolAutoCloud>, 80, 58, true},
    {61, Make<CDCToolAutoArrowLeft>, 80, 79, true},
    {62, Make<CDCToolAutoArrowRight>, 80, 79, true},
    {63, Make<CDCToolAutoArrowLeftRight>, 80, 57, true},
    {64, Make<CDCToolAutoOctagon>, 80, 80, true},
    {65, Make<CDCToolAutoHexagon>, 80, 71, true},
    {66, Make<CDCToolAutoPentagon>, 80, 80, true},
    {67, Make<CDCToolAutoHeart>, 80, 70, true},
    {68, Make<CDCToolPathAutoDecagon>, 80, 76, false},
    {69, Make<CDCToolPathAutoCube>, 80, 80, false},
    {70, Make<CDCToolPathAutoCross>, 80, 80, false},
    {71, Make<CDCToolPathAutoTrapezoid>, 80, 57, false},
    {72, Make<CDCToolPathAutoOr>, 80, 80, false},
    {73, Make<CDCToolPathAutoSummingJunction>, 80, 80, false},
    {74, Make<CDCToolPathAutoManualOperation>, 80, 65, false},
    {75, Make<CDCToolPathAutoCard>, 80, 65, false},
    {76, Make<CDCToolPathAutoHardDisk>, 80, 73, false},
    {77, Make<CDCToolPathAutoInternalStorage>, 80, 65, false},
    {78, Make<CDCToolPathAutoDisplayFlowchart>, 80, 66, false},
    {79, Make<CDCToolPathAutoLoopLimit>, 80, 65, false},
    {80, Make<CDCToolPathAutoCollate>, 63, 80, false},
    {81, Make<CDCToolPathAutoActor>, 46, 80, false},
    {82, Make<CDCToolPathAutoNote>, 80, 58, false},
    {83, Make<CDCToolPathAutoPackage>, 80, 66, false},
    {84, Make<CDCToolPathAutoUseCase>, 80, 58, false},
    {85, Make<CDCToolPathAutoSendSignal>, 80, 55, false},
    {86, Make<CDCToolPathAutoReceiveSignal>, 80, 55, false},
    {87, Make<CDCToolPathAutoPlus>, 80, 80, false},
    {88, Make<CDCToolPathAutoMinus>, 80, 20, false},
    {89, Make<CDCToolPathAutoMultiply>, 80, 80, false},
    {90, Make<CDCToolPathAutoDivide>, 60, 80, false},
    {91, Make<CDCToolPathAutoEqual>, 80, 59, false},
    {92, Make<CDCToolPathAutoNotEqual>, 76, 80, false},
};

}  // namespace

// Looks up the row, builds the tool, then finishes it in two steps that need a complete object. A
// code without a row gives null before anything is allocated, so callers must test the result.
CAnnoTool* DCCreateShapeTool(int32_t code, const CAnnoAppSettings* settings) {
  const auto* row = std::find_if(std::begin(kShapeTools), std::end(kShapeTools),
                                 [&](const ShapeToolRow& r) { return r.code == code; });
  if (row == std::end(kShapeTools)) return nullptr;
  CDCToolAutoShape* tool = row->make(settings);
  // Applied to each tool made here; rows that carry kConstructedSide set 100 by 100. Code 88, in
  // contrast, gets a flat 80 by 20.
  tool->SetDefaultSize(row->width, row->height);
  // By now the object is complete, so the virtual shape type query reaches the concrete class;
  // from a base constructor it would stop at the base's version. Code 47 takes this step, while 68
  // skips it because its constructor has already done the same lookup.
  if (row->reload_template) CDCToolPathAutoShape::LoadOutlineTemplate(*tool);
  return tool;
}
