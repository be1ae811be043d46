// Copies, page bounds and serialisation of a text range.
#include "anno/text/anno_text_range.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <utility>

#include "anno/doc/anno_float_convert.h"
#include "anno/text/anno_text_frame.h"
#include "anno/text/anno_text_section.h"
#include "engine/anno_log.h"

namespace {

constexpr uint32_t kMaxTextUnits = std::numeric_limits<uint32_t>::max();

// A side moved by an offset, or nothing when the sum leaves int32_t.
std::optional<int32_t> Offset(int32_t side, int32_t offset) {
  // Widened before adding, because overflow of int32_t is undefined: 2147483647 + 1 becomes
  // 2147483648 here and fails the range test.
  const int64_t sum = int64_t{side} + offset;
  if (sum < std::numeric_limits<int32_t>::min() || sum > std::numeric_limits<int32_t>::max()) {
    return std::nullopt;
  }
  return static_cast<int32_t>(sum);
}

// A frame side pulled in by a margin: float arithmetic, rounded; nothing when the margin is not
// finite or the result does not fit.
std::optional<int32_t> Inset(int32_t side, float margin) {
  // Double holds every int32_t exactly, where float would lose units in large sides. A side of 100
  // with a margin of 7.5 gives 92.5 and so 93.
  return FloatToInt32(static_cast<double>(side) - static_cast<double>(margin));
}

}  // namespace

// Only the frame's address is taken, so the frame may still be under construction. Bounds stay
// zero until UpdateBounds runs.
CAnnoTextRange::CAnnoTextRange(const CAnnoTextFrame& frame) : frame_(&frame) {}

CAnnoTextRange::CAnnoTextRange(const CAnnoTextRange& other, const CAnnoTextFrame& frame)
    : CAnnoSeriable(other),
      frame_(&frame),
      record_(other.record_),
      text_(other.text_),
      paragraph_(other.paragraph_),
      font_(other.font_) {
  // bounds_ is not copied from other. If this call fails, the new range keeps zero bounds.
  UpdateBounds();
}

CAnnoTextRange& CAnnoTextRange::operator=(const CAnnoTextRange& other) {
  if (this == &other) return *this;
  // Assignment also moves this range to other's frame, and the bounds below are computed from that
  // one. A failure there leaves the bounds this range had before.
  frame_ = other.frame_;
  record_ = other.record_;
  text_ = other.text_;
  paragraph_ = other.paragraph_;
  font_ = other.font_;
  UpdateBounds();
  return *this;
}

uint32_t CAnnoTextRange::UpdateBounds() {
  const tagAnnoRect& frame_bounds = frame_->Bounds();
  const tagAnnoTextFrame& frame = frame_->Record();
  // Frame bounds of 100, 50, 400, 200 (left, top, right, bottom), a rectangle starting at 10, 5
  // and margins of 8 and 4 give 110, 55, 392, 196. The rectangle's own right and bottom play no
  // part.
  const std::optional<int32_t> left = Offset(record_.rect.left, frame_bounds.left);
  const std::optional<int32_t> top = Offset(record_.rect.top, frame_bounds.top);
  const std::optional<int32_t> right = Inset(frame_bounds.right, frame.margin_right);
  const std::optional<int32_t> bottom = Inset(frame_bounds.bottom, frame.margin_bottom);
  if (!left || !top || !right || !bottom) {
    ANNO_LOG_WARNING("[CAnnoTextRange::UpdateBounds] a margin or side gives no integer bound");
    return kSectionFailed;
  }
  bounds_ = {*left, *top, *right, *bottom};
  return kSectionOk;
}

uint32_t CAnnoTextRange::Serialize(CAnnoBuf& stream) const {
  // Tested before the writer exists, so a refused range puts no section head on the stream.
  // TextLength() would cut a larger size to its low 32 bits.
  if (text_.size() > kMaxTextUnits) {
    ANNO_LOG_ERROR("[CAnnoTextRange::Serialize] text longer than a unit count can say");
    return kSectionFailed;
  }
  CAnnoSectionWriter writer(stream, "CAnnoTextRange");
  writer.PutRect(record_.rect)
      .Put(record_.short_value)
      .Put(record_.byte_value)
      .Put(record_.int_value)
      .Put(TextLength());
  writer.EndHeader();
  writer.PutUnits(text_.data(), text_.size());
  writer.PutSection(paragraph_).PutSection(font_);
  return writer.FinishInto(record_.header_length, record_.section_length);
}

uint32_t CAnnoTextRange::Deserialize(CAnnoBuf& stream) {
  // A scratch range on the same frame takes the reading, and its contents are handed over only
  // once the whole section has parsed.
  CAnnoTextRange staged(*frame_);
  if (staged.ReadFresh(stream) != kSectionOk) return kSectionFailed;
  record_ = staged.record_;
  text_ = std::move(staged.text_);
  paragraph_ = std::move(staged.paragraph_);
  font_ = staged.font_;
  return kSectionOk;
}

uint32_t CAnnoTextRange::ReadFresh(CAnnoBuf& stream) {
  uint32_t text_length = 0;
  CAnnoSectionReader reader(stream, "CAnnoTextRange");
  reader.GetRect(record_.rect)
      .Get(record_.short_value)
      .Get(record_.byte_value)
      .Get(record_.int_value)
      .Get(text_length);
  reader.EndHeader();

  // Checked against the section before the string is sized for it.
  if (!reader.CheckCount(text_length, sizeof(uint16_t), "text unit")) return kSectionFailed;
  text_.resize(text_length);
  reader.GetUnits(text_.data(), text_length);
  // The order is that of Serialize: the sections carry no type mark, so swapping the two would
  // parse one record as the other.
  if (!reader.GetSection(paragraph_) || !reader.GetSection(font_)) return kSectionFailed;
  if (reader.Finish() != kSectionOk) return kSectionFailed;
  record_.header_length = reader.HeaderLength();
  record_.section_length = reader.SectionLength();
  return kSectionOk;
}
