// Conversions between the engine's wide strings and the UTF-8 the window server keeps. Wide
// strings come in two readings: UTF-16 code units, one per wide character (text boxes and the
// clipboard), and UTF-32 code points (window titles). Malformed input is never over-read: each
// bad unit or byte sequence becomes one U+FFFD.
#pragma once

#include <string>
#include <string_view>

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// UTF-16 code units, one per wide character, as UTF-8. A lone or reversed surrogate, and a wide
// character above 0xFFFF (no UTF-16 unit), each become U+FFFD; replaced counts them when given.
std::string Utf16UnitsToUtf8(std::wstring_view units, size_t* replaced = nullptr);

// UTF-8 as UTF-16 code units, one per wide character; characters outside the Basic Multilingual
// Plane become surrogate pairs. Every maximal ill-formed subsequence (overlong forms, encoded
// surrogates, values above U+10FFFF, truncated sequences, stray continuation bytes) becomes
// one U+FFFD; replaced counts them when given.
std::wstring Utf8ToUtf16Units(std::string_view utf8, size_t* replaced = nullptr);

// UTF-32 code points, one per wide character, up to the terminating zero, as UTF-8. Surrogates
// and values above U+10FFFF become U+FFFD; replaced counts them when given. Null gives "".
std::string Utf32ToUtf8(const wchar_t* text, size_t* replaced = nullptr);
