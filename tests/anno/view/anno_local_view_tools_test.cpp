// The local view as its tools' owner: the commands it carries out itself and those it passes to
// the documents, the notifications (tool input throttled into tool-input PDUs), object ids for a
// table of users, the one arrow per participant, and a pen stroke from window input to the page.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "anno/doc/anno_obj_arrow.h"
#include "anno/doc/anno_obj_auto_shape.h"
#include "anno/doc/anno_obj_scribble.h"
#include "anno/doc/anno_obj_textbox.h"
#include "anno/tools/anno_multi_tool.h"
#include "anno/tools/anno_tool_factory.h"
#include "anno/tools/anno_tool_eraser.h"
#include "anno/tools/anno_tool_pen.h"
#include "anno/tools/anno_tool_picker.h"
#include "anno/tools/anno_tool_spotlight.h"
#include "anno/view/anno_pdu_classes.h"
#include "tests/anno/doc/anno_obj_test_support.h"
#include "tests/anno/tools/anno_scripted_text_input.h"
#include "tests/anno/view/anno_local_view_fixture.h"

namespace anno_view_test {
namespace {

using View = CAnnoLocalViewImpl;

bool Contains(const Journal& journal, const std::string& entry) {
  return std::find(journal.begin(), journal.end(), entry) != journal.end();
}

// ---- Commands -----------------------------------------------------------------------------------

TEST_F(LocalViewTest, CommandsTheViewCarriesOutItself) {
  struct Case {
    const char* name;
    uint32_t mode;
    uint32_t command;
    Journal window_calls;
    std::vector<ViewEventRecord> events;
    bool handled;
  };
  const std::vector<Case> cases = {
      {"capture", 0, 31, {"window.SetCapture 1"}, {}, true},
      {"release", 0, 32, {"window.SetCapture 0"}, {}, true},
      {"right click", 0, 33, {}, {{1, 0, 0}}, true},
      {"right click, second annotation", 1, 33, {}, {{1, 9, 0}}, true},
      {"picker", 0, 34, {}, {{1, 9, 0}}, true},
      {"cursor 5 and redraw", 0, 49, {"window.SetToolCursor 5"}, {}, true},
      {"tool cursor and redraw", 0, 50, {"window.SetToolCursor 2"}, {}, true},
      {"redraw", 0, 37, {}, {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Destroy();
    BuildWithCanvas({.mode = c.mode});
    View().SetCurrentTool(&Tool(2));
    Forget();
    bool handled = false;
    EXPECT_EQ(View().OnCmd(c.command, nullptr, handled), 0u);
    Journal window_calls;
    for (const std::string& entry : journal_) {
      if (entry.rfind("window.", 0) == 0) window_calls.push_back(entry);
    }
    EXPECT_EQ(window_calls, c.window_calls);
    EXPECT_EQ(observer_.events, c.events);
    EXPECT_EQ(handled, c.handled);
  }
}

TEST_F(LocalViewTest, RedrawCommandsRedrawAndCancelReachesTheTool) {
  BuildWithCanvas();
  View().SetCurrentTool(&Tool(2));
  for (uint32_t command : {37u, 49u, 50u}) {
    SCOPED_TRACE(command);
    Smudge(Layer(View::kMainLayer), 5, 5);
    bool handled = false;
    View().OnCmd(command, nullptr, handled);
    EXPECT_FALSE(Painted(Layer(View::kMainLayer), 5, 5));
  }
  bool handled = false;
  EXPECT_EQ(View().OnCmd(36, nullptr, handled), 0u);
  ASSERT_FALSE(Tool(2).messages.empty());
  EXPECT_EQ(Tool(2).messages.back().message, kAnnoMsgCancelDrawing);
  EXPECT_EQ(Tool(2).messages.back().lParam, 0u);

  View().SetCurrentTool(nullptr);
  EXPECT_EQ(View().OnCmd(36, nullptr, handled), 0u);  // no tool to cancel
}

TEST_F(LocalViewTest, ThePickerCommandSucceedsOnlyWhenThePickerBecameCurrent) {
  Build();
  bool handled = false;
  EXPECT_EQ(View().OnCmd(51, nullptr, handled), 1u);
  EXPECT_EQ(observer_.events, (std::vector<ViewEventRecord>{{1, 9, 0}}));
  observer_.on_event = [this](uint32_t id, const tagAnnoViewEvent& record) {
    if (id == 1) View().SetCurrentTool(&Tool(static_cast<uint32_t>(record.data)));
  };
  EXPECT_EQ(View().OnCmd(51, nullptr, handled), 0u);
  EXPECT_EQ(View().GetToolType(), 9u);
}

TEST_F(LocalViewTest, WithoutObserverNoCommandRuns) {
  BuildWithCanvas();
  View().observer = nullptr;
  bool handled = false;
  EXPECT_EQ(View().OnCmd(31, nullptr, handled), 1u);
  EXPECT_FALSE(handled);
  uint8_t flag = 0;
  EXPECT_EQ(View().DoCommand(38, 0, flag), 1u);
  EXPECT_EQ(document_->Pages()->PagesShown(), 1u);
  EXPECT_TRUE(journal_.empty());
}

TEST_F(LocalViewTest, ErasingThroughTheViewMakesTheWindowKeyAndSetsHandled) {
  BuildWithCanvas();
  CAnnoRefPtr<CAnnoObj> stroke = Stroke({{10, 20}, {50, 20}});
  uint8_t handled = 0;
  document_->DoCommand(1, reinterpret_cast<uintptr_t>(stroke.Get()), handled);
  ASSERT_EQ(document_->CurrentPage()->Objects()->LiveCount(), 1u);
  Forget();
  handled = 0;
  EXPECT_EQ(View().DoCommand(27, 0, handled), 0u);
  EXPECT_EQ(handled, 1u);
  EXPECT_EQ(document_->CurrentPage()->Objects()->LiveCount(), 0u);
  EXPECT_TRUE(Contains(journal_, "window.MakeKey"));

  // The host's removal: the document reports it, and the view clears its feedback layer.
  Smudge(Layer(View::kFeedbackLayer), 5, 5);
  handled = 0;
  View().DoCommand(28, 0, handled);
  EXPECT_FALSE(Painted(Layer(View::kFeedbackLayer), 5, 5));

  // Without a document the erase fails, and the feedback layer is cleared even so.
  Smudge(Layer(View::kFeedbackLayer), 5, 5);
  View().document = nullptr;
  EXPECT_EQ(View().DoCommand(28, 0, handled), 1u);
  EXPECT_FALSE(Painted(Layer(View::kFeedbackLayer), 5, 5));
  EXPECT_EQ(View().DoCommand(25, 0x1C00, handled), 1u);
}

TEST_F(LocalViewTest, OtherCommandsReachTheViewerDocumentAndThenTheMainDocument) {
  BuildWithCanvas({.sharer = false});
  CAnnoRefPtr<CAnnoObj> stroke = Stroke({{10, 20}, {50, 20}});
  stroke->SetOwner(0x1C00, viewer_->GetDocId(), viewer_->CurrentPageId());
  const size_t queued = remote_->QueuedToSend();
  bool handled = false;
  EXPECT_EQ(View().OnCmd(1, stroke.Get(), handled), 0u);
  EXPECT_TRUE(handled);
  // The viewer document shows it until the presenter has it; the main document sends it on.
  EXPECT_EQ(viewer_->CurrentPage()->Objects()->LiveCount(), 1u);
  EXPECT_EQ(document_->CurrentPage()->Objects()->LiveCount(), 1u);
  EXPECT_EQ(remote_->QueuedToSend(), queued + 1);
  // The attendee's own stroke shows in its feedback layer at the next redraw.
  EXPECT_EQ(View().Refresh(), 0u);
  EXPECT_TRUE(Painted(Layer(View::kFeedbackLayer), 30, 20));

  // Page commands go the same way: the main document adds the page.
  uint8_t flag = 0;
  EXPECT_EQ(View().DoCommand(38, 0, flag), 0u);
  EXPECT_EQ(document_->Pages()->PagesShown(), 2u);
}

TEST_F(LocalViewTest, MenuButtonsEndTheEditAndTurnPages) {
  Build();
  View().SetCurrentTool(&Tool(2));
  Forget();
  uint8_t handled = 0;
  EXPECT_EQ(View().OnMenuButtonClick(0, handled), 0u);
  EXPECT_EQ(journal_.front(), "tool2.EndEditing");
  EXPECT_EQ(document_->Pages()->PagesShown(), 2u);
  EXPECT_EQ(document_->CurrentPage()->PageNumber(), 2u);
  EXPECT_EQ(View().OnMenuButtonClick(1, handled), 0u);
  EXPECT_EQ(document_->CurrentPage()->PageNumber(), 1u);
  EXPECT_EQ(View().OnMenuButtonClick(2, handled), 0u);
  EXPECT_EQ(document_->CurrentPage()->PageNumber(), 2u);
  Forget();
  EXPECT_EQ(View().OnMenuButtonClick(3, handled), 0u);
  EXPECT_TRUE(journal_.empty());
}

// ---- Notifications ------------------------------------------------------------------------------

TEST_F(LocalViewTest, NotificationsBecomeViewEventsAndWindowCalls) {
  BuildWithCanvas();
  View().SetCurrentTool(&Tool(2));
  View().SetCurrentTool(&Tool(5));
  Forget();
  int32_t position[2] = {3, 4};
  const uintptr_t where = reinterpret_cast<uintptr_t>(position);
  EXPECT_EQ(View().OnNotify(6, 5, 1), 0u);
  EXPECT_EQ(View().OnNotify(9, 0, where), 0u);
  EXPECT_EQ(View().OnNotify(5, 0, 0), 0u);
  EXPECT_EQ(View().OnNotify(4, 7, 0), 0u);
  EXPECT_EQ(observer_.events,
            (std::vector<ViewEventRecord>{{19, 5, 1}, {36, 0, where}, {1, 2, 0}, {1, 7, 0}}));
  EXPECT_EQ(View().OnNotify(3, 1, 0), 0u);
  EXPECT_TRUE(Contains(journal_, "window.SetFlagData 1"));
  for (uint32_t refused : {2u, 7u, 8u, 10u}) EXPECT_EQ(View().OnNotify(refused, 0, 0), 1u);
  Smudge(Layer(View::kMainLayer), 5, 5);
  EXPECT_EQ(View().OnNotify(1, 0, 0), 0u);
  EXPECT_FALSE(Painted(Layer(View::kMainLayer), 5, 5));
}

TEST_F(LocalViewTest, SwitchingToThePickerClicksWhereTheToolStopped) {
  Build();
  observer_.on_event = [this](uint32_t id, const tagAnnoViewEvent& record) {
    if (id == 1) View().SetCurrentTool(&Tool(static_cast<uint32_t>(record.data)));
  };
  View().canvas_frame.scale = 2.0f;
  int32_t point[2] = {-20, 14};
  EXPECT_EQ(View().OnNotify(4, 9, reinterpret_cast<uintptr_t>(point)), 0u);
  std::vector<AnnoToolMessage>& messages = Tool(9).messages;
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0].message, kAnnoMsgLButtonDown);
  EXPECT_EQ(messages[1].message, kAnnoMsgLButtonUp);
  // The point goes through the window input, so it is mapped like a click there.
  EXPECT_EQ(messages[0].lParam, AnnoPackMessagePoint(-10, 7));
  EXPECT_EQ(View().OnNotify(4, 9, 0), 1u);  // no point to click at
}

TEST_F(LocalViewTest, ThePickersClickBeyondThePackedRangeIsHeldAtItsEnds) {
  Build();
  observer_.on_event = [this](uint32_t id, const tagAnnoViewEvent& record) {
    if (id == 1) View().SetCurrentTool(&Tool(static_cast<uint32_t>(record.data)));
  };
  View().canvas_frame.scale = 1.0f;
  int32_t point[2] = {65536 + 10, -40000};  // wrapped it would land at (10, 25536)
  EXPECT_EQ(View().OnNotify(4, 9, reinterpret_cast<uintptr_t>(point)), 0u);
  std::vector<AnnoToolMessage>& messages = Tool(9).messages;
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(AnnoMessagePointX(messages[0].lParam), 32767);
  EXPECT_EQ(AnnoMessagePointY(messages[0].lParam), -32768);
}

class LocalViewToolInputTest : public LocalViewTest {
 protected:
  // A tool's input notification; the number of tool-input PDUs it queued.
  size_t Notify(uint32_t message, uint32_t expected_result = 0) {
    const size_t before = remote_->QueuedToSend();
    const AnnoToolMessage input{message, 0x11, AnnoPackMessagePoint(3, 4)};
    const tagAnnoToolInputNotice notice{info_, &input};
    EXPECT_EQ(View().OnNotify(kAnnoNotifyToolInput, 0, reinterpret_cast<uintptr_t>(&notice)),
              expected_result);
    return remote_->QueuedToSend() - before;
  }

