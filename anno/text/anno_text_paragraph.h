// The paragraph format of a text range: alignment, spacing and an optional owned bullet, with
// its section serialisation and the mapping of alignment codes to the platform's alignments.
#pragma once

#include <cstdint>
#include <memory>

#include "anno/doc/anno_seriable.h"
#include "anno/text/anno_text_bullet.h"
#include "engine/anno_buf.h"

// AnnoTextAlignment codes as they travel. kLeftAlt is a second spelling of left from older
// writers; it is read but never produced.
enum AnnoTextAlignment : int32_t {
  kAnnoTextAlignLeft = 0,
  kAnnoTextAlignCenter = 1,
  kAnnoTextAlignRight = 2,
  kAnnoTextAlignJustified = 3,
  kAnnoTextAlignLeftAlt = 4,
  kAnnoTextAlignNatural = 5,
};

// The alignments the platform's text system offers.
enum class AnnoPlatformTextAlignment { kLeft, kRight, kCenter, kJustified, kNatural };

// Any code outside 0 to 5 aligns left.
AnnoPlatformTextAlignment ToPlatformAlignment(int32_t code);
// Left comes back as 0, so code 4 never returns.
int32_t FromPlatformAlignment(AnnoPlatformTextAlignment alignment);

// Framing fields: zero when built, the values read after Deserialize; Serialize writes the exact
// sizes and stores them back here.
struct tagAnnoParagraphFormat {
  uint16_t header_length;
  uint32_t section_length;
  int32_t alignment;  // AnnoTextAlignment
  int32_t para_value1;
  int32_t para_value2;
  float spacing_before;  // points
  float spacing_after;   // points
  float line_spacing;    // extra space between lines, points
  int32_t para_value3;
  bool has_bullet;  // whoever gives the paragraph a bullet sets it with it
};

// Section (header 35): u16 header length, u32 section length, i32 alignment, i32, i32, f32
// spacing before, f32 spacing after, f32 line spacing, i32, u8 bullet flag, then the bullet's
// section when the flag is 1.
//
// The flag on the wire says whether a bullet section follows, so it is 1 only when a bullet is
// written: a set flag without a bullet would make the reader take the next record (the range's
// font) for one. The flag in memory stays as whoever set it left it.
class CAnnoParagraphFormat final : public CAnnoSeriable {
 public:
  static constexpr uint16_t kHeaderLength = 35;

  CAnnoParagraphFormat() = default;  // every field zero, no bullet
  CAnnoParagraphFormat(const CAnnoParagraphFormat& other);
  // Copies every plain field, then the bullet (a deep copy, or none).
  CAnnoParagraphFormat& operator=(const CAnnoParagraphFormat& other);
  CAnnoParagraphFormat(CAnnoParagraphFormat&&) noexcept = default;
  CAnnoParagraphFormat& operator=(CAnnoParagraphFormat&&) noexcept = default;
  ~CAnnoParagraphFormat() = default;

  // 0, or 1 when the stream could not take the section.
  uint32_t Serialize(CAnnoBuf& stream) const override;
  // A set flag on the wire reads a bullet; a clear one drops the bullet held. 0, or 1 on a
  // parse error (the paragraph then stays as it was).
  uint32_t Deserialize(CAnnoBuf& stream) override;

  // Owns a copy of bullet (its font assigned from the plain font), or none for null; the
  // bullet flag is left as it is.
  void SetBulletFormat(const CAnnoBulletFormat* bullet);
  const CAnnoBulletFormat* BulletFormat() const { return bullet_.get(); }

  const tagAnnoParagraphFormat& Record() const { return record_; }
  tagAnnoParagraphFormat& MutableRecord() { return record_; }

 private:
  // Serialize stores the section sizes it wrote in the framing fields.
  mutable tagAnnoParagraphFormat record_{};
  std::unique_ptr<CAnnoBulletFormat> bullet_;
};
