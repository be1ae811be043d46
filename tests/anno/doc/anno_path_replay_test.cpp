// Tests of path replay: every record handed on bit for bit, repeated replays and recording after
// them, refused broken paths, and replays through translations, scales, rotations, shears and
// mirrors, with arcs checked against the mapped ellipse.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "anno/doc/anno_path_replay.h"
#include "anno/doc/anno_transform.h"
#include "port/test/port_test.h"
#include "render/anno_path_builder_sink.h"
#include "render/anno_path_geometry.h"
#include "render/anno_path_record.h"
#include "render/anno_path_sink.h"

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
// Points that a transform maps in float arithmetic, against values worked out by hand.
constexpr double kMappedTolerance = 1e-5;
// A curve's end or midpoint against the true circle, after mapping back through the inverse.
constexpr double kOnCircleTolerance = 1e-4;

// Writes down each operation as the record it would make; answers 1 for one chosen opcode.
class CallLogSink final : public CAnnoPathGeometrySink {
 public:
  // Without an argument the sink accepts every operation, because an empty optional equals no
  // opcode.
  explicit CallLogSink(std::optional<AnnoPathOpcode> refused = std::nullopt)
      : refused_(refused) {}

  uint32_t Close() override { return Log({AnnoPathOpcode::kClose}); }
  uint32_t BeginFigure(const tagAnnoPointF& p) override {
    return Log(WithPoints(AnnoPathOpcode::kBeginFigure, {p}));
  }
  uint32_t AddLine(const tagAnnoPointF& p) override {
    return Log(WithPoints(AnnoPathOpcode::kLine, {p}));
  }
  uint32_t AddQuadraticBezier(const tagAnnoPointF& c, const tagAnnoPointF& p) override {
    return Log(WithPoints(AnnoPathOpcode::kQuadraticBezier, {c, p}));
  }
  uint32_t AddBezier(const tagAnnoPointF& c1, const tagAnnoPointF& c2,
                     const tagAnnoPointF& p) override {
    return Log(WithPoints(AnnoPathOpcode::kBezier, {c1, c2, p}));
  }
  uint32_t AddArc(const tagAnnoPointF& p, uint8_t large_arc, uint8_t sweep, float rx, float ry,
                  float rotation) override {
    tagAnnoPathRecord record = WithPoints(AnnoPathOpcode::kArc, {p});
    record.large_arc = large_arc;
    record.sweep = sweep;
    record.radius_x = rx;
    record.radius_y = ry;
    record.rotation_degrees = rotation;
    return Log(record);
  }
  uint32_t AddScalar12(float value) override {
    tagAnnoPathRecord record{AnnoPathOpcode::kScalar12};
    record.value = value;
    return Log(record);
  }
  uint32_t AddScalar14(float value) override {
    tagAnnoPathRecord record{AnnoPathOpcode::kScalar14};
    record.value = value;
    return Log(record);
  }

  std::vector<tagAnnoPathRecord> calls;

 private:
  // Fields the opcode does not use keep their initial values, so two records built here from equal
  // operands also match in those fields.
  static tagAnnoPathRecord WithPoints(AnnoPathOpcode opcode,
                                      std::initializer_list<tagAnnoPointF> points) {
    tagAnnoPathRecord record{opcode};
    size_t i = 0;
    for (const tagAnnoPointF& p : points) record.points[i++] = p;
    return record;
  }
  uint32_t Log(const tagAnnoPathRecord& record) {
    // The record is stored before the answer is chosen, so a refused operation still shows up in
    // the log.
    calls.push_back(record);
    return refused_ == record.opcode ? 1 : 0;
  }

  std::optional<AnnoPathOpcode> refused_;
};

