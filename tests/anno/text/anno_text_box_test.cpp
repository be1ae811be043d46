// Tests of the in-canvas text box through its own interface: caret stops from character
// rectangles, run editing with undo and redo, typing, shortcuts, the pointer, caret moves,
// selection rectangles, bounds from the object and the host's notifications. Character
// rectangles are handed in as the device context would hand them.
#include <gtest/gtest.h>

#include <cfloat>
#include <memory>
#include <string>
#include <vector>

#include "anno/text/anno_text_box_cmd.h"
#include "anno/text/anno_text_box_impl.h"
#include "anno/text/anno_text_box_units.h"
#include "platform/mac/anno_text_conversion.h"
#include "port/test/port_test.h"
#include "port/ui/pasteboard.h"
#include "tests/anno/text/text_box_fakes.h"

namespace {

using anno_test::EvenRects;
using anno_test::FakeTextBoxHost;
using anno_test::FakeTextBoxObject;
using anno_test::LineOfRects;
using anno_test::TextRun;

// Second argument of OnKeyDown, telling a press from a release. The first is a Windows virtual key
// number: 16 is Shift, 17 Control, 37 to 40 are left, up, right and down, and 46 is Delete.
constexpr uint32_t kKeyDown = 1;
constexpr uint32_t kKeyUp = 0;

std::wstring TextOf(const CAnnoTextBoxImpl& box) {
  std::wstring text;
  for (const CAnnoTextRun& run : box.GetRuns()) text += run.text;
  return text;
}

// Every run's length is its text's and the runs follow one another.
void ExpectRunsConsistent(const CAnnoTextBoxImpl& box) {
  // Carries the expected start from run to run, so an edit that forgets to shift the runs behind
  // it fails at the first of them. After "ab" the next run has to start at 2.
  uint32_t start = 0;
  for (const CAnnoTextRun& run : box.GetRuns()) {
    EXPECT_EQ(run.start, start);
    EXPECT_EQ(run.length, run.text.size());
    start += run.length;
  }
}

// Gives the stops as pairs of first unit and unit count, which can be compared with a literal
// list: (0, 2) is one stop over units 0 and 1.
std::vector<std::pair<uint32_t, uint32_t>> StopsOf(const CAnnoTextBoxImpl& box) {
  std::vector<std::pair<uint32_t, uint32_t>> stops;
  for (const CaretStop& stop : box.GetCaretStops()) stops.emplace_back(stop.first, stop.count);
  return stops;
}

// The length is signed and the start is not, so comparisons need a pair of exactly these types.
std::pair<uint32_t, int32_t> SelectionOf(const CAnnoTextBoxImpl& box) {
  uint32_t start = 0;
  int32_t length = 0;
  box.GetSelection(start, length);
  return {start, length};
}

using Selection = std::pair<uint32_t, int32_t>;

void ExpectRect(const tagAnnoRectF& r, float left, float top, float right, float bottom) {
  EXPECT_FLOAT_EQ(r.left, left);
  EXPECT_FLOAT_EQ(r.top, top);
  EXPECT_FLOAT_EQ(r.right, right);
  EXPECT_FLOAT_EQ(r.bottom, bottom);
}

class TextBoxTest : public port::test::PortTest {
 protected:
  void SetUp() override {
    PortTest::SetUp();
    // The general pasteboard is shared by the whole process; without the reset a test could read
    // text that an earlier one copied.
    port::ui::Pasteboard::general().reset();
  }

  // A box without object holding text, laid out one character per 10 units unless told not to.
  std::unique_ptr<CAnnoTextBoxImpl> Box(const std::wstring& text, bool laid_out = true) {
    auto box = std::make_unique<CAnnoTextBoxImpl>(nullptr);
    // An empty text adds no run at all, so such a box starts with an empty run list.
    if (!text.empty()) box->AppendRun(TextRun(text));
    // One rectangle per UTF-16 unit: unit n covers x from 10n to 10n + 10, which is how the
    // pointer tests choose their coordinates.
    if (laid_out) box->SetCharRects(EvenRects(text.size()));
    return box;
  }
  // A box of an object whose text face holds text.
  std::unique_ptr<CAnnoTextBoxImpl> ObjectBox(const std::string& text) {
    // Set before the box is built, because the constructor loads the text from the object.
    // Rectangles, colours and flags that a test wants loaded have to be set before this call too.
    object_->text = text;
    return std::make_unique<CAnnoTextBoxImpl>(object_);
  }
  // Sends the character between a press and a release of Control. Without the release the next
  // OnKeyChar would be taken as a shortcut as well.
  static void Control(CAnnoTextBoxImpl& box, uint32_t key) {
    box.OnKeyDown(17, kKeyDown);
    box.OnKeyChar(key);
    box.OnKeyDown(17, kKeyUp);
  }
  static void SetClipboard(const std::string& utf8) {
    port::ui::Pasteboard& pasteboard = port::ui::Pasteboard::general();
    pasteboard.clear_contents();
    // A failed ASSERT leaves this helper only; the calling test runs on with an empty pasteboard.
    ASSERT_TRUE(pasteboard.set_string(utf8, port::ui::kStringPboardType));
  }
  // The fallback text tells a pasteboard without a string from one that holds an empty string.
  static std::string Clipboard() {
    return port::ui::Pasteboard::general().string_for_type(port::ui::kStringPboardType).value_or(
        "<none>");
  }

