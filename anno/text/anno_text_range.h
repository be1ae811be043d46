// One run of text in a text frame: its rectangle inside the frame, its UTF-16 text, its
// paragraph format and font, and its area on the page derived from the frame.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "anno/anno_engine.h"
#include "anno/doc/anno_seriable.h"
#include "anno/text/anno_font_descriptor.h"
#include "anno/text/anno_text_paragraph.h"
#include "engine/anno_buf.h"

class CAnnoTextFrame;

// Framing fields: zero when built, the values read after Deserialize; Serialize writes the exact
// sizes and stores them back here. The text's unit count is not kept apart from the text: the wire count is
// always the length of the text written after it.
struct tagAnnoTextRange {
  uint16_t header_length;
  uint32_t section_length;
  tagAnnoRect rect;      // the text area, relative to the frame's top left corner
  uint16_t short_value;  // carried; 1 from the text-input view
  uint8_t byte_value;    // carried; 0 from the text-input view
  int32_t int_value;     // carried; 0 from the text-input view
};

// Section (header 33): u16 header length, u32 section length, i32 x 4 rect, u16, u8, i32, u32
// text unit count, then the text units (no terminator), the paragraph section and the font
// section.
class CAnnoTextRange final : public CAnnoSeriable {
 public:
  static constexpr uint16_t kHeaderLength = 33;

  // frame: not owned; the frame outlives the range (a frame's ranges live inside it).
  explicit CAnnoTextRange(const CAnnoTextFrame& frame);
  // Deep copies of text, paragraph and font; the copy belongs to the same frame and recomputes
  // its bounds from it.
  CAnnoTextRange(const CAnnoTextRange& other) : CAnnoTextRange(other, *other.frame_) {}
  // The same deep copy made one of frame's ranges; other's frame is not read.
  CAnnoTextRange(const CAnnoTextRange& other, const CAnnoTextFrame& frame);
  CAnnoTextRange& operator=(const CAnnoTextRange& other);
  CAnnoTextRange(CAnnoTextRange&&) noexcept = default;
  CAnnoTextRange& operator=(CAnnoTextRange&&) noexcept = default;
  ~CAnnoTextRange() = default;

  // 0, or 1 when the stream could not take the section.
  uint32_t Serialize(CAnnoBuf& stream) const override;
  // 0, or 1 on a parse error (a text count past the section end, a broken paragraph or font);
  // the range then stays as it was. Bounds are not touched: the frame updates them.
  uint32_t Deserialize(CAnnoBuf& stream) override;

  // Bounds on the page: left and top are the rectangle's moved by the frame's bounds' top left
  // corner; right and bottom are the frame's bounds' less the frame's right and bottom margins,
  // rounded half away from zero. 1, with the bounds unchanged, when a margin is not finite or a
  // side does not fit an integer; else 0.
  uint32_t UpdateBounds();
  const tagAnnoRect& Bounds() const { return bounds_; }

  const CAnnoTextFrame& Frame() const { return *frame_; }
  // Makes the range one of frame's (the frame does this for ranges it takes in).
  void SetFrame(const CAnnoTextFrame& frame) { frame_ = &frame; }

  const tagAnnoTextRange& Record() const { return record_; }
  tagAnnoTextRange& MutableRecord() { return record_; }

  // The text as UTF-16 units; data() is always NUL-terminated.
  const std::u16string& Text() const { return text_; }
  void SetText(std::u16string_view text) { text_ = text; }
  uint32_t TextLength() const { return static_cast<uint32_t>(text_.size()); }

  const CAnnoParagraphFormat& Paragraph() const { return paragraph_; }
  CAnnoParagraphFormat& MutableParagraph() { return paragraph_; }
  const CAnnoFontDescriptor& Font() const { return font_; }
  CAnnoFontDescriptor& MutableFont() { return font_; }

 private:
  friend class CAnnoTextFrame;

  // Reads one section straight into this range. On a parse error (1) the range is left part
  // read: only a range that is thrown away then may read this way (the frame's fresh ranges).
  uint32_t ReadFresh(CAnnoBuf& stream);

  const CAnnoTextFrame* frame_;  // not owned, never null
  // Serialize stores the section sizes it wrote in the framing fields.
  mutable tagAnnoTextRange record_{};
  std::u16string text_;
  CAnnoParagraphFormat paragraph_;
  CAnnoFontDescriptor font_;
  tagAnnoRect bounds_{};  // not serialised
};