// Field by field, floats compared by their bits.
void ExpectSameRecord(const tagAnnoPathRecord& actual, const tagAnnoPathRecord& expected) {
  EXPECT_EQ(actual.opcode, expected.opcode);
  // Compares every point slot, including those the opcode does not use, so a value that strayed
  // into the wrong slot is noticed.
  for (size_t i = 0; i < actual.points.size(); ++i) {
    // Plain == would call -0 and 0 equal and two NaNs different. Their bits tell the truth here:
    // -0 is 0x80000000 and 0 is 0.
    EXPECT_EQ(std::bit_cast<uint32_t>(actual.points[i].x),
              std::bit_cast<uint32_t>(expected.points[i].x));
    EXPECT_EQ(std::bit_cast<uint32_t>(actual.points[i].y),
              std::bit_cast<uint32_t>(expected.points[i].y));
  }
  EXPECT_EQ(std::bit_cast<uint32_t>(actual.radius_x), std::bit_cast<uint32_t>(expected.radius_x));
  EXPECT_EQ(std::bit_cast<uint32_t>(actual.radius_y), std::bit_cast<uint32_t>(expected.radius_y));
  EXPECT_EQ(std::bit_cast<uint32_t>(actual.rotation_degrees),
            std::bit_cast<uint32_t>(expected.rotation_degrees));
  EXPECT_EQ(actual.large_arc, expected.large_arc);
  EXPECT_EQ(actual.sweep, expected.sweep);
  EXPECT_EQ(std::bit_cast<uint32_t>(actual.value), std::bit_cast<uint32_t>(expected.value));
}

void ExpectSameCalls(const std::vector<tagAnnoPathRecord>& actual,
                     const std::vector<tagAnnoPathRecord>& expected) {
  // A difference in size ends the comparison here, which keeps the loop from indexing past the
  // shorter list.
  ASSERT_EQ(actual.size(), expected.size());
  for (size_t i = 0; i < actual.size(); ++i) {
    SCOPED_TRACE("call " + std::to_string(i));
    ExpectSameRecord(actual[i], expected[i]);
  }
}

// Six records: the last line returns to the start explicitly and Close follows. The tests that
// count calls or refuse lines rely on there being one begin, four lines and one close.
void RecordRectangle(CAnnoPathGeometrySink& sink) {
  sink.BeginFigure({0, 0});
  sink.AddLine({10, 0});
  sink.AddLine({10, 20});
  sink.AddLine({0, 20});
  sink.AddLine({0, 0});
  sink.Close();
}

// Copies the bytes because the span only views the geometry's own storage, which can move when
// more is recorded.
std::vector<uint8_t> Contents(const CAnnoPathGeometry& geometry) {
  const std::span<const uint8_t> bytes = geometry.RecordBytes();
  return {bytes.begin(), bytes.end()};
}

class PathReplayTest : public port::test::PortTest {
 protected:
  // Declared before the recorder, which takes its address; members are built in this order and
  // destroyed in reverse.
  CAnnoPathGeometry geometry_;
  CAnnoPathGeometrySink recorder_{&geometry_};
};

// ---- Plain replay -------------------------------------------------------------------------------

TEST_F(PathReplayTest, EveryRecordReachesTheSinkBitForBit) {
  // -0 and a subnormal survive only if the operands travel unchanged.
  recorder_.BeginFigure({-0.0f, 1e-40f});
  recorder_.AddLine({3.25f, -7.5f});
  recorder_.AddQuadraticBezier({1, 2}, {3, 4});
  recorder_.AddBezier({5, 6}, {7, 8}, {9, 10});
  // The two flags differ, and so do the two radii, so operands swapped on the way through the
  // record would show up in the comparison.
  recorder_.AddArc({11, 12}, 1, 0, 13, 14, -30);
  recorder_.AddScalar12(0.25f);
  recorder_.AddScalar14(-2);
  recorder_.Close();

  CallLogSink log;
  EXPECT_EQ(ReplayPathGeometry(geometry_, log), 0u);

  // The expected calls are made on a second log with the same operands. Both sides thus turn calls
  // into records by the same code, and only the trip through the geometry can make them differ.
  CallLogSink expected;
  expected.BeginFigure({-0.0f, 1e-40f});
  expected.AddLine({3.25f, -7.5f});
  expected.AddQuadraticBezier({1, 2}, {3, 4});
  expected.AddBezier({5, 6}, {7, 8}, {9, 10});
  expected.AddArc({11, 12}, 1, 0, 13, 14, -30);
  expected.AddScalar12(0.25f);
  expected.AddScalar14(-2);
  expected.Close();
  ExpectSameCalls(log.calls, expected.calls);
}

// Replay into an empty geometry must give the same bytes and count, which makes it usable as a
// copy.
TEST_F(PathReplayTest, ReplayIntoARecorderCopiesThePath) {
  RecordRectangle(recorder_);
  recorder_.AddArc({3, 3}, 0, 1, 2, 2, 15);
  CAnnoPathGeometry copy;
  CAnnoPathGeometrySink copier(&copy);
  EXPECT_EQ(ReplayPathGeometry(geometry_, copier), 0u);
  EXPECT_EQ(copy.RecordCount(), geometry_.RecordCount());
  EXPECT_EQ(Contents(copy), Contents(geometry_));
}