  std::shared_ptr<FakeTextBoxObject> object_ = std::make_shared<FakeTextBoxObject>();
};

// ---- Layout data -------------------------------------------------------------------------------

TEST_F(TextBoxTest, SetCharRects_LigatureOnOneRectangleIsSplitIntoTwoStops) {
  auto box = Box(L"fil", false);
  box->SetCharRects({{0, 0, 10, 10}, {0, 0, 10, 10}, {10, 0, 15, 10}});
  EXPECT_EQ(StopsOf(*box), (std::vector<std::pair<uint32_t, uint32_t>>{{0, 1}, {1, 1}, {2, 1}}));
  // The shared rectangle from 0 to 10 is divided evenly, 5 for each letter. Left as they were, the
  // equal left edges would make one stop and Backspace would take both letters.
  ExpectRect(box->GetCharRects()[0], 0, 0, 5, 10);
  ExpectRect(box->GetCharRects()[1], 5, 0, 10, 10);
  EXPECT_FALSE(box->NeedsLayout());
}

TEST_F(TextBoxTest, SetCharRects_FAndIOnTwoRectanglesKeepTheirRectangles) {
  auto box = Box(L"fil", false);
  // The left edges differ, so nothing is divided: the widths stay 4 and 3 and do not become 3.5
  // each.
  box->SetCharRects({{0, 0, 4, 10}, {4, 0, 7, 10}, {7, 0, 10, 10}});
  EXPECT_EQ(StopsOf(*box), (std::vector<std::pair<uint32_t, uint32_t>>{{0, 1}, {1, 1}, {2, 1}}));
  ExpectRect(box->GetCharRects()[0], 0, 0, 4, 10);
  ExpectRect(box->GetCharRects()[1], 4, 0, 7, 10);
}

TEST_F(TextBoxTest, SetCharRects_CombiningMarkJoinsTheLetterBeforeIt) {
  auto box = Box(L"e\u0301x", false);
  // The mark has no width and shares the left edge 0 with its letter, which joins both into the
  // stop (0, 2). The x begins at 10 and opens the next stop.
  box->SetCharRects({{0, 0, 10, 10}, {0, 0, 0, 10}, {10, 0, 20, 10}});
  EXPECT_EQ(StopsOf(*box), (std::vector<std::pair<uint32_t, uint32_t>>{{0, 2}, {2, 1}}));
}

// A box so narrow that each letter wraps onto a line of its own puts them all at one left edge:
// each is still a stop, so Backspace takes one letter and not the whole column.
TEST_F(TextBoxTest, SetCharRects_LettersOnLinesOfTheirOwnAreStopsOfTheirOwn) {
  auto box = Box(L"abc", false);
  // All three left edges are 0; what keeps the letters apart is that their tops, 0, 12 and 24,
  // differ.
  box->SetCharRects({{0, 0, 10, 10}, {0, 12, 10, 22}, {0, 24, 10, 34}});
  EXPECT_EQ(StopsOf(*box), (std::vector<std::pair<uint32_t, uint32_t>>{{0, 1}, {1, 1}, {2, 1}}));
  box->SetCaret(3);
  box->OnKeyChar(8);
  EXPECT_EQ(TextOf(*box), L"ab");
}

TEST_F(TextBoxTest, GetPlainText_CutsAfter997CharactersWithAnEllipsis) {
  // 997 is the last length returned whole. One more unit brings the cut, and with the three dots
  // the result is 1000 units long.
  EXPECT_EQ(Box(std::wstring(997, L'a'), false)->GetPlainText(), std::wstring(997, L'a'));
  EXPECT_EQ(Box(std::wstring(998, L'a'), false)->GetPlainText(),
            std::wstring(997, L'a') + L"...");
}

// The layout refuses text that is not valid UTF-16: the cut never leaves half a pair.
TEST_F(TextBoxTest, GetPlainText_NeverEndsInHalfASurrogatePair) {
  // 998 units, one too many. A cut at 997 would keep the high surrogate alone, so it moves back to
  // 996.
  auto box = Box(std::wstring(996, L'a') + L"\xD83D\xDE00", false);
  EXPECT_EQ(box->GetPlainText(), std::wstring(996, L'a') + L"...");
}

TEST_F(TextBoxTest, IsOverflowing_ByCountAndByTextArea) {
  EXPECT_TRUE(Box(std::wstring(1001, L'a'))->IsOverflowing());
  EXPECT_FALSE(Box(L"")->IsOverflowing());
  object_->text_rect_i = {0, 0, 110, 40};  // text area (5, 5, 105, 35)
  auto box = ObjectBox("ab");
  // The rectangles run from 5 to 15 vertically, inside the area's 5 to 35. Moved to a top of 30
  // they end at 40, and at a top of 0 they begin above the area.
  box->SetCharRects(LineOfRects({10, 10}, 5));
  EXPECT_FALSE(box->IsOverflowing());
  box->SetCharRects(LineOfRects({10, 10}, 30));  // below the text area
  EXPECT_TRUE(box->IsOverflowing());
  box->SetCharRects(LineOfRects({10, 10}, 0));  // above it
  EXPECT_TRUE(box->IsOverflowing());
  // The text area now ends at 3995. The same rectangles at top 0, which overflowed the small box,
  // no longer count.
  object_->text_rect_i = {0, 0, 110, 4000};
  auto tall = ObjectBox("ab");
  tall->SetCharRects(LineOfRects({10, 10}, 0));
  EXPECT_FALSE(tall->IsOverflowing());  // a text area reaching past 3000 never overflows
}

TEST_F(TextBoxTest, IsOverflowing_ATrailingLineEndNeedsRoomForItsLine) {
  object_->text_rect_i = {0, 0, 110, 40};  // text area bottom 35
  auto box = ObjectBox("abc\n");
  // The last line is 10 high and ends at 30. The line break opens another of the same height,
  // which would reach 40 and pass the bottom of 35.
  box->SetCharRects({{5, 5, 15, 15}, {15, 5, 25, 15}, {25, 20, 35, 30}, {35, 20, 35, 30}});
  EXPECT_TRUE(box->IsOverflowing());  // the line after "c" would end at 40
  auto fits = ObjectBox("abc\n");
  // Here all the text is on one line ending at 15, so the line opened by the break ends at 25 and
  // still fits.
  fits->SetCharRects({{5, 5, 15, 15}, {15, 5, 25, 15}, {25, 5, 35, 15}, {35, 5, 35, 15}});
  EXPECT_FALSE(fits->IsOverflowing());
}

TEST_F(TextBoxTest, FormatsAt_FallBackToTheDefaults) {
  auto box = Box(L"");
  // The run brings a paragraph format but no font, so one lookup finds the run's own value and the
  // other falls back to the box.
  CAnnoTextRun run = TextRun(L"ab");
  run.paragraph = std::make_shared<CAnnoParagraphFormat>();
  run.paragraph->MutableRecord().alignment = 2;
  box->AppendRun(run);
  EXPECT_EQ(box->GetParagraphFormatAt(1).Record().alignment, 2);
  // Compares addresses: the fallback is the box's own descriptor, not an equal copy.
  EXPECT_EQ(&box->GetFontDescriptorAt(1), &box->GetFontDescriptor());
  EXPECT_EQ(&box->GetParagraphFormatAt(99), &box->GetParagraphFormat());  // the first run's
}

struct HitCase {
  const char* name;
  int32_t x, y;
  uint32_t expected;
};

class TextBoxHitTest : public TextBoxTest, public ::testing::WithParamInterface<HitCase> {};

// "abc" on x 0-10, 10-20, 20-30, y 0-10, in the text area (0, 0, 100, 40).
TEST_P(TextBoxHitTest, GivesTheCaretIndexForAPoint) {
  // Five units larger on each side than the text area wanted, because the box insets the object's
  // rectangle by 5.
  object_->text_rect_i = {-5, -5, 105, 45};
  auto box = ObjectBox("abc");
  box->SetCharRects(EvenRects(3));
  EXPECT_EQ(box->HitTest(AnnoTextBoxPoint(GetParam().x, GetParam().y)), GetParam().expected);
}

// The nearer side of a letter decides: in the first letter, 0 to 10, x = 3 gives index 0 and x = 9
// gives index 1. A point below the last line gives the end of the text, even at x = 5 under the
// first letter.
INSTANTIATE_TEST_SUITE_P(
    Points, TextBoxHitTest,
    ::testing::Values(HitCase{"LeftOfAll", -5, 5, 0}, HitCase{"FirstLetterLeftPart", 3, 5, 0},
                      HitCase{"FirstLetterRightPart", 9, 5, 1},
                      HitCase{"SecondLetterLeftPart", 12, 5, 1},
                      HitCase{"BelowTheText", 5, 40, 3}, HitCase{"RightOfTheText", 50, 5, 3}),
    [](const ::testing::TestParamInfo<HitCase>& info) { return info.param.name; });

TEST_F(TextBoxTest, EditState_LeavingEditingClearsTheSelection) {
  auto box = Box(L"abc");
  box->SetSelection(1, 2);
  // Setting the editing state again keeps the selection; it is the change to another state that
  // clears it.
  box->SetEditState(kAnnoTextBoxEditing);
  EXPECT_EQ(SelectionOf(*box), Selection(1u, 2));
  box->SetEditState(kAnnoTextBoxCleared);
  EXPECT_EQ(SelectionOf(*box), Selection(0u, 0));
}

// ---- Run editing and undo ----------------------------------------------------------------------

TEST_F(TextBoxTest, Delete_MiddleOfOneRunLeavesTwoRunsAndUndoes) {
  auto box = Box(L"abcdef");
  auto command = std::make_shared<CAnnoTextBoxDeleteCmd>(2, 2);
  // The single run is cut in two around "cd", and the start of "ef" moves from 4 to 2 to close the
  // gap.
  command->Apply(*box);
  ASSERT_EQ(box->GetRuns().size(), 2u);
  EXPECT_EQ(box->GetRuns()[0].text, L"ab");
  EXPECT_EQ(box->GetRuns()[0].start, 0u);
  EXPECT_EQ(box->GetRuns()[1].text, L"ef");
  EXPECT_EQ(box->GetRuns()[1].start, 2u);
  EXPECT_EQ(command->DeletedText(), L"cd");
  EXPECT_EQ(box->GetCaret(), 2u);
  command->Revert(*box);
  EXPECT_EQ(TextOf(*box), L"abcdef");
  // Reverting puts the caret behind the restored text, 2 + 2 = 4, not back where it was before the
  // command.
  EXPECT_EQ(box->GetCaret(), 4u);
  ExpectRunsConsistent(*box);
}

TEST_F(TextBoxTest, Delete_WholeTextLeavesOneNewEmptyRun) {
  auto box = Box(L"abc");
  // Kept for the comparison below: the emptied run is not reused but replaced by a new one with a
  // higher id.
  const uint32_t old_id = box->GetRuns().back().id;
  box->SetCaret(3);
  box->DeleteRange(0, 3);
  // The run list does not become empty, so there is still a run for the next typed character.
  ASSERT_EQ(box->GetRuns().size(), 1u);
  EXPECT_TRUE(box->GetRuns()[0].text.empty());
  EXPECT_GT(box->GetRuns()[0].id, old_id);
  EXPECT_EQ(box->GetCaret(), 0u);
}

TEST_F(TextBoxTest, Delete_AcrossThreeRunsReturnsTheTextInOrder) {
  auto box = std::make_unique<CAnnoTextBoxImpl>(nullptr);
  box->AppendRun(TextRun(L"ab"));
  box->AppendRun(TextRun(L"cd"));
  box->AppendRun(TextRun(L"ef"));
  box->SetCharRects(EvenRects(6));
  // Takes the end of the first run, the whole second run and the start of the third: "b", "cd" and
  // "e". The pieces have to be gathered front to back for an undo to restore them.
  auto command = std::make_shared<CAnnoTextBoxDeleteCmd>(1, 4);
  command->Apply(*box);
  EXPECT_EQ(command->DeletedText(), L"bcde");
  EXPECT_EQ(TextOf(*box), L"af");
  ExpectRunsConsistent(*box);
}

// Stops count characters of the whole text; cutting a later run must not read them as the
// run's own positions.
TEST_F(TextBoxTest, Delete_InALaterRunCutsAtThatRunsCharacters) {
  auto box = std::make_unique<CAnnoTextBoxImpl>(nullptr);
  box->AppendRun(TextRun(L"e\u0301"));
  box->AppendRun(TextRun(L"xyz"));
  box->SetCharRects({{0, 0, 10, 10}, {0, 0, 0, 10}, {10, 0, 20, 10}, {20, 0, 30, 10},
                     {30, 0, 40, 10}});
  ASSERT_EQ(StopsOf(*box),
            (std::vector<std::pair<uint32_t, uint32_t>>{{0, 2}, {2, 1}, {3, 1}, {4, 1}}));
  // The y is unit 3 of the whole text but unit 1 of its own run, which starts at 2. Using 3 as a
  // position inside "xyz" would land at the run's end and cut nothing.
  auto command = std::make_shared<CAnnoTextBoxDeleteCmd>(3, 1);
  command->Apply(*box);
  EXPECT_EQ(command->DeletedText(), L"y");
  EXPECT_EQ(TextOf(*box), L"e\u0301xz");
  command->Revert(*box);
  EXPECT_EQ(TextOf(*box), L"e\u0301xyz");
  ExpectRunsConsistent(*box);
}

TEST_F(TextBoxTest, Paste_OverTheSelectionAndUndo) {
  auto box = Box(L"abcdef");
  box->SetSelection(2, 2);
  auto command = std::make_shared<CAnnoTextBoxPasteCmd>(L"xyz");
  command->Apply(*box);
  EXPECT_EQ(TextOf(*box), L"abxyzef");
  // The paste begins where the removed selection began, and the caret follows the new text: 2 + 3
  // = 5.
  EXPECT_EQ(box->GetCaret(), 5u);
  command->Revert(*box);
  EXPECT_EQ(TextOf(*box), L"abcdef");
  // Undoing takes out "xyz", puts "cd" back and leaves the caret behind it, at 4.
  EXPECT_EQ(box->GetCaret(), 4u);
}

TEST_F(TextBoxTest, InsertString_MovesLaterRuns) {
  auto box = std::make_unique<CAnnoTextBoxImpl>(nullptr);
  box->AppendRun(TextRun(L"ab"));
  box->AppendRun(TextRun(L"cd"));
  box->InsertString(L"xyz", 1);
  EXPECT_EQ(TextOf(*box), L"axyzbcd");
  // The second run began at 2 and moves on by the three units inserted in the run before it.
  EXPECT_EQ(box->GetRuns().back().start, 5u);
}

TEST_F(TextBoxTest, Undo_OfACombiningMarkTakesItsStopAndIsNotRedone) {
  auto box = Box(L"e");
  box->SetCaret(1);
  box->OnKeyChar(0x0301);
  // The new layout joins the letter and the mark into the stop (0, 2). Undoing the mark therefore
  // takes the e as well, though only the mark was typed, and the command does not go on the redo
  // stack.
  box->SetCharRects({{0, 0, 10, 10}, {0, 0, 0, 10}});
  Control(*box, 'z');
  EXPECT_EQ(TextOf(*box), L"");
  EXPECT_EQ(box->RedoDepth(), 0u);
}

TEST_F(TextBoxTest, Redo_StaysAfterANewCommand) {
  auto box = Box(L"");
  box->OnKeyChar('a');
  box->OnKeyChar('b');
  Control(*box, 'z');
  EXPECT_EQ(TextOf(*box), L"a");
  box->OnKeyChar('c');
  // Typing does not empty the redo stack, so the undone b is still waiting there.
  EXPECT_EQ(box->RedoDepth(), 1u);
  Control(*box, 'y');
  EXPECT_EQ(TextOf(*box), L"abc");  // the b goes back where it was typed
}

// A unit typed in one run may sit where the stops join it with the next run's first unit: its
// undo removes what the run holds, never past it.
TEST_F(TextBoxTest, Undo_OfAnInsertNeverRemovesPastItsRun) {
  auto box = std::make_unique<CAnnoTextBoxImpl>(nullptr);
  box->AppendRun(TextRun(L"a"));
  box->AppendRun(TextRun(L"b"));
  box->SetCharRects({{0, 0, 10, 10}, {0, 0, 10, 10}});  // one stop over both runs
  // The command is reverted without having been applied, which puts the undo straight onto the
  // stop that spans both runs.
  CAnnoTextBoxInsertCmd command('b', 1);
  command.Revert(*box);
  ExpectRunsConsistent(*box);
  EXPECT_LE(TextOf(*box).size(), 2u);
}

// ---- Typing ------------------------------------------------------------------------------------

TEST_F(TextBoxTest, Typing_ReplacesTheSelection) {
  auto box = Box(L"abcd");
  box->SetSelection(1, 2);
  // The selected "bc" goes first and the x takes its place at 1, so the caret ends at 2.
  box->OnKeyChar('x');
  EXPECT_EQ(TextOf(*box), L"axd");
  EXPECT_EQ(box->GetCaret(), 2u);
}

TEST_F(TextBoxTest, Typing_StopsAtAThousandCharacters) {
  // At 1000 units a key adds nothing; at 999 exactly one more fits.
  auto full = Box(std::wstring(1000, L'a'), false);
  full->SetCaret(1000);
  full->OnKeyChar('x');
  EXPECT_EQ(TextOf(*full).size(), 1000u);
  auto almost = Box(std::wstring(999, L'a'), false);
  almost->SetCaret(999);
  almost->OnKeyChar('x');
  EXPECT_EQ(TextOf(*almost).size(), 1000u);
  EXPECT_EQ(TextOf(*almost).back(), L'x');
}

TEST_F(TextBoxTest, Backspace_AtTheStartDropsTheBulletOnly) {
  auto box = Box(L"ab");
  CAnnoParagraphFormat format;
  CAnnoBulletFormat bullet;
  format.SetBulletFormat(&bullet);
  format.MutableRecord().has_bullet = true;
  box->SetParagraphFormat(format);
  // With the caret at 0 there is no stop before it to remove, so the key acts on the paragraph's
  // bullet instead.
  box->OnKeyChar(8);
  EXPECT_EQ(box->GetParagraphFormat().BulletFormat(), nullptr);
  // Just the bullet format is dropped; the record's flag stays set, so the two no longer agree
  // after this key.
  EXPECT_TRUE(box->GetParagraphFormat().Record().has_bullet);
  EXPECT_EQ(TextOf(*box), L"ab");
}

TEST_F(TextBoxTest, Backspace_RemovesTheStopBeforeTheCaret) {
  auto box = Box(L"ae\u0301", false);
  // The mark shares the left edge 10 with its e, giving the stops (0, 1) and (1, 2). Backspace at
  // 3 takes both units of the second.
  box->SetCharRects({{0, 0, 10, 10}, {10, 0, 20, 10}, {10, 0, 10, 10}});
  box->SetCaret(3);
  box->OnKeyChar(8);
  EXPECT_EQ(TextOf(*box), L"a");
}

// Characters typed since the last layout have no stops yet: keys still take one character (a
// unit, or a surrogate pair) next to the caret, and the caret stays where it was.
TEST_F(TextBoxTest, Keys_BeforeTheLayoutActOnOneCharacter) {
  auto box = Box(L"ab", false);
  box->SetCaret(2);
  // Two units are stored, at 2 and 3, so the caret moves to 4. The c takes it to 5 and Backspace
  // brings it back to 4.
  box->OnKeyChar(0x1F600);
  box->OnKeyChar('c');
  box->OnKeyChar(8);
  EXPECT_EQ(TextOf(*box), L"ab\xD83D\xDE00");
  EXPECT_EQ(box->GetCaret(), 4u);
  // The arrow crosses both halves of the pair at once, from 4 to 2. Delete then removes the pair
  // ahead of the caret, and the caret does not move.
  box->OnKeyDown(37, kKeyDown);
  EXPECT_EQ(box->GetCaret(), 2u);
  box->OnKeyDown(46, kKeyDown);
  EXPECT_EQ(TextOf(*box), L"ab");
  EXPECT_EQ(box->GetCaret(), 2u);
  box->OnKeyDown(37, kKeyDown);
  box->OnKeyDown(39, kKeyDown);
  EXPECT_EQ(box->GetCaret(), 2u);
}

// Stops laid out for an older text name other characters: a key typed before the text is laid
// out again must not take the stops of the text as it was.
TEST_F(TextBoxTest, Keys_AfterAnEditBeforeTheNextLayoutIgnoreTheOldStops) {
  auto box = Box(L"\xD83D\xDC4D" L"b", false);
  box->SetCharRects({{0, 0, 10, 10}, {0, 0, 10, 10}, {10, 0, 20, 10}});  // stops (0, 2) (2, 1)
  box->SetCaret(0);
  box->OnKeyChar('x');
  // The caret is at 1, inside the old stop (0, 2). Using that stop would remove the x together
  // with the first half of the pair.
  box->OnKeyChar(8);
  EXPECT_EQ(TextOf(*box), L"\xD83D\xDC4D" L"b");
  box->OnKeyChar('x');
  box->SetCaret(0);
  // Delete at 0 meets the same old stop, which would again take the x and half of the pair; it has
  // to take the x alone.
  box->OnKeyDown(46, kKeyDown);
  EXPECT_EQ(TextOf(*box), L"\xD83D\xDC4D" L"b");
  // The mouse and the arrows read the old rectangles too: the caret stays inside the text.
  box->OnKeyChar(8);
  box->OnKeyChar(8);
  bool handled = false;
  // The number packs x = 25 and y = 0, a point to the right of the old rectangles, which end at
  // 20. Message 0x201 is the left button going down.
  box->OnMouseMessage(0x201, 25, handled);
  EXPECT_LE(box->GetCaret(), TextOf(*box).size());
  box->OnKeyDown(40, kKeyDown);
  EXPECT_LE(box->GetCaret(), TextOf(*box).size());
}

// Undoing a deletion puts its text back into the run before it, so a letter typed right after the
// deleted text now starts a run of its own: its undo still takes it.
TEST_F(TextBoxTest, Undo_OfATypedLetterThatNowStartsARun) {
  auto box = Box(L"abcd");
  box->SetCaret(2);
  box->OnKeyChar('f');
  // The text is now "abfcd", still in one run. Each edit below is followed by fresh rectangles, as
  // a renderer would supply them.
  box->SetCharRects(EvenRects(5));
  box->SetCaret(2);
  box->OnKeyChar(8);  // b goes; the runs are now "a" and "fcd"
  box->SetCharRects(EvenRects(4));
  Control(*box, 'z');  // b comes back at the end of "a"
  ASSERT_EQ(TextOf(*box), L"abfcd");
  box->SetCharRects(EvenRects(5));
  // The f is at index 2, where "ab" ends and "fcd" begins. An undo that looked in the run ending
  // there would find nothing to take.
  Control(*box, 'z');
  EXPECT_EQ(TextOf(*box), L"abcd");
  ExpectRunsConsistent(*box);
}

// The redo stack outlives later edits: a command redone after them never leaves half of a
// surrogate pair in the text.
TEST_F(TextBoxTest, Redo_AfterLaterEditsKeepsSurrogatePairsWhole) {
  auto box = Box(L"abc");
  box->SetCaret(1);
  box->OnKeyDown(46, kKeyDown);  // deletes b at 1
  // The undo brings the b back and leaves the deletion at index 1 on the redo stack.
  Control(*box, 'z');
  box->SetCaret(0);
  box->OnKeyChar(0x1F44D);  // a pair at 0 and 1
  box->SetCharRects({{0, 0, 10, 10}, {0, 0, 10, 10}, {10, 0, 20, 10}, {20, 0, 30, 10},
                     {30, 0, 40, 10}});
  Control(*box, 'y');  // the delete at 1 now falls inside the pair, which goes whole
  EXPECT_EQ(TextOf(*box), L"abc");
  // The redone command remembers both units it took, so undoing it restores the whole pair and not
  // the single unit it was first made for.
  Control(*box, 'z');
  EXPECT_EQ(TextOf(*box), L"\xD83D\xDC4D" L"abc");
  // Index 1 now lies between the two halves of the pair, and the caret is moved back to the pair's
  // start.
  box->SetCaret(1);
  EXPECT_EQ(box->GetCaret(), 0u);
}

struct TypedCase {
  const char* name;
  uint32_t key;
  std::wstring expected;  // after typing into "ab" with the caret at 2
};

class TextBoxTypedTest : public TextBoxTest, public ::testing::WithParamInterface<TypedCase> {};

TEST_P(TextBoxTypedTest, StoresUtf16Units) {
  auto box = Box(L"ab");
  box->SetCaret(2);
  // Receives a character's code point, not a key number. That is why 222 and 190, which as Windows
  // key numbers are punctuation keys, give the characters U+00DE and U+00BE.
  box->OnKeyChar(GetParam().key);
  EXPECT_EQ(TextOf(*box), GetParam().expected);
}

// Control characters are dropped except tab, line feed and carriage return. A lone surrogate
// becomes U+FFFD, and a value above 0x10FFFF is ignored. 0x1F600 less 0x10000 is 0xF600, whose
// upper ten bits give 0xD83D and lower ten 0xDE00.
INSTANTIATE_TEST_SUITE_P(
    Keys, TextBoxTypedTest,
    ::testing::Values(TypedCase{"Letter", 'c', L"abc"},
                      TypedCase{"Thorn", 222, L"ab\u00DE"},           // not an apostrophe
                      TypedCase{"ThreeQuarters", 190, L"ab\u00BE"},   // not a full stop
                      TypedCase{"Escape", 27, L"ab"},
                      TypedCase{"Nul", 0, L"ab"},
                      TypedCase{"Delete", 0x7F, L"ab"},
                      TypedCase{"C1Control", 0x85, L"ab"},
                      TypedCase{"Tab", 9, L"ab\t"},
                      TypedCase{"LineFeed", 10, L"ab\n"},
                      TypedCase{"CarriageReturn", 13, L"ab\r"},
                      TypedCase{"AstralIsAPair", 0x1F600, L"ab\xD83D\xDE00"},
                      TypedCase{"LoneSurrogate", 0xD800, L"ab\xFFFD"},
                      TypedCase{"BeyondUnicode", 0x110000, L"ab"}),
    [](const ::testing::TestParamInfo<TypedCase>& info) { return info.param.name; });

TEST_F(TextBoxTest, Typing_EscapeKeepsTheSelection) {
  auto box = Box(L"abcd");
  box->SetSelection(1, 2);
  // The character is refused before the selection is touched; otherwise the text would now be
  // "ad".
  box->OnKeyChar(27);
  EXPECT_EQ(TextOf(*box), L"abcd");
  EXPECT_EQ(SelectionOf(*box), Selection(1u, 2));
}

TEST_F(TextBoxTest, Typing_AnAstralCharacterAtTheLimitIsRefusedWhole) {
  auto box = Box(std::wstring(999, L'a'), false);
  box->SetCaret(999);
  // The pair needs two units and one is free. Storing half of it would break the text, so nothing
  // is added.
  box->OnKeyChar(0x1F600);
  EXPECT_EQ(TextOf(*box).size(), 999u);
}

TEST_F(TextBoxTest, Typing_WritesThePlainTextToTheObject) {
  auto box = ObjectBox("ab");
  // Loading leaves the caret at the end of "ab", so the c follows it. The object receives the text
  // from the key itself, with no separate call to sync.
  box->OnKeyChar('c');
  EXPECT_EQ(object_->text, "abc");
}

// ---- Shortcuts and the clipboard ---------------------------------------------------------------

TEST_F(TextBoxTest, Shortcut_SelectAllAlsoOfAnEmptyText) {
  auto box = Box(L"");
  // 1 is the control character of Control+A; the shortcut is recognised in this form as well as by
  // the letter.
  Control(*box, 1);
  EXPECT_EQ(SelectionOf(*box), Selection(0u, 0));
}

TEST_F(TextBoxTest, Shortcut_CopyCutAndPaste) {
  auto box = Box(L"abcd");
  box->SetSelection(1, 2);
  Control(*box, 'c');
  EXPECT_EQ(Clipboard(), "bc");
  box->SetSelection(1, 2);
  Control(*box, 'x');
  EXPECT_EQ(TextOf(*box), L"ad");
  box->SetCaret(2);
  Control(*box, 'v');
  EXPECT_EQ(TextOf(*box), L"adbc");
}

TEST_F(TextBoxTest, Paste_IsCutAtAThousandCharacters) {
  auto box = Box(std::wstring(995, L'a'), false);
  box->SetCaret(995);
  SetClipboard("0123456789");
  Control(*box, 'v');
  // Five units are free below the limit of 1000, so the first five of the ten pasted digits go in.
  EXPECT_EQ(TextOf(*box), std::wstring(995, L'a') + L"01234");
  EXPECT_EQ(box->GetCaret(), 1000u);
}

TEST_F(TextBoxTest, Paste_DropsControlsAndNeverSplitsAPair) {
  auto box = Box(L"", false);
  // The literal is split after \x1b because a hex escape takes every hex digit that follows, and
  // the b is one. Of the control characters, the escape is dropped while tab, carriage return and
  // line feed stay.
  SetClipboard("a\x1b" "b\tc\r\nd");
  Control(*box, 'v');
  EXPECT_EQ(TextOf(*box), L"ab\tc\r\nd");
  auto near_full = Box(std::wstring(999, L'a'), false);
  near_full->SetCaret(999);
  SetClipboard("\xF0\x9F\x98\x80");  // U+1F600, two units
  Control(*near_full, 'v');
  // One unit is free and the pair needs two, so the paste adds nothing.
  EXPECT_EQ(TextOf(*near_full).size(), 999u);
}

TEST_F(TextBoxTest, ObjectText_MalformedUtf8AndLoneSurrogatesBecomeReplacements) {
  // 0xFF cannot occur in UTF-8 and becomes one U+FFFD, while the letters around it are kept. The
  // four bytes after the b are U+1F600 and load as two units.
  auto box = ObjectBox("a\xFF" "b\xF0\x9F\x98\x80");
  EXPECT_EQ(TextOf(*box), L"a\xFFFD" "b\xD83D\xDE00");
  box->AppendRun(TextRun(L"\xDC00"));
  box->SyncTextToObject();
  // On the way out the low surrogate without its partner is written as U+FFFD, which is EF BF BD
  // in UTF-8; the whole pair before it returns to its four bytes.
  EXPECT_EQ(object_->text, "a\xEF\xBF\xBD" "b\xF0\x9F\x98\x80\xEF\xBF\xBD");
}

TEST_F(TextBoxTest, Copy_OfALoneSurrogateReachesTheClipboard) {
  auto box = Box(L"a\xDC00");
  box->SetSelection(0, 2);
  Control(*box, 'c');
  // The lone half is replaced by U+FFFD during conversion, so the copy still succeeds with valid
  // UTF-8.
  EXPECT_EQ(Clipboard(), "a\xEF\xBF\xBD");
}

TEST_F(TextBoxTest, Bold_WithoutAnObjectDoesNothing) {
  auto box = Box(L"ab");
  Control(*box, 'b');
  // 0.2 is the weight of a box that is not bold; the bold shortcut moves between it and 0.4.
  EXPECT_DOUBLE_EQ(box->Weight(), 0.2);
  EXPECT_EQ(box->StyleFlags(), 0u);
}

// An object straight from its defaults has weight 0.0: regular, so the first Control+B must
// make it bold.
TEST_F(TextBoxTest, Bold_OfARegularWeightOtherThan02TurnsBold) {
  object_->weight = 0.0f;
  auto box = ObjectBox("ab");
  FakeTextBoxHost host;
  box->SetHost(&host);
  ASSERT_DOUBLE_EQ(box->Weight(), 0.0);
  // The switch asks whether the weight is bold, not whether it equals 0.2. A test for exactly 0.2
  // would take 0.0 for bold and make the text regular.
  Control(*box, 'b');
  EXPECT_DOUBLE_EQ(box->Weight(), 0.4);
  EXPECT_EQ(box->StyleFlags() & kAnnoTextBoxStyleBold, kAnnoTextBoxStyleBold);
  EXPECT_EQ(object_->flags & kAnnoTextBoxStyleBold, kAnnoTextBoxStyleBold);
  EXPECT_FLOAT_EQ(box->GetFontDescriptor().Weight(), 0.4f);
  ASSERT_FALSE(host.notices.empty());
  EXPECT_EQ(host.notices.back().code, kAnnoTextBoxNotifyStyle);
  Control(*box, 'b');
  // Switching off gives 0.2, not the 0.0 the object started with.
  EXPECT_DOUBLE_EQ(box->Weight(), 0.2);
  EXPECT_EQ(object_->flags & kAnnoTextBoxStyleBold, 0u);
}

TEST_F(TextBoxTest, ItalicAndUnderline_ToggleInTheBoxAndTheObject) {
  auto box = ObjectBox("ab");
  Control(*box, 'i');
  // 21 is the control character of Control+U, the underline shortcut.
  Control(*box, 21);
  EXPECT_EQ(box->StyleFlags(), kAnnoTextBoxStyleItalic | kAnnoTextBoxStyleUnderline);
  EXPECT_EQ(object_->flags, kAnnoTextBoxStyleItalic | kAnnoTextBoxStyleUnderline);
  // The style is held by the box, the object and the font descriptor, and a shortcut has to change
  // all three together.
  EXPECT_EQ(box->GetFontDescriptor().StyleFlags(), box->StyleFlags());
  Control(*box, 'i');
  EXPECT_EQ(object_->flags, kAnnoTextBoxStyleUnderline);
}

// ---- Selections that reach past the text -------------------------------------------------------

TEST_F(TextBoxTest, Drag_FromTheSecondLetterPastTheTextSelectsIt) {
  auto box = Box(L"ab");
  bool handled = false;
  // x = 10 is the left edge of the b, so the drag is anchored at index 1.
  box->OnMouseMessage(0x201, AnnoTextBoxPoint(10, 5), handled);
  EXPECT_TRUE(handled);
  box->OnMouseMessage(0x200, AnnoTextBoxPoint(30, 5), handled);
  box->OnMouseMessage(0x202, AnnoTextBoxPoint(30, 5), handled);
  // The text has two units, yet the selection runs from 1 to 3. Code that uses a selection
  // therefore has to limit it to the text first, as the typed x does below by replacing just the
  // b.
  EXPECT_EQ(SelectionOf(*box), Selection(1u, 2));
  box->OnKeyChar('x');
  EXPECT_EQ(TextOf(*box), L"ax");
}

TEST_F(TextBoxTest, Delete_OfASelectionBeyondTheTextKeepsTheText) {
  auto box = Box(L"abc");
  box->SetCaret(3);
  box->SetSelection(5, 3);
  // The selection begins at 5, beyond the three letters, so limiting it to the text leaves nothing
  // to delete.
  box->OnKeyDown(46, kKeyDown);
  EXPECT_EQ(TextOf(*box), L"abc");
  box->SetSelection(5, 3);
  box->OnKeyChar(8);
  EXPECT_EQ(TextOf(*box), L"ab");  // nothing selected inside the text: the letter before goes
}

TEST_F(TextBoxTest, DeleteRange_OnlyFromZeroReplacesTheWholeText) {
  auto box = Box(L"abc");
  // The range reaches the text's end but begins at 1, so the a has to survive.
  box->DeleteRange(1, 3);
  EXPECT_EQ(TextOf(*box), L"a");
}

// ---- Pointer -----------------------------------------------------------------------------------

TEST_F(TextBoxTest, MouseDown_LeftOfASingleStopPutsTheCaretAtZero) {
  auto box = Box(L"a", false);
  box->SetCharRects({{10, 0, 20, 10}});
  // Starts the caret on the far side of the letter, so the expected 0 can come from the click
  // alone.
  box->SetCaret(1);
  bool handled = false;
  box->OnMouseMessage(0x201, AnnoTextBoxPoint(2, 5), handled);
  EXPECT_EQ(box->GetCaret(), 0u);
}

TEST_F(TextBoxTest, DoubleClick_SelectsAWordAndNothingOnASpace) {
  auto box = Box(L"ab cd");
  bool handled = false;
  // x = 35 falls on the c, which covers 30 to 40. The word runs from 3 to 5, and the caret goes to
  // its end.
  box->OnMouseMessage(0x203, AnnoTextBoxPoint(35, 5), handled);
  EXPECT_EQ(SelectionOf(*box), Selection(3u, 2));
  EXPECT_EQ(box->GetCaret(), 5u);
  box->OnMouseMessage(0x203, AnnoTextBoxPoint(25, 5), handled);
  // Asks for less than 1, not for 0, since the length is signed and either an empty or a negative
  // one means nothing is selected.
  EXPECT_LT(SelectionOf(*box).second, 1);
  EXPECT_EQ(box->GetCaret(), 2u);
}

TEST_F(TextBoxTest, HitTest_FarAwayCharactersAndPointsStayInRange) {
  auto box = Box(L"ab", false);
  // The first rectangle is 6e38 wide, more than a float can hold, so its width or middle may
  // become infinite. The test asks no more than that the index stays within the two letters.
  box->SetCharRects({{-3e38f, -3e38f, 3e38f, 3e38f}, {1e38f, 0, 3e38f, 10}});
  EXPECT_LE(box->HitTest(AnnoTextBoxPoint(INT32_MIN, INT32_MAX)), 2u);
  EXPECT_EQ(Box(L"", false)->HitTest(AnnoTextBoxPoint(5, 5)), 0u);
}

// ---- Caret moves -------------------------------------------------------------------------------

TEST_F(TextBoxTest, Arrows_WithoutCharactersKeepTheCaret) {
  auto box = Box(L"abc", false);
  // Without rectangles there are no lines to move between, so up and down have to leave the caret
  // alone.
  box->SetCaret(3);
  for (const uint32_t key : {38u, 40u}) {
    box->OnKeyDown(key, kKeyDown);
    EXPECT_EQ(box->GetCaret(), 3u) << key;
  }
  // Control stays held for the four arrows below; their exact result is left open and only the
  // range is checked.
  box->OnKeyDown(17, kKeyDown);
  for (const uint32_t key : {37u, 38u, 39u, 40u}) box->OnKeyDown(key, kKeyDown);
  EXPECT_LE(box->GetCaret(), 3u);
}

// After a load the caret sits at the text's end, which may lie beyond the characters laid out.
TEST_F(TextBoxTest, LineDown_WithTheCaretBeyondTheCharactersKeepsIt) {
  auto box = Box(L"abcdef", false);
  // Three of the six characters have rectangles, so the caret at 6 has none to read its line from.
  box->SetCharRects(EvenRects(3));
  box->SetCaret(6);
  box->OnKeyDown(40, kKeyDown);
  EXPECT_EQ(box->GetCaret(), 6u);
  box->OnKeyDown(38, kKeyDown);  // no line above the laid-out one
  EXPECT_EQ(box->GetCaret(), 6u);
}

TEST_F(TextBoxTest, LineUpAndDown_MoveBetweenLines) {
  auto box = Box(L"abcdef", false);
  std::vector<tagAnnoRectF> rects = EvenRects(3);
  for (const tagAnnoRectF& r : EvenRects(3, 20)) rects.push_back(r);
  box->SetCharRects(rects);
  // Index 4 is the left edge of the e, x = 10 on the second line. Going up keeps that x and finds
  // the b at index 1, and going down returns to 4.
  box->SetCaret(4);
  box->OnKeyDown(38, kKeyDown);
  EXPECT_EQ(box->GetCaret(), 1u);
  box->OnKeyDown(40, kKeyDown);
  EXPECT_EQ(box->GetCaret(), 4u);
}

TEST_F(TextBoxTest, Arrows_StepOverWholeStops) {
  auto box = Box(L"ae\u0301b", false);
  // The stops are (0, 1), (1, 2) and (3, 1), so the step right from 1 lands on 3 and never between
  // the letter and its mark.
  box->SetCharRects({{0, 0, 10, 10}, {10, 0, 20, 10}, {10, 0, 10, 10}, {20, 0, 30, 10}});
  box->SetCaret(1);
  box->OnKeyDown(39, kKeyDown);
  EXPECT_EQ(box->GetCaret(), 3u);
  box->OnKeyDown(37, kKeyDown);
  EXPECT_EQ(box->GetCaret(), 1u);
}

TEST_F(TextBoxTest, ShiftArrows_GrowAndShrinkTheSelection) {
  auto box = Box(L"abcd");
  box->SetCaret(1);
  // Shift stays down for both arrows. The selection keeps its start at 1 while the caret moves on
  // to 2 and then 3.
  box->OnKeyDown(16, kKeyDown);
  box->OnKeyDown(39, kKeyDown);
  EXPECT_EQ(SelectionOf(*box), Selection(1u, 1));
  box->OnKeyDown(39, kKeyDown);
  EXPECT_EQ(SelectionOf(*box), Selection(1u, 2));
  EXPECT_EQ(box->GetCaret(), 3u);
}

TEST_F(TextBoxTest, WordMoves) {
  auto box = Box(L"ab cd ef");
  box->SetCaret(0);
  // Moving right skips the rest of the word and the space and stops at the c. Moving left from the
  // end at 8 stops at the e, index 5.
  EXPECT_EQ(box->WordRight(), 3u);
  box->SetCaret(8);
  EXPECT_EQ(box->WordLeft(), 5u);
  EXPECT_EQ(Box(L"", false)->WordLeft(), 0u);
}

TEST_F(TextBoxTest, Control_KeyUpAfterSetControlPressedKeepsIt) {
  auto box = Box(L"ab");
  box->SetControlPressed(true);
  // Control set through SetControlPressed outlasts a release of key 17, so the next letter is
  // still a shortcut.
  box->OnKeyDown(17, kKeyUp);
  box->OnKeyChar('a');
  EXPECT_EQ(SelectionOf(*box), Selection(0u, 2));  // Control+A, not an "a"
}

TEST_F(TextBoxTest, CaretBlinksInTurnsOf401Ms) {
  auto box = Box(L"ab");
  bool handled = false;
  // The press starts a new blink turn with the caret shown; the times below count from here.
  box->OnMouseMessage(0x201, AnnoTextBoxPoint(0, 5), handled);
  EXPECT_TRUE(box->IsCaretVisible());
  // Moves the test clock without waiting. The caret is still shown at 400 ms, hidden at 401 and
  // shown again at 802.
  clock().step(400);
  EXPECT_TRUE(box->IsCaretVisible());
  clock().step(1);
  EXPECT_FALSE(box->IsCaretVisible());
  clock().step(401);
  EXPECT_TRUE(box->IsCaretVisible());
  // Outside the editing state the caret is hidden whatever the blink turn says.
  box->SetEditState(kAnnoTextBoxCleared);
  EXPECT_FALSE(box->IsCaretVisible());
}

// ---- Selection rectangles ----------------------------------------------------------------------

TEST_F(TextBoxTest, SelectionRects_OverTwoLinesReachTheTextAreaEdges) {
  object_->text_rect_i = {0, 0, 110, 40};
  auto box = ObjectBox("abcdef");  // text area (5, 5, 105, 35)
  std::vector<tagAnnoRectF> rects = LineOfRects({10, 10, 10}, 5);
  for (tagAnnoRectF r : LineOfRects({10, 10, 10}, 15)) rects.push_back(r);
  // Moves both lines to the text area's left edge at 5, so the c covers 25 to 35 and the e covers
  // 15 to 25 on the second line.
  for (tagAnnoRectF& r : rects) r.left += 5, r.right += 5;
  box->SetCharRects(rects);
  // Selects c, d and e. Because the selection runs on past the first line, that line's rectangle
  // reaches the area's right edge at 105; the second begins at the left edge, 5, and ends with the
  // e at 25.
  box->SetSelection(2, 3);
  std::vector<tagAnnoRectF> selection;
  box->GetSelectionRects(selection);
  ASSERT_EQ(selection.size(), 2u);
  ExpectRect(selection[0], 25, 5, 105, 15);
  ExpectRect(selection[1], 5, 15, 25, 25);
}

TEST_F(TextBoxTest, SelectionRects_OfTheWholeLeftAlignedTextStartAtTheTextArea) {
  object_->text_rect_i = {0, 0, 110, 40};
  auto box = ObjectBox("ab");
  box->SetCharRects({{20, 5, 30, 15}, {30, 5, 40, 15}});
  box->SetSelection(0, 2);
  std::vector<tagAnnoRectF> selection;
  box->GetSelectionRects(selection);
  ASSERT_EQ(selection.size(), 1u);
  // The letters begin at 20 but the rectangle begins at 5, the left edge of the text area. The
  // right side stays at the last letter.
  ExpectRect(selection[0], 5, 5, 40, 15);
  // Starts at the text's end, so nothing is covered; the rectangle left from the call before has
  // to be cleared.
  box->SetSelection(2, 1);
  box->GetSelectionRects(selection);
  EXPECT_TRUE(selection.empty());
}

// ---- Bounds from the object --------------------------------------------------------------------

TEST_F(TextBoxTest, SetBounds_OfALineInsetsTheTextArea) {
  auto box = ObjectBox("");
  box->SetBounds(0, 0, 40, 20);
  ExpectRect(box->GetTextRect(), 5, 5, 35, 15);
  ExpectRect(box->GetBounds(), 0, 0, 40, 20);
  // New bounds make the old character rectangles useless, so the box asks to be laid out again.
  EXPECT_TRUE(box->NeedsLayout());
}

TEST_F(TextBoxTest, SetBounds_OfAShapeTakesItsTextRectangleByShapeType) {
  object_->type = kAnnoWbObjTypeShape;
  object_->shape_type = 11;
  // Top and bottom are given the wrong way round; the rectangles computed from them have to come
  // out ordered.
  object_->text_rect_f = {0, 60, 100, 0};  // reversed vertically
  auto box = ObjectBox("");
  box->SetBounds(0, 0, 100, 60);
  // For shape type 11 the text gets the middle half of the width, 25 to 75, and the lower half of
  // the height, 30 to 60.
  ExpectRect(box->GetTextRect(), 25, 30, 75, 60);
  // The thumb stands 3 to the right of the text area, at 78, is 6 wide and has the same height.
  ExpectRect(box->GetScrollThumbRect(), 78, 30, 84, 60);
  object_->shape_type = 2;  // keeps its text rectangle
  // The shape type is read from the object while the bounds are set, so the change above takes
  // effect through this call.
  box->SetBounds(0, 0, 100, 60);
  ExpectRect(box->GetTextRect(), 0, 0, 100, 60);
}

TEST_F(TextBoxTest, SetBounds_WithoutAnObjectStoresOnlyTheBounds) {
  auto box = Box(L"");
  box->SetBounds(0, 0, 40, 20);
  ExpectRect(box->GetBounds(), 0, 0, 40, 20);
  ExpectRect(box->GetTextRect(), 0, 0, 0, 0);
}

// Text rectangles far outside the integers give a track and a centred rectangle without
// undefined conversions.
TEST_F(TextBoxTest, SetBounds_OfAHugeTextRectangleStaysInRange) {
  object_->type = kAnnoWbObjTypeShape;
  // Valid floats, but far beyond what a 32-bit integer holds, so they have to be limited before
  // any conversion.
  object_->text_rect_f = {-3e38f, -3e38f, 3e38f, 3e38f};
  auto box = ObjectBox("");
  box->SetBounds(0, 0, 100, 60);
  const tagAnnoRectF thumb = box->GetScrollThumbRect();
  // The thumb's left edge is the text area's right edge plus 3, with that edge held at the largest
  // 32-bit integer.
  EXPECT_FLOAT_EQ(thumb.left, 2147483647.0f + 3.0f);
  // No centred rectangle can be worked out from such a text area, and the result is the box's
  // bounds.
  ExpectRect(box->GetCenteredTextRect(), 0, 0, 100, 60);
}

TEST_F(TextBoxTest, CenteredTextRect_ShrinksByHalfTheWidthDifference) {
  auto box = ObjectBox("");
  box->SetBounds(0, 0, 40, 20);
  // The text area is 30 wide and the bounds 40, so each side moves in by (40 - 30) / 2 = 5.
  ExpectRect(box->GetCenteredTextRect(), 5, 5, 35, 15);
}

TEST_F(TextBoxTest, Load_TakesTextStyleAndBoundsFromTheObject) {
  object_->font_size = 300;
  object_->color = 0x11223344;
  object_->flags = kAnnoTextBoxStyleItalic;
  object_->alignment = std::make_pair(0u, 2u);
  object_->weight = 0.3f;
  object_->text_rect_i = {0, 20, 40, 0};
  auto box = ObjectBox("h\xC3\xA9");
  EXPECT_EQ(TextOf(*box), L"h\u00E9");
  EXPECT_EQ(box->GetCaret(), 2u);
  // The descriptor's size is limited to 255, so the object's 300 is not carried over whole and
  // does not wrap to 44.
  EXPECT_EQ(box->GetFontDescriptorAt(0).Size(), 255);
  // The object keeps red in the top byte and the descriptor keeps it in the lowest: 0x11, 0x22,
  // 0x33 come out reversed and the last byte, 0x44, is dropped.
  EXPECT_EQ(box->GetFontDescriptor().Color(), 0x00332211u);
  EXPECT_EQ(box->GetParagraphFormat().Record().alignment, 2);
  EXPECT_NEAR(box->Weight(), 0.3, 1e-6);
  // The object's rectangle has its top at 20 and its bottom at 0; loading puts them in order.
  ExpectRect(box->GetBounds(), 0, 0, 40, 20);
}

// ---- Host --------------------------------------------------------------------------------------

TEST_F(TextBoxTest, Redraw_WithoutAHostAnswers1) { EXPECT_EQ(Box(L"ab")->Redraw(), 1u); }

TEST_F(TextBoxTest, ScrollIntoView_PansWhenTheBoxEndsBelowThePoint) {
  object_->text_rect_i = {0, 100, 50, 200};
  auto box = ObjectBox("");
  FakeTextBoxHost host;
  // The second number is the scale; at 1 the box's coordinates and the point's can be compared
  // directly.
  host.geometry = {0.0f, 1.0f};
  box->SetHost(&host);
  box->ScrollIntoView(AnnoTextBoxPoint(0, 150));
  ASSERT_EQ(host.notices.size(), 2u);
  EXPECT_EQ(host.notices[0].code, kAnnoTextBoxNotifyPan);
  // The box ends at 200, which is 50 below the point at 150. The pan covers that and a margin of
  // 24, and is negative because the content moves up.
  EXPECT_FLOAT_EQ(host.notices[0].offset->y, -(50.0f + 24.0f));
  EXPECT_EQ(host.notices[1].code, kAnnoTextBoxNotifyObject);
  host.notices.clear();
  // A point above the whole box, and below that one past its end, lead to no pan: the box spans
  // 100 to 200.
  box->ScrollIntoView(AnnoTextBoxPoint(0, 0));
  box->ScrollIntoView(AnnoTextBoxPoint(0, 250));
  host.geometry = {1.0f, 0.0f};  // a scale of 0 puts the box nowhere
  box->ScrollIntoView(AnnoTextBoxPoint(0, 150));
  // At this scale the box's edge at 200 exceeds the float range, so no usable distance exists and
  // the host is not told to pan.
  host.geometry = {0.0f, 3e38f};
  box->ScrollIntoView(AnnoTextBoxPoint(0, 150));
  EXPECT_TRUE(host.notices.empty());
  EXPECT_EQ(host.bad_calls, 0);
}

}  // namespace
