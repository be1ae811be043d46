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

// Object panel operations.
constexpr uint32_t kPanelGroup = 2;
constexpr uint32_t kPanelScribble = 3;
constexpr uint32_t kPanelShape = 4;
constexpr uint32_t kPanelLine = 5;
constexpr uint32_t kPanelText = 8;

// The records the bundle reads (little-endian, packed as it lays them out).
#pragma pack(push, 1)
struct GroupRecord {
  uint64_t zero = 0;
  uint8_t colour_mixed = 0;
  uint8_t is_group = 0;
  uint8_t drawn_natively = 0;
  uint8_t reserved = 0;
  uint32_t colour = 0;
};
struct ScribbleRecord {
  uint32_t size_level = 0;
  uint32_t colour = 0;
};
struct ShapeRecord {
  uint32_t kind = 3;
  uint32_t fill_colour = 0;
  uint32_t outline_colour = 0;
  uint32_t fill_alpha = 0;
  uint8_t holds_text = 0;
};
struct LineRecord {
  uint32_t wide = 0;
  uint32_t dashed = 0;
  uint8_t arrow_start = 0;
  uint8_t reserved[3] = {0, 0, 0};
  uint32_t arrow_end = 0;
  uint32_t routed = 0;
  uint32_t colour = 0;
};
#pragma pack(pop)
static_assert(sizeof(GroupRecord) == 16);
static_assert(sizeof(ScribbleRecord) == 8);
static_assert(sizeof(ShapeRecord) == 17);
static_assert(sizeof(LineRecord) == 24);

// Line style elements.
constexpr size_t kStyleWidth = 0, kStyleColour = 1, kStyleDash = 2;
constexpr uint32_t kArrowHead = 3;
constexpr uint32_t kRoutedLine = 3;
// A scribble's width against which its size level is told: 2 for an opaque stroke, 8 otherwise.
constexpr uint32_t kScribbleBaseWidth = 2;
constexpr uint32_t kTranslucentScribbleBaseWidth = 8;

// 0xRRGGBBAA as 0xAARRGGBB.
uint32_t ArgbFromRgba(uint32_t rgba) { return rgba >> 8 | (rgba & 0xFF) << 24; }

wbsdk::data::WBLineStyle LineStyleOf(const CDCObj& obj) {
  wbsdk::data::WBLineStyle style{};
  const std::shared_ptr<wbsdk::data::IWBObj> data = obj.GetWBObj();
  if (data != nullptr) data->GetAttr23(style);
  return style;
}

uint32_t FillColourOf(const CDCObj& obj) {
  uint32_t colour = 0;
  const std::shared_ptr<wbsdk::data::IWBObj> data = obj.GetWBObj();
  if (data != nullptr && data->GetFillColor(colour) != 0) colour = 0;
  return colour;
}

// The object's box in document units: its oriented bounds' extent (a collection's members'
// together); empty when it has no corners.
std::optional<tagAnnoRectF> ObjectBox(const CDCObj& obj) {
  std::optional<tagAnnoRectF> box;
  const auto take = [&box](const tagAnnoPointF& point) {
    if (!box) {
      box = tagAnnoRectF{point.x, point.y, point.x, point.y};
      return;
    }
    box->left = std::min(box->left, point.x);
    box->top = std::min(box->top, point.y);
    box->right = std::max(box->right, point.x);
    box->bottom = std::max(box->bottom, point.y);
  };
  if (const auto* objs = dynamic_cast<const CDCObjs*>(&obj)) {
    for (const std::shared_ptr<CDCObj>& member : objs->Members()) {
      if (member == nullptr) continue;
      for (const tagAnnoPointF& point : member->GetTransformedOrientedBounds().points) take(point);
    }
    return box;
  }
  for (const tagAnnoPointF& point : obj.GetTransformedOrientedBounds().points) take(point);
  return box;
}

// A float as an integer bound, widened outward; none when it does not fit.
std::optional<int32_t> OutwardBound(float value, bool upper) {
  const double bound = upper ? std::ceil(static_cast<double>(value))
                             : std::floor(static_cast<double>(value));
  if (!std::isfinite(bound) || bound < INT32_MIN || bound > INT32_MAX) return std::nullopt;
  return static_cast<int32_t>(bound);
}