// A path without records is a success that makes no calls, unlike a broken path, which also makes
// none but answers 1.
TEST_F(PathReplayTest, EmptyPathReplaysNothing) {
  CallLogSink log;
  EXPECT_EQ(ReplayPathGeometry(geometry_, log), 0u);
  EXPECT_TRUE(log.calls.empty());
}

// Reading the records must not disturb where the next one is written. If a replay left the
// position at the start, the added line would overwrite the first record instead of following the
// sixth.
TEST_F(PathReplayTest, ReplayedTwiceDrawsTwiceAndRecordingGoesOnAfterTheLastRecord) {
  RecordRectangle(recorder_);
  CallLogSink first;
  CallLogSink second;
  EXPECT_EQ(ReplayPathGeometry(geometry_, first), 0u);
  EXPECT_EQ(ReplayPathGeometry(geometry_, second), 0u);
  ASSERT_EQ(first.calls.size(), 6u);
  ExpectSameCalls(second.calls, first.calls);

  const std::vector<uint8_t> before = Contents(geometry_);
  recorder_.AddLine({5, 5});
  EXPECT_EQ(geometry_.RecordCount(), 7);
  const std::vector<uint8_t> after = Contents(geometry_);
  // A line record takes ten bytes: a two-byte opcode and two four-byte floats.
  ASSERT_EQ(after.size(), before.size() + 10);
  EXPECT_TRUE(std::equal(before.begin(), before.end(), after.begin()));

  CallLogSink third;
  EXPECT_EQ(ReplayPathGeometry(geometry_, third), 0u);
  ASSERT_EQ(third.calls.size(), 7u);
  EXPECT_EQ(third.calls.back().opcode, AnnoPathOpcode::kLine);
  EXPECT_EQ(third.calls.back().points[0].x, 5);
}

// Source and target are the same path, so replay has to stop after the records present when it
// began, or it would chase its own output without end. It must also not hold on to the block's old
// address while appending.
TEST_F(PathReplayTest, ReplayIntoItsOwnPathRepeatsTheRecordsItHeld) {
  // Long enough that doubling it outgrows the stream's block, which then moves.
  recorder_.BeginFigure({0, 0});
  for (int i = 1; i <= 30; ++i) {
    recorder_.AddLine({static_cast<float>(i), static_cast<float>(i % 2)});
  }
  recorder_.Close();
  // One begin, 30 lines and a close make 32 records in 10 + 300 + 2 = 312 bytes; afterwards there
  // must be 64 records in 624 bytes.
  const std::vector<uint8_t> once = Contents(geometry_);
  const uint16_t count = geometry_.RecordCount();

  EXPECT_EQ(ReplayPathGeometry(geometry_, recorder_), 0u);
  EXPECT_EQ(geometry_.RecordCount(), 2 * count);
  std::vector<uint8_t> twice = once;
  twice.insert(twice.end(), once.begin(), once.end());
  EXPECT_EQ(Contents(geometry_), twice);
}

TEST_F(PathReplayTest, BrokenPathIsNotReplayed) {
  // The budget of 20 bytes is used up exactly by the begin and the first line, ten bytes each. The
  // next line does not fit and breaks the path.
  CAnnoPathGeometry geometry(20);
  CAnnoPathGeometrySink sink(&geometry);
  sink.BeginFigure({0, 0});
  sink.AddLine({1, 0});
  ASSERT_EQ(sink.AddLine({1, 1}), 1u);  // past the budget
  ASSERT_TRUE(geometry.IsBroken());
  // Clears what recording has logged, so the message found below must come from the replay.
  logs().clear();

  CallLogSink log;
  // A broken path is refused as a whole: the two records that did fit are not handed on either, so
  // a caller does not draw part of a shape.
  EXPECT_EQ(ReplayPathGeometry(geometry, log), 1u);
  EXPECT_TRUE(log.calls.empty());
  EXPECT_TRUE(logs().contains("[ReplayPathGeometry]"));
}

