// The path shape tools: loading a template into a tool, the template preview, and the 28
// classes with their shape types and reported codes.
#include "whiteboard/tools/dc_tool_path_auto_shape.h"

#include "anno/doc/anno_shape_outline_code.h"

// Hands the base only the tool type and settings, and keeps the shape type itself. Member
// initialisers run before the body, so shape_type_ already holds its value when the template is
// looked up.
CDCToolPathAutoShape::CDCToolPathAutoShape(uint32_t shape_type, uint32_t tool_type,
                                           const CAnnoAppSettings* settings)
    : CDCToolAutoShape(tool_type, settings), shape_type_(shape_type) {
  // The load asks for the shape type through a virtual call. During this constructor that call
  // resolves to the override in this class, which is enough because the concrete classes differ
  // only in the numbers they pass up.
  LoadOutlineTemplate(*this);
}

CDCToolPathAutoShape::~CDCToolPathAutoShape() = default;

uint32_t CDCToolPathAutoShape::GetShapeType() const { return shape_type_; }

uint32_t CDCToolPathAutoShape::Draw(CAnnoLayerDrawSession& session) {
  if (!HasOutlineTemplate()) return 1;
  return DrawTemplate(session);
}

// Static and typed on the base class so that the shape factory can run it on finished tools that
// are not path shapes. It asks the tool for its shape type, turns that into an outline code and
// stores the registry's match.
void CDCToolPathAutoShape::LoadOutlineTemplate(CDCToolAutoShape& tool) {
  const int32_t code = ShapeTypeToOutlineCode(static_cast<int32_t>(tool.GetShapeType()));
  tool.SetOutlineTemplate(FindShapePathTemplate(ShapePathTemplates(), code));
}

// Arguments are the shape type, then the tool type. The Cube row, for instance, makes a tool whose
// shape type is 20 and whose tool type is 69.
#define DC_DEFINE_PATH_SHAPE_TOOL(Name, shape_type, tool_type)          \
  Name::Name(const CAnnoAppSettings* settings)                          \
      : CDCToolPathAutoShape(shape_type, tool_type, settings) {}        \
  Name::~Name() = default;

// Neither number can be worked out from the other: Cross has shape type 7 between Cube's 20 and
// Trapezoid's 21.
DC_DEFINE_PATH_SHAPE_TOOL(CDCToolPathAutoRectangle, 1, 14)
DC_DEFINE_PATH_SHAPE_TOOL(CDCToolPathAutoRoundedRectangle, 2, 16)
DC_DEFINE_PATH_SHAPE_TOOL(CDCToolPathAutoEllipse, 3, 18)
DC_DEFINE_PATH_SHAPE_TOOL(CDCToolPathAutoDecagon, 19, 68)
DC_DEFINE_PATH_SHAPE_TOOL(CDCToolPathAutoCube, 20, 69)
DC_DEFINE_PATH_SHAPE_TOOL(CDCToolPathAutoCross, 7, 70)
DC_DEFINE_PATH_SHAPE_TOOL(CDCToolPathAutoTrapezoid, 21, 71)
DC_DEFINE_PATH_SHAPE_TOOL(CDCToolPathAutoOr, 1013, 72)
DC_DEFINE_PATH_SHAPE_TOOL(CDCToolPathAutoSummingJunction, 1014, 73)
DC_DEFINE_PATH_SHAPE_TOOL(CDCToolPathAutoManualOperation, 1015, 74)
DC_DEFINE_PATH_SHAPE_TOOL(CDCToolPathAutoCard, 1016, 75)
DC_DEFINE_PATH_SHAPE_TOOL(CDCToolPathAutoHardDisk, 1017, 76)
DC_DEFINE_PATH_SHAPE_TOOL(CDCToolPathAutoInternalStorage, 1018, 77)
DC_DEFINE_PATH_SHAPE_TOOL(CDCToolPathAutoDisplayFlowchart, 1019, 78)
DC_DEFINE_PATH_SHAPE_TOOL(CDCToolPathAutoLoopLimit, 1020, 79)
DC_DEFINE_PATH_SHAPE_TOOL(CDCToolPathAutoCollate, 1021, 80)
DC_DEFINE_PATH_SHAPE_TOOL(CDCToolPathAutoActor, 2000, 81)
DC_DEFINE_PATH_SHAPE_TOOL(CDCToolPathAutoNote, 2001, 82)
DC_DEFINE_PATH_SHAPE_TOOL(CDCToolPathAutoPackage, 2002, 83)
DC_DEFINE_PATH_SHAPE_TOOL(CDCToolPathAutoUseCase, 2003, 84)
DC_DEFINE_PATH_SHAPE_TOOL(CDCToolPathAutoSendSignal, 2004, 85)
DC_DEFINE_PATH_SHAPE_TOOL(CDCToolPathAutoReceiveSignal, 2005, 86)
DC_DEFINE_PATH_SHAPE_TOOL(CDCToolPathAutoPlus, 3000, 87)
DC_DEFINE_PATH_SHAPE_TOOL(CDCToolPathAutoMinus, 3001, 88)
DC_DEFINE_PATH_SHAPE_TOOL(CDCToolPathAutoMultiply, 3002, 89)
DC_DEFINE_PATH_SHAPE_TOOL(CDCToolPathAutoDivide, 3003, 90)
DC_DEFINE_PATH_SHAPE_TOOL(CDCToolPathAutoEqual, 3004, 91)
DC_DEFINE_PATH_SHAPE_TOOL(CDCToolPathAutoNotEqual, 3005, 92)
#undef DC_DEFINE_PATH_SHAPE_TOOL
