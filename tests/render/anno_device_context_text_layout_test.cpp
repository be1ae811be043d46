// Tests of the bitmap device context's text from the engine's text records: attributes from font
// descriptors (weight, traits, the family fallback, received fields checked), alignment codes,
// measuring, text formats, and the layouts of text boxes: fitting through the size list, growing
// with its cap, glyph rectangles, the overflow mark, the selection highlight and the caret. Pixels
// are read back from the target.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "engine/anno_dpi_scale.h"
#include "port/test/port_test.h"
#include "render/anno_device_context_quartz.h"
#include "tests/render/fake_text_box.h"
#include "tests/render/ink_test_support.h"

namespace {

using anno_test::FakeTextBox;
using port::text::TextAlignment;

// Side of the square target in pixels. The frame below uses it as its vertical offset, so device y
// is 200 − y: user y 60 lands on device y 140. InkOf also uses it as its default right and bottom
// limits.
constexpr int kSide = 200;
// The engine's layer frame: user (x, y) covers the memory pixel in column x, row y.
constexpr tagAnnoTransform kFlippedFrame{1, 0, 0, -1, 0, kSide};
// Antialiasing may touch the pixel an edge runs through.
constexpr float kEdgeTolerance = 1;

// Starts from a zeroed record, so a family shorter than 64 units ends in NUL. A name of 64 units
// or more fills face_name and leaves no terminator, which the received-fields test relies on.
// field16 is the opacity of the text colour and is set to fully opaque here; field20 and field24
// take the weight and the style flags.
tagAnnoFontDescriptor Descriptor(const std::u16string& family, uint8_t size, float weight = 0,
                                 uint32_t flags = 0) {
  tagAnnoFontDescriptor font{};
  font.length = 544;
  font.size = size;
  font.field16 = 1;
  font.field20 = weight;
  font.field24 = flags;
  std::copy_n(family.begin(), std::min<size_t>(family.size(), 64), font.face_name);
  return font;
}

// The spacings stay zero, so in most tests only the alignment code and the font shape the lines.
tagAnnoParagraphFormat Paragraph(int32_t alignment = 0) {
  tagAnnoParagraphFormat paragraph{};
  paragraph.alignment = alignment;
  return paragraph;
}

// Gives each test a context drawing into its own 200 by 200 bitmap at scale 1, and owns the boxes
// that tests lay out. Tests take boxes from Box(), so that TearDown can find and release their
// layouts.
class TextLayoutContextTest : public port::test::PortTest {
 protected:
  // The target must be set before the transform, and each step is asserted because later pixel
  // checks make no sense without it.
  void SetUp() override {
    PortTest::SetUp();
    ResetDpiScaleForTesting();
    GetDpiScale().Initialise(1.0f);
    CAnnoBitmap* bitmap = nullptr;
    ASSERT_EQ(dc_.CreateBitmap(AnnoPackSize(kSide, kSide), kAnnoPixelFormatBgra, &bitmap), 0u);
    ASSERT_EQ(dc_.SetTarget(bitmap), 0u);
    ASSERT_EQ(dc_.SetTransform(CAnnoTransform(kFlippedFrame)), 0u);
    // Packed as 0x00BBGGRR, so the high byte is blue. Tests that read pixels expect 255 in byte 0
    // and 0 in byte 2.
    const uint32_t blue = 0xFF0000;
    color_ = dc_.CreateColor(&blue, 1.0f);
    ASSERT_NE(color_, nullptr);
  }
  // Asks each box for the layout it holds now, not the one first built, because an update may have
  // replaced it or left the box with none. The scale is reset since the overflow mark test changes
  // it and the setting is shared beyond the fixture.
  void TearDown() override {
    for (FakeTextBox* box : boxes_) {
      AnnoDCTextLayout* layout = box->GetTextLayout();
      dc_.ReleaseTextLayout(&layout);
    }
    dc_.ReleaseColor(&color_);
    ResetDpiScaleForTesting();
    PortTest::TearDown();
  }

  // A box of the pinned family whose layout the fixture releases.
  FakeTextBox& Box(const tagAnnoRectF& bounds, const std::wstring& text, uint8_t size) {
    // Boxes are held by pointer, so references handed out earlier stay valid when the vector
    // grows; several tests keep one box while making another.
    owned_.push_back(std::make_unique<FakeTextBox>(bounds, text, size));
    boxes_.push_back(owned_.back().get());
    return *owned_.back();
  }
  // Builds and stores the box's layout as the context's update does.
  AnnoDCTextLayout* LayOut(FakeTextBox& box) {
    // The returned pointer is the one stored in the box. Tests must not release it themselves,
    // because TearDown does so through the box.
    dc_.UpdateTextLayout(&box);
    return box.GetTextLayout();
  }

