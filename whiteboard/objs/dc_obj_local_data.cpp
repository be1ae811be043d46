// The local data of objects shown through a fallback image: the local rectangle moved with a
// gesture, the capture mark, the replacement texts, and the vector image loaded from SVG text.
#include "wbsdk/src/data/wb_obj.h"
#include "whiteboard/objs/dc_obj.h"

using wbsdk::data::WBObjRect;

namespace {

constexpr uint32_t kOk = 0;
constexpr uint32_t kFailed = 1;
// Bit 0 of UsesFallbackImage: the object shows its fallback image.
constexpr uint32_t kUsesFallbackBit = 1;
constexpr uint32_t kAllResizeHandles = 0xFF;

}  // namespace

uint32_t CDCObj::UsesFallbackImage() const { return IsRenderable() ? 0 : kUsesFallbackBit; }

// A picture cannot be resized handle by handle: all eight resize handles are hidden.
uint32_t CDCObj::GetHiddenHandleMask() const {
  if (UsesFallbackImage() & kUsesFallbackBit) return hidden_handle_mask_ | kAllResizeHandles;
  return hidden_handle_mask_;
}

tagAnnoRectF CDCObj::GetLocalRect() const {
  if (IsTransformPending()) return current_local_rect_;
  WBObjRect rect;
  if (!obj_ || obj_->GetLocalRect(rect) != kOk) return {0, 0, 0, 0};
  return {rect.left, rect.top, rect.right, rect.bottom};
}

uint32_t CDCObj::SetLocalRect(const tagAnnoRectF& rect) {
  if (!obj_) return kFailed;
  return obj_->SetLocalRect({rect.left, rect.top, rect.right, rect.bottom});
}

bool CDCObj::IsTransformCaptured() const { return obj_ && obj_->IsTransformCaptured(); }

uint32_t CDCObj::SetLocalFlagB() {
  if (!obj_) return kFailed;
  return obj_->SetLocalFlagB();
}

bool CDCObj::GetLocalFlagB() const {
  if (!obj_) return true;
  bool flag = false;
  obj_->GetLocalFlagB(flag);
  return flag;
}

uint32_t CDCObj::GetLocalString(uint32_t key, std::wstring* text) const {
  if (!obj_ || text == nullptr) return kFailed;
  return obj_->GetLocalString(static_cast<int32_t>(key), *text) == kOk ? kOk : kFailed;
}

uint32_t CDCObj::SetLocalString(uint32_t key, const std::wstring& text) {
  if (!obj_) return kFailed;
  return obj_->SetLocalString(static_cast<int32_t>(key), text);
}

uint32_t CDCObj::ClearLocalStrings() {
  if (!obj_) return kFailed;
  return obj_->ClearLocalStrings();
}

uint32_t CDCObj::GetLocalValue() const {
  uint32_t value = 0;
  if (!obj_ || obj_->GetLocalValue(value) != kOk) return 0;
  return value;
}

// The vector-image reader is not part of this engine yet: every text loads as none, and a
// fallback given as SVG text draws nothing (reported as a failure by its drawing).
SvgImage* CDCObj::LoadVectorImage(const std::string&, bool) const { return nullptr; }

tagAnnoPoint CDCObj::GetFallbackImageOffset() const {
  float ox = 0;
  float oy = 0;
  if (!obj_ || obj_->GetLocalOffset(ox, oy) != kOk) return {0, 0};
  const tagAnnoTransform world = GetWorldTransform();
  // Peer data may place the object anywhere: the truncation saturates instead of overflowing.
  return {wbsdk::data::SizeToInt(world.tx - ox), wbsdk::data::SizeToInt(world.ty - oy)};
}
