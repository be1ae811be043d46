// Text frames: reading ranges into the frame, counts from outside, carried values, and the
// transform reference that places the frame and its ranges.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "anno/text/anno_text_frame.h"
#include "engine/anno_ref_ptr.h"
#include "tests/anno/text/text_fixtures.h"
#include "tests/anno/text/text_wire_bytes.h"

namespace {

using anno_test::Bytes;
using anno_test::Received;
using anno_test::WireBytes;
using anno_test::Written;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// A frame section at rect with the given margins and count, followed by an empty ruler but no
// ranges.
Bytes FrameHead(uint32_t range_count, float margin_right, uint32_t section_length = 68) {
  return WireBytes()
      .Head(54, section_length)
      .U8(1).U8(0).U8(0).U8(0)
      .F32(0.0f).F32(0.0f).F32(margin_right).F32(0.0f)
      .I32(0).I32(1)
      .Rect(0, 0, 100, 50)
      .U32(range_count)
      .Head(14, 14).U32(0).U32(0);
}

TEST(TextFrame, ReadsTwoRangesThatBelongToTheNewFrame) {
  auto frame = MakeAnnoRef<CAnnoTextFrame>();
  CAnnoBuf stream = Received(anno_test::TwoRangeFrameBytes());
  ASSERT_EQ(frame->Deserialize(stream), 0u);
  ASSERT_EQ(frame->Ranges().size(), 2u);
  EXPECT_TRUE(frame->CarriesText());
  EXPECT_EQ(frame->Record().frame_value, 7);
  for (const CAnnoTextRange& range : frame->Ranges()) EXPECT_EQ(&range.Frame(), frame.Get());
  EXPECT_EQ(frame->Ranges()[0].Text(), u"Hi");
  EXPECT_EQ(frame->Ranges()[1].Text(), u"Yes");
  EXPECT_NE(frame->Ranges()[1].Paragraph().BulletFormat(), nullptr);
  EXPECT_EQ(frame->Ruler().Levels().size(), 1u);
  EXPECT_EQ(frame->Ruler().TabStops().size(), 1u);
  EXPECT_EQ(frame->Transform(), nullptr);
}

TEST(TextFrame, WritingTheSameFrameTwiceGivesTheSameBytes) {
  CAnnoTextFrame frame;
  anno_test::FillTwoRangeFrame(frame);
  EXPECT_EQ(Written(frame), Written(frame));
  EXPECT_EQ(Written(frame), anno_test::TwoRangeFrameBytes());
}

TEST(TextFrame, RejectsARangeCountTheSectionCannotHold) {
  struct CountCase {
    const char* name;
    uint32_t count;
  };
  // The 14 bytes after the fixed part are the ruler: not even one range fits in them whole,
  // and a count in the billions is refused before anything is sized for it.
  const CountCase cases[] = {{"one range that is the ruler", 1}, {"three ranges", 3},
                             {"four billion ranges", 0xFFFFFFFF}};
  for (const CountCase& c : cases) {
    CAnnoTextFrame frame;
    anno_test::FillTwoRangeFrame(frame);
    CAnnoBuf stream = Received(FrameHead(c.count, 0.0f));
    EXPECT_NE(frame.Deserialize(stream), 0u) << c.name;
    EXPECT_EQ(frame.Ranges().size(), 2u) << c.name << ": the frame stays as it was";
    EXPECT_EQ(frame.Record().frame_value, 7) << c.name;
  }
}

TEST(TextFrame, RejectsARangeThatRunsPastTheFrameSection) {
  // The frame section is cut to end one byte inside its second range, while the stream goes on
  // with the rest of the bytes.
  Bytes bytes = anno_test::WithU32At(anno_test::TwoRangeFrameBytes(), 2, 54 + 125 + 100);
  CAnnoTextFrame frame;
  CAnnoBuf stream = Received(bytes);
  EXPECT_NE(frame.Deserialize(stream), 0u);
  EXPECT_TRUE(frame.Ranges().empty());
}

TEST(TextFrame, CarriesANonFiniteMarginUnchangedButCannotPlaceItsRanges) {
  // One empty range after the fixed part, then the ruler.
  const Bytes range = Written(CAnnoTextRange(CAnnoTextFrame()));
  Bytes bytes = FrameHead(1, kNaN, static_cast<uint32_t>(68 + range.size()));
  bytes.insert(bytes.begin() + 54, range.begin(), range.end());

  auto frame = MakeAnnoRef<CAnnoTextFrame>();
  CAnnoBuf stream = Received(bytes);
  ASSERT_EQ(frame->Deserialize(stream), 0u);
  EXPECT_EQ(Written(*frame), bytes);  // the NaN's bits go back as they came

  auto transform = MakeAnnoRef<CAnnoTransform>();
  EXPECT_NE(frame->SetTransform(*transform), 0u);
  EXPECT_EQ(frame->Bounds().right, 100);  // the frame itself is still placed
  EXPECT_EQ(frame->Ranges()[0].Bounds().right, 0);
}

// ---- Transform --------------------------------------------------------------------------------

TEST(TextFrameTransform, MapsTheRectAndTheRangesAndHoldsOneReference) {
  auto transform = MakeAnnoRef<CAnnoTransform>(tagAnnoTransform{2, 0, 0, 2, 10, 20});
  auto frame = MakeAnnoRef<CAnnoTextFrame>();
  frame->MutableRecord().rect = {1, 2, 51, 32};
  frame->MutableRecord().margin_right = 4.0f;
  CAnnoTextRange range(*frame);
  range.MutableRecord().rect = {3, 4, 0, 0};
  frame->AppendRange(range);

  ASSERT_EQ(frame->SetTransform(*transform), 0u);
  EXPECT_EQ(transform->RefCount(), 2u);
  const tagAnnoRect& b = frame->Bounds();
  EXPECT_EQ(b.left, 12);    // 2 * 1 + 10
  EXPECT_EQ(b.top, 24);     // 2 * 2 + 20
  EXPECT_EQ(b.right, 112);  // 2 * 51 + 10
  EXPECT_EQ(b.bottom, 84);  // 2 * 32 + 20
  const tagAnnoRect& rb = frame->Ranges()[0].Bounds();
  EXPECT_EQ(rb.left, 15);
  EXPECT_EQ(rb.top, 28);
  EXPECT_EQ(rb.right, 108);
  EXPECT_EQ(rb.bottom, 84);

  // The same transform again takes no second reference.
  ASSERT_EQ(frame->SetTransform(*transform), 0u);
  EXPECT_EQ(transform->RefCount(), 2u);

  // Another transform: the old one is given back.
  auto other = MakeAnnoRef<CAnnoTransform>();
  ASSERT_EQ(frame->SetTransform(*other), 0u);
  EXPECT_EQ(transform->RefCount(), 1u);
  EXPECT_EQ(other->RefCount(), 2u);
  EXPECT_EQ(frame->Bounds().right, 51);

  frame.Reset();  // the frame's destruction releases its reference
  EXPECT_EQ(other->RefCount(), 1u);
}

TEST(TextFrameTransform, AnUnmappableRectLeavesTheBoundsUnmappedAndFails) {
  auto transform = MakeAnnoRef<CAnnoTransform>(tagAnnoTransform{1e30f, 0, 0, 1, 0, 0});
  auto frame = MakeAnnoRef<CAnnoTextFrame>();
  frame->MutableRecord().rect = {1, 2, 3, 4};
  EXPECT_NE(frame->SetTransform(*transform), 0u);
  EXPECT_EQ(frame->Bounds().left, 1);
  EXPECT_EQ(frame->Bounds().right, 3);
  EXPECT_EQ(frame->Transform(), transform.Get());
}

TEST(TextFrame, AnAppendedRangeIsACopyOwnedByTheFrame) {
  auto frame = MakeAnnoRef<CAnnoTextFrame>();
  {
    CAnnoTextFrame other;
    CAnnoTextRange range(other);
    range.SetText(u"moved over");
    frame->AppendRange(range);
  }  // other and range are gone; the frame's copy points at the frame
  ASSERT_EQ(frame->Ranges().size(), 1u);
  EXPECT_EQ(&frame->Ranges()[0].Frame(), frame.Get());
  EXPECT_EQ(frame->Ranges()[0].Text(), u"moved over");
}

}  // namespace
