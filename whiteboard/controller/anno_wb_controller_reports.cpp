// The controller's two reports that carry formats: the current tool's type, size level, width and
// colour to the bundle's toolbar, and the selected object's panel record to its object panel.
#include "whiteboard/controller/anno_wb_controller.h"

#include <algorithm>
#include <cmath>
#include <array>
#include <cstdint>
#include <optional>

#include "anno/doc/anno_transform.h"
#include "anno/tools/anno_tool.h"
#include "wbsdk/src/data/wb_obj_line.h"
#include "whiteboard/controller/anno_wb_controller_panel.h"
#include "whiteboard/objs/dc_obj_group.h"
#include "whiteboard/objs/dc_obj_kinds.h"
#include "whiteboard/objs/dc_obj_line.h"
#include "whiteboard/objs/dc_objs.h"

namespace {

constexpr uint32_t kFailed = 1;

// ---- Tool format ---------------------------------------------------------------------------------

constexpr uint32_t kPenType = 1;
constexpr uint32_t kHighlighterType = 2;
constexpr uint32_t kRichTextType = 5;
constexpr uint32_t kStickyNoteType = 40;
// A pen's width against which its size level is told: the pen's 2, the highlighter's 8.
constexpr uint32_t kPenBaseWidth = 2;
constexpr uint32_t kHighlighterBaseWidth = 8;

// The tools whose toolbar shows a width and a line colour: shapes and lines.
bool ShowsLineWidth(uint32_t type) {
  if (type >= 47 && type <= 92) return true;
  switch (type) {
    case 11: case 12: case 14: case 16: case 18: case 20: case 24: case 41:
      return true;
    default:
      return false;
  }
}

// 0 narrower than base, 1 equal, 2 wider.
uint32_t SizeLevel(uint32_t width, uint32_t base) {
  if (width < base) return 0;
  return width == base ? 1 : 2;
}

// A format colour (0x00BBGGRR) and its alpha as the bundle takes colours: 0xAARRGGBB.
uint32_t BridgeColour(uint32_t color, float alpha) {
  const float bounded = std::isnan(alpha) ? 0.0f : std::clamp(alpha, 0.0f, 1.0f);
  const auto alpha_byte = static_cast<uint32_t>(bounded * 255.0f);
  const uint32_t red = color & 0xFF, green = (color >> 8) & 0xFF, blue = (color >> 16) & 0xFF;
  return alpha_byte << 24 | red << 16 | green << 8 | blue;
}

// The tool's format in host units; in the whiteboard's mode as the tool holds it.
tagAnnoToolFormat ReadToolFormat(const CAnnoTool& tool, const CAnnoAppSettings* settings) {
  tagAnnoToolFormat format = AnnoEmptyToolFormat();
  tagAnnoRect size{0, 0, 0, 0};
  tool.UnscaleRect(size, format);
  if (settings != nullptr && settings->mode == kAnnoModeWhiteboard) tool.CopyFormat(size, format);
  return format;
}

// ---- Selection -----------------------------------------------------------------------------------

// Line style elements.
constexpr size_t kStyleWidth = 0, kStyleColour = 1, kStyleDash = 2;
constexpr uint32_t kArrowHead = 3;
constexpr uint32_t kRoutedLine = 3;
constexpr uint32_t kTextBeingEdited = 1;
// A scribble's width against which its size level is told: 2 for an opaque stroke, 8 otherwise.
constexpr uint32_t kScribbleBaseWidth = 2;
constexpr uint32_t kTranslucentScribbleBaseWidth = 8;

// 0xRRGGBBAA as 0xAARRGGBB.
uint32_t ArgbFromRgba(uint32_t rgba) { return rgba >> 8 | (rgba & 0xFF) << 24; }

using anno_wb_panel::PanelRect;
using anno_wb_panel::ScreenRect;
using anno_wb_panel::CallPanel;

// A multi-selection's record (is_group 0) or a group's (is_group 1, drawn natively).
AnnoWBGroupRecord GroupPanelRecord(const CDCObj& obj, bool is_group) {
  AnnoWBGroupRecord record;
  uint32_t colour = 0;
  if (obj.GetColor(&colour) == 0) {
    record.colour = colour;
  } else {
    record.colour_mixed = 1;
  }
  record.is_group = is_group ? 1 : 0;
  record.drawn_natively = is_group || obj.AreMembersSupported() ? 1 : 0;
  return record;
}

AnnoWBScribbleRecord ScribblePanelRecord(const CDCObj& scribble) {
  const wbsdk::data::WBLineStyle style = scribble.GetStrokeFormat();
  const uint32_t colour = style[kStyleColour];
  const uint32_t base =
      (colour & 0xFF) == 0xFF ? kScribbleBaseWidth : kTranslucentScribbleBaseWidth;
  return {SizeLevel(style[kStyleWidth], base), ArgbFromRgba(colour)};
}

AnnoWBShapeRecord ShapePanelRecord(const CDCObj& shape) {
  const uint32_t fill = shape.GetFillColor();
  AnnoWBShapeRecord record;
  record.fill_colour = fill == 0 ? 0 : (ArgbFromRgba(fill) | 0xFF000000u);
  record.outline_colour = ArgbFromRgba(shape.GetStrokeFormat()[kStyleColour]);
  record.fill_alpha = fill & 0xFF;
  record.holds_text = shape.IsTextEditable() ? 1 : 0;
  return record;
}

AnnoWBLineRecord LinePanelRecord(const CDCObjLine& line) {
  const wbsdk::data::WBLineStyle style = line.GetStrokeFormat();
  AnnoWBLineRecord record;
  record.wide = style[kStyleWidth] > 2 ? 1 : 0;
  record.dashed = style[kStyleDash] == 1 ? 1 : 0;
  uint32_t start = 0, end = 0;
  const std::shared_ptr<wbsdk::data::IWBObj> data = line.GetWBObj();
  if (const auto face = data != nullptr ? data->QueryLine() : nullptr) {
    if (face->GetAttr32(start) != 0) start = 0;
    if (face->GetAttr33(end) != 0) end = 0;
  }
  record.arrow_start = start == kArrowHead ? 1 : 0;
  record.arrow_end = end == kArrowHead ? 1 : 0;
  record.routed = line.GetLineType() == kRoutedLine ? 1 : 0;
  record.colour = ArgbFromRgba(style[kStyleColour]);
  return record;
}

template <typename Record>
void CallPanelWithRecord(AnnoWBBridgeObject* panel, uint32_t op, const PanelRect& rect,
                         const Record& record) {
  CallPanel(panel, op, rect, AnnoWBBridgeWord(&record));
}

bool IsTextBeingEdited(const CDCObj& obj) {
  return GetObjTextLocalState(obj.GetWBObj()) == kTextBeingEdited;
}

// The panel of one object's kind.
uint32_t ReportObjectPanel(AnnoWBBridgeObject* panel, const std::shared_ptr<CDCObj>& obj,
                           const PanelRect& rect) {
  using namespace wbsdk::data;  // the object kinds
  switch (obj->GetObjType()) {
    case kWBObjShape:
      if (dynamic_cast<const CDCObjText*>(obj.get()) != nullptr && IsTextBeingEdited(*obj)) {
        CallPanel(panel, kWBPanelTextEditing, rect);
      } else {
        CallPanelWithRecord(panel, kWBPanelShape, rect, ShapePanelRecord(*obj));
      }
      return 0;
    case kWBObjLine: {
      const auto* line = dynamic_cast<const CDCObjLine*>(obj.get());
      if (line == nullptr) return kFailed;
      CallPanelWithRecord(panel, kWBPanelLine, rect, LinePanelRecord(*line));
      return 0;
    }
    case kWBObjText:
      CallPanel(panel, kWBPanelText, rect);
      return 0;
    case kWBObjGroup:
      if (dynamic_cast<const CDCObjGroup*>(obj.get()) == nullptr) return kFailed;
      CallPanelWithRecord(panel, kWBPanelGroup, rect, GroupPanelRecord(*obj, /*is_group=*/true));
      return 0;
    case kWBObjScribble:
      CallPanelWithRecord(panel, kWBPanelScribble, rect, ScribblePanelRecord(*obj));
      return 0;
    case kWBObjStickyNote: {
      const auto* note = dynamic_cast<const CDCObjNote*>(obj.get());
      if (note == nullptr) return kFailed;
      if (IsTextBeingEdited(*note)) {
        CallPanel(panel, kWBPanelTextEditing, rect);
      } else {
        CallPanel(panel, kWBPanelNote, rect, note->GetNoteColor());
      }
      return 0;
    }
    default:
      return 0;
  }
}

}  // namespace

