// The whiteboard's receive path as the application drives it: packets handed in, reassembled on
// the receive thread, and delivered on the main queue to the SDK (or, in relay mode, the host)
// only for the joined channel; and the host's own unpacked messages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/rtp/rtp_framing.h"
#include "tests/whiteboard/app/dc_app_fixture.h"
#include "wbsdk/src/proto/wbsdk.pb.h"

namespace dc_app_test {
namespace {

// A roster addition from the service for doc-1: a message the SDK's user client takes.
std::vector<uint8_t> RosterMessage(uint32_t user_index, const std::string& name) {
  wbsdk::proto::WBMessage message;
  message.mutable_header()->set_version(20220918);
  wbsdk::proto::WBUserEvent* event = message.mutable_user_event();
  event->set_doc_id("doc-1");
  wbsdk::proto::WBUserRoaster* roster = event->mutable_add_roaster()->add_roasters();
  roster->set_user_index(user_index);
  roster->set_user_name(name);
  // mutable_add_roaster() returns the same sub-message that received the entry above, so the count
  // joins it there. User index 4 gives a count of 5.
  event->mutable_add_roaster()->set_user_count(user_index + 1);
  std::vector<uint8_t> bytes(message.ByteSizeLong());
  message.SerializeToArray(bytes.data(), static_cast<int>(bytes.size()));
  return bytes;
}

// The packets of one message from a sender with this SSRC, cipher kind 1.
std::vector<std::vector<uint8_t>> Packets(uint32_t ssrc, const std::vector<uint8_t>& message,
                                          uint32_t start_ms = 1000) {
  RtpMessageFramer framer(ssrc, 100, start_ms);
  std::vector<std::vector<uint8_t>> packets;
  framer.FrameMessage(message.data(), static_cast<uint32_t>(message.size()), kIdentityCipher,
                      [&](const uint8_t* packet, uint32_t length) {
                        // Each packet is copied out of the callback, so a test can hand in only
                        // some of them or hand them in later.
                        packets.emplace_back(packet, packet + length);
                      });
  return packets;
}

// Join request, packets and messages must agree on channel 7 and document "doc-1" for a message to
// count as the joined channel's. ReceivedCount() then tells whether a message was delivered at
// all, and RosterSize() whether the SDK took it.
class DCAppReceiveTest : public DCAppTest {
 protected:
  CDCApp& JoinedApp() {
    CDCApp& app = StartApp();
    EXPECT_EQ(app.JoinDoc(join_.Bytes()), 0u);
    // Throws away the packets that starting and joining sent.
    sink_.TakePackets();
    return app;
  }

  size_t RosterSize() {
    std::shared_ptr<wbsdk::user::UserRoster> roster;
    uint32_t count = 0;
    wbsdk::user::IWBUserClient* users = app_->SdkClient()->GetUserClient();
    // No user client, a failed query and a null roster all read as 0, the same as an empty roster.
    if (users == nullptr || users->GetAllUsers(roster, count) != 0 || roster == nullptr) return 0;
    return roster->size();
  }

  void HandIn(const std::vector<std::vector<uint8_t>>& packets) {
    for (const std::vector<uint8_t>& packet : packets) {
      // An answer of 0 does not mean delivery: packets of a foreign channel or handed in while
      // paused get it too, so tests must look at the count and the roster.
      EXPECT_EQ(app_->OnRtpData(packet.data(), static_cast<uint32_t>(packet.size())), 0u);
    }
  }

