// The controller's tool-format report to the bundle's toolbar and its selection report to the
// object panel: which operations are called, with which values and records.
#include <cstring>
#include <functional>
#include <limits>
#include <optional>

#include "tests/whiteboard/view/dc_view_test_support.h"
#include "wbsdk/src/data/wb_obj_line.h"
#include "wbsdk/src/data/wb_obj_scribble.h"

namespace dc_view_test {
namespace {

using wbsdk::data::IWBObj;

constexpr uint32_t kToolbarPart = static_cast<uint32_t>(AnnoWBBridgePart::kToolbar);
constexpr uint32_t kPanelPart = static_cast<uint32_t>(AnnoWBBridgePart::kObjectPanel);

// A tool of that type holding a format (host units at scale 1).
struct FormattedTool {
  // The scale must be set before the format, because the tool converts the width when it takes it:
  // a host width of 3 at scale 2 is held as 6.
  FormattedTool(uint32_t type, const tagAnnoToolFormat& format, float scale = 1.0f)
      : tool(type, nullptr) {
    tool.SetToolScale(scale);
    tagAnnoRect size{0, 0, 0, 0};
    // The result is checked here, so a format the tool refuses is reported where it was set and
    // not as a puzzling toolbar call later.
    EXPECT_EQ(tool.SetFormat(size, format), 0u);
  }
  CAnnoTool tool;
};

tagAnnoToolFormat LineFormat(uint32_t width, uint32_t color, float alpha) {
  // The order changes here: callers give width, colour and alpha, while the solid line format
  // begins with colour and alpha.
  return AnnoSolidLineToolFormat({color, alpha, width, 0, 0});
}

// The reports go out through the view's own controller to the recording bridge. The bridge keeps
// the calls, and this class copies the record behind a panel call into records_. The two lists are
// emptied separately: Forget() drops the calls, records_.clear() the copies.
class AnnoWBControllerReportsTest : public DCViewTest {
 protected:
  void SetUp() override {
    DCViewTest::SetUp();
    Build();
    ConnectBridge();
    // The first argument of these operations is the address of a rectangle. Marking it makes the
    // bridge keep the four edges in the call's rects, where tests can read them after the call.
    for (uint32_t op : {2u, 3u, 4u, 5u, 8u}) bridge_.MarkRect(kPanelPart, op, 0);
    // Records are read while the call lasts.
    bridge_.on_call = [this](const BridgeCall& call) {
      // A text's panel call has the rectangle alone, so it has no second argument to follow and
      // adds no record.
      if (call.part != kPanelPart || call.args.size() < 2) return;
      const auto* bytes = reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(call.args[1]));
      records_.emplace_back(bytes, bytes + RecordSize(call.op));
    };
  }
  // The sizes are the byte lengths of the records: 16 for a group or several objects, 8 for a
  // scribble, 17 for a shape and 24 for a line. They must follow any change of layout. The 0 for
  // other operations matters: the note's second argument is a colour, and with length 0 it is
  // never read as an address.
  static size_t RecordSize(uint32_t op) {
    switch (op) {
      case 2: return 16;
      case 3: return 8;
      case 4: return 17;
      case 5: return 24;
      default: return 0;
    }
  }
  CAnnoWBController& Controller() { return View().Controller(); }

  // (op, argument) of every toolbar call.
  std::vector<std::pair<uint32_t, uint64_t>> ToolbarCalls() const {
    std::vector<std::pair<uint32_t, uint64_t>> found;
    for (const BridgeCall& call : bridge_.CallsTo(kToolbarPart)) {
      // A call without arguments is listed with 0, which looks the same as a call whose argument
      // is 0.
      found.push_back({call.op, call.args.empty() ? 0 : call.args[0]});
    }
    return found;
  }
  std::vector<BridgeCall> PanelCalls() const { return bridge_.CallsTo(kPanelPart); }

  // The selection reported at scale 1, answered 0 with one panel call of the op: the one record
  // it carried; empty (and a failure) otherwise.
  std::vector<uint8_t> RecordOfSelection(const std::shared_ptr<CDCObj>& selection, uint32_t op) {
    // Both lists must be empty before this call, since exactly one call and one record are
    // expected. A test that uses it twice runs Forget() and records_.clear() in between.
    EXPECT_EQ(Controller().ReportSelection(selection, offset_, 1.0f), 0u);
    const auto calls = PanelCalls();
    if (calls.size() != 1 || records_.size() != 1) {
      // GoogleTest's fatal assertions need a function that returns void, so the failure is added
      // by hand and an empty record is returned.
      ADD_FAILURE() << calls.size() << " panel calls, " << records_.size() << " records";
      return {};
    }
    EXPECT_EQ(calls[0].op, op);
    return records_[0];
  }

