// The controller's tool format posts: event 4 records that carry one group of a tool format, so
// that the tools of a family draw the next object as the bundle or the selection asks.
#include <cmath>

#include "anno/tools/anno_tool_format.h"
#include "whiteboard/controller/anno_wb_controller.h"

namespace {

// Each colour, width or fill function starts from an empty format, fills in the fields it means to
// change and hands them to PostToolFormat with the group that names them. PostToolFormat takes
// just that group into a change record and sends the record's address through PostEvent to the
// observer. Nothing is kept in the controller, and without an observer a post returns 1.
constexpr uint32_t kTextToolType = 5;
constexpr uint32_t kFillKindSolid = 1;

}  // namespace

uint32_t CAnnoWBController::PostEvent(uint32_t code, uint64_t a, uint64_t b) {
  if (observer_ == nullptr) return 1;
  return observer_->OnWBControllerEvent(code, AnnoWBControllerEvent{a, b});
}

uint32_t CAnnoWBController::PostToolFormat(uint32_t tool_type, AnnoToolFormatGroup group,
                                           const tagAnnoToolFormat& fields) {
  if (observer_ == nullptr) return 1;
  AnnoToolFormatChange change;
  change.format = AnnoEmptyToolFormat();
  TakeToolFormatGroup(group, fields, change.format);
  change.group = static_cast<uint32_t>(group);
  // The record is a local and only its address travels, so the observer has to read it before this
  // call returns.
  return PostEvent(kAnnoWBControllerEventToolFormat, tool_type, AnnoWBBridgeWord(&change));
}

uint32_t CAnnoWBController::PostToolColour(uint32_t tool_type, uint32_t bgr) {
  tagAnnoToolFormat fields = AnnoEmptyToolFormat();
  if (tool_type == kTextToolType) {
    // Text takes its colour from the font descriptor, not from line or fill, so it goes out as a
    // different group.
    fields.font.descriptor.field12 = bgr;
    return PostToolFormat(tool_type, AnnoToolFormatGroup::kFontWord, fields);
  }
  fields.line.color_line.color = bgr;
  fields.fill.color_fill.color = bgr;
  return PostToolFormat(tool_type, AnnoToolFormatGroup::kColors, fields);
}

uint32_t CAnnoWBController::PostToolWidth(uint32_t tool_type, uint32_t width) {
  tagAnnoToolFormat fields = AnnoEmptyToolFormat();
  fields.line.color_line.width = width;
  return PostToolFormat(tool_type, AnnoToolFormatGroup::kLineWidth, fields);
}

uint32_t CAnnoWBController::PostToolFillAlpha(uint32_t tool_type, uint32_t alpha) {
  tagAnnoToolFormat fields = AnnoEmptyToolFormat();
  const float fraction = static_cast<float>(alpha / 255.0);
  fields.fill.color_fill.alpha = fraction;
  // An alpha of 51 becomes 0.2 and a solid fill; 0 becomes 0.0 and kind 0, so the fill kind always
  // follows the alpha.
  fields.fill.kind = std::fabs(fraction) > 1e-6f ? kFillKindSolid : 0;
  return PostToolFormat(tool_type, AnnoToolFormatGroup::kFill, fields);
}

uint32_t CAnnoWBController::PostToolLineColour(uint32_t tool_type, uint32_t bgr) {
  tagAnnoToolFormat fields = AnnoEmptyToolFormat();
  fields.line.color_line.color = bgr;
  return PostToolFormat(tool_type, AnnoToolFormatGroup::kLineColor, fields);
}

uint32_t CAnnoWBController::PostToolFillColour(uint32_t tool_type, uint32_t bgr) {
  // Text has no fill colour of its own here: the request ends up in its font word.
  if (tool_type == kTextToolType) return PostToolColour(tool_type, bgr);
  tagAnnoToolFormat fields = AnnoEmptyToolFormat();
  fields.fill.color_fill.color = bgr;
  return PostToolFormat(tool_type, AnnoToolFormatGroup::kFillColor, fields);
}
