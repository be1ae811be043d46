// Tests of the serialisation stream: growth, byte layouts against hand-written bytes, short and
// out-of-range reads, counts from untrusted data, zero-filled gaps and the section helpers.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/anno_buf.h"
#include "engine/bounded_copy.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Checks the stream by exact numbers for its position, length and capacity, which move separately:
// a seek changes the position alone, a write extends the length only when it ends past it, and the
// block grows only when it is too small. Write tests compare the whole contents with bytes written
// by hand, and read tests start at position 0 over such bytes. Failed reads are checked for what
// they leave behind, in the destination and in the position. This filler byte marks the
// destination bytes that a read must not touch.
constexpr uint8_t kUntouched = 0xEE;

// Copies from the start up to the length, wherever the position stands, and leaves out the slack
// behind it. An empty stream returns early, so no data pointer is needed when there is no block.
Bytes Contents(const CAnnoBuf& stream) {
  if (stream.Length() == 0) return {};
  return Bytes(stream.Data(), stream.Data() + stream.Length());
}

// Tests pass temporaries here, which are gone after the statement, so the stream has to hold its
// own copy of the bytes.
CAnnoBuf Reader(const Bytes& bytes) { return CAnnoBuf::FromBytes(bytes.data(), bytes.size()); }

// ---- Growth and writing -----------------------------------------------------------------------

TEST(CAnnoBufWrite, GrowsToTheNeedPlus128AtFirstThenAtLeastDoubles) {
  CAnnoBuf stream;
  stream.WriteValue(uint32_t{0x11223344});
  // The need of 4 bytes plus 128 of slack.
  EXPECT_EQ(stream.Capacity(), 132u);
  EXPECT_EQ(stream.Position(), 4u);
  EXPECT_EQ(stream.Length(), 4u);

  // Filling the slack exactly does not grow; one byte more doubles the block.
  const Bytes slack(128, 0x5A);
  ASSERT_TRUE(stream.Write(slack.data(), slack.size()));
  EXPECT_EQ(stream.Capacity(), 132u);
  stream.WriteValue(uint8_t{1});
  // The need is now 133 bytes. Adding 128 gives 261, less than the doubled 264, so doubling
  // decides.
  EXPECT_EQ(stream.Capacity(), 2u * 132u);
  EXPECT_EQ(stream.Length(), 133u);

  // A write larger than the doubled block grows to its need plus 128.
  const Bytes large(1000, 0x3C);
  ASSERT_TRUE(stream.Write(large.data(), large.size()));
  // The need is 133 + 1000 = 1133. Doubling gives just 528, so this time the need plus 128, 1261,
  // decides.
  EXPECT_EQ(stream.Capacity(), 1133u + 128u);
  EXPECT_EQ(stream.Length(), 1133u);
}

// A page of a megabyte and more is written field by field into a fresh stream: growing by a
// constant would copy the block over thousands of times, quadratic in the page's size.
TEST(CAnnoBufWrite, ManySmallWritesReallocateLogarithmicallyOften) {
  constexpr uint64_t kTotal = 1u << 21;  // 2 MiB in 8-byte writes
  CAnnoBuf stream;
  uint64_t capacity = stream.Capacity();
  int growths = 0;
  for (uint64_t written = 0; written < kTotal; written += sizeof(uint64_t)) {
    // The value written is its own offset, so a byte lost or shifted by a growth shows up when
    // everything is read back.
    stream.WriteValue(written);
    if (stream.Capacity() != capacity) {
      // The first growth starts from a capacity of 0 and passes trivially; from the second on this
      // demands real doubling.
      EXPECT_GE(stream.Capacity(), 2 * capacity) << "growth " << growths;
      capacity = stream.Capacity();
      ++growths;
    }
  }
  ASSERT_EQ(stream.Length(), kTotal);
  // 132 bytes doubled 14 times passes 2 MiB.
  EXPECT_LE(growths, 15);
  // The block starts at 8 + 128 = 136 bytes and after 14 doublings holds 2,228,224, well under
  // this bound of 4,194,432. The bound catches a growth that is rare enough but wasteful.
  EXPECT_LT(stream.Capacity(), 2 * kTotal + CAnnoBuf::kGrowthSlack);

  // What was written survived every growth.
  stream.SetPosition(0);
  // Reading starts at 0 again because the writes left the position at the end.
  for (uint64_t expected = 0; expected < kTotal; expected += sizeof(uint64_t)) {
    uint64_t value = 0;
    ASSERT_TRUE(stream.ReadValue(value));
    ASSERT_EQ(value, expected);
  }
}

