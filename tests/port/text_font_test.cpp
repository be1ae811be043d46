// Tests of fonts: the pinned family is found as itself, a missing one is reported as substituted,
// and what a font cannot be made from is refused.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <string_view>

#include "port/test/port_test.h"
#include "port/text/font.h"

namespace {

using port::text::Font;

// The family every text test draws with (Debian's fonts-dejavu-core).
constexpr char kPinnedFamily[] = "DejaVu Sans";

// Creates fonts through the factory functions of Font and checks what family they ended up with.
// The tests keep two outcomes apart: a well-formed name that is not installed still yields a
// usable font, marked as substituted, while a malformed name or an unusable size yields no font
// and a logged reason. Results depend on the fonts installed on the machine, so exact families are
// expected only for the pinned one.
class TextFontTest : public port::test::PortTest {};

TEST_F(TextFontTest, PinnedFamilyIsFoundAsItself) {
  const std::optional<Font> font = Font::create(kPinnedFamily, 12);
  ASSERT_TRUE(font.has_value());
  EXPECT_EQ(font->resolved_family_name(), kPinnedFamily)
      << "the text tests need fonts-dejavu-core installed";
  EXPECT_FALSE(font->is_substituted());
}

TEST_F(TextFontTest, SystemFontsAreThePinnedFamily) {
  const std::optional<Font> regular = Font::system_font(11);
  const std::optional<Font> bold = Font::bold_system_font(9);
  ASSERT_TRUE(regular.has_value());
  ASSERT_TRUE(bold.has_value());
  EXPECT_EQ(regular->resolved_family_name(), kPinnedFamily);
  EXPECT_FALSE(regular->is_bold());
  EXPECT_EQ(bold->resolved_family_name(), kPinnedFamily);
  EXPECT_TRUE(bold->is_bold());
  EXPECT_FALSE(bold->is_italic());
  EXPECT_DOUBLE_EQ(bold->point_size(), 9);
}

TEST_F(TextFontTest, MissingFamilyIsReportedAsSubstituted) {
  const std::optional<Font> font = Font::create("No Such Family Anywhere", 12);
  ASSERT_TRUE(font.has_value());  // still drawable, in whatever fontconfig offers instead
  // family_name keeps the name that was asked for, while resolved_family_name gives the one
  // actually found.
  EXPECT_EQ(font->family_name(), "No Such Family Anywhere");
  EXPECT_TRUE(font->is_substituted());
  // The replacement varies with the installed fonts, so the test only requires that it has a name.
  EXPECT_FALSE(font->resolved_family_name().empty());
}

TEST_F(TextFontTest, FamilyCaseDoesNotCountAsSubstitution) {
  // The requested and resolved names differ in case here, so the comparison between them has to
  // ignore it.
  const std::optional<Font> font = Font::create("dejavu sans", 12);
  ASSERT_TRUE(font.has_value());
  EXPECT_FALSE(font->is_substituted());
}

TEST_F(TextFontTest, RefusesWhatNoFontCanBeMadeFrom) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  struct Case {
    const char* name;
    std::string_view family;
    double size;
  };
  // Each row has one fault. The byte 0xFF never occurs in UTF-8. The name with a NUL is given its
  // length, 6 + 1 + 4 = 11, because a string_view made from the bare literal would stop at the NUL
  // and hold just "DejaVu".
  const Case cases[] = {
      {"empty family", "", 12},
      {"family not UTF-8", "Deja\xFFVu", 12},
      {"family with a NUL", std::string_view("DejaVu\0Sans", 11), 12},
      {"zero size", kPinnedFamily, 0},
      {"negative size", kPinnedFamily, -3},
      {"NaN size", kPinnedFamily, kNaN},
      {"infinite size", kPinnedFamily, kInfinity},
      {"size past the limit", kPinnedFamily, Font::kMaxPointSize * 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared for each case, so the reason found below cannot be left over from the previous row.
    logs().clear();
    EXPECT_FALSE(Font::create(c.family, c.size).has_value());
    EXPECT_TRUE(logs().contains("[port::text::Font::create] refused")) << logs().text();
  }
  // The limit is inclusive: the maximum itself works, while twice the maximum was refused above.
  EXPECT_TRUE(Font::create(kPinnedFamily, Font::kMaxPointSize).has_value());
}

}  // namespace
