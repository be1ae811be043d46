// Tests of the bitmap device context's plain text: the default text attributes, text drawn into a
// rectangle of the engine's flipped frame (read back from the target's pixels), the colour handed
// to the attributes, and the order in which DrawText refuses what it cannot draw.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <string>

#include "port/test/port_test.h"
#include "port/text/font.h"
#include "render/anno_device_context_quartz.h"
#include "tests/render/ink_test_support.h"

namespace {

constexpr int kSide = 64;
constexpr uint32_t kRgbRed = 0x0000FF;  // 0x00BBGGRR
// Colour bytes after conversion and premultiplication: off by one at most.
constexpr int kColorTolerance = 1;
// The engine's layer frame: user (x, y) covers the memory pixel in column x, row y.
constexpr tagAnnoTransform kFlippedFrame{1, 0, 0, -1, 0, kSide};

using anno_test::Ink;

class DeviceContextTextTest : public port::test::PortTest {
 protected:
  void SetUp() override {
    PortTest::SetUp();
    CAnnoBitmap* bitmap = nullptr;
    ASSERT_EQ(dc_.CreateBitmap(AnnoPackSize(kSide, kSide), kAnnoPixelFormatBgra, &bitmap), 0u);
    ASSERT_EQ(dc_.SetTarget(bitmap), 0u);
    ASSERT_EQ(dc_.SetTransform(CAnnoTransform(kFlippedFrame)), 0u);
    const uint32_t red = kRgbRed;
    color_ = dc_.CreateColor(&red, 1.0f);
    ASSERT_NE(color_, nullptr);
    attributes_ = dc_.CreateDefaultTextAttributes();
    ASSERT_NE(attributes_, nullptr);
  }
  void TearDown() override {
    dc_.ReleaseColor(&color_);
    dc_.ReleaseTextAttributes(&attributes_);
    PortTest::TearDown();
  }

  Ink InkOfTarget() { return anno_test::InkIn(*dc_.Target()->RetainBitmapContext()); }

