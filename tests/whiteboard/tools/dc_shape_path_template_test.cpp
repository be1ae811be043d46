// The outline template registry: which codes hold templates and of what form, how registration
// and lookup behave, and how a template becomes a path.
#include "whiteboard/tools/dc_shape_path_template.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "anno/doc/anno_shape_outline_code.h"
#include "engine/anno_dpi_scale.h"
#include "port/test/port_test.h"
#include "render/anno_device_context_quartz.h"
#include "render/anno_path_sink.h"
#include "tests/port/gfx_test_support.h"
#include "wbsdk/src/data/wb_shape_outline.h"

namespace {

// Every template's letters, point count and arc count, by outline code.
struct TemplateForm {
  int32_t code;
  // The letters alone; the coordinates lie in xs and ys in the order the letters consume them, so
  // a letter's place in the string fixes which points belong to it.
  const char* commands;
  // M and L take one point, C takes three, A takes two and Z none. Code 32, "MLALAA", has M, two L
  // and three A: 1 + 2 + 6 = 9. An arc's first pair is its radii as fractions of the box, its
  // second pair the end point.
  size_t points;
  // One record per A letter. It carries the angle and the two flags; the radii travel with the
  // points.
  size_t arcs;
};

// The fallback has no row here. The totals 52 and 51 are also written into the tests below, and
// the build test expects code 75 to have no template, so a new template means changing those
// places along with this table.
constexpr TemplateForm kTemplateForms[] = {
    {12, "MLLLLZ", 5, 0},
    {13, "MCLCLCLCLZ", 17, 0},
    {14, "MAA", 5, 2},
    {16, "MLLLLZ", 5, 0},
    {28, "MLLLZ", 4, 0},
    {29, "MCLCLCLCLCLCLCLCLCLCLZ", 41, 0},
    {30, "MCLCLCLCLCLZ", 21, 0},
    {31, "MCCCCCLCCCCCLCCCCCLCCCCCLZ", 65, 0},
    {32, "MLALAA", 9, 3},
    {33, "MCLCCLCLZ", 16, 0},
    {34, "MCLCCCLCLCLZ", 23, 0},
    {35, "MLCCCCCLCCCCCCCLCLCCLCCCCCZ", 66, 0},
    {36, "MCCCLCCCCCLCCCCCLCCCCCLZ", 59, 0},
    {37, "MCCLCCCCCLCCCCCLCCCZ", 49, 0},
    {38, "MLCCCCCLCCCCCCCLCLCCLCCCCCZMLCLLCLZ", 77, 0},
    {39, "MCLCCLCZ", 15, 0},
    {40, "MCCCCCLCCCCCLCCCCCLCCCCCLZMLML", 69, 0},
    {41, "MCCCLCCCLCCCLCCCLCCCLCCCLZ", 61, 0},
    {42, "MLLCCLLCCLLCCLLCCLLCCLLCCLLCCZ", 57, 0},
    {43, "MLLLCLCLLLLCLCLCLZ", 27, 0},
    {44, "MLLLCLCLLLLCLCLCLZ", 27, 0},
    {45, "MLLLCLCLCLLLLLLLCLCLCLLLLZ", 37, 0},
    {46, "MLLLLLLLLZ", 9, 0},
    {47, "MLLLLLLZ", 7, 0},
    {48, "MCLCLCLCLCLZ", 21, 0},
    {49, "MCCCCCCCCCCCCCCCCCCCCCCCZ", 70, 0},
    {50, "MLLLLLLLLLLZ", 11, 0},
    {51, "MLCLCLLCLCLCZMLMLMLZ", 28, 0},
    {52, "MLLLLLLLLLLLLLLLLLLLLZMLLLLLLLLLLLLLLLLLLLLZ", 42, 0},
    {53, "MLCLCLCLCZ", 17, 0},
    {54, "MCCCCZMLZMLZ", 17, 0},
    {55, "MCCCCZMLMLLZ", 18, 0},
    {56, "MLCLCLCLCZ", 17, 0},
    {57, "MLCLCLCLCLCZ", 21, 0},
    {58, "MLALAA", 9, 3},
    {59, "MLZMLCLCLZMLCLCLZMLZ", 24, 0},
    {60, "MCLCCCLCLCLZ", 23, 0},
    {61, "MCLCLCLCLCLCLZ", 25, 0},
    {62, "MLLLLLLLLLLZ", 11, 0},
    {63, "MCCCCZMLMLMLMLMLMLZ", 25, 0},
    {64, "MLCLCLCLCLCLCZ", 25, 0},
    {65, "MLCLCLCLZMLCLCLZMLZ", 26, 0},
    {66, "MCCCCCCCCZ", 25, 0},
    {67, "MCLCLCLCLCLZ", 21, 0},
    {68, "MLLLCLCLLCLCLZ", 21, 0},
    {69, "MLLLLLLLLLLLLZ", 13, 0},
    {70, "MLLLLZ", 5, 0},
    {71, "MLLLLLLLLLLLLZ", 13, 0},
    {72, "MLLLLZMCCCCZMCCCCZ", 31, 0},
    {73, "MLLLLZMLLLLZ", 10, 0},
    {74, "MLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLZ", 37, 0},
};

// The size check catches a code registered without a row in the table, which the loop over the
// rows could not notice.
TEST(ShapePathTemplateTable, HoldsTheFallbackAndFiftyOneTemplatesOfTheirForm) {
  const ShapePathTemplateRegistry& registry = ShapePathTemplates();
  ASSERT_EQ(registry.size(), 52u);
  const ShapePathTemplate& fallback = registry.at(kShapeFallbackTemplateCode);
  EXPECT_TRUE(fallback.commands.empty());
  EXPECT_TRUE(fallback.xs.empty());
  EXPECT_TRUE(fallback.ys.empty());
  EXPECT_TRUE(fallback.arcs.empty());
  for (const TemplateForm& form : kTemplateForms) {
    SCOPED_TRACE(form.code);
    // Ends the test at a missing code, before at() is asked for an entry that is not there.
    ASSERT_EQ(registry.count(form.code), 1u);
    const ShapePathTemplate& shape = registry.at(form.code);
    EXPECT_EQ(shape.commands, form.commands);
    EXPECT_EQ(shape.xs.size(), form.points);
    EXPECT_EQ(shape.ys.size(), form.points);
    EXPECT_EQ(shape.arcs.size(), form.arcs);
  }
}

// Every figure stays in the unit square and reaches all four of its edges.
TEST(ShapePathTemplateTable, EveryTemplateSpansTheUnitSquare) {
  for (const TemplateForm& form : kTemplateForms) {
    SCOPED_TRACE(form.code);
    const ShapePathTemplate& shape = ShapePathTemplates().at(form.code);
    // The extremes start at the opposite edges, so the first point moves them inward and a point
    // outside the square still shows as a minimum below 0 or a maximum above 1. Control points of
    // curves are counted as well as end points.
    float min_x = 1, max_x = 0, min_y = 1, max_y = 0;
    for (size_t i = 0; i < shape.xs.size(); ++i) {
      min_x = std::fmin(min_x, shape.xs[i]);
      max_x = std::fmax(max_x, shape.xs[i]);
      min_y = std::fmin(min_y, shape.ys[i]);
      max_y = std::fmax(max_y, shape.ys[i]);
    }
    // The ellipse's and the barrels' arcs bulge past their points to the edges they miss.
    if (!shape.arcs.empty()) continue;
    EXPECT_EQ(min_x, 0);
    EXPECT_EQ(max_x, 1);
    EXPECT_EQ(min_y, 0);
    EXPECT_EQ(max_y, 1);
  }
}

TEST(ShapePathTemplateTable, TheTemplatesWrittenOutHoldTheirPoints) {
  struct Written {
    int32_t code;
    std::vector<float> xs;
    std::vector<float> ys;
  };
  // Figures close on a repeated first point, which is why code 12 has five points for four
  // corners. y grows downward: the triangle of code 28 has its base at y 1 and its tip at y 0.
  const Written kWritten[] = {
      {12, {0, 1, 1, 0, 0}, {0, 0, 1, 1, 0}},
      {14, {0, 0.5f, 1, 0.5f, 0}, {0.5f, 0.5f, 0.5f, 0.5f, 0.5f}},
      {16, {0.5f, 1, 0.5f, 0, 0.5f}, {0, 0.5f, 1, 0.5f, 0}},
      {28, {0, 1, 0.5f, 0}, {1, 1, 0, 1}},
      {32,
       {0, 0, 0.5f, 1, 1, 0.5f, 0, 0.5f, 1},
       {0.1228f, 0.8772f, 0.1228f, 0.8772f, 0.1228f, 0.1228f, 0.1228f, 0.1228f, 0.1228f}},
      {46,
       {0.2929f, 0.7071f, 1, 1, 0.7071f, 0.2929f, 0, 0, 0.2929f},
       {0, 0, 0.2929f, 0.7071f, 1, 1, 0.7071f, 0.2929f, 0}},
      {47, {0, 0.25f, 0.75f, 1, 0.75f, 0.25f, 0}, {0.5f, 0, 0, 0.5f, 1, 1, 0.5f}},
      {58,
       {0.8772f, 0.1228f, 0.1228f, 0.1228f, 0.8772f, 0.1228f, 0.8772f, 0.1228f, 0.8772f},
       {0, 0, 0.5f, 1, 1, 0.5f, 0, 0.5f, 1}},
      {70, {1, 1, 0, 0, 1}, {1, 0, 0, 1, 1}},
  };
  for (const Written& written : kWritten) {
    SCOPED_TRACE(written.code);
    const ShapePathTemplate& shape = ShapePathTemplates().at(written.code);
    // Vector equality allows no tolerance, so a literal here has to round to the same float as the
    // one in the template.
    EXPECT_EQ(shape.xs, written.xs);
    EXPECT_EQ(shape.ys, written.ys);
  }
  // Both arcs have the same sweep but run in opposite directions, left to right and then back, so
  // they take opposite halves and together close the ellipse.
  const ShapePathTemplate& ellipse = ShapePathTemplates().at(14);
  for (const ShapePathArc& arc : ellipse.arcs) {
    EXPECT_EQ(arc.angle_degrees, 0);
    EXPECT_EQ(arc.sweep, 0);
    EXPECT_EQ(arc.large_arc, 1);
  }
  // Each arc is half an ellipse. In code 32 the first ends at y 0.8772 with a vertical radius of
  // 0.1228, so it reaches 0.8772 + 0.1228 = 1, the bottom edge. The other two run across the top
  // in opposite directions and draw the whole lid.
  for (const int32_t code : {32, 58}) {
    for (const ShapePathArc& arc : ShapePathTemplates().at(code).arcs) {
      EXPECT_EQ(arc.angle_degrees, 0);
      EXPECT_EQ(arc.sweep, 0);
      EXPECT_EQ(arc.large_arc, 0);
    }
  }
}

TEST(ShapePathTemplateTable, EveryShapeTypeWithAnOutlineCodeOfATemplateFindsIt) {
  // The path shape tools' types, and the basic shapes.
  const int32_t kTypes[] = {1,    2,    3,    19,   20,   7,    21,   1013, 1014, 1015,
                            1016, 1017, 1018, 1019, 1020, 1021, 2000, 2001, 2002, 2003,
                            2004, 2005, 3000, 3001, 3002, 3003, 3004, 3005};
  for (const int32_t type : kTypes) {
    SCOPED_TRACE(type);
    const ShapePathTemplate& shape =
        FindShapePathTemplate(ShapePathTemplates(), ShapeTypeToOutlineCode(type));
    EXPECT_FALSE(shape.commands.empty());
  }
  // A type without an outline code reaches the empty fallback.
  EXPECT_TRUE(FindShapePathTemplate(ShapePathTemplates(), ShapeTypeToOutlineCode(1009))
                  .commands.empty());
  // Here 1009 is passed as an outline code, not as a shape type. Comparing addresses shows that a
  // miss returns the registry's own fallback entry and not merely an equal empty template.
  EXPECT_EQ(&FindShapePathTemplate(ShapePathTemplates(), 1009),
            &ShapePathTemplates().at(kShapeFallbackTemplateCode));
}

// A two-point template with the given letters.
ShapePathTemplate LineTemplate(const char* commands) {
  ShapePathTemplate line;
  line.commands = commands;
  line.xs = {0, 1};
  line.ys = {0, 1};
  return line;
}

TEST(ShapePathTemplateRegistry, ASecondRegistrationKeepsTheFirst) {
  ShapePathTemplateRegistry registry;
  RegisterShapePathTemplate(registry, 12, LineTemplate("ML"));
  RegisterShapePathTemplate(registry, 12, LineTemplate("MLZ"));
  ASSERT_EQ(registry.size(), 1u);
  EXPECT_EQ(registry.at(12).commands, "ML");
}

TEST(ShapePathTemplateRegistry, FindFallsBackAndAnswersEmptyWithoutAFallback) {
  ShapePathTemplateRegistry registry;
  RegisterShapePathTemplate(registry, 12, LineTemplate("ML"));
  // No fallback: an empty template rather than a throw.
  EXPECT_TRUE(FindShapePathTemplate(registry, 13).commands.empty());
  // The fallback is registered without letters, although the letter check in the next test answers
  // false for such a template. From here on the same lookup of 13 must return this entry.
  RegisterShapePathTemplate(registry, kShapeFallbackTemplateCode, ShapePathTemplate{});
  EXPECT_EQ(&FindShapePathTemplate(registry, 13), &registry.at(kShapeFallbackTemplateCode));
  EXPECT_EQ(FindShapePathTemplate(registry, 12).commands, "ML");
}

// Each bad template departs from a good one in a single respect, so each refusal has one cause.
// The good one needs 1 + 1 + 3 = 5 points for "MLCZ".
TEST(ShapePathTemplateRegistry, TemplatesWhosePointsDoNotMatchTheirLettersAreRefused) {
  ShapePathTemplate good;
  good.commands = "MLCZ";
  good.xs = {0, 1, 1, 0, 0};
  good.ys = {0, 0, 1, 1, 0};
  EXPECT_TRUE(ShapePathTemplateMatchesLetters(good));

  ShapePathTemplate short_y = good;
  short_y.ys.pop_back();
  ShapePathTemplate extra_point = good;
  extra_point.xs.push_back(1);
  extra_point.ys.push_back(1);
  // Replacing C with A lowers the need from five points to 1 + 1 + 2 = 4, so one point is dropped
  // from each list. The points then fit, and the missing arc record is the only mismatch.
  ShapePathTemplate arc_without_record = good;
  arc_without_record.commands = "MLAZ";
  arc_without_record.xs.pop_back();
  arc_without_record.ys.pop_back();
  ShapePathTemplate record_without_arc = good;
  record_without_arc.arcs.push_back({});
  ShapePathTemplate no_letters = good;
  no_letters.commands.clear();
  for (const ShapePathTemplate* bad :
       {&short_y, &extra_point, &arc_without_record, &record_without_arc, &no_letters}) {
    EXPECT_FALSE(ShapePathTemplateMatchesLetters(*bad));
  }
  // The same template passes once it has its record, which proves that its points were not the
  // reason for the refusal above.
  ShapePathTemplate arc_with_record = arc_without_record;
  arc_with_record.arcs.push_back({});
  EXPECT_TRUE(ShapePathTemplateMatchesLetters(arc_with_record));
}

TEST(ShapePathTemplateRegistry, BuildFillsEveryCodeOfTheTableAndNoOther) {
  // One object is reused for every code without being cleared in between, so a build has to
  // replace what the previous one left.
  ShapePathTemplate out;
  for (const TemplateForm& form : kTemplateForms) {
    SCOPED_TRACE(form.code);
    EXPECT_TRUE(BuildShapeOutlineTemplate(out, form.code));
    EXPECT_EQ(out.commands, ShapePathTemplates().at(form.code).commands);
    EXPECT_EQ(out.xs, ShapePathTemplates().at(form.code).xs);
  }
  for (const int32_t code : {-1, 0, 11, 15, 17, 23, 75, 1009}) {
    SCOPED_TRACE(code);
    // Planted so that empty letters afterwards can only come from the call. On the first unknown
    // code xs still holds the 37 points of code 74, so a failed build must clear the points too.
    out.commands = "M";
    EXPECT_FALSE(BuildShapeOutlineTemplate(out, code));
    EXPECT_TRUE(out.commands.empty());
    EXPECT_TRUE(out.xs.empty());
  }
  // Building into a caller's template, whether it succeeds or fails, must leave the shared
  // registry as it was.
  EXPECT_EQ(ShapePathTemplates().size(), 52u);
}

// The table is set up before the session is constructed. The address comparison requires the
// session to point at the one shared registry instead of holding a copy.
TEST(ShapePathTemplateRegistry, EverySessionOpenedCarriesTheRegistry) {
  InitShapeOutlineTemplateTable();
  CAnnoLayerDrawSession session(static_cast<CAnnoLayer*>(nullptr));
  EXPECT_EQ(session.ShapeTemplates(), &ShapePathTemplates());
}

// ---- From template to path -------------------------------------------------------------------

// Records every operation as text.
class RecordingSink : public CAnnoPathGeometrySink {
 public:
  std::vector<std::string> calls;

