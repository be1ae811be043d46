// The stand-in service over RTP: two clients' communicators (fake host sinks under the identity
// cipher) joined to one document; their messages reassembled by the service's links, taken on
// the main queue, and the echo and the fan-out framed back as the session's stream; packets and
// messages from outside that are not the link's refused and logged.
#include "host/wbservice/wb_standin_rtp_service.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/worker_thread.h"
#include "net/rtp/anno_rtp_recv_channel.h"
#include "net/rtp/rtp_header.h"
#include "port/rt/main_queue.h"
#include "port/test/port_test.h"
#include "tests/host/wbservice/wb_rtp_client.h"
#include "wbsdk/src/util/wb_sdk_logger.h"

namespace wbservice {
namespace {

using testing::AcceptedEcho;
using testing::DataEventOfSize;
using testing::JoinMessage;
using testing::RtpClient;
using Bytes = RtpClient::Bytes;
using PacketResult = WBStandInRtpService::PacketResult;

constexpr std::chrono::milliseconds kFailsafe{10000};
constexpr uint32_t kChannel = 42;

// The service's lines, kept.
struct KeptLines : wbsdk::util::IWBSdkLogger {
  void LogV(int level, const char* format, std::va_list args) override {
    if (level < 3) return;
    char line[512];
    std::vsnprintf(line, sizeof(line), format, args);
    text += line;
    text += '\n';
  }
  bool IsLevelOn(int level) const override { return level >= 3; }
  std::string text;
};

class WBStandInRtpServiceTest : public port::test::PortTest {
 protected:
  void SetUp() override {
    PortTest::SetUp();
    network_ = std::make_unique<WBStandInRtpService>(&lines_);
    a_ = std::make_unique<RtpClient>(*network_, 5, kChannel);
    b_ = std::make_unique<RtpClient>(*network_, 6, kChannel);
    ASSERT_NE(0u, a_->Connection());
    ASSERT_NE(0u, b_->Connection());
    ASSERT_TRUE(a_->Started() && b_->Started());
  }
  void TearDown() override {
    b_.reset();
    a_.reset();
    network_.reset();
    PortTest::TearDown();
  }
  void Settle() {
    ASSERT_TRUE(network_->Settle({&a_->Communicator(), &b_->Communicator()}, kFailsafe));
  }
  void JoinBoth() {
    ASSERT_EQ(RtpSendResult::kSent, a_->Send(JoinMessage(11)));
    ASSERT_EQ(RtpSendResult::kSent, b_->Send(JoinMessage(12)));
    Settle();
    ASSERT_EQ(2u, network_->Service().Users(testing::kRtpDocId).size());
    a_->Forget();
    b_->Forget();
  }

