// Tests of recorded paths: record bytes of every command against hand-written bytes, the checked
// record reader, refused non-finite values, the count limit, and the sticky broken state.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/anno_ref_ptr.h"
#include "port/test/port_test.h"
#include "render/anno_path_geometry.h"
#include "render/anno_path_record.h"
#include "render/anno_path_sink.h"

namespace {

using Bytes = std::vector<uint8_t>;
using SinkCall = std::function<uint32_t(CAnnoPathGeometrySink&)>;

// Quiet NaN and infinity are the values a sink must turn away; they go in at different operand
// positions below, so a check that looks at just the first operand would be caught.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// f32 values as little-endian bytes, worked out by hand.
#define F32_0 0x00, 0x00, 0x00, 0x00
// 1.0f has the bit pattern 0x3F800000; stored lowest byte first it reads 00 00 80 3F. The other
// macros follow the same rule, and each expands to four bytes, so an operand can be dropped into a
// byte list as one word.
#define F32_1 0x00, 0x00, 0x80, 0x3F
#define F32_2 0x00, 0x00, 0x00, 0x40
#define F32_3 0x00, 0x00, 0x40, 0x40
#define F32_4 0x00, 0x00, 0x80, 0x40
#define F32_5 0x00, 0x00, 0xA0, 0x40
#define F32_6 0x00, 0x00, 0xC0, 0x40
#define F32_10 0x00, 0x00, 0x20, 0x41
#define F32_20 0x00, 0x00, 0xA0, 0x41
// 45 is 1.40625 · 2^5: exponent 127 + 5 = 132 and fraction 0.40625 give 0x42340000.
#define F32_45 0x00, 0x00, 0x34, 0x42
#define F32_HALF 0x00, 0x00, 0x00, 0x3F
#define F32_MINUS_1 0x00, 0x00, 0x80, 0xBF

// Copies the record bytes out of the geometry's span, because a vector can be compared with ==
// against the expected bytes and is printed by gtest when they differ.
Bytes Contents(const CAnnoPathGeometry& geometry) {
  const std::span<const uint8_t> bytes = geometry.RecordBytes();
  return Bytes(bytes.begin(), bytes.end());
}

// Begin figure, four lines and close: the 10 by 20 rectangle at the origin.
void RecordRectangle(CAnnoPathGeometrySink& sink) {
  sink.BeginFigure({0, 0});
  sink.AddLine({10, 0});
  sink.AddLine({10, 20});
  sink.AddLine({0, 20});
  // The last side is recorded as a line of its own, so the rectangle takes four lines. Close then
  // adds a bare opcode without operands. The return values are dropped here; callers check the
  // outcome through the record count, the bytes or the broken state.
  sink.AddLine({0, 0});
  sink.Close();
}

// Records follow each other without padding: a two-byte opcode, low byte first, then the operands.
// A record with one point takes 2 + 2 · 4 = 10 bytes, and close takes 2.
const Bytes kRectangleBytes = {
    0x02, 0x00, F32_0,  F32_0,   // begin figure (0, 0)
    0x04, 0x00, F32_10, F32_0,   // line to (10, 0)
    0x04, 0x00, F32_10, F32_20,  // line to (10, 20)
    0x04, 0x00, F32_0,  F32_20,  // line to (0, 20)
    0x04, 0x00, F32_0,  F32_0,   // line to (0, 0)
    0x01, 0x00,                  // close
};

// Adds nothing to its base, which supplies the captured logs(); each test builds its own geometry,
// since the byte budget differs between them.
class PathGeometryTest : public port::test::PortTest {};

TEST_F(PathGeometryTest, NewGeometryIsEmptyAndFillsWithTheWindingRule) {
  CAnnoPathGeometry geometry;
  EXPECT_EQ(geometry.RecordCount(), 0);
  EXPECT_TRUE(geometry.RecordBytes().empty());
  EXPECT_EQ(geometry.FillMode(), kAnnoFillModeWinding);
  EXPECT_FALSE(geometry.IsBroken());

  geometry.SetFillMode(kAnnoFillModeEvenOdd);
  EXPECT_EQ(geometry.FillMode(), kAnnoFillModeEvenOdd);
}

TEST_F(PathGeometryTest, RectangleIsSixRecordsInFiftyTwoBytes) {
  CAnnoPathGeometry geometry;
  {
    // The usual life of a sink: made with one reference, dropped before the geometry is drawn.
    CAnnoRefPtr<CAnnoPathGeometrySink> sink = MakeAnnoRef<CAnnoPathGeometrySink>(&geometry);
    // A count of 1 shows that the reference made at creation is the one the pointer holds. A
    // second, unowned count would keep the sink alive after the scope ends.
    EXPECT_EQ(sink->RefCount(), 1u);
    RecordRectangle(*sink);
  }
  // The sink is gone by now, so count and bytes must live in the geometry and not depend on the
  // sink that wrote them.
  EXPECT_EQ(geometry.RecordCount(), 6);
  ASSERT_EQ(kRectangleBytes.size(), 10u + 4 * 10 + 2);
  EXPECT_EQ(Contents(geometry), kRectangleBytes);
}

// One command and what it must leave behind. The length of the expected bytes also serves as the
// expected record size, so a case states both at once.
struct RecordCase {
  std::string name;
  SinkCall record;
  AnnoPathOpcode opcode;
  Bytes bytes;
};

TEST_F(PathGeometryTest, EachCommandRecordsItsOpcodeAndOperandsInTableOrder) {
  const std::vector<RecordCase> cases = {
      {"close", [](CAnnoPathGeometrySink& s) { return s.Close(); }, AnnoPathOpcode::kClose,
       {0x01, 0x00}},
      {"begin figure", [](CAnnoPathGeometrySink& s) { return s.BeginFigure({1, 2}); },
       AnnoPathOpcode::kBeginFigure, {0x02, 0x00, F32_1, F32_2}},
      {"line", [](CAnnoPathGeometrySink& s) { return s.AddLine({-1, 0.5f}); },
       AnnoPathOpcode::kLine, {0x04, 0x00, F32_MINUS_1, F32_HALF}},
      {"cubic",
       [](CAnnoPathGeometrySink& s) { return s.AddBezier({1, 2}, {3, 4}, {5, 6}); },
       AnnoPathOpcode::kBezier, {0x06, 0x00, F32_1, F32_2, F32_3, F32_4, F32_5, F32_6}},
      {"quadratic", [](CAnnoPathGeometrySink& s) { return s.AddQuadraticBezier({1, 2}, {3, 4}); },
       AnnoPathOpcode::kQuadraticBezier, {0x08, 0x00, F32_1, F32_2, F32_3, F32_4}},
      // Operands in record order: end, radii, rotation, then the two flag bytes.
      {"arc", [](CAnnoPathGeometrySink& s) { return s.AddArc({10, 0}, 1, 0, 5, 2, 45); },
       AnnoPathOpcode::kArc, {0x0A, 0x00, F32_10, F32_0, F32_5, F32_2, F32_45, 0x01, 0x00}},
      {"value 12", [](CAnnoPathGeometrySink& s) { return s.AddScalar12(0.5f); },
       AnnoPathOpcode::kScalar12, {0x0C, 0x00, F32_HALF}},
      {"value 14", [](CAnnoPathGeometrySink& s) { return s.AddScalar14(-1); },
       AnnoPathOpcode::kScalar14, {0x0E, 0x00, F32_MINUS_1}},
  };
  for (const RecordCase& c : cases) {
    SCOPED_TRACE(c.name);
    CAnnoPathGeometry geometry;
    CAnnoPathGeometrySink sink(&geometry);
    // The command is the first one on a fresh geometry, even for line, arc and close. Recording
    // does not demand an open figure; it takes commands in the order they come.
    EXPECT_EQ(c.record(sink), 0u);
    EXPECT_EQ(geometry.RecordCount(), 1);
    EXPECT_EQ(Contents(geometry), c.bytes);
    // The size includes the opcode. For the arc that is 2 + 5 · 4 + 2 = 24 bytes: five floats and
    // two single-byte flags.
    EXPECT_EQ(PathRecordSize(static_cast<uint16_t>(c.opcode)), c.bytes.size());
  }
}

TEST_F(PathGeometryTest, RecordSizeIsUnknownOutsideTheTable) {
  // Opcodes in the table are 1 and the even numbers from 2 to 14. The list takes 0, the odd
  // numbers from 3 to 15, the first even number past the end, and the largest 16-bit value.
  for (const uint16_t opcode : {0, 3, 5, 7, 9, 11, 13, 15, 16, 0xFFFF}) {
    EXPECT_FALSE(PathRecordSize(opcode).has_value()) << opcode;
  }
}

TEST_F(PathGeometryTest, ValuesThatAreNotFiniteAreRefusedAndTheGeometryStaysWhole) {
  const std::vector<std::pair<std::string, SinkCall>> cases = {
      {"start x NaN", [](CAnnoPathGeometrySink& s) { return s.BeginFigure({kNaN, 0}); }},
      {"line y infinite", [](CAnnoPathGeometrySink& s) { return s.AddLine({0, kInfinity}); }},
      {"cubic second control",
       [](CAnnoPathGeometrySink& s) { return s.AddBezier({0, 0}, {0, -kInfinity}, {1, 1}); }},
      {"cubic end",
       [](CAnnoPathGeometrySink& s) { return s.AddBezier({0, 0}, {0, 0}, {kNaN, 1}); }},
      {"quadratic control",
       [](CAnnoPathGeometrySink& s) { return s.AddQuadraticBezier({kNaN, 0}, {1, 1}); }},
      {"arc end", [](CAnnoPathGeometrySink& s) { return s.AddArc({kInfinity, 0}, 0, 1, 5, 5, 0); }},
      {"arc radius", [](CAnnoPathGeometrySink& s) { return s.AddArc({1, 0}, 0, 1, 5, kNaN, 0); }},
      {"arc rotation",
       [](CAnnoPathGeometrySink& s) { return s.AddArc({1, 0}, 0, 1, 5, 5, kInfinity); }},
      {"value 12", [](CAnnoPathGeometrySink& s) { return s.AddScalar12(kNaN); }},
      {"value 14", [](CAnnoPathGeometrySink& s) { return s.AddScalar14(-kInfinity); }},
  };
  for (const auto& [name, record] : cases) {
    SCOPED_TRACE(name);
    CAnnoPathGeometry geometry;
    CAnnoPathGeometrySink sink(&geometry);
    // One good record goes in first, so the checks below can tell a refusal that leaves earlier
    // records alone from one that clears or cuts them.
    sink.BeginFigure({1, 2});
    // Emptied after the setup, so that the message found below must come from the refused command.
    logs().clear();

    EXPECT_EQ(record(sink), 1u);
    EXPECT_EQ(geometry.RecordCount(), 1);
    EXPECT_EQ(Contents(geometry), (Bytes{0x02, 0x00, F32_1, F32_2}));
    EXPECT_FALSE(geometry.IsBroken());
    EXPECT_TRUE(logs().contains("not finite"));

    // Only the bad command is dropped: recording goes on.
    EXPECT_EQ(sink.Close(), 0u);
    EXPECT_EQ(geometry.RecordCount(), 2);
  }
}

TEST_F(PathGeometryTest, CountStopsAtItsLimitInsteadOfWrapping) {
  CAnnoPathGeometry geometry;
  CAnnoPathGeometrySink sink(&geometry);
  uint32_t failures = 0;
  for (uint32_t i = 0; i < CAnnoPathGeometry::kMaxRecordCount; ++i) {
    // Each call returns 0 or 1, so the sum counts the refusals and one assertion after the loop
    // replaces 65535 of them.
    failures += sink.AddLine({static_cast<float>(i), 0});
  }
  ASSERT_EQ(failures, 0u);
  // 65535 is the largest 16-bit value; one more record would wrap a 16-bit count to 0 while the
  // bytes stayed.
  ASSERT_EQ(geometry.RecordCount(), 65535);
  logs().clear();

  EXPECT_EQ(sink.AddLine({1, 1}), 1u);
  EXPECT_EQ(sink.Close(), 1u);
  EXPECT_EQ(geometry.RecordCount(), 65535);
  EXPECT_EQ(geometry.RecordBytes().size(), 65535u * 10);
  // Full is not broken: what was recorded still describes a path and can be drawn.
  EXPECT_FALSE(geometry.IsBroken());
  // Two commands were refused but one line was logged: the full state is reported once, not for
  // each command that follows.
  EXPECT_EQ(logs().lines().size(), 1u) << logs().text();
  EXPECT_TRUE(logs().contains("65535 records"));
}

TEST_F(PathGeometryTest, RecordThatCannotBeStoredBreaksTheGeometryForGood) {
  // Room for the rectangle and a little more, but not for another line.
  CAnnoPathGeometry geometry(60);
  CAnnoPathGeometrySink sink(&geometry);
  RecordRectangle(sink);
  ASSERT_FALSE(geometry.IsBroken());
  logs().clear();

  // The rectangle used 52 of the 60 bytes. A line needs 10 and just 8 are left, so the store
  // fails.
  EXPECT_EQ(sink.AddLine({5, 5}), 1u);
  EXPECT_TRUE(geometry.IsBroken());
  // The number in the message counts from one: six records are held, so the lost one is the
  // seventh.
  EXPECT_TRUE(logs().contains("record 7 lost"));
  // The count did not move past the bytes, and nothing is stored any more, not even a record that
  // would still fit.
  EXPECT_EQ(sink.Close(), 1u);
  // Close needs 2 bytes and 8 were free, so its refusal comes from the broken state and not from
  // lack of room.
  EXPECT_EQ(geometry.RecordCount(), 6);
  EXPECT_EQ(Contents(geometry), kRectangleBytes);
}

TEST_F(PathGeometryTest, BudgetBelowTheFirstRecordBreaksAnEmptyGeometry) {
  // Four bytes cannot hold a begin figure record of 10.
  CAnnoPathGeometry geometry(4);
  CAnnoPathGeometrySink sink(&geometry);
  EXPECT_EQ(sink.BeginFigure({0, 0}), 1u);
  // The count is 0 here just as in a new geometry, so the broken flag is what tells a lost first
  // record from a path that was never started.
  EXPECT_TRUE(geometry.IsBroken());
  EXPECT_EQ(geometry.RecordCount(), 0);
  EXPECT_TRUE(geometry.RecordBytes().empty());
}

TEST_F(PathGeometryTest, SinkWithoutGeometryRefusesEveryCommand) {
  // A null geometry is accepted at construction; the refusal comes from each command's return
  // value.
  CAnnoPathGeometrySink sink(nullptr);
  EXPECT_EQ(sink.Close(), 1u);
  EXPECT_EQ(sink.BeginFigure({0, 0}), 1u);
  EXPECT_EQ(sink.AddLine({0, 0}), 1u);
  EXPECT_EQ(sink.AddQuadraticBezier({0, 0}, {1, 1}), 1u);
  EXPECT_EQ(sink.AddBezier({0, 0}, {1, 1}, {2, 2}), 1u);
  EXPECT_EQ(sink.AddArc({1, 0}, 0, 1, 1, 1, 0), 1u);
  EXPECT_EQ(sink.AddScalar12(1), 1u);
  EXPECT_EQ(sink.AddScalar14(1), 1u);
}

// ---- Record reader ------------------------------------------------------------------------------

TEST_F(PathGeometryTest, ReaderDecodesHandWrittenRecords) {
  const Bytes bytes = {0x0A, 0x00, F32_10, F32_0, F32_5, F32_2, F32_45, 0x01, 0x00,  // arc
                       0x08, 0x00, F32_1,  F32_2, F32_3, F32_4,                      // quadratic
                       0x0E, 0x00, F32_HALF};                                        // value 14
  // The three records take 24, 18 and 6 bytes. Each Next() must advance by exactly its record's
  // size, or the following opcode would be read from the middle of an operand.
  CAnnoPathRecordReader reader(bytes);

  const std::optional<tagAnnoPathRecord> arc = reader.Next();
  ASSERT_TRUE(arc.has_value());
  EXPECT_EQ(arc->opcode, AnnoPathOpcode::kArc);
  // An arc keeps its end in points[0]. The quadratic below has its control there and its end in
  // points[1], in record order.
  EXPECT_EQ(arc->points[0].x, 10);
  EXPECT_EQ(arc->points[0].y, 0);
  EXPECT_EQ(arc->radius_x, 5);
  EXPECT_EQ(arc->radius_y, 2);
  EXPECT_EQ(arc->rotation_degrees, 45);
  EXPECT_EQ(arc->large_arc, 1);
  EXPECT_EQ(arc->sweep, 0);

  const std::optional<tagAnnoPathRecord> quadratic = reader.Next();
  ASSERT_TRUE(quadratic.has_value());
  EXPECT_EQ(quadratic->opcode, AnnoPathOpcode::kQuadraticBezier);
  EXPECT_EQ(quadratic->points[0].x, 1);
  EXPECT_EQ(quadratic->points[1].y, 4);

  const std::optional<tagAnnoPathRecord> value = reader.Next();
  ASSERT_TRUE(value.has_value());
  EXPECT_EQ(value->opcode, AnnoPathOpcode::kScalar14);
  EXPECT_EQ(value->value, 0.5f);

  // An empty result from Next() has two meanings, so a caller has to ask further: at the end
  // Failed() stays false, after a bad record it is true.
  EXPECT_TRUE(reader.AtEnd());
  EXPECT_FALSE(reader.Next().has_value());
  EXPECT_FALSE(reader.Failed());
}

// Bytes that go wrong at a known place. The stop offset is the start of the bad record, not the
// byte where the data ran out: a 2-byte close followed by a cut line stops at 2.
struct BadBytesCase {
  std::string name;
  Bytes bytes;
  size_t records_before;  // whole records ahead of the bad one
  size_t stop_offset;     // where the reader stays
};

TEST_F(PathGeometryTest, ReaderStopsAtRecordsCutShortOrUnknownWithoutReadingPastTheBytes) {
  const std::vector<BadBytesCase> cases = {
      {"half an opcode", {0x02}, 0, 0},
      {"point missing its last byte", {0x02, 0x00, F32_1, 0x00, 0x00, 0x00}, 0, 0},
      {"arc missing its sweep flag", {0x0A, 0x00, F32_1, F32_1, F32_1, F32_1, F32_1, 0x00}, 0, 0},
      {"unknown opcode", {0x03, 0x00, F32_1, F32_1}, 0, 0},
      {"close then a cut line", {0x01, 0x00, 0x04, 0x00, F32_1}, 1, 2},
  };
  for (const BadBytesCase& c : cases) {
    SCOPED_TRACE(c.name);
    // An exact-size copy, so that the sanitizer sees any read past the end.
    const std::vector<uint8_t> exact(c.bytes.begin(), c.bytes.end());
    CAnnoPathRecordReader reader(exact);
    // Records ahead of the damage must still decode; the reader does not check the whole buffer
    // before handing out the first one.
    for (size_t i = 0; i < c.records_before; ++i) ASSERT_TRUE(reader.Next().has_value());
    EXPECT_FALSE(reader.Next().has_value());
    EXPECT_TRUE(reader.Failed());
    EXPECT_EQ(reader.Offset(), c.stop_offset);
    // A second call gives nothing either: the reader does not skip ahead to look for another
    // opcode after a failure.
    EXPECT_FALSE(reader.Next().has_value());
  }
}

TEST_F(PathGeometryTest, ReaderOverNoBytesIsAtItsEnd) {
  // No bytes is a valid, finished path and not a record cut short, so the reader is at its end
  // before the first Next().
  CAnnoPathRecordReader reader({});
  EXPECT_TRUE(reader.AtEnd());
  EXPECT_FALSE(reader.Next().has_value());
  EXPECT_FALSE(reader.Failed());
}

TEST_F(PathGeometryTest, ReaderStartsAtTheOffsetGivenAndRefusesOnePastTheBytes) {
  const Bytes bytes = {0x01, 0x00, 0x04, 0x00, F32_1, F32_2};
  // Offset 2 is the line's opcode, just past the two-byte close. The offset has to fall on a
  // record boundary, as the reader takes the next two bytes as an opcode.
  CAnnoPathRecordReader second(bytes, 2);
  const std::optional<tagAnnoPathRecord> line = second.Next();
  ASSERT_TRUE(line.has_value());
  EXPECT_EQ(line->opcode, AnnoPathOpcode::kLine);
  EXPECT_TRUE(second.AtEnd());

  // Offset 11 over 10 bytes. It counts as a failure, not as the end, and the remaining length must
  // not be taken as 10 − 11 in unsigned arithmetic, which would be huge.
  CAnnoPathRecordReader past(bytes, bytes.size() + 1);
  EXPECT_FALSE(past.Next().has_value());
  EXPECT_TRUE(past.Failed());
}

}  // namespace
