// Text ranges: text on the wire, text counts from outside, deep copies and the bounds a range
// takes from its frame.
#include <gtest/gtest.h>

#include <limits>

#include "anno/text/anno_text_frame.h"
#include "anno/text/anno_text_range.h"
#include "tests/anno/text/text_fixtures.h"
#include "tests/anno/text/text_wire_bytes.h"

namespace {

using anno_test::Bytes;
using anno_test::Received;
using anno_test::WireBytes;
using anno_test::Written;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// A range with text "abc" at (1, 2)-(3, 4) with a plain paragraph and an empty font.
Bytes ThreeUnitRangeBytes(uint32_t text_count) {
  return WireBytes()
      .Head(33, 33 + 6 + 35 + 43)
      .Rect(1, 2, 3, 4)
      .U16(1).U8(0).I32(0)
      .U32(text_count)
      .Units(u"abc")
      .Head(35, 35).I32(0).I32(0).I32(0).F32(0.0f).F32(0.0f).F32(0.0f).I32(0).U8(0)
      .Head(43, 43).U8(0).U32(0).F32(0.0f).F32(0.0f).U32(0).F32(0.0f)
      .U32(0).U32(0).U32(0).U32(0);
}

TEST(TextRange, ReadsItsTextAsTerminatedUnitsAndWritesItBack) {
  CAnnoTextFrame frame;
  CAnnoTextRange range(frame);
  CAnnoBuf stream = Received(ThreeUnitRangeBytes(3));
  ASSERT_EQ(range.Deserialize(stream), 0u);
  EXPECT_EQ(range.Text(), u"abc");
  EXPECT_EQ(range.Text().data()[3], u'\0');
  EXPECT_EQ(range.Record().rect.bottom, 4);
  EXPECT_EQ(range.Record().short_value, 1);
  EXPECT_EQ(Written(range), ThreeUnitRangeBytes(3));
}

TEST(TextRange, AnEmptyRangeWritesNoTextBytes) {
  CAnnoTextFrame frame;
  const CAnnoTextRange range(frame);
  const Bytes expected = WireBytes()
                             .Head(33, 111)
                             .Rect(0, 0, 0, 0).U16(0).U8(0).I32(0)
                             .U32(0)
                             .Head(35, 35).Zeros(29)
                             .Head(43, 43).Zeros(37);
  EXPECT_EQ(Written(range), expected);
}

TEST(TextRange, RejectsATextCountPastTheSectionEnd) {
  // 4 announced, 3 sent: the units would run into the paragraph section.
  struct CountCase {
    const char* name;
    uint32_t count;
  };
  const CountCase cases[] = {{"one unit too many", 45}, {"near 2^32", 0xFFFFFFFF}};
  for (const CountCase& c : cases) {
    CAnnoTextFrame frame;
    CAnnoTextRange range(frame);
    range.SetText(u"kept");
    CAnnoBuf stream = Received(ThreeUnitRangeBytes(c.count));
    EXPECT_NE(range.Deserialize(stream), 0u) << c.name;
    EXPECT_EQ(range.Text(), u"kept") << c.name;
  }
}

TEST(TextRange, ATextCountThatSwallowsTheParagraphIsAParseError) {
  // 4 units: the fourth is the first two bytes of the paragraph head, so no whole paragraph
  // section is left after the text.
  CAnnoTextFrame frame;
  CAnnoTextRange range(frame);
  CAnnoBuf stream = Received(ThreeUnitRangeBytes(4));
  EXPECT_NE(range.Deserialize(stream), 0u);
  EXPECT_TRUE(range.Text().empty());
}

TEST(TextRange, ACopyOwnsItsTextAndBullet) {
  CAnnoTextFrame frame;
  anno_test::FillTwoRangeFrame(frame);
  const CAnnoTextRange& source = frame.Ranges()[1];
  CAnnoTextRange copy(source);
  copy.SetText(u"changed");
  copy.MutableParagraph().SetBulletFormat(nullptr);
  EXPECT_EQ(source.Text(), u"Yes");
  ASSERT_NE(source.Paragraph().BulletFormat(), nullptr);
  EXPECT_EQ(&copy.Frame(), &frame);
}

// ---- Bounds -----------------------------------------------------------------------------------

struct BoundsCase {
  const char* name;
  tagAnnoRect range_rect;
  tagAnnoRect frame_rect;
  float margin_right;
  float margin_bottom;
  uint32_t result;
  tagAnnoRect bounds;
};

TEST(TextRangeBounds, FollowTheFrameAndItsMargins) {
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  const tagAnnoRect kNever{0, 0, 0, 0};  // a fresh range's bounds, kept on failure
  const BoundsCase cases[] = {
      {"offset by the frame, inset by the margins", {5, 6, -1, -1}, {100, 200, 300, 400}, 4.0f,
       5.0f, 0, {105, 206, 296, 395}},
      {"a half margin rounds away from zero", {0, 0, 0, 0}, {0, 0, 10, -10}, 0.5f, 0.5f, 0,
       {0, 0, 10, -11}},  // 9.5 -> 10, -10.5 -> -11
      {"a NaN margin", {1, 1, 0, 0}, {0, 0, 10, 10}, kNaN, 0.0f, 1, kNever},
      {"an infinite margin", {1, 1, 0, 0}, {0, 0, 10, 10}, 0.0f, -kInf, 1, kNever},
      {"a margin that leaves int32", {1, 1, 0, 0}, {0, 0, 10, 10}, -3e9f, 0.0f, 1, kNever},
      {"a left side that overflows", {kMax, 0, 0, 0}, {1, 0, 10, 10}, 0.0f, 0.0f, 1, kNever},
  };
  for (const BoundsCase& c : cases) {
    CAnnoTransform identity;
    identity.AddRef();  // the test's own reference; the frame takes another
    CAnnoTextFrame frame;
    frame.MutableRecord().rect = c.frame_rect;
    frame.MutableRecord().margin_right = c.margin_right;
    frame.MutableRecord().margin_bottom = c.margin_bottom;
    frame.SetTransform(identity);

    CAnnoTextRange range(frame);
    range.MutableRecord().rect = c.range_rect;
    EXPECT_EQ(range.UpdateBounds(), c.result) << c.name;
    const tagAnnoRect& b = range.Bounds();
    EXPECT_EQ(b.left, c.bounds.left) << c.name;
    EXPECT_EQ(b.top, c.bounds.top) << c.name;
    EXPECT_EQ(b.right, c.bounds.right) << c.name;
    EXPECT_EQ(b.bottom, c.bounds.bottom) << c.name;
  }
}

TEST(TextRangeBounds, AFailedUpdateKeepsTheEarlierBounds) {
  CAnnoTransform identity;
  identity.AddRef();
  CAnnoTextFrame frame;
  frame.MutableRecord().rect = {0, 0, 50, 60};
  frame.SetTransform(identity);
  CAnnoTextRange range(frame);
  ASSERT_EQ(range.UpdateBounds(), 0u);
  frame.MutableRecord().margin_bottom = kNaN;
  EXPECT_NE(range.UpdateBounds(), 0u);
  EXPECT_EQ(range.Bounds().right, 50);
  EXPECT_EQ(range.Bounds().bottom, 60);
}

}  // namespace
