// The bundle's object panel changing the selected object: what each operation writes into the
// object, the undo-step event after it, the tool formats that follow, the kinds each refuses, the
// values without a style, and the connector's change of routing.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/anno_bundle_loader.h"
#include "tests/platform/mac/fake_wb_bridge.h"
#include "tests/whiteboard/controller/anno_wb_controller_test_support.h"
#include "wbsdk/src/data/wb_obj_line.h"
#include "whiteboard/objs/dc_obj_kinds.h"
#include "whiteboard/objs/dc_obj_line.h"

namespace wb_controller_test {
namespace {

using wb_bridge_test::FakeWBBridge;
using wbsdk::data::WBLineStyle;

// Kinds the fakes are built with. None of them is 0, which leaves 0 free to mean any kind in
// Operation::kind below.
constexpr uint32_t kShape = 1, kLine = 2, kText = 3, kScribble = 6, kNote = 7;
// The change group that a tool format post carries. A single operation may use two of them:
// SetSelectionShapeFill posts kGroupFillColour and kGroupFill for each shape tool.
constexpr uint32_t kGroupColours = 1, kGroupFill = 4, kGroupWidth = 5, kGroupLineColour = 6,
                   kGroupFillColour = 7;

using FakeShape = FakeFormatDrawable<CDCObjText>;
using FakeScribble = FakeFormatDrawable<CDCObjScribble>;

// A sticky note that keeps the note colour it is given.
class FakeNote final : public FakeFormatDrawable<CDCObjNote> {
 public:
  FakeNote() : FakeFormatDrawable<CDCObjNote>(kNote) {}
  // Keeps the argument as it came, so a test can tell the value given to the note (0x00AABBCC)
  // from the byte-swapped one in the tool format (0x00CCBBAA).
  uint32_t SetNoteColor(uint32_t argb) override {
    note_colours.push_back(argb);
    return 0;
  }
  std::vector<uint32_t> note_colours;
};

// A connector that journals the routing calls and keeps its points and line type itself.
class FakeLine final : public FakeFormatDrawable<CDCObjLine> {
 public:
  // The data object may be left null. Such a connector can still be selected and formatted, but
  // its start and end styles have nowhere to go, which the tests of the line ends rely on.
  explicit FakeLine(std::shared_ptr<wbsdk::data::IWBObj> data = nullptr)
      : FakeFormatDrawable<CDCObjLine>(kLine, std::move(data)) {}

  uint32_t GetLineType() const override { return line_type; }
  // Journals the stored routing type, which is not the panel's value: panel value 0 arrives here
  // as 1 (straight) and panel value 1 as 3 (curve).
  uint32_t SetLineType(uint32_t type) override {
    journal.push_back("SetLineType(" + std::to_string(type) + ")");
    line_type = type;
    return 0;
  }
  // Leaves out untouched when there are no points, so a caller has to go by the result. Reads are
  // not journalled; the journal holds changes and refreshes.
  uint32_t GetPoints(std::vector<tagAnnoPointF>& out) const override {
    if (points.empty()) return 1;  // as the data model answers for a line without points
    out = points;
    return 0;
  }
  // The journal entry tells points that were written back unchanged from points that were never
  // written.
  uint32_t SetPoints(const std::vector<tagAnnoPointF>& written) override {
    journal.push_back("SetPoints");
    points = written;
    return 0;
  }
  uint32_t RefreshGeometry() override {
    journal.push_back("RefreshGeometry");
    return 0;
  }
  // The flag becomes part of the journal text, so comparing the journal checks the argument as
  // well as the order of the calls.
  uint32_t Reroute(bool reload_transform) override {
    journal.push_back(reload_transform ? "Reroute(reload)" : "Reroute(no reload)");
    return 0;
  }
  uint32_t UpdateAttachments() override {
    journal.push_back("UpdateAttachments");
    return 0;
  }
  // Either this flag or transform_pending, on its own, is enough for the controller to leave the
  // routing as it is.
  bool IsInLocalPointsMode() const override { return local_points_mode; }
  bool IsTransformPending() const override { return transform_pending; }