// The integer literals are chosen so that their bytes count upwards when the lowest comes first.
// Their sizes add up to 1 + 2 + 4 + 4 + 4 + 8 = 23 bytes, so a padding byte anywhere would break
// the comparison. In the same order, -2 becomes FE FF FF FF and 1.0f, whose bits are 0x3F800000,
// ends in 80 3F.
TEST(CAnnoBufWrite, ScalarsAreLittleEndianWithoutPadding) {
  CAnnoBuf stream;
  stream.WriteValue(uint8_t{0x01})
      .WriteValue(uint16_t{0x0302})
      .WriteValue(uint32_t{0x07060504})
      .WriteValue(int32_t{-2})
      .WriteValue(1.0f)
      .WriteValue(uint64_t{0x0F0E0D0C0B0A0908});
  EXPECT_EQ(Contents(stream), (Bytes{0x01,                                            //
                                     0x02, 0x03,                                      //
                                     0x04, 0x05, 0x06, 0x07,                          //
                                     0xFE, 0xFF, 0xFF, 0xFF,                          //
                                     0x00, 0x00, 0x80, 0x3F,                          //
                                     0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F}));
}

// Points are x then y, rectangles left, top, right, bottom, with 4 bytes to a field. A list is a
// 32-bit count followed by its points, so the empty list still takes 4 bytes. These layouts are
// shared with whoever reads the stream, so a change here is a change of format.
TEST(CAnnoBufWrite, PointsRectanglesAndPointListsHaveTheirWireLayout) {
  CAnnoBuf stream;
  stream.WritePoint({1, -1})
      .WritePointF({0.5f, -2.0f})
      .WriteRect({1, 2, 0x100, -3})
      .WritePoints({{0x01020304, 5}, {-1, 0}})
      .WritePoints({});
  EXPECT_EQ(Contents(stream), (Bytes{
                                  0x01, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF,  // point
                                  0x00, 0x00, 0x00, 0x3F, 0x00, 0x00, 0x00, 0xC0,  // float point
                                  0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00,  // rect l, t
                                  0x00, 0x01, 0x00, 0x00, 0xFD, 0xFF, 0xFF, 0xFF,  // rect r, b
                                  0x02, 0x00, 0x00, 0x00,                          // count 2
                                  0x04, 0x03, 0x02, 0x01, 0x05, 0x00, 0x00, 0x00,  //
                                  0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00,  //
                                  0x00, 0x00, 0x00, 0x00,                          // empty list
                              }));
}

// The name becomes part of the test's name, so it must be unique in the table and may hold only
// letters, digits and underscores.
struct WStringLayoutCase {
  const char* name;
  std::wstring text;
  Bytes wire;
};

class CAnnoBufWStringLayout : public ::testing::TestWithParam<WStringLayoutCase> {};

// The count is 32 bits wide and counts units, not bytes, and no terminator follows: "abc" takes 4
// + 3 * 2 = 10 bytes.
TEST_P(CAnnoBufWStringLayout, IsACountAndSixteenBitUnits) {
  CAnnoBuf stream;
  stream.WriteWString(GetParam().text);
  EXPECT_EQ(Contents(stream), GetParam().wire);
}

// In the last row 0x1F600 keeps 0xF600, stored as 00 F6, and the count stays 1. Where wchar_t
// itself has 16 bits the cast has already cut it, so the expected bytes are the same on either
// platform.
INSTANTIATE_TEST_SUITE_P(
    Table, CAnnoBufWStringLayout,
    ::testing::Values(
        WStringLayoutCase{"Abc", L"abc",
                          {0x03, 0x00, 0x00, 0x00, 0x61, 0x00, 0x62, 0x00, 0x63, 0x00}},
        WStringLayoutCase{"Empty", L"", {0x00, 0x00, 0x00, 0x00}},
        WStringLayoutCase{"Latin1AndBmp", L"\u00E9\u20AC",
                          {0x02, 0x00, 0x00, 0x00, 0xE9, 0x00, 0xAC, 0x20}},
        // Characters keep only their low 16 bits; there are no surrogate pairs.
        WStringLayoutCase{"AboveSixteenBitsIsCut", std::wstring(1, static_cast<wchar_t>(0x1F600)),
                          {0x01, 0x00, 0x00, 0x00, 0x00, 0xF6}}),
    [](const ::testing::TestParamInfo<WStringLayoutCase>& info) { return info.param.name; });