namespace anno_wb_panel {

PanelRect ScreenRect(const CDCObj& obj, const float (&offset)[2], float scale) {
  tagAnnoRect rect = obj.GetDecorationBounds();
  if (TransformRectBounds(rect, CAnnoTransform({scale, 0, 0, scale, offset[0], offset[1]})) != 0) {
    return {0, 0, 0, 0};
  }
  return {static_cast<float>(rect.left), static_cast<float>(rect.top),
          static_cast<float>(rect.right), static_cast<float>(rect.bottom)};
}

void CallPanel(AnnoWBBridgeObject* panel, uint32_t op, const PanelRect& rect,
               std::optional<uint64_t> word) {
  const float bridge_rect[4] = {rect[0], rect[1], rect[2], rect[3]};
  if (word) {
    AnnoWBBridgeCall(panel, op, {AnnoWBBridgeRect(bridge_rect), *word});
  } else {
    AnnoWBBridgeCall(panel, op, {AnnoWBBridgeRect(bridge_rect)});
  }
}

}  // namespace anno_wb_panel

uint32_t CAnnoWBController::ReportToolFormat(CAnnoTool* tool) {
  AnnoWBBridgeObject* toolbar = BridgePart(AnnoWBBridgePart::kToolbar);
  if (toolbar == nullptr) return kFailed;
  if (tool == nullptr) return 0;
  const uint32_t type = tool->ToolType();
  current_tool_type_ = type;
  const auto call = [toolbar](uint32_t op, uint64_t value) {
    return static_cast<uint32_t>(AnnoWBBridgeCall(toolbar, op, {value}));
  };
  uint32_t result = call(kBridgeToolbarToolType, type);
  const tagAnnoToolFormat format = ReadToolFormat(*tool, settings_);
  const tagAnnoColorLine& line = format.line.color_line;
  if (ShowsLineWidth(type)) {
    result |= call(kBridgeToolbarWidth, line.width);
    result |= call(kBridgeToolbarColour, BridgeColour(line.color, line.alpha));
  } else if (type == kPenType || type == kHighlighterType) {
    const uint32_t base = type == kPenType ? kPenBaseWidth : kHighlighterBaseWidth;
    result |= call(kBridgeToolbarSizeLevel, SizeLevel(line.width, base));
    result |= call(kBridgeToolbarWidth, line.width);
    result |= call(kBridgeToolbarColour, BridgeColour(line.color, line.alpha));
  } else if (type == kRichTextType) {
    const tagAnnoFontDescriptor& font = format.font.descriptor;
    result |= call(kBridgeToolbarColour, BridgeColour(font.field12, font.field16));
  } else if (type == kStickyNoteType) {
    const tagAnnoColorFill& fill = format.fill.color_fill;
    result |= call(kBridgeToolbarColour, BridgeColour(fill.color, fill.alpha));
  }
  return result;
}