  // A drawable of the object (made through the fixture's stand-ins).
  static std::shared_ptr<CDCObj> Drawable(const std::shared_ptr<IWBObj>& obj) {
    return CreateDCObjFromElement(obj);
  }
  // The colour is given as 0xRRGGBBAA, the order of the data object, while the panel receives
  // 0xAARRGGBB.
  std::shared_ptr<IWBObj> Scribble(uint32_t width, uint32_t rgba,
                                   const wbsdk::data::WBObjRect& r = {0, 0, 10, 10}) {
    auto obj = AddObj(wbsdk::data::kWBObjScribble, r);
    // This sets the stroke kind. Without it the object counts as shown from a picture and gets no
    // panel of its own.
    obj->QueryScribble()->SetAttr34(1);
    obj->SetAttr23(width, rgba, 0, 0, 0, 0);
    return obj;
  }
  static uint32_t Word(const std::vector<uint8_t>& record, size_t offset) {
    uint32_t word = 0;
    // Copying the bytes avoids reading a uint32_t through a pointer that may not be aligned. The
    // word has the machine's byte order: 33 22 11 FF gives 0xFF112233 on a little-endian one. The
    // caller makes sure that offset + 4 lies within the record.
    std::memcpy(&word, record.data() + offset, sizeof word);
    return word;
  }

