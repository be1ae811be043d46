// Two engines (ids 5 and 6) on one board through AnnoBase and the stand-in service over RTP:
// a change made in one's SDK document reaches the other's document a tick later, every packet
// travels on the session's channel, and a whiteboard stopped with packets on their way to it
// leaves no pooled buffer out and hears of them no more.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "tests/engine/worker_gate.h"
#include "tests/whiteboard/app/dc_app_meeting_fixture.h"

namespace dc_app_test {
namespace {

using PacketResult = wbservice::WBStandInRtpService::PacketResult;
using wbsdk::data::WBDataEventType;

// The changes the SDK client reported to the application from the index on.
std::vector<std::shared_ptr<wbsdk::data::CWBData_Event>> ChangesSince(
    const DataEventRecorder& changes, size_t from) {
  return {changes.events.begin() + static_cast<std::ptrdiff_t>(from), changes.events.end()};
}

bool HasRemoteChange(const std::vector<std::shared_ptr<wbsdk::data::CWBData_Event>>& changes,
                     WBDataEventType type, uint64_t element_id) {
  return std::any_of(changes.begin(), changes.end(), [&](const auto& change) {
    return change->type_ == type && change->element_id_ == element_id && change->remote_ &&
           change->doc_id_ == kMeetingDocId;
  });
}

TEST_F(DCAppMeetingTest, APageAndAStrokeMadeInOneDocumentReachThePeersDocumentATickLater) {
  ASSERT_TRUE(meeting_->StartAndJoinBoth());
  const size_t a_sent = a().SentPackets();
  const size_t b_changes = b().changes.events.size();

  const DrawnStroke drawn = meeting_->DrawStroke(a(), DCAppMeeting::Zigzag(40));
  ASSERT_NE(drawn.page_id, 0u);
  ASSERT_NE(drawn.stroke_id, 0u);
  // The changes wait in the SDK client for the application's 200 ms clock.
  advance(CDCApp::CWbAppClock::kTickMs - 1);
  Settle();
  EXPECT_EQ(a().SentPackets(), a_sent);
  EXPECT_EQ(b().changes.events.size(), b_changes);

  advance(1);
  EXPECT_GT(a().SentPackets(), a_sent) << "the tick flushes the changes";
  Settle();
  const auto changes = ChangesSince(b().changes, b_changes);
  EXPECT_TRUE(HasRemoteChange(changes, WBDataEventType::kAddPage, drawn.page_id));
  EXPECT_TRUE(HasRemoteChange(changes, WBDataEventType::kAddObj, drawn.stroke_id));
  // The peer's document took the page as arrived.
  EXPECT_EQ(b().parts.doc->LoadedPages().count(drawn.page_id), 1u);
  // The peer's SDK document holds the stroke itself, with its points.
  wbsdk::ScopedWBSdkContext scope(b().SdkClient()->Context());
  std::shared_ptr<wbsdk::data::IWBElement> element;
  ASSERT_EQ(b().SdkClient()->GetWBData()->GetElement(drawn.stroke_id, element), 0u);
  const auto stroke = std::dynamic_pointer_cast<wbsdk::data::CWBObj>(element);
  ASSERT_NE(stroke, nullptr);
  ASSERT_NE(stroke->QueryScribble(), nullptr);
  std::vector<wbsdk::data::WBObjPoint> points;
  ASSERT_EQ(stroke->QueryScribble()->GetPoints(points), 0u);
  EXPECT_EQ(points, DCAppMeeting::Zigzag(40));
}

TEST_F(DCAppMeetingTest, EveryPacketEitherEngineSendsTravelsOnTheSessionsChannel) {
  ASSERT_TRUE(meeting_->StartAndJoinBoth());
  meeting_->DrawStroke(a(), DCAppMeeting::Zigzag(2000));  // a message of several packets
  meeting_->DrawStroke(b(), DCAppMeeting::Zigzag(10));
  advance(CDCApp::CWbAppClock::kTickMs);
  Settle();
  ASSERT_EQ(meeting_->StopWhiteboard(a()), 0u);
  ASSERT_EQ(meeting_->StopWhiteboard(b()), 0u);
  Settle();

  for (const MeetingSide* side : {&a(), &b()}) {
    SCOPED_TRACE("engine " + std::to_string(side->id));
    size_t packets = 0;
    for (const port::test::SinkCall& call : side->sink.calls()) {
      if (call.interface_index != port::test::kPacketInterface) continue;
      ++packets;
      ASSERT_FALSE(call.args.empty());
      EXPECT_EQ(call.args[0], kMeetingChannel);
    }
    // The join, the changes and the leave at least.
    EXPECT_GE(packets, 3u);
    EXPECT_EQ(side->forwarded.size(), packets);
    for (PacketResult result : side->forwarded) EXPECT_EQ(result, PacketResult::kAccepted);
  }
}

// Where the packets of a message for the stopped engine are when it stops.
enum class InFlight {
  kWaitingForTheWorker,   // handed to the engine, queued for its worker
  kPartOfAMessage,        // all but the last in its receive channel, waiting for the rest
  kWholeOnTheMainQueue,   // reassembled, its delivery waiting on the main queue
};

struct StopCase {
  const char* name;
  InFlight where;
};
void PrintTo(const StopCase& stop, std::ostream* out) { *out << stop.name; }

class DCAppMeetingStopTest : public DCAppMeetingTest,
                             public ::testing::WithParamInterface<StopCase> {};

TEST_P(DCAppMeetingStopTest, AWhiteboardStoppedWithPacketsInFlightLeavesNoBufferOutAndHearsNoMore) {
  ASSERT_TRUE(meeting_->StartAndJoinBoth());
  b().Withhold(true);
  meeting_->DrawStroke(a(), DCAppMeeting::Zigzag(2000));
  advance(CDCApp::CWbAppClock::kTickMs);
  Settle();
  b().Withhold(false);
  std::vector<std::vector<uint8_t>> packets = b().TakeWithheld();
  ASSERT_GE(packets.size(), 2u);
  // The last message of the tick is the stroke's, in several packets: only the last is marked.
  ASSERT_EQ(packets.back()[1] & 0x80, 0x80);
  ASSERT_EQ(packets[packets.size() - 2][1] & 0x80, 0);
  std::vector<std::vector<uint8_t>> late;

  std::unique_ptr<anno_test::WorkerGate> gate;
  switch (GetParam().where) {
    case InFlight::kWaitingForTheWorker:
      gate = std::make_unique<anno_test::WorkerGate>();
      for (uint32_t answer : b().Hand(packets)) EXPECT_EQ(answer, 0u);
      break;
    case InFlight::kPartOfAMessage: {
      late.push_back(packets.back());
      packets.pop_back();
      for (uint32_t answer : b().Hand(packets)) EXPECT_EQ(answer, 0u);
      ASSERT_TRUE(meeting_->SettleBelowTheMainQueue(b()));
      // The fragments are held in the channel's pooled buffers until the rest comes.
      EXPECT_GT(Whiteboard::BuffersOutOfAllPools(), buffers_before_);
      break;
    }
    case InFlight::kWholeOnTheMainQueue:
      for (uint32_t answer : b().Hand(packets)) EXPECT_EQ(answer, 0u);
      ASSERT_TRUE(meeting_->SettleBelowTheMainQueue(b()));
      EXPECT_GT(port::rt::MainQueue::instance().pending(), 0u);
      break;
  }
  ASSERT_EQ(meeting_->StopWhiteboard(b()), 0u);
  const size_t calls_at_stop = b().sink.calls().size();
  const size_t journal_at_stop = b().parts.journal.size();
  EXPECT_TRUE(std::find(b().parts.journal.begin(), b().parts.journal.end(), "doc.destroyed") !=
              b().parts.journal.end());

  if (gate != nullptr) gate->Open();
  for (uint32_t answer : b().Hand(late)) EXPECT_EQ(answer, 1u) << "no whiteboard takes it";
  Settle();

  EXPECT_EQ(Whiteboard::BuffersOutOfAllPools(), buffers_before_);
  EXPECT_EQ(b().sink.calls().size(), calls_at_stop) << "the stopped engine's host heard more";
  EXPECT_EQ(b().parts.journal.size(), journal_at_stop);
  EXPECT_EQ(meeting_->Network().Service().Users(kMeetingDocId).size(), 1u) << "the stop left the document";
}

INSTANTIATE_TEST_SUITE_P(
    Stages, DCAppMeetingStopTest,
    ::testing::Values(StopCase{"WaitingForTheWorker", InFlight::kWaitingForTheWorker},
                      StopCase{"PartOfAMessage", InFlight::kPartOfAMessage},
                      StopCase{"WholeOnTheMainQueue", InFlight::kWholeOnTheMainQueue}),
    [](const ::testing::TestParamInfo<StopCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace dc_app_test
