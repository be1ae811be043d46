// Font descriptor names: counts from the wire that exceed the array or the section, names that
// fill the array, and assignment from a plain descriptor.
#include <gtest/gtest.h>

#include <string>

#include "anno/text/anno_font_descriptor.h"
#include "tests/anno/text/text_fixtures.h"
#include "tests/anno/text/text_wire_bytes.h"

namespace {

using anno_test::Bytes;
using anno_test::Received;
using anno_test::WireBytes;
using anno_test::Written;

// A descriptor section of size and alpha with the given names (face name first) and their
// counts as given.
Bytes FontWithNames(const std::u16string (&names)[4], const uint32_t (&counts)[4],
                    uint8_t size = 10, float alpha = 1.0f) {
  size_t units = 0;
  // Adds up the units really present in the names, whatever the counts claim, so a test can send
  // counts that disagree with the data.
  for (const std::u16string& name : names) units += name.size();
  WireBytes bytes;
  // The section length grows by two bytes for each UTF-16 unit given: "Arial" alone makes 43 + 10
  // = 53. Since it ignores the counts, a count larger than its name points past the section's end.
  bytes.Head(43, static_cast<uint32_t>(43 + 2 * units))
      .U8(size).U32(0).F32(alpha).F32(0.0f).U32(0).F32(0.0f);
  for (const uint32_t count : counts) bytes.U32(count);
  for (const std::u16string& name : names) bytes.Units(name);
  return bytes;
}

// Reads up to the first NUL or to the array's end. An array left without a terminator therefore
// gives 64 units and fails a comparison with 63.
std::u16string NameOf(const uint16_t (&name)[64]) {
  std::u16string text;
  for (size_t i = 0; i < 64 && name[i] != 0; ++i) text.push_back(static_cast<char16_t>(name[i]));
  return text;
}

TEST(FontDescriptorNames, ANameLongerThanTheArrayIsCutAndTheNextNameIsStillFound) {
  const std::u16string long_name(70, u'x');
  const std::u16string names[4] = {long_name, u"Serif", u"", u""};
  const uint32_t counts[4] = {70, 5, 0, 0};
  CAnnoFontDescriptor font;
  CAnnoBuf stream = Received(FontWithNames(names, counts));
  ASSERT_EQ(font.Deserialize(stream), 0u);
  EXPECT_EQ(font.FaceNameLength(), CAnnoFontDescriptor::kMaxNameUnits);
  EXPECT_EQ(font.Record().face_name[63], 0) << "always NUL-terminated";
  // Found only if the reader moves on by all 70 units sent. Moving on by just the units it kept
  // would start this name inside the x's.
  EXPECT_EQ(NameOf(font.Record().extra_names[0]), u"Serif");
  EXPECT_EQ(stream.Position(), stream.Length());
}

TEST(FontDescriptorNames, ANameThatFillsAllSixtyFourUnitsKeepsSixtyThreeAndItsTerminator) {
  const std::u16string full(64, u'y');
  const std::u16string names[4] = {full, u"", u"", u""};
  const uint32_t counts[4] = {64, 0, 0, 0};
  CAnnoFontDescriptor font;
  CAnnoBuf stream = Received(FontWithNames(names, counts));
  ASSERT_EQ(font.Deserialize(stream), 0u);
  EXPECT_EQ(NameOf(font.Record().face_name), std::u16string(63, u'y'));
  // Written back with the name as kept.
  const std::u16string kept[4] = {std::u16string(63, u'y'), u"", u"", u""};
  // The count written is that of the kept units, so the section is also one unit shorter than the
  // one received.
  const uint32_t kept_counts[4] = {63, 0, 0, 0};
  EXPECT_EQ(Written(font), FontWithNames(kept, kept_counts));
}

TEST(FontDescriptorNames, RejectsANameCountPastTheSectionEnd) {
  struct CountCase {
    const char* name;
    uint32_t counts[4];
  };
  // The names hold five units in all. The first case asks for a sixth, the second reads the five
  // and then wants one more for the last name, and the third needs 0x1FFFFFFFE bytes, which does
  // not fit in 32 bits.
  const CountCase cases[] = {
      {"face name one unit longer than sent", {6, 0, 0, 0}},
      {"an extra name beyond the data", {5, 0, 0, 1}},
      {"a count near 2^32", {0xFFFFFFFF, 0, 0, 0}},
  };
  const std::u16string names[4] = {u"Arial", u"", u"", u""};
  for (const CountCase& c : cases) {
    CAnnoFontDescriptor font(anno_test::ArialFont());
    // Differs from the 10 in the stream, so a reader that stores fields before it has checked the
    // counts is caught.
    font.MutableRecord().size = 99;
    CAnnoBuf stream = Received(FontWithNames(names, c.counts));
    EXPECT_NE(font.Deserialize(stream), 0u) << c.name;
    EXPECT_EQ(font.Size(), 99) << c.name << ": the descriptor stays as it was";
  }
}

TEST(FontDescriptorAssignment, CopiesEveryFieldAndEndsEachFullNameAtSixtyThreeUnits) {
  tagAnnoFontDescriptor plain = anno_test::ArialFont();
  plain.length = 544;
  plain.field28 = 2.5f;
  // Fills all 64 units, which leaves the source without a terminator; the assignment has to supply
  // one by giving up the last unit.
  for (uint16_t& unit : plain.face_name) unit = u'a';
  for (auto& name : plain.extra_names) {
    for (uint16_t& unit : name) unit = u'b';
  }
  CAnnoFontDescriptor font;
  font = plain;
  EXPECT_EQ(font.Record().length, 544);
  EXPECT_EQ(font.Record().field28, 2.5f);
  EXPECT_EQ(font.Color(), 0x00112233u);
  EXPECT_TRUE(font.IsBold());
  EXPECT_EQ(NameOf(font.Record().face_name), std::u16string(63, u'a'));
  for (const auto& name : font.Record().extra_names) {
    EXPECT_EQ(NameOf(name), std::u16string(63, u'b'));
  }
}

TEST(FontDescriptorNames, AWriterNeverSendsMoreThanTheKeptUnitsOfAFullArray) {
  CAnnoFontDescriptor font;
  // Filled directly, past the rule that keeps the last unit NUL.
  for (uint16_t& unit : font.MutableRecord().face_name) unit = u'z';
  const std::u16string kept[4] = {std::u16string(63, u'z'), u"", u"", u""};
  const uint32_t kept_counts[4] = {63, 0, 0, 0};
  // Size 0 and alpha 0.0 are what a default descriptor holds, in place of the helper's 10 and 1.0.
  EXPECT_EQ(Written(font), FontWithNames(kept, kept_counts, 0, 0.0f));
}

}  // namespace