  std::vector<std::vector<uint8_t>> records_;
  // The two offsets differ, so a swap of x and y would show in the rectangle.
  const float offset_[2] = {5, 6};
};

// ---- The tool format -----------------------------------------------------------------------------

TEST_F(AnnoWBControllerReportsTest, EachToolTypeReportsItsPartOfTheFormat) {
  // Colours are 0x00BBGGRR in the format and 0xAARRGGBB on the toolbar.
  const uint32_t kBgr = 0x00332211;
  tagAnnoToolFormat text = AnnoEmptyToolFormat();
  // The font part must be marked as present for its colour and alpha to count; the same holds for
  // the fill of the note below.
  text.font.kind = 1;
  text.font.descriptor.field12 = 0x00302A25;
  text.font.descriptor.field16 = 1.0f;
  tagAnnoToolFormat note = AnnoEmptyToolFormat();
  note.fill.kind = 1;
  note.fill.color_fill.color = 0x0000FFFF;
  note.fill.color_fill.alpha = 0.25f;
  struct Case {
    const char* name;
    uint32_t type;
    tagAnnoToolFormat format;
    std::vector<std::pair<uint32_t, uint64_t>> expected;
  };
  // Operation 0 carries the tool type, 1 a size level, 2 the width and 3 the colour. The level is
  // sent for the pen and the highlighter alone, and text and notes send no width. Types 42 and 93
  // report just their type. Alpha is cut and not rounded: 0.5 × 255 = 127.5 becomes 0x7F, and 0.25
  // × 255 = 63.75 becomes 0x3F.
  const Case cases[] = {
      {"pen wider than 2", 1, LineFormat(3, kBgr, 0.5f), {{0, 1}, {1, 2}, {2, 3}, {3, 0x7F112233}}},
      {"pen of 2", 1, LineFormat(2, kBgr, 1.0f), {{0, 1}, {1, 1}, {2, 2}, {3, 0xFF112233}}},
      {"highlighter of 4", 2, LineFormat(4, kBgr, 1.0f), {{0, 2}, {1, 0}, {2, 4}, {3, 0xFF112233}}},
      {"line", 11, LineFormat(5, kBgr, 1.0f), {{0, 11}, {2, 5}, {3, 0xFF112233}}},
      {"shape", 47, LineFormat(6, kBgr, 0.0f), {{0, 47}, {2, 6}, {3, 0x00112233}}},
      {"last shape", 92, LineFormat(1, kBgr, 1.0f), {{0, 92}, {2, 1}, {3, 0xFF112233}}},
      {"rich text", 5, text, {{0, 5}, {3, 0xFF252A30}}},
      {"sticky note", 40, note, {{0, 40}, {3, 0x3FFFFF00}}},
      {"type 42", 42, LineFormat(3, kBgr, 1.0f), {{0, 42}}},
      {"type 93", 93, LineFormat(3, kBgr, 1.0f), {{0, 93}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FormattedTool tool(c.type, c.format);
    Forget();
    EXPECT_EQ(Controller().ReportToolFormat(&tool.tool), 0u);
    EXPECT_EQ(ToolbarCalls(), c.expected);
    // The type is remembered even when the toolbar got nothing but operation 0, as for types 42
    // and 93.
    EXPECT_EQ(Controller().CurrentToolType(), c.type);
  }
}

TEST_F(AnnoWBControllerReportsTest, TheWhiteboardReportsTheFormatAsTheToolHoldsIt) {
  // At tool scale 2 the tool holds width 6 for the host's 3.
  FormattedTool pen(1, LineFormat(3, 0x00332211, 1.0f), 2.0f);
  Controller().ReportToolFormat(&pen.tool);
  // For a pen the third call is the width, after the type and the size level.
  EXPECT_EQ(ToolbarCalls()[2], (std::pair<uint32_t, uint64_t>{2, 6}));

  // Outside the whiteboard the tool scale is taken out again: 6 / 2 gives the host's 3.
  settings_.mode = 1;
  Forget();
  Controller().ReportToolFormat(&pen.tool);
  EXPECT_EQ(ToolbarCalls()[2], (std::pair<uint32_t, uint64_t>{2, 3}));
}

TEST_F(AnnoWBControllerReportsTest, ToolbarResultsAreOredAndAMissingToolOrToolbarAnswered) {
  FormattedTool line(11, LineFormat(5, 0, 1.0f));
  // The two answers have different bits, so 4 | 8 = 12 shows that the results are combined and
  // that a later one does not replace an earlier one.
  bridge_.SetAnswer(AnnoWBBridgePart::kToolbar, 2, 4);
  bridge_.SetAnswer(AnnoWBBridgePart::kToolbar, 3, 8);
  EXPECT_EQ(Controller().ReportToolFormat(&line.tool), 12u);

  Forget();
  // No tool is not an error and answers 0, whereas a missing toolbar answers 1.
  EXPECT_EQ(Controller().ReportToolFormat(nullptr), 0u);
  EXPECT_TRUE(ToolbarCalls().empty());

  bridge_.SetAvailable(AnnoWBBridgePart::kToolbar, false);
  EXPECT_EQ(Controller().ReportToolFormat(&line.tool), 1u);
}

// ---- The selection -------------------------------------------------------------------------------

TEST_F(AnnoWBControllerReportsTest, ASelectionNeedsTheBridgeThePanelAndAnObject) {
  const auto obj = Drawable(Scribble(2, 0x112233FF));
  // Three refusals follow, one for each thing that is needed: an object, the panel and the proxy.
  // The last two use a valid object, so the missing part alone causes the 1.
  EXPECT_EQ(Controller().ReportSelection(nullptr, offset_, 1.0f), 1u);
  bridge_.SetAvailable(AnnoWBBridgePart::kObjectPanel, false);
  EXPECT_EQ(Controller().ReportSelection(obj, offset_, 1.0f), 1u);
  bridge_.SetAvailable(AnnoWBBridgePart::kObjectPanel, true);
  Controller().SetBridgeProxy(nullptr);
  EXPECT_EQ(Controller().ReportSelection(obj, offset_, 1.0f), 1u);
  EXPECT_TRUE(PanelCalls().empty());
  // A refused report must not leave its object behind as the selected one.
  EXPECT_EQ(Controller().SelectedObject(), nullptr);
}

TEST_F(AnnoWBControllerReportsTest, AnObjectShownFromAPictureGetsNoPanel) {
  const auto drawn = Drawable(Scribble(2, 0x112233FF));
  // A drawable that does get a panel is selected first, so the test can tell whether the picture
  // replaces it.
  ASSERT_EQ(Controller().ReportSelection(drawn, offset_, 1.0f), 0u);
  Forget();
  auto picture = AddObj(wbsdk::data::kWBObjScribble, {0, 0, 10, 10});  // no stroke kind

  EXPECT_EQ(Controller().ReportSelection(Drawable(picture), offset_, 1.0f), 0u);

  EXPECT_TRUE(PanelCalls().empty());
  // The picture is answered with 0 but ignored: the earlier selection stays, and the panel is
  // neither moved nor cleared.
  EXPECT_EQ(Controller().SelectedObject(), drawn);
}

TEST_F(AnnoWBControllerReportsTest, ThePanelSitsOverTheObjectInViewCoordinates) {
  const auto obj = Drawable(AddObj(wbsdk::data::kWBObjText, {10, 20, 110, 70}));

  EXPECT_EQ(Controller().ReportSelection(obj, offset_, 2.0f), 0u);

  const auto calls = PanelCalls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].op, 8u);  // a text's panel takes the rectangle alone
  // With no second argument there is no record to check, so the rectangle is the whole message.
  EXPECT_EQ(calls[0].args.size(), 1u);
  ASSERT_EQ(calls[0].rects.size(), 1u);
  // The decorated box: (10, 20)-(110, 70) padded by 3 and grown by the connection points'
  // margin of 32, (-25, -15)-(145, 105); then × 2 + (5, 6).
  EXPECT_EQ(calls[0].rects[0].second, (std::array<float, 4>{-45, -24, 295, 216}));
  EXPECT_EQ(Controller().SelectedObject(), obj);
}

TEST_F(AnnoWBControllerReportsTest, TwoObjectsShowTheMultiSelectionRecord) {
  auto objs = std::make_shared<CDCObjs>();
  objs->Add(Drawable(AddObj(wbsdk::data::kWBObjShape, {0, 0, 10, 10})));
  objs->Add(Drawable(AddObj(wbsdk::data::kWBObjGroup, {30, 40, 50, 60})));

  EXPECT_EQ(Controller().ReportSelection(objs, offset_, 1.0f), 0u);

  const auto calls = PanelCalls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].op, 2u);
  ASSERT_EQ(calls[0].rects.size(), 1u);
  // The members' decorated boxes united: the shape's (0, 0)-(10, 10) padded by 3 and grown by
  // 32 (connection points): (-35, -35)-(45, 45); the group without children adds nothing. Two
  // members grow the union by 30: (-65, -65)-(75, 75); then + (5, 6).
  EXPECT_EQ(calls[0].rects[0].second, (std::array<float, 4>{-60, -59, 80, 81}));
  ASSERT_EQ(records_.size(), 1u);
  // Zero word, colour mixed (the drawables give no common colour yet), no group, all drawn
  // natively, colour 0.
  EXPECT_EQ(records_[0],
            (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0}));
  // With two members the collection itself becomes the selected object, unlike a collection of
  // one.
  EXPECT_EQ(Controller().SelectedObject(), objs);
}

