// The font of a text range or bullet: the host's plain tagAnnoFontDescriptor with its section
// serialisation, the rule that keeps each of its four names NUL-terminated, and the check that a
// received font may reach the text system.
#pragma once

#include <cstddef>
#include <cstdint>

#include "anno/anno_engine.h"
#include "anno/doc/anno_seriable.h"
#include "engine/anno_buf.h"

// Which member of the plain record carries which field of the section (the host header names
// them by offset):
//   length        header length           field4   section length
//   size          font size in points     field12  text colour, 0x00BBGGRR
//   field16       alpha, 0 to 1           field20  weight; 0.4 and above is bold
//   field24       style flags (kFontStyle* bits)
//   field28       reserved float, carried as read
//   face_name     font family             extra_names  three further names, carried as read
inline constexpr uint32_t kFontStyleItalic = 1u << 0;
inline constexpr uint32_t kFontStyleStrikethrough = 1u << 2;
inline constexpr uint32_t kFontStyleUnderline = 1u << 3;
inline constexpr uint32_t kFontStyleBoldMirror = 1u << 8;  // mirrored by text boxes only
inline constexpr float kFontBoldWeight = 0.4f;

// Section (header 43): u16 header length, u32 section length, u8 size, u32 colour, f32 alpha,
// f32 weight, u32 style flags, f32 reserved, four u32 unit counts (face name, then the three
// extra names), then the units of each name in that order, no terminators.
//
// Every name array holds at most kMaxNameUnits units followed by a NUL: a longer name from the
// wire is cut there (its remaining units are passed over), and assignment from a plain record
// cuts it the same way. A name's count on the wire is its units before the first NUL.
class CAnnoFontDescriptor final : public CAnnoSeriable {
 public:
  static constexpr uint16_t kHeaderLength = 43;
  static constexpr size_t kNameArrayUnits = 64;
  static constexpr size_t kMaxNameUnits = kNameArrayUnits - 1;
  static constexpr size_t kNameCount = 4;  // face name and three extra names

  CAnnoFontDescriptor() = default;  // every field zero
  explicit CAnnoFontDescriptor(const tagAnnoFontDescriptor& plain) { *this = plain; }

  // Copies every field of plain, then NUL-terminates each name at its last unit.
  CAnnoFontDescriptor& operator=(const tagAnnoFontDescriptor& plain);

  // 0, or 1 when the stream could not take the section.
  uint32_t Serialize(CAnnoBuf& stream) const override;
  // 0, or 1 on a parse error (a section past the data, a name count past the section end); the
  // descriptor then stays as it was.
  uint32_t Deserialize(CAnnoBuf& stream) override;

  const tagAnnoFontDescriptor& Record() const { return record_; }
  // Writers through here keep the last unit of each name NUL themselves (or assign instead).
  tagAnnoFontDescriptor& MutableRecord() { return record_; }

  uint8_t Size() const { return record_.size; }
  uint32_t Color() const { return record_.field12; }
  float Alpha() const { return record_.field16; }
  float Weight() const { return record_.field20; }
  uint32_t StyleFlags() const { return record_.field24; }
  bool IsBold() const { return record_.field20 >= kFontBoldWeight; }
  // The face name's units before its NUL.
  size_t FaceNameLength() const;

  // Every field of the plain record alike.
  bool operator==(const CAnnoFontDescriptor& other) const;

 private:
  // Serialize stores the section sizes it wrote in the framing fields.
  mutable tagAnnoFontDescriptor record_{};
};

// Whether a font, perhaps received, may go to the text system: a size of at least 1 point and a
// finite alpha and weight. Logs the reason, under caller ("Class::Method"), when it may not. A
// family the platform does not know is no reason: the text system falls back to its own.
bool AnnoFontIsDrawable(const CAnnoFontDescriptor& font, const char* caller);