  KeptLines lines_;
  std::unique_ptr<WBStandInRtpService> network_;
  std::unique_ptr<RtpClient> a_;
  std::unique_ptr<RtpClient> b_;
};

TEST_F(WBStandInRtpServiceTest, MessagesOf2500BytesAnd100KBComeBackWholeToTheSenderAndTheOther) {
  JoinBoth();
  const wbsdk::proto::WBMessage small = DataEventOfSize(2500, 11, "uid-1");
  const wbsdk::proto::WBMessage large = DataEventOfSize(100 * 1024, 11, "uid-2");
  ASSERT_EQ(2500u, small.ByteSizeLong());
  ASSERT_EQ(102400u, large.ByteSizeLong());
  ASSERT_EQ(RtpSendResult::kSent, a_->Send(small.SerializeAsString()));
  ASSERT_EQ(RtpSendResult::kSent, a_->Send(large.SerializeAsString()));
  Settle();

  const std::vector<std::string> echoes = {AcceptedEcho(small), AcceptedEcho(large)};
  EXPECT_EQ(echoes, a_->DataEvents()) << "the echo, to the sender";
  EXPECT_EQ(echoes, b_->DataEvents()) << "the fan-out, to the other";
  EXPECT_EQ(2u, network_->Service().AcceptedEvents(testing::kRtpDocId));
  // The service's stream is the session's: SSRC = the channel id, payload type 100, element 3
  // with the identity cipher's kind.
  for (const RtpClient* client : {a_.get(), b_.get()}) {
    ASSERT_FALSE(client->Packets().empty());
    for (const Bytes& packet : client->Packets()) {
      ASSERT_GE(packet.size(), 28u);
      EXPECT_EQ(kChannel, ReadBigEndian32(packet.data() + 8));
      EXPECT_EQ(100, packet[1] & 0x7F);
      EXPECT_EQ(0x35, packet[16]);
      EXPECT_EQ(WBStandInRtpService::kCipherKind, packet[17]);
    }
    for (uint32_t stream : client->Streams()) EXPECT_EQ(kChannel, stream);
  }
  // 2,503 bytes of echo in three packets, 102,403 in 86 (at most 1,200 bytes of payload each).
  EXPECT_EQ(3u + 86u, b_->Packets().size());
}

// The service is the main queue's: a message its link has reassembled, and whose delivery has
// run on the engine worker, waits there until the main queue runs.
TEST_F(WBStandInRtpServiceTest, TheServiceTakesItsMessagesOnTheMainQueue) {
  ASSERT_EQ(RtpSendResult::kSent, a_->Send(JoinMessage(11)));
  CAnnoRtpRecvChannel* const link = network_->RecvChannel(a_->Connection());
  ASSERT_NE(nullptr, link);
  ASSERT_TRUE(link->WaitForAcceptedPackets(kFailsafe));
  ASSERT_TRUE(EnsureEngineWorker()->wait_idle(static_cast<int>(kFailsafe.count())));
  EXPECT_EQ(0u, network_->ReceivedMessages());
  EXPECT_TRUE(network_->Service().Users(testing::kRtpDocId).empty());
  EXPECT_GT(port::rt::MainQueue::instance().pending(), 0u);
  Settle();
  EXPECT_EQ(1u, network_->ReceivedMessages());
  EXPECT_EQ(1u, network_->Service().Users(testing::kRtpDocId).size());
  EXPECT_FALSE(a_->Messages().empty()) << "the join is answered";
}

TEST_F(WBStandInRtpServiceTest, PacketsAndMessagesThatAreNotTheLinksAreRefusedAndLogged) {
  JoinBoth();
  // A good packet of a's to spoil.
  port::test::FakeHostSink probe;
  probe.use_identity_cipher(true);
  CAnnoRtpCommunicator framer(5, nullptr);
  ASSERT_TRUE(framer.Start(&probe, &probe, &probe, nullptr));
  const std::string message = JoinMessage(11);
  ASSERT_EQ(RtpSendResult::kSent, framer.SendMessage(kChannel, reinterpret_cast<const uint8_t*>(
                                                                   message.data()),
                                                     static_cast<uint32_t>(message.size())));
  const Bytes good = probe.calls().back().bytes;
  ASSERT_GE(good.size(), 29u);
  Bytes no_extension = good;
  no_extension[0] = 0x80;
  Bytes type_101 = good;
  type_101[1] = 0xE5;
  Bytes ssrc_0 = good;
  ssrc_0[8] = ssrc_0[9] = ssrc_0[10] = ssrc_0[11] = 0;
  Bytes short_element = good;
  short_element[16] = 0x34;  // element 3 of 5 data bytes
  const struct {
    const char* what;
    uint32_t connection;
    uint32_t channel;
    Bytes bytes;
    PacketResult result;
    const char* logged;
  } cases[] = {
      {"unknown connection", 999, kChannel, good, PacketResult::kNoConnection, "which is not connected"},
      {"another channel", a_->Connection(), 43, good, PacketResult::kOtherChannel,
       "on channel 43, it is on 42"},
      {"11 bytes", a_->Connection(), kChannel, Bytes(good.begin(), good.begin() + 11),
       PacketResult::kRefused, "shorter than an RTP header"},
      {"2049 bytes", a_->Connection(), kChannel, Bytes(2049, 0x90), PacketResult::kRefused,
       "longer than a packet may be"},
      {"no extension", a_->Connection(), kChannel, no_extension, PacketResult::kRefused,
       "no header extension"},
      {"payload type 101", a_->Connection(), kChannel, type_101, PacketResult::kRefused,
       "another payload type"},
      {"SSRC 0", a_->Connection(), kChannel, ssrc_0, PacketResult::kRefused, "SSRC 0"},
      {"element 3 too short", a_->Connection(), kChannel, short_element, PacketResult::kRefused,
       "no element 3 of 6 data bytes"},
  };
  for (const auto& c : cases) {
    logs().clear();
    EXPECT_EQ(c.result, network_->FromHost(c.connection, c.channel, c.bytes.data(),
                                           static_cast<uint32_t>(c.bytes.size())))
        << c.what;
    EXPECT_TRUE(logs().contains(c.logged)) << c.what << ": " << logs().text();
  }
  EXPECT_EQ(PacketResult::kRefused, network_->FromHost(a_->Connection(), kChannel, nullptr, 40));

  // Whole messages that are no whiteboard message, and one whose middle packet was lost (given
  // up once the next message is under way): the service takes the first, refuses it, and the
  // link carries on.
  ASSERT_EQ(RtpSendResult::kSent, a_->Send(std::string(300, '\xFF')));
  a_->Sink().forward_packets(nullptr);
  a_->Sink().clear();
  ASSERT_EQ(RtpSendResult::kSent, a_->Send(DataEventOfSize(3000, 11, "lost").SerializeAsString()));
  std::vector<Bytes> lossy;
  for (const port::test::SinkCall& call : a_->Sink().calls()) {
    if (call.interface_index == port::test::kPacketInterface) lossy.push_back(call.bytes);
  }
  ASSERT_EQ(3u, lossy.size());
  for (size_t i : {size_t{0}, size_t{2}}) {
    EXPECT_EQ(PacketResult::kAccepted,
              network_->FromHost(a_->Connection(), kChannel, lossy[i].data(),
                                 static_cast<uint32_t>(lossy[i].size())));
  }
  a_->Sink().forward_packets([this](uint32_t channel, const uint8_t* packet, uint32_t length) {
    network_->FromHost(a_->Connection(), channel, packet, length);
  });
  const wbsdk::proto::WBMessage after = DataEventOfSize(2500, 11, "after");
  ASSERT_EQ(RtpSendResult::kSent, a_->Send(after.SerializeAsString()));
  Settle();
  EXPECT_EQ(1u, network_->RefusedMessages());
  EXPECT_NE(std::string::npos, lines_.text.find("300 bytes from connection")) << lines_.text;
  EXPECT_NE(std::string::npos, lines_.text.find("are no message")) << lines_.text;
  EXPECT_EQ(std::vector<std::string>{AcceptedEcho(after)}, b_->DataEvents());
  EXPECT_EQ(std::vector<std::string>{AcceptedEcho(after)}, a_->DataEvents());
  EXPECT_EQ(0, framer.Stop());
}

TEST_F(WBStandInRtpServiceTest, ChannelZeroIsRefusedAndAGoneConnectionsMessagesGoNowhere) {
  EXPECT_EQ(0u, network_->Connect(0, [](const uint8_t*, uint32_t) {}));
  EXPECT_TRUE(logs().contains("channel 0 is no session")) << logs().text();
  EXPECT_EQ(0u, network_->Connect(7, nullptr));

  // a's join is reassembled and waits on the main queue when a's connection goes.
  ASSERT_EQ(RtpSendResult::kSent, a_->Send(JoinMessage(11)));
  ASSERT_TRUE(network_->RecvChannel(a_->Connection())->WaitForAcceptedPackets(kFailsafe));
  ASSERT_TRUE(EnsureEngineWorker()->wait_idle(static_cast<int>(kFailsafe.count())));
  network_->Disconnect(a_->Connection());
  EXPECT_EQ(nullptr, network_->RecvChannel(a_->Connection()));
  EXPECT_TRUE(pump());
  EXPECT_EQ(0u, network_->ReceivedMessages());
  EXPECT_TRUE(network_->Service().Users(testing::kRtpDocId).empty());
  const Bytes packet(40, 0x90);
  EXPECT_EQ(PacketResult::kNoConnection,
            network_->FromHost(a_->Connection(), kChannel, packet.data(), 40));
  // The other connection goes on.
  ASSERT_EQ(RtpSendResult::kSent, b_->Send(JoinMessage(12)));
  ASSERT_TRUE(network_->Settle({&b_->Communicator()}, kFailsafe));
  EXPECT_EQ(1u, network_->Service().Users(testing::kRtpDocId).size());
}

}  // namespace
}  // namespace wbservice
