// The bullet of a paragraph: six parameters and the bullet's own font, carried from the wire and
// back (nothing here draws a bullet or gives its parameters a meaning).
#pragma once

#include <cstdint>

#include "anno/doc/anno_seriable.h"
#include "anno/text/anno_font_descriptor.h"
#include "engine/anno_buf.h"

// Framing fields: zero when built, the values read after Deserialize; Serialize writes the exact
// sizes and stores them back here.
struct tagAnnoBulletFormat {
  uint16_t header_length;
  uint32_t section_length;
  int32_t int_value1;
  int32_t int_value2;
  int32_t int_value3;
  int32_t int_value4;
  float float_value;
  int32_t int_value5;
};

// Section (header 30): u16 header length, u32 section length, i32 x 4, f32, i32, then the
// bullet font's section.
class CAnnoBulletFormat final : public CAnnoSeriable {
 public:
  static constexpr uint16_t kHeaderLength = 30;

  CAnnoBulletFormat() = default;  // every field zero

  // 0, or 1 when the stream could not take the section.
  uint32_t Serialize(CAnnoBuf& stream) const override;
  // 0, or 1 on a parse error (the bullet then stays as it was).
  uint32_t Deserialize(CAnnoBuf& stream) override;

  const tagAnnoBulletFormat& Record() const { return record_; }
  tagAnnoBulletFormat& MutableRecord() { return record_; }
  const CAnnoFontDescriptor& Font() const { return font_; }
  CAnnoFontDescriptor& MutableFont() { return font_; }

 private:
  friend class CAnnoParagraphFormat;

  // Reads one section straight into this bullet; on a parse error (1) it is left part read, so
  // only a bullet that is thrown away then reads this way (the paragraph's fresh one).
  uint32_t ReadFresh(CAnnoBuf& stream);

  // Serialize stores the section sizes it wrote in the framing fields.
  mutable tagAnnoBulletFormat record_{};
  CAnnoFontDescriptor font_;
};
