// Random sequences of keys, pastes, compositions, selections and clicks on the inline editor as
// the window server delivers them, checked after each step against what must always hold: the
// text is valid UTF-16 within the editor's cap, the selection and the composition lie inside it
// on whole characters, and the view draws.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "anno/text/anno_text_input.h"
#include "platform/mac/anno_text_input_mac.h"
#include "port/test/input_injection.h"
#include "port/ui/key_codes.h"
#include "port/ui/pasteboard.h"
#include "port/ui/text_view.h"
#include "tests/platform/mac/text_input_fixtures.h"

namespace {

using anno_text_input_test::CanvasTest;
using anno_text_input_test::ToolFormat;

// A character above U+FFFF takes two units, a high one followed by a low one: U+1F600 is D83D
// DE00. The two ranges do not overlap, so one unit is enough to tell which half it is.
bool IsHigh(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLow(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

bool IsValidUtf16(const std::u16string& text) {
  for (size_t i = 0; i < text.size(); ++i) {
    if (IsHigh(text[i])) {
      // A high half as the last unit fails on the size test, which also keeps text[i + 1] inside
      // the string.
      if (i + 1 >= text.size() || !IsLow(text[i + 1])) return false;
      // The low half just accepted is skipped, so a low half met by the branch below has no
      // partner before it.
      ++i;
    } else if (IsLow(text[i])) {
      return false;
    }
  }
  return true;
}

// Not between the halves of a pair.
bool OnCharacterStart(const std::u16string& text, size_t index) {
  // Index 0 and indexes at or past the end count as starts, and testing them first keeps both
  // lookups in range.
  return index == 0 || index >= text.size() || !IsLow(text[index]) || !IsHigh(text[index - 1]);
}

class TextInputRandomEditTest : public CanvasTest {
 protected:
  void SetUp() override {
    CanvasTest::SetUp();
    // The general pasteboard is shared by the whole process, so what an earlier test left there
    // could otherwise be pasted here.
    port::ui::Pasteboard::general().reset();
    input_ = CreateAnnoTextInput();
    ASSERT_NE(input_, nullptr);
    format_ = ToolFormat();
  }
  void TearDown() override {
    // The input goes first, so that an editor still open can leave the canvas before the base
    // class takes the canvas down.
    input_.reset();
    CanvasTest::TearDown();
  }

  std::unique_ptr<CAnnoTextInput> input_;
  tagAnnoToolFormat format_;
};

TEST_F(TextInputRandomEditTest, KeepsItsTextWholeAndItsRangesInside) {
  // The list mixes plain text with a surrogate pair, a letter with a combining accent, a line
  // break and a high half on its own.
  const std::vector<std::u16string> typed{u"a", u"xyz", u"\U0001F600", u"e\u0301", u"\n",
                                          std::u16string(1, u'\xD800'), u"\U0001F44D b"};
  // Some clips are not valid UTF-8: an encoded surrogate and a two-byte sequence cut after its
  // first byte. 1500 units fit once but not twice under the cap of 2000, and 2100 do not fit even
  // into an empty editor.
  const std::vector<std::string> clips{"pq", "\xF0\x9F\x98\x80", std::string(1500, 'w'),
                                       "\xED\xA0\x80", "\xC3", std::string(2100, 'v')};
  const std::vector<uint16_t> keys{port::ui::kVirtualKeyLeftArrow, port::ui::kVirtualKeyRightArrow,
                                   port::ui::kVirtualKeyUpArrow, port::ui::kVirtualKeyDownArrow,
                                   port::ui::kVirtualKeyDelete, port::ui::kVirtualKeyForwardDelete,
                                   port::ui::kVirtualKeyReturn};
  auto* mac = static_cast<CAnnoTextInputMac*>(input_.get());
  for (uint32_t seed = 1; seed <= 5; ++seed) {
    // The standard fixes the output of mt19937, so a seed and step named in a failure replay the
    // same sequence.
    std::mt19937 random(seed);
    // n must not be 0. The callers pass constants, sizes of filled lists or the text length plus
    // 3.
    const auto pick = [&](size_t n) { return static_cast<size_t>(random() % n); };
    const tagAnnoWindow where = Where({40, 40, 40, 40});
    ASSERT_EQ(input_->BeginEditing(&where, &format_, 0), 0u);
    // The raw pointer is kept for all 120 steps. That holds because no step presses Esc or begins
    // another edit, and it is checked again after each step.
    CAnnoTextInputView* view = mac->controller()->annoTextInputView();
    ASSERT_NE(view, nullptr);
    std::string log;
    for (int step = 0; step < 120; ++step) {
      const size_t length = view->length();
      // Cases 0 and 1 share a branch, so insertion comes up twice as often as the others; 8 falls
      // to the default.
      switch (pick(9)) {
        case 0:
        case 1: {
          const size_t k = pick(typed.size());
          log += " insert" + std::to_string(k);
          // What an insertion must give: the composition, or else the selection, replaced.
          const std::u16string before = view->string();
          const port::ui::TextRange target = view->marked_range().value_or(view->selected_range());
          const std::u16string clean = port::ui::sanitized_utf16(typed[k]);
          // With "abcd", a target of {1, 2} and "xyz", this gives "a" + "xyz" + "d".
          const std::u16string expected =
              before.substr(0, target.location) + clean + before.substr(target.end());
          if (view->insert_text(typed[k])) {
            ASSERT_EQ(view->string(), expected) << log;
            ASSERT_EQ(view->selected_range(),
                      (port::ui::TextRange{target.location + clean.size(), 0}));
          } else {
            ASSERT_EQ(view->string(), before) << log;
            // A refusal is accepted solely when the result would have passed the cap; refusing for
            // another reason fails here.
            ASSERT_GT(expected.size(), CAnnoTextInputController::kMaxTextLength);
          }
          break;
        }
        case 2: {
          const uint16_t key = keys[pick(keys.size())];
          const uint64_t shift = pick(3) == 0 ? port::ui::kEventModifierFlagShift : 0;
          log += " key" + std::to_string(key) + (shift != 0 ? "+shift" : "");
          port::test::press_key(key, {}, shift);
          break;
        }
        case 3: {
          const size_t from = pick(length + 3);
          // One time in six the count is so large that location plus count wraps round: from 4
          // gives SIZE_MAX - 2, and the sum wraps to 1. The start itself may also lie up to two
          // units past the end.
          const size_t count = pick(6) == 0 ? SIZE_MAX - from / 2 : pick(length + 3);
          log += " select" + std::to_string(from) + "," + std::to_string(count);
          view->set_selected_range({from, count});
          break;
        }
        case 4: {
          const size_t k = pick(typed.size());
          // The range counts from the start of the marked text and can reach beyond it, so the
          // view has to bring it inside.
          const port::ui::TextRange inside{pick(4), pick(4)};
          log += " mark" + std::to_string(k);
          view->set_marked_text(pick(4) == 0 ? u"" : typed[k], inside);
          break;
        }
        case 5:
          log += " unmark";
          view->unmark_text();
          break;
        case 6: {
          // Two times in three the pasteboard is left alone, so a paste can also bring back what
          // an earlier copy or cut put there.
          if (pick(3) == 0) {
            const size_t k = pick(clips.size());
            log += " clip" + std::to_string(k);
            port::ui::Pasteboard& pasteboard = port::ui::Pasteboard::general();
            pasteboard.clear_contents();
            pasteboard.set_string(clips[k], port::ui::kStringPboardType);
          }
          const char* command = std::vector<const char*>{"a", "c", "x", "v"}[pick(4)];
          log += std::string(" cmd+") + command;
          port::test::press_key(0, command, port::ui::kEventModifierFlagCommand);
          break;
        }
        case 7: {
          const port::gfx::Rect frame = view->frame();
          // The click lands 12 to 111 points right and 12 to 71 down from the corner, which may be
          // on the text, on the border or outside the box.
          const port::gfx::Point at{frame.x + 12 + static_cast<double>(pick(100)),
                                    frame.y + 12 + static_cast<double>(pick(60))};
          log += " click";
          port::test::click(OnScreen(at));
          break;
        }
        default:
          log += " type";
          port::test::type_text("ok");
          break;
      }
      // Drawing after each step lets a broken layout show at the step that caused it.
      window_->display_if_needed();
      SCOPED_TRACE(testing::Message() << "seed " << seed << " step " << step << ":" << log);
      ASSERT_EQ(mac->controller()->annoTextInputView(), view);
      const std::u16string& text = view->string();
      ASSERT_TRUE(IsValidUtf16(text));
      ASSERT_LE(text.size(), CAnnoTextInputController::kMaxTextLength);
      const port::ui::TextRange selection = view->selected_range();
      ASSERT_LE(selection.location, text.size());
      // The length is compared with what remains after the location, since the sum of the two
      // could wrap and look small.
      ASSERT_LE(selection.length, text.size() - selection.location);
      if (const std::optional<port::ui::TextRange> marked = view->marked_range()) {
        ASSERT_LE(marked->location, text.size());
        ASSERT_LE(marked->length, text.size() - marked->location);
        ASSERT_TRUE(OnCharacterStart(text, marked->location));
        ASSERT_TRUE(OnCharacterStart(text, marked->end()));
      }
    }
    // The answer 0 confirms that the edit was still open after the last step.
    ASSERT_EQ(input_->EndEditing(), 0u);
  }
}

}  // namespace
