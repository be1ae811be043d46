// Serialisation of the text frame with its ranges and ruler, the transform reference that
// places the frame and its ranges on the page, and the hit test and text measure of the frame.
#include "anno/text/anno_text_frame.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <utility>

#include "anno/doc/anno_float_convert.h"
#include "anno/doc/anno_obj.h"
#include "anno/text/anno_text_section.h"
#include "engine/anno_log.h"
#include "render/anno_device_context.h"

namespace {

// A measured side as a whole number of units, no longer than the frame lets a measure be.
std::optional<int32_t> MeasuredExtent(float measured) {
  const std::optional<int32_t> whole = FloatToInt32(measured);
  if (!whole || *whole < 0) return std::nullopt;
  return std::min(*whole, CAnnoTextFrame::kMaxMeasuredTextExtent);
}

}  // namespace

uint32_t CAnnoTextFrame::Serialize(CAnnoBuf& stream) const {
  CAnnoSectionWriter writer(stream, "CAnnoTextFrame");
  for (const uint8_t flag : record_.text_flags) writer.Put(flag);
  writer.Put(record_.margin_left)
      .Put(record_.margin_top)
      .Put(record_.margin_right)
      .Put(record_.margin_bottom)
      .Put(record_.frame_value)
      .Put(record_.shape_text)
      .PutRect(record_.rect)
      .Put(static_cast<uint32_t>(ranges_.size()));
  writer.EndHeader();
  for (const CAnnoTextRange& range : ranges_) writer.PutSection(range);
  writer.PutSection(ruler_);
  return writer.FinishInto(record_.header_length, record_.section_length);
}

uint32_t CAnnoTextFrame::Deserialize(CAnnoBuf& stream) {
  tagAnnoTextFrame read{};
  uint32_t range_count = 0;
  CAnnoSectionReader reader(stream, "CAnnoTextFrame");
  for (uint8_t& flag : read.text_flags) reader.Get(flag);
  reader.Get(read.margin_left)
      .Get(read.margin_top)
      .Get(read.margin_right)
      .Get(read.margin_bottom)
      .Get(read.frame_value)
      .Get(read.shape_text)
      .GetRect(read.rect)
      .Get(range_count);
  reader.EndHeader();

  if (!reader.CheckCount(range_count, kMinSectionSize, "range")) return kSectionFailed;
  // The ranges read straight into their places; a failure drops them all.
  std::vector<CAnnoTextRange> ranges;
  ranges.reserve(range_count);
  for (uint32_t i = 0; i < range_count; ++i) {
    CAnnoTextRange& range = ranges.emplace_back(*this);
    if (!reader.GetNested([&range](CAnnoBuf& nested) { return range.ReadFresh(nested); })) {
      return kSectionFailed;
    }
  }
  CAnnoRuler ruler;
  if (!reader.GetSection(ruler) || reader.Finish() != kSectionOk) return kSectionFailed;

  read.header_length = reader.HeaderLength();
  read.section_length = reader.SectionLength();
  record_ = read;
  ranges_ = std::move(ranges);
  ruler_ = std::move(ruler);
  // Bounds that cannot be had from the margins read are not a parse error: the ranges keep
  // zero bounds and the owner's next SetTransform tries again.
  UpdateRangeBounds();
  return kSectionOk;
}

uint32_t CAnnoTextFrame::SetTransform(CAnnoTransform& transform) {
  tagAnnoRect mapped = record_.rect;
  uint32_t result = transform.MapRect(mapped);
  bounds_ = mapped;  // MapRect leaves the rectangle as it was when it fails
  result |= UpdateRangeBounds();
  if (&transform != transform_.Get()) {
    transform_ = CAnnoRefPtr<CAnnoTransform>::AddRef(&transform);
  }
  return result;
}

CAnnoTextRange& CAnnoTextFrame::AppendRange(const CAnnoTextRange& range) {
  return ranges_.emplace_back(range, *this);
}

uint32_t CAnnoTextFrame::UpdateRangeBounds() {
  uint32_t result = kSectionOk;
  for (CAnnoTextRange& range : ranges_) result |= range.UpdateBounds();
  return result;
}

void CAnnoTextFrame::SetMarked(bool marked) {
  record_.frame_value = marked ? (record_.frame_value | kFlagEditing)
                               : (record_.frame_value & ~kFlagEditing);
}

bool CAnnoTextFrame::HitTest(int32_t x, int32_t y) const {
  const tagAnnoRect& r = bounds_;
  return x >= std::min(r.left, r.right) && x <= std::max(r.left, r.right) &&
         y >= std::min(r.top, r.bottom) && y <= std::max(r.top, r.bottom);
}

const CAnnoTextRange* CAnnoTextFrame::FirstTextRange() const {
  // A received frame may carry the text flags with no range at all.
  if (ranges_.empty() || ranges_.front().Text().empty()) return nullptr;
  return &ranges_.front();
}

tagAnnoRect CAnnoTextFrame::GetTextRect(CAnnoDeviceContext* dc) const {
  constexpr tagAnnoRect kNone{0, 0, 0, 0};
  const CAnnoTextRange* range = FirstTextRange();
  if (IsMarked() || dc == nullptr || range == nullptr) return kNone;
  if (!AnnoFontIsDrawable(range->Font(), "CAnnoTextFrame::GetTextRect")) return kNone;
  AnnoDCTextAttributes* attributes =
      dc->CreateTextAttributes(&range->Font().Record(), &range->Paragraph().Record());
  if (attributes == nullptr) return kNone;
  const tagAnnoRect& at = range->Bounds();
  // Measured at the width the text is drawn into, so that its lines break as drawn.
  float size[2] = {static_cast<float>(int64_t{at.right} - at.left), 0.0f};
  const std::wstring text(range->Text().begin(), range->Text().end());
  const uint32_t measured = dc->MeasureText(attributes, text, size);
  dc->ReleaseTextAttributes(&attributes);
  if (measured != kSectionOk) return kNone;
  const std::optional<int32_t> width = MeasuredExtent(size[0]);
  const std::optional<int32_t> height = MeasuredExtent(size[1]);
  if (!width || !height) return kNone;
  int64_t top = at.top;
  if (CentresInShape() && owner_shape_ != nullptr) {
    const tagAnnoRect shape = owner_shape_->GetSelectionRect();
    const std::optional<int32_t> centred = FloatToInt32(
        static_cast<double>(shape.top) +
        (static_cast<double>(int64_t{shape.bottom} - shape.top) - *height) * 0.5);
    if (!centred) return kNone;
    top = *centred;
  }
  const int64_t right = int64_t{at.left} + *width;
  const int64_t bottom = top + *height;
  if (right > INT32_MAX || bottom > INT32_MAX || top < INT32_MIN) return kNone;
  return {at.left, static_cast<int32_t>(top), static_cast<int32_t>(right),
          static_cast<int32_t>(bottom)};
}