  uint32_t info_[5] = {0, 0, 0, 0xA1, 0xB2};
};

TEST_F(LocalViewToolInputTest, TheViewFillsTheInfoRecordAndQueuesAToolInputPdu) {
  Build();
  EXPECT_EQ(Notify(kAnnoMsgMouseMove), 1u);
  EXPECT_EQ(info_[0], 0x1C00u);
  EXPECT_EQ(info_[1], document_->GetDocId());
  EXPECT_EQ(info_[2], document_->CurrentPageId());
  EXPECT_EQ(info_[3], 0xA1u);  // the tool's own values stay
  EXPECT_EQ(info_[4], 0xB2u);
  // The sender routes no PDU of this type: it is dropped at the next tick.
  advance(CAnnoRemoteViewImpl::kTickMs);
  EXPECT_EQ(remote_->QueuedToSend(), 0u);
}

TEST_F(LocalViewToolInputTest, MovesWithin67MillisecondsOfTheLastInputAreDropped) {
  Build();
  EXPECT_EQ(Notify(kAnnoMsgMouseMove), 1u);
  advance(40);
  EXPECT_EQ(Notify(kAnnoMsgMouseMove), 0u);  // dropped; the time stays at the first move
  advance(27);
  EXPECT_EQ(Notify(kAnnoMsgMouseMove), 1u);  // 67 after the first
  advance(10);
  EXPECT_EQ(Notify(kAnnoMsgLButtonDown), 1u);  // presses are never dropped
  EXPECT_EQ(Notify(kAnnoMsgLButtonUp), 1u);
  advance(66);
  EXPECT_EQ(Notify(kAnnoMsgMouseMove), 0u);  // the release counted as input
}

TEST_F(LocalViewToolInputTest, AnAttendeeOrTheSecondApplicationsAttendeeBuildsNone) {
  struct Case {
    const char* name;
    uint32_t mode;
    bool sharer;
    size_t queued;
  };
  for (const Case& c : {Case{"presenter, mode 1", 1, true, 1},
                        Case{"presenter, mode 3", 3, true, 0}, Case{"attendee", 0, false, 0}}) {
    SCOPED_TRACE(c.name);
    Destroy();
    Build({.mode = c.mode, .sharer = c.sharer});
    EXPECT_EQ(Notify(kAnnoMsgLButtonDown), c.queued);
    EXPECT_EQ(info_[0], 0x1C00u);
  }
}

TEST_F(LocalViewToolInputTest, MissingRecordsOrViewsFail) {
  Build();
  EXPECT_EQ(View().OnNotify(kAnnoNotifyToolInput, 0, 0), 1u);
  const tagAnnoToolInputNotice no_input{info_, nullptr};
  EXPECT_EQ(View().OnNotify(kAnnoNotifyToolInput, 0, reinterpret_cast<uintptr_t>(&no_input)), 1u);
  EXPECT_EQ(info_[0], 0x1C00u);  // filled before the input was looked at
  View().document = nullptr;
  EXPECT_EQ(Notify(kAnnoMsgLButtonDown), 1u);
  EXPECT_EQ(info_[1], kAnnoDocNoDoc);
  EXPECT_EQ(info_[2], kAnnoDocNoPage);
  View().remote_view = nullptr;
  EXPECT_EQ(Notify(kAnnoMsgLButtonDown, 1), 0u);
}

// ---- Objects ------------------------------------------------------------------------------------

TEST_F(LocalViewTest, NewObjectsCarryTheirAuthorsBitsAboveACountingSerial) {
  struct Case {
    const char* name;
    uint32_t user_id;
    uint32_t high_bits;  // the id's bits 18 to 31
  };
  const std::vector<Case> cases = {
      {"user 0: the counter alone", 0x00000000, 0},
      {"bits 10 to 27 all zero", 0xF00003FF, 0},
      {"user 0x1C00", 0x00001C00, 7},
      {"bit 10", 0x00000400, 1},
      {"1023 apart in bits 10 to 23 folds onto bit 10", 0x00100000, 1},
      {"bits 24 to 27 go above", 0x0F000000, 0x3C00},
      {"every bit", 0xFFFFFFFF, 0x3C0F},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Destroy();
    Build({.mode = 3, .user_id = c.user_id});
    CAnnoRefPtr<CAnnoObj> first = View().CreateObj(static_cast<uint32_t>(AnnoObjKind::kPen));
    CAnnoRefPtr<CAnnoObj> second = View().CreateObj(static_cast<uint32_t>(AnnoObjKind::kFadePen));
    ASSERT_TRUE(first);
    ASSERT_TRUE(second);
    EXPECT_EQ(first->GetObjId() >> 18, c.high_bits);
    EXPECT_EQ(second->GetObjId() >> 18, c.high_bits);
    EXPECT_EQ(second->GetObjId() & 0x3FFFF, ((first->GetObjId() & 0x3FFFF) + 1) & 0x3FFFF);
    EXPECT_EQ(first->OwnerUserId(), c.user_id);
    EXPECT_EQ(first->DocId(), document_->GetDocId());
    EXPECT_EQ(first->PageId(), document_->CurrentPageId());
    EXPECT_EQ(first->FrameStyle(), 3u);  // the factory's mode
    EXPECT_EQ(second->Kind(), AnnoObjKind::kFadePen);
    EXPECT_EQ(first->Observer(), nullptr);  // on no page yet
  }
}

TEST_F(LocalViewTest, NoObjectForAKindWithoutClassOrWithoutDocument) {
  Build();
  EXPECT_FALSE(View().CreateObj(1));
  EXPECT_FALSE(View().CreateObj(0));
  View().document = nullptr;
  EXPECT_FALSE(View().CreateObj(static_cast<uint32_t>(AnnoObjKind::kPen)));
}

class LocalViewArrowTest : public LocalViewTest {
 protected:
  void SetUp() override {
    LocalViewTest::SetUp();
    tagAnnoPduObjMakers makers = AnnoPduObjMakers();
    makers.new_arrow = &MakeArrow;
    saved_ = SetAnnoPduObjMakers(makers);
    made_ = 0;
  }
  void TearDown() override {
    SetAnnoPduObjMakers(saved_);
    LocalViewTest::TearDown();
  }
  // Stands for the arrow classes: any object will do for the view.
  static CAnnoRefPtr<CAnnoObj> MakeArrow(CAnnoDoc&, uint32_t) {
    ++made_;
    return CreateAnnoObjByKind(static_cast<int32_t>(AnnoObjKind::kPen));
  }

