// Tests of the affine transform: wire bytes and refused input, mapping both ways for translations,
// scales, rotations, mirrors and shears, rectangle bounds, rect mapping and decomposition.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "anno/doc/anno_transform.h"
#include "engine/anno_buf.h"
#include "port/test/port_test.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();
constexpr int32_t kInt32Max = std::numeric_limits<int32_t>::max();
constexpr int32_t kInt32Min = std::numeric_limits<int32_t>::min();
constexpr float kQuarterTurn = 1.5707964f;
constexpr float kCos30 = 0.8660254f;
constexpr float kSqrtHalf = 0.70710677f;

// The values stand in the order a, b, c, d, tx, ty. A point maps as x' = a·x + c·y + tx and y' =
// b·x + d·y + ty, so b carries x into y and c carries y into x. The expected results below follow
// from these two sums.
constexpr tagAnnoTransform kIdentity = {1, 0, 0, 1, 0, 0};
constexpr tagAnnoTransform kQuarterTurnMatrix = {0, 1, -1, 0, 0, 0};  // (x, y) -> (-y, x)
constexpr tagAnnoTransform kMirrorX = {-1, 0, 0, 1, 0, 0};
constexpr tagAnnoTransform kMirrorY = {1, 0, 0, -1, 0, 0};

// The early return keeps an empty stream from building an iterator range out of Data().
Bytes Contents(const CAnnoBuf& stream) {
  if (stream.Length() == 0) return {};
  return Bytes(stream.Data(), stream.Data() + stream.Length());
}

CAnnoBuf Reader(const Bytes& bytes) { return CAnnoBuf::FromBytes(bytes.data(), bytes.size()); }

// The six values as bit patterns: equal floats can differ in their bits (0 and -0).
std::vector<uint32_t> Bits(const tagAnnoTransform& m) {
  // Comparing bits also lets a NaN equal itself, which == on floats would deny. Used where a value
  // must survive or be reset exactly; computed matrices go through ExpectMatrixEq instead.
  return {std::bit_cast<uint32_t>(m.a),  std::bit_cast<uint32_t>(m.b),
          std::bit_cast<uint32_t>(m.c),  std::bit_cast<uint32_t>(m.d),
          std::bit_cast<uint32_t>(m.tx), std::bit_cast<uint32_t>(m.ty)};
}

// EXPECT_FLOAT_EQ accepts a distance of up to four representable floats, so rounding in a scale or
// offset passes, while a NaN on either side fails.
void ExpectMatrixEq(const tagAnnoTransform& actual, const tagAnnoTransform& expected) {
  EXPECT_FLOAT_EQ(actual.a, expected.a);
  EXPECT_FLOAT_EQ(actual.b, expected.b);
  EXPECT_FLOAT_EQ(actual.c, expected.c);
  EXPECT_FLOAT_EQ(actual.d, expected.d);
  EXPECT_FLOAT_EQ(actual.tx, expected.tx);
  EXPECT_FLOAT_EQ(actual.ty, expected.ty);
}

std::string Describe(const tagAnnoPoint& p) {
  return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")";
}

std::string Describe(const tagAnnoRect& r) {
  return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " +
         std::to_string(r.right) + ", " + std::to_string(r.bottom) + ")";
}

// Compares field by field without ordering the edges, so a rect with left and right swapped counts
// as different. The MapRect tests depend on that to see that flipped corners stay flipped.
bool SameRect(const tagAnnoRect& r, const tagAnnoRect& s) {
  return r.left == s.left && r.top == s.top && r.right == s.right && r.bottom == s.bottom;
}

// ---- Wire form --------------------------------------------------------------------------------

TEST(CAnnoTransformWire, WritesSixLittleEndianFloatsWithoutHeader) {
  // Six different values, so two fields written in the wrong order would show. 100.0 has the bits
  // 0x42C80000 and goes out low byte first as 00 00 C8 42.
  const CAnnoTransform transform({1.0f, -2.0f, 0.5f, 3.0f, 100.0f, -0.25f});
  CAnnoBuf stream;
  ASSERT_EQ(transform.Serialize(stream), 0u);
  EXPECT_EQ(Contents(stream), (Bytes{0x00, 0x00, 0x80, 0x3F,    // a 1.0
                                     0x00, 0x00, 0x00, 0xC0,    // b -2.0
                                     0x00, 0x00, 0x00, 0x3F,    // c 0.5
                                     0x00, 0x00, 0x40, 0x40,    // d 3.0
                                     0x00, 0x00, 0xC8, 0x42,    // tx 100.0
                                     0x00, 0x00, 0x80, 0xBE}));  // ty -0.25
}

