// The local view as its tools' owner: the commands it carries out itself and those it passes to
// the documents, the notifications (tool input throttled into tool-input PDUs), object ids for a
// table of users, the one arrow per participant, and a pen stroke from window input to the page.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "anno/doc/anno_obj_auto_shape.h"
#include "anno/tools/anno_tool_factory.h"
#include "anno/tools/anno_tool_pen.h"
#include "anno/view/anno_pdu_classes.h"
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
  EXPECT_FALSE(View().CreateObj(6));  // no canvas view for the arrow yet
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

}  // namespace
}  // namespace anno_view_test
