// Tests of the auto-shape outline generators: every normalised outline against its command
// string and the unit square, the figures of the shapes that have several, mirrored and
// degenerate rectangles, the three shapes recorded directly, and the player's refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "anno/tools/anno_auto_shape_outline.h"
#include "anno/tools/anno_shape_type.h"
#include "render/anno_path_geometry.h"
#include "render/anno_path_record.h"
#include "render/anno_path_sink.h"

namespace {

// Each check runs a generator into a fresh path geometry, reads the recorded bytes back and
// reduces them to a command string and a flat list of points, so shapes can be compared without
// looking at the byte layout. One table drives the parameterised tests, which put the same four
// questions to each row. Shapes with exact coordinates and the arc-built barrel have tests of
// their own. The last tests call the outline player and the generator lookup directly.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// The records of a geometry, decoded.
std::vector<tagAnnoPathRecord> Records(const CAnnoPathGeometry& geometry) {
  std::vector<tagAnnoPathRecord> records;
  CAnnoPathRecordReader reader(geometry.RecordBytes());
  while (auto record = reader.Next()) records.push_back(*record);
  // An empty Next ends the loop above, so Failed is asked afterwards: a reader that stopped on an
  // error then fails the test instead of passing for a shorter outline.
  EXPECT_FALSE(reader.Failed());
  return records;
}

struct Recorded {
  // Starts at 1, the refusal code, so a value that no generator has filled in does not pass for a
  // success.
  uint32_t result = 1;
  std::vector<tagAnnoPathRecord> records;
};

// The records are decoded whatever the generator answered, which lets a test check that a refused
// call left nothing behind.
Recorded Record(AnnoOutlineGenerator generator, const tagAnnoRectF& rect) {
  CAnnoPathGeometry geometry;
  CAnnoPathGeometrySink sink(&geometry);
  Recorded recorded;
  recorded.result = generator(rect, &sink);
  recorded.records = Records(geometry);
  return recorded;
}

// The command letters the records spell.
std::string Commands(const std::vector<tagAnnoPathRecord>& records) {
  std::string commands;
  for (const tagAnnoPathRecord& record : records) {
    switch (record.opcode) {
      case AnnoPathOpcode::kBeginFigure: commands += 'M'; break;
      case AnnoPathOpcode::kLine: commands += 'L'; break;
      case AnnoPathOpcode::kBezier: commands += 'C'; break;
      case AnnoPathOpcode::kClose: commands += 'Z'; break;
      case AnnoPathOpcode::kArc: commands += 'A'; break;
      // No expected command string contains a question mark, so an opcode outside the five above
      // shows up as a mismatch at its position instead of vanishing.
      default: commands += '?'; break;
    }
  }
  return commands;
}

// Every point of the records in order (a cubic's two controls and end; an arc's end).
std::vector<tagAnnoPointF> Points(const std::vector<tagAnnoPathRecord>& records) {
  std::vector<tagAnnoPointF> points;
  for (const tagAnnoPathRecord& record : records) {
    switch (record.opcode) {
      case AnnoPathOpcode::kBeginFigure:
      case AnnoPathOpcode::kLine:
      case AnnoPathOpcode::kArc:
        points.push_back(record.points[0]);
        break;
      case AnnoPathOpcode::kBezier:
        // A cubic adds three points where the other drawing commands add one. MCLCLCLCLZ therefore
        // gives 1 + 4 * 3 + 4 = 17 points, the count listed for RoundedRect.
        points.insert(points.end(), record.points.begin(), record.points.end());
        break;
      default:
        break;
    }
  }
  return points;
}

// Figures and closed figures: a figure starts with M and is closed when Z follows before the
// next M.
struct FigureCount {
  int figures = 0;
  int closed = 0;
};
// Counting letters is enough because each Z in the table follows the M of its own figure.
// PredefProcess ends in ZMLML: three M and one Z make three figures, one of them closed.
FigureCount Figures(const std::string& commands) {
  FigureCount count;
  for (char command : commands) {
    if (command == 'M') ++count.figures;
    if (command == 'Z') ++count.closed;
  }
  return count;
}

struct OutlineCase {
  const char* name;
  int32_t code;
  AnnoOutlineGenerator generator;
  const char* commands;  // the shape's command string, or what the direct generators record
  // Must agree with commands: one for each M and L, three for each C, none for Z. Star has one M,
  // ten C and ten L, so 1 + 30 + 10 = 41.
  size_t point_count;
  int figures;
  int closed;
};

// Outline shapes with their command strings; the diamond and triangle record theirs directly.
const OutlineCase kOutlineCases[] = {
    {"RoundedRect", 13, BuildRoundedRectOutline, "MCLCLCLCLZ", 17, 1, 1},
    {"Diamond", 16, BuildDiamondOutline, "MLLLZ", 4, 1, 1},
    {"Triangle", 28, BuildTriangleOutline, "MLLZ", 3, 1, 1},
    {"Star", 29, BuildStarOutline, "MCLCLCLCLCLCLCLCLCLCL", 41, 1, 0},
    {"OffPage", 30, BuildOffPageOutline, "MCLCLCLCLCLZ", 21, 1, 1},
    {"Data", 31, BuildDataOutline, "MCCCCCLCCCCCLCCCCCLCCCCCLZ", 65, 1, 1},
    {"Delay", 33, BuildDelayOutline, "MCLCCLCLZ", 16, 1, 1},
    {"Display", 34, BuildDisplayOutline, "MCLCCCLCLCLZ", 23, 1, 1},
    {"Document", 35, BuildDocumentOutline, "MLCCCCCLCCCCCCCLCLCCLCCCCCZ", 66, 1, 1},
    {"ManualInput", 36, BuildManualInputOutline, "MCCCLCCCCCLCCCCCLCCCCCLZ", 59, 1, 1},
    {"Merge", 37, BuildMergeOutline, "MCCLCCCCCLCCCCCLCCCZ", 49, 1, 1},
    {"MultiDoc", 38, BuildMultiDocOutline, "MLCCCCCLCCCCCCCLCLCCLCCCCCZMLCLLCLZ", 77, 2, 2},
    {"Terminator", 39, BuildTerminatorOutline, "MCLCCLCZ", 15, 1, 1},
    {"PredefProcess", 40, BuildPredefProcessOutline, "MCCCCCLCCCCCLCCCCCLCCCCCLZMLML", 69, 3, 1},
    {"Preparation", 41, BuildPreparationOutline, "MCCCLCCCLCCCLCCCLCCCLCCCLZ", 61, 1, 1},
    {"Cloud", 42, BuildCloudOutline, "MLLCCLLCCLLCCLLCCLLCCLLCCLLCCZ", 57, 1, 1},
    {"ArrowLeft", 43, BuildArrowLeftOutline, "MLLLCLCLLLLCLCLCLZ", 27, 1, 1},
    {"ArrowRight", 44, BuildArrowRightOutline, "MLLLCLCLLLLCLCLCLZ", 27, 1, 1},
    {"ArrowLeftRight", 45, BuildArrowLeftRightOutline, "MLLLCLCLCLLLLLLLCLCLCLLLLZ", 37, 1, 1},
    {"Octagon", 46, BuildOctagonOutline, "MLLLLLLLLZ", 9, 1, 1},
    {"Hexagon", 47, BuildHexagonOutline, "MLLLLLLZ", 7, 1, 1},
    {"Pentagon", 48, BuildPentagonOutline, "MCLCLCLCLCLZ", 21, 1, 1},
    {"Heart", 49, BuildHeartOutline, "MCCCCCCCCCCCCCCCCCCCCCCCZ", 70, 1, 1},
};

class OutlineCaseTest : public ::testing::TestWithParam<OutlineCase> {};

TEST_P(OutlineCaseTest, PlaysItsCommandsOverPointsSpanningTheUnitSquare) {
  const OutlineCase& c = GetParam();
  // Ties the table to the lookup: the shape code must lead to the same function that the rest of
  // the test runs.
  EXPECT_EQ(FindOutlineGenerator(c.code), c.generator);
  const Recorded recorded = Record(c.generator, {0, 0, 1, 1});
  ASSERT_EQ(recorded.result, 0u);
  EXPECT_EQ(Commands(recorded.records), c.commands);
  const std::vector<tagAnnoPointF> points = Points(recorded.records);
  ASSERT_EQ(points.size(), c.point_count);
  // The size check above has to stop the test on a mismatch, because these iterators are
  // dereferenced below and an empty list would leave them at the end.
  const auto [min_x, max_x] = std::minmax_element(
      points.begin(), points.end(), [](auto& a, auto& b) { return a.x < b.x; });
  const auto [min_y, max_y] = std::minmax_element(
      points.begin(), points.end(), [](auto& a, auto& b) { return a.y < b.y; });
  // Exact comparison is meant: the outermost points must lie on the edges of the square, not near
  // them. Control points of cubics take part, so the box is that of the recorded points rather
  // than of the drawn curve.
  EXPECT_EQ(min_x->x, 0.0f);
  EXPECT_EQ(max_x->x, 1.0f);
  EXPECT_EQ(min_y->y, 0.0f);
  EXPECT_EQ(max_y->y, 1.0f);
  const FigureCount figures = Figures(c.commands);
  EXPECT_EQ(figures.figures, c.figures);
  EXPECT_EQ(figures.closed, c.closed);
}

// Corners given right to left or bottom to top mirror every point about the rectangle's middle,
// with the same commands.
TEST_P(OutlineCaseTest, ReversedCornersMirrorTheOutline) {
  const OutlineCase& c = GetParam();
  // The box is off the origin and not square, so a mirror about zero or a swap of width and height
  // would show.
  const Recorded plain = Record(c.generator, {10, 20, 110, 70});
  const Recorded across = Record(c.generator, {110, 20, 10, 70});
  const Recorded upside = Record(c.generator, {10, 70, 110, 20});
  ASSERT_EQ(across.result, 0u);
  ASSERT_EQ(upside.result, 0u);
  EXPECT_EQ(Commands(across.records), Commands(plain.records));
  EXPECT_EQ(Commands(upside.records), Commands(plain.records));
  const auto p = Points(plain.records), a = Points(across.records), u = Points(upside.records);
  ASSERT_EQ(a.size(), p.size());
  ASSERT_EQ(u.size(), p.size());
  for (size_t i = 0; i < p.size(); ++i) {
    // A mirror about the middle takes x to left + right - x, here 10 + 110 = 120, so a point at 10
    // moves to 110. For y the sum is 20 + 70 = 90. The tolerance absorbs float rounding, since the
    // two outlines are computed from opposite edges.
    EXPECT_NEAR(a[i].x, 120 - p[i].x, 1e-4) << i;
    EXPECT_NEAR(a[i].y, p[i].y, 1e-4) << i;
    EXPECT_NEAR(u[i].x, p[i].x, 1e-4) << i;
    EXPECT_NEAR(u[i].y, 90 - p[i].y, 1e-4) << i;
  }
}

TEST_P(OutlineCaseTest, ZeroWidthPutsEveryPointOnTheLeftEdge) {
  const OutlineCase& c = GetParam();
  const Recorded recorded = Record(c.generator, {30, 0, 30, 40});
  ASSERT_EQ(recorded.result, 0u);
  // A collapsed rectangle is not an error and does not shorten the outline; the full command
  // string is still played, with all its points at x = 30.
  EXPECT_EQ(Commands(recorded.records), c.commands);
  for (const tagAnnoPointF& point : Points(recorded.records)) EXPECT_EQ(point.x, 30.0f);
}

TEST_P(OutlineCaseTest, RefusesANullSinkAndARectangleThatIsNotFinite) {
  const OutlineCase& c = GetParam();
  EXPECT_EQ(c.generator({0, 0, 1, 1}, nullptr), 1u);
  // The bad value sits in a different member each time, and infinity counts as well as NaN, so
  // testing one corner or testing for NaN alone would not be enough.
  const tagAnnoRectF bad[] = {{kNaN, 0, 1, 1},
                              {0, 0, std::numeric_limits<float>::infinity(), 1},
                              {0, 0, 1, kNaN}};
  for (const tagAnnoRectF& rect : bad) {
    const Recorded recorded = Record(c.generator, rect);
    EXPECT_EQ(recorded.result, 1u);
    // The refusal has to come before the first command is recorded; a check made point by point
    // could leave the start of a figure in the geometry.
    EXPECT_TRUE(recorded.records.empty());
  }
}

// The row's name becomes part of the test name. GoogleTest requires such names to be unique and
// made of letters, digits and underscores, which a new row has to respect.
INSTANTIATE_TEST_SUITE_P(Shapes, OutlineCaseTest, ::testing::ValuesIn(kOutlineCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AutoShapeOutline, HexagonFitsItsRectangle) {
  const Recorded recorded = Record(BuildHexagonOutline, {0, 0, 100, 50});
  ASSERT_EQ(recorded.result, 0u);
  ASSERT_EQ(Commands(recorded.records), "MLLLLLLZ");
  // Six corners give seven points because the outline draws a line back to its start before the
  // close. The slanted sides take a quarter of the width: 0.25 * 100 = 25.
  const std::vector<tagAnnoPointF> expected = {{0, 25},   {25, 0},  {75, 0}, {100, 25},
                                               {75, 50},  {25, 50}, {0, 25}};
  const std::vector<tagAnnoPointF> points = Points(recorded.records);
  ASSERT_EQ(points.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(points[i].x, expected[i].x) << i;
    EXPECT_EQ(points[i].y, expected[i].y) << i;
  }
}

TEST(AutoShapeOutline, TriangleAndDiamondPoints) {
  const Recorded triangle = Record(BuildTriangleOutline, {0, 0, 40, 20});
  const std::vector<tagAnnoPointF> triangle_points = {{20, 0}, {40, 20}, {0, 20}};
  const Recorded diamond = Record(BuildDiamondOutline, {0, 0, 40, 20});
  const std::vector<tagAnnoPointF> diamond_points = {{20, 0}, {40, 10}, {20, 20}, {0, 10}};
  // Pointers keep the records from being copied into the list, and both pairs have the same type,
  // which the braced list needs. A refused generator would show as an empty point list at the size
  // check.
  for (const auto& [recorded, expected] :
       {std::pair{&triangle, &triangle_points}, std::pair{&diamond, &diamond_points}}) {
    const std::vector<tagAnnoPointF> points = Points(recorded->records);
    ASSERT_EQ(points.size(), expected->size());
    for (size_t i = 0; i < points.size(); ++i) {
      EXPECT_EQ(points[i].x, (*expected)[i].x) << i;
      EXPECT_EQ(points[i].y, (*expected)[i].y) << i;
    }
  }
}

TEST(AutoShapeOutline, ZeroHeightDiamondAndTriangleStayClosedOnOneLine) {
  for (AnnoOutlineGenerator generator : {BuildDiamondOutline, BuildTriangleOutline}) {
    const Recorded recorded = Record(generator, {0, 5, 40, 5});
    ASSERT_EQ(recorded.result, 0u);
    EXPECT_EQ(recorded.records.back().opcode, AnnoPathOpcode::kClose);
    for (const tagAnnoPointF& point : Points(recorded.records)) EXPECT_EQ(point.y, 5.0f);
  }
}

// ---- The barrel ------------------------------------------------------------------------------

TEST(AutoShapeOutline, BarrelOnItsReferenceBoxIsATopEllipseAndABody) {
  // The barrel cannot join the table: Points sees the ends of arcs, not their bulge. Here the
  // sides stop at y = 75 and the bottom arc reaches 10.5 further, to 85.5, so no recorded point
  // touches the lower edge.
  const Recorded recorded = Record(BuildBarrelOutline, {0, 0, 75, 85.5f});
  ASSERT_EQ(recorded.result, 0u);
  ASSERT_EQ(Commands(recorded.records), "MAAZMLALAZ");
  // Index by command: 0 to 3 are the M, A, A and Z of the ellipse, 4 to 9 the M, L, A, L, A and Z
  // of the body.
  const auto& r = recorded.records;
  // The top ellipse: from the top to the front (21 below) and back, both arcs of one sweep.
  EXPECT_FLOAT_EQ(r[0].points[0].x, 37.5f);
  EXPECT_FLOAT_EQ(r[0].points[0].y, 0);
  EXPECT_FLOAT_EQ(r[1].points[0].y, 21);
  EXPECT_FLOAT_EQ(r[2].points[0].y, 0);
  // These are the four arcs. Each spans half an ellipse, 75 wide and 21 high, hence radii of 37.5
  // and 10.5.
  for (size_t i : {1u, 2u, 6u, 8u}) {
    EXPECT_FLOAT_EQ(r[i].radius_x, 37.5f) << i;
    EXPECT_FLOAT_EQ(r[i].radius_y, 10.5f) << i;
    EXPECT_EQ(r[i].rotation_degrees, 0.0f) << i;
    EXPECT_EQ(r[i].large_arc, 0) << i;
  }
  EXPECT_EQ(r[1].sweep, 0);
  EXPECT_EQ(r[2].sweep, 0);
  // The body: down the right side, the bottom arc across, up the left, the front arc back.
  EXPECT_FLOAT_EQ(r[4].points[0].x, 75);
  EXPECT_FLOAT_EQ(r[4].points[0].y, 10.5f);
  EXPECT_FLOAT_EQ(r[5].points[0].y, 75);
  EXPECT_FLOAT_EQ(r[6].points[0].x, 0);
  EXPECT_FLOAT_EQ(r[6].points[0].y, 75);
  // The bottom arc runs right to left and the front arc left to right, so bulging to the same side
  // takes opposite sweep flags.
  EXPECT_EQ(r[6].sweep, 1);
  EXPECT_FLOAT_EQ(r[7].points[0].y, 10.5f);
  EXPECT_FLOAT_EQ(r[8].points[0].x, 75);
  EXPECT_EQ(r[8].sweep, 0);
}

// A mirror in one axis turns every sweep round; a mirror in both keeps them.
TEST(AutoShapeOutline, BarrelSweepsFollowTheMirror) {
  struct Case {
    tagAnnoRectF rect;
    uint8_t top_sweep;
  };
  // In order: as given, left and right swapped, top and bottom swapped, both swapped. Two mirrors
  // make a half turn, which keeps the sense of rotation.
  const Case cases[] = {{{0, 0, 75, 85.5f}, 0},
                        {{75, 0, 0, 85.5f}, 1},
                        {{0, 85.5f, 75, 0}, 1},
                        {{75, 85.5f, 0, 0}, 0}};
  for (const Case& c : cases) {
    const Recorded recorded = Record(BuildBarrelOutline, c.rect);
    ASSERT_EQ(recorded.result, 0u);
    ASSERT_EQ(recorded.records.size(), 10u);
    EXPECT_EQ(recorded.records[1].sweep, c.top_sweep);
    EXPECT_EQ(recorded.records[2].sweep, c.top_sweep);
    EXPECT_EQ(recorded.records[6].sweep, 1 - c.top_sweep);
    EXPECT_EQ(recorded.records[8].sweep, c.top_sweep);
    // The radii must stay positive although a swapped rectangle has a negative width or height:
    // -75 / 2 would give -37.5.
    EXPECT_FLOAT_EQ(recorded.records[6].radius_x, 37.5f);
    EXPECT_FLOAT_EQ(recorded.records[6].radius_y, 10.5f);
  }
}

// ---- The player ------------------------------------------------------------------------------

TEST(EmitOutlinePath, RefusesWhatItCannotPlay) {
  CAnnoPathGeometry geometry;
  CAnnoPathGeometrySink sink(&geometry);
  const tagAnnoPointF points[] = {{0, 0}, {1, 0}, {1, 1}};
  EXPECT_EQ(EmitOutlinePath(nullptr, points, "MLL"), 1u);
  EXPECT_EQ(EmitOutlinePath(&sink, {}, "M"), 1u);
  // A string asking for more points than there are records nothing.
  EXPECT_EQ(EmitOutlinePath(&sink, points, "MC"), 1u);
  EXPECT_EQ(EmitOutlinePath(&sink, points, "MLLL"), 1u);
  // The geometry is shared by the four calls above, so this covers them all. MC and MLLL each need
  // 4 points where 3 are given, and not even their leading M may be recorded.
  EXPECT_EQ(geometry.RecordCount(), 0);
  // An empty string records nothing and succeeds.
  EXPECT_EQ(EmitOutlinePath(&sink, points, ""), 0u);
  EXPECT_EQ(geometry.RecordCount(), 0);
}

TEST(EmitOutlinePath, SkipsUnknownBytesAndStartsFurtherFiguresAfterAClose) {
  CAnnoPathGeometry geometry;
  CAnnoPathGeometrySink sink(&geometry);
  const tagAnnoPointF points[] = {{0, 0}, {1, 0}, {2, 2}, {3, 3}};
  // The spaces, the x and the question mark are skipped without using up a point, and so is Z,
  // which needs none. The four points go to M, L, M and L.
  ASSERT_EQ(EmitOutlinePath(&sink, points, "M x L Z?ML"), 0u);
  const std::vector<tagAnnoPathRecord> records = Records(geometry);
  EXPECT_EQ(Commands(records), "MLZML");
  const std::vector<tagAnnoPointF> played = Points(records);
  ASSERT_EQ(played.size(), 4u);
  EXPECT_EQ(played[2].x, 2.0f);
  EXPECT_EQ(played[3].x, 3.0f);
}

TEST(EmitOutlinePath, AnswersOneWhenTheSinkRefusesAPoint) {
  CAnnoPathGeometry geometry;
  CAnnoPathGeometrySink sink(&geometry);
  const tagAnnoPointF points[] = {{0, 0}, {kNaN, 0}};
  // The point count fits the string here, so the failure comes from the sink at the second point
  // and has to be passed on as the player's own result.
  EXPECT_EQ(EmitOutlinePath(&sink, points, "ML"), 1u);
}

TEST(FindOutlineGenerator, CodesWithoutAGenerator) {
  // Negative and huge codes check the bounds of the lookup, 50 lies just past the table's last
  // code, and the others fall between codes that have an outline.
  for (int32_t code : {-1, 0, 8, 9, 10, 11, 12, 14, 15, 17, 20, 27, 50, 74,
                       std::numeric_limits<int32_t>::max()}) {
    EXPECT_EQ(FindOutlineGenerator(code), nullptr) << code;
  }
  EXPECT_EQ(FindOutlineGenerator(kAnnoShapeBarrel), BuildBarrelOutline);
}

}  // namespace