TEST_F(PathReplayTest, AnUnknownOpcodeIsPassedOverAndTheRecordsAfterItAreHandedOn) {
  recorder_.BeginFigure({1, 2});
  // A record with an unknown opcode is written as its two opcode bytes alone, without operands.
  // Replay can therefore step over it and find the next record; the sizes below add up to 26 bytes
  // on that basis.
  tagAnnoPathRecord unknown;
  unknown.opcode = static_cast<AnnoPathOpcode>(3);
  ASSERT_EQ(geometry_.AppendRecord(unknown), 0u);
  unknown.opcode = static_cast<AnnoPathOpcode>(0x7FFF);
  ASSERT_EQ(geometry_.AppendRecord(unknown), 0u);
  recorder_.AddLine({3, 4});
  recorder_.Close();
  ASSERT_EQ(geometry_.RecordCount(), 5u);
  ASSERT_EQ(Contents(geometry_).size(), 10u + 2u + 2u + 10u + 2u);

  CallLogSink log;
  // Skipping unknown records is not a failure: the answer stays 0, though only three of the five
  // records reach the sink.
  EXPECT_EQ(ReplayPathGeometry(geometry_, log), 0u);
  ASSERT_EQ(log.calls.size(), 3u);
  EXPECT_EQ(log.calls[0].opcode, AnnoPathOpcode::kBeginFigure);
  EXPECT_EQ(log.calls[1].opcode, AnnoPathOpcode::kLine);
  EXPECT_EQ(log.calls[1].points[0].x, 3.0f);
  EXPECT_EQ(log.calls[2].opcode, AnnoPathOpcode::kClose);
}

// The sink answers 1 to each of the four lines. Replay remembers the failure but goes on to the
// close, so all six calls arrive.
TEST_F(PathReplayTest, RefusedOperationFailsTheReplayButTheRestIsHandedOn) {
  RecordRectangle(recorder_);
  CallLogSink log(AnnoPathOpcode::kLine);
  EXPECT_EQ(ReplayPathGeometry(geometry_, log), 1u);
  ASSERT_EQ(log.calls.size(), 6u);
  EXPECT_EQ(log.calls.back().opcode, AnnoPathOpcode::kClose);
}

TEST_F(PathReplayTest, ReplayIntoTheDrawingSinkBuildsOnePath) {
  // Writes each call as a letter and its end point, leaving control points out. The cast to int
  // cuts toward zero, so a coordinate of 4.99 would print as 4 and fail the comparison.
  class TextBuilder final : public CAnnoPathBuilder {
   public:
    void ClosePath() override { text += "Z "; }
    void BeginPath() override { text += "N "; }
    void MoveTo(const tagAnnoPointF& p) override { Add("M", p); }
    void LineTo(const tagAnnoPointF& p) override { Add("L", p); }
    void QuadCurveTo(const tagAnnoPointF&, const tagAnnoPointF& p) override { Add("Q", p); }
    void CurveTo(const tagAnnoPointF&, const tagAnnoPointF&, const tagAnnoPointF& p) override {
      Add("C", p);
    }
    void Add(const char* op, const tagAnnoPointF& p) {
      text += std::string(op) + std::to_string(static_cast<int>(p.x)) + "," +
              std::to_string(static_cast<int>(p.y)) + " ";
    }
    std::string text;
  };
  RecordRectangle(recorder_);
  // A second figure in the same replay must not begin a new path: the expected text has a single N
  // in front and two M's.
  recorder_.BeginFigure({0, 0});
  recorder_.AddArc({10, 0}, 0, 1, 5, 5, 0);

  TextBuilder builder;
  CAnnoPathBuilderSink drawing(&builder);
  EXPECT_EQ(ReplayPathGeometry(geometry_, drawing), 0u);
  // The half circle arrives as two curves that meet at its top, (5, -5), and not as one curve or
  // an arc.
  EXPECT_EQ(builder.text, "N M0,0 L10,0 L10,20 L0,20 L0,0 Z M0,0 C5,-5 C10,0 ");
}

// ---- Replay through a transform -----------------------------------------------------------------

struct MappedPathCase {
  std::string name;
  // Written as a, b, c, d, tx, ty and applied as x' = a·x + c·y + tx and y' = b·x + d·y + ty.
  tagAnnoTransform matrix;
  std::vector<tagAnnoPointF> expected;  // the seven points of RecordPointPath, mapped by hand
};

