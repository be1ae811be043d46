// The line tool's connector-start hand-over and the start of its drag.
#include "whiteboard/tools/dc_tool_line.h"

#include "whiteboard/objs/dc_obj.h"

CDCToolLine::CDCToolLine(uint32_t tool_type, const CAnnoAppSettings* settings)
    : CAnnoTool(tool_type, settings) {}

CDCToolLine::~CDCToolLine() = default;

uint32_t CDCToolLine::OnLButtonDown(int32_t x, int32_t y) {
  start_point_ = {x, y};
  return 0;
}
