// Wide strings to and from UTF-8: well-formed text against bytes written out by hand, and every
// kind of malformed input replaced one piece at a time without reading past its end.
#include <gtest/gtest.h>

#include <string>

#include "platform/mac/anno_text_conversion.h"

namespace {

// U+FFFD in UTF-8.
const std::string kReplacement = "\xEF\xBF\xBD";

// Each wide character is read as one UTF-16 unit, even where wchar_t is wider. The pair D83D DE00
// is therefore joined first: 0x10000 + 0x3D * 0x400 + 0x200 = 0x1F600, which takes four bytes.
TEST(Utf16UnitsToUtf8, EncodesEachPlaneAsItsBytes) {
  struct Case {
    std::wstring units;
    std::string utf8;
  };
  const Case kCases[] = {
      {L"", ""},
      {std::wstring{L'A', 0x7F}, "A\x7F"},
      {std::wstring{0xE9}, "\xC3\xA9"},                      // é
      {std::wstring{0x20AC}, "\xE2\x82\xAC"},                // €
      {std::wstring{0xFFFF}, "\xEF\xBF\xBF"},                // the last BMP unit
      {std::wstring{0xD83D, 0xDE00}, "\xF0\x9F\x98\x80"},   // U+1F600 as a pair
      {std::wstring{0xDBFF, 0xDFFF}, "\xF4\x8F\xBF\xBF"},   // U+10FFFF
  };
  for (const Case& c : kCases) {
    size_t replaced = 0;
    EXPECT_EQ(Utf16UnitsToUtf8(c.units, &replaced), c.utf8);
    EXPECT_EQ(replaced, 0u);
  }
}

TEST(Utf16UnitsToUtf8, ReplacesMalformedUnits) {
  struct Case {
    const char* what;
    std::wstring units;
    std::string utf8;
    // The number of U+FFFD written, one for each offending unit.
    size_t replaced;
  };
  // A bad unit is replaced alone and its neighbour is judged afresh. In D83D D83D DE00 the first
  // unit becomes U+FFFD while the second still pairs with the third. A value that does not fit in
  // 16 bits is replaced, not encoded as a code point.
  const Case kCases[] = {
      {"lone high surrogate at the end", std::wstring{L'a', 0xD83D}, "a" + kReplacement, 1},
      {"high surrogate before a letter", std::wstring{0xD83D, L'b'}, kReplacement + "b", 1},
      {"lone low surrogate", std::wstring{0xDE00, L'c'}, kReplacement + "c", 1},
      {"reversed pair", std::wstring{0xDE00, 0xD83D}, kReplacement + kReplacement, 2},
      {"two high surrogates then a low one", std::wstring{0xD83D, 0xD83D, 0xDE00},
       kReplacement + "\xF0\x9F\x98\x80", 1},
      {"a code point, not a unit", std::wstring{static_cast<wchar_t>(0x1F600)}, kReplacement, 1},
      {"a negative wide character", std::wstring{static_cast<wchar_t>(-1)}, kReplacement, 1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    size_t replaced = 0;
    EXPECT_EQ(Utf16UnitsToUtf8(c.units, &replaced), c.utf8);
    EXPECT_EQ(replaced, c.replaced);
  }
}

TEST(Utf8ToUtf16Units, DecodesIntoUnitsAndPairs) {
  size_t replaced = 0;
  // Ten bytes, in sequences of one, two, three and four, become five units because the last
  // sequence yields a pair.
  EXPECT_EQ(Utf8ToUtf16Units("A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", &replaced),
            (std::wstring{L'A', 0xE9, 0x20AC, 0xD83D, 0xDE00}));
  EXPECT_EQ(replaced, 0u);
}

TEST(Utf8ToUtf16Units, ReplacesEachMaximalIllFormedPiece) {
  struct Case {
    const char* what;
    std::string utf8;
    std::wstring units;
    size_t replaced;
  };
  const wchar_t r = 0xFFFD;
  // A truncated but so far valid sequence counts as one piece: E2 82 gives one replacement. In ED
  // A0 80 the second byte may not follow ED, so each of the three bytes is replaced alone. Some
  // literals are split because a hex escape takes in every hex digit after it, and "\x80b" would
  // read the letter as part of the number.
  const Case kCases[] = {
      {"stray continuation byte", "a\x80" "b", {L'a', r, L'b'}, 1},
      {"overlong two-byte form", "\xC0\xAF", {r, r}, 2},
      {"overlong three-byte form", "\xE0\x80\xAF", {r, r, r}, 3},
      {"encoded surrogate", "\xED\xA0\x80", {r, r, r}, 3},
      {"above U+10FFFF", "\xF4\x90\x80\x80", {r, r, r, r}, 4},
      {"invalid lead byte", "\xFF" "a", {r, L'a'}, 1},
      {"truncated three-byte sequence at the end", "a\xE2\x82", {L'a', r}, 1},
      {"truncated four-byte sequence before ASCII", "\xF0\x9F\x98" "b", {r, L'b'}, 1},
      {"lead byte alone at the end", "\xF0", {r}, 1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    size_t replaced = 0;
    EXPECT_EQ(Utf8ToUtf16Units(c.utf8, &replaced), c.units);
    EXPECT_EQ(replaced, c.replaced);
  }
}

TEST(Utf32ToUtf8, EncodesScalarValuesAndReplacesTheRest) {
  // Here each wide character is a whole code point, so 0x1F600 is encoded directly. The surrogate,
  // the value above 0x10FFFF and the negative one are the three replacements. The final 0 ends the
  // text and is not converted.
  const wchar_t text[] = {L'P', 0xE9, 0x1F600, 0xD800, 0x110000, static_cast<wchar_t>(-5), 0};
  size_t replaced = 0;
  EXPECT_EQ(Utf32ToUtf8(text, &replaced),
            "P\xC3\xA9\xF0\x9F\x98\x80" + kReplacement + kReplacement + kReplacement);
  EXPECT_EQ(replaced, 3u);
  // A null pointer counts as empty text, and the counter may be left out.
  EXPECT_EQ(Utf32ToUtf8(nullptr), "");
}

}  // namespace
