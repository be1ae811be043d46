// The clipboard over the general pasteboard: a round trip outside the Basic Multilingual Plane,
// the pasteboard's plain-string contents, an empty pasteboard, and malformed units replaced.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/mac/anno_clipboard_manager.h"
#include "port/test/port_test.h"
#include "port/ui/pasteboard.h"

namespace {

using port::ui::Pasteboard;

class ClipboardTest : public port::test::PortTest {
 protected:
  CAnnoClipboardManagerMac clipboard_;
};

TEST_F(ClipboardTest, TextOutsideTheBasicPlaneComesBackAsTheSamePairs) {
  // "a", U+1F600 as a surrogate pair, "€".
  const std::wstring text{L'a', 0xD83D, 0xDE00, 0x20AC};
  ASSERT_TRUE(clipboard_.SetText(text));
  EXPECT_EQ(Pasteboard::general().types(), std::vector<std::string>{"NSStringPboardType"});
  EXPECT_EQ(Pasteboard::general().string_for_type("NSStringPboardType"),
            "a\xF0\x9F\x98\x80\xE2\x82\xAC");
  EXPECT_EQ(clipboard_.GetText(), text);
}

TEST_F(ClipboardTest, EmptyPasteboardGivesEmptyText) {
  EXPECT_EQ(clipboard_.GetText(), L"");
  Pasteboard::general().declare_types({"public.png"}, nullptr);
  EXPECT_EQ(clipboard_.GetText(), L"");
}

TEST_F(ClipboardTest, ReplacesContentsAndMalformedUnits) {
  ASSERT_TRUE(clipboard_.SetText(L"first"));
  ASSERT_TRUE(clipboard_.SetText(std::wstring{L'x', 0xD800}));  // a lone high surrogate
  EXPECT_EQ(clipboard_.GetText(), (std::wstring{L'x', 0xFFFD}));
  EXPECT_TRUE(logs().contains("1 malformed UTF-16 units replaced"));
}

TEST_F(ClipboardTest, TextFromOthersIsReadAsUnits) {
  Pasteboard::general().clear_contents();
  ASSERT_TRUE(Pasteboard::general().set_string("\xC3\xA9t\xC3\xA9", "NSStringPboardType"));
  EXPECT_EQ(clipboard_.GetText(), (std::wstring{0xE9, L't', 0xE9}));
}

}  // namespace
