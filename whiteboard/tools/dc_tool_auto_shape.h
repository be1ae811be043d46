// The whiteboard shape tools: a left drag spans a rectangle, previewed live on the owner's
// feedback layer, and the release turns it into a shape object handed to the owner, which then
// switches to the picker to edit the new shape's text. CDCToolAutoShape is what every shape tool
// shares; the 25 fixed-shape tools below differ only in their shape, format and preview.
#pragma once

#include <cstdint>

#include "anno/tools/anno_tool.h"
#include "engine/anno_app_settings.h"
#include "engine/anno_geometry_types.h"
#include "whiteboard/tools/dc_shape_path_template.h"

// Results: 0 success, non-zero when a step failed (ORed over the steps); 1 without owner,
// feedback layer, or a shape object the owner does not make. Main thread only.
class CDCToolAutoShape : public CAnnoTool {
 public:
  // Codes 38 and 39 start constrained to squares. The template is the empty fallback until
  // LoadOutlineTemplate runs on the finished object.
  CDCToolAutoShape(uint32_t tool_type, const CAnnoAppSettings* settings);
  ~CDCToolAutoShape() override;

  // Cursor 106, posted again on the next OnSetCursor.
  uint32_t UpdateCursor() override;
  // The outline format every shape tool but the square and circle tools uses: bevel joins,
  // flat caps; the whiteboard fill colour keeps its value.
  uint32_t InitFormat() override;
  // With the settings' sharer flag: the shape stays selected and the feedback layer is cleared
  // at the end of a drag.
  uint32_t InitFlags() override;
  uint32_t HandleMessage(const AnnoToolMessage& message, bool& handled) override;
  // The base draws nothing; every class draws its own preview.
  uint32_t Draw(CAnnoLayerDrawSession& session) override;
  uint32_t OnSetCursor(bool& handled, uint64_t lparam) override;
  float GetWidthFactor() override;
  // A host width is taken back out of the display scale.
  uint32_t OnFormatChanged(const tagAnnoRect& size, const tagAnnoToolFormat& format) override;

  // Moves point to the corner of the square over anchor whose side is the larger distance; a
  // point level with the anchor goes to the negative side on that axis.
  virtual void ConstrainToSquare(tagAnnoPoint& point, tagAnnoPoint anchor) const;
  // The data-model shape type the tool creates; 0 in the base.
  virtual uint32_t GetShapeType() const;
  // The line width divided by the display scale (rounded), unless the scale counts as 0 or 1.
  virtual uint32_t UnscaleWidth();

  // The size a click or a drag under 5 units in either direction creates.
  void SetDefaultSize(float width, float height);
  float DefaultWidth() const { return default_width_; }
  float DefaultHeight() const { return default_height_; }

  // The tool's copy of its outline template (the fallback's empty one when it has none).
  const ShapePathTemplate& OutlineTemplate() const { return outline_template_; }
  void SetOutlineTemplate(const ShapePathTemplate& shape) { outline_template_ = shape; }
  bool HasOutlineTemplate() const { return !outline_template_.commands.empty(); }

  bool IsConstrained() const { return constrain_; }
  tagAnnoPoint Anchor() const { return anchor_; }
  // Normalised: left ≤ right, top ≤ bottom.
  const tagAnnoRect& DragRect() const { return drag_rect_; }

 protected:
  // The outline line part (drawn, solid, colour 0xE8A200, width 3 under the display scale, opaque)
  // with the join and cap given, and the whiteboard line-style record rebuilt from it; the
  // whiteboard fill colour too when asked. The fill part is left alone.
  uint32_t SetOutlineFormat(int32_t join, int32_t cap, bool rebuild_fill_colour);
  // The template filled and stroked into the drag rectangle as the format's flags say.
  uint32_t DrawTemplate(CAnnoLayerDrawSession& session) const;
  // Whether the format asks for a fill and a stroke.
  bool FillsPreview() const { return format_.fill.kind != 0; }
  bool StrokesPreview() const { return format_.line.kind != 0; }