TEST_F(AnnoWBControllerReportsTest, AMultiSelectionWithAMemberFromAPictureSaysSo) {
  auto objs = std::make_shared<CDCObjs>();
  objs->Add(Drawable(Scribble(2, 0x112233FF)));
  objs->Add(Drawable(AddObj(wbsdk::data::kWBObjScribble, {0, 0, 10, 10})));  // no stroke kind

  EXPECT_EQ(Controller().ReportSelection(objs, offset_, 1.0f), 0u);

  ASSERT_EQ(records_.size(), 1u);
  // Byte 10 says that every member is drawn natively, and one picture turns it to 0. The panel is
  // still shown, while a picture selected alone gets none.
  EXPECT_EQ(records_[0][10], 0u);
}

TEST_F(AnnoWBControllerReportsTest, ACollectionOfOneShowsThatObjectsPanel) {
  const auto member = Drawable(Scribble(3, 0x112233FF));
  auto objs = std::make_shared<CDCObjs>();
  objs->Add(member);

  EXPECT_EQ(Controller().ReportSelection(objs, offset_, 1.0f), 0u);

  const auto calls = PanelCalls();
  ASSERT_EQ(calls.size(), 1u);
  // Operation 3 is the scribble's own panel, not operation 2 for several objects.
  EXPECT_EQ(calls[0].op, 3u);
  // The member is stored in place of its collection, so later readers see the same object as after
  // a direct selection.
  EXPECT_EQ(Controller().SelectedObject(), member);
}

TEST_F(AnnoWBControllerReportsTest, AnEmptyCollectionClearsTheSelection) {
  const auto obj = Drawable(Scribble(2, 0x112233FF));
  // There must be a selection to lose; otherwise the null check at the end would pass without any
  // clearing.
  ASSERT_EQ(Controller().ReportSelection(obj, offset_, 1.0f), 0u);
  Forget();

  // An empty collection answers 1 like a failure, but it does change state: the stored selection
  // is dropped while the panel gets no call.
  EXPECT_EQ(Controller().ReportSelection(std::make_shared<CDCObjs>(), offset_, 1.0f), 1u);

  EXPECT_TRUE(PanelCalls().empty());
  EXPECT_EQ(Controller().SelectedObject(), nullptr);
}

TEST_F(AnnoWBControllerReportsTest, AScribblesSizeLevelDependsOnItsOpacity) {
  struct Case {
    uint32_t width;
    uint32_t rgba;
    uint32_t level;
    uint32_t argb;
  };
  // Opaque strokes of width 1, 2 and 3 give levels 0, 1 and 2; translucent ones reach the same
  // levels at 3, 8 and 9. Width 3 is therefore level 2 when opaque and 0 with alpha 0x80. The
  // colour only moves its alpha byte to the front: 0x11223380 becomes 0x80112233.
  const Case cases[] = {
      {1, 0x112233FF, 0, 0xFF112233}, {2, 0x112233FF, 1, 0xFF112233},
      {3, 0x112233FF, 2, 0xFF112233}, {3, 0x11223380, 0, 0x80112233},
      {8, 0x11223380, 1, 0x80112233}, {9, 0x11223380, 2, 0x80112233},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    // The copies pile up across cases, and the size check below expects one.
    records_.clear();
    ASSERT_EQ(Controller().ReportSelection(Drawable(Scribble(c.width, c.rgba)), offset_, 1.0f),
              0u);
    ASSERT_EQ(records_.size(), 1u);
    EXPECT_EQ(Word(records_[0], 0), c.level);
    EXPECT_EQ(Word(records_[0], 4), c.argb);
  }
}

