// The whiteboard's tool factory: the pens, the eraser, the text box, the lines and connectors, the
// sticky note, every shape and the hand tools.
#include "whiteboard/tools/dc_tool_factory.h"

#include "whiteboard/tools/dc_tool_eraser.h"
#include "whiteboard/tools/dc_tool_line.h"
#include "whiteboard/tools/dc_tool_pan.h"
#include "whiteboard/tools/dc_tool_pens.h"
#include "whiteboard/tools/dc_tool_rich_text.h"
#include "whiteboard/tools/dc_tool_shape_factory.h"
#include "whiteboard/tools/dc_tool_sticky_note.h"

namespace {

// Maps a tool-type code to a newly allocated whiteboard tool: the shape factory is asked first,
// and the switch here covers the remaining codes and returns null for one it does not list. The
// five line and connector codes share one class, which is given the code to tell them apart.
CAnnoTool* NewOtherTool(int32_t code, const CAnnoAppSettings* settings) {
  switch (code) {
    case 0:
      return new CDCToolPanViewOnly(settings);
    case 1:
      return new CDCToolSmoothPen(settings);
    case 2:
      return new CDCToolScribble(settings);
    case 5:
      return new CDCToolRichText(settings);
    case 7:
      return new CDCToolEraser(settings);
    case 11:
    case 12:
    case 13:
    case 20:
    case 42:
      return new CDCToolLine(static_cast<uint32_t>(code), settings);
    case 36:
      return new CDCToolFadePen(settings);
    case 40:
      return new CDCToolStickyNote(settings);
    case 43:
      return new CDCToolPan(settings);
    default:
      return nullptr;
  }
}

}  // namespace

CAnnoTool* DCCreateTool(int32_t code, const CAnnoAppSettings* settings) {
  // Null means the shape factory has no tool for the code. A code known to both factories would
  // get the shape tool.
  if (CAnnoTool* shape = DCCreateShapeTool(code, settings)) return shape;
  return NewOtherTool(code, settings);
}
