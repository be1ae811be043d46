// The stamp tool: glyph defaults, the click that places a stamp, and its drawing.
#include "anno/tools/anno_tool_stamp.h"

#include <array>

#include "anno/doc/anno_obj_auto_shape.h"
#include "anno/tools/anno_auto_shape_commit.h"
#include "anno/tools/anno_auto_shape_draw.h"
#include "anno/tools/anno_cmd_observer.h"
#include "anno/tools/anno_shape_type.h"
#include "render/anno_layer_draw_session.h"

namespace {

// The layer a sharer's stamps go to directly, without waiting for the redraw of the page.
constexpr uint32_t kSharerStampLayer = 2;
constexpr int32_t kJoinRound = 1;
constexpr int32_t kCapRound = 1;
constexpr float kOpaque = 1.0f;

struct Glyph {
  uint32_t tool_type;
  int32_t shape_code;
  int32_t width;   // of the size rectangle
  int32_t height;
  uint32_t color;  // 0x00BBGGRR
  uint32_t line_width;  // 0 for the filled glyphs (host units)
};

constexpr std::array<Glyph, 6> kGlyphs = {{
    {25, kAnnoShapeStampArrow, 20, 16, 0xFFA62C, 0},
    {26, kAnnoShapeStampCheck, 18, 18, 0x3CBC4C, 4},
    {27, kAnnoShapeStampCross, 16, 16, 0x3056F4, 4},
    {31, kAnnoShapeStampStar, 22, 21, 0x57B2D2, 0},
    {32, kAnnoShapeStampHeart, 20, 20, 0x1D17FD, 0},
    {33, kAnnoShapeStampQuestion, 14, 20, 0xC68A40, 3},
}};

const Glyph* GlyphOf(uint32_t tool_type) {
  for (const Glyph& glyph : kGlyphs) {
    if (glyph.tool_type == tool_type) return &glyph;
  }
  return nullptr;
}

}  // namespace

int32_t CAnnoToolAutoStamp::GetShapeCode() const {
  const Glyph* glyph = GlyphOf(ToolType());
  return glyph != nullptr ? glyph->shape_code : -1;
}

uint32_t CAnnoToolAutoStamp::InitFormat() {
  const Glyph* glyph = GlyphOf(ToolType());
  if (glyph == nullptr) return 1;
  // The glyph keeps its size at every scale: the rectangle is set as it is, not scaled.
  size_rect_ = {0, 0, glyph->width, glyph->height};
  format_.font.kind = 0;
  if (glyph->line_width == 0) {
    format_.fill.kind = 1;
    format_.fill.color_fill.color = glyph->color;
    format_.fill.color_fill.alpha = kOpaque;
  } else {
    format_.line.kind = 1;
    tagAnnoColorLine& line = format_.line.color_line;
    line.dash_style = 0;
    line.join = kJoinRound;
    line.cap = kCapRound;
    line.color = glyph->color;
    line.width = static_cast<uint32_t>(
        ScaleIntByFactor(static_cast<int32_t>(glyph->line_width), ToolScale()));
    line.alpha = kOpaque;
  }
  stroke_style_ = DeriveStrokeStyle(format_.line);
  packed_fill_color_ = AnnoPackColorForDrawing(format_.fill.color_fill.color,
                                               format_.fill.color_fill.alpha);
  return 0;
}

uint32_t CAnnoToolAutoStamp::InitFlags() {
  if (settings_ != nullptr && settings_->sharer != 0) flags_ |= kAnnoToolClearsFeedbackAtEnd;
  return 0;
}

uint32_t CAnnoToolAutoStamp::Draw(CAnnoLayerDrawSession& session) {
  return DrawAutoShape(session, GetShapeCode(), size_rect_, format_.line, format_.fill);
}

uint32_t CAnnoToolAutoStamp::HandleMessage(const AnnoToolMessage& message, bool& handled) {
  switch (message.message) {
    case kAnnoMsgLButtonDown:
      handled = true;
      return Stamp(AnnoMessagePointX(message.lParam), AnnoMessagePointY(message.lParam));
    case kAnnoMsgLButtonDoubleClick:
      handled = true;
      return 0;
    case kAnnoMsgRButtonUp:
      return OnRightClick(handled);
    default:
      handled = false;
      return 0;
  }
}

uint32_t CAnnoToolAutoStamp::Stamp(int32_t x, int32_t y) {
  uint32_t result = 0;
  if (DrawingState() != kAnnoToolDrawing) result |= SetDrawingState(kAnnoToolDrawing);
  last_point_ = {x, y};
  const int32_t width = size_rect_.right - size_rect_.left;
  const int32_t height = size_rect_.bottom - size_rect_.top;
  size_rect_.left = x - width / 2;
  size_rect_.top = y - height / 2;
  size_rect_.right = size_rect_.left + width;
  size_rect_.bottom = size_rect_.top + height;

  CAnnoCmdObserver* owner = Owner();
  if (owner == nullptr) return 1;
  const bool sharer = settings_ != nullptr && settings_->sharer != 0;
  CAnnoLayer* layer =
      owner->GetLayer(sharer ? kSharerStampLayer : kAnnoFeedbackLayer, kAnnoAnyLayerId);
  uint32_t drawn = 0;
  if (layer == nullptr) {
    result |= 1;
  } else {
    {
      CAnnoLayerDrawSession session(layer);
      drawn = Draw(session);
      drawn |= session.End();
    }
    const CAnnoRefPtr<CAnnoObj> object = owner->CreateObj(static_cast<uint32_t>(GetShapeCode()));
    auto* stamp = dynamic_cast<CAnnoObjAutoStamp*>(object.Get());
    if (stamp == nullptr) {
      result |= 1;
    } else {
      result |= AnnoFillAutoShape(*stamp, format_, size_rect_);
      bool ignored = false;
      result |= owner->OnCmd(kAnnoToolCmdAddObj, stamp, ignored);
    }
  }
  result |= SetDrawingState(kAnnoToolIdle);
  return result | drawn;
}