TEST_F(AnnoWBControllerReportsTest, AShapeShowsItsFillOutlineAndWhetherItHoldsText) {
  struct Case {
    uint32_t fill_rgba;
    uint32_t fill_argb;
    uint32_t fill_alpha;
  };
  // A fill colour 0 stays 0, not opaque black.
  for (const Case c : {Case{0, 0, 0}, Case{0x44556680, 0xFF445566, 0x80},
                       Case{0x445566FF, 0xFF445566, 0xFF}}) {
    SCOPED_TRACE(c.fill_rgba);
    records_.clear();
    auto obj = AddObj(wbsdk::data::kWBObjShape, {0, 0, 10, 10});
    obj->SetFillColor(c.fill_rgba);
    obj->SetAttr23(2, 0x778899AA, 0, 0, 0, 0);
    const auto shape = Drawable(obj);

    ASSERT_EQ(Controller().ReportSelection(shape, offset_, 1.0f), 0u);

    ASSERT_EQ(records_.size(), 1u);
    const std::vector<uint8_t>& record = records_[0];
    EXPECT_EQ(Word(record, 0), 3u);
    EXPECT_EQ(Word(record, 4), c.fill_argb);
    // The outline keeps its alpha inside the colour, unlike the fill: 0x778899AA becomes
    // 0xAA778899.
    EXPECT_EQ(Word(record, 8), 0xAA778899u);
    EXPECT_EQ(Word(record, 12), c.fill_alpha);
    EXPECT_EQ(record[16], 1u);  // shape type 1 holds text
  }
  // The calls were not dropped between the cases, so the last one is taken.
  EXPECT_EQ(PanelCalls().back().op, 4u);
}

TEST_F(AnnoWBControllerReportsTest, ALineShowsWidthDashArrowsRoutingAndColour) {
  auto obj = AddObj(wbsdk::data::kWBObjLine, {0, 0, 10, 10});
  auto line = obj->QueryLine();
  ASSERT_NE(line, nullptr);
  line->SetLineType(3);
  line->SetAttr32(3);
  line->SetAttr33(1);
  // Width 3, an opaque colour and dash style 1 are set on the data object, and the checks below
  // find them converted for the panel.
  obj->SetAttr23(3, 0x445566FF, 1, 0, 0, 0);
  const auto drawn = Drawable(obj);
  // A line that is not drawn natively would be answered with 0 and no call. Checking this first
  // separates a badly prepared object from a wrong report.
  ASSERT_TRUE(drawn->IsRenderable());

  const std::vector<uint8_t> record = RecordOfSelection(drawn, 5);
  // The helper returns an empty record on failure, and Word() does not check its bounds, so the
  // length must be fatal here.
  ASSERT_EQ(record.size(), 24u);
  EXPECT_EQ(Word(record, 0), 1u);   // wider than 2
  EXPECT_EQ(Word(record, 4), 1u);   // dash style 1
  EXPECT_EQ(record[8], 1u);         // arrow at the start
  // The arrow flag is one byte and the next word starts at offset 12. The three bytes between them
  // must be zero and not leftover memory.
  EXPECT_EQ(record[9] | record[10] | record[11], 0);
  EXPECT_EQ(Word(record, 12), 0u);  // plain end
  EXPECT_EQ(Word(record, 16), 1u);  // routed
  EXPECT_EQ(Word(record, 20), 0xFF445566u);
}

TEST_F(AnnoWBControllerReportsTest, AGroupShowsTheGroupRecord) {
  const auto group = Drawable(AddObj(wbsdk::data::kWBObjGroup, {0, 0, 10, 10}));
  ASSERT_TRUE(group->IsRenderable());

  // A group uses the same operation and layout as several objects. Byte 9 is the difference: 1 for
  // a group, 0 for a plain collection.
  EXPECT_EQ(RecordOfSelection(group, 2),
            (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 0, 0, 0, 0, 0}));
}

// ---- The cases on small fake drawables -----------------------------------------------------

// A drawable answering the format reads as set; it has no data object.
class FakeDrawable : public CDCObj {
 public:
  // The base gets no data object, so what the report learns about this drawable comes from the
  // overrides below.
  explicit FakeDrawable(uint32_t type) : CDCObj(nullptr), type_(type) {}
  uint32_t GetObjType() const override { return type_; }
  uint32_t Draw(CAnnoLayerDrawSession&) override { return 0; }
  bool IsRenderable() const override { return native; }
  bool IsTextEditable() const override { return text_editable; }
  tagAnnoRect GetDecorationBounds() const override { return box; }
  wbsdk::data::WBLineStyle GetStrokeFormat() const override { return style; }
  uint32_t GetFillColor() const override { return fill; }
  uint32_t GetColor(uint32_t* out) const override {
    // Without a colour the call fails with 1 and leaves the out untouched. The multi-selection
    // test relies on this for its member without colour.
    if (!colour) return 1;
    *out = *colour;
    return 0;
  }

  // Being drawn natively is the default, so a test has to switch it off to reach the picture case.
  bool native = true;
  bool text_editable = false;
  tagAnnoRect box{0, 0, 10, 10};
  wbsdk::data::WBLineStyle style{};
  uint32_t fill = 0;
  std::optional<uint32_t> colour;

 private:
  uint32_t type_;
};

