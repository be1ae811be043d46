// Making the whiteboard's shape tools by tool-type code: the class of the code, its default size
// and, for the fixed shapes that draw a template, the template of the finished class.
#pragma once

#include <cstdint>

#include "anno/tools/anno_tool.h"
#include "engine/anno_app_settings.h"

// A new shape tool for the code (14 to 19, 21 to 24, 38, 39, 41, 47 to 92), with no reference
// taken yet: the tool set adds the reference and calls UpdateCursor, InitFormat and InitFlags.
// Null for any other code. settings is not owned and must outlive the tool.
CAnnoTool* DCCreateShapeTool(int32_t code, const CAnnoAppSettings* settings);
