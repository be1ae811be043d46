// Tests of the text box object: its wire form against hand-written bytes and a round trip, the
// factory and received AddObj PDUs, hit tests through the frame, the comparison of edited frames,
// the frame's owner across replacement and destruction, and the text drawn through the device
// context (ink read back from the target) with received fonts that cannot be used.
#include "anno/doc/anno_obj_textbox.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>

#include "anno/doc/anno_obj_factory.h"
#include "engine/anno_buf.h"
#include "engine/anno_ref_ptr.h"
#include "tests/anno/doc/anno_obj_test_support.h"
#include "tests/anno/doc/anno_received_obj_support.h"
#include "tests/anno/doc/anno_stroke_canvas_fixture.h"
#include "tests/anno/text/text_fixtures.h"
#include "tests/anno/text/text_wire_bytes.h"
#include "tests/render/ink_test_support.h"

namespace {

using anno_test::Bytes;
using anno_test::Serialized;
using anno_test::StreamOf;
using anno_test::WireBytes;

constexpr uint32_t kId = 0x00040005;
constexpr uint32_t kRgbRed = 0x0000FF;  // 0x00BBGGRR

// A frame of one range in DejaVu Sans 12, red, over rect; the range's area is the frame's less
// the bottom margin.
CAnnoRefPtr<CAnnoTextFrame> FrameOf(const tagAnnoRect& rect, std::u16string text,
                                    float margin_bottom = 0, int32_t shape_text = 0) {
  auto frame = MakeAnnoRef<CAnnoTextFrame>();
  tagAnnoTextFrame& record = frame->MutableRecord();
  for (uint8_t& flag : record.text_flags) flag = 1;
  record.margin_bottom = margin_bottom;
  record.shape_text = shape_text;
  record.rect = rect;
  CAnnoTextRange range(*frame);
  range.MutableRecord().rect = {0, 0, rect.right - rect.left, rect.bottom - rect.top};
  range.SetText(text);
  tagAnnoFontDescriptor& font = range.MutableFont().MutableRecord();
  font.size = 12;
  font.field12 = kRgbRed;
  font.field16 = 1.0f;
  anno_test::SetName(font.face_name, u"DejaVu Sans");
  frame->AppendRange(range);
  return frame;
}

// A text box over rect as the text box tool hands it over: frame first, then the rectangle.
CAnnoRefPtr<CAnnoObjTextbox> TextboxOf(const tagAnnoRect& rect, CAnnoTextFrame* frame,
                                       CAnnoLineFormat* line = nullptr,
                                       CAnnoFillFormat* fill = nullptr) {
  return anno_test::Placed(MakeAnnoRef<CAnnoObjTextbox>(), rect, line, fill, frame);
}

CAnnoRefPtr<CAnnoObjTextbox> TextboxOf(const tagAnnoRect& rect,
                                       const CAnnoRefPtr<CAnnoTextFrame>& frame,
                                       CAnnoLineFormat* line = nullptr,
                                       CAnnoFillFormat* fill = nullptr) {
  return TextboxOf(rect, frame.Get(), line, fill);
}

// ---- Wire form --------------------------------------------------------------------------------

// A text box with the text "Hi" and nothing else: object section with the frame, shape section.
Bytes HiTextboxBytes() {
  return WireBytes()
      .Head(18, 18 + 183)  // object section, its frame included
      .U32(8)              // kind 8
      .U32(8)              // format mask: text frame only
      .U32(kId)
      .Head(54, 183)       // text frame
      .U8(1).U8(1).U8(1).U8(1)
      .F32(0).F32(0).F32(0).F32(0)
      .I32(0)              // flag word
      .I32(0)              // not centred in a shape
      .Rect(10, 20, 110, 60)
      .U32(1)              // one range
      .Head(33, 115)       // the range: fixed part, 2 units, paragraph 35, font 43
      .Rect(0, 0, 100, 40)
      .U16(0).U8(0).I32(0)
      .U32(2)
      .Units(u"Hi")
      .Head(35, 35)
      .Zeros(29)           // alignment, values, spacings, bullet flag
      .Head(43, 43)
      .U8(12).U32(kRgbRed).F32(1.0f).F32(0).U32(0).F32(0)
      .U32(0).U32(0).U32(0).U32(0)  // no names
      .Head(14, 14).U32(0).U32(0)   // ruler: no levels, no tab stops
      .Head(22, 22)                 // shape section
      .Rect(10, 20, 110, 60);
}

CAnnoRefPtr<CAnnoTextFrame> HiFrame() {
  auto frame = FrameOf({10, 20, 110, 60}, u"Hi");
  frame->RangeAt(0).MutableFont().MutableRecord().face_name[0] = 0;  // no names on the wire
  return frame;
}

TEST(TextboxObjSection, WritesTheObjectSectionWithItsFrameThenTheShapeSection) {
  auto box = TextboxOf({10, 20, 110, 60}, HiFrame().Get());
  box->SetObjId(kId);
  EXPECT_EQ(Serialized(*box), HiTextboxBytes());
}

TEST(TextboxObjSection, ReadsBackThroughTheFactoryAndWritesTheSameBytes) {
  CAnnoRefPtr<CAnnoObj> made = CreateAnnoObjByKind(8);
  auto* box = dynamic_cast<CAnnoObjTextbox*>(made.Get());
  ASSERT_NE(box, nullptr);
  const Bytes bytes = HiTextboxBytes();
  CAnnoBuf stream = StreamOf(bytes);
  ASSERT_EQ(box->Deserialize(stream), 0u);
  EXPECT_EQ(stream.Position(), bytes.size());
  EXPECT_EQ(Serialized(*box), bytes);

  const CAnnoTextFrame* frame = box->TextFrame();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->OwnerShape(), box);
  ASSERT_NE(frame->FirstTextRange(), nullptr);
  EXPECT_EQ(frame->FirstTextRange()->Text(), u"Hi");
  EXPECT_TRUE(RectsEqual(frame->Bounds(), {10, 20, 110, 60}));
  EXPECT_TRUE(RectsEqual(box->GetSelectionRect(), {10, 20, 110, 60}));
}

