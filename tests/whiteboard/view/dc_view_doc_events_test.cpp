// How the view answers the document's events: objects drawn as they arrive or handed to the tool,
// a shown page fitted into the frame, the bundle and the application told of pages, undo, titles,
// size and permissions, render requests preloaded, exported pictures written, and SetViewState.
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "engine/anno_dpi_scale.h"
#include "tests/whiteboard/view/dc_view_test_support.h"
#include "whiteboard/objs/dc_obj_kinds.h"

namespace dc_view_test {
namespace {

using anno_view_test::ViewEventRecord;
using wbsdk::data::WBObjRect;

// The recording tool writes this number into its journal entries, which is why the select and end
// test expects the prefix "tool9.".
constexpr uint32_t kToolType = 9;

// Turns an address into the 64-bit form in which bridge arguments and event values are recorded.
// Comparing with it checks that the very same object was passed on, not merely an equal one, so
// that object has to stay alive until the comparison.
uint64_t Word(const void* pointer) {
  return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(pointer));
}

// Fixture on top of the recorders for bridge calls, application events, tool calls and drawing.
// Setting up a scene leaves traces in them too, so a test calls Forget or Settle between its
// set-up and the event it checks; otherwise the counts and exact comparisons would include the
// set-up.
class DCViewDocEventsTest : public DCViewTest {
 protected:
  // Hands the event straight to the view and returns its answer. In these tests 0 means handled
  // and 1 means that something the code needs is missing or was refused.
  uint32_t Send(uint32_t code, const DCDocEventData& data = {}) {
    return View().OnDocEvent(code, data);
  }
  // A tool made current, what the switch itself asked forgotten.
  RecordingWBTool& UseTool() {
    RecordingWBTool& tool = Tool(kToolType);
    View().SetCurrentTool(&tool);
    Forget();
    return tool;
  }
  // Collects the arguments of each recorded call to one bundle object with one operation, in call
  // order. Comparing the result with a list of one entry therefore checks the arguments and also
  // that the call was made exactly once.
  std::vector<std::vector<uint64_t>> ArgsOf(AnnoWBBridgePart part, uint32_t op) const {
    std::vector<std::vector<uint64_t>> found;
    for (const BridgeCall& call : bridge_.CallsTo(part)) {
      if (call.op == op) found.push_back(call.args);
    }
    return found;
  }
  static std::shared_ptr<CDCObj> Wrap(const std::shared_ptr<wbsdk::data::IWBObj>& obj) {
    return CreateDCObjFromElement(obj);
  }
  static DCDocEventData WithObject(std::shared_ptr<CDCObj> object) {
    DCDocEventData data;
    data.object = std::move(object);
    return data;
  }
  // A connector on the active page whose start is attached to a shape.
  std::shared_ptr<CDCObjLine> AddAttachedLine() {
    auto line = std::dynamic_pointer_cast<CDCObjLine>(Wrap(AddObj(2, {100, 100, 200, 150})));
    // EXPECT is used because ASSERT returns without a value and cannot stand in a function that
    // returns one. The null check below keeps a failed cast from crashing, and callers then get
    // null.
    EXPECT_NE(line, nullptr);
    if (line != nullptr) {
      // The attachment is what sets this line apart from a free one: the view offers an attached
      // line to the tool and draws a free line without asking.
      EXPECT_EQ(line->AttachStart(Wrap(AddObj(1, {0, 0, 50, 50}))), 0u);
    }
    return line;
  }
  // The canvas, the current tool (taking connectors or not) and an attached line, all settled,
  // with the content layer's marks of what was drawn cleared.
  struct AttachedLineScene {
    // A reference, so the scene refers to the fixture's tool and a test sees the connectors
    // recorded after the scene was returned.
    RecordingWBTool& tool;
    std::shared_ptr<CDCObjLine> line;
  };
  AttachedLineScene SettledAttachedLine(bool tool_takes_connectors) {
    BuildWithCanvas();
    RecordingWBTool& tool = UseTool();
    tool.takes_connectors = tool_takes_connectors;
    auto line = AddAttachedLine();
    // The pending refresh has to run before the marks are cleared, because its own drawing would
    // otherwise mark the layer again and a later IsDirty check would prove nothing.
    Settle();
    if (CAnnoLayer* layer = ContentLayer()) layer->ClearDirty();
    return {tool, std::move(line)};
  }
  // The page made the active one; what the view answered.
  uint32_t ShowPage(uint64_t page_id) {
    DCDocEventData data;
    data.id = page_id;
    return Send(kDCDocEventActivePage, data);
  }
  // The view left unfitted: exactly scale 1 at offset (0, 0).
  void ExpectUnfitted() {
    // Exact comparison is intended: a scale or offset that became NaN is unequal to everything and
    // fails here, as does a slightly altered value.
    EXPECT_EQ(View().ViewState().scale, 1.0f);
    EXPECT_EQ(View().ViewState().offset.x, 0.0f);
    EXPECT_EQ(View().ViewState().offset.y, 0.0f);
  }
  // Back to scale 1 (the outline margins follow the display scale) with nothing recorded.
  void ShowUnfitted() {
    // Assigning a fresh state resets scale and offset together. Without it a page shown at 0.25
    // would change the outline margins of the next case, and boxes computed with a margin of 3
    // would no longer match.
    View().SetViewState(DCViewState(0, 0, kFrameWidth, kFrameHeight));
    Forget();
  }
  // What setting up drew or asked (the document reports added objects to the view) done and
  // forgotten, a pending refresh included.
  void Settle() {
    // The order matters: the clock moves a full period so that a waiting refresh falls due, pump
    // runs it, and only then are the records cleared, its drawing included.
    advance(CDCView::kRefreshPeriodMs);
    pump();
    Forget();
  }
  size_t DrawsOf(uint64_t id) const {
    size_t n = 0;
    for (const std::string& line : maker_.journal) {
      // rfind with position 0 matches at the start of the entry only. The space after the id keeps
      // object 1 from being counted for an entry such as "draw 12 0 0". The comparison adds 1 or
      // 0.
      n += line.rfind("draw " + std::to_string(id) + " ", 0) == 0;
    }
    return n;
  }
};

// ---- Codes that ask nothing, and the event-sending codes without application -----------------

TEST_F(DCViewDocEventsTest, CodesOfNoConcernDoNothing) {
  BuildWithCanvas();
  ConnectBridge();
  UseTool();
  const auto object = Wrap(AddObj(1, {0, 0, 10, 10}));
  Settle();
  // The event carries a real object and a real page id, so a code handled by mistake would have
  // something to act on and leave a trace. The last value is the largest 32-bit code.
  for (uint32_t code : {1u, 2u, 4u, 22u, 50u, 0xFFFFFFFFu}) {
    DCDocEventData data = WithObject(object);
    data.id = first_page_->GetID();
    EXPECT_EQ(Send(code, data), 0u) << code;
  }
  EXPECT_TRUE(journal_.empty());
  EXPECT_TRUE(maker_.journal.empty());
  EXPECT_TRUE(observer_.events.empty());
  EXPECT_TRUE(bridge_.calls.empty());
}

TEST_F(DCViewDocEventsTest, WithoutApplicationTheEventSendingCodesDoNothing) {
  Build();
  ConnectBridge();
  // The bridge stays connected and the events below carry usable data, so the missing application
  // is the one reason left for the answer 1.
  View().SetAppObserver(nullptr);
  const uint32_t state = 0;
  DCImageExportRecord record;
  const std::string text = "aGk=";
  record.base64 = &text;
  DCRenderRequest request;
  request.doc_id = "doc-1";
  request.page_id = std::to_string(first_page_->GetID());

  DCDocEventData pages;
  pages.ids = {first_page_->GetID()};
  DCDocEventData added;
  added.id = first_page_->GetID();
  DCDocEventData render;
  render.entry = &request;
  DCDocEventData image;
  image.value = &record;
  DCDocEventData permission;
  permission.value = &state;
  const std::pair<uint32_t, DCDocEventData> cases[] = {
      {7, pages}, {10, added}, {15, {}}, {16, {}}, {17, render}, {20, image}, {21, permission}};
  for (const auto& [code, data] : cases) EXPECT_EQ(Send(code, data), 1u) << code;
  // Codes 7, 10 and 21 also tell the bundle when an application is present. An empty record here
  // shows that they give up before that call, so the bundle never hears of a change the
  // application was not told about.
  EXPECT_TRUE(bridge_.calls.empty());
  EXPECT_TRUE(record.result_path.empty());
}

// ---- Code 0: an object drawn as it arrives ---------------------------------------------------

TEST_F(DCViewDocEventsTest, AnArrivingObjectIsDrawnIntoTheContentLayer) {
  BuildWithCanvas();
  const auto shape = Wrap(AddObj(1, {100, 100, 200, 150}));
  Settle();
  ASSERT_NE(ContentLayer(), nullptr);
  ContentLayer()->ClearDirty();
  EXPECT_EQ(Send(kDCDocEventObjAdded, WithObject(shape)), 0u);
  // Comparing the whole journal shows that the arriving object was drawn once and that nothing
  // else on the page was redrawn with it.
  EXPECT_EQ(maker_.journal, Journal{"draw " + std::to_string(shape->GetObjID()) + " 0 0"});
  EXPECT_TRUE(ContentLayer()->IsDirty());
}

TEST_F(DCViewDocEventsTest, AnArrivingObjectNeedsTheObjectAndTheContentLayer) {
  Build();  // no canvas: no compositor, no layers
  EXPECT_EQ(Send(kDCDocEventObjAdded, WithObject(Wrap(AddObj(1, {0, 0, 10, 10})))), 1u);
  EXPECT_EQ(Send(kDCDocEventObjAdded), 1u);
  EXPECT_TRUE(maker_.journal.empty());
}

TEST_F(DCViewDocEventsTest, AnAttachedLineTheToolTakesIsNotDrawn) {
  const auto [tool, line] = SettledAttachedLine(true);
  ASSERT_NE(ContentLayer(), nullptr);
  // The tool answers that it takes the line, and the view then counts the event as handled: it
  // returns 0 without drawing, and the content layer stays unmarked.
  EXPECT_EQ(Send(kDCDocEventObjAdded, WithObject(line)), 0u);
  ASSERT_EQ(tool.connectors.size(), 1u);
  EXPECT_EQ(tool.connectors[0], line);
  EXPECT_TRUE(maker_.journal.empty());
  EXPECT_FALSE(ContentLayer()->IsDirty());
}

TEST_F(DCViewDocEventsTest, AnAttachedLineTheToolLeavesIsDrawn) {
  const auto [tool, line] = SettledAttachedLine(false);
  ASSERT_NE(ContentLayer(), nullptr);
  EXPECT_EQ(Send(kDCDocEventObjAdded, WithObject(line)), 0u);
  // The tool is asked here as well. Its refusal is what sends the line on to normal drawing.
  EXPECT_EQ(tool.connectors.size(), 1u);
  EXPECT_EQ(DrawsOf(line->GetObjID()), 1u);
  EXPECT_TRUE(ContentLayer()->IsDirty());
}

TEST_F(DCViewDocEventsTest, AFreeLineIsDrawnWithoutAskingTheTool) {
  BuildWithCanvas();
  RecordingWBTool& tool = UseTool();
  // The tool would take any line it is offered, so a drawn line and an empty connector list
  // together show that the attachment is checked before the tool is asked.
  tool.takes_connectors = true;
  const auto line = Wrap(AddObj(2, {100, 100, 200, 150}));
  Settle();
  EXPECT_EQ(Send(kDCDocEventObjAdded, WithObject(line)), 0u);
  EXPECT_TRUE(tool.connectors.empty());
  EXPECT_EQ(DrawsOf(line->GetObjID()), 1u);
}

TEST_F(DCViewDocEventsTest, ACollectionOfOneAttachedLineOffersThatLine) {
  BuildWithCanvas();
  RecordingWBTool& tool = UseTool();
  tool.takes_connectors = true;
  const auto line = AddAttachedLine();
  auto objs = std::make_shared<CDCObjs>();
  objs->Add(line);
  Settle();
  EXPECT_EQ(Send(kDCDocEventObjAdded, WithObject(objs)), 0u);
  ASSERT_EQ(tool.connectors.size(), 1u);
  // The tool receives the line itself, not the collection around it, so a collection of one
  // attached line behaves like that line sent alone.
  EXPECT_EQ(tool.connectors[0], line);
  EXPECT_TRUE(maker_.journal.empty());
}

TEST_F(DCViewDocEventsTest, ACollectionOfTwoLinesIsIgnored) {
  BuildWithCanvas();
  RecordingWBTool& tool = UseTool();
  auto objs = std::make_shared<CDCObjs>();
  objs->Add(AddAttachedLine());
  objs->Add(Wrap(AddObj(2, {300, 300, 400, 350})));
  Settle();
  ASSERT_NE(ContentLayer(), nullptr);
  ContentLayer()->ClearDirty();
  // One of the two lines is attached, yet neither is offered or drawn and the answer is 1. Compare
  // the two shapes in the next test, which are drawn and answered with 0.
  EXPECT_EQ(Send(kDCDocEventObjAdded, WithObject(objs)), 1u);
  EXPECT_TRUE(tool.connectors.empty());
  EXPECT_TRUE(maker_.journal.empty());
  EXPECT_FALSE(ContentLayer()->IsDirty());
}

TEST_F(DCViewDocEventsTest, APastedCollectionOfShapesIsDrawn) {
  BuildWithCanvas();
  auto objs = std::make_shared<CDCObjs>();
  const auto first = Wrap(AddObj(1, {0, 0, 50, 50}));
  const auto second = Wrap(AddObj(1, {100, 100, 150, 150}));
  objs->Add(first);
  objs->Add(second);
  Settle();
  EXPECT_EQ(Send(kDCDocEventObjAdded, WithObject(objs)), 0u);
  // Every member is drawn once, although the event names just the collection.
  EXPECT_EQ(DrawsOf(first->GetObjID()), 1u);
  EXPECT_EQ(DrawsOf(second->GetObjID()), 1u);
}

// ---- Codes 3, 5, 6, 12, 13, 14: redraws and the tool -----------------------------------------

TEST_F(DCViewDocEventsTest, RedrawCodesGiveTheRedrawsResultExceptCode3) {
  BuildWithCanvas();
  View().SetDocument(nullptr);  // the redraw fails without document
  // Code 3 runs the same kind of redraw but does not pass on its failure, so a caller cannot learn
  // from the answer whether the page was drawn.
  EXPECT_EQ(Send(3), 0u);
  EXPECT_EQ(Send(kDCDocEventObjectChanged), 1u);
  EXPECT_EQ(Send(13), 1u);
}

TEST_F(DCViewDocEventsTest, RedrawCodesRedrawThePageAtOnce) {
  BuildWithCanvas();
  const auto shape = AddObj(1, {100, 100, 200, 150});
  Settle();
  for (uint32_t code : {3u, 6u, 13u}) {
    // Cleared for each code, so that a draw left by the previous code cannot satisfy the check for
    // the next one.
    maker_.journal.clear();
    // The clock is not moved between sending and counting, so the draw must have happened inside
    // the call and not through the refresh timer.
    EXPECT_EQ(Send(code), 0u) << code;
    EXPECT_EQ(DrawsOf(IdOf(shape)), 1u) << code;
  }
}

TEST_F(DCViewDocEventsTest, ARedrawRequestRedrawsAtTheNextTick) {
  BuildWithCanvas();
  const auto shape = AddObj(1, {100, 100, 200, 150});
  Settle();
  EXPECT_EQ(Send(kDCDocEventRedrawPage), 0u);
  // Nothing is drawn during the call itself. The request waits for the refresh period, which the
  // next two lines let pass.
  EXPECT_EQ(DrawsOf(IdOf(shape)), 0u);
  advance(CDCView::kRefreshPeriodMs);
  pump();
  EXPECT_EQ(DrawsOf(IdOf(shape)), 1u);
}

TEST_F(DCViewDocEventsTest, TheToolSelectsAndEnds) {
  Build();
  const auto object = Wrap(AddObj(1, {0, 0, 10, 10}));
  EXPECT_EQ(Send(kDCDocEventSelect, WithObject(object)), 1u);  // no tool
  // Ending an edit when there is no tool counts as done, whereas a selection needs a tool to
  // receive it and answers 1.
  EXPECT_EQ(Send(kDCDocEventEndEditing), 0u);
  RecordingWBTool& tool = UseTool();
  EXPECT_EQ(Send(kDCDocEventSelect, WithObject(object)), 0u);
  EXPECT_EQ(Send(kDCDocEventEndEditing), 0u);
  ASSERT_EQ(tool.selected.size(), 1u);
  EXPECT_EQ(tool.selected[0], object);
  EXPECT_EQ(journal_, (Journal{"tool9.SelectObjects", "tool9.EndEditing none"}));
}

// ---- Codes 7, 9, 10, 11, 15, 16, 19: the bundle and the application told --------------------

TEST_F(DCViewDocEventsTest, ThePageOrderGoesToThePageListThenTheApplication) {
  Build();
  ConnectBridge();
  size_t calls_before_event = 0;
  // Notes how many bridge calls had been made when the application was told. If this equals the
  // final count, the page list was told first; a bridge call made after the event would make the
  // final count larger.
  observer_.on_event = [&](uint32_t, const tagAnnoViewEvent&) {
    calls_before_event = bridge_.calls.size();
  };
  DCDocEventData data;
  data.ids = {7, 5, 6};
  EXPECT_EQ(Send(kDCDocEventPageOrder, data), 0u);
  // The page list and the application both get the address of the event's own id list, with the
  // order 7, 5, 6 untouched.
  EXPECT_EQ(ArgsOf(AnnoWBBridgePart::kPageList, 0), (std::vector<std::vector<uint64_t>>{
                                                        {Word(&data.ids)}}));
  EXPECT_EQ(observer_.events, (std::vector<ViewEventRecord>{{34, 0, Word(&data.ids)}}));
  EXPECT_EQ(calls_before_event, bridge_.calls.size());
}

TEST_F(DCViewDocEventsTest, AnAddedPageGoesToThePageListThenTheApplicationSwitches) {
  Build();
  ConnectBridge();
  DCDocEventData data;
  data.id = 0x1234;
  EXPECT_EQ(Send(kDCDocEventPageAdded, data), 0u);
  EXPECT_EQ(ArgsOf(AnnoWBBridgePart::kPageList, 2),
            (std::vector<std::vector<uint64_t>>{{0x1234, 1}}));
  EXPECT_EQ(observer_.events, (std::vector<ViewEventRecord>{{28, 0, Word(&data.id)}}));

  Forget();
  // The id that stands for no element is refused before anyone is told, so neither the page list
  // nor the application sees it.
  data.id = kDCNoElementId;
  EXPECT_EQ(Send(kDCDocEventPageAdded, data), 1u);
  EXPECT_TRUE(bridge_.calls.empty());
  EXPECT_TRUE(observer_.events.empty());
}

TEST_F(DCViewDocEventsTest, TheUndoStateGoesToTheToolbarAsTwoFlags) {
  Build();
  ConnectBridge();
  const struct {
    uint64_t a, b, can_undo, can_redo;
  } cases[] = {{5, 0, 1, 0}, {0, 7, 0, 1}, {0, 0, 0, 0}, {1, 1, 1, 1}};
  // Any count above zero becomes the flag 1. With a = 5 and b = 0 the toolbar gets {1, 0}, with a
  // = 0 and b = 7 it gets {0, 1}; the two values do not influence each other.
  for (const auto& c : cases) {
    Forget();
    DCDocEventData data;
    data.value_a = c.a;
    data.value_b = c.b;
    EXPECT_EQ(Send(kDCDocEventUndoState, data), 0u);
    EXPECT_EQ(ArgsOf(AnnoWBBridgePart::kToolbar, 4),
              (std::vector<std::vector<uint64_t>>{{c.can_undo, c.can_redo}}))
        << c.a << " " << c.b;
  }
}

TEST_F(DCViewDocEventsTest, TitleAndSizeLimitGoToTheirBundleObjects) {
  Build();
  ConnectBridge();
  const std::wstring title = L"Plan";
  DCDocEventData titled;
  titled.value = &title;
  EXPECT_EQ(Send(kDCDocEventDocTitle, titled), 0u);
  EXPECT_EQ(ArgsOf(AnnoWBBridgePart::kUsers, 2),
            (std::vector<std::vector<uint64_t>>{{Word(&title)}}));
  EXPECT_EQ(Send(kDCDocEventDocTitle), 0u);  // no title: nothing to pass
  // Still the one call from the titled event above: a missing title is answered with 0, but the
  // bundle is not called.
  EXPECT_EQ(ArgsOf(AnnoWBBridgePart::kUsers, 2).size(), 1u);

  DCDocEventData limit;
  limit.value_a = 30;
  limit.value_b = 4;
  EXPECT_EQ(Send(kDCDocEventSizeLimit, limit), 0u);
  EXPECT_EQ(ArgsOf(AnnoWBBridgePart::kMain, 11),
            (std::vector<std::vector<uint64_t>>{{2, 30, 4}}));
  EXPECT_TRUE(observer_.events.empty());
}

TEST_F(DCViewDocEventsTest, BundleCodesWithoutTheirObjectAnswer1AndSendNothing) {
  Build();  // no bridge connected
  const std::wstring title = L"Plan";
  DCDocEventData pages;
  pages.ids = {1};
  DCDocEventData added;
  added.id = 5;
  DCDocEventData titled;
  titled.value = &title;
  DCDocEventData shown;
  shown.id = first_page_->GetID();
  // Each event carries valid data, so the answer 1 comes from the missing bundle object alone.
  for (const auto& [code, data] :
       std::vector<std::pair<uint32_t, DCDocEventData>>{
           {7, pages}, {8, shown}, {9, {}}, {10, added}, {11, titled}, {19, {}}}) {
    EXPECT_EQ(Send(code, data), 1u) << code;
  }
  // The application is attached and would have recorded an event, so codes 7 and 10 stop at the
  // missing page list instead of telling the application on their own.
  EXPECT_TRUE(observer_.events.empty());
  // Code 8 must not store a view state when it fails. A stored one would be taken as it is the
  // next time the page is shown, and the page would never be fitted.
  EXPECT_FALSE(doc_->HasPageViewState(first_page_->GetID()));
}

TEST_F(DCViewDocEventsTest, Attribute59AndThePackageTableAreTheApplications) {
  Build();
  EXPECT_EQ(Send(kDCDocEventAttribute59), 0u);
  EXPECT_EQ(Send(kDCDocEventPackageTable), 0u);
  // Both codes are answered without a bridge, and their events carry no data and no value.
  EXPECT_EQ(observer_.events, (std::vector<ViewEventRecord>{{32, 0, 0}, {27, 0, 0}}));
}

// ---- Code 8: a page shown ----------------------------------------------------------------------

struct FitCase {
  const char* name;
  std::vector<WBObjRect> outlines;  // each object's padded outline (its box 3 points larger)
  // Expected results. The scale that makes the outline fit is held between 0.25 and 1, and the
  // offset is half the frame less the outline's centre times the scale.
  float scale;
  float offset_x;
  float offset_y;
};

// The box whose padded outline is the rectangle.
WBObjRect BoxInside(const WBObjRect& outline) {
  // Holds at display scale 1, where the margin is 3. The outline (100, 100, 200, 150) gives the
  // box (103, 103, 197, 147). An outline less than 6 wide or high would give an inverted box.
  return {outline.left + 3, outline.top + 3, outline.right - 3, outline.bottom - 3};
}

TEST_F(DCViewDocEventsTest, AShownPageIsFittedIntoTheFrameAndStored) {
  // The frame is 800 by 600. In the first case the centre is (150, 125), so the offset is 400 -
  // 150 = 250 and 300 - 125 = 175. In the wide case 800 / 8000 = 0.1 is raised to 0.25; the centre
  // (4000, 50) scales to (1000, 12.5), giving 400 - 1000 = -600 and 300 - 12.5 = 287.5. An empty
  // page has no centre and ends at offset (0, 0).
  const FitCase cases[] = {
      {"small, centred, never enlarged", {{100, 100, 200, 150}}, 1.0f, 250, 175},
      {"exactly the frame", {{-400, -300, 400, 300}}, 1.0f, 400, 300},
      {"wide, at the smallest scale", {{0, 0, 8000, 100}}, 0.25f, -600, 287.5f},
      {"empty page", {}, 1.0f, 0, 0},
  };
  Build();
  ConnectBridge();
  for (const FitCase& c : cases) {
    SCOPED_TRACE(c.name);
    ShowUnfitted();
    // A new page for each case, because a page that already has a stored view state is shown with
    // that state and is not fitted.
    const auto page = AddPage();
    for (const WBObjRect& outline : c.outlines) AddObj(1, BoxInside(outline), page);
    EXPECT_EQ(ShowPage(page->GetID()), 0u);

    EXPECT_FLOAT_EQ(View().ViewState().scale, c.scale);
    EXPECT_FLOAT_EQ(View().ViewState().offset.x, c.offset_x);
    EXPECT_FLOAT_EQ(View().ViewState().offset.y, c.offset_y);
    // Fitting changes scale and offset; the frame itself must survive it.
    EXPECT_EQ(View().ViewState().Width(), kFrameWidth);
    ASSERT_TRUE(doc_->HasPageViewState(page->GetID()));
    const DCPageViewState stored = doc_->GetPageViewState(page->GetID());
    EXPECT_FLOAT_EQ(stored.scale, c.scale);
    EXPECT_FLOAT_EQ(stored.offset_x, c.offset_x);
    EXPECT_FLOAT_EQ(stored.offset_y, c.offset_y);
    EXPECT_EQ(ArgsOf(AnnoWBBridgePart::kPageList, 1),
              (std::vector<std::vector<uint64_t>>{{page->GetID()}}));
    // The toolbar shows a whole percentage, here 25 or 100.
    EXPECT_EQ(ArgsOf(AnnoWBBridgePart::kToolbar, 5),
              (std::vector<std::vector<uint64_t>>{{static_cast<uint64_t>(c.scale * 100)}}));
  }
}

TEST_F(DCViewDocEventsTest, AShownPageKeepsItsStoredViewState) {
  Build();
  ConnectBridge();
  AddObj(1, {100, 100, 200, 150});
  const uint64_t page_id = first_page_->GetID();
  // Fitting the object on this page would give scale 1 at offset (250, 175), so the values checked
  // below can only come from the stored state.
  doc_->SetPageViewState(page_id, 0.666667f, -10, 20);
  EXPECT_EQ(ShowPage(page_id), 0u);
  EXPECT_FLOAT_EQ(View().ViewState().scale, 0.666667f);
  EXPECT_FLOAT_EQ(View().ViewState().offset.x, -10);
  EXPECT_FLOAT_EQ(View().ViewState().offset.y, 20);
  // 0.666667 times 100 is 66.67 and is rounded to 67; cutting off the fraction would show 66.
  EXPECT_EQ(ArgsOf(AnnoWBBridgePart::kToolbar, 5), (std::vector<std::vector<uint64_t>>{{67}}));
  // The restored scale also has to reach the shared display scale, since the outline margins
  // depend on it.
  EXPECT_FLOAT_EQ(GetDpiScale().DisplayScale(), 0.666667f);
}

TEST_F(DCViewDocEventsTest, NoPageIsShownForTheNoneId) {
  Build();
  ConnectBridge();
  EXPECT_EQ(ShowPage(kDCNoElementId), 1u);
  EXPECT_TRUE(bridge_.calls.empty());
  EXPECT_FLOAT_EQ(View().ViewState().scale, 1.0f);
}

TEST_F(DCViewDocEventsTest, PeersObjectsTooLargeToFitLeaveThePageUnfitted) {
  // Each box is finite, but together they are wider than a float holds.
  Build();
  ConnectBridge();
  const auto page = AddPage();
  // A float ends near 3.4e38. Boxes at -3e38 and 3e38 are each in range, but the width around both
  // is 6e38, which overflows to infinity, and neither a scale nor a centre can be computed from
  // it.
  for (float x : {-3e38f, 3e38f}) {
    auto obj = AddObj(1, {0, 0, 100, 100}, page);
    ASSERT_EQ(dynamic_cast<wbsdk::data::CWBObj&>(*obj).SetTransformEx({1, 0, 0, 1, x, 50}, false),
              0u);
  }
  // The page is still shown and answered with 0; only the fitting is given up.
  EXPECT_EQ(ShowPage(page->GetID()), 0u);
  ExpectUnfitted();
  ASSERT_TRUE(doc_->HasPageViewState(page->GetID()));
  // The unfitted state is stored like any other, so no infinity or NaN reaches the document.
  EXPECT_EQ(doc_->GetPageViewState(page->GetID()).scale, 1.0f);
}

// Drawables whose selection outline is set by the test: outlines no data object can have.
class FixedOutlineShape final : public CDCObjShape {
 public:
  FixedOutlineShape(std::shared_ptr<wbsdk::data::IWBObj> obj, CDCObjOutline outline)
      : CDCObjShape(std::move(obj)), outline_(std::move(outline)) {}
  // Both outline getters return the same fixed points, so the result does not depend on which of
  // them the fitting uses.
  CDCObjOutline GetPaddedOutline() const override { return outline_; }
  CDCObjOutline GetSelectionOutline() const override { return outline_; }

