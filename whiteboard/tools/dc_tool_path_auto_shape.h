// The path shape tools: shape tools whose preview is always their outline template, the same
// template the finished shape draws itself from. One class per shape; the three basic shapes
// (rectangle, rounded rectangle, ellipse) each serve three tool-type codes.
#pragma once

#include <cstdint>

#include "engine/anno_app_settings.h"
#include "whiteboard/tools/dc_tool_auto_shape.h"

class CDCToolPathAutoShape : public CDCToolAutoShape {
 public:
  // tool_type is the code the tool reports (the first code of its row); the template of the
  // shape type is loaded once the shape type is set.
  CDCToolPathAutoShape(uint32_t shape_type, uint32_t tool_type, const CAnnoAppSettings* settings);
  ~CDCToolPathAutoShape() override;

  // The template filled and stroked as the format says; 1, nothing drawn, without a template.
  uint32_t Draw(CAnnoLayerDrawSession& session) override;
  uint32_t GetShapeType() const override;

  // Copies the registry's template of the tool's current shape type into the tool; a shape type
  // without outline gets the empty fallback.
  static void LoadOutlineTemplate(CDCToolAutoShape& tool);

 private:
  uint32_t shape_type_;
};

#define DC_DECLARE_PATH_SHAPE_TOOL(Name)              \
  class Name final : public CDCToolPathAutoShape {    \
   public:                                            \
    explicit Name(const CAnnoAppSettings* settings);  \
    ~Name() override;                                 \
  };
DC_DECLARE_PATH_SHAPE_TOOL(CDCToolPathAutoRectangle)         // 14, 15, 21
DC_DECLARE_PATH_SHAPE_TOOL(CDCToolPathAutoRoundedRectangle)  // 16, 17, 22
DC_DECLARE_PATH_SHAPE_TOOL(CDCToolPathAutoEllipse)           // 18, 19, 23
DC_DECLARE_PATH_SHAPE_TOOL(CDCToolPathAutoDecagon)           // 68
DC_DECLARE_PATH_SHAPE_TOOL(CDCToolPathAutoCube)              // 69
DC_DECLARE_PATH_SHAPE_TOOL(CDCToolPathAutoCross)             // 70
DC_DECLARE_PATH_SHAPE_TOOL(CDCToolPathAutoTrapezoid)         // 71
DC_DECLARE_PATH_SHAPE_TOOL(CDCToolPathAutoOr)                // 72
DC_DECLARE_PATH_SHAPE_TOOL(CDCToolPathAutoSummingJunction)   // 73
DC_DECLARE_PATH_SHAPE_TOOL(CDCToolPathAutoManualOperation)   // 74
DC_DECLARE_PATH_SHAPE_TOOL(CDCToolPathAutoCard)              // 75
DC_DECLARE_PATH_SHAPE_TOOL(CDCToolPathAutoHardDisk)          // 76
DC_DECLARE_PATH_SHAPE_TOOL(CDCToolPathAutoInternalStorage)   // 77
DC_DECLARE_PATH_SHAPE_TOOL(CDCToolPathAutoDisplayFlowchart)  // 78
DC_DECLARE_PATH_SHAPE_TOOL(CDCToolPathAutoLoopLimit)         // 79
DC_DECLARE_PATH_SHAPE_TOOL(CDCToolPathAutoCollate)           // 80
DC_DECLARE_PATH_SHAPE_TOOL(CDCToolPathAutoActor)             // 81
DC_DECLARE_PATH_SHAPE_TOOL(CDCToolPathAutoNote)              // 82
DC_DECLARE_PATH_SHAPE_TOOL(CDCToolPathAutoPackage)           // 83
DC_DECLARE_PATH_SHAPE_TOOL(CDCToolPathAutoUseCase)           // 84
DC_DECLARE_PATH_SHAPE_TOOL(CDCToolPathAutoSendSignal)        // 85
DC_DECLARE_PATH_SHAPE_TOOL(CDCToolPathAutoReceiveSignal)     // 86
DC_DECLARE_PATH_SHAPE_TOOL(CDCToolPathAutoPlus)              // 87
DC_DECLARE_PATH_SHAPE_TOOL(CDCToolPathAutoMinus)             // 88
DC_DECLARE_PATH_SHAPE_TOOL(CDCToolPathAutoMultiply)          // 89
DC_DECLARE_PATH_SHAPE_TOOL(CDCToolPathAutoDivide)            // 90
DC_DECLARE_PATH_SHAPE_TOOL(CDCToolPathAutoEqual)             // 91
DC_DECLARE_PATH_SHAPE_TOOL(CDCToolPathAutoNotEqual)          // 92
#undef DC_DECLARE_PATH_SHAPE_TOOL
