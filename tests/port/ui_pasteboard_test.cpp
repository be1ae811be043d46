// The pasteboard: strings round-trip as UTF-8 with any code point, declared types bound what may
// be written, clearing allows any type, the change count grows with new contents, bad text is
// refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "port/test/port_test.h"
#include "port/ui/pasteboard.h"

namespace {

using port::ui::kStringPboardType;
using port::ui::Pasteboard;

class PasteboardTest : public port::test::PortTest {
 protected:
  Pasteboard& board() { return Pasteboard::general(); }
};

TEST_F(PasteboardTest, StringsRoundTripWithCodePointsOutsideTheBasicPlane) {
  const std::vector<std::string> texts = {
      "",
      "plain ascii",
      "caf\xC3\xA9 \xE2\x82\xAC",                 // é, €
      "\xF0\x9D\x84\x9E clef \xF0\x9F\x98\x80",   // U+1D11E, U+1F600
      "\xF4\x8F\xBF\xBF",                         // U+10FFFF, the last code point
  };
  for (const std::string& text : texts) {
    board().declare_types({kStringPboardType}, nullptr);
    ASSERT_TRUE(board().set_string(text, kStringPboardType)) << text;
    EXPECT_EQ(board().string_for_type(kStringPboardType), text);
  }
}

TEST_F(PasteboardTest, OnlyDeclaredTypesMayBeWrittenUntilTheContentsAreCleared) {
  EXPECT_FALSE(board().set_string("early", kStringPboardType));  // fresh: nothing declared
  board().declare_types({"public.html"}, nullptr);
  EXPECT_FALSE(board().set_string("text", kStringPboardType));
  EXPECT_TRUE(board().set_string("<b>", "public.html"));

  board().clear_contents();
  EXPECT_TRUE(board().set_string("any", kStringPboardType));
  EXPECT_EQ(board().types(), std::vector<std::string>{kStringPboardType});
  EXPECT_FALSE(board().set_string("x", ""));
}

TEST_F(PasteboardTest, NewContentsDropTheOldStringsAndCountAsAChange) {
  int owner = 0;
  const long first = board().declare_types({kStringPboardType, kStringPboardType}, &owner);
  EXPECT_EQ(board().types(), std::vector<std::string>{kStringPboardType});  // kept once
  EXPECT_EQ(board().owner(), &owner);
  ASSERT_TRUE(board().set_string("old", kStringPboardType));
  ASSERT_TRUE(board().set_string("newer", kStringPboardType));  // replaces within the contents
  EXPECT_EQ(board().change_count(), first);
  EXPECT_EQ(board().string_for_type(kStringPboardType), "newer");

  const long second = board().declare_types({kStringPboardType}, nullptr);
  EXPECT_EQ(second, first + 1);
  EXPECT_EQ(board().string_for_type(kStringPboardType), std::nullopt);
  EXPECT_EQ(board().clear_contents(), second + 1);
}

TEST_F(PasteboardTest, TextThatIsNotUtf8IsRefusedAndKeepsTheOldString) {
  board().declare_types({kStringPboardType}, nullptr);
  ASSERT_TRUE(board().set_string("kept", kStringPboardType));
  EXPECT_FALSE(board().set_string("\xED\xA0\xBD", kStringPboardType));   // lone surrogate
  EXPECT_FALSE(board().set_string("\xC0\xAF", kStringPboardType));       // overlong '/'
  EXPECT_FALSE(board().set_string("\xF0\x9F\x98", kStringPboardType));   // cut short
  EXPECT_EQ(board().string_for_type(kStringPboardType), "kept");
  EXPECT_TRUE(logs().contains("not valid UTF-8"));
}

}  // namespace