 private:
  CDCObjOutline outline_;
};
// Makes every drawable with the outline set at that moment. The drawable keeps its own copy, so
// the test has to set the outline before it adds the object, and a later change does not reach
// drawables already made.
class FixedOutlineMaker final : public CDCObjMaker {
 public:
  std::shared_ptr<CDCObj> Make(const std::shared_ptr<wbsdk::data::IWBObj>& obj,
                               uint32_t) override {
    return std::make_shared<FixedOutlineShape>(obj, outline);
  }
  CDCObjOutline outline;
};

TEST_F(DCViewDocEventsTest, OutlinesThatAreNotFiniteCountAsNone) {
  constexpr float kInf = std::numeric_limits<float>::infinity();
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  // Three ways to break the sums: the first outline has an infinite width, the second has infinity
  // minus infinity as its width, which is NaN, and the third has three good corners and one bad.
  // Comparisons with NaN are false, so a plain search for minimum and maximum could lose that
  // corner unnoticed.
  const std::vector<std::pair<const char*, std::vector<tagAnnoPointF>>> outlines = {
      {"infinite sides", {{-kInf, 0}, {kInf, 0}, {kInf, 100}, {-kInf, 100}}},
      {"at infinity", {{kInf, kInf}, {kInf, kInf}, {kInf, kInf}, {kInf, kInf}}},
      {"a NaN corner", {{kNaN, 0}, {100, 0}, {100, 100}, {0, 100}}},
  };
  Build();
  ConnectBridge();
  FixedOutlineMaker maker;
  // The maker is a local object that is installed by address, so it must be replaced before the
  // test ends. The loop uses EXPECT for this reason: an ASSERT would leave the test early and skip
  // the line that puts the fixture's maker back.
  SetDCObjMaker(&maker);
  for (const auto& [name, points] : outlines) {
    SCOPED_TRACE(name);
    ShowUnfitted();
    maker.outline = {points, true};
    const auto page = AddPage();
    AddObj(1, {0, 0, 100, 100}, page);
    EXPECT_EQ(ShowPage(page->GetID()), 0u);
    ExpectUnfitted();
    EXPECT_EQ(ArgsOf(AnnoWBBridgePart::kToolbar, 5), (std::vector<std::vector<uint64_t>>{{100}}));
  }
  SetDCObjMaker(&maker_);
}

TEST_F(DCViewDocEventsTest, AShownPageSetsTheLayersTransform) {
  BuildWithCanvas();
  ConnectBridge();
  const auto page = AddPage();
  AddObj(1, BoxInside({0, 0, 8000, 100}), page);
  EXPECT_EQ(ShowPage(page->GetID()), 0u);
  ASSERT_NE(ContentLayer(), nullptr);
  CAnnoTransform transform;
  ASSERT_EQ(ContentLayer()->DeviceContext()->GetTransform(transform), 0u);
  // Scale 0.25 and offset (-600, 287.5) in the layers' y-up pixels of a 600-point frame.
  EXPECT_FLOAT_EQ(transform.Matrix().a, 0.25f);
  // Document y 100 lies 0.25 * 100 + 287.5 = 312.5 below the top of the frame, so 600 - 312.5 =
  // 287.5 above its bottom. The matrix gives the same: -0.25 * 100 + 312.5 = 287.5.
  EXPECT_FLOAT_EQ(transform.Matrix().d, -0.25f);
  EXPECT_FLOAT_EQ(transform.Matrix().tx, -600);
  EXPECT_FLOAT_EQ(transform.Matrix().ty, 600 - 287.5f);
}

// ---- Code 17: a render request -----------------------------------------------------------------

class DCViewRenderRequestTest : public DCViewDocEventsTest {
 protected:
  // A request for an object on the first page whose picture file is tagged.
  void SetUpRequest(const std::string& tag) {
    // The request names the object by number and the page by its decimal text. The event keeps
    // just the address of request_, so a test may still alter the request before sending it.
    obj_ = AddObj(1, {0, 0, 10, 10});
    obj_->SetLocalTag(1, tag);
    request_.object_id = IdOf(obj_);
    request_.doc_id = "doc-1";
    request_.page_id = std::to_string(first_page_->GetID());
    data_.entry = &request_;
  }
  bool CachedInEveryLayer(const std::wstring& key, uint64_t owner) const {
    // Without a canvas there are no layers, and the answer is then false instead of true for an
    // empty set.
    if (ContentLayer() == nullptr || FeedbackLayer() == nullptr) return false;
    for (CAnnoLayer* layer : {ContentLayer(), FeedbackLayer()}) {
      const CAnnoImageCache& cache = layer->DeviceContext()->ImageCache();
      // Both are needed: the key finds the picture when drawing, and the owner lets it be removed
      // when the object is deleted.
      if (!cache.Contains(key) || !cache.HasOwner(owner)) return false;
    }
    return true;
  }
  // Used for checks of absence. Negating CachedInEveryLayer would not do, because it is already
  // false when one of the two layers still holds the picture.
  bool CachedAnywhere(uint64_t owner) const {
    for (CAnnoLayer* layer : {ContentLayer(), FeedbackLayer()}) {
      if (layer != nullptr && layer->DeviceContext()->ImageCache().HasOwner(owner)) return true;
    }
    return false;
  }

