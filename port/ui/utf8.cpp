// The UTF-8 well-formedness check: each sequence's lead byte, its continuation bytes, and the
// ranges that rule out overlong forms, surrogates and values above U+10FFFF.
#include "port/ui/utf8.h"

#include <cstddef>
#include <cstdint>

namespace port::ui {
namespace {

constexpr uint32_t kMaxCodePoint = 0x10FFFF;
constexpr uint32_t kFirstSurrogate = 0xD800;
constexpr uint32_t kLastSurrogate = 0xDFFF;

bool is_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The length of the sequence a lead byte opens and the smallest code point it may carry; 0 for
// a byte that opens none.
struct Lead {
  size_t length;
  uint32_t min_value;
  uint32_t bits;
};

Lead read_lead(unsigned char byte) {
  if (byte < 0x80) return {1, 0, byte};
  if ((byte & 0xE0) == 0xC0) return {2, 0x80, byte & 0x1Fu};
  if ((byte & 0xF0) == 0xE0) return {3, 0x800, byte & 0x0Fu};
  if ((byte & 0xF8) == 0xF0) return {4, 0x10000, byte & 0x07u};
  return {0, 0, 0};
}

}  // namespace

bool is_valid_utf8(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    const Lead lead = read_lead(static_cast<unsigned char>(text[i]));
    if (lead.length == 0 || lead.length > text.size() - i) return false;
    uint32_t value = lead.bits;
    for (size_t k = 1; k < lead.length; ++k) {
      const auto byte = static_cast<unsigned char>(text[i + k]);
      if (!is_continuation(byte)) return false;
      value = (value << 6) | (byte & 0x3Fu);
    }
    if (value < lead.min_value || value > kMaxCodePoint) return false;
    if (value >= kFirstSurrogate && value <= kLastSurrogate) return false;
    i += lead.length;
  }
  return true;
}

}  // namespace port::ui