TEST(TextboxObjSection, RoundTripsWithTransformAndFormats) {
  auto sent = TextboxOf({0, 0, 50, 20}, FrameOf({0, 0, 50, 20}, u"moved"),
                        anno_test::MakeLine(2, 0xFF, 1).Get(), anno_test::MakeFill(0xFF00, 1).Get());
  sent->SetTransform(MakeAnnoRef<CAnnoTransform>(tagAnnoTransform{2, 0, 0, 2, 30, 40}).Get());
  sent->SetObjId(kId);
  const Bytes bytes = Serialized(*sent);

  auto read = MakeAnnoRef<CAnnoObjTextbox>();
  CAnnoBuf stream = StreamOf(bytes);
  ASSERT_EQ(read->Deserialize(stream), 0u);
  EXPECT_EQ(Serialized(*read), bytes);
  EXPECT_EQ(read->FormatMask(), 0xFu);
  EXPECT_TRUE(RectsEqual(read->TextFrame()->Bounds(), {30, 40, 130, 80}));
  EXPECT_TRUE(RectsEqual(read->GetSelectionRect(), sent->GetSelectionRect()));
}

TEST(TextboxObjFactory, KindEightMakesATextBoxThatHoldsTextAndHasNoEditingWidth) {
  CAnnoRefPtr<CAnnoObj> made = CreateAnnoObjByKind(static_cast<int32_t>(AnnoObjKind::kTextbox));
  auto* box = dynamic_cast<CAnnoObjTextbox*>(made.Get());
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->Kind(), AnnoObjKind::kTextbox);
  EXPECT_TRUE(box->CanHoldText());
  box->SetLineFormat(anno_test::MakeLine(5, 0, 1).Get());
  EXPECT_EQ(box->GetLineWidth(), 0.0f);
  EXPECT_TRUE(RectsEqual(box->ShapeRect().rect, {0, 0, 0, 0}));
}

class TextboxObjReceivedTest : public anno_test::ReceivedObjTest {};

TEST_F(TextboxObjReceivedTest, AReceivedAddObjOfKindEightCarriesTheTextBox) {
  auto sent = TextboxOf({10, 40, 120, 90}, FrameOf({10, 40, 120, 90}, u"from afar"));
  CAnnoRefPtr<CAnnoObj> received = ReceivedObject(SentAddObj(*sent));
  auto* box = dynamic_cast<CAnnoObjTextbox*>(received.Get());
  ASSERT_NE(box, nullptr);
  ASSERT_NE(box->TextFrame(), nullptr);
  EXPECT_EQ(box->TextFrame()->OwnerShape(), box);
  EXPECT_EQ(box->TextFrame()->FirstTextRange()->Text(), u"from afar");
  EXPECT_TRUE(box->HitTestPoint({60, 60}));
}

// ---- Hit tests --------------------------------------------------------------------------------