  tagAnnoPduObjMakers saved_;
  static inline int made_ = 0;
};

TEST_F(LocalViewArrowTest, EachParticipantHasOneArrowForBothKinds) {
  Build();
  ASSERT_EQ(View().CreateWindow(false), 0u);
  CAnnoRefPtr<CAnnoObj> arrow = View().CreateObj(6);
  ASSERT_TRUE(arrow);
  EXPECT_EQ(View().CreateObj(6), arrow);
  EXPECT_EQ(View().CreateObj(7), arrow);
  EXPECT_EQ(made_, 1);
  EXPECT_EQ(document_->ArrowFactory().FindArrow(0x1C00), arrow.Get());
  EXPECT_EQ(arrow->GetObjId() >> 18, 7u);
  EXPECT_EQ(arrow->RefCount(), 2u);  // the factory's and ours
}

TEST_F(LocalViewArrowTest, NoArrowWithoutALocalUser) {
  Build({.user_id = kAnnoUnsetUserId});
  ASSERT_EQ(View().CreateWindow(false), 0u);
  EXPECT_FALSE(View().CreateObj(7));
  EXPECT_EQ(made_, 0);
}

// The arrow tool chosen by its code: two clicks on the canvas leave the participant's one arrow on
// the page, at the second point, and the main layer shows it there.
TEST_F(LocalViewTest, ArrowToolClicksPutTheOneArrowOnThePageAtTheLastPoint) {
  Build({.mode = 1});
  settings_.user_name = L"Ann";
  CAnnoTool* tool = Hold(AnnoCreateTool(4, &settings_));
  ASSERT_NE(tool, nullptr);
  ASSERT_EQ(tool->InitFormat(), 0u);
  ASSERT_EQ(View().SetCurrentTool(tool), 0u);
  bool handled = false;
  const auto click = [&](int32_t x, int32_t y) {
    for (const uint32_t code : {kAnnoInputLeftDown, kAnnoInputLeftUp}) {
      EXPECT_EQ(View().OnInputEvent({code, 0, AnnoPackMessagePoint(x, y)}, handled), 0u);
    }
  };
  click(60, 10);
  click(62, 36);
  const CAnnoObjs* arrows = document_->CurrentPage()->Arrows();
  ASSERT_EQ(arrows->LiveCount(), 1u);
  EXPECT_EQ(document_->CurrentPage()->Objects()->LiveCount(), 0u);
  const CAnnoObjArrow* arrow = nullptr;
  arrows->ForEachMember(
      [&](const CAnnoObj& object) { arrow = dynamic_cast<const CAnnoObjArrow*>(&object); });
  ASSERT_NE(arrow, nullptr);
  EXPECT_EQ(arrow, document_->ArrowFactory().FindArrow(settings_.user_id));
  EXPECT_EQ(arrow->Record().tip, (tagAnnoPoint{62, 36}));
  EXPECT_EQ(arrow->Record().name, L"Ann");
  EXPECT_EQ(arrow->Record().color, 0x008000u);
  // The shaft lies to the left of the tip, filled at half alpha; nothing is left where the first
  // click put it.
  CAnnoLayer* main = Layer(View::kMainLayer);
  const auto alpha = [main](int x, int y) { return PixelOf(main, x, y)[3]; };
  EXPECT_NEAR(alpha(58, 36), 127, 2);
  EXPECT_EQ(alpha(58, 10), 0);
}

// The text box tool chosen by its code: a click opens the editor over the canvas view at the
// click point, and what was typed becomes a text box on the page, which undo takes away again.
TEST_F(LocalViewTest, TextBoxToolTypesATextBoxOntoThePage) {
  anno_test::ScriptedTextInputs script;
  BuildWithCanvas();
  CAnnoTool* tool = Hold(AnnoCreateTool(5, &settings_));
  ASSERT_NE(tool, nullptr);
  ASSERT_EQ(tool->InitFormat(), 0u);
  ASSERT_EQ(View().SetCurrentTool(tool), 0u);
  bool handled = false;
  for (const uint32_t code : {kAnnoInputLeftDown, kAnnoInputLeftUp}) {
    EXPECT_EQ(View().OnInputEvent({code, 0, AnnoPackMessagePoint(40, 30)}, handled), 0u);
  }
  ASSERT_EQ(script.Names(), (std::vector<std::string>{"begin"}));
  EXPECT_NE(script.Last("begin").window.native_window, nullptr);
  EXPECT_EQ(script.Last("begin").window.native_window, View().GetWindowHandle());
  EXPECT_EQ(script.Last("begin").window.rect.left, 40);
  EXPECT_EQ(script.Last("begin").window.rect.top, 30);

  CAnnoRefPtr<CAnnoTextFrame> typed = anno_test::MakeFrame({u"Hello"});
  typed->MutableRecord().rect = {40, 30, 140, 60};
  script.next_frame = typed;
  EXPECT_EQ(tool->EndEditing(), 0u);
  const CAnnoObjs* objects = document_->CurrentPage()->Objects();
  ASSERT_EQ(objects->LiveCount(), 1u);
  const CAnnoObjTextbox* box = nullptr;
  objects->ForEachMember(
      [&](const CAnnoObj& object) { box = dynamic_cast<const CAnnoObjTextbox*>(&object); });
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->TextFrame(), typed.Get());
  EXPECT_EQ(box->GetSelectionRect().right, 140);
  EXPECT_EQ(tool->DrawingState(), kAnnoToolIdle);
  uint8_t flag = 0;
  EXPECT_EQ(document_->DoCommand(static_cast<uint32_t>(AnnoDocCommand::kUndo), 0, flag), 0u);
  EXPECT_EQ(objects->LiveCount(), 0u);
  EXPECT_EQ(script.open, 0);
}

// The spotlight chosen by its code at backing scale 2: the view hooks the global input for it,
// its spot layer follows the pointer in device pixels, and a press from outside the window moves
// the spot while staying unhandled; choosing another tool hides the spot.
TEST_F(LocalViewTest, SpotlightFollowsThePointerAndGlobalPressesStayUnhandled) {
  BuildWithCanvas({.backing_scale = 2.0});
  ASSERT_EQ(View().OnWindowResized({kCanvasWidth, kCanvasHeight}), 0u);  // the canvas rectangle
  CAnnoTool* tool = Hold(AnnoCreateTool(3, &settings_));
  ASSERT_NE(tool, nullptr);
  ASSERT_EQ(tool->InitFormat(), 0u);
  ASSERT_EQ(View().SetCurrentTool(tool), 0u);
  EXPECT_TRUE(Contains(journal_, "window.HookInput 15"));  // every global pointer event
  auto* spotlight = static_cast<CAnnoToolSpotlight*>(tool);
  CAnnoLayer* spot = compositor_->FindLayer(spotlight->LayerId());
  ASSERT_NE(spot, nullptr);
  EXPECT_EQ(spot->Size().width, 40);
  EXPECT_TRUE(spot->IsHidden());

  bool handled = false;
  EXPECT_EQ(View().OnInputEvent({kAnnoInputMouseMove, 0, AnnoPackMessagePoint(20, 10)}, handled),
            0u);
  EXPECT_TRUE(handled);
  EXPECT_FALSE(spot->IsHidden());
  EXPECT_EQ(spot->Position().x, 20.0f);  // 20 · 2 − 40 / 2
  EXPECT_EQ(spot->Position().y, 0.0f);
  handled = true;
  EXPECT_EQ(View().OnInputEvent({kAnnoInputGlobalLeftDown, 0, AnnoPackMessagePoint(30, 20)},
                                handled),
            0u);
  EXPECT_FALSE(handled);
  EXPECT_EQ(spot->Position().x, 40.0f);
  EXPECT_TRUE(spotlight->ShownPressed());

  ASSERT_EQ(View().SetCurrentTool(&Tool(2)), 0u);
  EXPECT_TRUE(spot->IsHidden());
}

// ---- A stroke from window input to the page -----------------------------------------------------

TEST_F(LocalViewTest, APenStrokeDrawnThroughTheWindowEndsOnThePageAndInTheMainLayer) {
  Build();
  CAnnoToolSmoothPen* pen = Hold(new CAnnoToolSmoothPen(1, &settings_));
  pen->InitFormat();
  pen->InitFlags();
  ASSERT_EQ(View().SetCurrentTool(pen), 0u);
  Forget();
  bool handled = false;
  const auto send = [&](uint32_t code, int32_t x, int32_t y) {
    return View().OnInputEvent({code, 0, AnnoPackMessagePoint(x, y)}, handled);
  };
  EXPECT_EQ(send(kAnnoInputLeftDown, 10, 20), 0u);
  for (int32_t x = 14; x <= 50; x += 4) EXPECT_EQ(send(kAnnoInputMouseMove, x, 20), 0u);
  EXPECT_EQ(send(kAnnoInputLeftUp, 50, 20), 0u);
  EXPECT_TRUE(Contains(journal_, "window.SetCapture 1"));
  EXPECT_TRUE(Contains(journal_, "window.SetCapture 0"));
  ASSERT_EQ(document_->CurrentPage()->Objects()->LiveCount(), 1u);
  CAnnoLayer* main = Layer(View::kMainLayer);
  EXPECT_TRUE(Painted(main, 30, 20));
  EXPECT_FALSE(Painted(main, 30, 30));
  EXPECT_FALSE(observer_.Of(19).empty());  // the pen's drawing state reached the host side
}

// The multi-pointer tool of a type as the view's current tool, fed touch records as the window
// hands them over.
class LocalViewMultiToolTest : public LocalViewTest {
 protected:
  CAnnoMultiTool* UseMultiTool(uint32_t type) {
    CAnnoMultiTool* tool = Hold(new CAnnoMultiTool(type, &settings_));
    tool->InitFormat();
    tool->InitFlags();
    EXPECT_EQ(View().SetCurrentTool(tool), 0u);
    return tool;
  }
  uint32_t Touch(uint32_t code, uint32_t pointer, int32_t x, int32_t y) {
    bool handled = false;
    const AnnoPointerEvent event{code, pointer, x, y};
    return View().OnPointerEvent(&event, handled);
  }
};

// Two fingers draw at once with the multi-pointer pen: the page gets both strokes when the last
// finger lifts, the one that finished first first, and the main layer shows them.
TEST_F(LocalViewMultiToolTest, TwoPointersDrawingAtOnceLandOnThePageTogetherWhenTheLastLifts) {
  Build();
  CAnnoMultiTool* tool = UseMultiTool(29);
  tagAnnoToolFormat thinner = tool->Format();  // the white pen's 32 would cover the whole canvas
  thinner.line.color_line.width = 4;
  ASSERT_EQ(tool->SetFormat({}, thinner), 0u);
  Forget();
  EXPECT_EQ(Touch(kAnnoPointerDown, 1, 10, 10), 0u);
  EXPECT_EQ(Touch(kAnnoPointerDown, 2, 10, 34), 0u);
  for (int32_t x = 14; x <= 50; x += 4) {
    EXPECT_EQ(Touch(kAnnoPointerUpdate, 1, x, 10), 0u);
    EXPECT_EQ(Touch(kAnnoPointerUpdate, 2, x, 34), 0u);
  }
  EXPECT_EQ(Touch(kAnnoPointerUp, 2, 50, 34), 0u);
  const CAnnoObjs* objects = document_->CurrentPage()->Objects();
  EXPECT_EQ(objects->LiveCount(), 0u);  // the first finger still draws
  EXPECT_EQ(Touch(kAnnoPointerUp, 1, 50, 10), 0u);

  ASSERT_EQ(objects->LiveCount(), 2u);
  std::vector<int32_t> rows;
  objects->ForEachMember([&](const CAnnoObj& object) {
    const auto* stroke = dynamic_cast<const CAnnoObjScribble*>(&object);
    ASSERT_NE(stroke, nullptr);
    rows.push_back(stroke->PointRecord().points.front().y);
    EXPECT_EQ(stroke->LineFormat()->Record().color_line.color, 0xFFFFFFu);  // the white pen
  });
  EXPECT_EQ(rows, (std::vector<int32_t>{34, 10}));  // in the order the fingers lifted
  CAnnoLayer* main = Layer(View::kMainLayer);
  EXPECT_TRUE(Painted(main, 30, 10));
  EXPECT_TRUE(Painted(main, 30, 34));
  EXPECT_FALSE(Painted(main, 30, 22));
  // The host heard the drawing state go to 1 and back to 0.
  const std::vector<ViewEventRecord> states = observer_.Of(19);
  ASSERT_FALSE(states.empty());
  EXPECT_EQ(states.front(), (ViewEventRecord{19, 29, 1}));
  EXPECT_EQ(states.back(), (ViewEventRecord{19, 29, 0}));
}

// Another tool is chosen while one finger is still down: the stroke that finger finished earlier
// is kept, the one still being drawn is dropped, and the pen back in use takes new fingers.
TEST_F(LocalViewMultiToolTest, SwitchingToolsMidGestureKeepsFinishedStrokesAndDropsTheUnfinished) {
  Build();
  CAnnoMultiTool* tool = UseMultiTool(28);
  Touch(kAnnoPointerDown, 1, 10, 10);
  Touch(kAnnoPointerUpdate, 1, 40, 10);
  Touch(kAnnoPointerDown, 2, 10, 30);
  Touch(kAnnoPointerUpdate, 2, 40, 30);
  Touch(kAnnoPointerUp, 2, 40, 30);
  const CAnnoObjs* objects = document_->CurrentPage()->Objects();
  EXPECT_EQ(objects->LiveCount(), 0u);

  ASSERT_EQ(View().SetCurrentTool(&Tool(2)), 0u);
  EXPECT_EQ(objects->LiveCount(), 1u);
  EXPECT_EQ(tool->ActivePointers(), 0u);
  EXPECT_EQ(tool->DrawingState(), kAnnoToolIdle);
  EXPECT_EQ(tool->PoolSize(), 1u);  // the pen of the finger still down is gone

  ASSERT_EQ(View().SetCurrentTool(tool), 0u);
  Touch(kAnnoPointerUp, 1, 40, 10);  // the dropped finger's late lift adds nothing
  EXPECT_EQ(objects->LiveCount(), 1u);
  Touch(kAnnoPointerDown, 3, 10, 20);
  Touch(kAnnoPointerUp, 3, 30, 20);
  EXPECT_EQ(objects->LiveCount(), 2u);
}

TEST_F(LocalViewTest, AnEraserDraggedAcrossAStrokeThroughTheWindowRemovesItFromThePage) {
  Build();
  CAnnoRefPtr<CAnnoObj> stroke = Stroke({{10, 20}, {50, 20}});
  CAnnoRefPtr<CAnnoObj> apart = Stroke({{10, 60}, {50, 60}});
  uint8_t added = 0;
  document_->DoCommand(1, reinterpret_cast<uintptr_t>(stroke.Get()), added);
  document_->DoCommand(1, reinterpret_cast<uintptr_t>(apart.Get()), added);
  ASSERT_EQ(document_->CurrentPage()->Objects()->LiveCount(), 2u);
  CAnnoToolEraser* eraser = Hold(new CAnnoToolEraser(&settings_));
  eraser->InitFormat();
  eraser->InitFlags();
  ASSERT_EQ(View().SetCurrentTool(eraser), 0u);
  bool handled = false;
  const auto send = [&](uint32_t code, int32_t x, int32_t y) {
    return View().OnInputEvent({code, 0, AnnoPackMessagePoint(x, y)}, handled);
  };
  // Down beside the stroke and across it from above to below.
  EXPECT_EQ(send(kAnnoInputLeftDown, 30, 5), 0u);
  EXPECT_EQ(document_->CurrentPage()->Objects()->LiveCount(), 2u);
  for (int32_t y = 10; y <= 35; y += 5) EXPECT_EQ(send(kAnnoInputMouseMove, 30, y), 0u);
  EXPECT_EQ(send(kAnnoInputLeftUp, 30, 35), 0u);
  EXPECT_TRUE(stroke->IsRemoved());
  EXPECT_FALSE(apart->IsRemoved());
  EXPECT_EQ(document_->CurrentPage()->Objects()->LiveCount(), 1u);
  // Undoable as every removal.
  uint8_t undone = 0;
  document_->DoCommand(29, 0, undone);
  EXPECT_FALSE(stroke->IsRemoved());
}

TEST_F(LocalViewTest, APickedStrokeIsMovedAndThenRemovedWithDeleteThroughTheWindow) {
  Build();
  CAnnoRefPtr<CAnnoObj> stroke = Stroke({{10, 10}, {30, 30}, {50, 50}});
  uint8_t added = 0;
  document_->DoCommand(1, reinterpret_cast<uintptr_t>(stroke.Get()), added);
  ASSERT_NE(name_tags_, nullptr);
  name_tags_->SetUserName(stroke->OwnerUserId(), L"Ann");
  CAnnoToolPicker* picker = Hold(new CAnnoToolPicker(&settings_));
  picker->InitFormat();
  picker->InitFlags();
  ASSERT_EQ(View().SetCurrentTool(picker), 0u);
  bool handled = false;
  const auto send = [&](uint32_t code, uint64_t w_param, int32_t x, int32_t y) {
    return View().OnInputEvent({code, w_param, AnnoPackMessagePoint(x, y)}, handled);
  };
  // Pressed on the stroke's middle and dragged down: the stroke is selected, moved and
  // committed.
  EXPECT_EQ(send(kAnnoInputLeftDown, 0, 30, 30), 0u);
  EXPECT_EQ(picker->Editor().Object(), stroke.Get());
  EXPECT_TRUE(stroke->IsEditing());
  const tagAnnoRect before = stroke->GetSelectionRect();
  for (int32_t y = 35; y <= 60; y += 5) EXPECT_EQ(send(kAnnoInputMouseMove, 0, 30, y), 0u);
  EXPECT_EQ(picker->Editor().HitPart(), CAnnoObj::kPartBody);
  EXPECT_EQ(send(kAnnoInputLeftUp, 0, 30, 60), 0u);
  const int32_t moved = stroke->GetSelectionRect().top - before.top;
  EXPECT_EQ(moved, 30);
  EXPECT_EQ(stroke->GetSelectionRect().left, before.left);
  // The author's tag shows by the moved stroke.
  const FakeNameTag& tag = name_tags_->tags[stroke->OwnerUserId()];
  EXPECT_EQ(tag.shows, (std::vector<bool>{false}));

  EXPECT_EQ(send(kAnnoInputKeyDown, kAnnoVirtualKeyDelete, 0, 0), 0u);
  EXPECT_TRUE(handled);
  EXPECT_TRUE(stroke->IsRemoved());
  EXPECT_FALSE(stroke->IsEditing());
  EXPECT_EQ(document_->CurrentPage()->Objects()->LiveCount(), 0u);
  EXPECT_EQ(picker->Editor().Object(), nullptr);
  // Undo brings it back where it was moved to.
  uint8_t undone = 0;
  document_->DoCommand(29, 0, undone);
  EXPECT_FALSE(stroke->IsRemoved());
  EXPECT_EQ(stroke->GetSelectionRect().top, before.top + moved);
}

}  // namespace
// The factory's tool for code made the view's current tool, as the application sets it up.
void UseFactoryTool(CAnnoLocalViewImpl& view, CAnnoTool* tool) {
  ASSERT_NE(tool, nullptr);
  tool->InitFormat();
  tool->InitFlags();
  ASSERT_EQ(view.SetCurrentTool(tool), 0u);
}