// The write covers bytes 2 and 3 and ends at 4, inside the 8 bytes already there. The length must
// not shrink to the new position, as patching a length field afterwards depends on it.
TEST(CAnnoBufWrite, OverwriteAfterSeekingBackKeepsTheLength) {
  CAnnoBuf stream;
  stream.WriteValue(uint32_t{0x04030201}).WriteValue(uint32_t{0x08070605});
  stream.SetPosition(2);
  stream.WriteValue(uint16_t{0xBBAA});
  EXPECT_EQ(stream.Position(), 4u);
  EXPECT_EQ(stream.Length(), 8u);
  EXPECT_EQ(Contents(stream), (Bytes{0x01, 0x02, 0xAA, 0xBB, 0x05, 0x06, 0x07, 0x08}));
}

TEST(CAnnoBufWrite, GapAfterSeekingForwardReadsAsZerosInAFreshBlock) {
  CAnnoBuf stream;
  stream.WriteValue(uint8_t{0x11});
  stream.SetPosition(300);  // past the 129-byte block
  // The write ends at 301, beyond the block, so the gap lies partly in the old block's slack and
  // partly in newly allocated memory. Both parts have to read as zeros.
  stream.WriteValue(uint8_t{0x22});
  ASSERT_EQ(stream.Length(), 301u);
  const Bytes contents = Contents(stream);
  EXPECT_EQ(contents.front(), 0x11);
  EXPECT_EQ(contents.back(), 0x22);
  // All 301 bytes but the first and the last: 299 zeros.
  EXPECT_EQ(Bytes(contents.begin() + 1, contents.end() - 1), Bytes(299, 0x00));
}

// The emptied stream keeps its 16-byte block, still full of old 0xAA bytes. Writing at position 4
// must clear bytes 0 to 3 first, or data from the earlier use would become part of the new
// contents.
TEST(CAnnoBufWrite, GapAfterSeekingForwardReadsAsZerosInAReusedBlock) {
  CAnnoBuf stream;
  const Bytes old_data(16, 0xAA);
  ASSERT_EQ(stream.AssignBytes(old_data.data(), old_data.size()), 0u);
  ASSERT_EQ(stream.AssignBytes(nullptr, 0), 0u);  // empties the stream, the block stays
  // AssignBytes takes a block of exactly the size given, without the slack that a write adds.
  ASSERT_EQ(stream.Capacity(), 16u);

  stream.SetPosition(4);
  stream.WriteValue(uint8_t{0x55});
  EXPECT_EQ(Contents(stream), (Bytes{0x00, 0x00, 0x00, 0x00, 0x55}));
}

// Only a write makes the gap real. With the position at 50 and the length at 4, Remaining has to
// stop at 0, since 4 - 50 would wrap to a huge unsigned number.
TEST(CAnnoBufWrite, SeekingForwardAloneDoesNotExtendTheLength) {
  CAnnoBuf stream;
  stream.WriteValue(uint32_t{1});
  stream.SetPosition(50);
  EXPECT_EQ(stream.Length(), 4u);
  EXPECT_EQ(stream.Remaining(), 0u);
}