  JoinRequest join_{7, "doc-1"};
};

// Every message is counted; only the sender whose SSRC is the joined channel (the service)
// reaches the SDK.
TEST_F(DCAppReceiveTest, OnlyTheJoinedChannelsMessagesReachTheSdk) {
  struct Case {
    uint32_t ssrc;
    size_t roster;
  };
  for (const Case& c : {Case{7, 1}, Case{9, 0}}) {
    SCOPED_TRACE(c.ssrc);
    CDCApp& app = JoinedApp();
    HandIn(Packets(c.ssrc, RosterMessage(4, "Bo")));
    Settle();
    // JoinedApp() runs for each case and the count starts over with it: 1 both times, not 1 and
    // then 2.
    EXPECT_EQ(app.ReceivedCount(), 1u);
    EXPECT_EQ(RosterSize(), c.roster);
  }
}

TEST_F(DCAppReceiveTest, WhilePausedPacketsAreAnsweredZeroAndKeptNowhere) {
  CDCApp& app = JoinedApp();
  app.SetReceivePaused(true);
  HandIn(Packets(7, RosterMessage(4, "Bo")));
  Settle();
  // No stream exists, so the packet was dropped before reassembly and cannot turn up once
  // receiving resumes.
  EXPECT_EQ(app.Communicator()->RecvChannel()->StreamCount(), 0u);
  EXPECT_EQ(app.ReceivedCount(), 0u);
}

TEST_F(DCAppReceiveTest, AShortPacketOrNoCommunicatorIsRefused) {
  CDCApp& app = JoinedApp();
  const std::vector<uint8_t> packet = Packets(7, RosterMessage(4, "Bo"))[0];
  // One byte less than the 12-byte fixed RTP header. The null packet below is refused although its
  // length would do.
  EXPECT_EQ(app.OnRtpData(packet.data(), 11), 1u);
  EXPECT_EQ(app.OnRtpData(nullptr, 20), 1u);
  ASSERT_EQ(app.StopRtpCommunicator(), 0u);
  EXPECT_EQ(app.OnRtpData(packet.data(), static_cast<uint32_t>(packet.size())), 1u);
}

TEST_F(DCAppReceiveTest, MessagesStillQueuedWhenTheCommunicatorStopsAreDropped) {
  CDCApp& app = JoinedApp();
  HandIn(Packets(7, RosterMessage(4, "Bo")));
  // Settle() would run the main queue too and deliver the message, so the test waits for the
  // receive channel and then the worker by themselves.
  ASSERT_TRUE(app.Communicator()->RecvChannel()->WaitForAcceptedPackets(
      std::chrono::milliseconds(10000)));
  ASSERT_TRUE(EngineWorker()->wait_idle(10000));  // the message waits on the main queue
  ASSERT_EQ(app.StopRtpCommunicator(), 0u);
  // Runs the delivery that was queued before the stop; it must find its communicator gone and
  // neither count the message nor pass it on.
  pump();
  EXPECT_EQ(app.ReceivedCount(), 0u);
  EXPECT_EQ(RosterSize(), 0u);
}

TEST_F(DCAppReceiveTest, AMessageBegunBeforeTheJoinIsNeverDelivered) {
  CDCApp& app = StartApp();
  // The 2,000-character name makes the message too long for one packet, so the join can fall
  // between its two halves.
  const std::vector<std::vector<uint8_t>> packets =
      Packets(7, RosterMessage(4, std::string(2000, 'n')));
  ASSERT_EQ(packets.size(), 2u);
  HandIn({packets[0]});
  // Lets the receive side take the first half before the join. Without this wait both halves could
  // be handled after it, and the test would show nothing about a message begun earlier.
  Settle();
  ASSERT_EQ(app.JoinDoc(join_.Bytes()), 0u);
  HandIn({packets[1]});
  Settle();
  EXPECT_EQ(app.ReceivedCount(), 0u);
  EXPECT_EQ(RosterSize(), 0u);
}

TEST_F(DCAppReceiveTest, InRelayModeAMessageGoesToTheHostAsEvent789) {
  CDCApp& app = StartApp(CDCApp::kRelayModeFlag);
  ASSERT_EQ(app.JoinDoc(join_.Bytes()), 0u);
  const uint8_t bytes[4] = {1, 2, 3, 4};
  const tagAnnoWhiteboardMessage* seen = nullptr;
  std::vector<uint8_t> seen_bytes;
  observer_.on_event = [&](uint32_t code) {
    if (code != 789) return;
    // The event's value is a pointer to the message, so its bytes are copied while the callback
    // runs and compared afterwards.
    seen = reinterpret_cast<const tagAnnoWhiteboardMessage*>(observer_.events.back().value);
    seen_bytes.assign(seen->bytes, seen->bytes + seen->size);
    EXPECT_EQ(seen->channel_id, 7u);
  };
  EXPECT_EQ(app.OnRecvFromServer(7, bytes, 4, 4321), 0u);
  // The host is told within the call itself: nothing is pumped or settled in between.
  ASSERT_EQ(observer_.events.size(), 1u);
  EXPECT_EQ(observer_.events[0].data, 0u);
  EXPECT_EQ(observer_.events[0].extra, 4321u);
  EXPECT_EQ(seen_bytes, std::vector<uint8_t>(bytes, bytes + 4));
  app.RemoveObserver();
  EXPECT_EQ(app.OnRecvFromServer(7, bytes, 4, 4321), 1u);
  // The message refused for want of an observer is counted as well, which makes two.
  EXPECT_EQ(app.ReceivedCount(), 2u);
}

TEST_F(DCAppReceiveTest, TheHostsUnpackedMessagesCountAndReachTheSdkOnlyForTheJoinedChannel) {
  CDCApp& app = JoinedApp();
  const std::vector<uint8_t> message = RosterMessage(4, "Bo");
  // Channel 8 is not the joined one: the message is refused and the SDK never sees it, yet it
  // raises the count.
  EXPECT_EQ(app.OnServerMessage(8, message.data(), static_cast<uint32_t>(message.size())), 1u);
  EXPECT_EQ(app.ReceivedCount(), 1u);
  EXPECT_EQ(RosterSize(), 0u);
  EXPECT_EQ(app.OnServerMessage(7, message.data(), static_cast<uint32_t>(message.size())), 0u);
  EXPECT_EQ(app.ReceivedCount(), 2u);
  EXPECT_EQ(RosterSize(), 1u);
  EXPECT_EQ(app.OnServerMessage(7, nullptr, 3), 1u);
}

TEST_F(DCAppReceiveTest, InRelayModeTheHostsUnpackedMessagesAreRefused) {
  CDCApp& app = StartApp(CDCApp::kRelayModeFlag);
  ASSERT_EQ(app.JoinDoc(join_.Bytes()), 0u);
  const uint8_t bytes[4] = {1, 2, 3, 4};
  // The channel is the joined one, so it is relay mode alone that refuses here; in this mode
  // OnRecvFromServer takes the same bytes and passes them to the host.
  EXPECT_EQ(app.OnServerMessage(7, bytes, 4), 1u);
  EXPECT_TRUE(observer_.events.empty());
}

}  // namespace
}  // namespace dc_app_test
