// Drawing an image once the application has fetched its content: vector text through the
// vector-image reader, a picture file through the device context's image cache into the box.
#include "whiteboard/objs/dc_obj_image.h"

#include <algorithm>
#include <memory>
#include <string>

#include "platform/mac/anno_text_conversion.h"
#include "render/anno_layer_draw_session.h"
#include "render/anno_session_draw_routines.h"
#include "wbsdk/src/data/wb_obj.h"
#include "wbsdk/src/data/wb_obj_kinds.h"

namespace {

constexpr uint32_t kOk = 0;
constexpr uint32_t kFailed = 1;

// What the image's local tag text holds.
constexpr uint32_t kImageVectorText = 1;  // SVG text
constexpr uint32_t kImageFilePath = 2;    // UTF-8 path of a picture file

// The box with its edges in increasing order, as whole pixels; a peer's size may lie beyond
// the i32 range, so the truncation saturates.
tagAnnoRect OrderedWholeBox(const tagAnnoRectF& r) {
  using wbsdk::data::SizeToInt;
  return {SizeToInt(std::min(r.left, r.right)), SizeToInt(std::min(r.top, r.bottom)),
          SizeToInt(std::max(r.left, r.right)), SizeToInt(std::max(r.top, r.bottom))};
}

// The text is parsed again on every draw: the object caches nothing. LoadVectorImage answers
// none until the vector-image reader is bound; the drawing and freeing come with the reader.
uint32_t DrawVectorText(const CDCObj& obj, const std::string& svg) {
  [[maybe_unused]] const SvgImage* none = obj.LoadVectorImage(svg, true);
  return kFailed;
}

// The picture fills the unturned box and turns with the object about the box's centre.
uint32_t DrawPictureFile(const CDCObj& obj, CAnnoLayerDrawSession& session,
                         const std::string& utf8_path) {
  const std::wstring path = Utf8ToUtf16Units(utf8_path);
  if (path.empty()) return kOk;
  const tagAnnoRect box = OrderedWholeBox(obj.GetBoundsRect());
  const DCRotationCenter turn = obj.GetRotationCenter();
  return AnnoDrawCachedImage(session, &box, path, obj.GetObjID(), {turn.x, turn.y}, turn.angle);
}

}  // namespace

uint32_t CDCObjImage::Draw(CAnnoLayerDrawSession& session) {
  const std::shared_ptr<wbsdk::data::IWBObjImage> image = obj_ ? obj_->QueryImage() : nullptr;
  if (!image) return kFailed;
  // Until the application has fetched the content the image stays invisible; not an error.
  if (GetObjImageLocalState(obj_) != kDCCapturePresent) return kOk;
  uint32_t kind = 0;
  std::string text;
  if (image->GetImageLocalTag(kind, text) != kOk || text.empty()) return kOk;
  switch (kind) {
    case kImageVectorText:
      return DrawVectorText(*this, text);
    case kImageFilePath:
      return DrawPictureFile(*this, session, text);
    default:
      return kOk;
  }
}