// Begin (1, 2), line (3, 4), quadratic (1, 0) (0, 1), cubic (1, 1) (2, 2) (3, 0), close.
void RecordPointPath(CAnnoPathGeometrySink& sink) {
  sink.BeginFigure({1, 2});
  sink.AddLine({3, 4});
  sink.AddQuadraticBezier({1, 0}, {0, 1});
  sink.AddBezier({1, 1}, {2, 2}, {3, 0});
  sink.Close();
}

// Flattens the calls into one list of points; RecordPointPath gives 1 + 1 + 2 + 3 + 0 = 7.
// Anything but the two curves and the close counts as one point, so this is not meant for paths
// with scalar records.
std::vector<tagAnnoPointF> PointsOf(const std::vector<tagAnnoPathRecord>& calls) {
  std::vector<tagAnnoPointF> points;
  for (const tagAnnoPathRecord& call : calls) {
    const size_t count = call.opcode == AnnoPathOpcode::kBezier            ? 3
                         : call.opcode == AnnoPathOpcode::kQuadraticBezier ? 2
                         : call.opcode == AnnoPathOpcode::kClose           ? 0
                                                                           : 1;
    for (size_t i = 0; i < count; ++i) points.push_back(call.points[i]);
  }
  return points;
}

TEST_F(PathReplayTest, TransformMapsEveryPoint) {
  constexpr float kCos30 = 0.8660254f;
  constexpr float kSin30 = 0.5f;
  // Rotation comes before translation in the combined case: (1, 2) turns to (-2, 1) and then moves
  // by (10, 20) to (8, 21). For thirty degrees the same point gives x = 0.8660254 - 1 =
  // -0.1339746.
  const std::vector<MappedPathCase> cases = {
      {"translation", {1, 0, 0, 1, 5, -3},
       {{6, -1}, {8, 1}, {6, -3}, {5, -2}, {6, -2}, {7, -1}, {8, -3}}},
      {"scale", {2, 0, 0, 3, 0, 0}, {{2, 6}, {6, 12}, {2, 0}, {0, 3}, {2, 3}, {4, 6}, {6, 0}}},
      // (x, y) -> (-y, x)
      {"quarter turn", {0, 1, -1, 0, 0, 0},
       {{-2, 1}, {-4, 3}, {0, 1}, {-1, 0}, {-1, 1}, {-2, 2}, {0, 3}}},
      {"quarter turn and translation", {0, 1, -1, 0, 10, 20},
       {{8, 21}, {6, 23}, {10, 21}, {9, 20}, {9, 21}, {8, 22}, {10, 23}}},
      // (x, y) -> (x·cos - y·sin, x·sin + y·cos)
      {"thirty degrees", {kCos30, kSin30, -kSin30, kCos30, 0, 0},
       {{-0.1339746f, 2.2320508f},
        {0.5980762f, 4.9641016f},
        {0.8660254f, 0.5f},
        {-0.5f, 0.8660254f},
        {0.3660254f, 1.3660254f},
        {0.7320508f, 2.7320508f},
        {2.5980762f, 1.5f}}},
  };
  // Recorded once and replayed through each matrix, so a replay that mapped the stored points in
  // place would spoil the cases after the first.
  RecordPointPath(recorder_);
  for (const MappedPathCase& c : cases) {
    SCOPED_TRACE(c.name);
    CallLogSink log;
    EXPECT_EQ(ReplayPathGeometry(geometry_, CAnnoTransform(c.matrix), log), 0u);
    ASSERT_EQ(log.calls.size(), 5u);
    EXPECT_EQ(log.calls.back().opcode, AnnoPathOpcode::kClose);
    const std::vector<tagAnnoPointF> points = PointsOf(log.calls);
    ASSERT_EQ(points.size(), c.expected.size());
    for (size_t i = 0; i < points.size(); ++i) {
      EXPECT_NEAR(points[i].x, c.expected[i].x, kMappedTolerance) << "point " << i;
      EXPECT_NEAR(points[i].y, c.expected[i].y, kMappedTolerance) << "point " << i;
    }
  }
}

struct MappedArcCase {
  std::string name;
  tagAnnoTransform matrix;
  tagAnnoPointF end;
  float radius_x;
  float radius_y;
  float rotation_degrees;  // compared modulo half a turn: an ellipse's axis has no direction
  uint8_t sweep;
};