  uint32_t line_type = 1;
  std::vector<tagAnnoPointF> points;
  bool local_points_mode = false;
  bool transform_pending = false;
  // Calls in the order they were made. The tests compare it whole where the order matters and
  // expect it empty where the routing must not be touched.
  std::vector<std::string> journal;
};

using Points = std::vector<std::pair<float, float>>;
// Turns points into pairs, which compare with == and which gtest can print on a failure. The
// comparison is exact, which is fine here because the coordinates are small whole numbers that are
// copied and not computed.
Points PairsOf(const std::vector<tagAnnoPointF>& points) {
  Points pairs;
  for (const tagAnnoPointF& p : points) pairs.emplace_back(p.x, p.y);
  return pairs;
}

class AnnoWBControllerSelectionTest : public wb_controller_test::ControllerOnFakeBridgeTest {
 protected:

  // The object becomes the selection, as the panel opens for it.
  template <typename Drawable>
  std::shared_ptr<Drawable> Select(std::shared_ptr<Drawable> obj) {
    const float offset[2] = {0, 0};
    EXPECT_EQ(controller_.ReportSelection(obj, offset, 1.0f), 0u);
    EXPECT_EQ(controller_.SelectedObject(), obj);
    observer_.events.clear();
    return obj;
  }
  std::shared_ptr<FakeScribble> SelectScribble(uint32_t width, uint32_t rgba) {
    auto scribble = std::make_shared<FakeScribble>(kScribble);
    // Slot 0 of the style is the width and slot 1 the colour as RGBA with alpha in the low byte.
    // The field is set directly and not through a setter, so the write counter still stands at 0
    // when the operation runs.
    scribble->style = {width, rgba, 0, 0, 0, 0};
    return Select(scribble);
  }
  std::shared_ptr<FakeShape> SelectShape(uint32_t stroke_rgba, uint32_t fill_rgba) {
    auto shape = std::make_shared<FakeShape>(kShape);
    // The outline lives in the style and the fill in a field of its own, so a test can check that
    // changing one leaves the other alone.
    shape->style = {2, stroke_rgba, 0, 0, 0, 0};
    shape->fill = fill_rgba;
    return Select(shape);
  }
  // Type and points are set on the fields, past the journalling setters, so the journal starts
  // empty.
  std::shared_ptr<FakeLine> SelectLine(uint32_t line_type, std::vector<tagAnnoPointF> points) {
    auto line = std::make_shared<FakeLine>();
    line->line_type = line_type;
    line->points = std::move(points);
    return Select(line);
  }

