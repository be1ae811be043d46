// The handle face the bundle is registered with: the events it posts, the view's slots it
// reaches, the session flags it reads by mode, the bridge flag and the faces it hands out.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/platform/mac/fake_wb_bridge.h"
#include "tests/whiteboard/controller/anno_wb_controller_test_support.h"
#include "whiteboard/app/dc_app_bridge_flag.h"

namespace {

using wb_bridge_test::FakeWBBridge;
using wb_controller_test::FakeControllerObserver;
using wb_controller_test::Pointed;
using wb_controller_test::SlotRecordingObserver;

constexpr uint32_t kModeAnnotation0 = 0;
constexpr uint32_t kModeAnnotation1 = 1;
constexpr uint32_t kModeAnnotation3 = 3;

// The tests act as the bundle would: they call the handle interface and watch what reaches the
// observer or the settings. The observer is declared after the controller, so it is connected in
// SetUp, when both exist.
class AnnoWBControllerHandleTest : public ::testing::Test {
 protected:
  void SetUp() override { controller_.SetObserver(&observer_); }

  // Calls go through the interface and not the class, so the tests use the same virtual functions
  // as the bundle.
  IAnnoWBHandleAPI& Handle() { return controller_; }

  // The mode flag read into an out that starts as `before`, so that an unwritten out shows.
  bool ModeFlag(bool before) {
    bool flag = before;
    EXPECT_EQ(Handle().GetModeFlag(&flag), 0u);
    return flag;
  }

  FakeWBBridge bridge_;  // outlives the controller, which gives the proxy back when it goes
  CAnnoAppSettings settings_;
  CAnnoWBController controller_{&settings_};
  FakeControllerObserver observer_;
};

// ---- Events --------------------------------------------------------------------------------------

TEST_F(AnnoWBControllerHandleTest, EachNoticePostsItsEventAndAnswersWhatTheViewAnswered) {
  struct Case {
    const char* name;
    // The notices differ in name and parameters, so each is wrapped in a function of one shape and
    // the loop can treat them alike.
    std::function<uint32_t(IAnnoWBHandleAPI&)> call;
    uint32_t code;
    uint64_t a;
  };
  const Case cases[] = {
      {"SaveDocument", [](IAnnoWBHandleAPI& h) { return h.SaveDocument(3); }, 24, 3},
      {"NotifyHostEvent786", [](IAnnoWBHandleAPI& h) { return h.NotifyHostEvent786(); }, 29, 0},
      {"ForwardToHost", [](IAnnoWBHandleAPI& h) { return h.ForwardToHost(0x1122334455667788); },
       26, 0x1122334455667788},
      {"SetReceivePaused", [](IAnnoWBHandleAPI& h) { return h.SetReceivePaused(1); }, 27, 1},
  };
  // The answer 9 differs from the 0 and 1 the controller gives by itself in these tests, so it
  // shows that the observer's result is passed back.
  observer_.event_result = 9;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    observer_.events.clear();
    EXPECT_EQ(c.call(Handle()), 9u);
    ASSERT_EQ(observer_.events.size(), 1u);
    EXPECT_EQ(observer_.events[0].code, c.code);
    EXPECT_EQ(observer_.events[0].event.a, c.a);
    // These notices use the first event word at most; the second must go out as 0.
    EXPECT_EQ(observer_.events[0].event.b, 0u);
  }
}

TEST_F(AnnoWBControllerHandleTest, QuerySavePassesTheValueByAddress) {
  uint64_t seen = 0;
  // The second event word holds the address of the value. It is followed inside the event, because
  // the value need not outlive the call.
  observer_.on_event = [&seen](uint32_t, const AnnoWBControllerEvent& event) {
    seen = *Pointed<const uint64_t>(event.b);
  };
  Handle().QuerySave(2, 77);
  ASSERT_EQ(observer_.events.size(), 1u);
  EXPECT_EQ(observer_.events[0].code, 25u);
  // The first argument goes in the event word itself, unlike 77, which is reached through the
  // second.
  EXPECT_EQ(observer_.events[0].event.a, 2u);
  EXPECT_EQ(seen, 77u);
}

// The view reads the bundle's own text: the address is handed on, not a copy.
TEST_F(AnnoWBControllerHandleTest, DocumentAttr10CarriesTheBundlesText) {
  const std::wstring text = L"title";
  Handle().SetDocumentAttr10(&text);
  ASSERT_EQ(observer_.events.size(), 1u);
  EXPECT_EQ(observer_.events[0].code, 2u);
  // Comparing addresses and not contents is the point: an equal copy would have another address.
  EXPECT_EQ(observer_.events[0].event.b, AnnoWBBridgeWord(&text));
}

