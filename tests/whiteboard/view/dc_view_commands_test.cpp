// The view's command gate and the tools' notifications: what reaches the document and what the
// view does around it (selection reports, tool switches, the connector start, redraws, commits),
// and the events, tool switches and clicks the tools' notifications become.
#include <algorithm>
#include <list>
#include <string>

#include "tests/whiteboard/view/dc_view_test_support.h"

namespace dc_view_test {
namespace {

using wbsdk::data::IWBObj;
using wbsdk::data::WBObjRect;

// Tool types. The same numbers are what ToolType() answers, what UseTool takes and what notice 4
// carries as its second argument.
constexpr uint32_t kPickerType = 9;
constexpr uint32_t kPenType = 1;
// Operation numbers count separately for each bridge part, so 4 is a shape report on the object
// panel and an undo state on the toolbar. Filter the calls by part before comparing an op.
constexpr uint32_t kShapePanelOp = 4;
constexpr uint32_t kToolbarUndoState = 4;
// An event id the application's observer receives. kPlacementEndEdit below goes the other way: the
// test feeds it into the view through OnWindowEvent.
constexpr uint32_t kEndEditEvent = 18;
constexpr uint32_t kPlacementEndEdit = 10;  // the window event that ends the text editing
// Memory order of the layers' pixels: blue, green, red, alpha.
constexpr Pixel kRed{0, 0, 255, 255};

class DCViewCommandsTest : public DCViewTest {
 protected:
  // The base interface's OnCmd takes an untyped pointer and a handled flag. Calls on View() itself
  // use the two-argument form, which takes a 64-bit word instead.
  CAnnoCmdObserver& Gate() { return *view_; }
  // Drops the handled flag; tests that care about it call Gate() directly. Leaving out the
  // parameter sends null, which is a case of its own for several codes.
  uint32_t Command(uint32_t code, void* param = nullptr) {
    bool handled = false;
    return Gate().OnCmd(code, param, handled);
  }
  // An object on the active page spanning the rectangle, and its drawable.
  std::shared_ptr<CDCObj> AddDrawable(const WBObjRect& rect) {
    return CreateDCObjFromElement(AddObj(1, rect));
  }
  // Marks the data object itself, without sending a command through the gate. The document's
  // selected count rises to 1, but the test has not asked for a report to the panel.
  static void Select(const std::shared_ptr<CDCObj>& object) {
    ASSERT_EQ(object->GetWBObj()->SetSelectState(3, false), 0u);
  }
  size_t PageCount() {
    std::vector<DCPageState> states;
    doc_->GetPageStates(states);
    return states.size();
  }
  // The object panel's calls: the shape reports carry their screen rectangle.
  std::vector<BridgeCall> PanelCalls() const {
    return bridge_.CallsTo(AnnoWBBridgePart::kObjectPanel);
  }
  // Must run before the command whose report is examined: it tells the recording bridge that
  // argument 0 of this op is a rectangle, and the tests then read its four floats from the call's
  // rects.
  void MarkShapePanelRect() {
    bridge_.MarkRect(static_cast<uint32_t>(AnnoWBBridgePart::kObjectPanel), kShapePanelOp, 0);
  }
  size_t UndoStateReports() const {
    size_t count = 0;
    for (const BridgeCall& call : bridge_.CallsTo(AnnoWBBridgePart::kToolbar)) {
      if (call.op == kToolbarUndoState) ++count;
    }
    return count;
  }
  // Colours are 0x00BBGGRR, so 0x0000FF at alpha 1 reads back as kRed. The draw session ends with
  // this function, before a test looks at the pixels.
  static void Paint(CAnnoLayer* layer, uint32_t rgb) {
    CAnnoLayerDrawSession session(layer);
    session.DeviceContext()->ClearAndInvalidate(&rgb, 1.0f);
  }
  // The tool of that type made current as the application switches.
  RecordingWBTool& UseTool(uint32_t type) {
    // Sets the tool directly, so it needs neither a local user nor the shortcut right. Tests of
    // the switching itself go through the gate, where that right decides which tool comes up.
    RecordingWBTool& tool = RecordingToolOfType(type);
    EXPECT_EQ(View().SetCurrentTool(&tool), 0u);
    return tool;
  }
  static std::vector<uint32_t> MessageIds(const RecordingWBTool& tool) {
    std::vector<uint32_t> ids;
    for (const AnnoToolMessage& message : tool.input.messages) ids.push_back(message.message);
    return ids;
  }
};

// ---- The gate without the application ------------------------------------------------------

TEST_F(DCViewCommandsTest, WithoutTheApplicationEveryCodeFailsAndTheDocumentStaysAsItWas) {
  // Canvas, user, right and a selected object are all in place, so that many codes would have
  // something to act on and the missing application is what stops them.
  BuildWithCanvas();
  SetLocalUserWithShortcuts();
  std::shared_ptr<CDCObj> shape = AddDrawable({100, 100, 200, 150});
  Select(shape);
  const size_t pages = PageCount();
  View().SetAppObserver(nullptr);

  for (uint32_t code = 0; code <= 80; ++code) {
    bool handled = false;
    EXPECT_EQ(Gate().OnCmd(code, nullptr, handled), 1u) << "code " << code;
    EXPECT_FALSE(handled) << "code " << code;
  }
  // The parameter of the object codes is the address of a shared_ptr<CDCObj>, not of the object.
  // As it passes through void*, the compiler cannot catch the wrong one.
  EXPECT_EQ(Command(3, &shape), 1u);
  EXPECT_EQ(View().OnCmd(38, uint64_t{0}), 1u);

  // An unchanged count shows that 38, sent in both forms above, added no page.
  EXPECT_EQ(PageCount(), pages);
  EXPECT_EQ(doc_->GetSelectedCount(), 1u);  // neither deleted nor removed
  EXPECT_EQ(View().CurrentTool(), nullptr);
}

// ---- Passing on to the document ------------------------------------------------------------

TEST_F(DCViewCommandsTest, CodesOfTheDocumentReachItWithTheirParameter) {
  Build();
  const size_t pages = PageCount();

  EXPECT_EQ(View().OnCmd(38, uint64_t{0}), 0u);  // a page added and shown
  ASSERT_EQ(PageCount(), pages + 1);
  const uint64_t added = doc_->GetActivePageID();
  EXPECT_NE(added, PageId(first_page_));

  // Here the 64-bit word is the page id itself, not a pointer to one.
  EXPECT_EQ(View().OnCmd(42, PageId(first_page_)), 0u);
  EXPECT_EQ(doc_->GetActivePageID(), PageId(first_page_));
}

// Zero is not the answer of every code in this state: 54 fails without a document, as the commit
// test below checks.
TEST_F(DCViewCommandsTest, WithoutDocumentThePassedOnCodesAnswerZero) {
  Build();
  View().SetDocument(nullptr);
  for (uint32_t code : {0u, 29u, 38u, 60u, 66u, 70u}) {
    EXPECT_EQ(Command(code), 0u) << "code " << code;
  }
}

// ---- Selection reports ---------------------------------------------------------------------

TEST_F(DCViewCommandsTest, ASelectedObjectIsReportedAtTheViewsFactorAndOffset) {
  BuildWithCanvas();
  ConnectBridge();
  MarkShapePanelRect();
  UseTool(kPickerType);  // the document's selection notice goes to it
  std::shared_ptr<CDCObj> shape = AddDrawable({100, 100, 200, 150});
  SeeAt(2, 10, 20);
  View().SetMagnificationValue(1.5f);
  for (const uint32_t code : {14u, 67u}) {
    SCOPED_TRACE(code);
    // Without this the second round could pass on the report that code 14 left behind; 67 has to
    // bring up its own.
    Command(53);  // the report before goes
    ASSERT_EQ(View().Controller().SelectedObject(), nullptr);
    Forget();

    EXPECT_EQ(Command(code, &shape), 0u);
    const std::vector<BridgeCall> panel = PanelCalls();
    ASSERT_FALSE(panel.empty());
    EXPECT_EQ(panel.back().op, kShapePanelOp);
    // The decorated box at display scale 2: (100, 100)-(200, 150) padded by 6 and grown by the
    // connection points' margin of 64, (30, 30)-(270, 220); times 2 × 1.5, then the offset.
    ASSERT_EQ(panel.back().rects.size(), 1u);
    // The combined factor is 2 × 1.5 = 3, so x runs from 30 × 3 + 10 = 100 to 270 × 3 + 10 = 820,
    // and y from 30 × 3 + 20 = 110 to 220 × 3 + 20 = 680. The offset is added after scaling and is
    // not magnified.
    EXPECT_EQ(panel.back().rects[0].second, (std::array<float, 4>{100, 110, 820, 680}));
    ASSERT_NE(View().Controller().SelectedObject(), nullptr);
    // Compared by id, so the controller is free to hold another drawable of the same object.
    EXPECT_EQ(View().Controller().SelectedObject()->GetObjID(), shape->GetObjID());
  }
}

TEST_F(DCViewCommandsTest, WithoutObjectNothingIsReported) {
  BuildWithCanvas();
  ConnectBridge();
  std::shared_ptr<CDCObj> empty;
  for (const uint32_t code : {14u, 52u, 67u}) {
    // Two ways of having no object: a pointer to an empty shared_ptr, and a null pointer. Both
    // must be told apart from a real object before anything is dereferenced.
    Command(code, &empty);
    Command(code);
  }
  EXPECT_TRUE(PanelCalls().empty());
}

TEST_F(DCViewCommandsTest, TheReportIsDroppedByTheCodesThatEndTheSelection) {
  // 3 also removes its object; 15 and 68 clear the selection; 47 redraws; 53 only drops.
  BuildWithCanvas();
  ConnectBridge();
  UseTool(kPickerType);
  for (const uint32_t code : {3u, 15u, 47u, 53u, 68u}) {
    SCOPED_TRACE(code);
    // Each round needs its own object, because code 3 takes the one it is given off the page.
    std::shared_ptr<CDCObj> shape = AddDrawable({100, 100, 200, 150});
    ASSERT_EQ(Command(14, &shape), 0u);
    ASSERT_NE(View().Controller().SelectedObject(), nullptr);
    Forget();

    EXPECT_EQ(Command(code, &shape), 0u);
    EXPECT_EQ(View().Controller().SelectedObject(), nullptr);
    const std::vector<BridgeCall> panel = PanelCalls();
    ASSERT_FALSE(panel.empty());
    EXPECT_EQ(panel.back().op, kBridgePanelClose);
  }
}

TEST_F(DCViewCommandsTest, RemovingDropsTheReportBeforeTheObjectGoes) {
  BuildWithCanvas();
  ConnectBridge();
  std::shared_ptr<CDCObj> shape = AddDrawable({100, 100, 200, 150});
  Select(shape);
  ASSERT_EQ(doc_->GetSelectedCount(), 1u);

  EXPECT_EQ(Command(3, &shape), 0u);
  EXPECT_EQ(doc_->GetSelectedCount(), 0u);
  std::list<std::shared_ptr<IWBObj>> left;
  // Asks the data page, not the view, so the object must be gone from the document's data and not
  // merely deselected. It was the only one on the page, hence an empty list.
  ActiveDataPage()->GetAllObjs(left);
  EXPECT_TRUE(left.empty());
}

TEST_F(DCViewCommandsTest, ReportingAgainClosesThePanelThenReports) {
  BuildWithCanvas();
  ConnectBridge();
  MarkShapePanelRect();
  std::shared_ptr<CDCObj> shape = AddDrawable({100, 100, 200, 150});

  EXPECT_EQ(Command(52, &shape), 0u);
  const std::vector<BridgeCall> panel = PanelCalls();
  // Exactly two calls, although this test made no earlier report: the close is sent even when
  // there is nothing to replace.
  ASSERT_EQ(panel.size(), 2u);
  EXPECT_EQ(panel[0].op, kBridgePanelClose);
  EXPECT_EQ(panel[1].op, kShapePanelOp);
}

// ---- The end-edit report -------------------------------------------------------------------

TEST_F(DCViewCommandsTest, TheEndOfEditingIsReportedOnceAfterTheWindowSaysSo) {
  Build();
  EXPECT_EQ(Command(16), 0u);
  EXPECT_TRUE(observer_.Of(kEndEditEvent).empty());

  // The window event arms the report and the next code 16 spends it. Code 16 before the event, or
  // a second one after it, sends nothing.
  View().OnWindowEvent(kPlacementEndEdit);
  EXPECT_EQ(Command(16), 0u);
  ASSERT_EQ(observer_.Of(kEndEditEvent).size(), 1u);
  EXPECT_EQ(observer_.Of(kEndEditEvent)[0].data, 0u);
  EXPECT_EQ(observer_.Of(kEndEditEvent)[0].value, 0u);

  EXPECT_EQ(Command(16), 0u);
  EXPECT_EQ(observer_.Of(kEndEditEvent).size(), 1u);
}

TEST_F(DCViewCommandsTest, ASelectionChangeAfterTheEditingEndedDropsTheReport) {
  Build();
  std::shared_ptr<CDCObj> shape = AddDrawable({100, 100, 200, 150});
  for (const uint32_t code : {14u, 15u, 67u, 68u}) {
    SCOPED_TRACE(code);
    // Armed anew for each code, since the code under test is expected to disarm it. The observer's
    // events are not cleared between rounds, so a report from any round would fail the check from
    // then on.
    View().OnWindowEvent(kPlacementEndEdit);

    Command(code, &shape);
    EXPECT_EQ(Command(16), 0u);
    EXPECT_TRUE(observer_.Of(kEndEditEvent).empty());
  }
}

// ---- Tool switches -------------------------------------------------------------------------

struct PickerCase {
  uint32_t code;
  bool with_right;
  uint32_t result;
  // Type 0 is a real tool and not the absence of one: in the last row code 51 answers 1, yet a
  // tool is current afterwards.
  uint32_t tool_type;  // current afterwards
};

TEST_F(DCViewCommandsTest, ThePickerCodesSwitchToThePicker) {
  // Without the shortcut right the application gives tool 0 instead.
  const PickerCase cases[] = {
      {33, true, 0, kPickerType}, {34, true, 0, kPickerType}, {51, true, 0, kPickerType},
      {51, false, 1, 0},
  };
  Build();
  for (const PickerCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.code << " right " << c.with_right);
    // Starting from no tool makes each row prove a switch of its own instead of inheriting the
    // picker from the row before.
    View().SetCurrentTool(nullptr);
    SetLocalUserWithShortcuts(c.with_right);
    bool handled = false;

    EXPECT_EQ(Gate().OnCmd(c.code, nullptr, handled), c.result);
    ASSERT_NE(View().CurrentTool(), nullptr);
    EXPECT_EQ(View().CurrentTool()->ToolType(), c.tool_type);
    // The flag is independent of the answer: 51 leaves it false even when it switches to the
    // picker and answers 0, while 33 and 34 set it.
    EXPECT_EQ(handled, c.code != 51);
  }
}

TEST_F(DCViewCommandsTest, ARightPressPansAndReturnsToThePickerOnRelease) {
  Build();
  SetLocalUserWithShortcuts();
  bool handled = false;

  EXPECT_EQ(Gate().OnCmd(35, nullptr, handled), 0u);
  EXPECT_TRUE(handled);
  EXPECT_EQ(View().CurrentTool(), &PanTool());
  // The tool keeps a mark of how it was entered. The next test checks that the mark stays off when
  // the switch to the pan tool fails.
  EXPECT_TRUE(PanTool().EnteredByRightPress());
}

TEST_F(DCViewCommandsTest, ARightPressWithoutThePanToolFails) {
  Build();
  SetLocalUserWithShortcuts(false);
  EXPECT_EQ(Command(35), 1u);
  EXPECT_FALSE(PanTool().EnteredByRightPress());
}

TEST_F(DCViewCommandsTest, EditingTextSwitchesToThePickerWhichEditsTheObject) {
  Build();
  SetLocalUserWithShortcuts();
  std::shared_ptr<CDCObj> shape = AddDrawable({100, 100, 200, 150});

  EXPECT_EQ(Command(21, &shape), 0u);
  RecordingWBTool& picker = RecordingToolOfType(kPickerType);
  EXPECT_EQ(View().CurrentTool(), &picker);
  ASSERT_EQ(picker.begun_text.size(), 1u);
  EXPECT_EQ(picker.begun_text[0], shape);
}

TEST_F(DCViewCommandsTest, EditingTextIsLeftAloneWhenThePickerDidNotComeUp) {
  Build();
  SetLocalUserWithShortcuts(false);
  std::shared_ptr<CDCObj> shape = AddDrawable({100, 100, 200, 150});

  Command(21, &shape);
  // Tool 0 did become current here, so it is checked as well as the picker: the object must not be
  // handed to whichever tool happens to be current.
  EXPECT_TRUE(RecordingToolOfType(0).begun_text.empty());
  EXPECT_TRUE(RecordingToolOfType(kPickerType).begun_text.empty());
}

TEST_F(DCViewCommandsTest, TheCurrentToolIsCancelledOrEnded) {
  Build();
  EXPECT_EQ(Command(36), 0u);  // no tool: nothing to do
  EXPECT_EQ(Command(69), 0u);
  RecordingWBTool& pen = UseTool(kPenType);
  Forget();

  EXPECT_EQ(Command(36), 0u);
  // Code 36 arrives as a tool message and code 69 as a call on the tool, so they are recorded in
  // different places. The journal checked below holds the second alone.
  EXPECT_EQ(MessageIds(pen), std::vector<uint32_t>{kAnnoMsgCancelDrawing});
  EXPECT_EQ(Command(69), 0u);
  EXPECT_EQ(journal_, Journal{"tool1.EndEditing none"});
}

// ---- The connector start -------------------------------------------------------------------

struct ConnectorCase {
  // The indices do not run round the box. 0 is the side c0-c1, 1 is c2-c3, 2 is c3-c0 and 3 is
  // c1-c2, so opposite sides are paired. For c1 (100, 0) and c2 (100, 50), index 3 gives (100,
  // 25).
  uint32_t index;
  int32_t x, y;  // where the drag starts
};

class DCViewConnectorStartTest : public DCViewCommandsTest,
                                 public testing::WithParamInterface<ConnectorCase> {};

TEST_P(DCViewConnectorStartTest, AConnectorStartsAtTheMiddleOfTheSideItsIndexNames) {
  const ConnectorCase c = GetParam();
  Build();
  SetLocalUserWithShortcuts();
  std::shared_ptr<CDCObj> shape = AddDrawable({0, 0, 100, 50});
  const CDCObjOutline corners = shape->GetTransformedOrientedBounds();
  // The expected points below rest on this corner order, so it is checked first. A change of order
  // then fails here and not as a puzzling wrong midpoint.
  ASSERT_EQ(corners.points.size(), 4u);
  ASSERT_EQ(corners.points[1].x, 100);
  ASSERT_EQ(corners.points[3].y, 50);
  // The 7 is the pointer's id, which the line tool must take over both as its active pointer and
  // as the one handed to it.
  ConnectorStartRequest request{7, shape, c.index};

  EXPECT_EQ(Command(65, &request), 0u);
  RecordingLineTool& line = LineTool();
  ASSERT_EQ(View().CurrentTool(), &line);
  EXPECT_EQ(line.ActivePointerId(), 7u);
  EXPECT_EQ(line.HandedOverPointerId(), 7u);
  EXPECT_EQ(line.StartObject(), shape);
  EXPECT_EQ(line.StartIndex(), c.index);
  EXPECT_TRUE(line.IsPressed());
  EXPECT_EQ(line.StartPoint().x, c.x);
  EXPECT_EQ(line.StartPoint().y, c.y);
}

// Corners c0..c3 of the box (0, 0)-(100, 50): (0, 0), (100, 0), (100, 50), (0, 50).
INSTANTIATE_TEST_SUITE_P(Sides, DCViewConnectorStartTest,
                         testing::Values(ConnectorCase{0, 50, 0}, ConnectorCase{1, 50, 50},
                                         ConnectorCase{2, 0, 25}, ConnectorCase{3, 100, 25}),
                         [](const testing::TestParamInfo<ConnectorCase>& info) {
                           // Gives names such as Index0. GoogleTest wants these suffixes unique
                           // and made of letters, digits and underscores.
                           return "Index" + std::to_string(info.param.index);
                         });

TEST_F(DCViewCommandsTest, AConnectionIndexThatNamesNoSideStartsNothing) {
  Build();
  SetLocalUserWithShortcuts();
  std::shared_ptr<CDCObj> shape = AddDrawable({0, 0, 100, 50});
  // The sides are 0 to 3, so 4 is the first index past them. The command still answers 0 and the
  // line tool still comes up; just the press is left out.
  ConnectorStartRequest request{7, shape, 4};

  EXPECT_EQ(Command(65, &request), 0u);
  RecordingLineTool& line = LineTool();
  EXPECT_EQ(View().CurrentTool(), &line);
  EXPECT_FALSE(line.IsPressed());
  EXPECT_EQ(line.StartObject(), nullptr);
  EXPECT_EQ(line.StartPoint().x, 0);
  EXPECT_EQ(line.StartPoint().y, 0);
}

TEST_F(DCViewCommandsTest, AConnectorStartNeedsItsRequestAndTheConnectorTool) {
  Build();
  SetLocalUserWithShortcuts();
  EXPECT_EQ(Command(65), 1u);  // the tool is switched all the same
  EXPECT_EQ(View().CurrentTool(), &LineTool());

  // A request without an object answers 0, whereas no request at all, or a switch that ended at
  // another tool, answers 1. None of the three presses the line tool.
  ConnectorStartRequest without_object{7, nullptr, 0};
  EXPECT_EQ(Command(65, &without_object), 0u);
  EXPECT_FALSE(LineTool().IsPressed());

  SetLocalUserWithShortcuts(false);  // the application gives tool 0
  std::shared_ptr<CDCObj> shape = AddDrawable({0, 0, 100, 50});
  ConnectorStartRequest request{7, shape, 0};
  EXPECT_EQ(Command(65, &request), 1u);
  EXPECT_FALSE(LineTool().IsPressed());
}

TEST_F(DCViewCommandsTest, AConnectionPointBeyondTheIntegerRangeStartsNothing) {
  // An object's geometry may come from a peer: its side's middle is no tool point.
  Build();
  SetLocalUserWithShortcuts();
  // Floats near 1e20 lie about 8.8e12 apart, so the added 100 vanishes and both ends of the side
  // are 1e20. Its middle is far above 2147483647, the largest int32_t, and converting such a float
  // to an integer is undefined in C++, so the range must be tested before the conversion.
  std::shared_ptr<CDCObj> far_away = AddDrawable({1e20f, 0, 1e20f + 100, 50});
  ConnectorStartRequest request{7, far_away, 0};

  EXPECT_EQ(Command(65, &request), 1u);
  EXPECT_FALSE(LineTool().IsPressed());
  EXPECT_EQ(LineTool().StartObject(), nullptr);
}

// ---- Pan, redraws and commits --------------------------------------------------------------

TEST_F(DCViewCommandsTest, ThePanToolsDeltaMovesTheOffset) {
  Build();
  const float delta[2] = {5, -3};
  // Code 22 takes the address of a pointer to two floats, one level more than notice 8, which gets
  // the floats' address directly.
  const float* pointer = delta;

  EXPECT_EQ(Command(22, &pointer), 0u);
  EXPECT_FLOAT_EQ(View().ViewState().offset.x, 5);
  EXPECT_FLOAT_EQ(View().ViewState().offset.y, -3);
}

TEST_F(DCViewCommandsTest, APanWithoutDeltaFails) {
  Build();
  const float* none = nullptr;
  EXPECT_EQ(Command(22), 1u);
  // Either level may be null, the parameter or the pointer it leads to, and both must fail without
  // touching the offset.
  EXPECT_EQ(Command(22, &none), 1u);
  EXPECT_EQ(View().ViewState().offset.x, 0);
  EXPECT_EQ(View().ViewState().offset.y, 0);
}

TEST_F(DCViewCommandsTest, PointerCaptureIsHandledAndDoesNothing) {
  Build();
  for (const uint32_t code : {31u, 32u}) {
    bool handled = false;
    EXPECT_EQ(Gate().OnCmd(code, nullptr, handled), 0u);
    EXPECT_TRUE(handled);
  }
  EXPECT_TRUE(observer_.events.empty());
}

TEST_F(DCViewCommandsTest, ClearingTheDrawingsLeavesTheFeedbackLayerTransparent) {
  BuildWithCanvas();
  // Painted first because a layer that was transparent all along would pass the check below
  // without any clearing.
  Paint(FeedbackLayer(), 0x0000FF);
  ASSERT_EQ(PixelOf(FeedbackLayer(), 10, 10), kRed);

  EXPECT_EQ(Command(28), 0u);
  EXPECT_EQ(PixelOf(FeedbackLayer(), 10, 10)[3], 0);
}

TEST_F(DCViewCommandsTest, TheRedrawCodesDrawThePage) {
  BuildWithCanvas();
  auto shape = AddObj(1, {100, 100, 200, 150});
  for (const uint32_t code : {37u, 47u, 49u, 50u}) {
    SCOPED_TRACE(code);
    Forget();

    // The answer is left unchecked, as 49 also goes on to a document that does not take it. The
    // drawing is what the four codes share, and other journal entries may surround it.
    Command(code);
    const std::string drawn = "draw " + std::to_string(IdOf(shape)) + " 0 0";
    EXPECT_NE(std::find(maker_.journal.begin(), maker_.journal.end(), drawn),
              maker_.journal.end());
  }
}

TEST_F(DCViewCommandsTest, TheCursorCodesShowTheEraserOrTheCurrentToolsCursor) {
  BuildWithCanvas();
  UseTool(kPenType);
  ConnectBridge();
  Forget();
  bool handled = false;

  Gate().OnCmd(49, nullptr, handled);
  EXPECT_FALSE(handled);  // the document does not take it
  EXPECT_NE(std::find(journal_.begin(), journal_.end(), "window.SetToolCursor 5"), journal_.end());
  EXPECT_EQ(UndoStateReports(), 0u);
  Forget();

  // Unlike 49, this code is reported as handled and also commits, which shows as the one undo
  // state report. The cursor number 1 equals the type of the pen that is current here.
  EXPECT_EQ(Gate().OnCmd(50, nullptr, handled), 0u);
  EXPECT_TRUE(handled);
  EXPECT_NE(std::find(journal_.begin(), journal_.end(), "window.SetToolCursor 1"), journal_.end());
  EXPECT_EQ(UndoStateReports(), 1u);  // committed
}

TEST_F(DCViewCommandsTest, CommittingReportsTheUndoState) {
  Build();
  ConnectBridge();
  AddObj(1, {100, 100, 200, 150});  // an operation waiting for its commit
  Forget();

  EXPECT_EQ(Command(54), 0u);
  EXPECT_EQ(UndoStateReports(), 1u);
  View().SetDocument(nullptr);
  EXPECT_EQ(Command(54), 1u);
}

TEST_F(DCViewCommandsTest, ShowingASelectionClearsTheFeedbackToTheBackgroundReportsAndCommits) {
  BuildWithCanvas();
  ConnectBridge();
  MarkShapePanelRect();
  std::shared_ptr<CDCObj> shape = AddDrawable({100, 100, 200, 150});
  Paint(FeedbackLayer(), 0x0000FF);
  Forget();

  EXPECT_EQ(Command(48, &shape), 0u);
  uint32_t color = 0;
  float alpha = 0;
  doc_->GetPageBackground(&color, &alpha);
  const Pixel pixel = PixelOf(FeedbackLayer(), 10, 10);
  // Rounds to the nearest byte: alpha 1 gives 255.5, cut to 255, and alpha 0.5 gives 128. The
  // expected value comes from the document's background, so the test does not depend on which
  // background a new page has.
  EXPECT_EQ(pixel[3], static_cast<uint8_t>(alpha * 255.0f + 0.5f));
  EXPECT_NE(pixel, kRed);
  const std::vector<BridgeCall> panel = PanelCalls();
  ASSERT_FALSE(panel.empty());
  EXPECT_EQ(panel.back().op, kShapePanelOp);
  EXPECT_EQ(UndoStateReports(), 1u);
}

TEST_F(DCViewCommandsTest, ShowingASelectionNeedsItsParameterAndTheFeedbackLayer) {
  Build();  // no layers
  std::shared_ptr<CDCObj> shape = AddDrawable({100, 100, 200, 150});
  // Without a parameter there is nothing to show and the answer is 0. With an object, the feedback
  // layer that Build() does not create is needed, so the command fails.
  EXPECT_EQ(Command(48), 0u);
  EXPECT_EQ(Command(48, &shape), 1u);
}

// ---- Tool notifications --------------------------------------------------------------------

TEST_F(DCViewCommandsTest, TheToolInputRecordGetsTheUserAndTheDocument) {
  Build();
  uint32_t record[3] = {0, 0, 0};

  // The record is three 32-bit words, passed as an address in the integer argument and filled in
  // place.
  EXPECT_EQ(Gate().OnNotify(0, 0, reinterpret_cast<uintptr_t>(record)), 0u);
  EXPECT_EQ(record[0], 0x1C00u);
  EXPECT_EQ(record[1], doc_->GetDocId());
  EXPECT_EQ(record[2], 0xFFFFFFFFu);

  View().SetDocument(nullptr);
  EXPECT_EQ(Gate().OnNotify(0, 0, reinterpret_cast<uintptr_t>(record)), 0u);
  // The same record is used again, so the document's id from the first call must be overwritten,
  // not merely left unset.
  EXPECT_EQ(record[1], 0xFFFFFFFFu);
  EXPECT_EQ(Gate().OnNotify(0, 0, 0), 1u);
}

TEST_F(DCViewCommandsTest, ThePickerNoticeClicksAtThePageOfTheViewPoint) {
  BuildWithCanvas();
  SetLocalUserWithShortcuts();
  SeeAt(2, 10, 10);
  tagAnnoPoint point{110, 60};

  EXPECT_EQ(Gate().OnNotify(4, kPickerType, reinterpret_cast<uintptr_t>(&point)), 0u);
  RecordingWBTool& picker = RecordingToolOfType(kPickerType);
  ASSERT_EQ(View().CurrentTool(), &picker);
  ASSERT_EQ(MessageIds(picker), (std::vector<uint32_t>{kAnnoMsgLButtonDown, kAnnoMsgLButtonUp}));
  for (const AnnoToolMessage& message : picker.input.messages) {
    // View to page: (110 - 10) / 2 = 50 and (60 - 10) / 2 = 25. Press and release carry the same
    // point, which makes them a click and not a drag.
    EXPECT_EQ(message.lParam, AnnoPackMessagePoint(50, 25));
  }
}

TEST_F(DCViewCommandsTest, AnotherToolNoticeOnlySwitches) {
  Build();
  SetLocalUserWithShortcuts();
  tagAnnoPoint point{110, 60};

  // The same notice with the same point as for the picker, but the pen gets no message: a click
  // there would be input to a drawing tool.
  EXPECT_EQ(Gate().OnNotify(4, kPenType, reinterpret_cast<uintptr_t>(&point)), 0u);
  RecordingWBTool& pen = RecordingToolOfType(kPenType);
  EXPECT_EQ(View().CurrentTool(), &pen);
  EXPECT_TRUE(pen.input.messages.empty());
}

TEST_F(DCViewCommandsTest, TheSavedToolComesBack) {
  Build();
  SetLocalUserWithShortcuts();
  UseTool(kPenType);
  // Switching away from the pen is what saves it. Notice 5 then takes no argument for the type and
  // goes back to the tool before the picker.
  UseTool(kPickerType);

  EXPECT_EQ(Gate().OnNotify(5, 0, 0), 0u);
  EXPECT_EQ(View().CurrentTool(), &RecordingToolOfType(kPenType));
}

TEST_F(DCViewCommandsTest, DrawingStateAndPointerPositionBecomeEvents) {
  Build();
  int32_t position[2] = {3, 4};
  const uintptr_t where = reinterpret_cast<uintptr_t>(position);

  EXPECT_EQ(Gate().OnNotify(6, 42, 3), 0u);
  EXPECT_EQ(Gate().OnNotify(9, 0, where), 0u);
  ASSERT_EQ(observer_.events.size(), 2u);
  EXPECT_EQ(observer_.events[0].id, 19u);
  EXPECT_EQ(observer_.events[0].data, 42u);
  EXPECT_EQ(observer_.events[0].value, 3u);
  EXPECT_EQ(observer_.events[1].id, 36u);
  EXPECT_EQ(observer_.events[1].data, 0u);
  // The address is handed on as it came, so the application reads the caller's own two integers,
  // which have to stay alive during the call.
  EXPECT_EQ(observer_.events[1].value, where);

  observer_.result = 1;  // the application's answer is the notice's
  EXPECT_EQ(Gate().OnNotify(6, 42, 0), 1u);
}

TEST_F(DCViewCommandsTest, ThePanNoticeMovesTheOffset) {
  Build();
  const float delta[2] = {5, -3};
  EXPECT_EQ(Gate().OnNotify(8, 0, reinterpret_cast<uintptr_t>(delta)), 0u);
  EXPECT_FLOAT_EQ(View().ViewState().offset.x, 5);
  EXPECT_FLOAT_EQ(View().ViewState().offset.y, -3);
  // A missing delta answers 0 here, while command 22 fails on one.
  EXPECT_EQ(Gate().OnNotify(8, 0, 0), 0u);
}

TEST_F(DCViewCommandsTest, TheRefreshNoticeRedrawsAndUnknownNoticesFail) {
  BuildWithCanvas();
  auto shape = AddObj(1, {100, 100, 200, 150});
  Forget();
  EXPECT_EQ(Gate().OnNotify(1, 0, 0), 0u);
  EXPECT_FALSE(maker_.journal.empty());

  // Notice 3 is known and answers 0 without telling the application. In the list below, 2 and 7
  // are gaps between known codes and the rest lie past the last one, 9.
  EXPECT_EQ(Gate().OnNotify(3, 1, 0), 0u);
  for (const uint32_t code : {2u, 7u, 10u, 11u, 0xFFFFFFFFu}) {
    EXPECT_EQ(Gate().OnNotify(code, 0, 0), 1u) << "code " << code;
  }
  EXPECT_TRUE(observer_.events.empty());
}

}  // namespace
}  // namespace dc_view_test
