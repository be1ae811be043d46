// Attributed strings of the text layer: text held as UTF-16 code units, as the platform indexes
// it, with the attributes it is drawn in, and the map from those indices to the UTF-8 byte
// offsets pango lays text out by.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "port/gfx/gfx_types.h"
#include "port/text/font.h"
#include "port/text/paragraph_style.h"

namespace port::text {

// Underline and strikethrough styles: 0 none, 1 a single line (the only other style drawn).
inline constexpr int kUnderlineStyleNone = 0;
inline constexpr int kUnderlineStyleSingle = 1;

struct TextAttributes {
  Font font;
  port::gfx::Color foreground_color{0, 0, 0, 1};
  ParagraphStyle paragraph_style;
  int underline_style = kUnderlineStyleNone;
  int strikethrough_style = kUnderlineStyleNone;
};

// UTF-16 code units as UTF-8; none for units that are not valid UTF-16 (an unpaired surrogate).
std::optional<std::string> utf8_from_utf16(std::u16string_view units);

// One run of attributes over the whole string: all that the engine's labels and text boxes use.
class AttributedString {
 public:
  // Longer texts are refused rather than laid out.
  static constexpr size_t kMaxLength = size_t{1} << 20;

  // None (logged) for units that are not valid UTF-16 or more than kMaxLength of them.
  static std::optional<AttributedString> create(std::u16string units, TextAttributes attributes);

  const std::u16string& string() const { return units_; }
  size_t length() const { return units_.size(); }
  const TextAttributes& attributes() const { return attributes_; }
  TextAttributes& mutable_attributes() { return attributes_; }
  const std::string& utf8() const { return utf8_; }

  // The byte offset in utf8() at which the character holding unit index starts; length() maps
  // to utf8().size(), and the second unit of a surrogate pair to the pair's first byte.
  size_t byte_offset(size_t index) const;
  // The first unit of the character the byte offset falls in; utf8().size() maps to length().
  size_t unit_index(size_t byte_offset) const;

 private:
  AttributedString(std::u16string units, std::string utf8, TextAttributes attributes);

  std::u16string units_;
  std::string utf8_;
  TextAttributes attributes_;
  std::vector<uint32_t> byte_of_unit_;  // length() + 1 entries
};

}  // namespace port::text
