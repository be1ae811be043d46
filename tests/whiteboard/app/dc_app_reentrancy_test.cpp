// A host that stops the whiteboard from inside one of the engine's calls into it: from a loading
// step's report during a clock tick, and from a packet send. The application goes quiet at once
// and is torn down once the call under way has returned.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/whiteboard/app/dc_app_fixture.h"

namespace dc_app_test {
namespace {

bool Has(const Journal& journal, const std::string& entry) {
  return std::find(journal.begin(), journal.end(), entry) != journal.end();
}

// Mend: the stop destroyed the clock and the SDK client while the tick that ran the loading
// step's report was still on the stack.
TEST_F(DCAppEngineTest, AStopFromALoadingReportInsideATickWaitsForTheTickToEnd) {
  ASSERT_EQ(StartWhiteboard(), 0u);
  JoinRequest join(7, "doc-1");
  join.Record().load = 1;
  ASSERT_EQ(base_->JoinWhiteboardDoc(join.Bytes()), 0u);
  uint32_t stop_result = 99;
  sink_.on_status = [&](uint32_t code) {
    if (code == 124002) stop_result = base_->StopWhiteboard();
  };
  sink_.TakePackets();

  advance(30'000);  // the joining step times out inside a tick
  EXPECT_EQ(stop_result, 0u);
  EXPECT_FALSE(Has(parts_.journal, "view.destroyed"));  // not under the tick

  pump();
  EXPECT_TRUE(Has(parts_.journal, "timer.destroyed"));
  EXPECT_TRUE(Has(parts_.journal, "view.destroyed"));
  EXPECT_TRUE(Has(parts_.journal, "tools.Clear"));
  advance(1'000);
  EXPECT_TRUE(sink_.TakePackets().empty());
  EXPECT_EQ(base_->StopWhiteboard(), 1u);  // gone
}

// Mend: the stop destroyed the communicator under the packet send that called the host.
TEST_F(DCAppEngineTest, AStopFromInsideAPacketSendWaitsForTheSendToReturn) {
  ASSERT_EQ(StartWhiteboard(), 0u);
  uint32_t stop_result = 99;
  int packets_seen = 0;
  sink_.on_packet = [&] {
    if (++packets_seen == 1) stop_result = base_->StopWhiteboard();
  };
  std::vector<uint8_t> message(3000, 0x5A);  // three packets
  EXPECT_EQ(base_->SendToServer(message.data(), static_cast<uint32_t>(message.size())), 0u);
  EXPECT_EQ(stop_result, 0u);
  // The message was built whole before the first packet went; the rest of it still goes.
  EXPECT_EQ(packets_seen, 3);
  EXPECT_FALSE(Has(parts_.journal, "view.destroyed"));
  pump();
  EXPECT_TRUE(Has(parts_.journal, "view.destroyed"));
  // Nothing more is sent once stopped.
  EXPECT_EQ(base_->SendToServer(message.data(), 10), 1u);
  EXPECT_EQ(packets_seen, 3);
}

// The application's own stop inside a tick (a request that stops it): the clock stops at once
// (its timer goes) but the clock and the SDK client themselves are freed once the tick is over,
// which the sanitizers check.
TEST_F(DCAppTest, ItsOwnStopInsideATickKeepsTheClockUntilTheTickEnds) {
  CDCApp& app = StartApp();
  auto* request = new JournalTransaction("request", parts_.journal);
  request->due = true;
  request->on_execute = [&] {
    EXPECT_FALSE(app.MayTearDownNow());
    EXPECT_EQ(app.StopWhiteboard(), 0u);
    EXPECT_EQ(app.Clock(), nullptr);
    EXPECT_EQ(app.SdkClient(), nullptr);
  };
  ASSERT_EQ(AddPendingRequest(app.Clock(), 1, request), 0u);
  advance(CWbAppClock::kTickMs);
  EXPECT_TRUE(Has(parts_.journal, "request.Execute"));
  EXPECT_TRUE(Has(parts_.journal, "request.destroyed"));
  EXPECT_TRUE(Has(parts_.journal, "timer.destroyed"));
  EXPECT_TRUE(app.MayTearDownNow());
  pump();  // the clock and the client go
  advance(CWbAppClock::kTickMs);
  EXPECT_EQ(std::count(parts_.journal.begin(), parts_.journal.end(), "request.Execute"), 1);
}

TEST_F(DCAppEngineTest, AStopOutsideAnyCallTearsDownAtOnce) {
  ASSERT_EQ(StartWhiteboard(), 0u);
  EXPECT_EQ(base_->StopWhiteboard(), 0u);
  EXPECT_TRUE(Has(parts_.journal, "view.destroyed"));
  EXPECT_TRUE(Has(parts_.journal, "timer.destroyed"));
}

TEST_F(DCAppEngineTest, TheUnpackedMessageOperationReachesTheJoinedWhiteboard) {
  ASSERT_EQ(StartWhiteboard(), 0u);
  JoinRequest join(7, "doc-1");
  ASSERT_EQ(base_->JoinWhiteboardDoc(join.Bytes()), 0u);
  const uint8_t bytes[3] = {1, 2, 3};
  // Bytes that are no message are the SDK's to refuse; the channel decides the answer.
  EXPECT_EQ(base_->WhiteboardOp78(8, bytes, 3), 1u);
  EXPECT_EQ(base_->WhiteboardOp78(7, bytes, 3), 0u);
}

}  // namespace
}  // namespace dc_app_test
