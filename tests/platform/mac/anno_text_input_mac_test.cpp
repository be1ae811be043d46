// The inline editor as the tools drive it: opening over the canvas view in tool, shape and
// re-editing modes, ending with and without an edit open, discarding an edit for a new one, Esc,
// the 2000-unit cap for typing and pasting, the three-item context menu, and received frames
// whose font and text bytes are not fit for the text system.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "anno/text/anno_text_frame.h"
#include "anno/text/anno_text_input.h"
#include "engine/anno_buf.h"
#include "engine/anno_ref_ptr.h"
#include "platform/mac/anno_text_input_mac.h"
#include "port/test/input_injection.h"
#include "port/ui/input_injection.h"
#include "port/ui/key_codes.h"
#include "port/ui/pasteboard.h"
#include "tests/platform/mac/text_input_fixtures.h"

namespace {

using anno_text_input_test::DisposingObserver;
using anno_text_input_test::EditorTest;
using anno_text_input_test::ToolFormat;
using port::gfx::Rect;

// The class body is empty: canvas_, window_, input_, format_, observer_ and the helpers BeginAt,
// Where and Editor are inherited, and the subclass gives these cases a suite name of their own.
class TextInputMacTest : public EditorTest {};

TEST_F(TextInputMacTest, AClickPointOpensAToolEditorInTheCanvasView) {
  ASSERT_EQ(BeginAt(100, 80), 0u);
  // Editor() is a pointer that is null while no edit is open, so it is asserted before it is
  // dereferenced.
  ASSERT_NE(Editor(), nullptr);
  EXPECT_FALSE(Editor()->shape_editing_mode());
  EXPECT_EQ(Editor()->superview(), canvas_.get());
  EXPECT_EQ(window_->first_responder(), Editor());
  // Just x is compared with the click, because the box is centred vertically on it and its top
  // therefore depends on the line height.
  EXPECT_EQ(Editor()->frame().x, 100);
}

TEST_F(TextInputMacTest, AShapeRectangleOpensACentredShapeEditor) {
  // The rectangle is left, top, right, bottom, followed by the scale and the offset. An offset of
  // 50 is given so that applying it by mistake would move x from 100 to 150.
  const tagAnnoWindow where = Where({100, 100, 400, 300}, 1, {50, 50});
  ASSERT_EQ(input_->BeginEditing(&where, &format_, 0), 0u);
  ASSERT_NE(Editor(), nullptr);
  EXPECT_TRUE(Editor()->shape_editing_mode());
  EXPECT_EQ(Editor()->alignment(), port::text::TextAlignment::kCenter);
  // The shape's own offset is not applied: the shape rectangle is where the editor goes.
  EXPECT_EQ(Editor()->frame().x, 100);
  // The middle of the shape is (100 + 300) / 2 = 200. The tolerance of 1 is needed because the
  // initial frame is cut to whole points, which can shift its centre by a fraction.
  EXPECT_NEAR(Editor()->frame().y + Editor()->frame().height / 2, 200, 1);
}

TEST_F(TextInputMacTest, NullArgumentsAndAMissingCanvasViewOpenNothing) {
  const tagAnnoWindow where = Where({1, 1, 1, 1});
  EXPECT_EQ(input_->BeginEditing(nullptr, &format_, 0), 1u);
  EXPECT_EQ(input_->BeginEditing(&where, nullptr, 0), 1u);
  // The copy differs from the usable description in its native window alone, so the 1 below can be
  // put down to the absent canvas view.
  tagAnnoWindow nowhere = where;
  nowhere.native_window = nullptr;
  EXPECT_EQ(input_->BeginEditing(&nowhere, &format_, 0), 1u);
  EXPECT_EQ(Editor(), nullptr);
  const CAnnoRefPtr<CAnnoTextFrame> frame = MakeAnnoRef<CAnnoTextFrame>();
  // The transform is null and the frame has no ranges. The null second argument is not what brings
  // the 1, since the calls that succeed further down pass null there too.
  EXPECT_EQ(input_->BeginEditingTextFrame(&where, nullptr, frame.Get(), nullptr, 0), 1u);
  EXPECT_TRUE(observer_.texts.empty());
}

TEST_F(TextInputMacTest, EndingWithNothingOpenAnswersOneAndReportsNothing) {
  // The answer is 1 for an adapter that has a controller but no open edit; without a controller
  // the same call answers 0.
  EXPECT_EQ(input_->EndEditing(), 1u);
  EXPECT_TRUE(observer_.texts.empty());
}

TEST_F(TextInputMacTest, ASecondBeginDiscardsTheFirstEditUnreported) {
  ASSERT_EQ(BeginAt(100, 80), 0u);
  // The text arrives as injected keys and not through insert_text, so it depends on the editor
  // being the window's first responder.
  ASSERT_EQ(port::test::type_text("first"), 0);
  ASSERT_EQ(BeginAt(300, 200), 0u);
  EXPECT_TRUE(observer_.texts.empty());
  // One subview means that the first editor was taken off the canvas and not merely covered. The
  // assertion also guards the index on the next line.
  ASSERT_EQ(canvas_->subviews().size(), 1u);
  EXPECT_EQ(canvas_->subviews()[0].get(), Editor());
  // A length of 0 shows that "first" did not carry over into the new editor.
  EXPECT_EQ(input_->GetTextLength(), 0u);
}

TEST_F(TextInputMacTest, EscEndsTheEditAndReportsItOnce) {
  ASSERT_EQ(BeginAt(100, 80), 0u);
  ASSERT_EQ(port::test::type_text("Hi there"), 0);
  EXPECT_EQ(input_->GetTextLength(), 8u);
  // The press ends the edit (the release then finds no editor to go to).
  ASSERT_EQ(port::ui::inject_key(true, port::ui::kVirtualKeyEscape, "\x1b"), 0);
  // The report has already arrived when the key injection returns, so the test needs no waiting or
  // event loop.
  ASSERT_EQ(observer_.texts.size(), 1u);
  EXPECT_EQ(observer_.texts[0], u"Hi there");
  EXPECT_TRUE(canvas_->subviews().empty());
  EXPECT_EQ(input_->GetTextLength(), 0u);
  // Esc has already closed the edit, so ending it again answers 1, and the unchanged count below
  // shows that the same text is not reported twice.
  EXPECT_EQ(input_->EndEditing(), 1u);
  EXPECT_EQ(observer_.texts.size(), 1u);
  // The frame stays alive for an observer that took a reference.
  ASSERT_NE(observer_.kept.Get(), nullptr);
  EXPECT_TRUE(observer_.kept->CarriesText());
}

TEST_F(TextInputMacTest, TheObserverMayDisposeOfTheInputWhenEscEndsTheEdit) {
  // The observer is given input_ itself and empties it from inside the callback. The adapter is
  // thus destroyed while its own Esc handling is still on the call stack, and nothing on the way
  // back may touch it.
  DisposingObserver disposing(input_);
  input_->SetObserver(&disposing);
  ASSERT_EQ(BeginAt(100, 80), 0u);
  ASSERT_EQ(port::test::type_text("bye"), 0);
  // The injection must still return 0, which means that the key press unwound normally through the
  // destroyed adapter.
  ASSERT_EQ(port::ui::inject_key(true, port::ui::kVirtualKeyEscape, "\x1b"), 0);
  // Without this check the test could pass with an observer that never disposed of anything.
  EXPECT_EQ(input_, nullptr);
  EXPECT_EQ(disposing.text, u"bye");
  EXPECT_TRUE(canvas_->subviews().empty());
}

TEST_F(TextInputMacTest, TextLengthIsZeroAfterEndEditing) {
  ASSERT_EQ(BeginAt(100, 80), 0u);
  ASSERT_EQ(port::test::type_text("abc"), 0);
  EXPECT_EQ(input_->GetTextLength(), 3u);
  // With an edit open the call answers 0, and the observer has the text before it returns.
  EXPECT_EQ(input_->EndEditing(), 0u);
  EXPECT_EQ(input_->GetTextLength(), 0u);
  ASSERT_EQ(observer_.texts.size(), 1u);
  EXPECT_EQ(observer_.texts[0], u"abc");
}

TEST_F(TextInputMacTest, TypingStopsAtTwoThousandUnits) {
  ASSERT_EQ(BeginAt(10, 10), 0u);
  // insert_text returns whether it took the text, and it obeys the same cap. 1999 units leave room
  // for exactly one more.
  ASSERT_TRUE(Editor()->insert_text(std::u16string(1999, u'a')));
  ASSERT_EQ(port::test::type_text("b"), 0);
  EXPECT_EQ(input_->GetTextLength(), 2000u);  // 2000 is accepted
  // The injection answers 0 although the editor refuses the character: the result tells of the
  // key's delivery, not of a change to the text.
  ASSERT_EQ(port::test::type_text("c"), 0);
  EXPECT_EQ(input_->GetTextLength(), 2000u);  // 2001 is not
  // Replacing a selection by as many units is no growth.
  Editor()->set_selected_range({0, 1});
  ASSERT_EQ(port::test::type_text("d"), 0);
  // The length alone would prove nothing, since an ignored key also leaves 2000. The first unit
  // must have turned from 'a' into 'd': 2000 - 1 + 1 = 2000.
  EXPECT_EQ(Editor()->string()[0], u'd');
  EXPECT_EQ(input_->GetTextLength(), 2000u);
}

TEST_F(TextInputMacTest, PastingPastTwoThousandUnitsIsRefusedWhole) {
  ASSERT_EQ(BeginAt(10, 10), 0u);
  // 1998 units leave room for two, so the three-unit clip is one too long and the two-unit clip
  // fits exactly.
  ASSERT_TRUE(Editor()->insert_text(std::u16string(1998, u'a')));
  port::ui::Pasteboard& pasteboard = port::ui::Pasteboard::general();
  pasteboard.clear_contents();
  // This has to succeed, or the paste would find nothing and the unchanged length would look like
  // a refusal.
  ASSERT_TRUE(pasteboard.set_string("xyz", port::ui::kStringPboardType));
  ASSERT_EQ(port::test::press_key(9, "v", port::ui::kEventModifierFlagCommand), 0);
  // 1998 + 3 = 2001 is over the cap. The paste is not trimmed to "xy" to fill the gap; nothing of
  // it goes in.
  EXPECT_EQ(input_->GetTextLength(), 1998u);
  pasteboard.clear_contents();
  ASSERT_TRUE(pasteboard.set_string("xy", port::ui::kStringPboardType));
  ASSERT_EQ(port::test::press_key(9, "v", port::ui::kEventModifierFlagCommand), 0);
  // 1998 + 2 = 2000 is accepted, which also shows that the refusal before it came from the length
  // and not from the paste command.
  EXPECT_EQ(input_->GetTextLength(), 2000u);
}

TEST_F(TextInputMacTest, AReceivedTextBeyondTheCapCanBeShortenedButNotLengthened) {
  const CAnnoRefPtr<CAnnoTextFrame> frame = MakeAnnoRef<CAnnoTextFrame>();
  frame->MutableRecord().rect = {10, 10, 300, 100};
  CAnnoTextRange range(*frame);
  // The text is set on the range directly, so the editor's cap does not apply to it; 2500 units
  // stand for a text made elsewhere.
  range.SetText(std::u16string(2500, u'z'));
  range.MutableFont() = ToolFormat().font.descriptor;
  frame->AppendRange(range);
  CAnnoRefPtr<CAnnoTransform> identity = MakeAnnoRef<CAnnoTransform>();
  frame->SetTransform(*identity);
  // The window rectangle is empty because the frame's own rectangle says where the text is.
  const tagAnnoWindow where = Where({0, 0, 0, 0});
  ASSERT_EQ(input_->BeginEditingTextFrame(&where, nullptr, frame.Get(), &kAnnoIdentityTransform, 0),
            0u);
  // Opening must not cut the text to 2000, or merely looking at a long annotation would lose its
  // end.
  EXPECT_EQ(input_->GetTextLength(), 2500u);
  ASSERT_EQ(port::test::type_text("y"), 0);
  EXPECT_EQ(input_->GetTextLength(), 2500u);
  ASSERT_EQ(port::test::press_key(port::ui::kVirtualKeyDelete), 0);
  // 2499 is still above the cap. The rule is therefore about growth: a change that shortens the
  // text passes even when the result is too long.
  EXPECT_EQ(input_->GetTextLength(), 2499u);
}

TEST_F(TextInputMacTest, TheContextMenuShowsAtMostThreeItems) {
  ASSERT_EQ(BeginAt(100, 80), 0u);
  ASSERT_EQ(port::test::type_text("abc"), 0);
  // The frame is in canvas coordinates. A point 20 right and 15 down from its corner lies past the
  // 10-point border band, so the click lands on the text and not on a handle.
  const Rect frame = Editor()->frame();
  ASSERT_EQ(port::test::click(OnScreen({frame.x + 20, frame.y + 15}), port::ui::MouseButton::kRight),
            0);
  ASSERT_EQ(Editor()->shown_menu().size(), 3u);
  // The size assertion above guards this index; "Paste" is the last of the three.
  EXPECT_EQ(Editor()->shown_menu()[2].title, "Paste");
}

TEST_F(TextInputMacTest, ReEditingAFreeTextBoxOpensOverTheFrameBounds) {
  const CAnnoRefPtr<CAnnoTextFrame> frame = MakeAnnoRef<CAnnoTextFrame>();
  // Left, top, right, bottom in page points: a box 200 wide and 60 high.
  frame->MutableRecord().rect = {40, 30, 240, 90};
  CAnnoTextRange range(*frame);
  range.SetText(u"old text");
  range.MutableFont() = ToolFormat().font.descriptor;
  range.MutableParagraph().MutableRecord().alignment = kAnnoTextAlignRight;
  frame->AppendRange(range);
  CAnnoRefPtr<CAnnoTransform> identity = MakeAnnoRef<CAnnoTransform>();
  frame->SetTransform(*identity);
  const tagAnnoWindow where = Where({0, 0, 0, 0}, 2, {10, 20});
  ASSERT_EQ(input_->BeginEditingTextFrame(&where, nullptr, frame.Get(), &kAnnoIdentityTransform, 0),
            0u);
  ASSERT_NE(Editor(), nullptr);
  EXPECT_FALSE(Editor()->shape_editing_mode());
  // Page points are scaled first and the offset is added afterwards: 40 * 2 + 10 = 90, and 30 * 2
  // + 20 = 80 for the top.
  EXPECT_EQ(Editor()->frame().x, 40 * 2 + 10);
  EXPECT_EQ(Editor()->frame().y, 30 * 2 + 20);
  EXPECT_EQ(Editor()->frame().width, 200 * 2);
  EXPECT_EQ(Editor()->string(), u"old text");
  EXPECT_EQ(Editor()->alignment(), port::text::TextAlignment::kRight);
  // The minimal resize size is one line of the font, both ways.
  EXPECT_EQ(Editor()->minimal_text_frame_size_when_resizing().width,
            Editor()->minimal_text_frame_size_when_resizing().height);
  EXPECT_EQ(input_->EndEditing(), 0u);
  ASSERT_EQ(observer_.texts.size(), 1u);
  EXPECT_EQ(observer_.texts[0], u"old text");
  // Converting back undoes both steps in reverse order, (90 - 10) / 2 = 40 and (80 - 20) / 2 = 30,
  // so opening and closing an edit without changes does not make the text drift.
  EXPECT_EQ(observer_.kept->Record().rect.left, 40);
  EXPECT_EQ(observer_.kept->Record().rect.top, 30);
}

TEST_F(TextInputMacTest, ReEditingAShapesTextStaysCentredOnTheFrameBounds) {
  const CAnnoRefPtr<CAnnoTextFrame> frame = MakeAnnoRef<CAnnoTextFrame>();
  // This box is 200 wide and 100 high with its middle at y = 150, the numbers that the checks
  // below rest on.
  frame->MutableRecord().rect = {100, 100, 300, 200};
  CAnnoTextRange range(*frame);
  range.SetText(u"label");
  range.MutableFont() = ToolFormat().font.descriptor;
  range.MutableParagraph().MutableRecord().alignment = kAnnoTextAlignCenter;
  frame->AppendRange(range);
  CAnnoRefPtr<CAnnoTransform> identity = MakeAnnoRef<CAnnoTransform>();
  frame->SetTransform(*identity);
  // The window's rectangle names the shape; the editor takes the frame's bounds.
  const tagAnnoWindow where = Where({0, 0, 50, 50});
  ASSERT_EQ(input_->BeginEditingTextFrame(&where, nullptr, frame.Get(), &kAnnoIdentityTransform, 0),
            0u);
  ASSERT_NE(Editor(), nullptr);
  EXPECT_TRUE(Editor()->shape_editing_mode());
  EXPECT_EQ(Editor()->frame().x, 100);
  EXPECT_EQ(Editor()->frame().width, 200);
  // The width is taken over from the frame but the height shrinks to the single line, so the box
  // has to be centred again around 150.
  EXPECT_LT(Editor()->frame().height, 100);
  EXPECT_NEAR(Editor()->frame().y + Editor()->frame().height / 2, 150, 0.5);
  EXPECT_EQ(input_->EndEditing(), 0u);
  // The test never sets this mark on the source frame; it is written when the shape editor's
  // contents are converted.
  EXPECT_EQ(observer_.kept->Record().shape_text, 1);
}

TEST_F(TextInputMacTest, AnAdapterWithoutControllerAnswersZeroAndDoesNothing) {
  // With a null controller there is nothing to forward to, and each call has to cope with that
  // itself.
  CAnnoTextInputMac bare(nullptr);
  const tagAnnoWindow where = Where({1, 1, 1, 1});
  EXPECT_EQ(bare.BeginEditing(&where, &format_, 0), 0u);
  // The 0 differs from the 1 that an adapter with a controller gives when no edit is open, so
  // callers cannot read 0 as proof that an edit was closed.
  EXPECT_EQ(bare.EndEditing(), 0u);
  EXPECT_EQ(bare.GetTextLength(), 0u);
  EXPECT_EQ(bare.ApplyToolFormat(&format_), 0u);
  EXPECT_TRUE(canvas_->subviews().empty());
}

TEST_F(TextInputMacTest, DeletingTheInputWhileEditingReportsNothing) {
  ASSERT_EQ(BeginAt(100, 80), 0u);
  ASSERT_EQ(port::test::type_text("gone"), 0);
  // Destroying the adapter discards the open edit: the editor leaves the canvas and "gone" reaches
  // nobody. To keep the text, EndEditing or Esc must come first.
  input_.reset();
  EXPECT_TRUE(observer_.texts.empty());
  EXPECT_TRUE(canvas_->subviews().empty());
}

// A frame as it may arrive from a peer: font fields the text system cannot take (size 0, a
// weight and an alpha that are no numbers, a face name and a text with unpaired surrogates).
// The editor opens on it with sane values instead, and writes them back.
TEST_F(TextInputMacTest, AReceivedFrameWithUnfitFontBytesIsEditedWithSaneValues) {
  const CAnnoRefPtr<CAnnoTextFrame> sent = MakeAnnoRef<CAnnoTextFrame>();
  sent->MutableRecord().rect = {10, 10, 200, 60};
  sent->MutableRecord().text_flags[0] = 1;
  CAnnoTextRange range(*sent);
  // 0xD800 is the first half of a surrogate pair and 'k' is no second half. The closing 0 ends the
  // text.
  const char16_t text[] = {u'o', 0xD800, u'k', 0};
  range.SetText(text);
  tagAnnoFontDescriptor& font = range.MutableFont().MutableRecord();
  font.size = 0;
  font.field16 = std::nanf("");
  font.field20 = std::nanf("");
  // Here a second half stands first, with nothing before it that it could belong to.
  font.face_name[0] = 0xDC00;
  font.face_name[1] = u'Q';
  sent->AppendRange(range);
  CAnnoBuf bytes;
  ASSERT_EQ(sent->Serialize(bytes), 0u);
  // Writing leaves the position behind the last byte, so the buffer is rewound before it is read.
  bytes.SetPosition(0);
  const CAnnoRefPtr<CAnnoTextFrame> received = MakeAnnoRef<CAnnoTextFrame>();
  ASSERT_EQ(received->Deserialize(bytes), 0u);
  // The unfit values must survive the trip through the bytes. If Deserialize had already replaced
  // them, the checks below would say nothing about the editor.
  ASSERT_TRUE(std::isnan(received->Ranges()[0].Font().Weight()));

  const tagAnnoWindow where = Where({0, 0, 0, 0});
  ASSERT_EQ(input_->BeginEditingTextFrame(&where, nullptr, received.Get(), &kAnnoIdentityTransform,
                                          0),
            0u);
  ASSERT_NE(Editor(), nullptr);
  // The lone half is replaced one for one by U+FFFD, so the text keeps its three units and the
  // letters around it stay in place.
  EXPECT_EQ(Editor()->string(), u"o\uFFFDk");
  EXPECT_GT(Editor()->font().point_size(), 0);
  EXPECT_EQ(input_->EndEditing(), 0u);
  ASSERT_NE(observer_.kept.Get(), nullptr);
  const tagAnnoFontDescriptor& written = observer_.kept->Ranges()[0].Font().Record();
  EXPECT_GT(written.size, 0);
  // NaN equals nothing, itself included, so these two equalities also prove that no NaN was
  // written back.
  EXPECT_EQ(written.field20, 0.0f);
  EXPECT_EQ(written.field16, 1.0f);
  EXPECT_TRUE(logs().contains("not finite"));
}

}  // namespace
