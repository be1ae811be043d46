// The tool factory: the table of tool classes by code and the construction of
// the available ones.
#include "anno/tools/anno_tool_factory.h"

#include <array>

#include "anno/tools/anno_multi_tool.h"
#include "anno/tools/anno_tool_arrow.h"
#include "anno/tools/anno_tool_auto_shape.h"
#include "anno/tools/anno_tool_eraser.h"
#include "anno/tools/anno_tool_pen.h"
#include "anno/tools/anno_tool_picker.h"
#include "anno/tools/anno_tool_spotlight.h"
#include "anno/tools/anno_tool_stamp.h"
#include "anno/tools/anno_tool_textbox.h"
#include "whiteboard/tools/dc_tool_factory.h"

namespace {

// The classic tool class of each code. Several codes share a class; the tool
// reads its tool-type field to pick its variant.
enum class ClassicTool : uint8_t {
  // This must stay the first enumerator: its value 0 is what the zero-filled table holds for codes
  // that get no assignment.
  kNoTool,
  // Unlike kNoTool, this one does yield an object, a CAnnoToolNone.
  kToolNone,
  kSmoothPen,
  kHighlighter,
  kSpotlight,
  kArrow,
  kTextbox,
  kEraser,
  kPicker,
  kAutoLinear,
  kAutoRectangle,
  kAutoEllipse,
  kAutoDiamond,
  kAutoTriangle,
  kAutoStamp,
  kMultiSmoothPens,
  kMultiPens,
  kMultiThicknessPens,
  kMultiShapeDetectors,
  kFadePen,
};

// One more than the last code, so that code 92 is itself a valid index.
constexpr size_t kToolCodeCount = kAnnoLastToolCode + 1;

constexpr std::array<ClassicTool, kToolCodeCount> MakeClassicTable() {
  using enum ClassicTool;
  // The empty braces fill the table with kNoTool. Besides the codes from 42 up, that value also
  // stays at 6, 8, 10, 35, 37 and 40, which no line below assigns.
  std::array<ClassicTool, kToolCodeCount> table{};  // codes 42 to 92: no classic tool
  table[0] = kToolNone;
  table[1] = kSmoothPen;
  table[2] = kHighlighter;
  table[3] = kSpotlight;
  table[4] = kArrow;
  table[5] = kTextbox;
  table[7] = kEraser;
  table[9] = kPicker;
  for (int code : {11, 12, 13, 20}) table[code] = kAutoLinear;
  for (int code : {14, 15, 21, 16, 17, 22, 39}) table[code] = kAutoRectangle;
  for (int code : {18, 19, 23, 38}) table[code] = kAutoEllipse;
  table[24] = kAutoDiamond;
  for (int code : {25, 26, 27, 31, 32, 33}) table[code] = kAutoStamp;
  table[28] = kMultiSmoothPens;
  table[29] = kMultiPens;
  table[30] = kMultiThicknessPens;
  table[34] = kMultiShapeDetectors;
  table[36] = kFadePen;
  table[41] = kAutoTriangle;
  return table;
}

// The table is built at compile time, so an assignment in MakeClassicTable with an index past the
// end would stop the build rather than write out of bounds.
constexpr std::array<ClassicTool, kToolCodeCount> kClassicTools = MakeClassicTable();

// The one place that says which classes this build has: every class not
// constructed here is not available yet, and its codes get no tool.
CAnnoTool* NewClassicTool(ClassicTool tool, uint32_t code, const CAnnoAppSettings* settings) {
  switch (tool) {
    case ClassicTool::kAutoLinear:
      return new CAnnoToolAutoLinear(code, settings);
    case ClassicTool::kAutoRectangle:
      return new CAnnoToolAutoRectangle(code, settings);
    case ClassicTool::kAutoEllipse:
      return new CAnnoToolAutoEllipse(code, settings);
    case ClassicTool::kAutoDiamond:
      return new CAnnoToolAutoDiamond(code, settings);
    case ClassicTool::kAutoTriangle:
      return new CAnnoToolAutoTriangle(code, settings);
    case ClassicTool::kAutoStamp:
      return new CAnnoToolAutoStamp(code, settings);
    case ClassicTool::kToolNone:
      return new CAnnoToolNone(settings);
    case ClassicTool::kSmoothPen:
      return new CAnnoToolSmoothPen(code, settings);
    case ClassicTool::kHighlighter:
      return new CAnnoToolScribble(code, settings);
    case ClassicTool::kFadePen:
      return new CAnnoToolFadePen(code, settings);
    case ClassicTool::kArrow:
      return new CAnnoToolArrow(code, settings);
    case ClassicTool::kSpotlight:
      return new CAnnoToolSpotlight(code, settings);
    // The four kinds share one class, and the code passed on is all that tells them apart here.
    case ClassicTool::kMultiSmoothPens:
    case ClassicTool::kMultiPens:
    case ClassicTool::kMultiThicknessPens:
    case ClassicTool::kMultiShapeDetectors:
      return new CAnnoMultiTool(code, settings);
    // No code is passed: the class supplies its own fixed type 7, which has to match the table
    // entry that leads here.
    case ClassicTool::kEraser:
      return new CAnnoToolEraser(settings);
    case ClassicTool::kPicker:
      return new CAnnoToolPicker(settings);
    case ClassicTool::kTextbox:
      return new CAnnoToolTextbox(settings);
    // kNoTool ends here. So would a new enumerator that is put in the table but given no case
    // above: its codes would quietly get no tool.
    default:
      return nullptr;
  }
}

}  // namespace

CAnnoTool* AnnoCreateTool(int32_t code, const CAnnoAppSettings* settings) {
  // This check has to come before the casts below, since a negative code would turn into a huge
  // index into the table.
  if (!AnnoIsToolCode(code)) return nullptr;
  // Null settings select the classic family. In whiteboard mode the classic table is not
  // consulted, so a code without a classic tool, such as 42, is still passed on, and DCCreateTool
  // decides what it gets.
  if (settings != nullptr && settings->mode == kAnnoModeWhiteboard) {
    return DCCreateTool(code, settings);
  }
  return NewClassicTool(kClassicTools[static_cast<size_t>(code)], static_cast<uint32_t>(code),
                        settings);
}