  // The right and bottom limits are exclusive, while the right and bottom of the returned ink are
  // the last inked column and row. A square from 70 to 72 therefore reports right as 71.
  anno_test::Ink InkOf(int left = 0, int top = 0, int right = kSide, int bottom = kSide) {
    return anno_test::InkIn(*dc_.Target()->RetainBitmapContext(), left, top, right, bottom);
  }
  std::array<uint8_t, 4> Pixel(int column, int row) {
    return dc_.Target()->RetainBitmapContext()->pixel_bytes(column, row);
  }
  // Rounds fractional edges outward before applying the tolerance. The assertion on the count
  // leaves only this helper, so the calling test goes on with its remaining checks after an empty
  // drawing.
  void ExpectInkWithin(const anno_test::Ink& ink, const tagAnnoRectF& r) {
    ASSERT_GT(ink.count, 0) << "nothing drawn";
    EXPECT_GE(ink.left, std::floor(r.left) - kEdgeTolerance);
    EXPECT_LE(ink.right, std::ceil(r.right) + kEdgeTolerance);
    EXPECT_GE(ink.top, std::floor(r.top) - kEdgeTolerance);
    EXPECT_LE(ink.bottom, std::ceil(r.bottom) + kEdgeTolerance);
  }

  // Declared ahead of the boxes, so it is destroyed after them.
  CAnnoDeviceContextQuartz dc_;
  AnnoDCColor* color_ = nullptr;

