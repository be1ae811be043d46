// Serialisation of the text frame with its ranges and ruler, and the transform reference that
// places the frame and its ranges on the page.
#include "anno/text/anno_text_frame.h"

#include <utility>

#include "anno/text/anno_text_section.h"
#include "engine/anno_log.h"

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