  CAnnoDeviceContextQuartz dc_;
  AnnoDCColor* color_ = nullptr;
  AnnoDCTextAttributes* attributes_ = nullptr;
};

TEST_F(DeviceContextTextTest, DefaultAttributesAreWhiteBoldSystemNineCentredTruncated) {
  const port::text::TextAttributes& a = attributes_->attributes;
  EXPECT_EQ(a.font.family_name(), port::text::kSystemFontFamily);
  EXPECT_TRUE(a.font.is_bold());
  EXPECT_FALSE(a.font.is_italic());
  EXPECT_DOUBLE_EQ(a.font.point_size(), 9);
  EXPECT_EQ(a.foreground_color, (port::gfx::Color{1, 1, 1, 1}));
  EXPECT_EQ(a.paragraph_style.alignment, port::text::TextAlignment::kCenter);
  EXPECT_EQ(a.paragraph_style.line_break_mode, port::text::LineBreakMode::kTruncatingTail);

  CAnnoDeviceContextQuartz without_bitmap;
  AnnoDCTextAttributes* made = without_bitmap.CreateDefaultTextAttributes();
  EXPECT_NE(made, nullptr);
  EXPECT_EQ(without_bitmap.ReleaseTextAttributes(&made), 0u);
  EXPECT_EQ(made, nullptr);
}

TEST_F(DeviceContextTextTest, DrawText_InksTheRectangleInTheColourHangingFromItsTop) {
  const tagAnnoRectF rect{4, 10, 60, 40};
  ASSERT_EQ(dc_.DrawText(rect, color_, attributes_, L"Tag"), 0u);
  const Ink ink = InkOfTarget();
  ASSERT_GT(ink.count, 20);
  EXPECT_GE(ink.left, 4);
  EXPECT_LT(ink.right, 60);
  EXPECT_GE(ink.top, 10);
  EXPECT_LE(ink.top, 14);    // a 9-point line hangs from the top edge ...
  EXPECT_LT(ink.bottom, 25);  // ... and is far from the bottom one
  // Centred between the edges, within the glyphs' side bearings.
  EXPECT_LE(std::abs((ink.left - 4) - (59 - ink.right)), 3);
  // The colour replaced the attributes' white and is what was drawn.
  EXPECT_EQ(attributes_->attributes.foreground_color, (port::gfx::Color{1, 0, 0, 1}));
  port::gfx::BitmapContext& pixels = *dc_.Target()->RetainBitmapContext();
  for (int row = 0; row < kSide; ++row) {
    for (int column = 0; column < kSide; ++column) {
      const std::array<uint8_t, 4> bgra = pixels.pixel_bytes(column, row);
      EXPECT_LE(bgra[0] + bgra[1], 2 * kColorTolerance) << column << ", " << row;
      EXPECT_NEAR(bgra[2], bgra[3], kColorTolerance) << column << ", " << row;
    }
  }
  // Drawing does not mark anything dirty: callers add what they drew.
  EXPECT_TRUE(dc_.IsDirtyRectEmpty());
}

TEST_F(DeviceContextTextTest, DrawText_GlyphsStandUprightInTheFlippedFrame) {
  ASSERT_EQ(dc_.DrawText({0, 0, 64, 64}, color_, attributes_, L"T"), 0u);
  const Ink ink = InkOfTarget();
  ASSERT_GT(ink.count, 0);
  port::gfx::BitmapContext& pixels = *dc_.Target()->RetainBitmapContext();
  const auto inked_in_row = [&pixels](int row) {
    int count = 0;
    for (int column = 0; column < kSide; ++column) count += pixels.pixel_bytes(column, row)[3] != 0;
    return count;
  };
  EXPECT_GT(inked_in_row(ink.top), 2 * inked_in_row(ink.bottom));  // the crossbar on top
}

TEST_F(DeviceContextTextTest, DrawText_ResultsInTheOrderTheyAreChecked) {
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  const std::wstring unpaired_surrogate(1, static_cast<wchar_t>(0xD800));
  const std::wstring surrogate_pair{static_cast<wchar_t>(0xD83D), static_cast<wchar_t>(0xDE00)};
  CAnnoDeviceContextQuartz without_bitmap;
  struct Case {
    const char* name;
    CAnnoDeviceContextQuartz* dc;
    tagAnnoRectF rect;
    bool with_color;
    bool with_attributes;
    std::wstring text;
    uint32_t result;
    bool inks;
  };
  const Case cases[] = {
      {"no bitmap", &without_bitmap, {0, 0, 60, 20}, true, true, L"a", 1, false},
      {"unpaired surrogate", &dc_, {0, 0, 60, 20}, true, true, unpaired_surrogate, 1, false},
      {"empty rectangle before missing attributes", &dc_, {10, 10, 10, 30}, true, false, L"a", 0,
       false},
      {"upside-down rectangle", &dc_, {0, 30, 60, 10}, true, true, L"a", 0, false},
      {"rectangle not finite", &dc_, {0, 0, kNaN, 20}, true, true, L"a", 1, false},
      {"no attributes", &dc_, {0, 0, 60, 20}, true, false, L"a", 1, false},
      {"no colour", &dc_, {0, 0, 60, 20}, false, true, L"a", 1, false},
      {"empty text", &dc_, {0, 0, 60, 20}, true, true, L"", 0, false},
      {"a character beyond the basic plane", &dc_, {0, 0, 60, 20}, true, true, surrogate_pair, 0,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(dc_.ClearAndInvalidate(&kRgbRed, 0), 0u);
    EXPECT_EQ(c.dc->DrawText(c.rect, c.with_color ? color_ : nullptr,
                             c.with_attributes ? attributes_ : nullptr, c.text),
              c.result);
    EXPECT_EQ(InkOfTarget().count > 0, c.inks);
  }
}

}  // namespace