TEST(TextboxObjHitTest, OnlyTheFrameShownRectangleIsHit) {
  // The shape is larger than its frame: the hit rectangle covers the shape, the frame only part.
  auto box = TextboxOf({0, 0, 200, 100}, FrameOf({20, 10, 120, 60}, u"x"));
  auto bare = TextboxOf({0, 0, 200, 100}, nullptr);
  struct Case {
    const char* name;
    const CAnnoObjTextbox* box;
    tagAnnoPoint point;
    bool hit;
  };
  const Case cases[] = {
      {"inside the frame", box.Get(), {50, 30}, true},
      {"on the frame's corner", box.Get(), {120, 60}, true},
      {"in the hit rectangle, outside the frame", box.Get(), {180, 90}, false},
      {"outside the hit rectangle", box.Get(), {300, 300}, false},
      {"no frame, inside the shape", bare.Get(), {50, 30}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.box->HitTestPoint(c.point), c.hit) << c.name;
  }
}

TEST(TextboxObjHitTest, ARectangleHitsWhenOneOfItsCornersLiesInTheFrame) {
  auto box = TextboxOf({0, 0, 200, 100}, FrameOf({20, 10, 120, 60}, u"x"));
  auto bare = TextboxOf({0, 0, 200, 100}, nullptr);
  EXPECT_TRUE(box->HitTestRect({100, 50, 300, 300}));   // first corner in the frame
  EXPECT_TRUE(box->HitTestRect({300, 300, 30, 20}));    // second corner, corners reversed
  EXPECT_FALSE(box->HitTestRect({0, 0, 10, 5}));        // overlaps the shape, not the frame
  EXPECT_FALSE(box->HitTestRect({0, 0, 300, 300}));     // covers the frame, corners outside it
  EXPECT_FALSE(box->HitTestRect({500, 500, 600, 600}));  // the base test refuses it
  EXPECT_FALSE(bare->HitTestRect({10, 10, 20, 20}));
}

TEST(TextboxObjHitTest, TheLabelSitsAtTheSelectionRectanglesBottomLeft) {
  auto box = TextboxOf({10, 20, 110, 60}, FrameOf({10, 20, 110, 60}, u"x"));
  const tagAnnoPointF label = box->GetLabelPoint();
  EXPECT_EQ(label.x, 10.0f);
  EXPECT_EQ(label.y, 60.0f);
}

// ---- Frame comparison -------------------------------------------------------------------------

TEST(TextboxObjCompareFrames, TellsATextChangeFromAMove) {
  const auto base = [] { return FrameOf({10, 20, 110, 60}, u"same"); };
  struct Case {
    const char* name;
    void (*change)(CAnnoTextFrame&);
    uint8_t text_changed;
    uint8_t moved;
  };
  const Case cases[] = {
      {"a copy", [](CAnnoTextFrame&) {}, 0, 0},
      {"only the top-left moved",
       [](CAnnoTextFrame& f) { f.MutableRecord().rect = {15, 25, 115, 65}; }, 0, 1},
      {"only the width changed",
       [](CAnnoTextFrame& f) { f.MutableRecord().rect.right = 130; }, 1, 0},
      {"moved and wider", [](CAnnoTextFrame& f) { f.MutableRecord().rect = {0, 0, 120, 40}; }, 1,
       0},
      {"a margin", [](CAnnoTextFrame& f) { f.MutableRecord().margin_left = 1; }, 1, 0},
      {"the flag word", [](CAnnoTextFrame& f) { f.MutableRecord().frame_value = 1; }, 1, 0},
      {"the text", [](CAnnoTextFrame& f) { f.RangeAt(0).SetText(u"samE"); }, 1, 0},
      {"the range's rectangle",
       [](CAnnoTextFrame& f) { f.RangeAt(0).MutableRecord().rect.left = 3; }, 1, 0},
      {"the alignment",
       [](CAnnoTextFrame& f) { f.RangeAt(0).MutableParagraph().MutableRecord().alignment = 2; },
       1, 0},
      {"the font size",
       [](CAnnoTextFrame& f) { f.RangeAt(0).MutableFont().MutableRecord().size = 14; }, 1, 0},
      {"the face name's last unit",
       [](CAnnoTextFrame& f) { f.RangeAt(0).MutableFont().MutableRecord().face_name[62] = 'x'; },
       1, 0},
      {"a second range",
       [](CAnnoTextFrame& f) {
         const CAnnoTextRange copy = f.Ranges().front();
         f.AppendRange(copy);
       },
       1, 0},
  };
  for (const Case& c : cases) {
    auto before = base();
    auto after = base();
    c.change(*after);
    uint8_t text_changed = 9;
    uint8_t moved = 9;
    CAnnoObjTextbox::CompareFrames(before.Get(), *after, text_changed, moved);
    EXPECT_EQ(text_changed, c.text_changed) << c.name;
    EXPECT_EQ(moved, c.moved) << c.name;
  }
}