  std::shared_ptr<wbsdk::data::IWBObj> obj_;
  DCRenderRequest request_;
  DCDocEventData data_;
};

TEST_F(DCViewRenderRequestTest, TheObjectsPictureIsCachedThenTheRequestGoesOut) {
  BuildWithCanvas();
  // The tag is UTF-8 and the cache key is wide text: the two bytes C3 A9 must become the single
  // character U+00E9. Widening byte by byte would give two characters and the key would not be
  // found.
  SetUpRequest("pictures/\xC3\xA9t\xC3\xA9.png");
  EXPECT_EQ(Send(kDCDocEventQueuedEntry, data_), 0u);
  EXPECT_TRUE(CachedInEveryLayer(L"pictures/\u00E9t\u00E9.png", IdOf(obj_)));
  EXPECT_EQ(observer_.events, (std::vector<ViewEventRecord>{{25, 0, Word(&request_)}}));
}

TEST_F(DCViewRenderRequestTest, AnObjectWithoutPictureFileIsRequestedUncached) {
  BuildWithCanvas();
  SetUpRequest("");
  EXPECT_EQ(Send(kDCDocEventQueuedEntry, data_), 0u);
  // The lack of a picture does not hold the request back: the cache step is left out and the
  // application is still told.
  EXPECT_FALSE(CachedAnywhere(IdOf(obj_)));
  EXPECT_EQ(observer_.events, (std::vector<ViewEventRecord>{{25, 0, Word(&request_)}}));
}

TEST_F(DCViewRenderRequestTest, NoRequestStillTellsTheApplication) {
  Build();
  EXPECT_EQ(Send(kDCDocEventQueuedEntry), 0u);
  // With no entry there is nothing to look up, so the event goes out with the value 0.
  EXPECT_EQ(observer_.events, (std::vector<ViewEventRecord>{{25, 0, 0}}));
}

TEST_F(DCViewRenderRequestTest, RequestsThatNameNoObjectHereAreDropped) {
  BuildWithCanvas();
  SetUpRequest("pictures/a.png");
  // Copies the valid request and replaces the three ids, so that each case below differs from a
  // working request in one field and the refusal can be traced to it.
  const auto with = [this](const char* doc_id, const std::string& page_id, uint64_t object_id) {
    DCRenderRequest request = request_;
    request.doc_id = doc_id;
    request.page_id = page_id;
    request.object_id = object_id;
    return request;
  };
  const std::string page = request_.page_id;
  const uint64_t obj = request_.object_id;
  // The page id has to be decimal digits from start to end. A plain strtoull would skip the
  // leading space, accept the minus sign, stop at the "x" and turn the overlong number into the
  // largest 64-bit value, so most of these cases would pass as numbers.
  const std::pair<const char*, DCRenderRequest> cases[] = {
      {"another document", with("doc-2", page, obj)},
      {"no page id", with("doc-1", "", obj)},
      {"a page id with junk", with("doc-1", page + "x", obj)},
      {"a signed page id", with("doc-1", "-" + page, obj)},
      {"a page id past 64 bits", with("doc-1", "99999999999999999999999", obj)},
      {"a page id with a space", with("doc-1", " " + page, obj)},
      {"an unknown page", with("doc-1", "987654321", obj)},
      {"an unknown object", with("doc-1", page, 0xABCDEF)},
  };
  for (const auto& [name, request] : cases) {
    DCDocEventData data;
    data.entry = &request;
    EXPECT_EQ(Send(kDCDocEventQueuedEntry, data), 1u) << name;
  }
  // A refused request must not reach the application at all, unlike the request without a picture,
  // which does.
  EXPECT_TRUE(observer_.events.empty());
  EXPECT_FALSE(CachedAnywhere(IdOf(obj_)));
  EXPECT_FALSE(CachedAnywhere(0xABCDEF));
}

// ---- Code 18: a page or object deleted -----------------------------------------------------

TEST_F(DCViewRenderRequestTest, ADeletedObjectLeavesTheToolAndTheCaches) {
  BuildWithCanvas();
  RecordingWBTool& tool = UseTool();
  const uint64_t id = 0x5150;
  ASSERT_EQ(View().CacheImage(L"pictures/gone.png", id), 0u);
  // A second picture whose owner is the next id, to show that a deletion removes the pictures of
  // the deleted owner and leaves the others.
  ASSERT_EQ(View().CacheImage(L"pictures/kept.png", id + 1), 0u);
  ASSERT_TRUE(CachedInEveryLayer(L"pictures/gone.png", id));
  const auto shape = AddObj(1, {0, 0, 10, 10});
  Settle();
  DCDocEventData data;
  // The event carries the address of the 64-bit id, not the id itself, so the variable has to live
  // until the call returns.
  data.value = &id;
  EXPECT_EQ(Send(kDCDocEventDeleted, data), 0u);
  EXPECT_EQ(tool.removed, std::vector<uint64_t>{id});
  EXPECT_FALSE(CachedAnywhere(id));
  EXPECT_TRUE(CachedInEveryLayer(L"pictures/kept.png", id + 1));
  // The page is redrawn at the next tick.
  maker_.journal.clear();
  advance(CDCView::kRefreshPeriodMs);
  pump();
  EXPECT_EQ(DrawsOf(IdOf(shape)), 1u);
}

TEST_F(DCViewDocEventsTest, ADeletionNeedsItsIdAndATool) {
  // There are no layers here, so removing pictures from the caches has nothing to work on and must
  // not make the last call fail.
  Build();
  const uint64_t id = 5;
  DCDocEventData data;
  data.value = &id;
  EXPECT_EQ(Send(kDCDocEventDeleted, data), 1u);  // no tool
  RecordingWBTool& tool = UseTool();
  EXPECT_EQ(Send(kDCDocEventDeleted), 1u);  // no id
  EXPECT_TRUE(tool.removed.empty());
  // Without layers only the tool and the refresh are left.
  EXPECT_EQ(Send(kDCDocEventDeleted, data), 0u);
  EXPECT_EQ(tool.removed, std::vector<uint64_t>{5});
}

// ---- Code 20: an exported picture written ------------------------------------------------------

class DCViewExportImageTest : public DCViewRenderRequestTest {
 protected:
  void SetUp() override {
    DCViewRenderRequestTest::SetUp();
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // A folder of its own for each test, named after it, keeps tests from seeing each other's
    // files. It is emptied first because an interrupted run may have left something behind.
    dir_ = std::filesystem::path(::testing::TempDir()) / "dc_view_export" / info->name();
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    // A marker value: it tells a path the view left alone from one it cleared or overwrote.
    record_.result_path = L"unchanged";
    record_.name = L"n";
    // The record points at the fixture's string, so the text must outlive the event.
    record_.base64 = &base64_;
    record_.owner_id = 0x77;
    data_.value = &record_;
  }
  void TearDown() override {
    std::filesystem::remove_all(dir_);
    DCViewRenderRequestTest::TearDown();
  }
  // The application's answer to the folder question.
  void AnswerFolder(const std::wstring& folder) {
    // Event 39 is a question: its value is the address of a wide string, and the application
    // answers by writing the folder there before it returns. The folder is captured by value,
    // since the callback runs after this function has ended.
    observer_.on_event = [folder](uint32_t event, const tagAnnoViewEvent& record) {
      if (event == 39) *reinterpret_cast<std::wstring*>(static_cast<uintptr_t>(record.value)) = folder;
    };
  }
  static std::string Contents(const std::filesystem::path& path) {
    // Binary mode keeps line ends as they were written. A file that does not exist reads as empty
    // text, so a comparison with expected contents fails without a crash.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  std::filesystem::path dir_;
  // The line break inside the base64 text must be skipped when decoding; the file is expected to
  // hold "hello".
  std::string base64_ = "aGVs\r\nbG8=";
  DCImageExportRecord record_;
};

TEST_F(DCViewExportImageTest, ThePictureIsDecodedWrittenAndCached) {
  BuildWithCanvas();
  AnswerFolder(dir_.wstring());
  EXPECT_EQ(Send(kDCDocEventExportImage, data_), 0u);
  // The file name is the record's name with ".png" added, inside the folder the application gave.
  const std::filesystem::path file = dir_ / "n.png";
  EXPECT_EQ(Contents(file), "hello");
  EXPECT_EQ(record_.result_path, file.wstring());
  // The picture is cached under the path just written, with the record's owner id, so that
  // deleting that owner later removes it.
  EXPECT_TRUE(CachedInEveryLayer(file.wstring(), 0x77));
  ASSERT_EQ(observer_.events.size(), 1u);
  EXPECT_EQ(observer_.events[0].id, 39u);
  EXPECT_EQ(observer_.events[0].data, 0u);
}

TEST_F(DCViewExportImageTest, TheResultIsTheFolderQuestions) {
  Build();
  AnswerFolder(dir_.wstring());
  observer_.result = 1;
  // The application answers 1 but still fills in a folder. The file is written all the same and
  // the 1 is passed on, so the answer tells how the question went and not whether a file was
  // written.
  EXPECT_EQ(Send(kDCDocEventExportImage, data_), 1u);
  EXPECT_EQ(Contents(dir_ / "n.png"), "hello");
}

TEST_F(DCViewExportImageTest, AFileThatCannotBeWrittenLeavesThePathAndTheCaches) {
  BuildWithCanvas();
  // A folder below a plain file cannot be made, whoever runs the test.
  const std::filesystem::path blocker = dir_ / "file";
  std::ofstream(blocker) << "x";
  AnswerFolder((blocker / "F").wstring());
  // The failed write does not show in the answer, which is 0 from the folder question. A caller
  // sees the failure by the result path that did not change.
  EXPECT_EQ(Send(kDCDocEventExportImage, data_), 0u);
  EXPECT_EQ(record_.result_path, L"unchanged");
  EXPECT_FALSE(CachedAnywhere(0x77));
}

TEST_F(DCViewExportImageTest, WithoutAFolderNothingIsWritten) {
  BuildWithCanvas();
  // An unusual name, because joining an empty folder with "/" and the name would put the file at
  // the root of the file system, where a common name could meet an existing file.
  record_.name = L"dc_view_export_without_folder";
  const std::filesystem::path at_root = "/dc_view_export_without_folder.png";
  EXPECT_EQ(Send(kDCDocEventExportImage, data_), 1u);  // the application named no folder
  // The finding is kept and the file removed before the check, so that a failing run leaves
  // nothing at the root.
  const bool written_at_root = std::filesystem::exists(at_root);
  std::filesystem::remove(at_root);
  EXPECT_FALSE(written_at_root);
  EXPECT_EQ(record_.result_path, L"unchanged");
  EXPECT_FALSE(CachedAnywhere(0x77));
}

TEST_F(DCViewExportImageTest, WithoutPictureDataOnlyTheFolderIsAsked) {
  Build();
  AnswerFolder(dir_.wstring());
  record_.base64 = nullptr;
  EXPECT_EQ(Send(kDCDocEventExportImage, data_), 0u);
  // The folder is asked for even though there is nothing to write, so the application must expect
  // the question without a file following it.
  EXPECT_EQ(observer_.events.size(), 1u);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "n.png"));
  EXPECT_EQ(record_.result_path, L"unchanged");
  EXPECT_EQ(Send(kDCDocEventExportImage), 1u);  // no record
}

