// Random sequences of keys, shortcuts, pointer messages, pastes, undos and redos on the in-canvas
// text box, laid out after every step as the renderer lays it out (or left with the rectangles of
// an older layout), checked after each step for runs that follow one another, a caret and a
// selection inside the text, the character cap, and text that stays valid UTF-16.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "anno/text/anno_text_box_impl.h"
#include "anno/text/anno_text_box_units.h"
#include "port/test/port_test.h"
#include "port/ui/pasteboard.h"
#include "tests/anno/text/text_box_fakes.h"

namespace {

std::wstring TextOf(const CAnnoTextBoxImpl& box) {
  std::wstring text;
  for (const CAnnoTextRun& run : box.GetRuns()) text += run.text;
  return text;
}

// What the renderer hands back: a rectangle per unit, the two halves of a pair on one left edge,
// 20 characters to a line and a new line after each line break.
std::vector<tagAnnoRectF> LayOut(const std::wstring& text) {
  std::vector<tagAnnoRectF> rects;
  float x = 0;
  float top = 0;
  int on_line = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const bool second_half = i > 0 && AnnoIsLowSurrogate(static_cast<uint32_t>(text[i])) &&
                             AnnoIsHighSurrogate(static_cast<uint32_t>(text[i - 1]));
    if (second_half) {
      rects.push_back(rects.back());
      continue;
    }
    if (on_line == 20) {
      x = 0, top += 12, on_line = 0;
    }
    rects.push_back({x, top, x + 10, top + 10});
    x += 10;
    ++on_line;
    if (text[i] == L'\n' || text[i] == L'\r') x = 0, top += 12, on_line = 0;
  }
  return rects;
}

bool IsValidUtf16(const std::wstring& text) {
  for (size_t i = 0; i < text.size(); ++i) {
    const auto unit = static_cast<uint32_t>(text[i]);
    if (AnnoIsHighSurrogate(unit)) {
      if (i + 1 >= text.size() || !AnnoIsLowSurrogate(static_cast<uint32_t>(text[i + 1]))) {
        return false;
      }
      ++i;
    } else if (AnnoIsLowSurrogate(unit)) {
      return false;
    }
  }
  return true;
}

class TextBoxRandomEditTest : public port::test::PortTest,
                              public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    PortTest::SetUp();
    port::ui::Pasteboard::general().reset();
  }
};

uint64_t Point(int32_t x, int32_t y) {
  return uint64_t{static_cast<uint32_t>(x)} | (uint64_t{static_cast<uint32_t>(y)} << 32);
}

// The parameter: the box is laid out after every step (true) or only now and then (false).
TEST_P(TextBoxRandomEditTest, KeepsItsTextWholeAndItsCaretInside) {
  const bool always_laid_out = GetParam();
  const std::vector<uint32_t> keys{'a', 'b', ' ', 'f', 'i', 'l', 0x301, 0x1F600, 0x1F44D,
                                   '\n', '\t', 27, 8, 0xD800, 0xE9};
  const std::vector<std::string> clips{"xy", "\xF0\x9F\x98\x80z", std::string(600, 'p'),
                                       "\xED\xA0\x80", "a\x01" "b", "\xC3"};
  for (uint32_t seed = 1; seed <= 60; ++seed) {
    std::mt19937 random(seed);
    const auto pick = [&](size_t n) { return static_cast<size_t>(random() % n); };
    auto box = std::make_unique<CAnnoTextBoxImpl>(nullptr);
    std::string log;  // the steps so far, shown when a check fails
    bool redone = false;  // a redo may bring back text typed before the text was shortened
    for (int step = 0; step < 400; ++step) {
      if (always_laid_out || pick(8) == 0) {
        if (!always_laid_out) log += " layout";
        box->SetCharRects(LayOut(TextOf(*box)));
      }
      bool handled = false;
      switch (pick(9)) {
        case 0:
        case 1:
        case 2: {
          const uint32_t key = keys[pick(keys.size())];
          log += " char:" + std::to_string(key);
          box->OnKeyChar(key);
          break;
        }
        case 3: {
          const uint32_t key = 37 + static_cast<uint32_t>(pick(4));
          const bool shift = pick(2) == 0;
          const bool control = !shift && pick(3) == 0;
          log += std::string(shift ? " shift" : control ? " ctrl" : "") + "+arrow" +
                 std::to_string(key);
          if (shift) box->OnKeyDown(16, 1);
          if (control) box->OnKeyDown(17, 1);
          box->OnKeyDown(key, 1);
          box->OnKeyDown(16, 0);
          box->OnKeyDown(17, 0);
          break;
        }
        case 4:
          log += " del";
          box->OnKeyDown(46, 1);
          break;
        case 5: {
          const std::vector<uint32_t> shortcuts{'a', 'c', 'v', 'x', 'y', 'z', 'z'};
          if (pick(4) == 0) {
            const size_t clip = pick(clips.size());
            log += " clip" + std::to_string(clip);
            port::ui::Pasteboard& pasteboard = port::ui::Pasteboard::general();
            pasteboard.clear_contents();
            pasteboard.set_string(clips[clip], port::ui::kStringPboardType);
          }
          const uint32_t shortcut = shortcuts[pick(shortcuts.size())];
          redone = redone || shortcut == 'y';
          log += std::string(" ctrl+") + static_cast<char>(shortcut);
          box->OnKeyDown(17, 1);
          box->OnKeyChar(shortcut);
          box->OnKeyDown(17, 0);
          break;
        }
        case 6: {
          const uint64_t at = Point(static_cast<int32_t>(pick(260)) - 20,
                                    static_cast<int32_t>(pick(200)) - 20);
          const uint32_t message = std::vector<uint32_t>{0x200, 0x201, 0x202, 0x203}[pick(4)];
          log += " mouse" + std::to_string(message) + "@" + std::to_string(static_cast<int32_t>(at)) +
                 "," + std::to_string(static_cast<int32_t>(at >> 32));
          box->OnMouseMessage(message, at, handled);
          break;
        }
        case 7: {
          std::vector<tagAnnoRectF> rects;
          box->GetSelectionRects(rects);
          (void)box->GetPlainText();
          (void)box->IsOverflowing();
          break;
        }
        default:
          log += " bs";
          box->OnKeyChar(8);
          break;
      }
      const std::wstring text = TextOf(*box);
      SCOPED_TRACE(testing::Message() << "seed " << seed << " step " << step << ":" << log);
      uint32_t start = 0;
      for (const CAnnoTextRun& run : box->GetRuns()) {
        ASSERT_EQ(run.start, start);
        ASSERT_EQ(run.length, run.text.size());
        start += run.length;
      }
      if (!redone) {
        ASSERT_LE(text.size(), kAnnoTextBoxMaxChars);
      }
      ASSERT_TRUE(IsValidUtf16(text));
      ASSERT_LE(box->GetCaret(), text.size());
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Layout, TextBoxRandomEditTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "AfterEveryStep" : "NowAndThen";
                         });

}  // namespace