// Where the panel goes: the object's box in view coordinates (scale, then the offset), as the
// bundle's four floats. All zero for an object whose box cannot be told.
std::array<float, 4> ScreenRect(const CDCObj& obj, const float (&offset)[2], float scale) {
  const std::optional<tagAnnoRectF> box = ObjectBox(obj);
  if (!box) return {0, 0, 0, 0};
  const auto left = OutwardBound(box->left, false), top = OutwardBound(box->top, false);
  const auto right = OutwardBound(box->right, true), bottom = OutwardBound(box->bottom, true);
  if (!left || !top || !right || !bottom) return {0, 0, 0, 0};
  tagAnnoRect rect{*left, *top, *right, *bottom};
  if (TransformRectBounds(rect, CAnnoTransform({scale, 0, 0, scale, offset[0], offset[1]})) != 0) {
    return {0, 0, 0, 0};
  }
  return {static_cast<float>(rect.left), static_cast<float>(rect.top),
          static_cast<float>(rect.right), static_cast<float>(rect.bottom)};
}

// A group's and a multi-selection's common colour cannot be read from the drawables yet: the
// colour is reported as mixed.
GroupRecord MultiSelectionRecord(const CDCObjs& objs) {
  GroupRecord record;
  record.colour_mixed = 1;
  record.drawn_natively = std::all_of(objs.Members().begin(), objs.Members().end(),
                                      [](const std::shared_ptr<CDCObj>& member) {
                                        return member == nullptr || member->IsRenderable();
                                      })
                              ? 1
                              : 0;
  return record;
}

GroupRecord GroupPanelRecord() {
  GroupRecord record;
  record.colour_mixed = 1;
  record.is_group = 1;
  record.drawn_natively = 1;
  return record;
}

ScribbleRecord ScribblePanelRecord(const CDCObj& scribble) {
  const wbsdk::data::WBLineStyle style = LineStyleOf(scribble);
  const uint32_t colour = style[kStyleColour];
  const uint32_t base =
      (colour & 0xFF) == 0xFF ? kScribbleBaseWidth : kTranslucentScribbleBaseWidth;
  return {SizeLevel(style[kStyleWidth], base), ArgbFromRgba(colour)};
}

ShapeRecord ShapePanelRecord(const CDCObj& shape) {
  const uint32_t fill = FillColourOf(shape);
  ShapeRecord record;
  record.fill_colour = fill == 0 ? 0 : (ArgbFromRgba(fill) | 0xFF000000u);
  record.outline_colour = ArgbFromRgba(LineStyleOf(shape)[kStyleColour]);
  record.fill_alpha = fill & 0xFF;
  record.holds_text = shape.IsTextEditable() ? 1 : 0;
  return record;
}

LineRecord LinePanelRecord(const CDCObjLine& line) {
  const wbsdk::data::WBLineStyle style = LineStyleOf(line);
  LineRecord record;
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
void CallPanel(AnnoWBBridgeObject* panel, uint32_t op, const std::array<float, 4>& rect,
               const Record& record) {
  const float bridge_rect[4] = {rect[0], rect[1], rect[2], rect[3]};
  AnnoWBBridgeCall(panel, op, {AnnoWBBridgeRect(bridge_rect), AnnoWBBridgeWord(&record)});
}

// The panel of one object's kind. Sticky notes and the text-editing panel wait for the drawables'
// note colour and text-state queries: nothing is reported for them.
uint32_t ReportObjectPanel(AnnoWBBridgeObject* panel, const std::shared_ptr<CDCObj>& obj,
                           const std::array<float, 4>& rect) {
  using namespace wbsdk::data;  // the object kinds
  switch (obj->GetObjType()) {
    case kWBObjShape:
      CallPanel(panel, kPanelShape, rect, ShapePanelRecord(*obj));
      return 0;
    case kWBObjLine: {
      const auto* line = dynamic_cast<const CDCObjLine*>(obj.get());
      if (line == nullptr) return kFailed;
      CallPanel(panel, kPanelLine, rect, LinePanelRecord(*line));
      return 0;
    }
    case kWBObjText: {
      const float bridge_rect[4] = {rect[0], rect[1], rect[2], rect[3]};
      AnnoWBBridgeCall(panel, kPanelText, {AnnoWBBridgeRect(bridge_rect)});
      return 0;
    }
    case kWBObjGroup:
      if (dynamic_cast<const CDCObjGroup*>(obj.get()) == nullptr) return kFailed;
      CallPanel(panel, kPanelGroup, rect, GroupPanelRecord());
      return 0;
    case kWBObjScribble:
      CallPanel(panel, kPanelScribble, rect, ScribblePanelRecord(*obj));
      return 0;
    case kWBObjStickyNote:
      return dynamic_cast<const CDCObjNote*>(obj.get()) == nullptr ? kFailed : 0;
    default:
      return 0;
  }
}

}  // namespace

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
  const std::array<float, 4> rect = ScreenRect(*object, offset, scale);
  if (object->IsMultiple()) {
    if (selected_object_ != object) selected_object_ = object;
    const auto* objs = dynamic_cast<const CDCObjs*>(object.get());
    if (objs == nullptr) return kFailed;
    CallPanel(panel, kPanelGroup, rect, MultiSelectionRecord(*objs));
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