TEST_F(AnnoWBControllerHandleTest, WithoutObserverNoticesAndQuestionsFail) {
  // This undoes what SetUp connected. From here both the events and the questions to the view's
  // slots have no receiver and answer 1.
  controller_.ClearObserver();
  const std::wstring text = L"t";
  tagAnnoRect frame{};
  CAnnoCanvasView* canvas_view = nullptr;
  bool flag = false;
  EXPECT_EQ(Handle().SaveDocument(1), 1u);
  EXPECT_EQ(Handle().QuerySave(1, 2), 1u);
  EXPECT_EQ(Handle().SetDocumentAttr10(&text), 1u);
  EXPECT_EQ(Handle().GetCanvasInfo(&frame, &canvas_view), 1u);
  EXPECT_EQ(Handle().ShowIndicators(1), 1u);
  EXPECT_EQ(Handle().GetShowIndicators(&flag), 1u);
  // The earlier observer still exists but must receive nothing once it is disconnected.
  EXPECT_TRUE(observer_.events.empty());
}

// ---- The view's slots ----------------------------------------------------------------------------

TEST_F(AnnoWBControllerHandleTest, CanvasAndIndicatorQuestionsReachTheViewsSlots) {
  // This observer notes the slot number and the arguments of each call, so the direct questions
  // can be told apart from posted events.
  SlotRecordingObserver view;
  controller_.SetObserver(&view);
  tagAnnoRect frame{};
  CAnnoCanvasView* canvas_view = nullptr;
  bool shown = false;

  EXPECT_EQ(Handle().GetCanvasInfo(&frame, &canvas_view), 6u);
  // The argument 2 arrives in slot 15 as 1, and 0 stays 0: the value is reduced to shown or hidden
  // before it reaches the view.
  EXPECT_EQ(Handle().ShowIndicators(2), 6u);
  EXPECT_EQ(Handle().ShowIndicators(0), 6u);
  EXPECT_EQ(Handle().GetShowIndicators(&shown), 6u);

  using Call = SlotRecordingObserver::Call;
  // The out addresses must arrive unchanged, since the view writes its answers straight through
  // them.
  EXPECT_EQ(view.calls, (std::vector<Call>{
                            {1, {AnnoWBBridgeWord(&frame), AnnoWBBridgeWord(&canvas_view)}},
                            {15, {1}},
                            {15, {0}},
                            {16, {AnnoWBBridgeWord(&shown)}},
                        }));
}

// ---- Session flags ---------------------------------------------------------------------------------