  uint32_t Close() override { return Note("Z"); }
  uint32_t BeginFigure(const tagAnnoPointF& p) override { return Note("M " + Text(p)); }
  uint32_t AddLine(const tagAnnoPointF& p) override { return Note("L " + Text(p)); }
  // Only the end point is kept, so a test that expects a Q line says nothing about the control
  // point.
  uint32_t AddQuadraticBezier(const tagAnnoPointF&, const tagAnnoPointF& p) override {
    return Note("Q " + Text(p));
  }
  uint32_t AddBezier(const tagAnnoPointF& a, const tagAnnoPointF& b,
                     const tagAnnoPointF& p) override {
    return Note("C " + Text(a) + " " + Text(b) + " " + Text(p));
  }
  uint32_t AddArc(const tagAnnoPointF& p, uint8_t large_arc, uint8_t sweep, float rx, float ry,
                  float rotation) override {
    return Note("A " + Text(p) + " r " + Number(rx) + "," + Number(ry) + " large " +
                std::to_string(large_arc) + " sweep " + std::to_string(sweep) + " turn " +
                Number(rotation));
  }
  // The two scalar calls report success but leave no entry, so the expected lists hold path
  // operations alone.
  uint32_t AddScalar12(float) override { return 0; }
  uint32_t AddScalar14(float) override { return 0; }