  std::vector<uint32_t> EventCodes() const {
    std::vector<uint32_t> codes;
    for (const auto& e : observer_.events) codes.push_back(e.code);
    return codes;
  }
  // Event 0 came first and named the controller's selected-object field.
  void ExpectSelectionEventFirst() const {
    // Guards the access to events[0] below. A failed ASSERT leaves this helper but not the calling
    // test, which goes on with its next check.
    ASSERT_FALSE(observer_.events.empty());
    EXPECT_EQ(observer_.events[0].code, 0u);
    // The event carries the address of the controller's pointer field, not of the object. This
    // works because SelectedObject() returns a reference to the field; a returned copy would have
    // no address to compare.
    EXPECT_EQ(observer_.events[0].event.b, AnnoWBBridgeWord(&controller_.SelectedObject()));
  }
  // The tool types of the event-4 posts, in order.
  std::vector<uint32_t> PostedTypes() const {
    // Order and duplicates are kept, so comparing this list also catches a tool that was posted
    // twice or out of turn.
    std::vector<uint32_t> types;
    for (const auto& post : observer_.tool_formats) types.push_back(post.tool_type);
    return types;
  }
  // Every post is of the group and passes the check.
  void ExpectPosts(uint32_t group, const std::function<void(const tagAnnoToolFormat&)>& check) {
    // With no posts the loop checks nothing and passes. Callers therefore compare PostedTypes()
    // with the expected list first.
    for (const auto& post : observer_.tool_formats) {
      EXPECT_EQ(post.change.group, group) << post.tool_type;
      check(post.change.format);
    }
  }

};

// ---- Scribbles -----------------------------------------------------------------------------------

TEST_F(AnnoWBControllerSelectionTest, PenSizeCountsFromThePenOrTheHighlighterWidth) {
  struct Case {
    uint32_t alpha;
    uint32_t level;
    uint32_t width;
  };
  // Opaque strokes are pens (base 2), translucent ones highlighters (base 8).
  const Case cases[] = {{0x61, 2, 16}, {0x61, 0, 4}, {0xFF, 0, 1}, {0xFF, 1, 2}, {0xFF, 2, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "alpha " << c.alpha << " level " << c.level);
    observer_.tool_formats.clear();
    // The starting width 9 is none of the expected widths, so a missing write cannot pass by
    // chance.
    auto scribble = SelectScribble(9, 0x11223300 | c.alpha);
    EXPECT_EQ(controller_.SetSelectionPenSize(c.level), 0u);
    EXPECT_EQ(scribble->style, (WBLineStyle{c.width, 0x11223300 | c.alpha, 0, 0, 0, 0}));
    ExpectSelectionEventFirst();
    // Tool types 1 and 2 both get the new width, whether the stroke was opaque or translucent.
    EXPECT_EQ(PostedTypes(), (std::vector<uint32_t>{1, 2}));
    ExpectPosts(kGroupWidth, [&](const tagAnnoToolFormat& f) {
      EXPECT_EQ(f.line.color_line.width, c.width);
    });
  }
}

TEST_F(AnnoWBControllerSelectionTest, PenColourKeepsTheStrokesAlpha) {
  auto scribble = SelectScribble(4, 0x11223361);
  EXPECT_EQ(controller_.SetSelectionPenColor(0x00AABBCC), 0u);
  // The panel's 0x00RRGGBB moves up one byte and the old alpha fills the low one: 0x00AABBCC and
  // 0x61 give 0xAABBCC61.
  EXPECT_EQ(scribble->style[1], 0xAABBCC61u);
  ExpectSelectionEventFirst();
  EXPECT_EQ(PostedTypes(), (std::vector<uint32_t>{1, 2}));
  ExpectPosts(kGroupColours, [](const tagAnnoToolFormat& f) {
    // Tool formats hold the colour with red in the low byte, so 0x00AABBCC is posted as
    // 0x00CCBBAA. The alpha of the stroke is not part of it.
    EXPECT_EQ(f.line.color_line.color, 0x00CCBBAAu);
    EXPECT_EQ(f.fill.color_fill.color, 0x00CCBBAAu);
  });
}

// ---- Shapes --------------------------------------------------------------------------------------

TEST_F(AnnoWBControllerSelectionTest, ShapeColourReplacesOutlineAndFillKeepingEachAlpha) {
  // The two alphas differ (0x80 and 0x7F), so swapping them or using one for both would show.
  auto shape = SelectShape(0x11223380, 0x4455667F);
  EXPECT_EQ(controller_.SetSelectionShapeColor(0x00AABBCC), 0u);
  EXPECT_EQ(shape->style[1], 0xAABBCC80u);
  EXPECT_EQ(shape->fill, 0xAABBCC7Fu);
  ExpectSelectionEventFirst();
  EXPECT_EQ(PostedTypes(), controller_.ShapeToolTypes());
  // The check above compares with the controller's own list and would still hold if that list lost
  // an entry; the fixed count catches this.
  EXPECT_EQ(observer_.tool_formats.size(), 51u);
  ExpectPosts(kGroupColours, [](const tagAnnoToolFormat& f) {
    EXPECT_EQ(f.line.color_line.color, 0x00CCBBAAu);
    EXPECT_EQ(f.fill.color_fill.color, 0x00CCBBAAu);
  });
}

TEST_F(AnnoWBControllerSelectionTest, ShapeLineColourIsOpaqueAndZeroIsNoOutline) {
  struct Case {
    uint32_t colour;
    uint32_t stroke;
    uint32_t posted;
  };
  // Colour 0 clears the whole stroke value, alpha included, and does not give opaque black
  // (0x000000FF). Any other colour gets alpha 0xFF, so the outline's former 0x80 is not kept,
  // unlike in SetSelectionShapeColor.
  for (const Case& c : {Case{0, 0, 0}, Case{0x00AABBCC, 0xAABBCCFF, 0x00CCBBAA}}) {
    SCOPED_TRACE(c.colour);
    observer_.tool_formats.clear();
    auto shape = SelectShape(0x11223380, 0x4455667F);
    EXPECT_EQ(controller_.SetSelectionShapeLineColor(c.colour), 0u);
    EXPECT_EQ(shape->style[1], c.stroke);
    EXPECT_EQ(shape->fill, 0x4455667Fu);
    ExpectSelectionEventFirst();
    EXPECT_EQ(PostedTypes(), controller_.ShapeToolTypes());
    ExpectPosts(kGroupLineColour, [&](const tagAnnoToolFormat& f) {
      EXPECT_EQ(f.line.color_line.color, c.posted);
    });
  }
}

TEST_F(AnnoWBControllerSelectionTest, FillLevelSetsTheFillAlphaOnly) {
  struct Case {
    uint32_t level;
    uint32_t alpha;
    uint32_t fill_kind;
  };
  // Levels 0, 1 and 2 stand for alpha 0, 127 and 255. A level above 2 counts as full, as 7 shows
  // here, whereas pen and line widths refuse a level they do not know. The posted fill kind is 0
  // for a fully transparent fill and 1 otherwise.
  for (const Case& c : {Case{0, 0, 0}, Case{1, 127, 1}, Case{2, 255, 1}, Case{7, 255, 1}}) {
    SCOPED_TRACE(c.level);
    observer_.tool_formats.clear();
    // The starting alpha 0x10 matches none of the expected ones, so each case has to write.
    auto shape = SelectShape(0x11223380, 0x44556610);
    EXPECT_EQ(controller_.SetSelectionFillLevel(c.level), 0u);
    EXPECT_EQ(shape->fill, 0x44556600u | c.alpha);
    ExpectSelectionEventFirst();
    EXPECT_EQ(PostedTypes(), controller_.ShapeToolTypes());
    ExpectPosts(kGroupFill, [&](const tagAnnoToolFormat& f) {
      // Tool formats hold alpha as a fraction from 0 to 1: 127 becomes 127 / 255, about 0.498.
      EXPECT_FLOAT_EQ(f.fill.color_fill.alpha, static_cast<float>(c.alpha / 255.0));
      EXPECT_EQ(f.fill.kind, c.fill_kind);
    });
  }
}

TEST_F(AnnoWBControllerSelectionTest, ShapeFillPostsFillColourThenTransparencyPerType) {
  auto shape = SelectShape(0x11223380, 0x4455667F);
  EXPECT_EQ(controller_.SetSelectionShapeFill(0x00AABBCC, 0x40), 0u);
  EXPECT_EQ(shape->fill, 0xAABBCC40u);
  ExpectSelectionEventFirst();
  const auto& types = controller_.ShapeToolTypes();
  // Two posts are made for each type, one right after the other. The ASSERT protects the indexing
  // in the loop, which reads up to 2 * types.size() - 1.
  ASSERT_EQ(observer_.tool_formats.size(), 2 * types.size());
  for (size_t i = 0; i < types.size(); ++i) {
    // Colour comes first at the even index and transparency second: the posts for types[1] are
    // numbers 2 and 3.
    const auto& colour = observer_.tool_formats[2 * i];
    const auto& fill = observer_.tool_formats[2 * i + 1];
    EXPECT_EQ(colour.tool_type, types[i]);
    EXPECT_EQ(fill.tool_type, types[i]);
    EXPECT_EQ(fill.change.group, kGroupFill);
    EXPECT_FLOAT_EQ(fill.change.format.fill.color_fill.alpha, static_cast<float>(0x40 / 255.0));
    EXPECT_EQ(colour.change.group, kGroupFillColour);
    EXPECT_EQ(colour.change.format.fill.color_fill.color, 0x00CCBBAAu);
  }
}

TEST_F(AnnoWBControllerSelectionTest, ShapeFillAboveFullAlphaChangesNothing) {
  auto shape = SelectShape(0x11223380, 0x4455667F);
  // 256 is the first value that does not fit the alpha byte; its bit would fall into the blue part
  // of the RGBA value. The call is refused before the colour is applied too.
  EXPECT_EQ(controller_.SetSelectionShapeFill(0x00AABBCC, 256), 1u);
  EXPECT_EQ(shape->fill, 0x4455667Fu);
  // The counter shows that nothing was written at all, which an unchanged fill alone would not
  // prove.
  EXPECT_EQ(shape->writes, 0);
  EXPECT_TRUE(observer_.events.empty());
}

// ---- Lines ---------------------------------------------------------------------------------------

TEST_F(AnnoWBControllerSelectionTest, LineWidthLevelsGoToTheLineTools) {
  for (const auto& [level, level_width] : {std::pair{0u, 2u}, std::pair{1u, 4u}}) {
    SCOPED_TRACE(level);
    // The lambda below captures this copy because a structured binding cannot be captured before
    // C++20.
    const uint32_t width = level_width;
    observer_.tool_formats.clear();
    auto line = SelectLine(1, {{0, 0}, {10, 10}});
    // Set after the selection was reported. The expected colour and dash below therefore show that
    // the style is read from the object when the operation runs, not remembered from the time of
    // selecting.
    line->style = {9, 0x112233FF, 1, 0, 0, 0};
    EXPECT_EQ(controller_.SetSelectionLineWidth(level), 0u);
    EXPECT_EQ(line->style, (WBLineStyle{width, 0x112233FF, 1, 0, 0, 0}));
    ExpectSelectionEventFirst();
    EXPECT_EQ(PostedTypes(), (std::vector<uint32_t>{11, 12, 20, 42}));
    ExpectPosts(kGroupWidth, [&](const tagAnnoToolFormat& f) {
      EXPECT_EQ(f.line.color_line.width, width);
    });
  }
}

TEST_F(AnnoWBControllerSelectionTest, LineColourAndDashKeepTheRestOfTheStyle) {
  auto line = SelectLine(1, {{0, 0}, {10, 10}});
  // The trailing slots hold different values (2, 3, 4), so a slot that is lost or moved shows in
  // the comparison.
  line->style = {4, 0x11223380, 0, 2, 3, 4};
  EXPECT_EQ(controller_.SetSelectionLineColor(0x00AABBCC), 0u);
  EXPECT_EQ(line->style, (WBLineStyle{4, 0xAABBCC80, 0, 2, 3, 4}));
  EXPECT_EQ(PostedTypes(), (std::vector<uint32_t>{11, 12, 20, 42}));
  ExpectPosts(kGroupColours, [](const tagAnnoToolFormat& f) {
    EXPECT_EQ(f.line.color_line.color, 0x00CCBBAAu);
  });
  // Slot 2 is the dash, and of these values 1 alone turns it on. The steps share one line, so the
  // order matters: 1 sets the dash, and 3 then has to clear it again.
  for (const auto& [value, dash] : {std::pair{1u, 1u}, std::pair{3u, 0u}, std::pair{0u, 0u}}) {
    observer_.events.clear();
    observer_.tool_formats.clear();
    EXPECT_EQ(controller_.SetSelectionLineDash(value), 0u);
    EXPECT_EQ(line->style, (WBLineStyle{4, 0xAABBCC80, dash, 2, 3, 4})) << value;
    // The dash closes an undo step like the other changes but is not carried over to the line
    // tools, so no format follows.
    EXPECT_EQ(EventCodes(), (std::vector<uint32_t>{0}));
    EXPECT_TRUE(observer_.tool_formats.empty());
  }
}

TEST_F(AnnoWBControllerSelectionTest, LineEndsWriteTheDataLinesEndStyles) {
  // A real data line sits behind the fake, because the end styles are stored in its attributes 32
  // and 33 and not in the drawable's style.
  auto data = std::make_shared<wbsdk::data::CWBObjLine>();
  auto line = Select(std::make_shared<FakeLine>(data));
  EXPECT_EQ(controller_.SetSelectionLineStart(1), 0u);
  EXPECT_EQ(controller_.SetSelectionLineEnd(0), 0u);
  uint32_t start = 0, end = 0;
  EXPECT_EQ(data->GetAttr32(start), 0u);
  EXPECT_EQ(data->GetAttr33(end), 0u);
  // Panel value 1 is stored as 3 and panel value 0 as 1. The two are set to different values so
  // that a mix-up of start and end would show.
  EXPECT_EQ(start, 3u);  // an arrow head
  EXPECT_EQ(end, 1u);    // plain
  EXPECT_EQ(EventCodes(), (std::vector<uint32_t>{0, 0}));
  EXPECT_TRUE(observer_.tool_formats.empty());
}

TEST_F(AnnoWBControllerSelectionTest, LineEndsWithoutADataLineStillCloseTheStep) {
  SelectLine(1, {{0, 0}, {10, 10}});
  EXPECT_EQ(controller_.SetSelectionLineStart(1), 1u);
  EXPECT_EQ(controller_.SetSelectionLineEnd(0), 1u);
  // The drawable is accepted as a connector, so both calls raise the event although they report 1.
  // A selection of the wrong kind, by contrast, is refused with no event.
  EXPECT_EQ(EventCodes(), (std::vector<uint32_t>{0, 0}));
}

// ---- Sticky notes and any kind -------------------------------------------------------------------

TEST_F(AnnoWBControllerSelectionTest, NoteColourGoesUnchangedToTheNoteAndToTheNoteTool) {
  auto note = Select(std::make_shared<FakeNote>());
  EXPECT_EQ(controller_.SetSelectionNoteColor(0x00AABBCC), 0u);
  // Comparing the whole list also shows that the note was coloured exactly once.
  EXPECT_EQ(note->note_colours, (std::vector<uint32_t>{0x00AABBCC}));
  ExpectSelectionEventFirst();
  EXPECT_EQ(PostedTypes(), (std::vector<uint32_t>{40}));
  ExpectPosts(kGroupColours, [](const tagAnnoToolFormat& f) {
    EXPECT_EQ(f.line.color_line.color, 0x00CCBBAAu);
  });
}

TEST_F(AnnoWBControllerSelectionTest, SelectionColourTakesAnyKindAndPostsNoTool) {
  auto text = Select(std::make_shared<FakeShape>(kText));
  EXPECT_EQ(controller_.SetSelectionColor(0x00AABBCC), 0u);
  // The colour reaches the object as the panel gave it, neither shifted nor joined with an alpha
  // as in the pen and shape operations.
  EXPECT_EQ(text->colour, 0x00AABBCCu);
  ExpectSelectionEventFirst();
  EXPECT_EQ(EventCodes(), (std::vector<uint32_t>{0}));
}

// ---- Refusals ------------------------------------------------------------------------------------

// Every format operation of one kind, called on the selection.
struct Operation {
  const char* name;
  uint32_t kind;  // 0: any kind
  std::function<uint32_t(CAnnoWBController&)> call;
};
// An operation without a row here is covered by neither refusal test, so a new one needs its
// entry, with the kind it is bound to and an argument that is in range.
const std::vector<Operation>& Operations() {
  static const std::vector<Operation> operations = {
      {"Color", 0, [](auto& c) { return c.SetSelectionColor(0x123456); }},
      {"PenSize", kScribble, [](auto& c) { return c.SetSelectionPenSize(1); }},
      {"PenColor", kScribble, [](auto& c) { return c.SetSelectionPenColor(0x123456); }},
      {"FillLevel", kShape, [](auto& c) { return c.SetSelectionFillLevel(1); }},
      {"ShapeColor", kShape, [](auto& c) { return c.SetSelectionShapeColor(0x123456); }},
      {"ShapeLineColor", kShape, [](auto& c) { return c.SetSelectionShapeLineColor(0x123456); }},
      {"ShapeFill", kShape, [](auto& c) { return c.SetSelectionShapeFill(0x123456, 9); }},
      {"LineWidth", kLine, [](auto& c) { return c.SetSelectionLineWidth(1); }},
      {"LineColor", kLine, [](auto& c) { return c.SetSelectionLineColor(0x123456); }},
      {"LineDash", kLine, [](auto& c) { return c.SetSelectionLineDash(1); }},
      {"LineStart", kLine, [](auto& c) { return c.SetSelectionLineStart(1); }},
      {"LineEnd", kLine, [](auto& c) { return c.SetSelectionLineEnd(1); }},
      {"LineType", kLine, [](auto& c) { return c.SetSelectionLineType(1); }},
      {"NoteColor", kNote, [](auto& c) { return c.SetSelectionNoteColor(0x123456); }},
  };
  return operations;
}

TEST_F(AnnoWBControllerSelectionTest, WithoutSelectionEveryOperationRefuses) {
  for (const Operation& op : Operations()) {
    EXPECT_EQ(op.call(controller_), 1u) << op.name;
  }
  EXPECT_TRUE(observer_.events.empty());
}

TEST_F(AnnoWBControllerSelectionTest, AnObjectOfAnotherKindIsLeftAlone) {
  // A free text is none of the kinds the kind-bound operations take.
  auto text = Select(std::make_shared<FakeShape>(kText));
  text->style = {4, 0x11223380, 0, 0, 0, 0};
  for (const Operation& op : Operations()) {
    // SetSelectionColor takes a text as well, so it would rightly change the object and spoil the
    // checks after the loop.
    if (op.kind == 0) continue;
    EXPECT_EQ(op.call(controller_), 1u) << op.name;
  }
  EXPECT_EQ(text->writes, 0);
  EXPECT_TRUE(observer_.events.empty());
}

TEST_F(AnnoWBControllerSelectionTest, TheLineOperationsNeedAConnectorDrawable) {
  // Of kind 2 but not a connector drawable: the ends and the routing cannot be reached.
  auto not_a_connector = std::make_shared<FakeShape>(kLine);
  const float offset[2] = {0, 0};
  // Called directly and not through Select(), which expects a result of 0. No events are cleared
  // either, so the last check also covers this call.
  controller_.ReportSelection(not_a_connector, offset, 1.0f);  // no line panel for it
  ASSERT_EQ(controller_.SelectedObject(), not_a_connector);
  EXPECT_EQ(controller_.SetSelectionLineStart(1), 1u);
  EXPECT_EQ(controller_.SetSelectionLineEnd(1), 1u);
  EXPECT_EQ(controller_.SetSelectionLineType(1), 1u);
  EXPECT_TRUE(observer_.events.empty());
}

// A level or value with no width or end style would write 0 into the shared document (an
// invisible stroke, an end no client draws); it is refused instead.
TEST_F(AnnoWBControllerSelectionTest, LevelsWithoutAWidthOrEndStyleAreRefused) {
  auto scribble = SelectScribble(4, 0x112233FF);
  // Pen levels end at 2, so 3 is the first one refused.
  EXPECT_EQ(controller_.SetSelectionPenSize(3), 1u);
  EXPECT_EQ(scribble->writes, 0);

  auto data = std::make_shared<wbsdk::data::CWBObjLine>();
  // Both ends start with valid styles other than 0, so a stray write of 0 would be seen at the end
  // of the test.
  data->SetAttr32(1);
  data->SetAttr33(3);
  auto line = Select(std::make_shared<FakeLine>(data));
  line->style = {4, 0x112233FF, 0, 0, 0, 0};
  // Lines have widths for levels 0 and 1 only, so level 2, which is valid for a pen, is refused
  // here.
  EXPECT_EQ(controller_.SetSelectionLineWidth(2), 1u);
  EXPECT_EQ(controller_.SetSelectionLineStart(2), 1u);
  EXPECT_EQ(controller_.SetSelectionLineEnd(7), 1u);
  EXPECT_EQ(line->writes, 0);
  uint32_t start = 0, end = 0;
  data->GetAttr32(start);
  data->GetAttr33(end);
  EXPECT_EQ(start, 1u);
  EXPECT_EQ(end, 3u);
  EXPECT_TRUE(observer_.events.empty());
}

TEST_F(AnnoWBControllerSelectionTest, WithoutObserverTheChangeIsMadeAndCountsOne) {
  // The observer goes before the selection is made, so neither the selection nor the changes have
  // anyone to tell. The object must still be changed.
  controller_.ClearObserver();
  auto scribble = SelectScribble(4, 0x112233FF);
  EXPECT_EQ(controller_.SetSelectionPenSize(2), 1u);
  EXPECT_EQ(scribble->style[0], 4u);
  // The stroke was already 4 wide, and level 2 of an opaque stroke is 4 again, so this count is
  // what proves the write.
  EXPECT_EQ(scribble->writes, 1);
  auto shape = SelectShape(0x11223380, 0x4455667F);
  // The missing observer adds 1 for the whole operation, not 1 for each of the many shape tools.
  EXPECT_EQ(controller_.SetSelectionShapeColor(0x00AABBCC), 1u);
  EXPECT_EQ(shape->fill, 0xAABBCC7Fu);
  EXPECT_TRUE(observer_.events.empty());
}

TEST_F(AnnoWBControllerSelectionTest, TheObserversFailuresAreInTheResult) {
  SelectScribble(4, 0x112233FF);
  // Set after the selection, because Select() expects ReportSelection to return 0. The event's 2
  // then comes back as the result of the operation.
  observer_.event_result = 2;
  EXPECT_EQ(controller_.SetSelectionPenSize(1), 2u);
}

// ---- The connector's routing ---------------------------------------------------------------------

TEST_F(AnnoWBControllerSelectionTest, AStraightLineBecomesAFourPointCurve) {
  auto line = SelectLine(1, {{1, 2}, {9, 8}});
  EXPECT_EQ(controller_.SetSelectionLineType(1), 0u);
  // The order is part of the contract: the new type and its geometry come first, then the fitted
  // points, then the rerouting, and the attachments last, once the line has its new course.
  EXPECT_EQ(line->journal, (std::vector<std::string>{"SetLineType(3)", "RefreshGeometry",
                                                     "SetPoints", "Reroute(no reload)",
                                                     "UpdateAttachments"}));
  // Start and end stay where they were: the old last point moves from slot 1 to slot 3, and the
  // two slots between are filled with {0, 0}.
  EXPECT_EQ(PairsOf(line->points), (Points{{1, 2}, {0, 0}, {0, 0}, {9, 8}}));
  EXPECT_EQ(EventCodes(), (std::vector<uint32_t>{0}));
  ExpectSelectionEventFirst();
}

TEST_F(AnnoWBControllerSelectionTest, PointsAreFittedToTheNewRouting) {
  const std::vector<tagAnnoPointF> six = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}};
  struct Case {
    const char* name;
    // The stored type: 1 is straight, 2 an elbow and 3 a curve. The value below is the panel's,
    // where 0 asks for straight and 1 for a curve.
    uint32_t from_type;
    uint32_t value;
    std::vector<tagAnnoPointF> points;
    std::vector<tagAnnoPointF> fitted;
  };
  // A straight line keeps the first and last point. A curve has four: from a longer list the first
  // two and last two stay, so six points give 0, 1, 4, 5. From three points the last one moves to
  // slot 3 and slot 2 becomes {0, 0}. A list that already has the right length is unchanged.
  const Case cases[] = {
      {"six-point curve to straight", 3, 0, six, {{0, 0}, {5, 5}}},
      {"six-point elbow to curve", 2, 1, six, {{0, 0}, {1, 1}, {4, 4}, {5, 5}}},
      {"three-point elbow to curve", 2, 1, {{0, 0}, {1, 1}, {2, 2}},
       {{0, 0}, {1, 1}, {0, 0}, {2, 2}}},
      {"four-point elbow to curve", 2, 1, {{0, 0}, {1, 1}, {2, 2}, {3, 3}},
       {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
      {"two-point curve to straight", 3, 0, {{0, 0}, {5, 5}}, {{0, 0}, {5, 5}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto line = SelectLine(c.from_type, c.points);
    EXPECT_EQ(controller_.SetSelectionLineType(c.value), 0u);
    EXPECT_EQ(PairsOf(line->points), PairsOf(c.fitted));
    EXPECT_EQ(line->journal.front(), c.value == 0 ? "SetLineType(1)" : "SetLineType(3)");
    EXPECT_EQ(line->journal.back(), "UpdateAttachments");
  }
}

// A line without points has no last point to move: it stays empty and is rerouted as usual.
TEST_F(AnnoWBControllerSelectionTest, ALineWithoutPointsStaysEmpty) {
  auto line = SelectLine(1, {});
  EXPECT_EQ(controller_.SetSelectionLineType(1), 0u);
  EXPECT_TRUE(line->points.empty());
  // The same calls as for a line with points, apart from SetPoints, which is left out because
  // there is nothing to write.
  EXPECT_EQ(line->journal, (std::vector<std::string>{"SetLineType(3)", "RefreshGeometry",
                                                     "Reroute(no reload)", "UpdateAttachments"}));
  EXPECT_EQ(EventCodes(), (std::vector<uint32_t>{0}));
}

TEST_F(AnnoWBControllerSelectionTest, TheSameRoutingOnlyClosesTheStep) {
  // Stored type 3 is what panel value 1 asks for, so nothing is rerouted and even five points are
  // not cut down to a curve's four.
  auto line = SelectLine(3, {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}});
  EXPECT_EQ(controller_.SetSelectionLineType(1), 0u);
  EXPECT_TRUE(line->journal.empty());
  EXPECT_EQ(line->points.size(), 5u);
  EXPECT_EQ(EventCodes(), (std::vector<uint32_t>{0}));
}

TEST_F(AnnoWBControllerSelectionTest, ALineBeingMovedKeepsItsRouting) {
  for (bool pending_transform : {false, true}) {
    SCOPED_TRACE(pending_transform);
    auto line = SelectLine(1, {{0, 0}, {5, 5}});
    // Each pass sets exactly one of the two flags, to show that either alone blocks the change.
    line->local_points_mode = !pending_transform;
    line->transform_pending = pending_transform;
    EXPECT_EQ(controller_.SetSelectionLineType(1), 1u);
    EXPECT_TRUE(line->journal.empty());
    EXPECT_EQ(line->line_type, 1u);
    // The change is refused with 1, yet the undo step is still closed, unlike for an unknown
    // routing value, which raises no event.
    EXPECT_EQ(EventCodes(), (std::vector<uint32_t>{0}));
  }
}

TEST_F(AnnoWBControllerSelectionTest, AnUnknownRoutingChangesNothing) {
  auto line = SelectLine(1, {{0, 0}, {5, 5}});
  // 2 is the stored type of an elbow but not a value this operation takes, so it must not be
  // passed through as a type.
  EXPECT_EQ(controller_.SetSelectionLineType(2), 1u);
  EXPECT_TRUE(line->journal.empty());
  EXPECT_TRUE(observer_.events.empty());
}

}  // namespace
}  // namespace wb_controller_test