TEST_F(AnnoWBControllerHandleTest, TheModeFlagIsReadFromTheWordOfTheMode) {
  struct Case {
    const char* name;
    uint32_t mode;
    uint32_t word_a;
    uint32_t word_b;
    uint32_t session_flags;
    bool expected;
  };
  // Mode 1 reads bit 5 (0x20) of word B, the whiteboard reads bit 0 of the session word, and modes
  // 0 and 3 read bit 7 (0x80) of word A. The false cases set bits in the words or positions that
  // do not count: 0xFE is every bit but bit 0, and 0x7F every bit but bit 7.
  const Case cases[] = {
      {"mode 1, word B bit 5", kModeAnnotation1, 0, 0x20, 0, true},
      {"mode 1, word A bit 7 only", kModeAnnotation1, 0x80, 0, 0x01, false},
      {"whiteboard, session bit 0", kAnnoModeWhiteboard, 0, 0, 0x01, true},
      {"whiteboard, the other words only", kAnnoModeWhiteboard, 0x80, 0x20, 0xFE, false},
      {"mode 0, word A bit 7", kModeAnnotation0, 0x80, 0, 0, true},
      {"mode 0, word B only", kModeAnnotation0, 0x7F, 0x20, 0x01, false},
      {"mode 3, word A bit 7", kModeAnnotation3, 0x80, 0, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    settings_.mode = c.mode;
    settings_.flags = c.word_a;
    settings_.second_flags = c.word_b;
    settings_.third_word = c.session_flags;
    // The flag starts as the opposite of the expected value, so a read that answers 0 without
    // writing is noticed.
    EXPECT_EQ(ModeFlag(!c.expected), c.expected);
  }
}

TEST_F(AnnoWBControllerHandleTest, TurningTheBridgeOnClearsTheWhiteboardsModeFlag) {
  controller_.SetBridgeProxy(bridge_.Proxy());
  settings_.mode = kAnnoModeWhiteboard;
  settings_.third_word = 0x01;
  ASSERT_TRUE(ModeFlag(false));

  // On the whiteboard the session bit is the inverse of the bridge flag: turning the bridge on
  // takes the word from 0x01 to 0, and the mode flag then reads false.
  controller_.SetBridgeFlag(true);
  EXPECT_FALSE(ModeFlag(true));
  const auto option = bridge_.CallsTo(AnnoWBBridgePart::kOption);
  ASSERT_EQ(option.size(), 1u);
  EXPECT_EQ(option[0].op, kWBOptionBridgeFlag);
  // The bundle receives the flag as given, 1 for on, not the inverse kept in the settings.
  EXPECT_EQ(option[0].args, std::vector<uint64_t>{1});
}

TEST_F(AnnoWBControllerHandleTest, SessionFlags2And5CountOnlyInTheWhiteboardsMode) {
  struct Case {
    const char* name;
    uint32_t mode;
    uint32_t session_flags;
    bool flag2;
    bool flag5;
  };
  // 0x24 is bit 2 (0x04) and bit 5 (0x20) together, and 0xDB is every other bit. In modes 0 and 1
  // the same bits read as false, and the call still succeeds.
  const Case cases[] = {
      {"whiteboard, both", kAnnoModeWhiteboard, 0x24, true, true},
      {"whiteboard, bit 2", kAnnoModeWhiteboard, 0x04, true, false},
      {"whiteboard, bit 5", kAnnoModeWhiteboard, 0x20, false, true},
      {"whiteboard, neither", kAnnoModeWhiteboard, 0xDB, false, false},
      {"mode 1, both", kModeAnnotation1, 0x24, false, false},
      {"mode 0, both", kModeAnnotation0, 0x24, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    settings_.mode = c.mode;
    settings_.third_word = c.session_flags;
    // Both flags start inverted, so that each must really be written, including the false ones
    // outside the whiteboard's mode.
    bool flag2 = !c.flag2;
    bool flag5 = !c.flag5;
    EXPECT_EQ(Handle().GetSessionFlag2(&flag2), 0u);
    EXPECT_EQ(Handle().GetSessionFlag5(&flag5), 0u);
    EXPECT_EQ(flag2, c.flag2);
    EXPECT_EQ(flag5, c.flag5);
  }
  // A null out is refused with 1 and not ignored.
  EXPECT_EQ(Handle().GetSessionFlag2(nullptr), 1u);
  EXPECT_EQ(Handle().GetSessionFlag5(nullptr), 1u);
}

TEST_F(AnnoWBControllerHandleTest, TheBridgeFlagIsTheProcessWideOne) {
  bool flag = true;
  // The setter is a free function that knows nothing of this controller, so a changed answer shows
  // that the value is read from the process and not from a copy.
  SetDCAppBridgeFlag(false);
  EXPECT_EQ(Handle().GetBridgeFlag(&flag), 0u);
  EXPECT_FALSE(flag);
  SetDCAppBridgeFlag(true);
  EXPECT_EQ(Handle().GetBridgeFlag(&flag), 0u);
  EXPECT_TRUE(flag);
}

// ---- Faces ---------------------------------------------------------------------------------------

TEST_F(AnnoWBControllerHandleTest, TheHandleHandsOutTheOtherFacesOfTheSameController) {
  // Each cast yields the address of that base inside the controller. These addresses can differ
  // from one another, so the comparison is made per interface.
  CAnnoWBController& controller = controller_;
  EXPECT_EQ(Handle().GetToolPageAPI(), static_cast<IAnnoToolPageAPI*>(&controller));
  EXPECT_EQ(Handle().GetUserPermissionAPI(), static_cast<IAnnoUserPermissionAPI*>(&controller));
  EXPECT_EQ(Handle().GetReserved(), nullptr);
}

TEST_F(AnnoWBControllerHandleTest, RecentToolsReplaceTheCallersList) {
  // The list starts filled so that appending would show: an empty source must clear it, and two
  // tools must leave exactly two in their order.
  std::vector<uint32_t> got = {1, 2, 3, 4};
  Handle().GetRecentTools(&got);
  EXPECT_TRUE(got.empty());
  controller_.SetRecentTools({47, 14});
  Handle().GetRecentTools(&got);
  EXPECT_EQ(got, (std::vector<uint32_t>{47, 14}));
}

}  // namespace