TEST_F(PathReplayTest, TransformMapsArcEllipses) {
  // An ellipse arc with radii 10 and 5, unrotated, from (0, 0) to (20, 0) along positive sweep.
  recorder_.BeginFigure({0, 0});
  recorder_.AddArc({20, 0}, 0, 1, 10, 5, 0);
  // Stretching y by 4 turns radii 10 and 5 into 10 and 20. The larger comes first as radius_x, so
  // the rotation has to become 90 to keep the long axis upright. The mirror leaves the radii alone
  // but reverses the direction of travel, which turns sweep from 1 to 0.
  const std::vector<MappedArcCase> cases = {
      {"translation", {1, 0, 0, 1, 5, -3}, {25, -3}, 10, 5, 0, 1},
      {"uniform scale", {2, 0, 0, 2, 0, 0}, {40, 0}, 20, 10, 0, 1},
      {"scale along y", {1, 0, 0, 4, 0, 0}, {20, 0}, 20, 10, 90, 1},
      {"quarter turn", {0, 1, -1, 0, 0, 0}, {0, 20}, 10, 5, 90, 1},
      {"mirror", {-1, 0, 0, 1, 0, 0}, {-20, 0}, 10, 5, 0, 0},
  };
  for (const MappedArcCase& c : cases) {
    SCOPED_TRACE(c.name);
    CallLogSink log;
    EXPECT_EQ(ReplayPathGeometry(geometry_, CAnnoTransform(c.matrix), log), 0u);
    ASSERT_EQ(log.calls.size(), 2u);
    const tagAnnoPathRecord& arc = log.calls[1];
    ASSERT_EQ(arc.opcode, AnnoPathOpcode::kArc);
    EXPECT_NEAR(arc.points[0].x, c.end.x, kMappedTolerance);
    EXPECT_NEAR(arc.points[0].y, c.end.y, kMappedTolerance);
    EXPECT_NEAR(arc.radius_x, c.radius_x, kMappedTolerance);
    EXPECT_NEAR(arc.radius_y, c.radius_y, kMappedTolerance);
    // remainder gives the distance to the nearest multiple of 180, so -90 passes for an expected
    // 90 and 180 for an expected 0.
    EXPECT_NEAR(std::remainder(arc.rotation_degrees - c.rotation_degrees, 180.0), 0, 1e-4);
    EXPECT_EQ(arc.large_arc, 0);
    EXPECT_EQ(arc.sweep, c.sweep);
  }
}

// Draws the half circle (0, 0) -> (10, 0) through (5, -5) through the matrix, maps every curve's
// end and midpoint back through the inverse, and expects them on the original half circle.
void ExpectMappedHalfCircle(const tagAnnoTransform& m) {
  // Uses a geometry of its own, so the outcome does not depend on anything the fixture has
  // recorded.
  CAnnoPathGeometry geometry;
  CAnnoPathGeometrySink recorder(&geometry);
  recorder.BeginFigure({0, 0});
  recorder.AddArc({10, 0}, 0, 1, 5, 5, 0);

  // Takes two samples from each curve, its midpoint and its end. CurveTo is not told where the
  // curve starts, so the other calls have to keep the current point up to date.
  struct Curves final : public CAnnoPathBuilder {
    void ClosePath() override {}
    void BeginPath() override {}
    void MoveTo(const tagAnnoPointF& p) override { last = p; }
    void LineTo(const tagAnnoPointF& p) override { last = p; }
    void QuadCurveTo(const tagAnnoPointF&, const tagAnnoPointF& p) override { last = p; }
    void CurveTo(const tagAnnoPointF& c1, const tagAnnoPointF& c2,
                 const tagAnnoPointF& p) override {
      // A cubic at t = 1/2 is (start + 3·c1 + 3·c2 + end) / 8. The 3.0 makes the sum run in
      // double, so the check adds little rounding of its own.
      const double mx = (last.x + 3.0 * c1.x + 3.0 * c2.x + p.x) / 8;
      const double my = (last.y + 3.0 * c1.y + 3.0 * c2.y + p.y) / 8;
      samples.push_back({mx, my});
      samples.push_back({p.x, p.y});
      last = p;
    }
    tagAnnoPointF last = {0, 0};
    std::vector<std::pair<double, double>> samples;
  } curves;
  CAnnoPathBuilderSink drawing(&curves);
  ASSERT_EQ(ReplayPathGeometry(geometry, CAnnoTransform(m), drawing), 0u);
  // Without this, an arc drawn as a line or not at all would leave the loop below nothing to
  // check, and the test would pass.
  ASSERT_FALSE(curves.samples.empty());

  tagAnnoPointF end = {10, 0};
  CAnnoTransform(m).TransformPoint(end);
  // Compared exactly: the last curve must end on the mapped end point itself, not on one
  // recomputed from the ellipse, so that the next segment starts where this one stops.
  EXPECT_EQ(curves.last.x, end.x);
  EXPECT_EQ(curves.last.y, end.y);

  // The inverse divides by this, so the matrix passed in must not flatten the plane. It is 3.35
  // for the shear test and -3.12 for the mirror test.
  const double det = static_cast<double>(m.a) * m.d - static_cast<double>(m.b) * m.c;
  for (const auto& [x, y] : curves.samples) {
    // Takes the translation off first and then applies the inverse of the two-by-two part, the
    // reverse of the order in which the matrix maps a point.
    const double dx = x - m.tx, dy = y - m.ty;
    const double ux = (m.d * dx - m.c * dy) / det;
    const double uy = (m.a * dy - m.b * dx) / det;
    // In the unmapped plane the circle has centre (5, 0) and radius 5, so the distance to that
    // centre must be 5 whatever the matrix did.
    EXPECT_NEAR(std::hypot(ux - 5, uy), 5, kOnCircleTolerance) << ux << ", " << uy;
    // Points on the other half have the right distance too, so the side is checked separately. The
    // ends lie at y = 0, hence the tolerance; a wrong sweep would give a y near 5.
    EXPECT_LT(uy, kOnCircleTolerance) << "on the half through (5, -5)";
  }
}

