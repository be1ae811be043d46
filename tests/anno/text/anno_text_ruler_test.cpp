// The ruler with its levels and tab stops: layout, wire order, and counts from the wire that the
// section cannot hold.
#include <gtest/gtest.h>

#include "anno/text/anno_text_ruler.h"
#include "tests/anno/text/text_wire_bytes.h"

namespace {

using anno_test::Bytes;
using anno_test::Received;
using anno_test::WireBytes;
using anno_test::Written;

TEST(RulerLevel, ADefaultLevelIsFourteenBytesWithZeroValues) {
  const Bytes expected{0x0E, 0x00, 0x0E, 0x00, 0x00, 0x00, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(Written(CAnnoRulerLevel()), expected);
}

TEST(RulerSerialization, ReadsLevelsAndTabStopsInWireOrderAndWritesThemBack) {
  const Bytes bytes = WireBytes()
                          .Head(14, 56)
                          .U32(2).U32(1)
                          .Head(14, 14).F32(1.0f).F32(2.0f)
                          .Head(14, 14).F32(3.0f).F32(4.0f)
                          .Head(14, 14).U32(7).F32(72.0f);
  CAnnoRuler ruler;
  ruler.Levels().emplace_back(tagAnnoRulerLevel{0, 0, 9.0f, 9.0f});  // replaced by the read
  CAnnoBuf stream = Received(bytes);
  ASSERT_EQ(ruler.Deserialize(stream), 0u);
  ASSERT_EQ(ruler.Levels().size(), 2u);
  ASSERT_EQ(ruler.TabStops().size(), 1u);
  EXPECT_EQ(ruler.Levels()[0].Record().value0, 1.0f);
  EXPECT_EQ(ruler.Levels()[1].Record().value1, 4.0f);
  EXPECT_EQ(ruler.TabStops()[0].Record().code, 7u);
  EXPECT_EQ(ruler.TabStops()[0].Record().value, 72.0f);
  EXPECT_EQ(ruler.Levels()[0].Record().section_length, 14u);
  EXPECT_EQ(Written(ruler), bytes);
}

TEST(RulerSerialization, WritesTheListSizesAsItsCounts) {
  CAnnoRuler ruler;
  ruler.TabStops().resize(2);
  const Bytes expected = WireBytes()
                             .Head(14, 42)
                             .U32(0).U32(2)
                             .Head(14, 14).U32(0).F32(0.0f)
                             .Head(14, 14).U32(0).F32(0.0f);
  EXPECT_EQ(Written(ruler), expected);
}

TEST(RulerSerialization, RejectsCountsTheSectionCannotHold) {
  struct CountCase {
    const char* name;
    uint32_t levels;
    uint32_t tabs;
  };
  const CountCase cases[] = {
      {"two levels, one present", 2, 0},
      {"four billion levels", 0xFFFFFFFF, 0},
      {"counts whose sum wraps 32 bits", 0xFFFFFFFF, 2},
  };
  for (const CountCase& c : cases) {
    const Bytes bytes = WireBytes()
                            .Head(14, 28)
                            .U32(c.levels).U32(c.tabs)
                            .Head(14, 14).F32(1.0f).F32(2.0f);
    CAnnoRuler ruler;
    ruler.TabStops().resize(1);
    CAnnoBuf stream = Received(bytes);
    EXPECT_NE(ruler.Deserialize(stream), 0u) << c.name;
    EXPECT_TRUE(ruler.Levels().empty()) << c.name << ": the ruler stays as it was";
    EXPECT_EQ(ruler.TabStops().size(), 1u) << c.name;
  }
}

}  // namespace
