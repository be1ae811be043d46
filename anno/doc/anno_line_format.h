// How an annotation object's outline is stroked: the host's plain tagAnnoLineFormat as a
// reference-counted, serialisable format attached to objects.
#pragma once

#include <cstdint>

#include "anno/anno_engine.h"
#include "anno/doc/anno_format.h"
#include "engine/anno_buf.h"

inline constexpr int32_t kAnnoLineKindNone = 0;
inline constexpr int32_t kAnnoLineKindColor = 1;  // the only kind with data

// Section (header 10): u16 header length, u32 section length, i32 kind; for kind 1 a nested
// colour-line section (header and length 30): u16, u32, i32 dash style, i32 join, i32 cap, u32
// width, u32 colour 0x00BBGGRR, f32 alpha. Any other kind is carried with no data: data a
// peer wrote for it is passed over.
//
// The framing fields of the record are the values last read, set or written; Serialize writes the
// exact sizes and stores them back. Reference counted: made with new at count 0; the last ReleaseRef deletes it.
class CAnnoLineFormat final : public CAnnoFormat {
 public:
  static constexpr uint16_t kSectionLength = 10;       // header and whole section without data
  static constexpr uint16_t kColorLineLength = 30;     // header and whole colour-line section

  // Framing 10 and 10, kind 1, a zero colour line.
  CAnnoLineFormat();
  // A copy of a tool's plain line format with the framing set to the section sizes.
  explicit CAnnoLineFormat(const tagAnnoLineFormat& tool_format);
  ~CAnnoLineFormat() override = default;

  void Destroy() override { delete this; }

  // 0, or 1 when the stream could not take the section.
  uint32_t Serialize(CAnnoBuf& stream) const override;
  // 0, or 1 on a parse error (a section past the data, kind 1 without a whole colour-line
  // section inside it); the format then stays as it was. Fields a shorter (older) header does
  // not carry read as 0.
  uint32_t Deserialize(CAnnoBuf& stream) override;

  // The format of an object whose section carries none: framing 10 and 10, everything else 0.
  static tagAnnoLineFormat EmptyRecord();
  void ResetToEmpty() { record_ = EmptyRecord(); }

  const tagAnnoLineFormat& Record() const { return record_; }
  tagAnnoLineFormat& MutableRecord() { return record_; }

 private:
  // Serialize stores the section sizes it wrote in the framing fields.
  mutable tagAnnoLineFormat record_;
};
