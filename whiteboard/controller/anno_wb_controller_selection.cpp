// The bundle's object panel changing the selected object's look: stroke width and colour of a
// scribble, outline and fill of a shape, width, colour, dash, ends and routing of a connector
// line, and a sticky note's colour. Each change is followed by event 0 (one undo step) and by the
// tool formats that make the tools of the object's family draw the next object alike.
#include <optional>
#include <vector>

#include "engine/anno_log.h"
#include "wbsdk/src/data/wb_obj_line.h"
#include "wbsdk/src/util/wb_thread_check.h"
#include "whiteboard/controller/anno_wb_controller.h"
#include "whiteboard/controller/anno_wb_controller_levels.h"
#include "whiteboard/objs/dc_obj_kinds.h"
#include "whiteboard/objs/dc_obj_line.h"

namespace {

using namespace wbsdk::data;  // the object kinds and line types

constexpr uint32_t kOk = 0;
constexpr uint32_t kFailed = 1;

constexpr uint32_t kEventSelectionChanged = 0;
constexpr uint32_t kStickyNoteTool = 40;

// Line style elements.
constexpr size_t kStyleWidth = 0, kStyleColour = 1, kStyleDash = 2;
constexpr uint32_t kOpaque = 0xFF;
constexpr uint32_t kMaxAlpha = 0xFF;

// A scribble's size level counts against the pen's base width for an opaque stroke, the
// highlighter's for a translucent one.
// A connector's widths for its two levels.
constexpr uint32_t kThinLineWidth = 2;
constexpr uint32_t kWideLineWidth = 4;
// A connector end's style: plain or an arrow head.
constexpr uint32_t kPlainEnd = 1;
constexpr uint32_t kArrowEnd = 3;
// The two routings the panel offers: straight (two points) and a curve through four points.
constexpr uint32_t kStraightLine = static_cast<uint32_t>(WBLineType::kStraight);
constexpr uint32_t kCurvedLine = static_cast<uint32_t>(WBLineType::kCubic);
constexpr size_t kCurvePoints = 4;

// Fill alpha of the three fill levels: none, half, full.
constexpr uint32_t kHalfFillAlpha = 127;

// A bundle colour 0x00RRGGBB as a data-model colour 0xRRGGBBAA with that alpha.
uint32_t RgbaOf(uint32_t rgb, uint32_t alpha) { return (rgb & 0xFFFFFF) << 8 | (alpha & 0xFF); }
// The same, keeping the alpha of the data-model colour it replaces.
uint32_t RgbaKeepingAlpha(uint32_t rgb, uint32_t old_rgba) { return RgbaOf(rgb, old_rgba); }
std::optional<uint32_t> LineWidthOfLevel(uint32_t level) {
  switch (level) {
    case 0: return kThinLineWidth;
    case 1: return kWideLineWidth;
    default: return std::nullopt;
  }
}

std::optional<uint32_t> EndStyleOfValue(uint32_t value) {
  switch (value) {
    case 0: return kPlainEnd;
    case 1: return kArrowEnd;
    default: return std::nullopt;
  }
}

uint32_t FillAlphaOfLevel(uint32_t level) {
  switch (level) {
    case 0: return 0;
    case 1: return kHalfFillAlpha;
    default: return kMaxAlpha;
  }
}

// A level or value the panel has no width or style for: writing 0 would put an invisible width or
// an end style no client draws into the shared document, so it is refused.
uint32_t RefuseValue(const char* operation, uint32_t value) {
  ANNO_LOG_WARNING("[CAnnoWBController::%s] no style for value %u; nothing changed", operation,
                   value);
  return kFailed;
}

uint32_t WriteStrokeColour(CDCObj& obj, uint32_t rgba) {
  WBLineStyle style = obj.GetStrokeFormat();
  style[kStyleColour] = rgba;
  return obj.SetStrokeFormat(style);
}

uint32_t WriteStrokeWidth(CDCObj& obj, uint32_t width) {
  WBLineStyle style = obj.GetStrokeFormat();
  style[kStyleWidth] = width;
  return obj.SetStrokeFormat(style);
}

// The connector's points made fit for its new routing: a straight line keeps its ends; a curve
// takes four points (grown with zeros between the ends, or cut to the first two and the last
// two). An empty list stays empty. True when the list changed.
bool FitPointsToLineType(std::vector<tagAnnoPointF>& points, uint32_t line_type) {
  const size_t count = points.size();
  if (count == 0) return false;
  if (line_type == kStraightLine) {
    if (count < 3) return false;
    points = {points.front(), points.back()};
    return true;
  }
  if (count == kCurvePoints) return false;
  if (count < kCurvePoints) {
    const tagAnnoPointF last = points.back();
    points.back() = {0, 0};
    points.resize(kCurvePoints, tagAnnoPointF{0, 0});
    points.back() = last;
    return true;
  }
  points = {points[0], points[1], points[count - 2], points[count - 1]};
  return true;
}

// The start (attribute 32) or end (33) style of the connector's data-model line; 1 without one.
uint32_t WriteEndStyle(const CDCObjLine& line, bool start, uint32_t style) {
  const std::shared_ptr<IWBObj> data = line.GetWBObj();
  const std::shared_ptr<IWBObjLine> face = data != nullptr ? data->QueryLine() : nullptr;
  if (face == nullptr) return kFailed;
  return start ? face->SetAttr32(style) : face->SetAttr33(style);
}

}  // namespace

