// Tests of the fixed-buffer number formatting: truncation to the buffer, never an overrun.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "engine/anno_format_text.h"

namespace {

struct DecimalCase {
  int value;
  const char* text;
};

TEST(FormatDecimal, WritesAtMostNineCharacters) {
  // Nine characters are kept, a minus sign included: 1234567890 loses its last digit, while
  // 123456789 just fits.
  const DecimalCase cases[] = {
      {0, "0"},
      {-7, "-7"},
      {123456789, "123456789"},
      {1234567890, "123456789"},
      {INT_MAX, "214748364"},
      {INT_MIN, "-21474836"},  // the first 9 characters of -2147483648
  };
  for (const DecimalCase& c : cases) {
    // Room for those nine characters and the terminator.
    char out[10];
    FormatDecimal(out, c.value);
    EXPECT_STREQ(out, c.text) << c.value;
  }
}

struct TwoDigitsCase {
  int value;
  const wchar_t* text;
};

TEST(FormatTwoDigitsW, PadsToTwoDigits) {
  // Two digits are a minimum: 7 gains a zero and 123 stays whole. The sign counts toward the
  // width, so -5 gets no zero.
  const TwoDigitsCase cases[] = {
      {7, L"07"}, {0, L"00"}, {42, L"42"}, {123, L"123"}, {-5, L"-5"}, {INT_MIN, L"-2147483648"},
  };
  for (const TwoDigitsCase& c : cases) {
    wchar_t out[16];
    FormatTwoDigitsW(out, c.value);
    EXPECT_EQ(std::wstring(out), std::wstring(c.text)) << c.value;
  }
}

}  // namespace