uint32_t CAnnoWBController::ReportSelection(const std::shared_ptr<CDCObj>& object,
                                            const float (&offset)[2], float scale) {
  AnnoWBBridgeObject* panel = BridgePart(AnnoWBBridgePart::kObjectPanel);
  if (proxy_ == nullptr || panel == nullptr || object == nullptr) return kFailed;
  // Objects shown from a picture get no panel (a collection always passes).
  if (!object->IsRenderable()) return 0;
  const PanelRect rect = ScreenRect(*object, offset, scale);
  if (object->IsMultiple()) {
    if (selected_object_ != object) selected_object_ = object;
    if (dynamic_cast<const CDCObjs*>(object.get()) == nullptr) return kFailed;
    CallPanelWithRecord(panel, kWBPanelGroup, rect,
                        GroupPanelRecord(*object, /*is_group=*/false));
    return 0;
  }
  std::shared_ptr<CDCObj> chosen = object;
  if (object->IsObjs()) {
    const auto* objs = dynamic_cast<const CDCObjs*>(object.get());
    chosen = objs != nullptr && objs->Count() == 1 ? objs->Members().front() : nullptr;
    if (chosen == nullptr) {
      selected_object_.reset();
      return kFailed;
    }
  }
  selected_object_ = chosen;
  if (!chosen->IsRenderable()) return 0;
  return ReportObjectPanel(panel, chosen, rect);
}
