// Section framing of the text-format records as a reader meets it from other peers: longer and
// shorter headers, trailing data, lengths that do not add up, and a stream that cannot grow.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <utility>
#include <functional>
#include <iterator>

#include "anno/doc/anno_fill_format.h"
#include "anno/doc/anno_line_format.h"
#include "anno/text/anno_font_descriptor.h"
#include "anno/text/anno_text_bullet.h"
#include "anno/text/anno_text_frame.h"
#include "anno/text/anno_text_paragraph.h"
#include "anno/text/anno_text_ruler.h"
#include "tests/anno/text/text_fixtures.h"
#include "tests/anno/text/text_wire_bytes.h"

namespace {

using anno_test::Bytes;
using anno_test::Received;
using anno_test::WireBytes;
using anno_test::Written;

// ---- Longer, shorter and padded sections ------------------------------------------------------

TEST(TextSectionReader, SkipsTheExtraFixedFieldsOfANewerWritersLongerHeader) {
  // The Helvetica-less Arial descriptor with 4 unknown fixed bytes after the counts: header 47.
  const Bytes bytes = WireBytes()
                          .Head(47, 57)
                          .U8(12).U32(0x00112233).F32(1.0f).F32(0.4f).U32(9).F32(0.0f)
                          .U32(5).U32(0).U32(0).U32(0)
                          .U32(0xDEADBEEF)  // a field this version does not know
                          .Units(u"Arial");
  CAnnoFontDescriptor font;
  CAnnoBuf stream = Received(bytes);
  ASSERT_EQ(font.Deserialize(stream), 0u);
  EXPECT_EQ(stream.Position(), bytes.size());
  EXPECT_EQ(font.Record().face_name[0], u'A');
  EXPECT_EQ(font.FaceNameLength(), 5u);
  EXPECT_EQ(font.Color(), 0x00112233u);
  EXPECT_EQ(font.Record().length, 47);  // the framing read is kept
  // Written again it is this version's section.
  EXPECT_EQ(Written(font), anno_test::ArialFontBytes());
}

TEST(TextSectionReader, AShortHeaderStillReadsEveryFixedFieldAndThePayloadAfterThem) {
  // A font descriptor whose header says 6 (the two lengths alone) but which carries all its
  // fixed fields and a face name: everything is read, the name right after the counts.
  const Bytes bytes = WireBytes()
                          .Head(6, 53)
                          .U8(12).U32(0x00112233).F32(1.0f).F32(0.4f).U32(9).F32(0.0f)
                          .U32(5).U32(0).U32(0).U32(0)
                          .Units(u"Arial");
  CAnnoFontDescriptor font;
  CAnnoBuf stream = Received(bytes);
  ASSERT_EQ(font.Deserialize(stream), 0u);
  EXPECT_EQ(stream.Position(), bytes.size());
  EXPECT_EQ(font.Record().size, 12);
  EXPECT_EQ(font.Color(), 0x00112233u);
  EXPECT_EQ(font.StyleFlags(), 9u);
  EXPECT_EQ(font.FaceNameLength(), 5u);
  EXPECT_EQ(font.Record().face_name[4], u'l');
}

TEST(TextSectionReader, FixedFieldsPastTheSectionEndKeepTheirValues) {
  // A paragraph section of 14 bytes: alignment and the first value are inside it, the rest of
  // the fixed part (bullet flag included) is not, so nothing beyond the section is read.
  const Bytes bytes = WireBytes()
                          .Head(10, 14).I32(kAnnoTextAlignRight).U32(7)
                          .Head(14, 14).F32(0.25f).F32(0.75f);  // the next section
  CAnnoParagraphFormat paragraph;
  CAnnoBuf stream = Received(bytes);
  ASSERT_EQ(paragraph.Deserialize(stream), 0u);
  EXPECT_EQ(stream.Position(), 14u);
  EXPECT_EQ(paragraph.Record().alignment, kAnnoTextAlignRight);
  EXPECT_EQ(paragraph.Record().para_value1, 7);
  EXPECT_EQ(paragraph.Record().para_value2, 0);
  EXPECT_FALSE(paragraph.Record().has_bullet);
  EXPECT_EQ(paragraph.BulletFormat(), nullptr);
}

TEST(TextSectionReader, AHeaderThatEndsInsideAFieldStillReadsTheWholeFixedPart) {
  // Header 25 ends two bytes into the reserved float; the section carries the whole fixed part.
  const Bytes bytes = WireBytes()
                          .Head(25, 43)
                          .U8(12).U32(0x00112233).F32(1.0f).F32(0.4f).U32(9).F32(2.5f)
                          .U32(0).U32(0).U32(0).U32(0);
  CAnnoFontDescriptor font;
  CAnnoBuf stream = Received(bytes);
  ASSERT_EQ(font.Deserialize(stream), 0u);
  EXPECT_EQ(stream.Position(), bytes.size());
  EXPECT_EQ(font.StyleFlags(), 9u);
  EXPECT_EQ(font.Record().field28, 2.5f);
  EXPECT_EQ(font.FaceNameLength(), 0u);
}

TEST(TextSectionReader, SkipsTrailingSectionDataAndLeavesTheNextSectionIntact) {
  // A fill section with 6 unknown bytes after its kind, then a ruler level.
  const Bytes bytes = WireBytes()
                          .Head(10, 16).I32(kAnnoFillKindNone).U16(0xFFFF).U32(0xFFFFFFFF)
                          .Head(14, 14).F32(0.25f).F32(0.75f);
  CAnnoBuf stream = Received(bytes);
  CAnnoFillFormat fill;
  CAnnoRulerLevel level;
  ASSERT_EQ(fill.Deserialize(stream), 0u);
  EXPECT_EQ(stream.Position(), 16u);
  ASSERT_EQ(level.Deserialize(stream), 0u);
  EXPECT_EQ(level.Record().value1, 0.75f);
}

// ---- Lengths that do not add up ---------------------------------------------------------------

struct BrokenHeadCase {
  const char* name;
  Bytes bytes;
};

TEST(TextSectionReader, RejectsHeadsThatAreMissingInconsistentOrPastTheData) {
  const BrokenHeadCase cases[] = {
      {"no bytes", {}},
      {"head cut short", {0x0E, 0x00, 0x0E}},
      {"header length below the 6 length bytes", WireBytes().Head(5, 14).F32(0).F32(0)},
      {"section length below the header length", WireBytes().Head(14, 13).F32(0).F32(0)},
      {"section length past the data", WireBytes().Head(14, 15).F32(0).F32(0)},
      {"section length far past the data", WireBytes().Head(14, 0xFFFFFFFF).F32(0).F32(0)},
  };
  for (const BrokenHeadCase& c : cases) {
    CAnnoRulerLevel level(tagAnnoRulerLevel{0, 0, 9.0f, 9.0f});
    CAnnoBuf stream = Received(c.bytes);
    EXPECT_NE(level.Deserialize(stream), 0u) << c.name;
    EXPECT_EQ(level.Record().value0, 9.0f) << c.name << ": the record stays as it was";
    EXPECT_LE(stream.Position(), stream.Length()) << c.name;
  }
}

TEST(TextSectionReader, RejectsANestedSectionThatRunsPastItsParent) {
  // A bullet whose section length (43) leaves no room for its 43-byte font: the font runs 6 bytes
  // into whatever follows the bullet, here more data that would otherwise have been read.
  const Bytes bytes = WireBytes()
                          .Head(30, 37)
                          .I32(1).I32(2).I32(3).I32(4).F32(0.5f).I32(-6)
                          .Head(43, 43).U8(8).U32(0xFF).F32(1).F32(0).U32(0).F32(0)
                          .U32(0).U32(0).U32(0).U32(0);
  CAnnoBulletFormat bullet;
  CAnnoBuf stream = Received(bytes);
  EXPECT_NE(bullet.Deserialize(stream), 0u);
  EXPECT_EQ(bullet.Record().int_value1, 0);
}

TEST(TextSectionReader, RejectsAMissingNestedSection) {
  // A colour line announced by kind 1 but not there.
  const Bytes bytes = WireBytes().Head(10, 10).I32(kAnnoLineKindColor);
  CAnnoLineFormat line;
  line.MutableRecord().kind = 5;
  CAnnoBuf stream = Received(bytes);
  EXPECT_NE(line.Deserialize(stream), 0u);
  EXPECT_EQ(line.Record().kind, 5);
}

struct CutShortCase {
  const char* name;
  Bytes whole;
  std::function<uint32_t(CAnnoBuf&)> read;
};

TEST(TextSectionReader, EveryRecordRejectsItsOwnSectionCutShort) {
  CAnnoTextFrame frame;
  anno_test::FillTwoRangeFrame(frame);
  const CAnnoTextRange& range = frame.Ranges()[1];
  const CutShortCase cases[] = {
      {"line format", Written(CAnnoLineFormat()),
       [](CAnnoBuf& s) { return CAnnoLineFormat().Deserialize(s); }},
      {"font descriptor", anno_test::ArialFontBytes(),
       [](CAnnoBuf& s) { return CAnnoFontDescriptor().Deserialize(s); }},
      {"text frame", Written(frame), [](CAnnoBuf& s) { return CAnnoTextFrame().Deserialize(s); }},
      {"text range", Written(range),
       [&frame](CAnnoBuf& s) { return CAnnoTextRange(frame).Deserialize(s); }},
      {"paragraph with bullet", Written(range.Paragraph()),
       [](CAnnoBuf& s) { return CAnnoParagraphFormat().Deserialize(s); }},
      {"bullet", Written(*range.Paragraph().BulletFormat()),
       [](CAnnoBuf& s) { return CAnnoBulletFormat().Deserialize(s); }},
      {"ruler", Written(frame.Ruler()), [](CAnnoBuf& s) { return CAnnoRuler().Deserialize(s); }},
  };
  for (const CutShortCase& c : cases) {
    ASSERT_GT(c.whole.size(), 1u) << c.name;
    // One byte short: the section announces more than arrived.
    const Bytes cut(c.whole.begin(), c.whole.end() - 1);
    CAnnoBuf stream = Received(cut);
    EXPECT_NE(c.read(stream), 0u) << c.name;
    EXPECT_LE(stream.Position(), cut.size()) << c.name;
  }
}

// ---- Framing stored back by a write -----------------------------------------------------------

// The colour section nested after a line or fill format's 10-byte fixed part.
Bytes NestedAt10(const Bytes& outer) { return Bytes(outer.begin() + 10, outer.end()); }

using Framing = std::pair<uint32_t, uint32_t>;

struct FramingCase {
  const char* name;
  std::function<Bytes()> write;                           // writes the record, framing zero
  std::function<Framing()> framing;  // header and section length it holds
};

TEST(TextSectionWriter, EveryRecordHoldsTheSizesItWroteAfterAWrite) {
  CAnnoRulerLevel level;
  CAnnoTabStop tab;
  CAnnoRuler ruler;
  CAnnoFontDescriptor font;
  CAnnoBulletFormat bullet;
  CAnnoParagraphFormat paragraph;
  CAnnoTextFrame frame;
  anno_test::FillTwoRangeFrame(frame);
  frame.MutableRecord().header_length = 0;
  frame.MutableRecord().section_length = 0;
  CAnnoTextRange range(frame);
  range.SetText(u"abc");
  CAnnoLineFormat line;
  line.MutableRecord().header_length = 0;
  line.MutableRecord().total_length = 0;
  CAnnoFillFormat fill;
  fill.MutableRecord().kind = kAnnoFillKindColor;
  const FramingCase cases[] = {
      {"ruler level", [&] { return Written(level); },
       [&] { return Framing(level.Record().header_length,
                                                  level.Record().section_length); }},
      {"tab stop", [&] { return Written(tab); },
       [&] { return Framing(tab.Record().header_length,
                                                  tab.Record().section_length); }},
      {"ruler", [&] { return Written(ruler); },
       [&] { return Framing(ruler.HeaderLength(), ruler.SectionLength()); }},
      {"font descriptor", [&] { return Written(font); },
       [&] { return Framing(font.Record().length, font.Record().field4); }},
      {"bullet", [&] { return Written(bullet); },
       [&] { return Framing(bullet.Record().header_length,
                                                  bullet.Record().section_length); }},
      {"paragraph", [&] { return Written(paragraph); },
       [&] { return Framing(paragraph.Record().header_length,
                                                  paragraph.Record().section_length); }},
      {"text range", [&] { return Written(range); },
       [&] { return Framing(range.Record().header_length,
                                                  range.Record().section_length); }},
      {"text frame", [&] { return Written(frame); },
       [&] { return Framing(frame.Record().header_length,
                                                  frame.Record().section_length); }},
      {"line format", [&] { return Written(line); },
       [&] { return Framing(line.Record().header_length,
                                                  line.Record().total_length); }},
      {"colour line", [&] { return NestedAt10(Written(line)); },
       [&] { return Framing(line.Record().color_line.header_length,
                                                  line.Record().color_line.data_length); }},
      {"fill format", [&] { return Written(fill); },
       [&] { return Framing(fill.Record().header_length,
                                                  fill.Record().total_length); }},
      {"colour fill", [&] { return NestedAt10(Written(fill)); },
       [&] { return Framing(fill.Record().color_fill.header_length,
                                                  fill.Record().color_fill.data_length); }},
  };
  for (const FramingCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes bytes = c.write();
    ASSERT_GE(bytes.size(), 6u);
    uint16_t header = 0;
    uint32_t section = 0;
    std::memcpy(&header, bytes.data(), sizeof(header));
    std::memcpy(&section, bytes.data() + 2, sizeof(section));
    EXPECT_NE(header, 0u);
    EXPECT_EQ(c.framing(), (Framing(header, section)));
  }
  // A default ruler level holds 14 and 14 once written; a colour line 30 and 30.
  EXPECT_EQ(level.Record().header_length, 14);
  EXPECT_EQ(level.Record().section_length, 14u);
  EXPECT_EQ(line.Record().color_line.header_length, 30);
}

// ---- Writing into a stream that cannot grow ---------------------------------------------------

TEST(TextSectionWriter, EveryRecordReportsAStreamThatCannotTakeItsBytes) {
  CAnnoTextFrame frame;
  anno_test::FillTwoRangeFrame(frame);
  CAnnoLineFormat line;
  CAnnoFillFormat fill;
  const CAnnoSeriable* records[] = {
      &line,
      &fill,
      &frame,
      &frame.Ranges()[1],
      &frame.Ranges()[1].Paragraph(),
      frame.Ranges()[1].Paragraph().BulletFormat(),
      &frame.Ranges()[1].Font(),
      &frame.Ruler(),
      &frame.Ruler().Levels()[0],
      &frame.Ruler().TabStops()[0],
  };
  for (size_t i = 0; i < std::size(records); ++i) {
    CAnnoBuf stream;
    // No byte fits past the last offset a stream may reach.
    stream.SetPosition(CAnnoBuf::kMaxStreamEnd);
    EXPECT_NE(records[i]->Serialize(stream), 0u) << "record " << i;
    EXPECT_EQ(stream.Length(), 0u) << "record " << i;
  }
}

}  // namespace
