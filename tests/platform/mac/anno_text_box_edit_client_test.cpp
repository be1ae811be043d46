// The in-canvas text box's input client on the window server: typed keys, the editing keys as the
// box's key codes, input-method compositions that reach the box only when committed, Control
// shortcuts with and without a box, and the input method's questions answered from the box.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "anno/text/anno_text_box_impl.h"
#include "platform/mac/anno_text_box_edit_client.h"
#include "port/test/input_injection.h"
#include "port/test/port_test.h"
#include "port/ui/input_injection.h"
#include "port/ui/key_codes.h"
#include "port/ui/window.h"

namespace {

using port::ui::kEventModifierFlagControl;
using port::ui::kEventModifierFlagShift;
using port::ui::kInputDelivered;
using port::ui::kNotFound;
using port::ui::TextRange;

// One call the box received: OnKeyChar(key) ("char") or OnKeyDown(key, flags) ("down").
struct KeyCall {
  const char* kind;
  uint32_t key;
  uint32_t flags;
  // The kinds are compared as strings because == on two const char pointers would compare
  // addresses.
  friend bool operator==(const KeyCall& a, const KeyCall& b) {
    return std::string(a.kind) == b.kind && a.key == b.key && a.flags == b.flags;
  }
  friend std::ostream& operator<<(std::ostream& out, const KeyCall& call) {
    return out << call.kind << "(" << call.key << ", " << call.flags << ")";
  }
};

// OnKeyChar takes no flags, so 0 stands in and keeps the records comparable.
KeyCall Char(uint32_t key) { return {"char", key, 0}; }
// Flags 1 marks a press, the usual case; the release of key 16 is written with flags 0.
KeyCall Down(uint32_t key, uint32_t flags = 1) { return {"down", key, flags}; }

// A box without object that records its key calls before doing what they do.
class RecordingBox final : public CAnnoTextBoxImpl {
 public:
  RecordingBox() : CAnnoTextBoxImpl(nullptr) {}
  // Recording first and then running the real handler lets a test check both the call and its
  // effect on text, caret and selection. The box's own result is passed back to the client
  // unchanged.
  uint32_t OnKeyChar(uint32_t key) override {
    calls.push_back(Char(key));
    return CAnnoTextBoxImpl::OnKeyChar(key);
  }
  uint32_t OnKeyDown(uint32_t key, uint32_t flags) override {
    calls.push_back(Down(key, flags));
    return CAnnoTextBoxImpl::OnKeyDown(key, flags);
  }

  // Joins the runs, so a test sees the whole text however the box divides it.
  std::wstring Text() const {
    std::wstring text;
    for (const CAnnoTextRun& run : GetRuns()) text += run.text;
    return text;
  }
  // What drawing hands back: every character 10 points wide, in lines of three, 12 apart.
  void LayOut() {
    std::vector<tagAnnoRectF> rects;
    // Column and row come from integer arithmetic on the index. Character 4 has 4 % 3 = 1 and 4 /
    // 3 = 1, so its rectangle starts at left 10, top 12. The rectangles are not updated when the
    // text changes later.
    for (uint32_t i = 0; i < TextLength(); ++i) {
      const float left = 10.0f * (i % 3), top = 12.0f * (i / 3);
      rects.push_back({left, top, left + 10, top + 10});
    }
    SetCharRects(std::move(rects));
  }
  // Start and length begin at zero, and a box with nothing selected compares equal to {0, 0}.
  std::pair<uint32_t, int32_t> Selection() const {
    uint32_t start = 0;
    int32_t length = 0;
    GetSelection(start, length);
    return {start, length};
  }

