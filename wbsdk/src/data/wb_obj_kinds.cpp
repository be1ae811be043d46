// Comments and images.
#include "wbsdk/src/data/wb_obj_kinds.h"

namespace wbsdk::data {
namespace {

// Gives comments and images typed access to their attributes, with strings and the image size
// going through the base's attribute helpers. An image also has a local state and a local tag,
// which are plain members outside the attribute map, so code that handles attributes alone does
// not carry them.
constexpr int32_t kImageSource = 49;
constexpr int32_t kCommentText = 51;

}  // namespace

uint32_t CWBObjComment::SetAttr51(const std::string& value) {
  return UpdateStringAttr(kCommentText, value, true);
}

uint32_t CWBObjComment::GetAttr51(std::string& value) {
  return GetStringOrEmpty(kCommentText, value);
}

std::shared_ptr<IWBObjComment> CWBObjComment::QueryComment() {
  return IWBEnableSharedFromThis<IWBObjComment>::SharedFromThis();
}

uint32_t CWBObjImage::SetAttr49(const std::string& value) {
  return UpdateStringAttr(kImageSource, value, true);
}

uint32_t CWBObjImage::GetAttr49(std::string& value) {
  return GetStringOrEmpty(kImageSource, value);
}

uint32_t CWBObjImage::SetImageSize(int32_t width, int32_t height) {
  const uint32_t result = SetSize(width, height);
  // Marked after a successful write only; a refused size leaves the existing bounds valid.
  if (result == 0) SetTransformedBoundsDirty(true);
  return result;
}

uint32_t CWBObjImage::GetImageSize(int32_t& width, int32_t& height) {
  return GetSize(width, height);
}

uint32_t CWBObjImage::GetImageLocalState(uint32_t& state) {
  state = local_state_;
  return 0;
}

uint32_t CWBObjImage::SetImageLocalState(uint32_t state) {
  // A bare assignment: no attribute update is made and no bounds are marked.
  local_state_ = state;
  return 0;
}

uint32_t CWBObjImage::GetImageLocalTag(uint32_t& number, std::string& text) {
  number = local_tag_number_;
  text = local_tag_text_;
  return 0;
}

uint32_t CWBObjImage::SetImageLocalTag(uint32_t number, const std::string& text) {
  local_tag_number_ = number;
  local_tag_text_ = text;
  return 0;
}

std::shared_ptr<IWBObjImage> CWBObjImage::QueryImage() {
  return IWBEnableSharedFromThis<IWBObjImage>::SharedFromThis();
}

uint32_t CWBObjImage::CopyAttributesFrom(const std::shared_ptr<CWBElement>& source) {
  // A failed element copy ends here, before this image's local members are touched.
  if (uint32_t result = CWBElement::CopyAttributesFrom(source); result != 0) return result;
  auto obj = source->QueryObj();
  auto image = obj ? std::dynamic_pointer_cast<CWBObjImage>(obj->QueryImage()) : nullptr;
  if (!image) return 4;
  // Copied by hand because the element copy knows nothing of these members; a new local member
  // needs its own line here.
  local_state_ = image->local_state_;
  local_tag_number_ = image->local_tag_number_;
  local_tag_text_ = image->local_tag_text_;
  return 0;
}

}  // namespace wbsdk::data
