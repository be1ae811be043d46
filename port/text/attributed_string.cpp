// Attributed strings: the UTF-16 to UTF-8 conversion and the index map built with it.
#include "port/text/attributed_string.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "port/text/pango_p.h"
#include "port/tkb/logger.h"

namespace port::text {

namespace {

bool IsHighSurrogate(uint32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(uint32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Writes one code point in its shortest UTF-8 form, one to four bytes. U+20AC, for example,
// becomes E2 82 AC. Surrogate pairs must be combined before the call: a lone surrogate would come
// out here as three bytes with no failure reported.
void AppendUtf8(uint32_t code, std::string& out) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// The conversion, recording where each unit's character starts when byte_of_unit is given.
bool Convert(std::u16string_view units, std::string& utf8, std::vector<uint32_t>* byte_of_unit) {
  // A lower bound: a single unit gives one to three bytes and a pair gives four.
  utf8.reserve(units.size());
  for (size_t i = 0; i < units.size(); ++i) {
    const uint32_t unit = units[i];
    const auto start = static_cast<uint32_t>(utf8.size());
    uint32_t code = unit;
    if (IsHighSurrogate(unit)) {
      // A high surrogate at the very end, or before anything but a low one, fails the whole text.
      // The outputs are then left partly filled, and both callers discard them.
      if (i + 1 >= units.size() || !IsLowSurrogate(units[i + 1])) return false;
      // Each half carries ten bits. D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
      code = 0x10000 + ((unit - 0xD800) << 10) + (static_cast<uint32_t>(units[i + 1]) - 0xDC00);
      // The first half gets its entry here and the second half gets the same start below, so the
      // map keeps one entry per unit.
      if (byte_of_unit != nullptr) byte_of_unit->push_back(start);
      ++i;
    } else if (IsLowSurrogate(unit)) {
      return false;
    }
    if (byte_of_unit != nullptr) byte_of_unit->push_back(start);
    AppendUtf8(code, utf8);
  }
  // The closing entry maps length() to the end of the bytes. Empty text therefore still has one
  // entry, 0, and byte_offset(0) has something to read.
  if (byte_of_unit != nullptr) byte_of_unit->push_back(static_cast<uint32_t>(utf8.size()));
  return true;
}

}  // namespace

bool ParagraphStyle::is_finite() const {
  return std::isfinite(line_spacing) && std::isfinite(paragraph_spacing_before) &&
         std::isfinite(paragraph_spacing);
}

std::optional<std::string> utf8_from_utf16(std::u16string_view units) {
  std::string utf8;
  if (!Convert(units, utf8, nullptr)) return std::nullopt;
  return utf8;
}

std::optional<AttributedString> AttributedString::create(std::u16string units,
                                                         TextAttributes attributes) {
  constexpr char kCaller[] = "port::text::AttributedString::create";
  // Tested before any conversion work. The limit also keeps offsets small: 2^20 units give at most
  // 3 * 2^20 bytes, which fits the map's uint32_t and the int lengths pango takes.
  if (units.size() > kMaxLength) {
    tkb::logf(detail::kLoggerName, tkb::log_level::warning, "[%s] refused a text of %zu units",
              kCaller, units.size());
    return std::nullopt;
  }
  std::string utf8;
  std::vector<uint32_t> byte_of_unit;
  byte_of_unit.reserve(units.size() + 1);
  if (!Convert(units, utf8, &byte_of_unit)) {
    tkb::logf(detail::kLoggerName, tkb::log_level::warning, "[%s] refused text that is not UTF-16",
              kCaller);
    return std::nullopt;
  }
  AttributedString made(std::move(units), std::move(utf8), std::move(attributes));
  made.byte_of_unit_ = std::move(byte_of_unit);
  return made;
}

AttributedString::AttributedString(std::u16string units, std::string utf8,
                                   TextAttributes attributes)
    : units_(std::move(units)), utf8_(std::move(utf8)), attributes_(std::move(attributes)) {}

size_t AttributedString::byte_offset(size_t index) const {
  // An index past the end is clamped to length(), whose entry is the closing one.
  return byte_of_unit_[std::min(index, units_.size())];
}

size_t AttributedString::unit_index(size_t byte_offset) const {
  // The first unit whose character starts beyond the offset, minus one, then back to the
  // character's first unit.
  const auto after = std::upper_bound(byte_of_unit_.begin(), byte_of_unit_.end() - 1,
                                      static_cast<uint32_t>(std::min(byte_offset, utf8_.size())));
  // Units a, é and a surrogate pair have the map 0, 1, 3, 3, 7. For offset 4 no searched entry is
  // greater, so the index is 4, then 3 after the decrement, and the loop below steps back to 2,
  // the pair's first unit.
  size_t index = static_cast<size_t>(after - byte_of_unit_.begin());
  if (index > 0) --index;
  // The search leaves out the closing entry, so without this return the end offset would map to
  // the last character instead of length().
  if (byte_offset >= utf8_.size()) return units_.size();
  while (index > 0 && byte_of_unit_[index - 1] == byte_of_unit_[index]) --index;
  return index;
}

}  // namespace port::text
