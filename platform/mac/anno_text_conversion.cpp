// UTF-8, UTF-16 units and UTF-32 code points, converted one scalar value at a time with every
// ill-formed piece replaced by U+FFFD; the decoder looks at no byte past the end of its input.
#include "platform/mac/anno_text_conversion.h"

#include <cstdint>
#include <type_traits>

namespace {

constexpr char32_t kMaxCodePoint = 0x10FFFF;
constexpr char32_t kHighSurrogateFirst = 0xD800;
constexpr char32_t kLowSurrogateFirst = 0xDC00;
constexpr char32_t kSurrogateLast = 0xDFFF;
constexpr char32_t kMaxUtf16Unit = 0xFFFF;
constexpr char32_t kFirstSupplementary = 0x10000;

bool IsHighSurrogate(char32_t unit) {
  return unit >= kHighSurrogateFirst && unit < kLowSurrogateFirst;
}
bool IsLowSurrogate(char32_t unit) { return unit >= kLowSurrogateFirst && unit <= kSurrogateLast; }
bool IsScalarValue(char32_t c) {
  return c <= kMaxCodePoint && (c < kHighSurrogateFirst || c > kSurrogateLast);
}

void Count(size_t* replaced) {
  if (replaced != nullptr) ++*replaced;
}

// c must be a scalar value.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < kFirstSupplementary) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// c must be a scalar value.
void AppendUtf16(std::wstring& out, char32_t c) {
  if (c < kFirstSupplementary) {
    out.push_back(static_cast<wchar_t>(c));
    return;
  }
  const char32_t offset = c - kFirstSupplementary;
  out.push_back(static_cast<wchar_t>(kHighSurrogateFirst + (offset >> 10)));
  out.push_back(static_cast<wchar_t>(kLowSurrogateFirst + (offset & 0x3FF)));
}

struct Decoded {
  char32_t value;  // kReplacementCharacter for an ill-formed subsequence
  size_t length;   // bytes consumed, at least 1
  bool ill_formed;
};

// The second byte's range for each lead byte (Unicode's table of well-formed sequences): it
// excludes overlong forms, encoded surrogates and values above U+10FFFF.
struct LeadRule {
  size_t length;
  uint8_t second_min;
  uint8_t second_max;
};

bool RuleForLead(uint8_t lead, LeadRule& rule) {
  if (lead >= 0xC2 && lead <= 0xDF) rule = {2, 0x80, 0xBF};
  else if (lead == 0xE0) rule = {3, 0xA0, 0xBF};
  else if (lead == 0xED) rule = {3, 0x80, 0x9F};
  else if (lead >= 0xE1 && lead <= 0xEF) rule = {3, 0x80, 0xBF};
  else if (lead == 0xF0) rule = {4, 0x90, 0xBF};
  else if (lead >= 0xF1 && lead <= 0xF3) rule = {4, 0x80, 0xBF};
  else if (lead == 0xF4) rule = {4, 0x80, 0x8F};
  else return false;
  return true;
}

bool IsContinuation(uint8_t byte) { return (byte & 0xC0) == 0x80; }

Decoded DecodeOne(std::string_view utf8, size_t at) {
  const auto lead = static_cast<uint8_t>(utf8[at]);
  if (lead < 0x80) return {lead, 1, false};
  LeadRule rule{};
  if (!RuleForLead(lead, rule)) return {kReplacementCharacter, 1, true};
  char32_t value = lead & (0xFF >> (rule.length + 1));
  for (size_t i = 1; i < rule.length; ++i) {
    // A truncated or broken sequence ends before the byte that does not fit: that byte starts
    // the next sequence.
    if (at + i >= utf8.size()) return {kReplacementCharacter, i, true};
    const auto byte = static_cast<uint8_t>(utf8[at + i]);
    const bool fits = i == 1 ? (byte >= rule.second_min && byte <= rule.second_max)
                             : IsContinuation(byte);
    if (!fits) return {kReplacementCharacter, i, true};
    value = (value << 6) | (byte & 0x3F);
  }
  return {value, rule.length, false};
}

}  // namespace

std::string Utf16UnitsToUtf8(std::wstring_view units, size_t* replaced) {
  std::string out;
  out.reserve(units.size());
  for (size_t i = 0; i < units.size(); ++i) {
    const auto unit = static_cast<char32_t>(units[i]);
    if (unit > kMaxUtf16Unit || IsLowSurrogate(unit)) {
      AppendUtf8(out, kReplacementCharacter);
      Count(replaced);
      continue;
    }
    if (!IsHighSurrogate(unit)) {
      AppendUtf8(out, unit);
      continue;
    }
    const bool paired = i + 1 < units.size() && IsLowSurrogate(static_cast<char32_t>(units[i + 1]));
    if (!paired) {
      AppendUtf8(out, kReplacementCharacter);
      Count(replaced);
      continue;
    }
    const auto low = static_cast<char32_t>(units[++i]);
    AppendUtf8(out, kFirstSupplementary + ((unit - kHighSurrogateFirst) << 10) +
                        (low - kLowSurrogateFirst));
  }
  return out;
}

std::wstring Utf8ToUtf16Units(std::string_view utf8, size_t* replaced) {
  std::wstring out;
  out.reserve(utf8.size());
  size_t at = 0;
  while (at < utf8.size()) {
    const Decoded decoded = DecodeOne(utf8, at);
    if (decoded.ill_formed) Count(replaced);
    AppendUtf16(out, decoded.value);
    at += decoded.length;
  }
  return out;
}

std::string Utf32ToUtf8(const wchar_t* text, size_t* replaced) {
  std::string out;
  if (text == nullptr) return out;
  for (const wchar_t* p = text; *p != 0; ++p) {
    // Read through the unsigned type: a negative wide character is no code point either.
    const auto value = static_cast<std::make_unsigned_t<wchar_t>>(*p);
    if (value > kMaxCodePoint || !IsScalarValue(static_cast<char32_t>(value))) {
      AppendUtf8(out, kReplacementCharacter);
      Count(replaced);
      continue;
    }
    AppendUtf8(out, static_cast<char32_t>(value));
  }
  return out;
}