// A refused write answers false and leaves position, length and capacity as they were. A zero
// count is refused as well, so false does not always mean that something was too large.
TEST(CAnnoBufWrite, RefusedWritesChangeNothing) {
  const std::array<uint8_t, 4> bytes{1, 2, 3, 4};
  struct Case {
    const char* name;
    uint64_t position;
    const void* bytes;
    uint64_t n;
  };
  // The third row would end 2 bytes past the highest stream end. The fourth writes a single byte,
  // but its end at kMaxBoundedCopy + 1 needs a larger block than allowed.
  const Case cases[] = {
      {"NullBytes", 0, nullptr, 4},
      {"ZeroCount", 0, bytes.data(), 0},
      {"EndPastFourGiB", CAnnoBuf::kMaxStreamEnd - 2, bytes.data(), 4},
      {"EndPastTheBlockCeiling", kMaxBoundedCopy, bytes.data(), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CAnnoBuf stream;
    // The seek itself accepts these positions without allocating; the check comes with the write.
    stream.SetPosition(c.position);
    EXPECT_FALSE(stream.Write(c.bytes, c.n));
    EXPECT_EQ(stream.Position(), c.position);
    EXPECT_EQ(stream.Length(), 0u);
    EXPECT_EQ(stream.Capacity(), 0u);  // and nothing was allocated for it
  }
}

// The position is unsigned, so a target below 0 has to be stopped at 0 before it wraps to a huge
// offset. A seek after that works as usual.
TEST(CAnnoBufWrite, SeekClampsNegativeTargetsToZero) {
  CAnnoBuf stream;
  stream.WriteValue(uint32_t{0});
  stream.Seek(-5);
  EXPECT_EQ(stream.Position(), 0u);
  stream.Seek(3);
  EXPECT_EQ(stream.Position(), 3u);
}

// The position moves along with the bytes, so writing can go on in the new stream. The source ends
// up with neither length nor block, and the two streams never share one.
TEST(CAnnoBufWrite, MoveHandsOverTheBytesAndEmptiesTheSource) {
  CAnnoBuf source;
  source.WriteValue(uint16_t{0x0201});
  CAnnoBuf moved(std::move(source));
  EXPECT_EQ(Contents(moved), (Bytes{0x01, 0x02}));
  EXPECT_EQ(moved.Position(), 2u);
  EXPECT_EQ(source.Length(), 0u);  // NOLINT(bugprone-use-after-move)
  EXPECT_EQ(source.Capacity(), 0u);

  // The target already holds 8 bytes, so the 2 bytes found afterwards show that move assignment
  // replaces its contents instead of writing over the start.
  CAnnoBuf assigned;
  assigned.WriteValue(uint64_t{0});
  assigned = std::move(moved);
  EXPECT_EQ(Contents(assigned), (Bytes{0x01, 0x02}));
}

// ---- Reading ------------------------------------------------------------------------------------

TEST(CAnnoBufRead, ShortReadCopiesWhatRemainsAndLeavesTheRestOfTheDestination) {
  CAnnoBuf stream = Reader({1, 2, 3, 4, 5, 6});
  std::array<uint8_t, 4> dest{};
  ASSERT_EQ(stream.Read(dest.data(), dest.size()), 4u);

  // Filled again, because the first read left 1 to 4 in it and a stale byte could hide a wrong
  // copy.
  dest.fill(kUntouched);
  // Read answers how many bytes it copied: of 6 bytes 4 are used, so it copies 2 and stops at the
  // end. A caller has to compare the answer with what it asked for.
  EXPECT_EQ(stream.Read(dest.data(), dest.size()), 2u);
  EXPECT_EQ(stream.Position(), 6u);
  EXPECT_EQ(dest, (std::array<uint8_t, 4>{5, 6, kUntouched, kUntouched}));

  EXPECT_EQ(stream.Read(dest.data(), dest.size()), 0u);
  EXPECT_EQ(stream.Position(), 6u);
}

// The limit for a read is the length, not the block. Bytes 10 to 13 lie inside the 132 allocated
// but past the 4 written, so handing them out would expose memory that was never filled. The
// position stays at 10.
TEST(CAnnoBufRead, SeekBeyondTheDataYieldsNothingEvenWithinTheBlock) {
  // A written stream has slack past its length; none of it is readable.
  CAnnoBuf stream;
  stream.WriteValue(uint32_t{0x01020304});
  ASSERT_GT(stream.Capacity(), 20u);
  stream.SetPosition(10);

  std::array<uint8_t, 4> dest;
  dest.fill(kUntouched);
  EXPECT_EQ(stream.Read(dest.data(), dest.size()), 0u);
  EXPECT_EQ(dest, (std::array<uint8_t, 4>{kUntouched, kUntouched, kUntouched, kUntouched}));
  EXPECT_EQ(stream.Position(), 10u);
  EXPECT_EQ(stream.Length(), 4u);

  uint32_t value = 7;
  EXPECT_FALSE(stream.ReadValue(value));
  EXPECT_EQ(value, 7u);
}

// The value changes only when all its bytes are there, yet a failed read still uses up what was
// left: 2 bytes remain for a 4-byte value, and the position goes to 6. A caller therefore cannot
// try again with a smaller type, as the read of one byte shows.
TEST(CAnnoBufRead, ReadValueIsAllOrNothing) {
  CAnnoBuf stream = Reader({0x01, 0x02, 0x03, 0x04, 0x05, 0x06});
  uint32_t value = 0;
  ASSERT_TRUE(stream.ReadValue(value));
  EXPECT_EQ(value, 0x04030201u);
  EXPECT_FALSE(stream.ReadValue(value));  // 2 bytes left
  EXPECT_EQ(value, 0x04030201u);
  EXPECT_EQ(stream.Position(), 6u);  // the stream is used up
  uint8_t byte = 9;
  EXPECT_FALSE(stream.ReadValue(byte));
  EXPECT_EQ(byte, 9);
}

// The stream carries no type marks, so the reads must follow the order of the writes exactly. A
// mismatch in one width would shift all the values behind it.
TEST(CAnnoBufRead, TypedValuesRoundTrip) {
  CAnnoBuf writer;
  writer.WriteValue(uint8_t{200})
      .WriteValue(int32_t{-123456})
      .WriteValue(3.25f)
      .WritePoint({-7, 9})
      .WritePointF({1.5f, -0.25f})
      .WriteRect({-1, -2, 3, 4})
      .WritePoints({{1, 2}, {3, 4}, {5, 6}})
      .WriteWString(L"Zoë");

  // The writer's position is at its end, so its bytes go into a second stream that starts at 0.
  CAnnoBuf reader = CAnnoBuf::FromBytes(writer.Data(), writer.Length());
  uint8_t u8 = 0;
  int32_t i32 = 0;
  float f32 = 0;
  tagAnnoPoint point{};
  tagAnnoPointF point_f{};
  tagAnnoRect rect{};
  std::vector<tagAnnoPoint> points;
  std::wstring text;
  EXPECT_TRUE(reader.ReadValue(u8));
  EXPECT_TRUE(reader.ReadValue(i32));
  EXPECT_TRUE(reader.ReadValue(f32));
  EXPECT_TRUE(reader.ReadPoint(point));
  EXPECT_TRUE(reader.ReadPointF(point_f));
  EXPECT_TRUE(reader.ReadRect(rect));
  EXPECT_TRUE(reader.ReadPoints(points));
  EXPECT_TRUE(reader.ReadWString(text));

  EXPECT_EQ(u8, 200);
  EXPECT_EQ(i32, -123456);
  EXPECT_EQ(f32, 3.25f);
  EXPECT_EQ(point, (tagAnnoPoint{-7, 9}));
  EXPECT_EQ(point_f.x, 1.5f);
  EXPECT_EQ(point_f.y, -0.25f);
  EXPECT_EQ(rect.left, -1);
  EXPECT_EQ(rect.top, -2);
  EXPECT_EQ(rect.right, 3);
  EXPECT_EQ(rect.bottom, 4);
  EXPECT_EQ(points, (std::vector<tagAnnoPoint>{{1, 2}, {3, 4}, {5, 6}}));
  EXPECT_EQ(text, L"Zoë");
  // Nothing left over means that the reads took exactly as many bytes as the writes produced.
  EXPECT_EQ(reader.Remaining(), 0u);
}

// A rectangle is read field by field, unlike a single value, which is all or nothing. The 10 bytes
// hold two whole fields and half of the third, so left and top change while right and bottom keep
// their -1. After a false the rectangle can be a mixture of old and new.
TEST(CAnnoBufRead, TruncatedRectangleKeepsTheFieldsThatDidNotArrive) {
  CAnnoBuf stream = Reader({0x0A, 0, 0, 0, 0x0B, 0, 0, 0, 0x0C, 0});
  tagAnnoRect rect{-1, -1, -1, -1};
  EXPECT_FALSE(stream.ReadRect(rect));
  EXPECT_EQ(rect.left, 10);
  EXPECT_EQ(rect.top, 11);
  EXPECT_EQ(rect.right, -1);
  EXPECT_EQ(rect.bottom, -1);
}

// A null pointer is fine with a size of 0 and gives an empty stream. With any other size it is
// refused, as the second half shows.
TEST(CAnnoBufRead, FromBytesOfNothingIsAnEmptyReader) {
  CAnnoBuf empty = CAnnoBuf::FromBytes(nullptr, 0);
  EXPECT_EQ(empty.Length(), 0u);
  uint8_t byte = 3;
  EXPECT_FALSE(empty.ReadValue(byte));
  EXPECT_EQ(byte, 3);

  CAnnoBuf stream;
  stream.WriteValue(uint8_t{1});
  EXPECT_EQ(stream.AssignBytes(nullptr, 5), 1u);  // refused: the stream keeps its byte
  EXPECT_EQ(Contents(stream), Bytes{1});
}

// ---- Point lists from untrusted data ------------------------------------------------------------

TEST(CAnnoBufReadPoints, AppendsToTheList) {
  CAnnoBuf stream = Reader({0x02, 0, 0, 0,                 //
                            0x01, 0, 0, 0, 0x02, 0, 0, 0,  //
                            0xFF, 0xFF, 0xFF, 0xFF, 0x04, 0, 0, 0});
  std::vector<tagAnnoPoint> points{{9, 9}};
  // The point already in the list stays in front, so a caller that wants only the new points has
  // to clear the list first.
  EXPECT_TRUE(stream.ReadPoints(points));
  EXPECT_EQ(points, (std::vector<tagAnnoPoint>{{9, 9}, {1, 2}, {-1, 4}}));
}

// A count of 0 is a valid empty list: the answer is true and just the 4 count bytes are used,
// although more data follows. A count cut short answers false. The same list goes through both and
// must come out unchanged.
TEST(CAnnoBufReadPoints, ZeroOrMissingCountLeavesTheList) {
  std::vector<tagAnnoPoint> points{{9, 9}};
  CAnnoBuf zero = Reader({0, 0, 0, 0, 0x01, 0, 0, 0, 0x02, 0, 0, 0});
  EXPECT_TRUE(zero.ReadPoints(points));
  EXPECT_EQ(zero.Position(), 4u);
  CAnnoBuf cut_count = Reader({0x01, 0x00});
  EXPECT_FALSE(cut_count.ReadPoints(points));
  EXPECT_EQ(points, (std::vector<tagAnnoPoint>{{9, 9}}));
}

TEST(CAnnoBufReadPoints, HugeCountTakesOnlyThePointsThatArrivedWithoutABigAllocation) {
  // Count 0xFFFFFFFF, one whole point, then 4 stray bytes.
  CAnnoBuf stream = Reader({0xFF, 0xFF, 0xFF, 0xFF,                      //
                            0x07, 0, 0, 0, 0x08, 0, 0, 0,                //
                            0x01, 0x02, 0x03, 0x04});
  std::vector<tagAnnoPoint> points;
  // False does not mean that nothing was read. After the count 12 bytes remain, 12 / 8 gives one
  // whole point, and that one is kept.
  EXPECT_FALSE(stream.ReadPoints(points));
  EXPECT_EQ(points, (std::vector<tagAnnoPoint>{{7, 8}}));
  EXPECT_LE(points.capacity(), 16u);  // not sized from the count
  // 4 bytes for the count and 8 for the point; the stray bytes are not used up, unlike the
  // remainder of a failed ReadValue.
  EXPECT_EQ(stream.Position(), 12u);
}

// The count is 0x40000000, and times 8 bytes it is 2 to the power of 33, which is 0 in 32 bits. A
// size check in that width would let it pass. The capacity of 0 shows that no room was reserved on
// the strength of the count.
TEST(CAnnoBufReadPoints, HugeCountWithNoWholePointLeavesTheList) {
  CAnnoBuf stream = Reader({0x00, 0x00, 0x00, 0x40, 0x01, 0x02, 0x03});
  std::vector<tagAnnoPoint> points;
  EXPECT_FALSE(stream.ReadPoints(points));
  EXPECT_TRUE(points.empty());
  EXPECT_EQ(points.capacity(), 0u);
}

// ---- Wide strings from untrusted data -----------------------------------------------------------

struct WStringReadCase {
  const char* name;
  Bytes wire;
  bool result;
  std::wstring text;  // expected, starting from L"keep"
  // Where the stream must stand afterwards, for failed reads too.
  uint64_t position;
};

// Gives the read table a suite of its own, apart from the layout table.
class CAnnoBufReadWString : public ::testing::TestWithParam<WStringReadCase> {};

// The string is replaced as a whole or left alone, so no row expects part of a text. This differs
// from ReadPoints, which keeps the whole points of a list that was cut.
TEST_P(CAnnoBufReadWString, ReadsOnlyWhatTheRemainingBytesHold) {
  const WStringReadCase& c = GetParam();
  CAnnoBuf stream = Reader(c.wire);
  std::wstring text = L"keep";
  EXPECT_EQ(stream.ReadWString(text), c.result);
  EXPECT_EQ(text, c.text);
  EXPECT_EQ(stream.Position(), c.position);
}

// A count of 3 needs 6 bytes, and with only 5 left the read is refused right after the count, at
// position 4. A count of 0 succeeds but does not clear the string, so a caller reusing one must
// empty it beforehand. The unit 0xF600 has its top bit set and must widen without a sign.
INSTANTIATE_TEST_SUITE_P(
    Table, CAnnoBufReadWString,
    ::testing::Values(
        WStringReadCase{"Abc", {0x03, 0, 0, 0, 0x61, 0, 0x62, 0, 0x63, 0}, true, L"abc", 10},
        WStringReadCase{"HighUnitWidens", {0x01, 0, 0, 0, 0x00, 0xF6}, true,
                        std::wstring(1, static_cast<wchar_t>(0xF600)), 6},
        WStringReadCase{"ZeroCountLeavesTheString", {0, 0, 0, 0, 0x61, 0}, true, L"keep", 4},
        WStringReadCase{"CountOneOverTheBytesLeft", {0x03, 0, 0, 0, 0x61, 0, 0x62, 0, 0x63}, false,
                        L"keep", 4},
        WStringReadCase{"HugeCount", {0xFF, 0xFF, 0xFF, 0xFF, 0x61, 0x00}, false, L"keep", 4},
        WStringReadCase{"CutCount", {0x03, 0x00}, false, L"keep", 2}),
    [](const ::testing::TestParamInfo<WStringReadCase>& info) { return info.param.name; });

// ---- Sections -----------------------------------------------------------------------------------

TEST(CAnnoBufSection, WriterPatchesBothLengthsRelativeToTheSectionStart) {
  CAnnoBuf stream;
  stream.WriteValue(uint8_t{0x99});  // something before, so offsets count from the start
  // Reserves 6 bytes, a 16-bit header length and a 32-bit section length, and returns the offset
  // where they begin. The two closing calls need that offset to find the fields again.
  const size_t start = stream.BeginSection();
  EXPECT_EQ(start, 1u);
  stream.WriteValue(uint32_t{7});
  // Must come after the last fixed field and before the payload: 1 + 6 + 4 = 11, less the start of
  // 1, gives the header length 10.
  stream.EndHeader(start);
  stream.WriteWString(L"a");
  // The string adds 4 + 2 bytes, so the section ends at 17 and its length is 17 - 1 = 16.
  stream.EndSection(start);

  EXPECT_EQ(Contents(stream), (Bytes{0x99,                    //
                                     0x0A, 0x00,              // header length 10
                                     0x10, 0x00, 0x00, 0x00,  // section length 16
                                     0x07, 0x00, 0x00, 0x00,  //
                                     0x01, 0x00, 0x00, 0x00, 0x61, 0x00}));
  // Patching went back to the start of the section, so the position has to return to the end, or
  // the next write would land on the payload.
  EXPECT_EQ(stream.Position(), 17u);
  EXPECT_EQ(stream.Length(), 17u);
}

// Each section is known only by the start its caller holds, so several can be open together. The
// inner one has to be closed first, because the outer length is taken from the position at its own
// end: 6 bytes of its own plus the inner 8 make 14.
TEST(CAnnoBufSection, NestedSectionsEachGetTheirOwnLengths) {
  CAnnoBuf stream;
  const size_t outer = stream.BeginSection();
  stream.EndHeader(outer);
  const size_t inner = stream.BeginSection();
  stream.WriteValue(uint16_t{0x0201});
  stream.EndHeader(inner);
  stream.EndSection(inner);
  stream.EndSection(outer);
  EXPECT_EQ(Contents(stream), (Bytes{0x06, 0x00, 0x0E, 0x00, 0x00, 0x00,  // outer: 6, 14
                                     0x08, 0x00, 0x08, 0x00, 0x00, 0x00,  // inner: 8, 8
                                     0x01, 0x02}));
}

// This is how an older reader copes with a newer writer: it reads the fields it knows and lets the
// two lengths carry it over the rest. Both count from the start of the section, so 12 is 6 for the
// lengths, 4 known and 2 unknown bytes, and 18 adds 6 of payload.
TEST(CAnnoBufSection, ReaderSkipsFixedFieldsAndPayloadItDoesNotKnow) {
  // A peer's section with 2 more fixed bytes and a payload this reader does not read.
  CAnnoBuf stream = Reader({0x0C, 0x00,              // header length 12
                            0x12, 0x00, 0x00, 0x00,  // section length 18
                            0x2A, 0x00, 0x00, 0x00,  // the one known field
                            0xAB, 0xCD,              // unknown fixed field
                            0x01, 0x02, 0x03, 0x04, 0x05, 0x06,
                            0x77});  // the next section's first byte
  uint16_t header_len = 0;
  uint32_t section_len = 0;
  // A start other than 0, so that the check below proves it was set.
  size_t start = 99;
  ASSERT_TRUE(stream.ReadSectionHead(header_len, section_len, start));
  EXPECT_EQ(start, 0u);
  EXPECT_EQ(header_len, 12u);
  EXPECT_EQ(section_len, 18u);
  uint32_t known = 0;
  ASSERT_TRUE(stream.ReadValue(known));
  EXPECT_EQ(known, 42u);
  // Goes from 10 to 12, over the unknown fixed field.
  EXPECT_TRUE(stream.SkipToHeaderEnd(start, header_len));
  EXPECT_EQ(stream.Position(), 12u);
  EXPECT_TRUE(stream.SkipToSectionEnd(start, section_len));
  EXPECT_EQ(stream.Position(), 18u);
  uint8_t next = 0;
  ASSERT_TRUE(stream.ReadValue(next));
  // The byte right behind the section, which shows that the skip ended neither early nor late.
  EXPECT_EQ(next, 0x77);
}

// The header ends at 6 and the section at 8, but the reader is already at 9. Both skips answer
// true and stay there, since going back would hand bytes already used to the next read.
TEST(CAnnoBufSection, SkipsNeverMoveBackwards) {
  CAnnoBuf stream = Reader({0x06, 0x00, 0x08, 0x00, 0x00, 0x00, 0x01, 0x02, 0x03, 0x04});
  uint16_t header_len = 0;
  uint32_t section_len = 0;
  size_t start = 0;
  ASSERT_TRUE(stream.ReadSectionHead(header_len, section_len, start));
  stream.SetPosition(9);  // a reader that consumed more than the section claims
  EXPECT_TRUE(stream.SkipToHeaderEnd(start, header_len));
  EXPECT_TRUE(stream.SkipToSectionEnd(start, section_len));
  EXPECT_EQ(stream.Position(), 9u);
}

// The section claims 0x28 = 40 bytes and only 10 are there. ReadSectionHead refuses it but still
// fills in the length, and the skip goes no further than the end of the data and answers false.
// Later reads then fail cleanly instead of starting in the middle of a broken section.
TEST(CAnnoBufSection, SkipPastTheDataStopsAtTheLengthAndReportsIt) {
  CAnnoBuf stream = Reader({0x06, 0x00, 0x28, 0x00, 0x00, 0x00, 0x01, 0x02, 0x03, 0x04});
  uint16_t header_len = 0;
  uint32_t section_len = 0;
  size_t start = 0;
  EXPECT_FALSE(stream.ReadSectionHead(header_len, section_len, start));
  EXPECT_EQ(section_len, 40u);  // filled, so that the caller can log it
  EXPECT_FALSE(stream.SkipToSectionEnd(start, section_len));
  EXPECT_EQ(stream.Position(), 10u);
  uint8_t byte = 5;
  EXPECT_FALSE(stream.ReadValue(byte));
  EXPECT_EQ(byte, 5);
}

// The bytes of a section head, some with data behind it, and whether the head must be accepted.
struct SectionHeadCase {
  const char* name;
  Bytes wire;
  bool result;
};

// Runs the one check below over the table of heads.
class CAnnoBufSectionHead : public ::testing::TestWithParam<SectionHeadCase> {};

TEST_P(CAnnoBufSectionHead, AcceptsOnlyConsistentLengthsWithinTheData) {
  CAnnoBuf stream = Reader(GetParam().wire);
  uint16_t header_len = 0;
  uint32_t section_len = 0;
  size_t start = 0;
  EXPECT_EQ(stream.ReadSectionHead(header_len, section_len, start), GetParam().result);
  // Holds for accepted and refused heads alike: even a bad one must not leave the position past
  // the data.
  EXPECT_LE(stream.Position(), stream.Length());
}

// A head passes when all 6 bytes are there, the header length is at least 6, the section length is
// at least the header length, and the section fits the data. The rows sit on the edges: 8 of 8
// bytes passes, 9 of 8 does not. In the last row the length is 0xFFFFFFFF, where adding it to an
// offset in 32 bits could wrap and look small.
INSTANTIATE_TEST_SUITE_P(
    Table, CAnnoBufSectionHead,
    ::testing::Values(
        SectionHeadCase{"HeadOnly", {0x06, 0x00, 0x06, 0x00, 0x00, 0x00}, true},
        SectionHeadCase{"ExactlyTheData", {0x07, 0x00, 0x08, 0x00, 0x00, 0x00, 0x01, 0x02}, true},
        SectionHeadCase{"HeadCut", {0x06, 0x00, 0x06, 0x00, 0x00}, false},
        SectionHeadCase{"HeaderShorterThanTheLengths", {0x05, 0x00, 0x06, 0x00, 0x00, 0x00},
                        false},
        SectionHeadCase{"SectionShorterThanHeader",
                        {0x08, 0x00, 0x07, 0x00, 0x00, 0x00, 0x01, 0x02}, false},
        SectionHeadCase{"SectionOneByteOverTheData",
                        {0x06, 0x00, 0x09, 0x00, 0x00, 0x00, 0x01, 0x02}, false},
        SectionHeadCase{"HugeSectionLength", {0x06, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x01}, false}),
    [](const ::testing::TestParamInfo<SectionHeadCase>& info) { return info.param.name; });

}  // namespace