// The kind and corners of the one auto shape on the current page; empty (with a failure) when
// the page holds anything else.
std::vector<int32_t> OnlyShapeOnPage(CAnnoDoc& document, AnnoObjKind kind) {
  CAnnoObjs* objects = document.CurrentPage()->Objects();
  EXPECT_EQ(objects->LiveCount(), 1u);
  const CAnnoObjAutoShape* shape = nullptr;
  objects->ForEachMember(
      [&](CAnnoObj& member) { shape = dynamic_cast<const CAnnoObjAutoShape*>(&member); });
  if (objects->LiveCount() != 1 || shape == nullptr) {
    ADD_FAILURE() << "not one auto shape on the page";
    return {};
  }
  EXPECT_EQ(shape->Kind(), kind);
  const tagAnnoRect& rect = shape->ShapeRect().rect;
  return {rect.left, rect.top, rect.right, rect.bottom};
}

TEST_F(LocalViewTest, ARectangleDraggedWithTheRectangleToolEndsOnThePageAndInTheMainLayer) {
  Build();
  UseFactoryTool(View(), Hold(AnnoCreateTool(14, &settings_)));
  bool handled = false;
  const auto send = [&](uint32_t code, int32_t x, int32_t y) {
    return View().OnInputEvent({code, 0, AnnoPackMessagePoint(x, y)}, handled);
  };
  EXPECT_EQ(send(kAnnoInputLeftDown, 10, 10), 0u);
  for (int32_t x = 20; x <= 50; x += 10) EXPECT_EQ(send(kAnnoInputMouseMove, x, x - 10), 0u);
  EXPECT_EQ(send(kAnnoInputLeftUp, 50, 40), 0u);

  EXPECT_EQ(OnlyShapeOnPage(*document_, AnnoObjKind::kAutoRectangle),
            (std::vector<int32_t>{10, 10, 50, 40}));
  CAnnoLayer* main = Layer(View::kMainLayer);
  EXPECT_TRUE(Painted(main, 30, 10));   // the top edge
  EXPECT_FALSE(Painted(main, 30, 25));  // an outline only
}

TEST_F(LocalViewTest, AHeartStampedThroughTheWindowEndsOnThePageAndInTheMainLayer) {
  Build();
  UseFactoryTool(View(), Hold(AnnoCreateTool(32, &settings_)));
  bool handled = false;
  for (uint32_t code : {kAnnoInputLeftDown, kAnnoInputLeftUp}) {
    EXPECT_EQ(View().OnInputEvent({code, 0, AnnoPackMessagePoint(30, 24)}, handled), 0u);
  }
  EXPECT_EQ(OnlyShapeOnPage(*document_, AnnoObjKind::kStamp5),
            (std::vector<int32_t>{20, 14, 40, 34}));
  CAnnoLayer* main = Layer(View::kMainLayer);
  EXPECT_TRUE(Painted(main, 30, 24));
  EXPECT_FALSE(Painted(main, 50, 24));
}

}  // namespace anno_view_test