// ---- Code 21: the permission query -------------------------------------------------------------

TEST_F(DCViewDocEventsTest, ThePermissionStateDecidesWhetherEditingIsOn) {
  struct Case {
    uint32_t state;
    uint8_t application_flag;
    uint64_t bridge_flag;
    uint8_t editing_off;
  };
  // State 0 leaves editing on whatever the application says, and states 1 and 3 turn it off. In
  // state 2 the application's byte decides: 0 leaves editing on, 1 turns it off, as in {2, 1, 0,
  // 1}. The bundle gets the opposite of the byte the application is sent: 1 for editing on, 0 for
  // off.
  const Case cases[] = {{0, 0, 1, 0}, {0, 1, 1, 0}, {2, 0, 1, 0},
                        {2, 1, 0, 1}, {1, 0, 0, 1}, {3, 0, 0, 1}};
  Build();
  ConnectBridge();
  for (const Case& c : cases) {
    Forget();
    // Neither 0 nor 1, so a missing event 38 cannot pass for a valid answer.
    uint8_t seen_editing_off = 9;
    observer_.on_event = [&](uint32_t event, const tagAnnoViewEvent& record) {
      // Both events carry the address of a byte. Event 40 lets the application write its answer
      // there, and event 38 lets it read the outcome; the byte is read inside the callback because
      // it need not outlive the call.
      auto* byte = reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(record.value));
      if (event == 40) {
        EXPECT_EQ(*byte, 0u);  // preset
        *byte = c.application_flag;
      }
      if (event == 38) seen_editing_off = *byte;
    };
    DCDocEventData data;
    data.value = &c.state;
    EXPECT_EQ(Send(kDCDocEventAttribute74, data), 0u);
    // The application is asked in every case, also where the state alone settles the outcome, and
    // the question comes before the outcome.
    ASSERT_EQ(observer_.events.size(), 2u);
    EXPECT_EQ(observer_.events[0].id, 40u);
    EXPECT_EQ(observer_.events[0].data, 0u);
    EXPECT_EQ(observer_.events[1].id, 38u);
    EXPECT_EQ(observer_.events[1].data, 7u);
    EXPECT_EQ(seen_editing_off, c.editing_off) << c.state << " " << int(c.application_flag);
    EXPECT_EQ(ArgsOf(AnnoWBBridgePart::kOption, 1),
              (std::vector<std::vector<uint64_t>>{{c.bridge_flag}}))
        << c.state << " " << int(c.application_flag);
  }
  EXPECT_EQ(Send(kDCDocEventAttribute74), 1u);  // no state
}

