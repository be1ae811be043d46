// Tests of the line-format / line-style conversions: width scaling with both scales and its
// refusals, colour byte order and alpha, cap, join and dash codes, and the way back.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>

#include "anno/doc/anno_line_style.h"
#include "engine/anno_dpi_scale.h"
#include "port/test/port_test.h"

namespace {

// Non-finite inputs for the scale and alpha cases; a comparison with NaN is false, so range checks
// alone can let it through.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// A whiteboard line record of dash 3, cap 1, join 2, width 6, red 0x11, green 0x22, blue 0x33,
// half alpha; its leading fields hold values that must not be read.
tagAnnoWbLineRecord SampleLine() {
  tagAnnoWbLineRecord line{};
  for (uint32_t& field : line.leading) field = 0xDEADBEEF;
  line.dash_style = 3;
  line.cap = 1;
  // Cap and join differ so that mixing them up shows: cap 1 must become 2 and join 2 must become
  // 3.
  line.join = 2;
  line.width = 6;
  line.color = 0x00332211;
  line.alpha = 0.5f;
  return line;
}

// Scales of 1 leave the width as it is. The result check is an EXPECT because gtest's ASSERT
// macros need a function returning void; a failure is reported and the style still goes back to
// the caller.
tagAnnoLineStyle StyleOf(const tagAnnoWbLineRecord& line, float scale = 1.0f,
                         float display_scale = 1.0f) {
  tagAnnoLineStyle style{};
  EXPECT_EQ(BuildLineStyle(style, line, scale, display_scale), kLineStyleBuilt);
  return style;
}

TEST(BuildLineStyle, ConvertsEveryField) {
  const tagAnnoLineStyle style = StyleOf(SampleLine());
  EXPECT_EQ(style.width, 6);
  // The record keeps red in its lowest byte, the style in its highest, so 0x00332211 turns into
  // 0x112233 followed by the alpha byte.
  EXPECT_EQ(style.color, 0x1122337Fu);  // 0.5 · 255 = 127.5, truncated
  EXPECT_EQ(style.dash_style, 3u);
  EXPECT_EQ(style.cap, 2u);
  EXPECT_EQ(style.start_join, 3u);
  EXPECT_EQ(style.end_join, 3u);
}

TEST(BuildLineStyle, TheStyleIsLaidOutWidthColourDashCapAndBothJoins) {
  const tagAnnoLineStyle style = StyleOf(SampleLine());
  uint32_t words[6];
  // Copying raw words pins the order and size of the fields, which comparisons by member name
  // would not notice changing.
  std::memcpy(words, &style, sizeof(words));
  EXPECT_EQ(words[0], 6u);
  EXPECT_EQ(words[1], 0x1122337Fu);
  EXPECT_EQ(words[2], 3u);
  EXPECT_EQ(words[3], 2u);
  EXPECT_EQ(words[4], 3u);
  EXPECT_EQ(words[5], 3u);
  // The record is read from its sixth 32-bit field on: dash, cap, join, width, colour, alpha.
  const uint32_t source[11] = {1, 1, 1, 1, 1, 4, 0, 3, 8, 0x00CCBBAA, 0x3F800000};
  tagAnnoWbLineRecord line;
  // The copy takes sizeof(line) bytes, so the record must not outgrow the 11 source words. The
  // last word, 0x3F800000, is the bit pattern of 1.0f and gives the alpha byte 0xFF.
  std::memcpy(&line, source, sizeof(line));
  const tagAnnoLineStyle from_words = StyleOf(line);
  EXPECT_EQ(from_words.dash_style, 4u);
  EXPECT_EQ(from_words.cap, 1u);
  EXPECT_EQ(from_words.start_join, 4u);
  EXPECT_EQ(from_words.width, 8);
  EXPECT_EQ(from_words.color, 0xAABBCCFFu);
}

// Both scales divide the width, and rounding comes once, at the end: 7 / 2 / 1.5 = 2.33 gives 2,
// whereas rounding 3.5 up to 4 first would give 3. A scale that is zero, tiny or not finite is
// passed over, and a result that is negative or too large for int32 becomes 0.
TEST(BuildLineStyle, WidthFollowsBothScales) {
  struct Case {
    const char* name;
    uint32_t width;
    float scale;
    float display_scale;
    uint32_t expected;
  };
  const Case cases[] = {
      {"HalvedByScale", 6, 2, 1, 3},
      {"HalfRoundsUp", 5, 2, 1, 3},
      {"QuarterRoundsDown", 1, 4, 1, 0},
      {"HalvedByDisplay", 6, 1, 2, 3},
      {"DisplayHalfRoundsUp", 5, 1, 2, 3},
      {"RoundedAfterEachScale", 7, 2, 1.5f, 2},  // 3.5 / 1.5 = 2.33
      {"DisplayCountingAsOneIsNotApplied", 5, 1, 1.0000005f, 5},
      {"DisplayZeroIsNotApplied", 5, 1, 0, 5},
      {"DisplayNaNIsNotApplied", 5, 1, kNaN, 5},
      {"ScaleZeroIsNotApplied", 5, 0, 1, 5},
      {"ScaleBelowToleranceIsNotApplied", 5, 5e-7f, 1, 5},
      {"ScaleNaNIsNotApplied", 5, kNaN, 1, 5},
      {"ScaleInfinityIsNotApplied", 5, kInfinity, 1, 5},
      {"NegativeScaleGivesZero", 5, -1, 1, 0},
      {"WidthBeyondInt32GivesZero", 4000000000u, 0.5f, 1, 0},
      {"WidthBeyondInt32AfterDisplayGivesZero", 4000000000u, 1, 0.5f, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tagAnnoWbLineRecord line = SampleLine();
    line.width = c.width;
    // StyleOf also expects kLineStyleBuilt, so a scale passed over or a width forced to 0 still
    // counts as a built style.
    EXPECT_EQ(StyleOf(line, c.scale, c.display_scale).width, static_cast<int32_t>(c.expected));
  }
}

TEST(BuildLineStyle, AlphaBecomesTheLowByte) {
  struct Case {
    float alpha;
    uint32_t expected_byte;
  };
  // Alpha is held to 0 to 1, with NaN as 0, then multiplied by 255 and truncated: 0.999 gives
  // 254.7 and so 0xFE.
  const Case cases[] = {{1.0f, 0xFF}, {0.0f, 0x00}, {0.5f, 0x7F}, {0.999f, 0xFE},
                        {2.0f, 0xFF}, {-1.0f, 0x00}, {kNaN, 0x00}, {kInfinity, 0xFF},
                        {-kInfinity, 0x00}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.alpha);
    tagAnnoWbLineRecord line = SampleLine();
    line.alpha = c.alpha;
    EXPECT_EQ(StyleOf(line).color, 0x11223300u | c.expected_byte);
  }
}

TEST(BuildLineStyle, CodesOutsideTheirRangeFallBack) {
  struct Case {
    uint32_t code;
    uint32_t expected_dash;
    uint32_t expected_join_or_cap;
  };
  // Dash codes 0 to 5 pass unchanged and others become 0. Cap and join codes 0 to 3 go up by one
  // and others become 2, so 4 and 5 are valid as a dash but fall back as a cap or join.
  const Case cases[] = {{0, 0, 1}, {1, 1, 2}, {3, 3, 4}, {4, 4, 2},
                        {5, 5, 2}, {6, 0, 2}, {0xFFFFFFFF, 0, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    tagAnnoWbLineRecord line = SampleLine();
    line.dash_style = c.code;
    line.join = c.code;
    line.cap = c.code;
    const tagAnnoLineStyle style = StyleOf(line);
    EXPECT_EQ(style.dash_style, c.expected_dash);
    EXPECT_EQ(style.cap, c.expected_join_or_cap);
    EXPECT_EQ(style.start_join, c.expected_join_or_cap);
    EXPECT_EQ(style.end_join, c.expected_join_or_cap);
  }
}

class BuildLineStyleDisplayScale : public port::test::PortTest {
 protected:
  // The display scale is shared by the whole process, so it is reset here to keep 2.0 from
  // reaching later tests.
  void TearDown() override {
    ResetDpiScaleForTesting();
    PortTest::TearDown();
  }
};

TEST_F(BuildLineStyleDisplayScale, ThreeArgumentFormUsesTheProcessDisplayScale) {
  ResetDpiScaleForTesting();
  ASSERT_EQ(GetDpiScale().SetScale(2.0f), 0u);
  tagAnnoLineStyle style{};
  EXPECT_EQ(BuildLineStyle(style, SampleLine(), 1.0f), kLineStyleBuilt);
  // Width 6 divided by the scale 1 and the display scale 2.
  EXPECT_EQ(style.width, 3);
}

// ---- Back to a line format --------------------------------------------------------------------

TEST(BuildStrokeStyle, FillsTheDrawingLineFormat) {
  tagAnnoLineFormat format;
  // The fill pattern tells fields that are written, even with 0, from those left alone.
  std::memset(&format, 0xEE, sizeof(format));
  // The end join, 9, is out of range and unlike the start join, so reading it by mistake would
  // change the expected join of 2.
  const tagAnnoLineStyle style = {9, 0x11223380, 4, 2, 3, 9};
  BuildStrokeStyle(format, style);
  EXPECT_EQ(format.header_length, 44);
  EXPECT_EQ(format.reserved, 0xEEEE);  // not written
  EXPECT_EQ(format.total_length, 0u);
  EXPECT_EQ(format.kind, 1);
  EXPECT_EQ(format.color_line.header_length, 0);
  EXPECT_EQ(format.color_line.reserved, 0);
  EXPECT_EQ(format.color_line.data_length, 0u);
  EXPECT_EQ(format.color_line.dash_style, 4);
  EXPECT_EQ(format.color_line.cap, 1);
  EXPECT_EQ(format.color_line.join, 2);  // from the start join; the end join is not read
  EXPECT_EQ(format.color_line.width, 9u);
  EXPECT_EQ(format.color_line.color, 0x00332211u);
  EXPECT_FLOAT_EQ(format.color_line.alpha, 128.0f / 255.0f);
}

// An alpha byte of 0 alone selects kind 0; the colour is still converted and stored.
TEST(BuildStrokeStyle, TransparentColourGivesNoLine) {
  tagAnnoLineFormat format{};
  BuildStrokeStyle(format, {9, 0x11223300, 0, 1, 1, 1});
  EXPECT_EQ(format.kind, 0);
  EXPECT_EQ(format.color_line.alpha, 0.0f);
  EXPECT_EQ(format.color_line.color, 0x00332211u);
}

TEST(BuildStrokeStyle, CodesOutsideTheirRangeFallBack) {
  struct Case {
    uint32_t code;
    int32_t expected_dash;
    int32_t expected_join_or_cap;
  };
  // Cap and join codes 1 to 4 go down by one, the reverse of BuildLineStyle; 0 and anything above
  // 4 become 1.
  const Case cases[] = {{0, 0, 1}, {1, 1, 0}, {4, 4, 3}, {5, 5, 1}, {6, 0, 1}, {0xFFFFFFFF, 0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    tagAnnoLineFormat format{};
    BuildStrokeStyle(format, {1, 0xFF, c.code, c.code, c.code, 0});
    EXPECT_EQ(format.color_line.dash_style, c.expected_dash);
    EXPECT_EQ(format.color_line.join, c.expected_join_or_cap);
    EXPECT_EQ(format.color_line.cap, c.expected_join_or_cap);
  }
}

TEST(BuildStrokeStyle, UndoesBuildLineStyle) {
  for (uint32_t dash = 0; dash <= 5; ++dash) {
    for (uint32_t code = 0; code <= 3; ++code) {
      tagAnnoWbLineRecord line = SampleLine();
      line.dash_style = dash;
      line.join = code;
      // Since 3 is odd, cap and join differ on every pass, so a swap on the way there or back
      // cannot go unnoticed.
      line.cap = 3 - code;
      line.alpha = 0.6f;
      tagAnnoLineFormat format{};
      BuildStrokeStyle(format, StyleOf(line));
      const tagAnnoColorLine& back = format.color_line;
      EXPECT_EQ(back.dash_style, static_cast<int32_t>(dash));
      EXPECT_EQ(back.join, static_cast<int32_t>(code));
      EXPECT_EQ(back.cap, static_cast<int32_t>(3 - code));
      EXPECT_EQ(back.width, line.width);
      EXPECT_EQ(back.color, line.color);
      // Truncating alpha to a byte loses less than one step of 1/255, hence the tolerance.
      EXPECT_NEAR(back.alpha, line.alpha, 1.0f / 255.0f);
      EXPECT_EQ(format.kind, 1);
    }
  }
}

}  // namespace
