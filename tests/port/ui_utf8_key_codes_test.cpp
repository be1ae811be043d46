// The UTF-8 check on every kind of malformed sequence, and the ANSI key codes that typing ASCII
// text uses.
#include <gtest/gtest.h>

#include <string>

#include "port/ui/key_codes.h"
#include "port/ui/utf8.h"

namespace {

// The name becomes part of the gtest name, so it may hold only letters, digits and underscores and
// must be unique in the list.
struct Utf8Case {
  const char* name;
  // A std::string keeps its own length, which the embedded_nul row needs: it is built with an
  // explicit length of 3, as a plain literal would end at the NUL and test just "a".
  std::string bytes;
  bool valid;
};

class Utf8Test : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8Test, WellFormedTextIsAcceptedAndMalformedRefused) {
  EXPECT_EQ(port::ui::is_valid_utf8(GetParam().bytes), GetParam().valid);
}

// Several rows sit on either side of the same limit, so a check that is off by one fails at least
// one of them: \xED\x9F\xBF passes while \xED\xA0\x80 is refused, and \xF4\x8F\xBF\xBF passes
// while \xF4\x90\x80\x80 is refused.
INSTANTIATE_TEST_SUITE_P(
    Sequences, Utf8Test,
    ::testing::Values(Utf8Case{"empty", "", true},
                      Utf8Case{"ascii", "abc", true},
                      Utf8Case{"embedded_nul", std::string("a\0b", 3), true},
                      Utf8Case{"two_byte", "\xC2\x80", true},
                      Utf8Case{"three_byte_last_before_surrogates", "\xED\x9F\xBF", true},
                      Utf8Case{"three_byte_after_surrogates", "\xEE\x80\x80", true},
                      Utf8Case{"four_byte_first", "\xF0\x90\x80\x80", true},
                      Utf8Case{"four_byte_last", "\xF4\x8F\xBF\xBF", true},
                      Utf8Case{"lone_continuation", "\x80", false},
                      Utf8Case{"overlong_two_byte", "\xC1\xBF", false},
                      Utf8Case{"overlong_three_byte", "\xE0\x9F\xBF", false},
                      Utf8Case{"overlong_four_byte", "\xF0\x8F\xBF\xBF", false},
                      Utf8Case{"surrogate", "\xED\xA0\x80", false},
                      Utf8Case{"above_last_code_point", "\xF4\x90\x80\x80", false},
                      Utf8Case{"five_byte_lead", "\xF8\x88\x80\x80\x80", false},
                      Utf8Case{"cut_short", "\xE2\x82", false},
                      Utf8Case{"continuation_missing", "\xE2\x28\xA1", false},
                      Utf8Case{"byte_ff", "\xFF", false}),
    [](const auto& info) { return std::string(info.param.name); });

// The code names a key, not a character, so characters that share a key differ only in shift: 'v'
// and 'V' are both 9, '/' and '?' both 44.
struct KeyCase {
  char character;
  uint16_t key_code;
  bool shift;
};

class KeyStrokeTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyStrokeTest, AsciiCharactersMapToTheirAnsiKeys) {
  const KeyCase c = GetParam();
  const std::optional<port::ui::KeyStroke> stroke = port::ui::key_stroke_for_ascii(c.character);
  // Fatal, because the lines below read through the optional. The character is printed since the
  // rows have no names of their own and gtest would show only an index.
  ASSERT_TRUE(stroke) << c.character;
  EXPECT_EQ(stroke->key_code, c.key_code) << c.character;
  EXPECT_EQ(stroke->shift, c.shift) << c.character;
}

// The codes the engine's key map expects for the letters and digits it maps, and a few others.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyStrokeTest,
    ::testing::Values(KeyCase{'a', 0, false}, KeyCase{'b', 11, false}, KeyCase{'c', 8, false},
                      KeyCase{'d', 2, false}, KeyCase{'e', 14, false}, KeyCase{'f', 3, false},
                      KeyCase{'g', 5, false}, KeyCase{'h', 4, false}, KeyCase{'i', 34, false},
                      KeyCase{'j', 38, false}, KeyCase{'k', 40, false}, KeyCase{'l', 37, false},
                      KeyCase{'m', 46, false}, KeyCase{'n', 45, false}, KeyCase{'o', 31, false},
                      KeyCase{'p', 35, false}, KeyCase{'q', 12, false}, KeyCase{'r', 15, false},
                      KeyCase{'s', 1, false}, KeyCase{'t', 17, false}, KeyCase{'u', 32, false},
                      KeyCase{'v', 9, false}, KeyCase{'w', 13, false}, KeyCase{'x', 7, false},
                      KeyCase{'y', 16, false}, KeyCase{'z', 6, false}, KeyCase{'V', 9, true},
                      KeyCase{'0', 29, false}, KeyCase{'1', 18, false}, KeyCase{'2', 19, false},
                      KeyCase{'5', 23, false}, KeyCase{'9', 25, false}, KeyCase{' ', 49, false},
                      KeyCase{'-', 27, false}, KeyCase{'=', 24, false}, KeyCase{'.', 47, false},
                      KeyCase{',', 43, false}, KeyCase{'/', 44, false}, KeyCase{'\\', 42, false},
                      KeyCase{'?', 44, true}, KeyCase{'\n', 36, false}));

// Control characters are not refused as a group: '\n' has a key in the list above, while '\x01'
// and '\x7F' have none.
TEST(KeyStrokeTest, CharactersWithoutAKeyHaveNone) {
  EXPECT_FALSE(port::ui::key_stroke_for_ascii('\x01'));
  EXPECT_FALSE(port::ui::key_stroke_for_ascii('\x7F'));
  // A byte above 0x7F is negative where char is signed, so the lookup must not use the raw value
  // as an index.
  EXPECT_FALSE(port::ui::key_stroke_for_ascii(static_cast<char>(0xC3)));
}

}  // namespace