// A sticky note of a data object of the fixture's, its colour as set.
class FakeNote : public CDCObjNote {
 public:
  // A real data object is kept underneath, because the editing state of the text is read from it;
  // the colour and the native drawing are set by hand.
  explicit FakeNote(std::shared_ptr<IWBObj> obj) : CDCObjNote(std::move(obj)) {}
  uint32_t GetNoteColor() const override { return note_colour; }
  bool IsRenderable() const override { return true; }
  uint32_t note_colour = 0;
};

// A shape of a data object of the fixture's, drawn natively whatever its attributes.
class NativeShape : public CDCObjShape {
 public:
  // The real shape class is used for its text, and the override keeps it from being passed over as
  // a picture.
  explicit NativeShape(std::shared_ptr<IWBObj> obj) : CDCObjShape(std::move(obj)) {}
  bool IsRenderable() const override { return true; }
};

std::shared_ptr<FakeDrawable> FakeShape(uint32_t fill, uint32_t line_rgba, bool text_editable) {
  auto shape = std::make_shared<FakeDrawable>(wbsdk::data::kWBObjShape);
  shape->fill = fill;
  // The outline width is fixed at 2. Both colours are given as 0xRRGGBBAA, as in the data objects.
  shape->style = {2, line_rgba, 0, 0, 0, 0};
  shape->text_editable = text_editable;
  return shape;
}

TEST_F(AnnoWBControllerReportsTest, ThePanelRectangleIsTheEditRectScaledAndMoved) {
  auto shape = FakeShape(0, 0, false);
  // The box is used as the drawable reports it, with no margin added for a single object: 50 × 2 +
  // 10 = 110 and 40 × 2 + 20 = 100.
  shape->box = {0, 0, 50, 40};
  const float offset[2] = {10, 20};

  EXPECT_EQ(Controller().ReportSelection(shape, offset, 2.0f), 0u);

  const auto calls = PanelCalls();
  ASSERT_EQ(calls.size(), 1u);
  ASSERT_EQ(calls[0].rects.size(), 1u);
  EXPECT_EQ(calls[0].rects[0].second, (std::array<float, 4>{10, 20, 110, 100}));
}

TEST_F(AnnoWBControllerReportsTest, TheShapeRecordByteForByte) {
  // Words appear with the lowest byte first: 3, the fill 0xFF445566, the outline 0xFF112233, the
  // fill alpha 0x80, and then one byte for the text flag. That makes 4 × 4 + 1 = 17 bytes with
  // nothing after the flag.
  const std::vector<uint8_t> expected = {0x03, 0, 0, 0, 0x66, 0x55, 0x44, 0xFF, 0x33,
                                         0x22, 0x11, 0xFF, 0x80, 0, 0, 0, 0x01};
  EXPECT_EQ(RecordOfSelection(FakeShape(0x44556680, 0x112233FF, true), 4), expected);

  // Fill colour 0 goes as 0, not as opaque black.
  records_.clear();
  // The bridge's calls and the copied records are both emptied, because the helper expects one of
  // each.
  Forget();
  const std::vector<uint8_t> unfilled = RecordOfSelection(FakeShape(0, 0x112233FF, true), 4);
  ASSERT_EQ(unfilled.size(), 17u);
  EXPECT_EQ(Word(unfilled, 4), 0u);
  EXPECT_EQ(Word(unfilled, 12), 0u);

  // One shape in a collection shows the shape's panel.
  records_.clear();
  Forget();
  auto one = std::make_shared<CDCObjs>();
  one->Add(FakeShape(0x44556680, 0x112233FF, true));
  EXPECT_EQ(RecordOfSelection(one, 4), expected);
}