// ---- SetViewState --------------------------------------------------------------------------------

TEST_F(DCViewDocEventsTest, TheWholeStateIsTakenAndTheDisplayScaleTold) {
  Build();
  // Stands in for a native window; the checks compare its address and do not read it.
  int parent = 0;
  DCViewState state(10, 20, 410, 320);
  state.offset = {5, 6};
  state.scale = 2;
  state.native_window = &parent;
  EXPECT_EQ(View().SetViewState(state), 0u);
  EXPECT_EQ(View().ViewState().rect.left, 10);
  EXPECT_EQ(View().ViewState().rect.bottom, 320);
  EXPECT_EQ(View().ViewState().offset.x, 5);
  EXPECT_EQ(View().ViewState().offset.y, 6);
  EXPECT_EQ(View().ViewState().scale, 2);
  EXPECT_EQ(View().ViewState().native_window, &parent);
  EXPECT_FLOAT_EQ(GetDpiScale().DisplayScale(), 2);
}

TEST_F(DCViewDocEventsTest, TheWindowMovesOnlyToAnotherValidFrame) {
  BuildWithCanvas();
  ASSERT_NE(window_, nullptr);
  int parent = 0;
  const auto set_frame = [&](int32_t l, int32_t t, int32_t r, int32_t b) {
    DCViewState state(l, t, r, b);
    state.native_window = &parent;
    return View().SetViewState(state);
  };
  // Same rectangle as before but a new parent: the frame alone decides, so the window is not
  // moved.
  EXPECT_EQ(set_frame(0, 0, kFrameWidth, kFrameHeight), 0u);  // the frame it has
  EXPECT_TRUE(window_->frames.empty());
  EXPECT_EQ(set_frame(10, 20, 410, 320), 0u);
  ASSERT_EQ(window_->frames.size(), 1u);
  EXPECT_EQ(window_->frames[0].rect.left, 10);
  EXPECT_EQ(window_->frames[0].rect.top, 20);
  EXPECT_EQ(window_->frames[0].rect.right, 410);
  EXPECT_EQ(window_->frames[0].rect.bottom, 320);
  EXPECT_EQ(window_->frames[0].parent, &parent);
  // A frame with no width, one with no height and one whose right side lies left of its left side.
  // The view keeps each of them as its state but does not pass them to the window.
  for (const auto& [l, t, r, b] : std::vector<std::array<int32_t, 4>>{
           {50, 20, 50, 320}, {10, 320, 410, 320}, {410, 20, 10, 320}}) {
    EXPECT_EQ(set_frame(l, t, r, b), 0u);
    EXPECT_EQ(View().ViewState().rect.left, l);  // taken all the same
  }
  // Still the single move from the valid frame above.
  EXPECT_EQ(window_->frames.size(), 1u);
}