TEST_F(PathReplayTest, ArcThroughShearAndUnevenScaleStaysOnTheMappedCircle) {
  ExpectMappedHalfCircle({2, 0.5f, -0.7f, 1.5f, 3, 4});
}

TEST_F(PathReplayTest, ArcThroughAMirrorKeepsToTheSameHalf) {
  // The determinant is negative, so the orientation flips. Replay has to reverse the sweep to
  // match, or the samples would come back on the half through (5, 5).
  ExpectMappedHalfCircle({-1.5f, 0.3f, 0.4f, 2, -6, 1});
}

TEST_F(PathReplayTest, ArcWithZeroRadiusStaysALine) {
  recorder_.BeginFigure({0, 0});
  recorder_.AddArc({10, 0}, 0, 1, 0, 5, 0);
  CallLogSink log;
  EXPECT_EQ(ReplayPathGeometry(geometry_, CAnnoTransform({2, 0.5f, -0.7f, 1.5f, 3, 4}), log), 0u);
  ASSERT_EQ(log.calls.size(), 2u);
  // One radius of zero is enough: the other, 5 in the recording, must come out as zero too,
  // although this matrix would otherwise mix both axes into each new radius.
  EXPECT_EQ(log.calls[1].radius_x, 0);
  EXPECT_EQ(log.calls[1].radius_y, 0);
}

TEST_F(PathReplayTest, TransformThatIsNotFiniteReplaysNothing) {
  RecordRectangle(recorder_);
  CallLogSink log;
  // The matrix is checked before the first record, so nothing at all reaches the sink, in contrast
  // to a single point that overflows.
  EXPECT_EQ(ReplayPathGeometry(geometry_, CAnnoTransform({kNaN, 0, 0, 1, 0, 0}), log), 1u);
  EXPECT_TRUE(log.calls.empty());
  EXPECT_TRUE(logs().contains("not finite"));
}

TEST_F(PathReplayTest, PointMappedBeyondAFloatsRangeIsSkipped) {
  // 1e10 times 1e30 is 1e40, above a float's limit of about 3.4e38, while the line's x of 1 maps
  // to 1e30 and fits.
  recorder_.BeginFigure({1e10f, 0});
  recorder_.AddLine({1, 1});
  CallLogSink log;
  EXPECT_EQ(ReplayPathGeometry(geometry_, CAnnoTransform({1e30f, 0, 0, 1, 0, 0}), log), 1u);
  // Only the record that overflowed is left out; replay goes on and reports 1 at the end. A sink
  // can therefore receive a line without the begin that was recorded ahead of it.
  ASSERT_EQ(log.calls.size(), 1u);
  EXPECT_EQ(log.calls[0].opcode, AnnoPathOpcode::kLine);
  EXPECT_EQ(log.calls[0].points[0].x, 1e30f);
  EXPECT_TRUE(logs().contains("beyond a float's range"));
}

}  // namespace