  std::vector<KeyCall> calls;
};

class TextBoxEditClientTest : public port::test::PortTest {
 protected:
  // Injected keys go through the window server, so the client has to be the first responder of the
  // key window before a test types. No box is set here: tests that need one call Edit, and the
  // others check the client without one.
  void SetUp() override {
    PortTest::SetUp();
    window_ = port::ui::Window::create({100, 100, 400, 300});
    ASSERT_NE(window_, nullptr);
    client_ = TextBoxEditClient::Create({0, 0, 400, 300});
    ASSERT_NE(client_, nullptr);
    ASSERT_TRUE(window_->set_content_view(client_));
    // The style comes before the request for key status, since AppKit by default refuses that
    // status to a window without a title bar.
    window_->set_style_mask(port::ui::kWindowStyleMaskTitled);
    window_->make_key_and_order_front();
    ASSERT_TRUE(window_->make_first_responder(client_.get()));
  }
  void TearDown() override {
    // The client was given a plain pointer while the fixture owns the box, so the link is cut
    // before the window closes and the box is destroyed.
    client_->SetTextBox(nullptr);
    window_->close();
    window_.reset();
    PortTest::TearDown();
  }

  // A box holding `text`, laid out, with the caret at `caret`, handed to the client.
  RecordingBox& Edit(const std::wstring& text, uint32_t caret) {
    // Replaces the box of an earlier call, so a reference returned before is no longer valid after
    // this line.
    box_ = std::make_unique<RecordingBox>();
    // Empty text adds no run, so the box starts without runs.
    if (!text.empty()) box_->AppendRun(AnnoNewTextRun(text));
    // Up and down arrows and hit tests work from character rectangles, which drawing would
    // otherwise supply.
    box_->LayOut();
    box_->SetCaret(caret);
    client_->SetTextBox(box_.get());
    return *box_;
  }

