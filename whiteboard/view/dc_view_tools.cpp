// PENDING: tool switching (owner: tools and users).
#include "whiteboard/view/dc_view.h"

uint32_t CDCView::SetCurrentTool(CAnnoTool* tool) {
  current_tool_ = tool;
  return 0;
}
