// Line and fill formats: what they start from, copies of a tool's plain format, colour data on
// the wire, kinds without data, and sections from newer or broken peers.
#include <gtest/gtest.h>

#include "anno/doc/anno_fill_format.h"
#include "anno/doc/anno_line_format.h"
#include "tests/anno/text/text_wire_bytes.h"

namespace {

using anno_test::Bytes;
using anno_test::Received;
using anno_test::WireBytes;
using anno_test::Written;

// A 3-wide dashed blue line at half opacity: 10 + 30 = 40 bytes.
Bytes BlueLineBytes() {
  return WireBytes()
      .Head(10, 40)
      .I32(kAnnoLineKindColor)
      .Head(30, 30)
      .I32(2).I32(1).I32(3)  // dash style, join, cap
      .U32(3)
      .U32(0x00FF0000)
      .F32(0.5f);
}

Bytes GreenFillBytes() {
  return WireBytes().Head(10, 24).I32(kAnnoFillKindColor).Head(14, 14).U32(0x0000FF00).F32(0.25f);
}

TEST(LineFormat, StartsAsAColourLineWithZeroDataAndFramingTen) {
  const CAnnoLineFormat line;
  EXPECT_EQ(line.RefCount(), 0u);
  EXPECT_EQ(line.Record().header_length, 10);
  EXPECT_EQ(line.Record().total_length, 10u);
  EXPECT_EQ(line.Record().kind, kAnnoLineKindColor);
  EXPECT_EQ(line.Record().color_line.width, 0u);
}

TEST(LineFormat, ACopyOfAToolFormatGetsTheSectionSizesAsItsFraming) {
  tagAnnoLineFormat tool{};
  tool.header_length = 44;  // what a tool format carries
  tool.kind = kAnnoLineKindColor;
  tool.color_line = {0, 0, 0, 2, 1, 3, 3, 0x00FF0000, 0.5f};
  const CAnnoLineFormat line(tool);
  EXPECT_EQ(line.Record().header_length, 10);
  EXPECT_EQ(line.Record().total_length, 10u);
  EXPECT_EQ(line.Record().color_line.header_length, 30);
  EXPECT_EQ(line.Record().color_line.data_length, 30u);
  EXPECT_EQ(Written(line), BlueLineBytes());
}

TEST(LineFormat, TheEmptyFormatHasKindNoneAndWritesTenBytes) {
  CAnnoLineFormat line;
  line.MutableRecord().color_line.width = 9;
  line.ResetToEmpty();
  EXPECT_EQ(line.Record().kind, kAnnoLineKindNone);
  EXPECT_EQ(line.Record().color_line.width, 0u);
  EXPECT_EQ(Written(line), (Bytes{0x0A, 0x00, 0x0A, 0x00, 0x00, 0x00, 0, 0, 0, 0}));
}

TEST(LineFormat, ReadsAColourLineAndWritesItBack) {
  CAnnoLineFormat line;
  CAnnoBuf stream = Received(BlueLineBytes());
  ASSERT_EQ(line.Deserialize(stream), 0u);
  const tagAnnoColorLine& c = line.Record().color_line;
  EXPECT_EQ(c.dash_style, 2);
  EXPECT_EQ(c.join, 1);
  EXPECT_EQ(c.cap, 3);
  EXPECT_EQ(c.width, 3u);
  EXPECT_EQ(c.color, 0x00FF0000u);
  EXPECT_EQ(c.alpha, 0.5f);
  EXPECT_EQ(line.Record().total_length, 40u);
  EXPECT_EQ(Written(line), BlueLineBytes());
}

TEST(LineFormat, AColourLineFromANewerPeerSkipsItsExtraFields) {
  // Colour line with a 4-byte field this version does not know, and 2 more bytes of trailing
  // data in the outer section.
  const Bytes bytes = WireBytes()
                          .Head(10, 46)
                          .I32(kAnnoLineKindColor)
                          .Head(34, 34)
                          .I32(2).I32(1).I32(3).U32(3).U32(0x00FF0000).F32(0.5f)
                          .U32(0xCAFEF00D)
                          .U16(0xBEEF);
  CAnnoLineFormat line;
  CAnnoBuf stream = Received(bytes);
  ASSERT_EQ(line.Deserialize(stream), 0u);
  EXPECT_EQ(stream.Position(), bytes.size());
  EXPECT_EQ(Written(line), BlueLineBytes());
}

TEST(LineFormat, AnotherKindIsKeptAndItsDataPassedOver) {
  // Kind 2 with 30 bytes that look like a colour line: not read, not written back.
  Bytes bytes = anno_test::WithU32At(BlueLineBytes(), 6, 2);
  CAnnoLineFormat line;
  CAnnoBuf stream = Received(bytes);
  ASSERT_EQ(line.Deserialize(stream), 0u);
  EXPECT_EQ(stream.Position(), bytes.size());
  EXPECT_EQ(line.Record().kind, 2);
  EXPECT_EQ(line.Record().color_line.width, 0u);
  EXPECT_EQ(Written(line), (Bytes{0x0A, 0x00, 0x0A, 0x00, 0x00, 0x00, 0x02, 0, 0, 0}));
}

TEST(LineFormat, RejectsAColourLineThatRunsPastTheLineSection) {
  // The outer section claims 20 bytes; the colour line's 30 run into what follows.
  const Bytes bytes = anno_test::WithU32At(BlueLineBytes(), 2, 20);
  CAnnoLineFormat line;
  CAnnoBuf stream = Received(bytes);
  EXPECT_NE(line.Deserialize(stream), 0u);
  EXPECT_EQ(line.Record().kind, kAnnoLineKindColor);
  EXPECT_EQ(line.Record().color_line.width, 0u);
}

TEST(FillFormat, StartsWithKindNoneAndFramingTen) {
  const CAnnoFillFormat fill;
  EXPECT_EQ(fill.Record().header_length, 10);
  EXPECT_EQ(fill.Record().total_length, 10u);
  EXPECT_EQ(fill.Record().kind, kAnnoFillKindNone);
}

TEST(FillFormat, ACopyOfAToolFormatWritesItsColourFill) {
  tagAnnoFillFormat tool{};
  tool.header_length = 28;
  tool.kind = kAnnoFillKindColor;
  tool.color_fill = {0, 0, 0, 0x0000FF00, 0.25f};
  const CAnnoFillFormat fill(tool);
  EXPECT_EQ(fill.Record().color_fill.header_length, 14);
  EXPECT_EQ(fill.Record().color_fill.data_length, 14u);
  EXPECT_EQ(Written(fill), GreenFillBytes());

  CAnnoFillFormat read;
  CAnnoBuf stream = Received(GreenFillBytes());
  ASSERT_EQ(read.Deserialize(stream), 0u);
  EXPECT_EQ(read.Record().color_fill.color, 0x0000FF00u);
  EXPECT_EQ(read.Record().color_fill.alpha, 0.25f);
  EXPECT_EQ(Written(read), GreenFillBytes());
}

TEST(FillFormat, AColourFillFromAnOlderPeerReadsWhatItsHeaderHolds) {
  // A colour-fill header that carries the colour only: alpha reads as 0.
  const Bytes bytes =
      WireBytes().Head(10, 20).I32(kAnnoFillKindColor).Head(10, 10).U32(0x000000FF);
  CAnnoFillFormat fill;
  CAnnoBuf stream = Received(bytes);
  ASSERT_EQ(fill.Deserialize(stream), 0u);
  EXPECT_EQ(fill.Record().color_fill.color, 0x000000FFu);
  EXPECT_EQ(fill.Record().color_fill.alpha, 0.0f);
}

TEST(FillFormat, RejectsKindOneWithoutColourData) {
  const Bytes bytes = WireBytes().Head(10, 10).I32(kAnnoFillKindColor);
  CAnnoFillFormat fill;
  CAnnoBuf stream = Received(bytes);
  EXPECT_NE(fill.Deserialize(stream), 0u);
  EXPECT_EQ(fill.Record().kind, kAnnoFillKindNone);
}

}  // namespace