CDCObj* CAnnoWBController::SelectedOfKind(uint32_t kind) const {
  if (selected_object_ == nullptr || selected_object_->GetObjType() != kind) return nullptr;
  return selected_object_.get();
}

uint32_t CAnnoWBController::PostSelectionChanged() {
  return PostEvent(kEventSelectionChanged, 0, AnnoWBBridgeWord(&selected_object_));
}

uint32_t CAnnoWBController::SetSelectionColor(uint32_t colour) {
  WB_ASSERT_WHITEBOARD_THREAD();
  if (selected_object_ == nullptr) return kFailed;
  return selected_object_->SetColor(colour) | PostSelectionChanged();
}

uint32_t CAnnoWBController::SetSelectionPenSize(uint32_t size_level) {
  WB_ASSERT_WHITEBOARD_THREAD();
  CDCObj* scribble = SelectedOfKind(kWBObjScribble);
  if (scribble == nullptr) return kFailed;
  const bool opaque = (scribble->GetStrokeFormat()[kStyleColour] & 0xFF) == kOpaque;
  const auto width = WidthOfLevel(size_level, opaque ? kPenBaseWidth : kHighlighterBaseWidth);
  if (!width) return RefuseValue("SetSelectionPenSize", size_level);
  uint32_t result = WriteStrokeWidth(*scribble, *width) | PostSelectionChanged();
  return result | PostForEach(pen_tool_types_, [&](uint32_t t) { return PostToolWidth(t, *width); });
}

uint32_t CAnnoWBController::SetSelectionPenColor(uint32_t colour) {
  WB_ASSERT_WHITEBOARD_THREAD();
  CDCObj* scribble = SelectedOfKind(kWBObjScribble);
  if (scribble == nullptr) return kFailed;
  const uint32_t old = scribble->GetStrokeFormat()[kStyleColour];
  uint32_t result = WriteStrokeColour(*scribble, RgbaKeepingAlpha(colour, old));
  result |= PostSelectionChanged();
  const uint32_t bgr = ToolColourOf(colour);
  return result | PostForEach(pen_tool_types_, [&](uint32_t t) { return PostToolColour(t, bgr); });
}

uint32_t CAnnoWBController::SetSelectionFillLevel(uint32_t level) {
  WB_ASSERT_WHITEBOARD_THREAD();
  CDCObj* shape = SelectedOfKind(kWBObjShape);
  if (shape == nullptr) return kFailed;
  const uint32_t alpha = FillAlphaOfLevel(level);
  uint32_t result = shape->SetFillColor((shape->GetFillColor() & 0xFFFFFF00u) | alpha);
  result |= PostSelectionChanged();
  return result |
         PostForEach(shape_tool_types_, [&](uint32_t t) { return PostToolFillAlpha(t, alpha); });
}

uint32_t CAnnoWBController::SetSelectionShapeColor(uint32_t colour) {
  WB_ASSERT_WHITEBOARD_THREAD();
  CDCObj* shape = SelectedOfKind(kWBObjShape);
  if (shape == nullptr) return kFailed;
  const uint32_t old_stroke = shape->GetStrokeFormat()[kStyleColour];
  uint32_t result = WriteStrokeColour(*shape, RgbaKeepingAlpha(colour, old_stroke));
  result |= shape->SetFillColor(RgbaKeepingAlpha(colour, shape->GetFillColor()));
  result |= PostSelectionChanged();
  const uint32_t bgr = ToolColourOf(colour);
  return result |
         PostForEach(shape_tool_types_, [&](uint32_t t) { return PostToolColour(t, bgr); });
}

uint32_t CAnnoWBController::SetSelectionShapeLineColor(uint32_t colour) {
  WB_ASSERT_WHITEBOARD_THREAD();
  CDCObj* shape = SelectedOfKind(kWBObjShape);
  if (shape == nullptr) return kFailed;
  // Colour 0 is the panel's "no outline": fully transparent.
  const uint32_t alpha = colour == 0 ? 0 : kOpaque;
  uint32_t result = WriteStrokeColour(*shape, RgbaOf(colour, alpha)) | PostSelectionChanged();
  const uint32_t bgr = ToolColourOf(colour);
  return result |
         PostForEach(shape_tool_types_, [&](uint32_t t) { return PostToolLineColour(t, bgr); });
}