 private:
  std::vector<std::unique_ptr<FakeTextBox>> owned_;
  std::vector<FakeTextBox*> boxes_;
};

// The list must not be empty, since the first rectangle seeds the result. Callers pass glyph
// rectangles of boxes with text.
tagAnnoRectF UnionOf(const std::vector<tagAnnoRectF>& rects) {
  tagAnnoRectF all = rects.front();
  for (const tagAnnoRectF& r : rects) {
    all = {std::min(all.left, r.left), std::min(all.top, r.top), std::max(all.right, r.right),
           std::max(all.bottom, r.bottom)};
  }
  return all;
}

// ---- Attributes ----------------------------------------------------------------------------

TEST_F(TextLayoutContextTest, CreateTextAttributes_WeightTraitsAndFamilyFallback) {
  struct Case {
    const char* name;
    std::u16string family;
    float weight;
    uint32_t flags;
    const char* expected_family;
    bool bold;
    bool italic;
  };
  // The first two rows bracket the bold threshold between 0.39 and 0.4. The unknown family carries
  // weight 0.5 to show that the fallback font keeps the requested traits.
  const Case cases[] = {
      {"weight 0.39 is regular", u"DejaVu Sans", 0.39f, 0, "DejaVu Sans", false, false},
      {"weight 0.4 is bold", u"DejaVu Sans", 0.4f, 0, "DejaVu Sans", true, false},
      {"flag 1 is italic", u"DejaVu Serif", 0, 1, "DejaVu Serif", false, true},
      {"unknown family falls back", u"No Such Family", 0.5f, 0, "Helvetica", true, false},
      {"an all-NUL family falls back", u"", 0, 0, "Helvetica", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const tagAnnoFontDescriptor font = Descriptor(c.family, 17, c.weight, c.flags);
    const tagAnnoParagraphFormat paragraph = Paragraph();
    AnnoDCTextAttributes* attributes = dc_.CreateTextAttributes(&font, &paragraph);
    ASSERT_NE(attributes, nullptr);
    EXPECT_EQ(attributes->attributes.font.family_name(), c.expected_family);
    EXPECT_DOUBLE_EQ(attributes->attributes.font.point_size(), 17);
    EXPECT_EQ(attributes->attributes.font.is_bold(), c.bold);
    EXPECT_EQ(attributes->attributes.font.is_italic(), c.italic);
    dc_.ReleaseTextAttributes(&attributes);
  }
}

TEST_F(TextLayoutContextTest, CreateTextAttributes_AlignmentCodesColourAndSpacing) {
  // Codes 0 to 3 and 5 have their own alignment. Code 4, which lies inside that range, and codes
  // on either side of it come out as left.
  const std::pair<int32_t, TextAlignment> codes[] = {
      {0, TextAlignment::kLeft},      {1, TextAlignment::kCenter},
      {2, TextAlignment::kRight},     {3, TextAlignment::kJustified},
      {4, TextAlignment::kLeft},      {5, TextAlignment::kNatural},
      {6, TextAlignment::kLeft},      {-1, TextAlignment::kLeft},
  };
  for (const auto& [code, alignment] : codes) {
    SCOPED_TRACE(code);
    tagAnnoFontDescriptor font = Descriptor(u"DejaVu Sans", 12);
    font.field12 = 0x0000FF;  // red, 0x00BBGGRR
    font.field16 = 0.5f;
    tagAnnoParagraphFormat paragraph = Paragraph(code);
    // Three different values, so that an exchange of any two spacings would fail the checks below.
    paragraph.spacing_before = 3;
    paragraph.spacing_after = 4;
    paragraph.line_spacing = 5;
    AnnoDCTextAttributes* attributes = dc_.CreateTextAttributes(&font, &paragraph);
    ASSERT_NE(attributes, nullptr);
    const port::text::ParagraphStyle& style = attributes->attributes.paragraph_style;
    EXPECT_EQ(style.alignment, alignment);
    EXPECT_EQ(style.line_break_mode, port::text::LineBreakMode::kWordWrapping);
    EXPECT_EQ(style.paragraph_spacing_before, 3);
    EXPECT_EQ(style.paragraph_spacing, 4);
    EXPECT_EQ(style.line_spacing, 5);
    EXPECT_EQ(attributes->attributes.foreground_color, (port::gfx::Color{1, 0, 0, 0.5}));
    dc_.ReleaseTextAttributes(&attributes);
  }
}

TEST_F(TextLayoutContextTest, CreateTextAttributes_ChecksReceivedFontFields) {
  const tagAnnoParagraphFormat paragraph = Paragraph();
  struct Case {
    const char* name;
    tagAnnoFontDescriptor font;
    bool made;
    const char* family;
  };
  // Size 0 is refused outright, whereas an unusable name only costs the requested family.
  tagAnnoFontDescriptor no_size = Descriptor(u"DejaVu Sans", 0);
  tagAnnoFontDescriptor nan_alpha = Descriptor(u"DejaVu Sans", 12);
  nan_alpha.field16 = std::numeric_limits<float>::quiet_NaN();
  // A name that fills its whole array: read up to the array's end, never into the next name.
  tagAnnoFontDescriptor unterminated = Descriptor(std::u16string(64, u'A'), 12);
  const std::u16string serif = u"DejaVu Serif";
  std::copy(serif.begin(), serif.end(), unterminated.extra_names[0]);
  tagAnnoFontDescriptor unpaired = Descriptor(u"DejaVu Sans", 12);
  // A high surrogate followed by the letter a, which is not a low surrogate, so the name cannot be
  // converted. The font is still made, from the fallback family.
  unpaired.face_name[2] = 0xD800;
  tagAnnoFontDescriptor huge_weight = Descriptor(u"DejaVu Sans", 12, 1e30f);
  const Case cases[] = {
      {"size 0 makes no font", no_size, false, ""},
      {"an alpha that is not a number", nan_alpha, false, ""},
      {"a name without NUL", unterminated, true, "Helvetica"},
      {"a name that is not UTF-16", unpaired, true, "Helvetica"},
      {"a weight far off the scale is bold", huge_weight, true, "DejaVu Sans"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AnnoDCTextAttributes* attributes = dc_.CreateTextAttributes(&c.font, &paragraph);
    EXPECT_EQ(attributes != nullptr, c.made);
    if (attributes != nullptr) {
      EXPECT_EQ(attributes->attributes.font.family_name(), c.family);
    }
    // Runs for the refused cases too, so the release call also receives the address of a null
    // pointer here.
    dc_.ReleaseTextAttributes(&attributes);
  }
  tagAnnoFontDescriptor bright = Descriptor(u"DejaVu Sans", 12);
  // An opacity above 1 is clamped, unlike one that is not a number, which makes the whole call
  // return null.
  bright.field16 = 3;
  AnnoDCTextAttributes* clamped = dc_.CreateTextAttributes(&bright, &paragraph);
  ASSERT_NE(clamped, nullptr);
  EXPECT_EQ(clamped->attributes.foreground_color.alpha, 1);
  dc_.ReleaseTextAttributes(&clamped);
}

TEST_F(TextLayoutContextTest, CreateTextFormat_UnderlineAndStrikethroughFromTheFlags) {
  const tagAnnoFontDescriptor font =
      Descriptor(u"DejaVu Sans", 12, 0, kFontStyleUnderline | kFontStyleStrikethrough);
  const tagAnnoParagraphFormat paragraph = Paragraph();
  AnnoDCTextFormat* format = dc_.CreateTextFormat(L"label", {1, 2, 3, 4}, &font, &paragraph);
  ASSERT_NE(format, nullptr);
  ASSERT_NE(format->attributes, nullptr);
  EXPECT_EQ(format->attributes->attributes.underline_style, 1);
  EXPECT_EQ(format->attributes->attributes.strikethrough_style, 1);
  // Creating a format stores the attributes and the rectangle but builds no layout yet.
  EXPECT_FALSE(format->layout.has_value());
  EXPECT_EQ(format->rect.bottom, 4);
  // Text that does not convert keeps the rectangle without attributes.
  AnnoDCTextFormat* unconverted = dc_.CreateTextFormat(std::wstring(1, wchar_t(0xD800)),
                                                       {1, 2, 3, 4}, &font, &paragraph);
  ASSERT_NE(unconverted, nullptr);
  EXPECT_EQ(unconverted->attributes, nullptr);
  // Both releases must succeed, including the one for the format that has no attributes.
  EXPECT_EQ(dc_.ReleaseTextFormat(&format), 0u);
  EXPECT_EQ(dc_.ReleaseTextFormat(&unconverted), 0u);
}

// ---- Measuring and drawing plain text ----------------------------------------------------------

TEST_F(TextLayoutContextTest, MeasureText_WrapsAtTheWidthAndInksWhereMeasured) {
  const tagAnnoFontDescriptor font = Descriptor(u"DejaVu Sans", 14);
  const tagAnnoParagraphFormat paragraph = Paragraph();
  AnnoDCTextAttributes* attributes = dc_.CreateTextAttributes(&font, &paragraph);
  ASSERT_NE(attributes, nullptr);
  // The array carries values both ways: element 0 enters as the width limit and returns as the
  // width used, and element 1 returns as the height.
  float wide[2] = {1000, 0};
  ASSERT_EQ(dc_.MeasureText(attributes, L"Hello quick world", wide), 0u);
  float narrow[2] = {60, 0};
  ASSERT_EQ(dc_.MeasureText(attributes, L"Hello quick world", narrow), 0u);
  // Establishes that the text on a single line is wider than 60, so the narrow measurement has to
  // wrap.
  EXPECT_GT(wide[0], 60);
  EXPECT_LE(narrow[0], 60);
  EXPECT_GT(narrow[1], 2 * wide[1]);  // three lines instead of one
  // The limit of 100 must be overwritten with 0, not left standing as if it were a measured width.
  float empty[2] = {100, 0};
  ASSERT_EQ(dc_.MeasureText(attributes, L"", empty), 0u);
  EXPECT_EQ(empty[0], 0);
  EXPECT_EQ(empty[1], 0);
  EXPECT_EQ(dc_.MeasureText(attributes, L"a", nullptr), 1u);

  // Built from the measured size, so ink outside it would mean that measuring and drawing break
  // the lines differently.
  const tagAnnoRectF rect{10, 20, 10 + narrow[0], 20 + narrow[1]};
  ASSERT_EQ(dc_.DrawText(rect, color_, attributes, L"Hello quick world"), 0u);
  const anno_test::Ink ink = InkOf();
  ExpectInkWithin(ink, rect);
  EXPECT_GT(ink.bottom - ink.top, narrow[1] / 2);  // all three lines drawn
  dc_.ReleaseTextAttributes(&attributes);
}

TEST_F(TextLayoutContextTest, DrawText_TruncatesTheLastVisibleLineAndClips) {
  const tagAnnoFontDescriptor font = Descriptor(u"DejaVu Sans", 14);
  const tagAnnoParagraphFormat paragraph = Paragraph();
  AnnoDCTextAttributes* attributes = dc_.CreateTextAttributes(&font, &paragraph);
  ASSERT_NE(attributes, nullptr);
  // Six words at 14 points cannot fit into 70 by 20 units, so unclipped drawing would leave ink
  // outside the rectangle.
  const tagAnnoRectF rect{10, 20, 80, 40};  // one line tall
  ASSERT_EQ(dc_.DrawText(rect, color_, attributes, L"one two three four five six"), 0u);
  ExpectInkWithin(InkOf(), rect);
  dc_.ReleaseTextAttributes(&attributes);
}

TEST_F(TextLayoutContextTest, DrawTextWithFormat_DrawsBeyondTheFormatsRectangle) {
  const tagAnnoFontDescriptor font = Descriptor(u"DejaVu Sans", 14);
  const tagAnnoParagraphFormat paragraph = Paragraph();
  // The rectangle is only 10 wide and 5 tall, far smaller than the label at 14 points, so ink
  // beyond it shows that drawing with a format does not clip.
  AnnoDCTextFormat* format = dc_.CreateTextFormat(L"wide label", {10, 10, 20, 15}, &font,
                                                  &paragraph);
  ASSERT_NE(format, nullptr);
  ASSERT_EQ(dc_.DrawTextWithFormat({10, 10, 20, 15}, color_, format, L"wide label"), 0u);
  const anno_test::Ink ink = InkOf();
  EXPECT_GT(ink.right, 40);   // not cut at the rectangle's right edge ...
  EXPECT_GT(ink.bottom, 15);  // ... nor at its bottom
  EXPECT_EQ(dc_.DrawTextWithFormat({10, 10, 20, 15}, color_, nullptr, L"x"), 1u);
  dc_.ReleaseTextFormat(&format);
}

// ---- Fitting through the size list -------------------------------------------------------------

TEST_F(TextLayoutContextTest, SizeList_TextThatNeverFitsStepsDownToTheSmallestAndReportsUse) {
  FakeTextBox& box = Box({20, 20, 80, 50}, L"This text is far too long for so small a box", 8);
  AnnoDCTextLayout* layout = LayOut(box);
  ASSERT_NE(layout, nullptr);
  // The largest size, 32, is tried first and is not recorded; the box is told a size only when
  // fitting steps down to it. Reaching 8 without a fit leaves the box overflowing.
  const std::vector<uint8_t> expected{30, 28, 26, 24, 22, 20, 18, 16, 14, 12, 10, 8};
  EXPECT_EQ(box.sizes_set, expected);
  EXPECT_TRUE(box.IsOverflowing());
  // Reported here because the text overflows; boxes whose text fits leave this value unset, as the
  // next test checks.
  ASSERT_TRUE(box.used_text_rect.has_value());
  // The glyphs' bounding rectangle widened by the margin between bounds and text rectangle.
  const tagAnnoRectF glyphs = UnionOf(box.GetGlyphRects());
  EXPECT_FLOAT_EQ(box.used_text_rect->left, glyphs.left - box.margin);
  EXPECT_FLOAT_EQ(box.used_text_rect->top, glyphs.top - box.margin);
  EXPECT_NEAR(box.used_text_rect->right, glyphs.right + box.margin, 1e-4);
  EXPECT_NEAR(box.used_text_rect->bottom, glyphs.bottom + box.margin, 1e-4);
}

TEST_F(TextLayoutContextTest, SizeList_StopsAtTheFirstSizeThatFits) {
  FakeTextBox& fits_at_largest = Box({0, 0, 190, 60}, L"Hi", 8);
  ASSERT_NE(LayOut(fits_at_largest), nullptr);
  EXPECT_TRUE(fits_at_largest.sizes_set.empty());
  EXPECT_FALSE(fits_at_largest.used_text_rect.has_value());
  // The size comes from the list's first entry, not from the font's own size of 8.
  EXPECT_DOUBLE_EQ(fits_at_largest.GetTextLayout()->attributes->attributes.font.point_size(), 32);

  // With a margin of 4 on each side the text rectangle is 100 wide, too narrow for this text at 32
  // points but wide enough before the list reaches 8.
  FakeTextBox& box = Box({0, 0, 108, 60}, L"fits smaller", 8);
  AnnoDCTextLayout* layout = LayOut(box);
  ASSERT_NE(layout, nullptr);
  ASSERT_FALSE(box.sizes_set.empty());
  EXPECT_GT(box.sizes_set.back(), 8);
  EXPECT_FALSE(box.IsOverflowing());
  EXPECT_FALSE(box.used_text_rect.has_value());
  // The attributes kept in the layout must match the last size reported to the box, or drawing and
  // the box would disagree.
  EXPECT_DOUBLE_EQ(layout->attributes->attributes.font.point_size(), box.sizes_set.back());
}

TEST_F(TextLayoutContextTest, SizeList_EmptyOrUnusableListKeepsTheFontsOwnSize) {
  // None of the values in the second list is a usable byte-sized point size. Narrowing them to a
  // byte would give 0, 0 and 160, so they have to be rejected before conversion; the font then
  // keeps its 13 points.
  for (const std::vector<uint32_t>& sizes :
       {std::vector<uint32_t>{}, std::vector<uint32_t>{0, 256, 100000}}) {
    FakeTextBox& box = Box({0, 0, 100, 40}, L"text", 13);
    box.sizes = sizes;
    AnnoDCTextLayout* layout = LayOut(box);
    ASSERT_NE(layout, nullptr);
    EXPECT_DOUBLE_EQ(layout->attributes->attributes.font.point_size(), 13);
    EXPECT_TRUE(box.sizes_set.empty());
  }
}

// ---- Growing boxes ------------------------------------------------------------------------------

TEST_F(TextLayoutContextTest, GrowingBox_DoublesItsHeightThenTrimsToTheLastGlyph) {
  struct Case {
    float height;
    int32_t first_grown;
  };
  // A box without height cannot grow by doubling, so it starts at 20; a height of 15 doubles to
  // 30.
  for (const Case& c : {Case{0, 20}, Case{15, 30}}) {
    SCOPED_TRACE(c.height);
    FakeTextBox& box = Box({10, 10, 150, 10 + c.height}, L"label", 8);
    // Without a size list the box is fitted by changing its height, and the font size stays as
    // given.
    box.has_size_list = false;
    ASSERT_NE(LayOut(box), nullptr);
    ASSERT_EQ(box.bounds_set.size(), 2u);  // one doubling made it fit, then the trim
    EXPECT_EQ(box.bounds_set.front().top, 10);
    EXPECT_EQ(box.bounds_set.front().bottom - box.bounds_set.front().top, c.first_grown);
    // Trimmed: the margin below the last glyph.
    const int32_t trimmed =
        static_cast<int32_t>(box.margin + box.GetGlyphRects().back().bottom);
    // The stored bounds are whole numbers, so the expected bottom is cut to an integer in the same
    // way. Only the bottom moves: top, left and right keep their values.
    EXPECT_EQ(box.bounds_set.back().bottom, trimmed);
    EXPECT_EQ(box.bounds_set.back().left, 10);
    EXPECT_EQ(box.bounds_set.back().right, 150);
  }
}

TEST_F(TextLayoutContextTest, GrowingBox_TextGrowingCannotFitStopsAtTheCapAndReportsOverflow) {
  // A glyph wider than the text rectangle: no height makes it fit.
  FakeTextBox& box = Box({10, 10, 20, 10}, L"W", 32);
  box.has_size_list = false;
  ASSERT_NE(LayOut(box), nullptr);
  ASSERT_FALSE(box.bounds_set.empty());
  // Starts at the first height given to a box without height and follows the doublings: 20, 40, 80
  // and so on. After the loop it holds the height that would have come next.
  int32_t expected = 20;
  for (const tagAnnoRect& bounds : box.bounds_set) {
    EXPECT_EQ(bounds.bottom - bounds.top, expected);
    expected *= 2;
  }
  EXPECT_LE(box.bounds_set.back().bottom - box.bounds_set.back().top,
            kAnnoMaxGrownTextBoxHeight);
  EXPECT_GT(expected, kAnnoMaxGrownTextBoxHeight);  // the next doubling would pass the cap
  // Stopping at the cap still yields a layout, with the overflow flagged on the box, the used
  // rectangle reported and a message logged.
  EXPECT_TRUE(box.IsOverflowing());
  EXPECT_TRUE(box.used_text_rect.has_value());
  EXPECT_TRUE(logs().contains("text still overflows")) << logs().text();
}

// ---- Glyph rectangles and drawing ---------------------------------------------------------------

TEST_F(TextLayoutContextTest, GlyphRects_OnePerUnitPlacedByTheVerticalAlignment) {
  struct Case {
    uint32_t alignment;
    float expected_top;  // of the first line, from the text rectangle's top
  };
  FakeTextBox& probe = Box({0, 0, 180, 100}, L"ab\xD83D\xDE00", 12);  // a surrogate pair
  probe.has_size_list = false;
  probe.vertical_alignment = 0;
  ASSERT_NE(LayOut(probe), nullptr);
  ASSERT_EQ(probe.GetGlyphRects().size(), 4u);
  // Both halves of the pair report the same left edge because they belong to one character, yet
  // each unit keeps its own entry so that text positions index the list directly.
  EXPECT_EQ(probe.GetGlyphRects()[2].left, probe.GetGlyphRects()[3].left);
  const float line = probe.GetGlyphRects()[0].bottom - probe.GetGlyphRects()[0].top;
  // The text rectangle is 100 less two margins of 4, so 92 tall. With a line of 14, for example,
  // code 1 puts the top at 39 and code 2 at 78, and the origin adds the margin: 43 and 82.
  for (const Case& c : {Case{1, (92 - line) / 2}, Case{2, 92 - line}}) {
    FakeTextBox& box = Box({0, 0, 180, 100}, L"ab", 12);
    box.sizes = {12};
    box.vertical_alignment = c.alignment;
    AnnoDCTextLayout* layout = LayOut(box);
    ASSERT_NE(layout, nullptr);
    EXPECT_NEAR(layout->origin.y, 4 + c.expected_top, 1e-3) << c.alignment;
    EXPECT_NEAR(box.GetGlyphRects()[0].top, layout->origin.y, 1e-3);
    EXPECT_NEAR(box.GetGlyphRects()[0].left, 4, 1e-3);
  }
}

TEST_F(TextLayoutContextTest, DrawTextLayout_InksWithinTheGlyphRectangles) {
  FakeTextBox& box = Box({20, 30, 180, 120}, L"Fitting text\nin two lines", 8);
  box.sizes = {16};
  AnnoDCTextLayout* layout = LayOut(box);
  ASSERT_NE(layout, nullptr);
  // Needed before drawing, because an overflowing box gets the overflow mark and not its glyphs.
  ASSERT_FALSE(box.IsOverflowing());
  ASSERT_EQ(dc_.DrawTextLayout(&box, color_, layout), 0u);
  const anno_test::Ink ink = InkOf();
  ExpectInkWithin(ink, UnionOf(box.GetGlyphRects()));
  EXPECT_GT(ink.bottom - ink.top, 16);  // both lines
  EXPECT_EQ(dc_.DrawTextLayout(&box, color_, nullptr), 1u);
}

TEST_F(TextLayoutContextTest, DrawTextLayout_OverflowMarkIsThreeSquaresAtTheBoundsCentre) {
  struct Case {
    float scale;
    int side;
  };
  for (const Case& c : {Case{1, 2}, Case{2, 4}}) {
    SCOPED_TRACE(c.scale);
    ASSERT_EQ(GetDpiScale().SetScale(c.scale), 0u);
    // Clearing with opacity 0 removes the previous case's ink. The dirty rectangle is reset
    // afterwards, so that the one read at the end comes from this case's drawing and not from the
    // clear.
    ASSERT_EQ(dc_.ClearAndInvalidate(&kAnnoTextSelectionRgb, 0), 0u);
    dc_.ResetDirtyRect();
    FakeTextBox& box = Box({40, 40, 100, 80}, L"Far too much text for this box to hold", 8);
    // A single size leaves nothing smaller to step down to, so the text is sure to overflow.
    box.sizes = {24};
    AnnoDCTextLayout* layout = LayOut(box);
    ASSERT_NE(layout, nullptr);
    ASSERT_EQ(dc_.DrawTextLayout(&box, color_, layout), 0u);
    // Centre (70, 60): squares from x − 2d, x and x + 2d, their tops at y.
    const anno_test::Ink ink = InkOf();
    // At scale 1 this is 12 pixels in columns 66 to 75, at scale 2 it is 48 in columns 62 to 81.
    // The exact count also shows that no glyph was drawn beside the squares and that their edges
    // fall on whole pixels.
    EXPECT_EQ(ink.count, 3 * c.side * c.side);
    EXPECT_EQ(ink.left, 70 - 2 * c.side);
    EXPECT_EQ(ink.right, 70 + 3 * c.side - 1);
    EXPECT_EQ(ink.top, 60);
    EXPECT_EQ(ink.bottom, 60 + c.side - 1);
    EXPECT_EQ(InkOf(70 + c.side, 60, 70 + 2 * c.side, 60 + c.side).count, 0);  // gaps
    const std::array<uint8_t, 4> bgra = Pixel(70, 60);
    EXPECT_EQ(bgra[0], 255);  // the colour given: blue
    EXPECT_EQ(bgra[2], 0);
    // Marked dirty with a margin of 2, in device pixels (y upward).
    EXPECT_EQ(dc_.DirtyRect().left, 70 - 2 * c.side - 2);
    EXPECT_EQ(dc_.DirtyRect().right, 70 + 3 * c.side + 2);
  }
}

// ---- Selection and caret ------------------------------------------------------------------------

TEST_F(TextLayoutContextTest, DrawTextSelection_FillsInsideTheTextRectangleInTheHighlight) {
  // The box is not laid out here: filling the selection uses its selection rectangles and text
  // rectangle alone.
  FakeTextBox& box = Box({20, 20, 120, 120}, L"text", 12);
  box.selection = {{30, 30, 200, 40},   // cut back at the text rectangle's right edge (116)
                   {30, 10, 60, 30},    // starts above the text rectangle: not filled
                   {30, 110, 60, 130}}; // ends below it: not filled
  ASSERT_EQ(dc_.DrawTextSelection(&box), 0u);
  const anno_test::Ink ink = InkOf();
  EXPECT_EQ(ink.left, 30);
  EXPECT_EQ(ink.right, 115);
  // Rectangles crossing the top or bottom edge are dropped whole, not trimmed as at the right
  // edge. Trimming the second one would have put ink in rows 24 to 29.
  EXPECT_EQ(ink.top, 30);
  EXPECT_EQ(ink.bottom, 39);
  EXPECT_EQ(ink.count, 86 * 10);
  // 0xEB710F at alpha 50/255, premultiplied: blue 235, green 113, red 15 scaled by 50/255.
  const std::array<uint8_t, 4> bgra = Pixel(50, 35);
  // The expected bytes come to about 46, 22 and 3; the tolerance of 1 covers rounding, while the
  // alpha below must be exact.
  EXPECT_NEAR(bgra[0], 235 * 50 / 255.0, 1);
  EXPECT_NEAR(bgra[1], 113 * 50 / 255.0, 1);
  EXPECT_NEAR(bgra[2], 15 * 50 / 255.0, 1);
  EXPECT_EQ(bgra[3], 50);
}

TEST_F(TextLayoutContextTest, DrawTextCaret_AfterATrailingLineFeedStartsTheNextLine) {
  FakeTextBox& box = Box({20, 20, 180, 120}, L"ab\n", 8);
  box.sizes = {14};
  // One past the last unit, so there is no glyph after the line feed whose rectangle could place
  // the caret.
  box.caret = 3;
  AnnoDCTextLayout* layout = LayOut(box);
  ASSERT_NE(layout, nullptr);
  ASSERT_EQ(dc_.DrawTextCaret(&box, layout), 0u);
  const float first_top = box.GetGlyphRects().front().top;
  const double h = layout->layout->default_line_height();
  const anno_test::Ink ink = InkOf();
  EXPECT_EQ(ink.left, 24);  // the text rectangle's left edge, two units wide
  EXPECT_EQ(ink.right, 25);
  // The first line's top is cut to a whole number before the line height is added. With a top of
  // 24.6 and a height of 16.5, the caret covers 40.5 to 57, which is rows 40 to 56.
  EXPECT_NEAR(ink.top, std::floor(static_cast<int>(first_top) + h), kEdgeTolerance);
  EXPECT_NEAR(ink.bottom, std::ceil(static_cast<int>(first_top) + 2 * h) - 1, kEdgeTolerance);
}

TEST_F(TextLayoutContextTest, DrawTextCaret_InsideAnFLigatureSitsAtHalfTheSharedGlyph) {
  for (const std::wstring& text : {std::wstring(L"flow"), std::wstring(L"fit")}) {
    SCOPED_TRACE(std::string(text.begin(), text.end()));
    ASSERT_EQ(dc_.ClearAndInvalidate(&kAnnoTextSelectionRgb, 0), 0u);
    FakeTextBox& box = Box({20, 20, 180, 120}, text, 8);
    box.sizes = {32};
    // Between the f and the letter after it, a position that has no glyph edge of its own.
    box.caret = 1;
    AnnoDCTextLayout* layout = LayOut(box);
    ASSERT_NE(layout, nullptr);
    const tagAnnoRectF f = box.GetGlyphRects()[0];
    const tagAnnoRectF second = box.GetGlyphRects()[1];
    // Guards the premise: if the font did not join the letters, the middle computed below would
    // mean nothing.
    ASSERT_EQ(f.left, second.left);  // one ligature glyph for both letters
    ASSERT_EQ(f.right, second.right);
    ASSERT_EQ(dc_.DrawTextCaret(&box, layout), 0u);
    // For a shared glyph from 24 to 42 the middle is 33, and a caret two units wide inks columns
    // 33 and 34.
    const float middle = (f.left + f.right) / 2;
    const anno_test::Ink ink = InkOf();
    EXPECT_NEAR(ink.left, std::floor(middle), kEdgeTolerance);
    EXPECT_NEAR(ink.right, std::ceil(middle + 2) - 1, kEdgeTolerance);
    // Keeps the check meaningful: with a narrow glyph, a caret wrongly placed at the left edge
    // could pass within the tolerance.
    EXPECT_GT(middle - f.left, 5);  // far from the glyph's left edge
  }
}

TEST_F(TextLayoutContextTest, DrawTextCaret_OfAnEmptyTextFollowsTheAlignmentCode) {
  // The left column is compared only for cases that draw; for the others it is a filler.
  struct Case {
    int32_t code;
    bool drawn;
    int left;
  };
  // Text rectangle 24 to 176: centred at 100 − 1; right at 176 (outside once 2 wide); code 3 at 0.
  for (const Case& c : {Case{0, true, 24}, Case{1, true, 99}, Case{2, false, 0},
                        Case{3, false, 0}}) {
    SCOPED_TRACE(c.code);
    ASSERT_EQ(dc_.ClearAndInvalidate(&kAnnoTextSelectionRgb, 0), 0u);
    FakeTextBox& box = Box({20, 20, 180, 120}, L"", 14);
    box.has_size_list = false;
    box.paragraph.MutableRecord().alignment = c.code;
    AnnoDCTextLayout* layout = LayOut(box);
    // Empty text still produces a layout, which the caret needs.
    ASSERT_NE(layout, nullptr);
    // A caret falling outside the text rectangle is skipped without an error, so the result is 0
    // even when no ink appears.
    EXPECT_EQ(dc_.DrawTextCaret(&box, layout), 0u);
    const anno_test::Ink ink = InkOf();
    EXPECT_EQ(ink.count > 0, c.drawn);
    if (c.drawn) {
      EXPECT_EQ(ink.left, c.left);
      EXPECT_EQ(ink.top, 24);  // a growing box's caret starts at the text rectangle's top
    }
  }
}

// ---- Updating a box's layout --------------------------------------------------------------------

TEST_F(TextLayoutContextTest, UpdateTextLayout_RebuildsOnlyWhenTheBoxAsks) {
  FakeTextBox& box = Box({20, 20, 180, 120}, L"one", 12);
  box.sizes = {12};
  dc_.UpdateTextLayout(&box);
  AnnoDCTextLayout* first = box.GetTextLayout();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(box.GetGlyphRects().size(), 3u);
  dc_.UpdateTextLayout(&box);  // nothing changed
  // The same pointer shows that the second update kept the layout and did not build an equal one.
  EXPECT_EQ(box.GetTextLayout(), first);
  box.SetText(L"three");
  dc_.UpdateTextLayout(&box);  // the old layout is released (the sanitizers watch)
  ASSERT_NE(box.GetTextLayout(), nullptr);
  // Checked through the glyph count, since a new layout may be allocated at the old one's address
  // and comparing pointers would prove nothing.
  EXPECT_EQ(box.GetGlyphRects().size(), 5u);
  // A lone low surrogate cannot be converted, so no new layout can be built. The box must then
  // hold null, or TearDown would release the old layout a second time.
  box.SetText(std::wstring(1, wchar_t(0xDC00)));
  dc_.UpdateTextLayout(&box);
  EXPECT_EQ(box.GetTextLayout(), nullptr);  // never the released one
  // A null box must be accepted; there is no result to check beyond returning normally.
  dc_.UpdateTextLayout(nullptr);
}

}  // namespace