 private:
  // %g drops trailing zeros and rounds to six significant digits. The expected strings can then
  // say "100", and float noise behind 100.02 does not show.
  static std::string Number(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
  }
  static std::string Text(const tagAnnoPointF& p) { return Number(p.x) + "," + Number(p.y); }
  // Returns 0, the success value, so the sink itself never gives the builder a reason to fail.
  uint32_t Note(std::string call) {
    calls.push_back(std::move(call));
    return 0;
  }
};

// The box is 200 wide and 100 high. The start (0, 0.5) becomes 10 + 0 and 20 + 50, hence 10,70.
// The radii (0.5, 0.5) are scaled to 100,50 without adding the box's corner, while the end point
// (1, 0.5) does get it and becomes 210,70.
TEST(ShapePathTemplatePath, EllipseInATwoByOneBoxIsTwoArcsMeetingAtTheSides) {
  RecordingSink sink;
  const tagAnnoRectF box{10, 20, 210, 120};
  ASSERT_EQ(AnnoBuildTemplatePath(ShapePathTemplates().at(14), box, &sink), 0u);
  const std::vector<std::string> expected = {
      "M 10,70",
      "A 210,70 r 100,50 large 1 sweep 0 turn 0",
      "A 10,70 r 100,50 large 1 sweep 0 turn 0",
  };
  EXPECT_EQ(sink.calls, expected);
}

TEST(ShapePathTemplatePath, RoundedCornersGrowWithTheBox) {
  RecordingSink sink;
  ASSERT_EQ(AnnoBuildTemplatePath(ShapePathTemplates().at(13), {0, 0, 900, 600}, &sink), 0u);
  ASSERT_GE(sink.calls.size(), 3u);
  // The first corner runs from a sixth of the height down the left edge to a ninth of the width
  // along the top.
  EXPECT_EQ(sink.calls[0], "M 0,100.02");
  // Each axis scales by its own side: 43.74 is 0.0729 of the height and 0.0486 of the width. The
  // corner is therefore about as wide as it is high only in a 3:2 box; in a 100 × 100 box it would
  // be 16.67 high and 11.11 wide.
  EXPECT_EQ(sink.calls[1], "C 0,43.74 43.74,0 99.99,0");
}

// With no width or height each point becomes the corner plus zero. The builder does not refuse
// such a box and still emits every operation; the drawing test below covers what then reaches the
// bitmap.
TEST(ShapePathTemplatePath, AZeroAreaBoxMapsEveryPointOntoOne) {
  RecordingSink sink;
  ASSERT_EQ(AnnoBuildTemplatePath(ShapePathTemplates().at(12), {40, 30, 40, 30}, &sink), 0u);
  const std::vector<std::string> expected = {"M 40,30", "L 40,30", "L 40,30", "L 40,30",
                                             "L 40,30", "Z"};
  EXPECT_EQ(sink.calls, expected);
}

// With four xs against five ys the call returns 1. Not even the opening M is recorded, so the
// match is checked before the sink is first used.
TEST(ShapePathTemplatePath, AMismatchedTemplateRecordsNothing) {
  ShapePathTemplate bad = ShapePathTemplates().at(12);
  bad.xs.pop_back();
  RecordingSink sink;
  EXPECT_EQ(AnnoBuildTemplatePath(bad, {0, 0, 10, 10}, &sink), 1u);
  EXPECT_TRUE(sink.calls.empty());
}

// ---- Drawn shapes --------------------------------------------------------------------------

constexpr uint32_t kRgbFill = 0xF0C890;    // 0x00BBGGRR: light blue
constexpr uint32_t kRgbStroke = 0x602000;  // dark blue

// The braces zero the fields not set here. Full alpha matters to the canvas tests, which read a
// pixel's alpha as its coverage.
tagAnnoFillFormat FillFormat() {
  tagAnnoFillFormat format{};
  format.header_length = sizeof(tagAnnoFillFormat);
  format.kind = 1;
  format.color_fill.color = kRgbFill;
  format.color_fill.alpha = 1;
  return format;
}

tagAnnoLineFormat LineFormat() {
  tagAnnoLineFormat format{};
  format.header_length = sizeof(tagAnnoLineFormat);
  format.kind = 1;
  format.color_line.dash_style = kAnnoDashSolid;
  format.color_line.join = kAnnoJoinMiter;
  format.color_line.cap = kAnnoCapButt;
  format.color_line.width = 2;
  format.color_line.color = kRgbStroke;
  format.color_line.alpha = 1;
  return format;
}

// A transparent bitmap of width × height, user (x, y) on memory column x, row y.
class ShapeCanvasTest : public port::test::PortTest {
 protected:
  // The DPI scale is reached through a global accessor, so a value left by another test is reset
  // first and then fixed at 1, which keeps the box sizes below equal to pixels.
  void SetUp() override {
    PortTest::SetUp();
    ResetDpiScaleForTesting();
    GetDpiScale().Initialise(1.0f);
  }
  // Undoes SetUp in reverse: the target is detached and the scale reset while the base fixture is
  // still up, and the base goes last.
  void TearDown() override {
    dc_.SetTarget(nullptr);
    ResetDpiScaleForTesting();
    PortTest::TearDown();
  }
  // May be called repeatedly in one test. Each call makes a new bitmap the target, so nothing
  // drawn earlier remains on it.
  void NewCanvas(int width, int height) {
    CAnnoBitmap* bitmap = nullptr;
    ASSERT_EQ(dc_.CreateBitmap(AnnoPackSize(width, height), kAnnoPixelFormatBgra, &bitmap), 0u);
    ASSERT_EQ(dc_.SetTarget(bitmap), 0u);
    // Maps y to height - y, because Quartz counts y from the bottom while memory rows run from the
    // top. On a canvas 64 high, user y 20 becomes 44 from the bottom, which is row 20.
    ASSERT_EQ(dc_.SetTransform(CAnnoTransform(
                  tagAnnoTransform{1, 0, 0, -1, 0, static_cast<float>(height)})),
              0u);
  }
  // Whether the pixel is at least half covered.
  bool Filled(int x, int row) {
    // Byte 3 of a BGRA pixel is its alpha.
    return dc_.Target()->RetainBitmapContext()->pixel_bytes(x, row)[3] > 127;
  }
  // Stricter than Filled: even the faintest anti-aliased trace counts as drawn.
  bool AllTransparent(int width, int height) {
    for (int row = 0; row < height; ++row) {
      for (int x = 0; x < width; ++x) {
        if (dc_.Target()->RetainBitmapContext()->pixel_bytes(x, row)[3] != 0) return false;
      }
    }
    return true;
  }

