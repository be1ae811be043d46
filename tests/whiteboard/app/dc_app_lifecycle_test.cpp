// The whiteboard application's start and stop: what each start makes, relay mode, the order of
// the stop, and the communicator's channels when the host had no sink or no thread could start.
#include <gtest/gtest.h>

#include "tests/whiteboard/app/dc_app_fixture.h"

namespace dc_app_test {
namespace {

// ---- Through the engine -------------------------------------------------------------------------

TEST_F(DCAppEngineTest, OnlyAWhiteboardRecordWithAnIdStartsAndMakesSomething) {
  struct Case {
    uint32_t mode;
    uint32_t id;
  };
  for (const Case& refused : {Case{1, kAppId}, Case{2, 0}}) {
    SCOPED_TRACE(refused.mode);
    tagAnnoCreateRecord record{};
    record.mode = refused.mode;
    record.user_id = refused.id;
    uint32_t flags = 0;
    EXPECT_EQ(base_->StartWhiteboard(&record, &flags), 1u);
  }
  EXPECT_EQ(parts_.tool_sets_made + parts_.views_made + parts_.docs_made + parts_.timers_made, 0);

  tagAnnoCreateRecord record{};
  record.mode = 2;
  record.user_id = kAppId;
  uint32_t flags = 0;
  EXPECT_EQ(base_->StartWhiteboard(&record, &flags), 0u);
  EXPECT_EQ(parts_.views_made, 1);
  EXPECT_EQ(parts_.docs_made, 1);
  EXPECT_EQ(parts_.timer_periods, std::vector<uint32_t>{200});
  EXPECT_EQ(base_->StopWhiteboard(), 0u);
  EXPECT_EQ(base_->StopWhiteboard(), 1u);
}

// ---- The application's own start ----------------------------------------------------------------

TEST_F(DCAppTest, StartBeforeTheCommunicatorMakesNothing) {
  app_ = std::make_unique<CDCApp>(WhiteboardSettings(kAppId), port::rt::current_thread_id(),
                                  parts_);
  EXPECT_EQ(app_->StartWhiteboard(), 1u);
  EXPECT_EQ(parts_.tool_sets_made + parts_.views_made + parts_.docs_made + parts_.timers_made, 0);
  EXPECT_EQ(app_->SdkClient(), nullptr);
}

TEST_F(DCAppTest, StartMakesEveryPartOnceAndAgainMakesNothingNew) {
  CDCApp& app = StartApp();
  EXPECT_NE(app.View(), nullptr);
  EXPECT_NE(app.Document(), nullptr);
  EXPECT_NE(app.SdkClient(), nullptr);
  EXPECT_NE(app.Clock(), nullptr);
  // View and document know each other; the view reports to the application.
  EXPECT_EQ(parts_.view->Document(), app.Document());
  EXPECT_EQ(parts_.doc->Observer(), parts_.view);
  EXPECT_EQ(parts_.view->AppObserver(), static_cast<CAnnoViewObserver*>(&app));
  ASSERT_TRUE(parts_.view->HasFileSaver());
  EXPECT_EQ(parts_.view->FileSaver()->Observer(), parts_.view);

  wbsdk::CWBSDKClient* client = app.SdkClient();
  EXPECT_EQ(app.StartWhiteboard(), 0u);
  EXPECT_EQ(parts_.tool_sets_made, 1);
  EXPECT_EQ(parts_.views_made, 1);
  EXPECT_EQ(parts_.docs_made, 1);
  EXPECT_EQ(parts_.timers_made, 1);
  EXPECT_EQ(app.SdkClient(), client);
}

TEST_F(DCAppTest, RelayModeBuildsOnlyTheViewAndJoiningOnlyRecordsTheChannel) {
  CDCApp& app = StartApp(CDCApp::kRelayModeFlag);
  EXPECT_NE(app.View(), nullptr);
  EXPECT_EQ(app.Document(), nullptr);
  EXPECT_EQ(app.Tools(), nullptr);
  EXPECT_EQ(app.SdkClient(), nullptr);
  EXPECT_EQ(app.Clock(), nullptr);
  EXPECT_FALSE(parts_.view->HasFileSaver());

  EXPECT_EQ(app.Undo(), 1u);
  EXPECT_EQ(app.WhiteboardOp6(), 1u);  // GetUserInfo
  EXPECT_EQ(app.LoadDoc(), 1u);

  MakeLocalUser();
  JoinRequest join(7, "doc-1");
  EXPECT_EQ(app.JoinDoc(join.Bytes()), 0u);
  EXPECT_EQ(app.ChannelId(), 7u);
  EXPECT_TRUE(parts_.view->Controller().DocId().empty());
  EXPECT_TRUE(sink_.TakePackets().empty());
  EXPECT_TRUE(observer_.events.empty());
  EXPECT_EQ(app.LeaveDoc(), 0u);
  EXPECT_EQ(app.ChannelId(), 0u);
  EXPECT_NE(parts_.view->Controller().LocalUser(), nullptr);  // the users stay
}

// ---- Stop ---------------------------------------------------------------------------------------

TEST_F(DCAppTest, StopTearsDownInItsOrderAndKeepsTheCommunicator) {
  CDCApp& app = StartApp();
  MakeLocalUser();
  app.SelectTool(1, nullptr);
  ASSERT_NE(parts_.Window(), nullptr);  // the tool's canvas is shown
  auto* current = new JournalTransaction("current", parts_.journal);
  app.Clock()->SetCurrent(current);
  // Held by the table alone: it goes with the table.
  ASSERT_EQ(AddPendingRequest(app.Clock(), 3, new JournalTransaction("request", parts_.journal)),
            0u);
  observer_.on_event = [&](uint32_t code) {
    const RecordingObserver::Event& event = observer_.events.back();
    parts_.journal.push_back("event " + std::to_string(code) + "/" + std::to_string(event.data) +
                             "/" + std::to_string(event.value));
  };
  parts_.journal.clear();

  EXPECT_EQ(app.StopWhiteboard(), 0u);

  // The clock, the tool (ended, deactivated, reset), the document, the report, the canvas view
  // gone (host event 2 with none), the canvas (its compositor stopped, its canvas disposed, its
  // window gone), the view, the tools.
  const Journal expected = {
      "timer.ClearModule", "timer.destroyed", "current.destroyed", "request.destroyed",
      "tool1.EndEditing", "tool1.Deactivate", "tool1.Reset", "doc.destroyed",
      "event 7/3/" + std::to_string(FakeWindow::kWindowNumber), "event 2/0/0", "compositor.Stop",
      "window.DisposeCanvas", "window.destroyed", "view.destroyed", "tools.Clear",
      "tool0.destroyed", "tool1.destroyed", "tool9.destroyed"};
  EXPECT_EQ(parts_.journal, expected);
  EXPECT_EQ(app.Clock(), nullptr);
  EXPECT_EQ(app.SdkClient(), nullptr);
  EXPECT_EQ(app.View(), nullptr);
  EXPECT_EQ(app.Document(), nullptr);
  ASSERT_NE(app.Communicator(), nullptr);
  EXPECT_NE(app.Communicator()->RecvChannel(), nullptr);
  EXPECT_EQ(app.StopRtpCommunicator(), 0u);
  EXPECT_EQ(app.Communicator(), nullptr);
}

// ---- The communicator's channels ----------------------------------------------------------------

// Mend: a communicator made while the host had no sink was never given channels, so a host that
// set its sink and started again would never send.
TEST_F(DCAppTest, ACommunicatorMadeWithoutInterfacesGetsItsChannelsOnTheNextStart) {
  CDCApp& app = MakeApp(0, /*with_sink=*/false);
  ASSERT_NE(app.Communicator(), nullptr);
  EXPECT_EQ(app.Communicator()->RecvChannel(), nullptr);
  CAnnoRtpCommunicator* communicator = app.Communicator();

  EXPECT_EQ(app.StartRtpCommunicator(&sink_, &sink_, &sink_), 0u);
  EXPECT_EQ(app.Communicator(), communicator);
  EXPECT_NE(app.Communicator()->RecvChannel(), nullptr);
  ASSERT_EQ(app.StartWhiteboard(), 0u);
  const uint8_t message[3] = {1, 2, 3};
  EXPECT_EQ(app.SendToServer(message, 3), 3u);
  EXPECT_EQ(sink_.TakePackets().size(), 1u);

  // With channels, a further start changes nothing.
  EXPECT_EQ(app.StartRtpCommunicator(&sink_, &sink_, &sink_), 0u);
  EXPECT_EQ(parts_.channel_starts, 1);
}

// Mend: the receive thread that cannot be made was fatal; it is answered 1, logged, and the
// whiteboard neither sends nor receives.
TEST_F(DCAppTest, AReceiveThreadThatCannotStartIsAnsweredOneAndLeavesNoChannels) {
  parts_.fail_receive_thread = true;
  app_ = std::make_unique<CDCApp>(WhiteboardSettings(kAppId), port::rt::current_thread_id(),
                                  parts_);
  EXPECT_EQ(app_->StartRtpCommunicator(&sink_, &sink_, &sink_), 1u);
  EXPECT_TRUE(logs().contains("thread constructor failed"));
  ASSERT_NE(app_->Communicator(), nullptr);
  EXPECT_EQ(app_->Communicator()->RecvChannel(), nullptr);
  ASSERT_EQ(app_->StartWhiteboard(), 0u);
  const uint8_t message[3] = {1, 2, 3};
  EXPECT_EQ(app_->SendToServer(message, 3), 3u);
  EXPECT_TRUE(sink_.TakePackets().empty());
}

}  // namespace
}  // namespace dc_app_test