TEST_F(AnnoWBControllerReportsTest, TheMultiSelectionRecordTellsColourAndNativeDrawing) {
  struct Case {
    const char* name;
    std::optional<uint32_t> first, second;
    bool second_native;
    std::vector<uint8_t> expected;
  };
  // Byte 8 says that the colours are mixed, byte 10 that all members are drawn natively, and bytes
  // 12 to 15 hold the common colour, lowest byte first. A mixed selection sends colour 0. A member
  // without a colour counts as mixed, while a member from a picture clears byte 10 and leaves the
  // common colour alone.
  const Case cases[] = {
      {"colours differ", 0xFF112233, 0xFF445566, true,
       {0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0}},
      {"one colour", 0xFF112233, 0xFF112233, true,
       {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0x33, 0x22, 0x11, 0xFF}},
      {"a member without colour", 0xFF112233, std::nullopt, true,
       {0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0}},
      {"a member from a picture", 0xFF112233, 0xFF112233, false,
       {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x33, 0x22, 0x11, 0xFF}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    records_.clear();
    Forget();
    // Both shapes have the same fill and outline, so the colour result depends on what GetColor()
    // answers and not on those.
    auto a = FakeShape(0, 0, false), b = FakeShape(0, 0, false);
    a->colour = c.first;
    b->colour = c.second;
    b->native = c.second_native;
    auto objs = std::make_shared<CDCObjs>();
    objs->Add(a);
    objs->Add(b);
    EXPECT_EQ(RecordOfSelection(objs, 2), c.expected);
  }
}

TEST_F(AnnoWBControllerReportsTest, TheLineAndScribbleRecordsByteForByte) {
  auto obj = AddObj(wbsdk::data::kWBObjLine, {0, 0, 10, 10});
  auto line = obj->QueryLine();
  ASSERT_NE(line, nullptr);
  line->SetLineType(3);
  line->SetAttr32(3);
  line->SetAttr33(1);
  // Width 4 is above 2 and gives level 1 in the first word; the opaque 0x112233FF ends the record
  // as 33 22 11 FF.
  obj->SetAttr23(4, 0x112233FF, 1, 0, 0, 0);
  EXPECT_EQ(RecordOfSelection(Drawable(obj), 5),
            (std::vector<uint8_t>{1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0,
                                  0, 0, 0, 0, 1, 0, 0, 0, 0x33, 0x22, 0x11, 0xFF}));

  records_.clear();
  Forget();
  auto scribble = std::make_shared<FakeDrawable>(wbsdk::data::kWBObjScribble);
  // Alpha 0x61 makes the stroke translucent, so width 4 is level 0, where an opaque width 3 is
  // already level 2. The alpha is sent unchanged as the last byte.
  scribble->style = {4, 0x11223361, 0, 0, 0, 0};
  EXPECT_EQ(RecordOfSelection(scribble, 3),
            (std::vector<uint8_t>{0, 0, 0, 0, 0x33, 0x22, 0x11, 0x61}));
}

TEST_F(AnnoWBControllerReportsTest, ATextBeingEditedShowsTheEditingPanelElseItsKinds) {
  auto shape_obj = AddObj(wbsdk::data::kWBObjShape, {0, 0, 10, 10});
  auto note_obj = AddObj(wbsdk::data::kWBObjStickyNote, {0, 0, 10, 10});
  // The cases below use the text without a check, so its presence is made sure of here.
  ASSERT_NE(shape_obj->QueryText(), nullptr);
  ASSERT_NE(note_obj->QueryText(), nullptr);
  shape_obj->QueryText()->SetTextLocalState(1, false);
  auto shape = std::make_shared<NativeShape>(shape_obj);
  auto note = std::make_shared<FakeNote>(note_obj);
  note->note_colour = 0xFFFFEB99;
  struct Case {
    const char* name;
    std::shared_ptr<CDCObj> obj;
    std::shared_ptr<IWBObj> data;  // its text is being edited when set
    std::vector<uint64_t> args_after_rect;
    uint32_t op;
  };
  // The order matters. Both note cases share one object, and its editing state is not taken back,
  // so the plain note has to come before the edited one. Editing leads to operation 9 for a shape
  // and a note alike, while the plain note gets operation 10 with its colour.
  const Case cases[] = {
      {"shape edited", shape, shape_obj, {}, 9},
      {"note", note, nullptr, {0xFFFFEB99}, 10},
      {"note edited", note, note_obj, {}, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.data != nullptr) c.data->QueryText()->SetTextLocalState(1, false);
    Forget();
    EXPECT_EQ(Controller().ReportSelection(c.obj, offset_, 1.0f), 0u);
    const auto calls = PanelCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].op, c.op);
    // The range below begins at the second argument, which is valid only if there is a first one.
    ASSERT_FALSE(calls[0].args.empty());
    // The first argument is the address of the rectangle and changes from call to call, so it is
    // left out of the comparison.
    EXPECT_EQ(std::vector<uint64_t>(calls[0].args.begin() + 1, calls[0].args.end()),
              c.args_after_rect);
  }
}

TEST_F(AnnoWBControllerReportsTest, AnObjectNotDrawnNativelyAnswersZeroAndCallsNothing) {
  auto shape = FakeShape(0, 0, false);
  shape->native = false;
  // The answer is 0 and not 1: passing over a picture is not a failure.
  EXPECT_EQ(Controller().ReportSelection(shape, offset_, 1.0f), 0u);
  EXPECT_TRUE(PanelCalls().empty());
}

TEST_F(AnnoWBControllerReportsTest, WithoutPanelClearingKeepsTheSelection) {
  const auto shape = FakeShape(0, 0, false);
  ASSERT_EQ(Controller().ReportSelection(shape, offset_, 1.0f), 0u);
  bridge_.SetAvailable(AnnoWBBridgePart::kObjectPanel, false);
  // Without the panel the clearing fails as a whole, and the selection stays as it was, so what is
  // stored still matches the last report that went through.
  EXPECT_EQ(Controller().ClearSelectionReport(), 1u);
  EXPECT_EQ(Controller().SelectedObject(), shape);

  bridge_.SetAvailable(AnnoWBBridgePart::kObjectPanel, true);
  Forget();
  EXPECT_EQ(Controller().ClearSelectionReport(), 0u);
  EXPECT_EQ(Controller().SelectedObject(), nullptr);
  ASSERT_EQ(PanelCalls().size(), 1u);
  // Clearing has an operation of its own, 11. An empty collection also drops the selection, but
  // without this call.
  EXPECT_EQ(PanelCalls()[0].op, 11u);
}

