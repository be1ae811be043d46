// How an annotation object's inside is filled: the host's plain tagAnnoFillFormat as a
// reference-counted, serialisable format attached to objects.
#pragma once

#include <cstdint>

#include "anno/anno_engine.h"
#include "anno/doc/anno_format.h"
#include "engine/anno_buf.h"

inline constexpr int32_t kAnnoFillKindNone = 0;
inline constexpr int32_t kAnnoFillKindColor = 1;  // the only kind with data

// Section (header 10): u16 header length, u32 section length, i32 kind; for kind 1 a nested
// colour-fill section (header and length 14): u16, u32, u32 colour 0x00BBGGRR, f32 alpha. Any
// other kind is carried with no data: data a peer wrote for it is passed over.
//
// The framing fields of the record are the values last read, set or written; Serialize writes the
// exact sizes and stores them back. Reference counted: made with new at count 0; the last ReleaseRef deletes it.
class CAnnoFillFormat final : public CAnnoFormat {
 public:
  static constexpr uint16_t kSectionLength = 10;   // header and whole section without data
  static constexpr uint16_t kColorFillLength = 14;  // header and whole colour-fill section

  // Framing 10 and 10, kind 0, a zero colour fill.
  CAnnoFillFormat();
  // A copy of a tool's plain fill format with the framing set to the section sizes.
  explicit CAnnoFillFormat(const tagAnnoFillFormat& tool_format);
  ~CAnnoFillFormat() override = default;

  void Destroy() override { delete this; }

  // 0, or 1 when the stream could not take the section.
  uint32_t Serialize(CAnnoBuf& stream) const override;
  // 0, or 1 on a parse error (a section past the data, kind 1 without a whole colour-fill
  // section inside it); the format then stays as it was. Fields a shorter (older) header does
  // not carry read as 0.
  uint32_t Deserialize(CAnnoBuf& stream) override;

  // The format of an object whose section carries none: framing 10 and 10, everything else 0.
  static tagAnnoFillFormat EmptyRecord();
  void ResetToEmpty() { record_ = EmptyRecord(); }

  const tagAnnoFillFormat& Record() const { return record_; }
  tagAnnoFillFormat& MutableRecord() { return record_; }

 private:
  // Serialize stores the section sizes it wrote in the framing fields.
  mutable tagAnnoFillFormat record_;
};