TEST(TextboxObjCompareFrames, WithoutAnOldFrameOnlyAFrameWithTextIsAChange) {
  uint8_t text_changed = 9;
  uint8_t moved = 9;
  CAnnoTextFrame empty;  // kind field 0
  CAnnoObjTextbox::CompareFrames(nullptr, empty, text_changed, moved);
  EXPECT_EQ(text_changed, 0);
  EXPECT_EQ(moved, 0);
  auto typed = FrameOf({0, 0, 10, 10}, u"a");
  CAnnoObjTextbox::CompareFrames(nullptr, *typed, text_changed, moved);
  EXPECT_EQ(text_changed, 1);
  EXPECT_EQ(moved, 0);
}

// ---- The frame's owner ------------------------------------------------------------------------

TEST(TextboxObjFrameOwner, AFrameKeptElsewhereForgetsAShapeThatLetItGoOrWent) {
  auto first = FrameOf({0, 0, 10, 10}, u"a");
  auto second = FrameOf({0, 0, 10, 10}, u"b");
  {
    auto box = TextboxOf({0, 0, 10, 10}, first.Get());
    EXPECT_EQ(first->OwnerShape(), box.Get());
    box->CmdHandler().ReplaceTextFrame(second.Get());  // an edit keeps the old frame for undo
    EXPECT_EQ(first->OwnerShape(), nullptr);
    EXPECT_EQ(second->OwnerShape(), box.Get());
  }
  // The box is gone; the frame still held here must not point at it.
  EXPECT_EQ(second->OwnerShape(), nullptr);

  // Reading a new frame over the old one lets the old one go as well.
  auto sent = TextboxOf({0, 0, 10, 10}, FrameOf({0, 0, 10, 10}, u"c"));
  auto read = TextboxOf({0, 0, 10, 10}, first.Get());
  CAnnoBuf stream = StreamOf(Serialized(*sent));
  ASSERT_EQ(read->Deserialize(stream), 0u);
  EXPECT_EQ(first->OwnerShape(), nullptr);
  EXPECT_EQ(read->TextFrame()->OwnerShape(), read.Get());
}

// ---- Drawing ----------------------------------------------------------------------------------

class TextboxObjDrawTest : public anno_test::BitmapCanvasTest<160, 80> {
 protected:
  void Wipe() {
    const uint32_t rgb = 0;
    ASSERT_EQ(dc_.ClearAndInvalidate(&rgb, 0), 0u);
    dc_.ResetDirtyRect();
  }
  anno_test::Ink InkOfTarget() { return anno_test::InkIn(*dc_.Target()->RetainBitmapContext()); }
};

TEST_F(TextboxObjDrawTest, TheTextInksOnlyItsMeasuredRectangleInTheRangesColour) {
  auto box = TextboxOf({10, 10, 150, 70}, FrameOf({10, 10, 150, 70}, u"Hello there"));
  Wipe();
  ASSERT_EQ(box->Draw(&dc_), 0u);
  const anno_test::Ink ink = InkOfTarget();
  ASSERT_GT(ink.count, 40);

  const tagAnnoRect measured = box->TextFrame()->GetTextRect(&dc_);
  ASSERT_GT(measured.right, measured.left);
  ASSERT_GT(measured.bottom, measured.top);
  EXPECT_EQ(measured.left, 10);
  EXPECT_EQ(measured.top, 10);
  // One pixel of anti-aliasing either side of the measured box.
  EXPECT_GE(ink.left, measured.left - 1);
  EXPECT_LE(ink.right, measured.right + 1);
  EXPECT_GE(ink.top, measured.top - 1);
  EXPECT_LE(ink.bottom, measured.bottom + 1);
  // Red, as the range's font says (memory bytes blue, green, red, alpha).
  const auto darkest = At(ink.left, ink.top);
  EXPECT_LE(darkest[0], darkest[2]);
  // What was drawn is dirty, and the redraw rectangle covers it.
  const tagAnnoRect& dirty = dc_.DirtyRect();
  EXPECT_LE(dirty.left, ink.left);
  EXPECT_GE(dirty.right, ink.right);
  const tagAnnoRect redraw = box->GetRedrawRect(&dc_);
  EXPECT_LE(redraw.left, measured.left);
  EXPECT_GE(redraw.bottom, measured.bottom);
}