  CAnnoDeviceContextQuartz dc_;
};

// One box has no extent at all, the other is 30 wide with no height. The codes cover straight
// lines, arcs, curves and a template of two figures. Everything goes onto one canvas, so a single
// check at the end catches a mark left by any of the draws.
TEST_F(ShapeCanvasTest, AZeroAreaBoxDrawsNothing) {
  NewCanvas(64, 64);
  const tagAnnoRect point_box{20, 20, 20, 20};
  const tagAnnoRect line_box{20, 20, 50, 20};
  for (const int32_t code : {12, 14, 29, 32, 52}) {
    SCOPED_TRACE(code);
    const ShapePathTemplate& shape = ShapePathTemplates().at(code);
    AnnoDrawFillShapePath(&dc_, shape, &point_box, FillFormat());
    AnnoDrawFillShapePath(&dc_, shape, &line_box, FillFormat());
  }
  EXPECT_TRUE(AllTransparent(64, 64));
}

// Filled in a 100 × 100 box, every shape type with a template covers the pixels its data-model
// hit test answers inside, and only those; pixels within a few units of the hit outline are left
// out, where anti-aliasing and the polygon forms' chords may differ.
TEST_F(ShapeCanvasTest, EveryTemplateIsFilledWhereItsShapeIsHit) {
  using wbsdk::data::WBPoint;
  // The side is 15 + 100 + 15, leaving a clear border in which paint spilling out of the box would
  // be found.
  constexpr int kSide = 130;
  constexpr int kLeft = 15;
  constexpr int kBox = 100;
  constexpr int kEdgeMargin = 2;  // pixels, each way
  const WBPoint corners[4] = {
      {kLeft, kLeft}, {kLeft + kBox, kLeft}, {kLeft + kBox, kLeft + kBox}, {kLeft, kLeft + kBox}};
  // The identity, so the hit outline lies in the same coordinates as the canvas pixels.
  const float world[6] = {1, 0, 0, 1, 0, 0};
  float unit[6];
  wbsdk::data::ComputeUnitSquareTransform(corners, unit);
  const tagAnnoRect box{kLeft, kLeft, kLeft + kBox, kLeft + kBox};

  size_t count = 0;
  const wbsdk::data::ShapeOutlineEntry* rows = wbsdk::data::ShapeOutlineTable(&count);
  size_t compared = 0;
  for (size_t r = 0; r < count; ++r) {
    const uint32_t type = rows[r].shape_type;
    const int32_t code = ShapeTypeToOutlineCode(static_cast<int32_t>(type));
    const auto found = ShapePathTemplates().find(code);
    // Both conditions are needed: the fallback code is itself in the registry, so find succeeds
    // for it, but with an empty template that has nothing to compare.
    if (code == kShapeFallbackTemplateCode || found == ShapePathTemplates().end()) continue;
    SCOPED_TRACE(type);
    ++compared;
    NewCanvas(kSide, kSide);
    ASSERT_EQ(AnnoDrawFillShapePath(&dc_, found->second, &box, FillFormat()), 0u);

    wbsdk::data::ShapeOutline outline;
    wbsdk::data::BuildShapeOutline(type, corners, unit, world, outline);
    ASSERT_NE(outline.kind, wbsdk::data::ShapeOutlineKind::kNone);
    std::vector<std::vector<bool>> hit(kSide, std::vector<bool>(kSide));
    for (int row = 0; row < kSide; ++row) {
      for (int x = 0; x < kSide; ++x) {
        // Asks at the pixel's centre, so pixel 15, 15 is tested at 15.5, 15.5.
        hit[row][x] = wbsdk::data::ShapeOutlineHitPoint(outline, {x + 0.5f, row + 0.5f}, 0);
      }
    }
    // True if any pixel in the 5 × 5 block around this one gets a different hit answer, which
    // excludes both sides of an edge. With an edge between columns 14 and 15, columns 13 to 16 are
    // left out. Neighbours off the canvas are skipped, which also keeps the indexing in range.
    const auto near_hit_edge = [&](int x, int row) {
      for (int dy = -kEdgeMargin; dy <= kEdgeMargin; ++dy) {
        for (int dx = -kEdgeMargin; dx <= kEdgeMargin; ++dx) {
          const int nx = x + dx, ny = row + dy;
          if (nx < 0 || ny < 0 || nx >= kSide || ny >= kSide) continue;
          if (hit[ny][nx] != hit[row][x]) return true;
        }
      }
      return false;
    };
    int mismatches = 0;
    int inside = 0;
    for (int row = 0; row < kSide; ++row) {
      for (int x = 0; x < kSide; ++x) {
        if (near_hit_edge(x, row)) continue;
        // Counts only the pixels that are compared. A shape filling the whole box gives 96 × 96 =
        // 9216. Without this count an outline that is hit nowhere would match an empty canvas and
        // pass.
        inside += hit[row][x] ? 1 : 0;
        // Fails in both directions, for missing paint as well as for paint outside the shape.
        if (Filled(x, row) != hit[row][x]) {
          // Names the first three pixels only, while the count goes on, so a badly wrong shape
          // does not flood the log.
          if (mismatches++ < 3) ADD_FAILURE() << "pixel " << x << ", " << row;
        }
      }
    }
    EXPECT_EQ(mismatches, 0);
    EXPECT_GT(inside, 400);  // the shape really covers part of its box
  }
  EXPECT_EQ(compared, 51u);  // every shape type but the three stamps and the reserved 1009
}

// All templates filled and stroked at 80 × 80 and 200 × 100, one row per template, for a person to
// look at: snapshots/shape_path_templates.png in the build folder, in code order.
TEST_F(ShapeCanvasTest, SnapshotOfEveryTemplate) {
  constexpr int kColumns = 4;
  constexpr int kCellWidth = 320;
  constexpr int kCellHeight = 120;
  // Leaves out the fallback, which has nothing to draw. The next line rounds up: 51 templates in 4
  // columns give (51 + 3) / 4 = 13 rows with one cell spare.
  const size_t templates = ShapePathTemplates().size() - 1;
  const int rows = static_cast<int>((templates + kColumns - 1) / kColumns);
  NewCanvas(kColumns * kCellWidth, rows * kCellHeight);
  const uint32_t white = 0xFFFFFF;
  ASSERT_EQ(dc_.ClearAndInvalidate(&white, 1), 0u);
  int index = 0;
  for (const auto& [code, shape] : ShapePathTemplates()) {
    if (code == kShapeFallbackTemplateCode) continue;
    SCOPED_TRACE(code);
    // The index advances only for templates that are drawn, so skipping the fallback leaves no
    // gap. Index 5 falls in column 1, row 1, at 330, 130. The wide box ends 310 into a cell of 320
    // and 110 down one of 120, so neighbours do not overlap.
    const int left = (index % kColumns) * kCellWidth + 10;
    const int top = (index / kColumns) * kCellHeight + 10;
    ++index;
    const tagAnnoRect square{left, top, left + 80, top + 80};
    const tagAnnoRect wide{left + 100, top, left + 300, top + 100};
    for (const tagAnnoRect& box : {square, wide}) {
      EXPECT_EQ(AnnoDrawFillShapePath(&dc_, shape, &box, FillFormat()), 0u);
      // Stroked after the fill, since a fill drawn later would cover the inner half of the line.
      EXPECT_EQ(AnnoDrawStrokeShapePath(&dc_, shape, &box, LineFormat()), 0u);
    }
  }
  gfx_test::save_snapshot(*dc_.Target()->RetainBitmapContext(), "shape_path_templates");
}

}  // namespace