TEST_F(DCViewDocEventsTest, TheLayersTakeTheNewTransformAndRedrawAtTheNextTick) {
  BuildWithCanvas();
  const auto shape = AddObj(1, {100, 100, 200, 150});
  Settle();
  EXPECT_EQ(SeeAt(2, 10, 20), 0u);
  // Both layers must follow the view, or feedback would appear away from the content it belongs
  // to. At scale 2 and offset (10, 20) the y translation is 600 - 20 = 580, measured from the
  // bottom.
  for (CAnnoLayer* layer : {ContentLayer(), FeedbackLayer()}) {
    ASSERT_NE(layer, nullptr);
    CAnnoTransform transform;
    ASSERT_EQ(layer->DeviceContext()->GetTransform(transform), 0u);
    EXPECT_FLOAT_EQ(transform.Matrix().a, 2);
    EXPECT_FLOAT_EQ(transform.Matrix().d, -2);
    EXPECT_FLOAT_EQ(transform.Matrix().tx, 10);
    EXPECT_FLOAT_EQ(transform.Matrix().ty, kFrameHeight - 20);
  }
  // The transforms have changed already, but the content is not drawn again until the refresh
  // period has passed, so several state changes in a row need not redraw the page each time.
  EXPECT_EQ(DrawsOf(IdOf(shape)), 0u);
  advance(CDCView::kRefreshPeriodMs);
  pump();
  EXPECT_EQ(DrawsOf(IdOf(shape)), 1u);
}

}  // namespace
}  // namespace dc_view_test