TEST_F(TextboxObjDrawTest, TextBeingEditedIsLeftToTheEditor) {
  auto frame = FrameOf({10, 10, 150, 70}, u"Hello");
  frame->SetMarked(true);
  auto box = TextboxOf({10, 10, 150, 70}, frame.Get());
  Wipe();
  EXPECT_EQ(box->Draw(&dc_), 0u);
  EXPECT_EQ(InkOfTarget().count, 0);
  EXPECT_TRUE(RectsEqual(frame->GetTextRect(&dc_), {0, 0, 0, 0}));
}

TEST_F(TextboxObjDrawTest, TheFrameRectangleIsDrawnWhenBothFormatsExist) {
  auto line = anno_test::MakeLine(2, kRgbRed, 1);
  line->MutableRecord().color_line.dash_style = 0;
  auto box = TextboxOf({10, 10, 150, 70}, FrameOf({10, 10, 150, 70}, u""), line.Get(),
                       MakeAnnoRef<CAnnoFillFormat>().Get());  // a fill of kind 0
  Wipe();
  EXPECT_EQ(box->Draw(&dc_), 0u);
  EXPECT_TRUE(Painted(10, 40));   // the left edge
  EXPECT_FALSE(Painted(80, 40));  // no fill, no text
}

// Received frames whose font data cannot be used: the text is not handed to the text system,
// the reason is logged, nothing is inked and no text rectangle is measured.
TEST_F(TextboxObjDrawTest, AReceivedFontThatCannotBeUsedIsRefusedBeforeUse) {
  struct Case {
    const char* name;
    void (*bend)(tagAnnoFontDescriptor&);
    const char* logged;
  };
  const Case cases[] = {
      {"size 0", [](tagAnnoFontDescriptor& f) { f.size = 0; }, "size 0"},
      {"alpha not a number",
       [](tagAnnoFontDescriptor& f) { f.field16 = std::numeric_limits<float>::quiet_NaN(); },
       "not finite"},
      {"infinite weight",
       [](tagAnnoFontDescriptor& f) { f.field20 = std::numeric_limits<float>::infinity(); },
       "not finite"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    logs().clear();
    auto sent = TextboxOf({10, 10, 150, 70}, FrameOf({10, 10, 150, 70}, u"Hello"));
    c.bend(sent->TextFrame()->RangeAt(0).MutableFont().MutableRecord());
    auto box = MakeAnnoRef<CAnnoObjTextbox>();
    CAnnoBuf stream = StreamOf(Serialized(*sent));
    ASSERT_EQ(box->Deserialize(stream), 0u);  // the text box itself is kept
    Wipe();
    EXPECT_EQ(box->Draw(&dc_), 1u);
    EXPECT_EQ(InkOfTarget().count, 0);
    EXPECT_TRUE(logs().contains(c.logged));
    EXPECT_TRUE(RectsEqual(box->TextFrame()->GetTextRect(&dc_), {0, 0, 0, 0}));
  }
}

TEST_F(TextboxObjDrawTest, AReceivedFrameWithTextFlagsButNoRangeDrawsNothing) {
  auto sent = TextboxOf({10, 10, 150, 70}, FrameOf({10, 10, 150, 70}, u"Hello"));
  sent->TextFrame()->ClearRanges();
  auto box = MakeAnnoRef<CAnnoObjTextbox>();
  CAnnoBuf stream = StreamOf(Serialized(*sent));
  ASSERT_EQ(box->Deserialize(stream), 0u);
  ASSERT_TRUE(box->TextFrame()->CarriesText());
  Wipe();
  EXPECT_EQ(box->Draw(&dc_), 0u);
  EXPECT_EQ(InkOfTarget().count, 0);
  EXPECT_TRUE(RectsEqual(box->TextFrame()->GetTextRect(&dc_), {0, 0, 0, 0}));
}

TEST_F(TextboxObjDrawTest, AFamilyThePlatformLacksFallsBackAndStillDraws) {
  auto frame = FrameOf({10, 10, 150, 70}, u"Hello");
  anno_test::SetName(frame->RangeAt(0).MutableFont().MutableRecord().face_name, u"No Such Face");
  auto box = TextboxOf({10, 10, 150, 70}, frame.Get());
  Wipe();
  EXPECT_EQ(box->Draw(&dc_), 0u);
  EXPECT_GT(InkOfTarget().count, 20);
}

}  // namespace