 private:
  uint32_t OnButtonDown(tagAnnoPoint point, bool& handled);
  uint32_t OnMouseMove(tagAnnoPoint point, bool& handled);
  uint32_t OnButtonUp(tagAnnoPoint point, bool& handled);
  uint32_t OnRightButtonUp(bool& handled);
  // Clears the feedback layer and draws the preview in one pass.
  uint32_t RedrawPreview();
  // The drag rectangle, or the default size centred on the last point for a click or a thin drag.
  tagAnnoRect ShapeRect() const;
  uint32_t CreateShape();

  tagAnnoPoint anchor_{};
  tagAnnoRect drag_rect_{};
  ShapePathTemplate outline_template_;
  bool constrain_ = false;
  float default_width_ = 100.0f;
  float default_height_ = 100.0f;
};

// The 25 fixed-shape tools, each for one tool-type code. Their shape type, format and preview
// live in one table of the implementation: rectangle and ellipse (codes 39, 38) use round joins
// and caps; diamond, triangle and barrel draw with the auto-shape routines; the others draw their
// outline template and fall back to the routines while they have none.
#define DC_DECLARE_FIXED_SHAPE_TOOL(Name)                          \
  class Name final : public CDCToolAutoShape {                     \
   public:                                                         \
    explicit Name(const CAnnoAppSettings* settings);               \
    ~Name() override;                                              \
    uint32_t InitFormat() override;                                \
    uint32_t Draw(CAnnoLayerDrawSession& session) override;        \
    uint32_t GetShapeType() const override;                        \
  };
DC_DECLARE_FIXED_SHAPE_TOOL(CDCToolAutoRectangle)       // 39
DC_DECLARE_FIXED_SHAPE_TOOL(CDCToolAutoEllipse)         // 38
DC_DECLARE_FIXED_SHAPE_TOOL(CDCToolAutoDiamond)         // 24
DC_DECLARE_FIXED_SHAPE_TOOL(CDCToolAutoTriangle)        // 41
DC_DECLARE_FIXED_SHAPE_TOOL(CDCToolAutoStar)            // 47
DC_DECLARE_FIXED_SHAPE_TOOL(CDCToolAutoOffPage)         // 48
DC_DECLARE_FIXED_SHAPE_TOOL(CDCToolAutoData)            // 49
DC_DECLARE_FIXED_SHAPE_TOOL(CDCToolAutoBarrel)          // 50
DC_DECLARE_FIXED_SHAPE_TOOL(CDCToolAutoDelay)           // 51
DC_DECLARE_FIXED_SHAPE_TOOL(CDCToolAutoDisplay)         // 52
DC_DECLARE_FIXED_SHAPE_TOOL(CDCToolAutoDocument)        // 53
DC_DECLARE_FIXED_SHAPE_TOOL(CDCToolAutoManualInput)     // 54
DC_DECLARE_FIXED_SHAPE_TOOL(CDCToolAutoMerge)           // 55
DC_DECLARE_FIXED_SHAPE_TOOL(CDCToolAutoMultiDoc)        // 56
DC_DECLARE_FIXED_SHAPE_TOOL(CDCToolAutoTerminator)      // 57
DC_DECLARE_FIXED_SHAPE_TOOL(CDCToolAutoPredefProcess)   // 58
DC_DECLARE_FIXED_SHAPE_TOOL(CDCToolAutoPreparation)     // 59
DC_DECLARE_FIXED_SHAPE_TOOL(CDCToolAutoCloud)           // 60
DC_DECLARE_FIXED_SHAPE_TOOL(CDCToolAutoArrowLeft)       // 61
DC_DECLARE_FIXED_SHAPE_TOOL(CDCToolAutoArrowRight)      // 62
DC_DECLARE_FIXED_SHAPE_TOOL(CDCToolAutoArrowLeftRight)  // 63
DC_DECLARE_FIXED_SHAPE_TOOL(CDCToolAutoOctagon)         // 64
DC_DECLARE_FIXED_SHAPE_TOOL(CDCToolAutoHexagon)         // 65
DC_DECLARE_FIXED_SHAPE_TOOL(CDCToolAutoPentagon)        // 66
DC_DECLARE_FIXED_SHAPE_TOOL(CDCToolAutoHeart)           // 67
#undef DC_DECLARE_FIXED_SHAPE_TOOL