  std::shared_ptr<port::ui::Window> window_;
  std::shared_ptr<TextBoxEditClient> client_;
  std::unique_ptr<RecordingBox> box_;
};

// ---- Keys --------------------------------------------------------------------------------------

TEST_F(TextBoxEditClientTest, TypedTextReachesTheBoxOneCharacterAtATime) {
  RecordingBox& box = Edit(L"", 0);
  ASSERT_EQ(port::test::type_text("Hi!"), kInputDelivered);
  // The capital and the exclamation mark arrive as finished characters, with no key-down call for
  // Shift before them.
  EXPECT_EQ(box.calls, (std::vector<KeyCall>{Char('H'), Char('i'), Char('!')}));
  EXPECT_EQ(box.Text(), L"Hi!");
}

// One key press and the state it must leave behind. The characters are the UTF-8 text the key
// event carries, which can differ from what the box gets: Backspace carries 0x7F and the box
// receives 8, while Return carries 13 and the box receives 10.
struct EditingKey {
  const char* name;
  uint16_t key_code;
  const char* characters;
  uint64_t flags;
  std::vector<KeyCall> calls;
  std::wstring text;  // of "abcdef" in lines "abc" and "def", with the caret at 4
  // The caret and selection after the key, not before it; a selection is a start and a signed
  // length.
  uint32_t caret;
  std::pair<uint32_t, int32_t> selection;
};

TEST_F(TextBoxEditClientTest, EditingKeysBecomeTheBoxsKeyCodes) {
  using namespace port::ui;
  const uint64_t shift = kEventModifierFlagShift;
  // The box receives no modifier flags with an arrow, so the client wraps the arrow in a press and
  // a release of key 16. The release has flags 0.
  const std::vector<KeyCall> shift_left{Down(16), Down(37), Down(16, 0)};
  const std::vector<KeyCall> shift_right{Down(16), Down(39), Down(16, 0)};
  // With three characters to a line, caret 4 is in column 1 of the second line. Up therefore leads
  // to 1, and with Shift selects the three characters from 1 to 4. Down has no line to go to: the
  // caret stays at 4, and with Shift the selection is empty but starts at 4 instead of 0.
  const EditingKey cases[] = {
      {"Backspace", kVirtualKeyDelete, "\x7F", 0, {Char(8)}, L"abcef", 3, {0, 0}},
      {"forward delete", kVirtualKeyForwardDelete, "\xEF\x9C\xA8", 0, {Down(46)}, L"abcdf", 4,
       {0, 0}},
      {"Return", kVirtualKeyReturn, "\r", 0, {Char(10)}, L"abcd\nef", 5, {0, 0}},
      {"left", kVirtualKeyLeftArrow, "\xEF\x9C\x82", 0, {Down(37)}, L"abcdef", 3, {0, 0}},
      {"right", kVirtualKeyRightArrow, "\xEF\x9C\x83", 0, {Down(39)}, L"abcdef", 5, {0, 0}},
      {"up", kVirtualKeyUpArrow, "\xEF\x9C\x80", 0, {Down(38)}, L"abcdef", 1, {0, 0}},
      {"down, on the last line", kVirtualKeyDownArrow, "\xEF\x9C\x81", 0, {Down(40)}, L"abcdef",
       4, {0, 0}},
      {"Shift left", kVirtualKeyLeftArrow, "\xEF\x9C\x82", shift, shift_left, L"abcdef", 3,
       {3, 1}},
      {"Shift right", kVirtualKeyRightArrow, "\xEF\x9C\x83", shift, shift_right, L"abcdef", 5,
       {4, 1}},
      {"Shift up", kVirtualKeyUpArrow, "\xEF\x9C\x80", shift, {Down(16), Down(38), Down(16, 0)},
       L"abcdef", 1, {1, 3}},
      {"Shift down, on the last line", kVirtualKeyDownArrow, "\xEF\x9C\x81", shift,
       {Down(16), Down(40), Down(16, 0)}, L"abcdef", 4, {4, 0}},
  };
  for (const EditingKey& c : cases) {
    SCOPED_TRACE(c.name);
    // A new box for each key, because Backspace, forward delete and Return change the text and the
    // others move the caret.
    RecordingBox& box = Edit(L"abcdef", 4);
    ASSERT_EQ(port::test::press_key(c.key_code, c.characters, c.flags), kInputDelivered);
    EXPECT_EQ(box.calls, c.calls);
    EXPECT_EQ(box.Text(), c.text);
    EXPECT_EQ(box.GetCaret(), c.caret);
    EXPECT_EQ(box.Selection(), c.selection);
  }
}

TEST_F(TextBoxEditClientTest, ExtendingTheSelectionLeavesShiftReleased) {
  // From caret 1, Shift and right select one character, {1, 1}. If key 16 were still held, the
  // second arrow would make that {1, 2}.
  RecordingBox& box = Edit(L"abcdef", 1);
  ASSERT_EQ(port::test::press_key(port::ui::kVirtualKeyRightArrow, "\xEF\x9C\x83",
                                  kEventModifierFlagShift),
            kInputDelivered);
  EXPECT_EQ(box.Selection(), (std::pair<uint32_t, int32_t>{1, 1}));
  // Without Shift the next arrow moves the caret: a Shift left pressed would extend again.
  ASSERT_EQ(port::test::press_key(port::ui::kVirtualKeyRightArrow, "\xEF\x9C\x83"),
            kInputDelivered);
  EXPECT_NE(box.Selection(), (std::pair<uint32_t, int32_t>{1, 2}));
  // The last call is the arrow itself: without Shift no release of key 16 follows it.
  EXPECT_EQ(box.calls.back(), Down(39));
}

// ---- Input methods -----------------------------------------------------------------------------

TEST_F(TextBoxEditClientTest, ACompositionReachesTheBoxOnlyWhenCommitted) {
  RecordingBox& box = Edit(L"ab", 2);
  // Two steps of one composition, first "k" and then U+304B. The box sees neither.
  ASSERT_EQ(port::ui::inject_marked_text("k", 1, 0), kInputDelivered);
  ASSERT_EQ(port::ui::inject_marked_text("\xE3\x81\x8B", 1, 0), kInputDelivered);
  EXPECT_TRUE(box.calls.empty());
  EXPECT_EQ(box.Text(), L"ab");
  // The client reports no marked text even while the input method is composing, because the
  // unfinished text is not in the box and has no range there.
  EXPECT_FALSE(client_->has_marked_text());
  EXPECT_EQ(client_->marked_range(), port::ui::kNoTextRange);

  ASSERT_EQ(port::ui::inject_committed_text("\xE3\x81\x8B"), kInputDelivered);
  EXPECT_EQ(box.calls, (std::vector<KeyCall>{Char(0x304B)}));
  EXPECT_EQ(box.Text(), L"ab\u304B");
}

TEST_F(TextBoxEditClientTest, ACommittedTextGoesInCharacterByCharacter) {
  RecordingBox& box = Edit(L"", 0);
  // Both steps and the commit pass through here, yet two calls are recorded, so they come from the
  // commit alone.
  ASSERT_EQ(port::test::compose({"a", "ab"}, "ab"), kInputDelivered);
  EXPECT_EQ(box.calls, (std::vector<KeyCall>{Char('a'), Char('b')}));
  // Emptied so that the next comparison covers just the character beyond U+FFFF.
  box.calls.clear();
  // A character beyond U+FFFF arrives whole, not as the halves of its pair.
  ASSERT_EQ(port::ui::inject_committed_text("\xF0\x9F\x98\x80"), kInputDelivered);
  EXPECT_EQ(box.calls, (std::vector<KeyCall>{Char(0x1F600)}));
  // One call with 0x1F600 adds two units to the text: the box stores the surrogate pair, although
  // the client hands over the whole code point.
  EXPECT_EQ(box.Text(), L"ab\xD83D\xDE00");
}

TEST_F(TextBoxEditClientTest, ACommitThatReplacesARangeOrHoldsNothingIsDropped) {
  RecordingBox& box = Edit(L"abc", 3);
  // Calling the client directly lets the test choose the replacement range. A range with a length
  // is refused as a whole, whether the text is as long as the range or not.
  client_->insert_text(u"x", {0, 1});
  client_->insert_text(u"xy", {1, 2});
  client_->insert_text(u"", port::ui::kNoTextRange);
  EXPECT_TRUE(box.calls.empty());
  // A range of length 0 replaces nothing, so this commit is accepted even though it names a
  // location. The box gets the character and no call that moves the caret to 1.
  client_->insert_text(u"x", {1, 0});
  EXPECT_EQ(box.calls, (std::vector<KeyCall>{Char('x')}));
}

TEST_F(TextBoxEditClientTest, UnmarkingDropsTheInputMethodsComposition) {
  Edit(L"", 0);
  ASSERT_EQ(port::ui::inject_marked_text("ka", 2, 0), kInputDelivered);
  // Without this check the test would also pass if no composition had ever started.
  ASSERT_TRUE(client_->input_context()->is_composing());
  // Called on the client, but the effect shows in its input context, which holds the composition.
  client_->unmark_text();
  EXPECT_FALSE(client_->input_context()->is_composing());
  EXPECT_FALSE(client_->has_marked_text());
}

// ---- Control -----------------------------------------------------------------------------------

TEST_F(TextBoxEditClientTest, WithControlHeldAKeySendsOnlyItsFirstCharacter) {
  RecordingBox& box = Edit(L"abc", 3);
  // The client keeps its own Control state, set here in addition to the modifier flag on the
  // events. The editing-key table above does not apply while it is on.
  client_->SetControlPressed(true);
  // Control-B types U+0002; the box, which follows Control itself, makes it a shortcut.
  ASSERT_EQ(port::test::press_key(11, "\x02", kEventModifierFlagControl), kInputDelivered);
  // An arrow does not become an arrow key: its character goes as it is.
  ASSERT_EQ(port::test::press_key(port::ui::kVirtualKeyLeftArrow, "\xEF\x9C\x82",
                                  kEventModifierFlagControl),
            kInputDelivered);
  // A key event may carry several characters. With Control held, 'x' goes to the box and 'y' is
  // dropped.
  ASSERT_EQ(port::ui::inject_key(true, 0, "xy", kEventModifierFlagControl), kInputDelivered);
  // A key that types nothing sends nothing.
  ASSERT_EQ(port::ui::inject_key(true, 0, "", kEventModifierFlagControl), kInputDelivered);
  // Four presses give three calls, since the key with empty text adds none.
  EXPECT_EQ(box.calls, (std::vector<KeyCall>{Char(2), Char(0xF702), Char('x')}));
}

TEST_F(TextBoxEditClientTest, WithoutATextBoxNothingIsSentAnywhere) {
  // SetUp hands over no box, so the keys below meet the client in that state. They still count as
  // delivered: the client accepts them and drops them.
  ASSERT_FALSE(client_->hasTextBox());
  client_->SetControlPressed(true);
  EXPECT_EQ(port::test::press_key(11, "\x02", kEventModifierFlagControl), kInputDelivered);
  // Turned off again so that the keys below take the ordinary path, where typed text, editing keys
  // and commits are handled apart.
  client_->SetControlPressed(false);
  EXPECT_EQ(port::test::type_text("ab"), kInputDelivered);
  EXPECT_EQ(port::test::press_key(port::ui::kVirtualKeyDelete, "\x7F"), kInputDelivered);
  EXPECT_EQ(port::test::press_key(port::ui::kVirtualKeyLeftArrow, "\xEF\x9C\x82",
                                  kEventModifierFlagShift),
            kInputDelivered);
  EXPECT_EQ(port::ui::inject_committed_text("ab"), kInputDelivered);
  // A box set afterwards has received nothing; one taken away again gets nothing more.
  RecordingBox& box = Edit(L"abc", 3);
  EXPECT_TRUE(client_->hasTextBox());
  client_->SetTextBox(nullptr);
  EXPECT_FALSE(client_->hasTextBox());
  EXPECT_EQ(port::test::type_text("x"), kInputDelivered);
  // The fixture still owns the box after the client has let go of it, so it can be inspected here.
  EXPECT_TRUE(box.calls.empty());
  EXPECT_EQ(box.Text(), L"abc");
}

// ---- The input method's questions --------------------------------------------------------------

TEST_F(TextBoxEditClientTest, TheSelectionIsReportedFromTheBox) {
  struct Case {
    // Signed in the box but unsigned in the reported range, where -1 passed on as it is would
    // become an enormous length.
    uint32_t start;
    int32_t length;
    TextRange reported;
  };
  const Case cases[] = {
      {5, 3, {5, 3}},
      {5, 0, {2, 0}},   // nothing selected: the caret
      {5, -1, {2, 0}},  // less than a character is nothing, as the box counts it
  };
  for (const Case& c : cases) {
    // The caret at 2 differs from the selection start at 5, so the result shows which of the two
    // was reported.
    RecordingBox& box = Edit(L"0123456789", 2);
    box.SetSelection(c.start, c.length);
    EXPECT_EQ(client_->selected_range(), c.reported) << c.start << ", " << c.length;
  }
}

TEST_F(TextBoxEditClientTest, SubstringsComeFromThePlainTextWhenTheRangeLiesInIt) {
  Edit(L"hello world", 0);
  struct Case {
    TextRange range;
    std::optional<std::u16string> text;
  };
  // The text has 11 characters, so an empty range at 11 still lies in it and one at 12 does not.
  // In the last case 1 plus the largest size_t wraps to 0, so a bare check of the sum against 11
  // would let it through.
  const Case cases[] = {
      {{0, 5}, u"hello"},
      {{6, 5}, u"world"},
      {{11, 0}, u""},
      {{6, 6}, std::nullopt},  // ends beyond the text
      {{12, 0}, std::nullopt},
      {{kNotFound, 1}, std::nullopt},
      {{1, std::numeric_limits<size_t>::max()}, std::nullopt},  // would wrap past the end
  };
  for (const Case& c : cases) {
    // An unlikely value placed beforehand: finding it unchanged shows that the client does not
    // write the actual range, whether or not it has an answer.
    TextRange actual{7, 7};
    EXPECT_EQ(client_->attributed_substring_for_proposed_range(c.range, &actual), c.text)
        << c.range.location << ", " << c.range.length;
    EXPECT_EQ(actual, (TextRange{7, 7}));
  }
}

TEST_F(TextBoxEditClientTest, CharacterIndexAndRectangleComeFromTheBoxsLayout) {
  RecordingBox& box = Edit(L"abcdef", 0);
  // The expected index comes from the box's own HitTest, so this checks how the client converts
  // the point. The box takes whole coordinates: 25.9 must answer as 25 does.
  EXPECT_EQ(client_->character_index_for_point({25.9, 5}),
            box.HitTest(AnnoTextBoxPoint(25, 5)));
  EXPECT_EQ(client_->character_index_for_point({47, 3}), box.HitTest(AnnoTextBoxPoint(47, 3)));
  // Points no layout holds are held to what the box can take.
  EXPECT_EQ(client_->character_index_for_point({1e300, -1e300}),
            box.HitTest(AnnoTextBoxPoint(INT32_MAX, INT32_MIN)));
  // Not a number has no nearest coordinate, so it is treated as 0.
  EXPECT_EQ(client_->character_index_for_point({std::nan(""), 0}),
            box.HitTest(AnnoTextBoxPoint(0, 0)));

  struct Case {
    TextRange range;
    port::gfx::Rect rect;
  };
  // The rectangle is looked up at location plus length and returned in the box's layout
  // coordinates. {1, 2} gives index 3, the first character of the second line, at left 0 and top
  // 12. The last valid index is 5, so {6, 0} and {3, 3} are empty. The two largest ranges overflow
  // when summed; 1 plus the largest size_t wraps to 0 and must not yield the first character's
  // rectangle.
  const Case cases[] = {
      {{0, 0}, {0, 0, 10, 10}},
      {{1, 2}, {0, 12, 10, 10}},  // the character at location + length
      {{5, 0}, {20, 12, 10, 10}},
      {{6, 0}, {}},               // past the characters
      {{3, 3}, {}},
      {{kNotFound, kNotFound}, {}},
      {{1, std::numeric_limits<size_t>::max()}, {}},
  };
  for (const Case& c : cases) {
    const port::gfx::Rect rect = client_->first_rect_for_character_range(c.range, nullptr);
    EXPECT_EQ(rect.x, c.rect.x) << c.range.location << ", " << c.range.length;
    EXPECT_EQ(rect.y, c.rect.y);
    EXPECT_EQ(rect.width, c.rect.width);
    EXPECT_EQ(rect.height, c.rect.height);
  }
}

TEST_F(TextBoxEditClientTest, WithoutATextBoxTheAnswersAreEmpty) {
  EXPECT_EQ(client_->selected_range(), (TextRange{0, 0}));
  // With a box, an empty range inside the text gives an empty string; without one the answer is no
  // value at all.
  EXPECT_EQ(client_->attributed_substring_for_proposed_range({0, 0}, nullptr), std::nullopt);
  EXPECT_EQ(client_->character_index_for_point({5, 5}), 0u);
  const port::gfx::Rect rect = client_->first_rect_for_character_range({0, 0}, nullptr);
  EXPECT_EQ(rect.width, 0);
  EXPECT_EQ(rect.height, 0);
  // This list does not depend on a box, and the comparison also fixes its order.
  EXPECT_EQ(client_->valid_attributes_for_marked_text(),
            (std::vector<std::string>{"NSMarkedClauseSegment", "NSGlyphInfo"}));
}

}  // namespace
