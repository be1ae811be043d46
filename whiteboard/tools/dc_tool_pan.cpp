// The hand tool's set-up.
#include "whiteboard/tools/dc_tool_pan.h"

CDCToolPan::CDCToolPan(const CAnnoAppSettings* settings, uint32_t tool_type)
    : CAnnoTool(tool_type, settings) {}