// Typing, pasting and deleting, laid out after every step, then undone step by step: each undo
// gives back the text as it was before its edit, and the last one the text the box began with.
TEST_F(TextBoxRandomEditTest, UndoingEveryEditGivesBackEachEarlierText) {
  const std::vector<uint32_t> keys{'a', ' ', 'f', 'i', 0x1F600, '\n', 0xE9};
  const std::vector<std::string> clips{"xy", "\xF0\x9F\x98\x80z", "q\xC3"};
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    std::mt19937 random(seed);
    const auto pick = [&](size_t n) { return static_cast<size_t>(random() % n); };
    auto box = std::make_unique<CAnnoTextBoxImpl>(nullptr);
    CAnnoTextRun run;
    run.text = L"ab\xD83D\xDC4D" L"cd";
    box->AppendRun(run);
    std::vector<std::wstring> texts{TextOf(*box)};  // before each recorded edit
    std::vector<size_t> depths{0};
    for (int step = 0; step < 60; ++step) {
      box->SetCharRects(LayOut(TextOf(*box)));
      const size_t length = TextOf(*box).size();
      switch (pick(5)) {
        case 0: box->OnKeyChar(keys[pick(keys.size())]); break;
        case 1: box->OnKeyChar(8); break;
        case 2: box->OnKeyDown(46, 1); break;
        case 3: {
          port::ui::Pasteboard& pasteboard = port::ui::Pasteboard::general();
          pasteboard.clear_contents();
          pasteboard.set_string(clips[pick(clips.size())], port::ui::kStringPboardType);
          box->OnKeyDown(17, 1);
          box->OnKeyChar('v');
          box->OnKeyDown(17, 0);
          break;
        }
        default: {
          bool handled = false;
          const uint64_t at = Point(static_cast<int32_t>(pick(200)), 5);
          box->OnMouseMessage(0x201, at, handled);
          box->OnMouseMessage(0x200, Point(static_cast<int32_t>(pick(200)), 5), handled);
          box->OnMouseMessage(0x202, at, handled);
          (void)length;
          break;
        }
      }
      if (box->UndoDepth() != depths.back()) {
        texts.push_back(TextOf(*box));
        depths.push_back(box->UndoDepth());
      }
    }
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    for (size_t k = depths.size() - 1; k > 0; --k) {
      // One undo for each command the recorded step pushed.
      for (size_t d = depths[k]; d > depths[k - 1]; --d) {
        box->SetCharRects(LayOut(TextOf(*box)));
        box->Undo();
      }
      std::string history;
      for (size_t j = 0; j <= k; ++j) {
        history += " [";
        for (wchar_t c : texts[j]) history += c < 128 && c >= 32 ? std::string(1, char(c)) : "\\" + std::to_string(int(c));
        history += "]";
      }
      ASSERT_EQ(TextOf(*box), texts[k - 1]) << "undo to step " << k - 1 << history;
    }
  }
}
