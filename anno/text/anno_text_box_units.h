// Text as a text box stores it: UTF-16 code units, one per wide character. What typing and
// pasting may add to it, so that no control character and no unpaired surrogate gets in.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

constexpr bool AnnoIsHighSurrogate(uint32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
constexpr bool AnnoIsLowSurrogate(uint32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// The units a typed code point adds: none for a control character other than tab, line feed
// and carriage return, or for a value beyond U+10FFFF; a surrogate pair above U+FFFF; U+FFFD
// for a lone surrogate code.
std::wstring AnnoTypedUnits(uint32_t code_point);
// Pasted UTF-8 as units without control characters (tab, line feed and carriage return kept),
// at most max_units of them, never ending in half a surrogate pair; malformed UTF-8 becomes
// U+FFFD.
std::wstring AnnoPastedUnits(std::string_view utf8, size_t max_units);
