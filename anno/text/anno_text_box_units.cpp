// What typing and pasting add to a text box.
#include "anno/text/anno_text_box_units.h"

#include <algorithm>

#include "platform/mac/anno_text_conversion.h"

namespace {

bool IsDroppedControl(uint32_t c) {
  if (c == '\t' || c == '\n' || c == '\r') return false;
  return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

}  // namespace

std::wstring AnnoTypedUnits(uint32_t code_point) {
  if (IsDroppedControl(code_point) || code_point > 0x10FFFF) return {};
  if (AnnoIsHighSurrogate(code_point) || AnnoIsLowSurrogate(code_point)) {
    code_point = kReplacementCharacter;
  }
  if (code_point <= 0xFFFF) return std::wstring(1, static_cast<wchar_t>(code_point));
  // U+1F600 gives offset 0xF600: its upper ten bits, 0x3D, make 0xD83D and its lower ten, 0x200,
  // make 0xDE00.
  const uint32_t offset = code_point - 0x10000;
  return {static_cast<wchar_t>(0xD800 + (offset >> 10)),
          static_cast<wchar_t>(0xDC00 + (offset & 0x3FF))};
}

std::wstring AnnoPastedUnits(std::string_view utf8, size_t max_units) {
  const std::wstring decoded = Utf8ToUtf16Units(utf8);
  std::wstring units;
  units.reserve(std::min(decoded.size(), max_units));
  for (size_t i = 0; i < decoded.size(); ++i) {
    const auto unit = static_cast<uint32_t>(decoded[i]);
    if (IsDroppedControl(unit)) continue;
    // The converter pairs every surrogate it writes.
    const size_t need = AnnoIsHighSurrogate(unit) ? 2 : 1;
    // Stopping here, not skipping, keeps the result a prefix of the filtered text: with max_units
    // 3, two letters and then a pair give two units, since 2 + 2 exceeds 3, and no later letter
    // slips in.
    if (units.size() + need > max_units) break;
    units.append(decoded, i, need);
    // The loop's own increment covers one unit, this the pair's second half.
    i += need - 1;
  }
  return units;
}
