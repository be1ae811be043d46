// The outline template registry: which codes hold templates and of what form, how registration
// and lookup behave, and how a template becomes a path.
#include "whiteboard/tools/dc_shape_path_template.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "anno/doc/anno_shape_outline_code.h"
#include "render/anno_path_sink.h"

namespace {

// Every template's letters, point count and arc count, by outline code.
struct TemplateForm {
  int32_t code;
  const char* commands;
  size_t points;
  size_t arcs;
};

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
    EXPECT_EQ(shape.xs, written.xs);
    EXPECT_EQ(shape.ys, written.ys);
  }
  const ShapePathTemplate& ellipse = ShapePathTemplates().at(14);
  for (const ShapePathArc& arc : ellipse.arcs) {
    EXPECT_EQ(arc.angle_degrees, 0);
    EXPECT_EQ(arc.sweep, 0);
    EXPECT_EQ(arc.large_arc, 1);
  }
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
  EXPECT_EQ(&FindShapePathTemplate(ShapePathTemplates(), 1009),
            &ShapePathTemplates().at(kShapeFallbackTemplateCode));
}

TEST(ShapePathTemplateTable, LastAutoShapeSizeStartsAtOneHundredSquare) {
  InitShapeOutlineTemplateTable();
  const DCLastAutoShapeSize kept = LastAutoShapeSize();
  LastAutoShapeSize() = DCLastAutoShapeSize{};
  EXPECT_EQ(LastAutoShapeSize().width, 100.0f);
  EXPECT_EQ(LastAutoShapeSize().height, 100.0f);
  LastAutoShapeSize() = kept;
}

TEST(ShapePathTemplateRegistry, ASecondRegistrationKeepsTheFirst) {
  ShapePathTemplateRegistry registry;
  ShapePathTemplate first;
  first.commands = "ML";
  first.xs = {0, 1};
  first.ys = {0, 1};
  ShapePathTemplate second = first;
  second.commands = "MLZ";
  RegisterShapePathTemplate(registry, 12, first);
  RegisterShapePathTemplate(registry, 12, second);
  ASSERT_EQ(registry.size(), 1u);
  EXPECT_EQ(registry.at(12).commands, "ML");
}

TEST(ShapePathTemplateRegistry, FindFallsBackAndAnswersEmptyWithoutAFallback) {
  ShapePathTemplateRegistry registry;
  ShapePathTemplate line;
  line.commands = "ML";
  line.xs = {0, 1};
  line.ys = {0, 1};
  RegisterShapePathTemplate(registry, 12, line);
  // No fallback: an empty template rather than a throw.
  EXPECT_TRUE(FindShapePathTemplate(registry, 13).commands.empty());
  RegisterShapePathTemplate(registry, kShapeFallbackTemplateCode, ShapePathTemplate{});
  EXPECT_EQ(&FindShapePathTemplate(registry, 13), &registry.at(kShapeFallbackTemplateCode));
  EXPECT_EQ(FindShapePathTemplate(registry, 12).commands, "ML");
}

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
  ShapePathTemplate arc_with_record = arc_without_record;
  arc_with_record.arcs.push_back({});
  EXPECT_TRUE(ShapePathTemplateMatchesLetters(arc_with_record));
}

TEST(ShapePathTemplateRegistry, BuildFillsEveryCodeOfTheTableAndNoOther) {
  ShapePathTemplate out;
  for (const TemplateForm& form : kTemplateForms) {
    SCOPED_TRACE(form.code);
    EXPECT_TRUE(BuildShapeOutlineTemplate(out, form.code));
    EXPECT_EQ(out.commands, ShapePathTemplates().at(form.code).commands);
    EXPECT_EQ(out.xs, ShapePathTemplates().at(form.code).xs);
  }
  for (const int32_t code : {-1, 0, 11, 15, 17, 23, 75, 1009}) {
    SCOPED_TRACE(code);
    out.commands = "M";
    EXPECT_FALSE(BuildShapeOutlineTemplate(out, code));
    EXPECT_TRUE(out.commands.empty());
    EXPECT_TRUE(out.xs.empty());
  }
  EXPECT_EQ(ShapePathTemplates().size(), 52u);
}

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
  uint32_t AddScalar12(float) override { return 0; }
  uint32_t AddScalar14(float) override { return 0; }

 private:
  static std::string Number(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
  }
  static std::string Text(const tagAnnoPointF& p) { return Number(p.x) + "," + Number(p.y); }
  uint32_t Note(std::string call) {
    calls.push_back(std::move(call));
    return 0;
  }
};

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
  EXPECT_EQ(sink.calls[1], "C 0,43.74 43.74,0 99.99,0");
}

TEST(ShapePathTemplatePath, AZeroAreaBoxMapsEveryPointOntoOne) {
  RecordingSink sink;
  ASSERT_EQ(AnnoBuildTemplatePath(ShapePathTemplates().at(12), {40, 30, 40, 30}, &sink), 0u);
  const std::vector<std::string> expected = {"M 40,30", "L 40,30", "L 40,30", "L 40,30",
                                             "L 40,30", "Z"};
  EXPECT_EQ(sink.calls, expected);
}

TEST(ShapePathTemplatePath, AMismatchedTemplateRecordsNothing) {
  ShapePathTemplate bad = ShapePathTemplates().at(12);
  bad.xs.pop_back();
  RecordingSink sink;
  EXPECT_EQ(AnnoBuildTemplatePath(bad, {0, 0, 10, 10}, &sink), 1u);
  EXPECT_TRUE(sink.calls.empty());
}

}  // namespace