TEST(CAnnoTransformWire, NewTransformIsTheIdentity) {
  const CAnnoTransform transform;
  EXPECT_TRUE(transform.IsIdentity());
  CAnnoBuf stream;
  ASSERT_EQ(transform.Serialize(stream), 0u);
  EXPECT_EQ(Contents(stream), (Bytes{0x00, 0x00, 0x80, 0x3F, 0, 0, 0, 0, 0, 0, 0, 0,  //
                                     0x00, 0x00, 0x80, 0x3F, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(CAnnoTransformWire, ReadsBackBitForBit) {
  // Values whose bits a careless copy would change: -0, a subnormal, the extremes, 1/3.
  const tagAnnoTransform written = {-0.0f,
                                    std::numeric_limits<float>::denorm_min(),
                                    std::numeric_limits<float>::max(),
                                    std::numeric_limits<float>::lowest(),
                                    1.0f / 3.0f,
                                    0.1f};
  CAnnoBuf stream;
  ASSERT_EQ(CAnnoTransform(written).Serialize(stream), 0u);
  // Serialize adds no length or version in front, so the size on the wire is exactly kWireSize,
  // six floats of four bytes.
  ASSERT_EQ(stream.Length(), CAnnoTransform::kWireSize);

  CAnnoBuf reader = Reader(Contents(stream));
  CAnnoTransform read;
  ASSERT_EQ(read.Deserialize(reader), 0u);
  EXPECT_EQ(Bits(read.Matrix()), Bits(written));
  EXPECT_EQ(reader.Position(), 24u);
}

// Transforms sit back to back with other records in a stream, so reading one must leave the
// position on the byte right after ty.
TEST(CAnnoTransformWire, ReadTakesExactlyTwentyFourBytes) {
  Bytes bytes = {0x00, 0x00, 0x00, 0x40, 0, 0, 0, 0, 0, 0, 0, 0,  // a 2, b 0, c 0
                 0x00, 0x00, 0x40, 0x40, 0, 0, 0, 0,              // d 3, tx 0
                 0x00, 0x00, 0x80, 0xBF,                          // ty -1
                 0x34, 0x12};                                     // the next record
  CAnnoBuf reader = Reader(bytes);
  CAnnoTransform read;
  ASSERT_EQ(read.Deserialize(reader), 0u);
  ExpectMatrixEq(read.Matrix(), {2, 0, 0, 3, 0, -1});
  uint16_t next = 0;
  // The bytes 34 12 read as 0x1234 only if Deserialize stopped at offset 24; one byte more or less
  // consumed would give another value or a failed read.
  ASSERT_TRUE(reader.ReadValue(next));
  EXPECT_EQ(next, 0x1234);
}

TEST(CAnnoTransformWire, WriteThatCannotHappenWritesNothing) {
  CAnnoBuf stream;
  // One byte beyond the last position where 24 bytes still fit. The first five floats would end
  // within the limit and only the sixth would cross it, so a check made float by float would leave
  // 20 bytes behind. The length of 0 shows that the room is checked for the whole record first.
  stream.SetPosition(CAnnoBuf::kMaxStreamEnd - CAnnoTransform::kWireSize + 1);
  EXPECT_EQ(CAnnoTransform().Serialize(stream), 1u);
  EXPECT_EQ(stream.Length(), 0u);
}

// Derives from PortTest for its logs(), which the refusal test reads to see that a failed read is
// reported.
class CAnnoTransformRefusedInput : public port::test::PortTest {};

TEST_F(CAnnoTransformRefusedInput, ShortOrNonFiniteInputLeavesTheIdentity) {
  // Differs from the identity in all six values, so a refused read that left the old matrix in
  // place would be told apart from one that resets it.
  constexpr tagAnnoTransform kEarlier = {2, 0.5f, -0.5f, 2, 10, 20};
  // A readable record by itself: a and d are 1 and ty is 10 (0x41200000). Because ty is not 0, a
  // read that stored its values before finding a bad one would not compare equal to the identity.
  const Bytes valid = {0x00, 0x00, 0x80, 0x3F, 0, 0, 0, 0, 0, 0, 0, 0,
                       0x00, 0x00, 0x80, 0x3F, 0, 0, 0, 0, 0x00, 0x00, 0x20, 0x41};
  struct Case {
    const char* name;
    size_t offset;  // where the bad value goes; only with a value
    uint32_t bits;
    size_t length;  // bytes handed over
  };
  const Case cases[] = {
      {"Empty", 0, 0, 0},
      {"OneByteShort", 0, 0, 23},
      {"QuietNaNInA", 0, 0x7FC00000, 24},
      {"SignallingNaNInB", 4, 0x7F800001, 24},
      {"NegativeNaNInC", 8, 0xFFC00000, 24},
      {"InfinityInD", 12, 0x7F800000, 24},
      {"MinusInfinityInTx", 16, 0xFF800000, 24},
      {"InfinityInTy", 20, 0x7F800000, 24},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes bytes(valid.begin(), valid.begin() + c.length);
    // Zero bits mark the cases that are merely cut short. Skipping them also keeps the patch
    // inside the buffer, since the empty case has no bytes to overwrite.
    if (c.bits != 0) {
      // Low byte first, as on the wire: 0x7FC00000 is stored as 00 00 C0 7F.
      for (size_t i = 0; i < 4; ++i) bytes[c.offset + i] = static_cast<uint8_t>(c.bits >> (8 * i));
    }
    CAnnoBuf reader = Reader(bytes);
    CAnnoTransform transform(kEarlier);
    // Cleared for each case, so that the log line found below comes from this read and not from an
    // earlier case.
    logs().clear();
    EXPECT_NE(transform.Deserialize(reader), 0u);
    EXPECT_EQ(Bits(transform.Matrix()), Bits(kIdentity));
    // A refused read still uses up the input, including the 23 bytes that are too few for a
    // record, so a caller cannot retry from the same position.
    EXPECT_EQ(reader.Remaining(), 0u);
    EXPECT_TRUE(logs().contains("[CAnnoTransform::Deserialize]"));
  }
}

TEST(CAnnoTransformFaces, WritesThroughTheSeriableFaceAndDiesWithTheLastReference) {
  // Owned through its reference count and never deleted by hand. The count starts at 0: after two
  // AddRef calls the releases report 1 and then 0.
  auto* transform = new CAnnoTransform({1, 0, 0, 1, 5, 6});
  CAnnoFormat& format = *transform;
  format.AddRef();
  format.AddRef();
  CAnnoBuf stream;
  // Serialize is called through the base reference, so the 24 bytes show that the call reaches the
  // transform's own writer.
  const CAnnoSeriable& seriable = format;
  EXPECT_EQ(seriable.Serialize(stream), 0u);
  EXPECT_EQ(stream.Length(), 24u);
  EXPECT_EQ(format.ReleaseRef(), 1u);
  EXPECT_EQ(format.ReleaseRef(), 0u);  // deleted here; the sanitizer build sees a leak otherwise
}

// ---- Forward mapping --------------------------------------------------------------------------

struct MapCase {
  const char* name;
  tagAnnoTransform matrix;
  tagAnnoPoint point;
  // In the cases that must fail this repeats point, because a refused mapping leaves its argument
  // unchanged.
  tagAnnoPoint expected;
};

// Halves move away from zero on both sides: 1.5 becomes 2 and -1.5 becomes -2. In the shear case x
// is 0.5 · -3 = -1.5, hence -2. In the thirty degree case (1, 1) gives 1.732 - 1 = 0.732 and 1 +
// 1.732 = 2.732, hence (1, 3).
TEST(CAnnoTransformMap, MapsAndRoundsHalfAwayFromZero) {
  const MapCase cases[] = {
      // 2^24 + 1 is not a float: only the identity's shortcut keeps it.
      {"IdentityKeepsWideCoordinates", kIdentity, {16777217, -16777217}, {16777217, -16777217}},
      {"Translation", {1, 0, 0, 1, 10.5f, -3.25f}, {2, 3}, {13, 0}},
      {"ScaleRoundsUp", {1.5f, 0, 0, 1.5f, 0, 0}, {1, 1}, {2, 2}},
      {"ScaleRoundsNegativeAway", {1.5f, 0, 0, 1.5f, 0, 0}, {-1, -1}, {-2, -2}},
      {"QuarterTurn", kQuarterTurnMatrix, {3, 4}, {-4, 3}},
      {"HalfTurn", {-1, 0, 0, -1, 0, 0}, {3, -4}, {-3, 4}},
      {"ThirtyDegreesScaleTwo", {2 * kCos30, 1, -1, 2 * kCos30, 0, 0}, {1, 1}, {1, 3}},
      {"MirrorX", {-1, 0, 0, 1, 100, 0}, {30, 7}, {70, 7}},
      {"MirrorY", {1, 0, 0, -1, 0, 50}, {30, 7}, {30, 43}},
      {"ShearRoundsAway", {1, 0, 0.5f, 1, 0, 0}, {0, -3}, {-2, -3}},
  };
  for (const MapCase& c : cases) {
    SCOPED_TRACE(c.name);
    tagAnnoPoint point = c.point;
    EXPECT_EQ(CAnnoTransform(c.matrix).MapPointRounded(point), 0u);
    EXPECT_EQ(point, c.expected) << Describe(point);
  }
}

// Converting a NaN or an out-of-range float to an integer is undefined in C++, so the result has
// to be checked before the cast. The limit needs care: int32 max is not a float, and the nearest
// one is 2147483648, already one too large. Status 1 reports the refusal, 0 success.
TEST(CAnnoTransformMap, ResultsAnIntegerCannotHoldLeaveThePoint) {
  const MapCase cases[] = {
      {"BeyondInt32", {1e10f, 0, 0, 1, 0, 0}, {1, 1}, {1, 1}},
      {"JustPastInt32Max", {1, 0, 0, 1, 2147483648.0f, 0}, {0, 0}, {0, 0}},
      {"NaNComponent", {kNaN, 0, 0, 1, 0, 0}, {1, 1}, {1, 1}},
      {"InfiniteOffset", {1, 0, 0, 1, 0, kInfinity}, {1, 1}, {1, 1}},
  };
  for (const MapCase& c : cases) {
    SCOPED_TRACE(c.name);
    tagAnnoPoint point = c.point;
    EXPECT_EQ(CAnnoTransform(c.matrix).MapPointRounded(point), 1u);
    EXPECT_EQ(point, c.expected) << Describe(point);
  }
}

// The middle point would land at 30000 · 1e5 = 3e9, beyond int32, so it keeps its old value while
// its neighbours are mapped. Status 1 therefore does not mean an untouched list: mapped and
// unmapped points may be mixed, unlike MapRect, which changes all or nothing.
TEST(CAnnoTransformMap, PointListGoesOnPastAPointThatFails) {
  std::vector<tagAnnoPoint> points = {{1, 1}, {30000, 0}, {2, -2}};
  EXPECT_EQ(CAnnoTransform({1e5f, 0, 0, 1e5f, 0, 0}).MapPoints(points), 1u);
  EXPECT_EQ(points, (std::vector<tagAnnoPoint>{{100000, 100000}, {30000, 0}, {200000, -200000}}));
}

// x is -1 · 2.0 + 5 = 3 and y is 1 · 1.5 + 5 = 6.5; the integer mapping would have turned that y
// into 7.
TEST(CAnnoTransformMap, FloatPointIsMappedWithoutRounding) {
  tagAnnoPointF point = {1.5f, 2.0f};
  CAnnoTransform({0, 1, -1, 0, 5, 5}).TransformPoint(point);
  EXPECT_FLOAT_EQ(point.x, 3.0f);
  EXPECT_FLOAT_EQ(point.y, 6.5f);
}

// The corners (1, 2) and (3, 4) go to (-1, 2) and (-3, 4), leaving left greater than right. Code
// that needs ordered edges takes TransformRectBounds, which gives (-3, 2, -1, 4) for the same
// mirror and rect.
TEST(CAnnoTransformMap, RectCornersAreMappedButNotReordered) {
  tagAnnoRect rect = {1, 2, 3, 4};
  EXPECT_EQ(CAnnoTransform(kMirrorX).MapRect(rect), 0u);
  EXPECT_TRUE(SameRect(rect, {-1, 2, -3, 4})) << Describe(rect);
}

TEST(CAnnoTransformMap, RectIsMappedAllOrNothing) {
  tagAnnoRect rect = {0, 0, 100000, 1};  // only the right corner leaves the int32 range
  EXPECT_EQ(CAnnoTransform({1e5f, 0, 0, 1, 0, 0}).MapRect(rect), 1u);
  EXPECT_TRUE(SameRect(rect, {0, 0, 100000, 1})) << Describe(rect);
}

// ---- Inverse mapping --------------------------------------------------------------------------

TEST(CAnnoTransformUnmap, SolvesThroughTheFullInverse) {
  // Expected points worked out by hand: each maps forward onto the given point, or lies nearest
  // to its exact preimage (rounded half away from zero).
  const MapCase cases[] = {
      {"Identity", kIdentity, {16777217, 5}, {16777217, 5}},
      {"Translation", {1, 0, 0, 1, 10, 20}, {15, 25}, {5, 5}},
      {"ScaleRounds", {2, 0, 0, 4, 0, 0}, {7, 9}, {4, 2}},                 // (3.5, 2.25)
      {"QuarterTurnWithOffset", {0, 1, -1, 0, 10, 20}, {7, 25}, {5, 3}},  // a is 0
      {"QuarterTurnBack", {0, -1, 1, 0, 0, 0}, {4, -2}, {2, 4}},
      {"HalfTurn", {-1, 0, 0, -1, 0, 0}, {-3, 4}, {3, -4}},
      {"FortyFiveDegreesRounds", {1, 1, -1, 1, 0, 0}, {1, 4}, {3, 2}},  // (2.5, 1.5)
      {"MirrorX", {-1, 0, 0, 1, 100, 0}, {70, 7}, {30, 7}},
      {"MirrorY", {1, 0, 0, -1, 0, 50}, {30, 43}, {30, 7}},
      {"ShearWithScale", {1, 0, 1, 2, 0, 0}, {5, 4}, {3, 2}},  // c·y needs the source y
  };
  // QuarterTurnWithOffset traced: taking the offset from (7, 25) leaves (-3, 5). Since x' = -y and
  // y' = x, the source is (5, 3). With a equal to 0, a solution that divides by a would fail here,
  // and dividing by the determinant, which is 1, does not.
  for (const MapCase& c : cases) {
    SCOPED_TRACE(c.name);
    tagAnnoPoint point = c.point;
    EXPECT_EQ(CAnnoTransform(c.matrix).UnmapPoint(point), 0u);
    EXPECT_EQ(point, c.expected) << Describe(point);
  }
}

// The inverse divides by a·d - b·c. It is 1·4 - 2·2 = 0 for the parallel columns, and 1e-3 · 5e-4
// = 5e-7 for the small scale, which is not zero but still counts as no inverse. In
// ResultBeyondInt32 the preimage would be 1e9 / 0.01 = 1e11, which no int32 can hold.
TEST(CAnnoTransformUnmap, WithoutInverseOrRepresentableResultThePointStays) {
  const MapCase cases[] = {
      {"ParallelColumns", {1, 2, 2, 4, 0, 0}, {5, 6}, {5, 6}},
      {"AllZero", {0, 0, 0, 0, 3, 4}, {5, 6}, {5, 6}},
      {"DeterminantBelowTolerance", {1e-3f, 0, 0, 5e-4f, 0, 0}, {5, 6}, {5, 6}},
      {"ResultBeyondInt32", {0.01f, 0, 0, 0.01f, 0, 0}, {1000000000, 0}, {1000000000, 0}},
      {"NaNComponent", {1, 0, 0, kNaN, 0, 0}, {5, 6}, {5, 6}},
      {"InfiniteComponent", {kInfinity, 0, 0, 1, 0, 0}, {5, 6}, {5, 6}},
  };
  for (const MapCase& c : cases) {
    SCOPED_TRACE(c.name);
    tagAnnoPoint point = c.point;
    EXPECT_EQ(CAnnoTransform(c.matrix).UnmapPoint(point), 1u);
    EXPECT_EQ(point, c.expected) << Describe(point);
  }
}

// For these matrices the inverse shrinks the rounding error of a mapped point (at most half a
// unit per coordinate) below half a unit, so unmapping must recover every integer point exactly.
TEST(CAnnoTransformUnmap, UndoesRoundedMappingOfStretchingMatrices) {
  std::vector<tagAnnoTransform> matrices = {
      {2, 0, 0, 2, 0, 0}, {3, 0, 0, 1.5f, 7, -9}, {-2, 0, 0, 2, 40, 0}, {2, 0, 1, 2, -3, 3}};
  for (int degrees = 0; degrees < 360; degrees += 30) {
    const double radians = degrees * std::numbers::pi / 180;
    // The factor 2 is what makes recovery exact. At 30 degrees without it, an error of half a unit
    // in both coordinates could grow to 0.5 · (0.866 + 0.5) = 0.68 and reach a neighbouring point;
    // scaled by 2 it stays at 0.34, below the half unit where rounding tips over.
    const auto c = static_cast<float>(2 * std::cos(radians));
    const auto s = static_cast<float>(2 * std::sin(radians));
    matrices.push_back({c, s, -s, c, 11.25f, -6.5f});
  }
  for (const tagAnnoTransform& m : matrices) {
    const CAnnoTransform transform(m);
    // Steps of 7 and 11 give 18 · 11 = 198 points per matrix, with odd and even coordinates of
    // both signs.
    for (int32_t x = -60; x <= 60; x += 7) {
      for (int32_t y = -60; y <= 60; y += 11) {
        tagAnnoPoint point = {x, y};
        // ASSERT ends the test at the first bad point, so one wrong matrix does not flood the
        // output with a message for each of its points.
        ASSERT_EQ(transform.MapPointRounded(point), 0u);
        ASSERT_EQ(transform.UnmapPoint(point), 0u);
        ASSERT_EQ(point, (tagAnnoPoint{x, y}))
            << "matrix " << m.a << " " << m.b << " " << m.c << " " << m.d << " " << m.tx << " "
            << m.ty;
      }
    }
  }
}

// Here x' = -2y + 5 and y' = 2x - 5, so (-3, 4) goes to (-3, -11) and (10, 20) to (-35, 15). The
// mapped rect has left greater than right, and UnmapRect must take it as it stands: sorting the
// edges first would bring back swapped corners.
TEST(CAnnoTransformUnmap, RectUndoesMapRect) {
  const CAnnoTransform transform({0, 2, -2, 0, 5, -5});
  tagAnnoRect rect = {-3, 4, 10, 20};
  ASSERT_EQ(transform.MapRect(rect), 0u);
  EXPECT_TRUE(SameRect(rect, {-3, -11, -35, 15})) << Describe(rect);
  ASSERT_EQ(transform.UnmapRect(rect), 0u);
  EXPECT_TRUE(SameRect(rect, {-3, 4, 10, 20})) << Describe(rect);
}

// Both columns are (1, 1), so the determinant is 0 and there is no source rect to return.
TEST(CAnnoTransformUnmap, SingularRectStays) {
  tagAnnoRect rect = {1, 2, 3, 4};
  EXPECT_EQ(CAnnoTransform({1, 1, 1, 1, 0, 0}).UnmapRect(rect), 1u);
  EXPECT_TRUE(SameRect(rect, {1, 2, 3, 4})) << Describe(rect);
}

// ---- Rectangle bounds -------------------------------------------------------------------------

struct BoundsCase {
  const char* name;
  tagAnnoTransform matrix;
  tagAnnoRect rect;
  tagAnnoRect expected;
};

// Apart from the identity, which returns the rect as given, the result is the ordered box around
// the mapped corners. At 45 degrees the 10 x 10 square spans x from -7.07 to 7.07 and y from 0 to
// 14.14, giving (-7, 0, 7, 14). The two ways round differently: a bound of 4.5 becomes 5 under a
// plain scale, but 4 under a quarter turn.
TEST(TransformRectBounds, BoundsTheMappedRectangle) {
  const BoundsCase cases[] = {
      {"IdentityKeepsUnorderedRect", kIdentity, {3, 4, 1, 2}, {3, 4, 1, 2}},
      {"ScaleRoundsHalfAway", {1.5f, 0, 0, 1.5f, 0, 0}, {1, 1, 3, 3}, {2, 2, 5, 5}},
      {"QuarterTurn", kQuarterTurnMatrix, {1, 1, 3, 3}, {-3, 1, -1, 3}},
      // Off the no-rotation path the bounds are truncated toward zero: -4.5 becomes -4.
      {"QuarterTurnTruncates", {0, 1.5f, -1.5f, 0, 0, 0}, {1, 1, 3, 3}, {-4, 1, -1, 4}},
      {"FortyFiveDegrees", {kSqrtHalf, kSqrtHalf, -kSqrtHalf, kSqrtHalf, 0, 0},
       {0, 0, 10, 10}, {-7, 0, 7, 14}},
      {"MirrorXIsAHalfTurnOfTheXAxis", kMirrorX, {1, 2, 3, 4}, {-3, 2, -1, 4}},
      {"MirrorYReordersTheCorners", kMirrorY, {1, 2, 3, 4}, {1, -4, 3, -2}},
      {"ZeroFirstColumnTakesTheGeneralWay", {0, 0, 1, 1, 0, 0}, {1, 2, 3, 4}, {2, 2, 4, 4}},
  };
  for (const BoundsCase& c : cases) {
    SCOPED_TRACE(c.name);
    tagAnnoRect rect = c.rect;
    EXPECT_EQ(TransformRectBounds(rect, CAnnoTransform(c.matrix)), 0u);
    EXPECT_TRUE(SameRect(rect, c.expected)) << Describe(rect);
  }
}

// A NaN compares false with everything, so a minimum or maximum over the corners can silently pass
// it by. Both NaN cases must still end in status 1 with the rect unchanged.
TEST(TransformRectBounds, BoundsAnIntegerCannotHoldLeaveTheRect) {
  const BoundsCase cases[] = {
      {"ScaleBeyondInt32", {1e10f, 0, 0, 1, 0, 0}, {1, 1, 2, 2}, {1, 1, 2, 2}},
      {"RotatedBeyondInt32", {0, 1e10f, -1, 0, 0, 0}, {1, 1, 2, 2}, {1, 1, 2, 2}},
      {"NaNComponent", {1, 0, kNaN, 1, 0, 0}, {1, 1, 2, 2}, {1, 1, 2, 2}},
      {"NaNFirstColumn", {kNaN, kNaN, 0, 1, 0, 0}, {1, 1, 2, 2}, {1, 1, 2, 2}},
      {"InfiniteOffset", {0, 1, -1, 0, -kInfinity, 0}, {1, 1, 2, 2}, {1, 1, 2, 2}},
  };
  for (const BoundsCase& c : cases) {
    SCOPED_TRACE(c.name);
    tagAnnoRect rect = c.rect;
    EXPECT_EQ(TransformRectBounds(rect, CAnnoTransform(c.matrix)), 1u);
    EXPECT_TRUE(SameRect(rect, c.expected)) << Describe(rect);
  }
}

// ---- Rectangle onto rectangle -----------------------------------------------------------------

struct RectMappingCase {
  const char* name;
  tagAnnoRect from;
  tagAnnoRect to;
  // The matrix held before the call. SetRectMapping replaces a, d, tx and ty but leaves b and c,
  // so the earlier state shows in the result; with equal rectangles all six values stay.
  tagAnnoTransform before;
  tagAnnoTransform expected;
};

TEST(TransformRectMapping, MapsOneRectangleOntoTheOther) {
  constexpr tagAnnoTransform kSkewed = {1, 0.25f, -0.5f, 1, 7, 8};
  // The scale is target size over source size, and the offset is the target's left or top minus
  // the scaled source edge: in KeepsBAndC a = 30 / 10 = 3 and tx = 0 - 10 · 3 = -30. For the
  // widest source the width is 4294967295, so a = 1 / 4294967295 and tx = 2147483648 · a = 0.5;
  // the width has to be computed in a type wider than int32.
  const RectMappingCase cases[] = {
      {"ScaleAndMove", {0, 0, 10, 20}, {5, 5, 25, 45}, kIdentity, {2, 0, 0, 2, 5, 5}},
      {"KeepsBAndC", {10, 10, 20, 20}, {0, 0, 30, 5}, kSkewed, {3, 0.25f, -0.5f, 0.5f, -30, -5}},
      {"EqualRectanglesChangeNothing", {1, 2, 3, 4}, {1, 2, 3, 4}, kSkewed, kSkewed},
      // A horizontal line's bounds have no height: that axis keeps scale 1 and is only moved.
      {"ZeroHeightSource", {0, 10, 10, 10}, {20, 30, 40, 30}, kIdentity, {2, 0, 0, 1, 20, 20}},
      {"ZeroWidthSourceOntoWideTarget", {5, 0, 5, 10}, {7, 0, 9, 20}, kIdentity,
       {1, 0, 0, 2, 2, 0}},
      {"PointOntoPoint", {4, 4, 4, 4}, {9, 1, 9, 1}, kIdentity, {1, 0, 0, 1, 5, -3}},
      // right - left of the widest source exceeds int32_t.
      {"WidestSource", {kInt32Min, 0, kInt32Max, 2}, {0, 0, 1, 2}, kIdentity,
       {2.3283064e-10f, 0, 0, 1, 0.5f, 0}},
  };
  for (const RectMappingCase& c : cases) {
    SCOPED_TRACE(c.name);
    CAnnoTransform transform(c.before);
    EXPECT_EQ(SetRectMapping(c.from, c.to, transform), 0u);
    ExpectMatrixEq(transform.Matrix(), c.expected);
  }
}

TEST(TransformRectMapping, SourceCornersLandOnTheTargetCorners) {
  const tagAnnoRect from = {-4, 6, 12, 10};
  const tagAnnoRect to = {100, -50, 60, 150};  // mirrored in x
  // Starting from the identity matters: b and c are 0 here, whereas values kept from an earlier
  // matrix would move the corners off the target. The mapping becomes a = -40 / 16 = -2.5, tx =
  // 90, d = 200 / 4 = 50 and ty = -350, so right = 12 · -2.5 + 90 = 60.
  CAnnoTransform transform;
  ASSERT_EQ(SetRectMapping(from, to, transform), 0u);
  tagAnnoRect mapped = from;
  ASSERT_EQ(transform.MapRect(mapped), 0u);
  EXPECT_TRUE(SameRect(mapped, to)) << Describe(mapped);
}

// ---- Decomposition ----------------------------------------------------------------------------

struct DecomposeCase {
  const char* name;
  tagAnnoTransform matrix;
  // In the order angle in radians, scale_x, scale_y, offset_x, offset_y.
  tagAnnoTransformParts expected;
};

// The angle comes from the first column as atan(b / a), which cannot tell a direction from its
// opposite. For 120 degrees it gives -60 degrees, and scales of -1 restore the same matrix: -1 ·
// cos(-60°) = -0.5. If the first column is zero the second one decides: c = 1 and d = 1 give -45
// degrees and a scale_y of √2. A shear has no place in the parts and is lost.
TEST(DecomposeTransform, SplitsRotationScaleAndOffset) {
  constexpr float kTolerance = 1e-6f;
  const DecomposeCase cases[] = {
      {"Identity", kIdentity, {0, 1, 1, 0, 0}},
      {"QuarterTurn", kQuarterTurnMatrix, {kQuarterTurn, 1, 1, 0, 0}},
      {"ScaleAndOffset", {2, 0, 0, 3, 5, 7}, {0, 2, 3, 5, 7}},
      {"ThirtyDegreesScaleTwo", {2 * kCos30, 1, -1, 2 * kCos30, -4, 9}, {0.5235988f, 2, 2, -4, 9}},
      // Beyond a quarter turn the angle folds back and both scales turn negative.
      {"HundredTwentyDegrees", {-0.5f, kCos30, -kCos30, -0.5f, 0, 0}, {-1.0471976f, -1, -1, 0, 0}},
      {"MirrorX", kMirrorX, {0, -1, 1, 0, 0}},
      {"ShearIsNotKept", {1, 0, 1, 1, 0, 0}, {0, 1, 1, 0, 0}},
      {"ComponentsBelowToleranceCountAsZero", {5e-7f, 1, -1, 5e-7f, 0, 0},
       {kQuarterTurn, 1, 1, 0, 0}},
      // First column zero.
      {"AllZeroKeepsOnlyTheOffsets", {0, 0, 0, 0, 3, 4}, {0, 0, 0, 3, 4}},
      {"OnlyC", {0, 0, 2, 0, 0, 0}, {kQuarterTurn, 0, -2, 0, 0}},
      {"CAndD", {0, 0, 1, 1, 0, 0}, {-0.7853982f, 0, 1.4142135f, 0, 0}},
      // c / sin(atan(c / d)) is 0/0 here; its limit d is the answer.
      {"OnlyD", {0, 0, 0, 3, 0, 0}, {0, 0, 3, 0, 0}},
      {"DWithCBelowTolerance", {0, 0, -1e-7f, -2, 0, 0}, {-5e-8f, 0, -2, 0, 0}},
      // Second column zero.
      {"AAndB", {2, 2, 0, 0, 0, 0}, {0.7853982f, 2.8284271f, 0, 0, 0}},
      {"OnlyB", {0, 3, 0, 0, 0, 0}, {kQuarterTurn, 3, 0, 0, 0}},
      // a zero, b not.
      {"AZero", {0, 2, -3, 0.5f, 0, 0}, {kQuarterTurn, 2, 3, 0, 0}},
  };
  for (const DecomposeCase& c : cases) {
    SCOPED_TRACE(c.name);
    const tagAnnoTransformParts parts = DecomposeTransform(c.matrix);
    EXPECT_NEAR(parts.angle, c.expected.angle, kTolerance);
    EXPECT_NEAR(parts.scale_x, c.expected.scale_x, kTolerance);
    EXPECT_NEAR(parts.scale_y, c.expected.scale_y, kTolerance * 3);
    // The offsets are tx and ty unchanged, so they are compared exactly and without a tolerance.
    EXPECT_EQ(parts.offset_x, c.expected.offset_x);
    EXPECT_EQ(parts.offset_y, c.expected.offset_y);
  }
}

// Neighbouring floats near 1.57 lie about 1.2e-7 apart, so the 1e-6 tolerance used above would
// accept several of them. Comparing bits pins down the one.
TEST(DecomposeTransform, QuarterTurnIsStoredAsTheFloatNearestHalfPi) {
  EXPECT_EQ(std::bit_cast<uint32_t>(DecomposeTransform(kQuarterTurnMatrix).angle),
            std::bit_cast<uint32_t>(1.5707964f));
}

// These are inputs where a plain quotient could be 0/0 or divide by zero. In the last one b / a
// would be -1, but both values are below the tolerance, so the column counts as zero. The check
// asks for finite parts, not for particular values.
TEST(DecomposeTransform, DegenerateMatricesGiveFiniteParts) {
  const tagAnnoTransform matrices[] = {
      {0, 0, 0, 0, 0, 0}, {0, 0, 0, 1, 0, 0}, {0, 0, 0, -1e-5f, 0, 0}, {1e-7f, -1e-7f, 0, 2, 0, 0}};
  for (const tagAnnoTransform& m : matrices) {
    const tagAnnoTransformParts parts = DecomposeTransform(m);
    EXPECT_TRUE(std::isfinite(parts.angle) && std::isfinite(parts.scale_x) &&
                std::isfinite(parts.scale_y))
        << m.a << " " << m.b << " " << m.c << " " << m.d;
  }
}

}  // namespace