uint32_t CAnnoWBController::SetSelectionShapeFill(uint32_t colour, uint32_t alpha) {
  WB_ASSERT_WHITEBOARD_THREAD();
  CDCObj* shape = SelectedOfKind(kWBObjShape);
  if (shape == nullptr || alpha > kMaxAlpha) return kFailed;
  uint32_t result = shape->SetFillColor(RgbaOf(colour, alpha)) | PostSelectionChanged();
  const uint32_t bgr = ToolColourOf(colour);
  return result | PostForEach(shape_tool_types_, [&](uint32_t t) {
           return PostToolFillColour(t, bgr) | PostToolFillAlpha(t, alpha);
         });
}

uint32_t CAnnoWBController::SetSelectionLineWidth(uint32_t level) {
  WB_ASSERT_WHITEBOARD_THREAD();
  CDCObj* line = SelectedOfKind(kWBObjLine);
  if (line == nullptr) return kFailed;
  const auto width = LineWidthOfLevel(level);
  if (!width) return RefuseValue("SetSelectionLineWidth", level);
  uint32_t result = WriteStrokeWidth(*line, *width) | PostSelectionChanged();
  return result |
         PostForEach(line_tool_types_, [&](uint32_t t) { return PostToolWidth(t, *width); });
}

uint32_t CAnnoWBController::SetSelectionLineColor(uint32_t colour) {
  WB_ASSERT_WHITEBOARD_THREAD();
  CDCObj* line = SelectedOfKind(kWBObjLine);
  if (line == nullptr) return kFailed;
  const uint32_t old = line->GetStrokeFormat()[kStyleColour];
  uint32_t result = WriteStrokeColour(*line, RgbaKeepingAlpha(colour, old));
  result |= PostSelectionChanged();
  const uint32_t bgr = ToolColourOf(colour);
  return result | PostForEach(line_tool_types_, [&](uint32_t t) { return PostToolColour(t, bgr); });
}

uint32_t CAnnoWBController::SetSelectionLineDash(uint32_t value) {
  WB_ASSERT_WHITEBOARD_THREAD();
  CDCObj* line = SelectedOfKind(kWBObjLine);
  if (line == nullptr) return kFailed;
  WBLineStyle style = line->GetStrokeFormat();
  style[kStyleDash] = value == 1 ? 1 : 0;
  return line->SetStrokeFormat(style) | PostSelectionChanged();
}

uint32_t CAnnoWBController::SetSelectionLineStart(uint32_t value) {
  WB_ASSERT_WHITEBOARD_THREAD();
  const auto* line = dynamic_cast<const CDCObjLine*>(SelectedOfKind(kWBObjLine));
  if (line == nullptr) return kFailed;
  const auto style = EndStyleOfValue(value);
  if (!style) return RefuseValue("SetSelectionLineStart", value);
  return WriteEndStyle(*line, /*start=*/true, *style) | PostSelectionChanged();
}

uint32_t CAnnoWBController::SetSelectionLineEnd(uint32_t value) {
  WB_ASSERT_WHITEBOARD_THREAD();
  const auto* line = dynamic_cast<const CDCObjLine*>(SelectedOfKind(kWBObjLine));
  if (line == nullptr) return kFailed;
  const auto style = EndStyleOfValue(value);
  if (!style) return RefuseValue("SetSelectionLineEnd", value);
  return WriteEndStyle(*line, /*start=*/false, *style) | PostSelectionChanged();
}

uint32_t CAnnoWBController::SetSelectionLineType(uint32_t value) {
  WB_ASSERT_WHITEBOARD_THREAD();
  auto* line = dynamic_cast<CDCObjLine*>(SelectedOfKind(kWBObjLine));
  if (line == nullptr || value > 1) return kFailed;
  const uint32_t line_type = value == 0 ? kStraightLine : kCurvedLine;
  // A connector being moved or rerouted right now keeps its routing: the gesture owns its points.
  if (line->IsInLocalPointsMode() || line->IsTransformPending()) {
    return kFailed | PostSelectionChanged();
  }
  if (line->GetLineType() != line_type) {
    line->SetLineType(line_type);
    line->RefreshGeometry();
    std::vector<tagAnnoPointF> points;
    if (line->GetPoints(points) != kOk) points.clear();
    if (FitPointsToLineType(points, line_type)) line->SetPoints(points);
    line->Reroute(/*reload_transform=*/false);
    line->UpdateAttachments();
  }
  return PostSelectionChanged();
}

uint32_t CAnnoWBController::SetSelectionNoteColor(uint32_t colour) {
  WB_ASSERT_WHITEBOARD_THREAD();
  auto* note = dynamic_cast<CDCObjNote*>(SelectedOfKind(kWBObjStickyNote));
  if (note == nullptr) return kFailed;
  uint32_t result = note->SetNoteColor(colour) | PostSelectionChanged();
  return result | PostToolColour(kStickyNoteTool, ToolColourOf(colour));
}
