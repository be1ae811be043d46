// The text box's view of a drawable text-bearing object, over the object attribute accessors and
// its data object's text face.
#include "whiteboard/objs/dc_obj_line_label.h"

#include <tuple>
#include <utility>

#include "wbsdk/src/data/wb_obj.h"
#include "wbsdk/src/data/wb_obj_text.h"
#include "whiteboard/objs/dc_obj_accessors.h"

using wbsdk::data::IWBObj;
using wbsdk::data::IWBObjText;

CDCObjTextBoxObject::CDCObjTextBoxObject(std::shared_ptr<CDCObjText> obj) : obj_(std::move(obj)) {}

std::shared_ptr<IWBObj> CDCObjTextBoxObject::Data() const {
  return obj_ ? obj_->GetWBObj() : nullptr;
}

std::shared_ptr<IWBObjText> CDCObjTextBoxObject::TextFace() const {
  const auto data = Data();
  auto text = data ? data->QueryText() : nullptr;
  // A face that cannot name its object is no face of this one.
  if (!text || !text->QueryObj()) return nullptr;
  return text;
}

uint32_t CDCObjTextBoxObject::GetObjType() const { return obj_ ? obj_->GetObjType() : 0; }

bool CDCObjTextBoxObject::IsShape() const {
  return GetObjType() == kAnnoWbObjTypeShape && dynamic_cast<const CDCObjShape*>(obj_.get());
}

uint32_t CDCObjTextBoxObject::GetShapeType() const {
  const auto* shape = dynamic_cast<const CDCObjShape*>(obj_.get());
  return shape != nullptr ? shape->GetShapeType() : 0;
}

tagAnnoRectF CDCObjTextBoxObject::GetTextRectF() const {
  const tagAnnoRect r = GetTextRectI();
  return {static_cast<float>(r.left), static_cast<float>(r.top), static_cast<float>(r.right),
          static_cast<float>(r.bottom)};
}

tagAnnoRect CDCObjTextBoxObject::GetTextRectI() const {
  return obj_ ? obj_->GetTextBounds() : kDCEmptyRect;
}

bool CDCObjTextBoxObject::HasTextFace() const { return TextFace() != nullptr; }

bool CDCObjTextBoxObject::GetText(std::string& utf8) const {
  const auto text = TextFace();
  return text && text->GetText(utf8) == 0;
}

void CDCObjTextBoxObject::SetText(const std::string& utf8) {
  if (const auto text = TextFace()) text->SetText(utf8);
}

// The accessors answer 0 for an absent attribute; the box must tell absent from 0, so presence
// is asked of the face first.
bool CDCObjTextBoxObject::GetAlignmentPair(uint32_t& first, uint32_t& second) const {
  const auto text = TextFace();
  std::pair<uint32_t, uint32_t> stored{0, 0};
  if (!text || text->GetAttr39(stored) != 0) return false;
  std::tie(first, second) = GetObjTextAttr39(Data());
  return true;
}

void CDCObjTextBoxObject::SetAlignmentPair(uint32_t first, uint32_t second) {
  if (const auto text = TextFace()) text->SetAttr39({first, second});
}

uint32_t CDCObjTextBoxObject::GetStyleFlags() const { return GetObjTextAttr41(Data()); }

void CDCObjTextBoxObject::SetStyleFlags(uint32_t flags) {
  if (TextFace()) SetObjTextAttr41(obj_, flags);
}

bool CDCObjTextBoxObject::GetWeight(float& weight) const {
  const auto text = TextFace();
  float stored = 0;
  if (!text || text->GetAttr42(stored) != 0) return false;
  weight = GetObjTextAttr42(Data());
  return true;
}

void CDCObjTextBoxObject::SetWeight(float weight) {
  if (const auto text = TextFace()) text->SetAttr42(weight);
}

bool CDCObjTextBoxObject::GetColor(uint32_t& rgba) const {
  const auto text = TextFace();
  uint32_t stored = 0;
  if (!text || text->GetAttr43(stored) != 0) return false;
  // The accessor answers 0xAARRGGBB; the box takes red in the top byte.
  const uint32_t argb = GetObjTextAttr43(Data());
  rgba = argb << 8 | argb >> 24;
  return true;
}

bool CDCObjTextBoxObject::GetFontSize(uint32_t& size) const {
  const auto text = TextFace();
  uint32_t stored = 0;
  if (!text || text->GetAttr45(stored) != 0) return false;
  size = GetObjTextAttr45(Data());
  return true;
}

void CDCObjTextBoxObject::SetFontSize(uint32_t size) {
  if (const auto text = TextFace()) text->SetAttr45(size);
}

uint32_t CDCObjTextBoxObject::GetTextLocalState() const {
  return TextFace() ? GetObjTextLocalState(Data()) : 3;
}

// The accessor notifies by the same rule the box passes in (old or new state 1).
void CDCObjTextBoxObject::SetTextLocalState(uint32_t state, bool /*notify*/) {
  if (TextFace()) SetObjTextLocalState(Data(), state);
}