TEST_F(AnnoWBControllerReportsTest, APenAtDisplayScaleTwoReportsPerMode) {
  // The pen holds width 4 at display scale 2 (the host's width 2).
  FormattedTool pen(1, LineFormat(2, 0x00332211, 0.5f), 2.0f);
  settings_.mode = kAnnoModeWhiteboard;
  Forget();
  EXPECT_EQ(Controller().ReportToolFormat(&pen.tool), 0u);
  // The whiteboard reports the width as held, and 4 is above 2, so the level is 2.
  EXPECT_EQ(ToolbarCalls(),
            (std::vector<std::pair<uint32_t, uint64_t>>{{0, 1}, {1, 2}, {2, 4}, {3, 0x7F112233}}));

  settings_.mode = 0;
  Forget();
  EXPECT_EQ(Controller().ReportToolFormat(&pen.tool), 0u);
  // Here the scale is divided out first: 4 / 2 = 2. The level follows the reported width and falls
  // to 1, while the colour is the same in both modes.
  EXPECT_EQ(ToolbarCalls(),
            (std::vector<std::pair<uint32_t, uint64_t>>{{0, 1}, {1, 1}, {2, 2}, {3, 0x7F112233}}));
}

TEST_F(AnnoWBControllerReportsTest, AToolAlphaOutsideZeroToOneIsHeldAtItsEnds) {
  struct Case {
    float alpha;
    uint64_t colour;
  };
  // Converting a float that does not fit the integer type is undefined in C++, so the alpha has to
  // be limited before it becomes a byte. 1.5 and 300 are held at 1 and give 0xFF, -0.5 is held at
  // 0. Comparisons with NaN are false, so a plain range check could let it through; it must come
  // out as 0.
  const Case cases[] = {{1.5f, 0xFF112233},
                        {-0.5f, 0x00112233},
                        {300.0f, 0xFF112233},
                        {std::numeric_limits<float>::quiet_NaN(), 0x00112233}};  // as no alpha
  for (const Case& c : cases) {
    SCOPED_TRACE(c.alpha);
    // The rich text's font alpha is carried as the host gave it.
    tagAnnoToolFormat text = AnnoEmptyToolFormat();
    text.font.kind = 1;
    text.font.descriptor.field12 = 0x00332211;
    // The value goes in unlimited, so the limiting being tested happens on the way to the toolbar.
    text.font.descriptor.field16 = c.alpha;
    FormattedTool tool(5, text);
    Forget();
    EXPECT_EQ(Controller().ReportToolFormat(&tool.tool), 0u);
    EXPECT_EQ(ToolbarCalls(), (std::vector<std::pair<uint32_t, uint64_t>>{{0, 5}, {3, c.colour}}));
  }
}

TEST_F(AnnoWBControllerReportsTest, TheWhiteboardsShareRecordHandsItsFourthWordOn) {
  uint8_t record[kShareRectRecordSize] = {};
  const uint8_t word[8] = {0x88, 0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11};
  // The fourth word begins at 3 × 8 = 24. The rest of the record stays zero, so reading any other
  // offset would give a different value.
  std::memcpy(record + 24, word, sizeof word);

  View().SetShareRect(record);

  const auto main = bridge_.CallsTo(AnnoWBBridgePart::kMain);
  ASSERT_EQ(main.size(), 1u);
  EXPECT_EQ(main[0].op, kWBMainForward14);
  // The bytes 88 77 ... 11 read with the lowest first give this number, which shows that all 64
  // bits are handed on.
  EXPECT_EQ(main[0].args, (std::vector<uint64_t>{0x1122334455667788ull}));
}

TEST_F(AnnoWBControllerReportsTest, TheViewsWindowFaceSlotsAreTheControllers) {
  bridge_.SetAnswer(AnnoWBBridgePart::kMain, kWBMainProxyObject, 0x77);
  bridge_.SetAnswer(AnnoWBBridgePart::kMain, kWBMainForward13, 3);
  // The calls are made through the base class, as a window would make them, so they reach the
  // controller by way of the view's overrides.
  CAnnoWindowObserver& face = View();
  int pointee = 0;

  EXPECT_EQ(face.GetWBMainProxy(), reinterpret_cast<void*>(0x77));
  EXPECT_EQ(face.ForwardToWBProxy(2, &pointee), 3u);

  const auto main = bridge_.CallsTo(AnnoWBBridgePart::kMain);
  // The first of the two calls is the question for the proxy object; the forwarded one is second
  // and keeps both arguments, the pointer as an address.
  ASSERT_EQ(main.size(), 2u);
  EXPECT_EQ(main[1].args, (std::vector<uint64_t>{2, AnnoWBBridgeWord(&pointee)}));
}

}  // namespace
}  // namespace dc_view_test
