// Drawing an object the drawables do not draw themselves, as the picture the application attached
// to it, and the thin frame that marks an object while a gesture moves it.
#include "whiteboard/objs/dc_obj_fallback.h"

#include <string>

#include "engine/anno_dpi_scale.h"
#include "platform/mac/anno_text_conversion.h"
#include "render/anno_layer_draw_session.h"
#include "render/anno_session_draw_routines.h"
#include "wbsdk/src/data/wb_obj.h"
#include "whiteboard/objs/dc_obj.h"

namespace {

constexpr uint32_t kOk = 0;
constexpr uint32_t kFailed = 1;

// What the local tag's text holds.
constexpr uint32_t kFallbackVectorImage = 1;  // SVG text
constexpr uint32_t kFallbackImageFile = 2;    // UTF-8 path of a picture file

// The pending frame: solid, round caps and joins, 1 scaled pixel, the marks' blue at 0.4.
constexpr uint16_t kLineFormatSize = 44;
constexpr int32_t kColourLine = 1;
constexpr uint32_t kPendingFrameRgb = 0x00ED720E;  // 0x0E72ED, red in the low byte
constexpr float kPendingFrameAlpha = 0.4f;
constexpr float kPendingFrameWidth = 1.0f;

tagAnnoLineFormat PendingFrameFormat() {
  tagAnnoLineFormat format{};
  format.header_length = kLineFormatSize;
  format.kind = kColourLine;
  format.color_line.dash_style = kAnnoDashSolid;
  format.color_line.cap = kAnnoCapRound;
  format.color_line.join = kAnnoJoinRound;
  format.color_line.width = static_cast<uint32_t>(DpiScaleFloat(kPendingFrameWidth));
  format.color_line.color = kPendingFrameRgb;
  format.color_line.alpha = kPendingFrameAlpha;
  return format;
}

// The local rectangle as whole pixels; a peer's rectangle may lie beyond the i32 range.
tagAnnoRect WholeRect(const tagAnnoRectF& r) {
  using wbsdk::data::SizeToInt;
  return {SizeToInt(r.left), SizeToInt(r.top), SizeToInt(r.right), SizeToInt(r.bottom)};
}

uint32_t DrawImageFile(const CDCObj& obj, CAnnoLayerDrawSession& session, const std::string& utf8) {
  const std::wstring path = Utf8ToUtf16Units(utf8);
  if (path.empty()) return kOk;
  const tagAnnoRect rect = WholeRect(obj.GetLocalRect());
  return AnnoDrawCachedImage(session, &rect, path, obj.GetObjID(), {0, 0}, 0.0f);
}

// LoadVectorImage answers none until the vector-image reader is bound (the reader brings the
// drawing and the freeing of what it loads): the fallback reports that it drew nothing.
uint32_t DrawVectorImage(const CDCObj& obj, const std::string& svg) {
  [[maybe_unused]] const SvgImage* none = obj.LoadVectorImage(svg, true);
  return kFailed;
}

}  // namespace

uint32_t DrawObjFallbackImage(const CDCObj& obj, CAnnoLayerDrawSession& session) {
  const std::shared_ptr<wbsdk::data::IWBObj> data = obj.GetWBObj();
  if (!data) return kFailed;
  // The picture exists only once the document has captured the object.
  if (!obj.IsTransformCaptured()) return kOk;
  uint32_t kind = 0;
  std::string text;
  if (data->GetLocalTag(kind, text) != kOk || text.empty()) return kFailed;
  switch (kind) {
    case kFallbackImageFile:
      return DrawImageFile(obj, session, text);
    case kFallbackVectorImage:
      return DrawVectorImage(obj, text);
    default:
      return kOk;
  }
}

uint32_t DrawObjPendingFrame(const CDCObj& obj, CAnnoLayerDrawSession& session) {
  const CDCObjOutline outline = obj.GetPaddedOutline();
  const std::vector<tagAnnoPointF> pts = AnnoMapOutlineToSession(session, outline.points);
  if (pts.size() < 4) return kFailed;
  tagAnnoPointF centre{0, 0};
  for (size_t i = 0; i < 4; ++i) {
    centre.x += pts[i].x / 4;
    centre.y += pts[i].y / 4;
  }
  return AnnoDrawRectOutline(session, centre, obj.GetRotationAngle(), pts, PendingFrameFormat());
}
