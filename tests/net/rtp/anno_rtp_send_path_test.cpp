// Tests of the application's ends of the whiteboard's RTP link: a message sent through a
// communicator's send path (enciphered by the host, framed, handed to the host's packet sender)
// and the packets fed back through another communicator's acceptance, reassembled by its worker
// and delivered through the engine worker; sizes the host names beyond the cap, and packets from
// outside that are not the link's.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "engine/worker_thread.h"
#include "net/rtp/anno_rtp_buffer.h"
#include "net/rtp/anno_rtp_communicator.h"
#include "net/rtp/rtp_framing.h"
#include "net/rtp/rtp_header.h"
#include "port/test/fake_host_sink.h"
#include "port/test/port_test.h"
#include "tests/net/rtp/rtp_test_support.h"

namespace {

using rtp_test::Application;
using rtp_test::Bytes;
using rtp_test::kFailsafe;
using rtp_test::Pattern;
using port::test::FakeHostSink;
using port::test::kPacketInterface;
using port::test::kTestCipherOverhead;

constexpr uint32_t kSenderId = 0x00C0FFEE;
constexpr uint32_t kPeerId = 0x00BEEF00;
constexpr uint32_t kReceiverId = 0x00001234;
constexpr uint32_t kChannelId = 42;

// A host cipher of mode 1 that leaves the bytes as they are, so that what travels is the message
// itself and the packet counts are the message's own.
class ClearCipher final : public CAnnoRtpEncryptor, public CAnnoRtpDecryptor {
 public:
  uint32_t QuerySize(uint32_t, const uint8_t*, uint32_t size, uint8_t* kind, uint32_t* out) override {
    *kind = 1;
    *out = size;
    return 0;
  }
  uint32_t Encrypt(uint32_t, const uint8_t* data, uint32_t size, uint8_t* kind, uint8_t* out,
                   uint32_t* out_size) override {
    if (*kind != 1 || *out_size < size) return 1;
    std::memcpy(out, data, size);
    *out_size = size;
    return 0;
  }
  uint32_t QuerySize(uint32_t, uint8_t kind, const uint8_t*, uint32_t size, uint32_t* out) override {
    *out = size;
    return kind == 1 ? 0 : 1;
  }
  uint32_t Decrypt(uint32_t, uint8_t kind, const uint8_t* data, uint32_t size, uint8_t* out,
                   uint32_t* out_size) override {
    if (kind != 1 || *out_size < size) return 1;
    std::memcpy(out, data, size);
    *out_size = size;
    return 0;
  }
};

class RtpSendPathTest : public port::test::PortTest {
 protected:
  void SetUp() override {
    PortTest::SetUp();
    sink_.use_test_cipher(true);
    worker_ = EnsureEngineWorker();
    ASSERT_NE(nullptr, worker_);
    ASSERT_TRUE(sender_.Start(&sink_, &sink_, &sink_, nullptr));
    ASSERT_TRUE(receiver_.Start(&sink_, &sink_, &sink_, worker_));
  }
  void TearDown() override {
    EXPECT_EQ(0, receiver_.Stop()) << "buffers left out";
    PortTest::TearDown();
  }

  // The packets the host was given to send, in order, with the channel id of each.
  std::vector<Bytes> SentPackets(std::vector<uint64_t>* channel_ids = nullptr) const {
    std::vector<Bytes> packets;
    for (const port::test::SinkCall& call : sink_.calls()) {
      if (call.interface_index != kPacketInterface) continue;
      packets.push_back(call.bytes);
      if (channel_ids != nullptr) channel_ids->push_back(call.args[0]);
    }
    return packets;
  }
  void Feed(const std::vector<Bytes>& packets) {
    for (const Bytes& packet : packets) {
      ASSERT_EQ(kRtpPacketAccepted,
                receiver_.AcceptPacket(packet.data(), static_cast<uint32_t>(packet.size())));
    }
  }
  // Returns once every packet fed so far has been through a pass and every message posted has
  // run on the engine worker.
  void Settle() {
    ASSERT_TRUE(receiver_.RecvChannel()->WaitForAcceptedPackets(kFailsafe));
    ASSERT_TRUE(worker_->wait_idle(static_cast<int>(kFailsafe.count())));
  }

  FakeHostSink sink_;
  Application application_;
  tkb::thread_wrapper_t* worker_ = nullptr;
  CAnnoRtpCommunicator sender_{kSenderId, nullptr};
  CAnnoRtpCommunicator receiver_{kReceiverId, &application_};
};

// Mode 0 is what a peer sends as it is (the send path itself always enciphers: the host's
// encryptor names a mode of 1 to 3); mode 2 is the host's test cipher, 4 bytes longer on the way.
TEST_F(RtpSendPathTest, MessageSentAndFedBackArrivesOnceAndEqual) {
  const Bytes plain = Pattern(5000, 1);
  for (const uint8_t mode : {0, 2}) {
    sink_.clear();
    std::vector<Bytes> packets;
    if (mode == 0) {
      RtpMessageFramer peer(kPeerId, 0x4000, 77000);
      peer.FrameMessage(plain.data(), 5000, 0, [&](const uint8_t* bytes, uint32_t size) {
        packets.emplace_back(bytes, bytes + size);
      });
    } else {
      std::vector<uint64_t> channel_ids;
      ASSERT_EQ(RtpSendResult::kSent, sender_.SendMessage(kChannelId, plain.data(), 5000));
      packets = SentPackets(&channel_ids);
      EXPECT_EQ(std::vector<uint64_t>(packets.size(), kChannelId), channel_ids);
      size_t travelled = 0;
      for (const Bytes& packet : packets) {
        EXPECT_EQ(mode, packet[17]) << "element 3 carries the encryptor's mode";
        travelled += packet.size() - 28;
      }
      EXPECT_EQ(plain.size() + kTestCipherOverhead, travelled) << "enciphered: longer";
    }
    ASSERT_EQ(5u, packets.size()) << "mode " << int{mode};
    Feed(packets);
    Feed({packets[1]});  // a repeat after the message is whole
    Settle();
  }
  ASSERT_EQ(2u, application_.Messages().size());
  EXPECT_EQ(plain, application_.Messages()[0]);
  EXPECT_EQ(plain, application_.Messages()[1]) << "deciphered back";
  EXPECT_EQ((std::vector<uint32_t>{kPeerId, kSenderId}), application_.Streams());
}

TEST_F(RtpSendPathTest, MegabyteShuffledWithATenthRepeatedArrivesOnceAndEqual) {
  const Bytes plain = Pattern(1024 * 1024, 2);
  ASSERT_EQ(RtpSendResult::kSent,
            sender_.SendMessage(kChannelId, plain.data(), static_cast<uint32_t>(plain.size())));
  std::vector<Bytes> packets = SentPackets();
  ASSERT_EQ(874u, packets.size());  // ceil((1 MiB + 4) / 1200)
  std::mt19937 random(3);
  const size_t count = packets.size();
  for (size_t i = 0; i < count / 10; ++i) packets.push_back(packets[random() % count]);
  std::shuffle(packets.begin(), packets.end(), random);
  Feed(packets);
  ASSERT_TRUE(application_.WaitFor(1));
  Settle();
  ASSERT_EQ(1u, application_.Messages().size());
  EXPECT_TRUE(plain == application_.Messages()[0]);
}

TEST_F(RtpSendPathTest, PacketSizesFlagsAndNumberingOfASentMessage) {
  ClearCipher cipher;
  CAnnoRtpCommunicator clear(kSenderId, nullptr);
  ASSERT_TRUE(clear.Start(&cipher, &cipher, &sink_, nullptr));
  const struct {
    uint32_t length;
    std::vector<uint32_t> payloads;
    std::vector<uint8_t> flags;
  } cases[] = {
      {1200, {1200}, {0xC0}},
      {1201, {601, 600}, {0x80, 0x40}},
      {2500, {834, 833, 833}, {0x80, 0x00, 0x40}},
  };
  const CAnnoRtpSendChannel* channel = clear.SendChannel(kChannelId);
  ASSERT_NE(nullptr, channel);
  uint16_t sequence = channel->FirstSequence();
  uint32_t message_number = 0;
  for (const auto& c : cases) {
    sink_.clear();
    const Bytes plain = Pattern(c.length, c.length);
    ASSERT_EQ(RtpSendResult::kSent, clear.SendMessage(kChannelId, plain.data(), c.length));
    const std::vector<Bytes> packets = SentPackets();
    ASSERT_EQ(c.payloads.size(), packets.size()) << c.length;
    Bytes joined;
    for (size_t i = 0; i < packets.size(); ++i) {
      const Bytes& p = packets[i];
      const bool last = i + 1 == packets.size();
      ASSERT_EQ(28 + c.payloads[i], p.size()) << c.length << " packet " << i;
      EXPECT_EQ(0x90, p[0]);
      EXPECT_EQ(last ? 0xE4 : 0x64, p[1]) << "marker on the last only, payload type 100";
      EXPECT_EQ(++sequence, ReadBigEndian16(p.data() + 2));
      EXPECT_EQ(channel->StartMs() + 100 * message_number, ReadBigEndian32(p.data() + 4));
      EXPECT_EQ(kSenderId, ReadBigEndian32(p.data() + 8));
      const Bytes extension = {0xBE, 0xDE, 0x00, 0x03, 0x35, 0x01, c.flags[i],
                               static_cast<uint8_t>(message_number >> 8),
                               static_cast<uint8_t>(message_number), 0x00, 0x00, 0x50, 0x00,
                               0x00, 0x00, 0x00};
      EXPECT_EQ(extension, Bytes(p.begin() + 12, p.begin() + 28)) << c.length << " packet " << i;
      joined.insert(joined.end(), p.begin() + 28, p.end());
    }
    EXPECT_EQ(plain, joined) << "mode 1 of this host leaves the bytes as they are";
    ++message_number;
  }
  EXPECT_EQ(0, clear.Stop());
}

// The first 28 bytes of a packet of application 5's channel 0, written out: version 2 with the
// extension bit, the marker and payload type 100, the sequence number, the timestamp, SSRC 5, the
// one-byte extension of three words with element 3 (kind 1, the fragment flags, the message
// number, two zero bytes), element 5 (one zero byte) and three bytes of padding.
Bytes AppFiveHeader(uint8_t marker_and_type, uint16_t sequence, uint32_t timestamp, uint8_t flags,
                    uint16_t message) {
  return {0x90, marker_and_type,
          static_cast<uint8_t>(sequence >> 8), static_cast<uint8_t>(sequence),
          static_cast<uint8_t>(timestamp >> 24), static_cast<uint8_t>(timestamp >> 16),
          static_cast<uint8_t>(timestamp >> 8), static_cast<uint8_t>(timestamp),
          0x00, 0x00, 0x00, 0x05,
          0xBE, 0xDE, 0x00, 0x03,
          0x35, 0x01, flags, static_cast<uint8_t>(message >> 8), static_cast<uint8_t>(message),
          0x00, 0x00,
          0x50, 0x00, 0x00, 0x00, 0x00};
}

// The host sink's identity cipher (kind 1) before any session: a 2,500-byte message goes to
// SendPacket(0, ...) as three packets of 862, 861 and 861 bytes, and the next message follows
// on with the next sequence numbers, message number 1 and a timestamp 100 later.
TEST_F(RtpSendPathTest, TheIdentityCipherOnChannelZeroSendsTheseBytes) {
  FakeHostSink host;
  host.use_identity_cipher(true);
  CAnnoRtpCommunicator app(5, nullptr);
  ASSERT_TRUE(app.Start(&host, &host, &host, nullptr));
  const CAnnoRtpSendChannel* const channel = app.SendChannel(0);
  ASSERT_NE(nullptr, channel);
  const uint16_t s = channel->FirstSequence();
  const uint32_t t = channel->StartMs();
  const Bytes first = Pattern(2500, 10);
  const Bytes second = Pattern(10, 11);
  ASSERT_EQ(RtpSendResult::kSent, app.SendMessage(0, first.data(), 2500));
  ASSERT_EQ(RtpSendResult::kSent, app.SendMessage(0, second.data(), 10));

  const struct {
    Bytes header;
    const Bytes* message;
    size_t from, size;
  } expected[] = {
      {AppFiveHeader(0x64, s + 1, t, 0x80, 0), &first, 0, 834},
      {AppFiveHeader(0x64, s + 2, t, 0x00, 0), &first, 834, 833},
      {AppFiveHeader(0xE4, s + 3, t, 0x40, 0), &first, 1667, 833},
      {AppFiveHeader(0xE4, s + 4, t + 100, 0xC0, 1), &second, 0, 10},
  };
  std::vector<port::test::SinkCall> sent;
  for (const port::test::SinkCall& call : host.calls()) {
    if (call.interface_index == kPacketInterface) sent.push_back(call);
  }
  ASSERT_EQ(std::size(expected), sent.size());
  const uint32_t sizes[] = {862, 861, 861, 38};
  for (size_t i = 0; i < sent.size(); ++i) {
    EXPECT_EQ(0u, sent[i].args[0]) << "channel 0, packet " << i;
    EXPECT_EQ(sizes[i], sent[i].args[2]) << "packet " << i;
    Bytes packet = expected[i].header;
    packet.insert(packet.end(), expected[i].message->begin() + expected[i].from,
                  expected[i].message->begin() + expected[i].from + expected[i].size);
    EXPECT_EQ(packet, sent[i].bytes) << "packet " << i;
  }
  EXPECT_EQ(0, app.Stop());
}

TEST_F(RtpSendPathTest, SizesBeyondTheCapAreRefusedLoggedAndNothingIsSent) {
  const Bytes huge(kRtpMaxMessageSize + 1, 0x33);
  sink_.clear();
  EXPECT_EQ(RtpSendResult::kTooLarge, sender_.SendMessage(kChannelId, huge.data(), kRtpMaxMessageSize + 1));
  EXPECT_TRUE(logs().contains("a message of 16777217 bytes not sent: at most 16777216 bytes travel"))
      << logs().text();
  EXPECT_TRUE(sink_.calls().empty()) << "not even asked to encipher";

  // The host's encryptor names a size beyond the cap for a small message.
  struct GreedyEncryptor final : CAnnoRtpEncryptor {
    uint32_t QuerySize(uint32_t, const uint8_t*, uint32_t, uint8_t* kind, uint32_t* size) override {
      *kind = 1;
      *size = kRtpMaxCipherOutputSize + 1;
      return 0;
    }
    uint32_t Encrypt(uint32_t, const uint8_t*, uint32_t, uint8_t*, uint8_t*, uint32_t*) override {
      ++encrypt_calls;
      return 0;
    }
    int encrypt_calls = 0;
  } greedy;
  CAnnoRtpCommunicator communicator(kSenderId, nullptr);
  ASSERT_TRUE(communicator.Start(&greedy, &sink_, &sink_, nullptr));
  logs().clear();
  const Bytes small = Pattern(100, 4);
  EXPECT_EQ(RtpSendResult::kNotEnciphered, communicator.SendMessage(kChannelId, small.data(), 100));
  EXPECT_TRUE(logs().contains("the encryptor asked for 16777217 bytes")) << logs().text();
  EXPECT_EQ(0, greedy.encrypt_calls);
  EXPECT_EQ(0u, sink_.count(kPacketInterface, port::test::packet_op::kSendPacket));
  EXPECT_EQ(0, communicator.Stop());
}

TEST_F(RtpSendPathTest, SendsThatCannotGoOutSayWhy) {
  const Bytes plain = Pattern(300, 5);
  EXPECT_EQ(RtpSendResult::kInvalidArgument, sender_.SendMessage(kChannelId, nullptr, 300));
  EXPECT_EQ(RtpSendResult::kInvalidArgument, sender_.SendMessage(kChannelId, plain.data(), 0));

  CAnnoRtpCommunicator without_interfaces(kSenderId, nullptr);
  ASSERT_TRUE(without_interfaces.Start(nullptr, &sink_, &sink_, nullptr));
  EXPECT_EQ(RtpSendResult::kNoSendChannel, without_interfaces.SendMessage(0, plain.data(), 300));

  // The host's encryptor names mode 0: nothing travels unenciphered.
  sink_.use_test_cipher(false);
  sink_.clear();
  EXPECT_EQ(RtpSendResult::kNotEnciphered, sender_.SendMessage(kChannelId, plain.data(), 300));
  EXPECT_EQ(0u, sink_.count(kPacketInterface, port::test::packet_op::kSendPacket));
  sink_.use_test_cipher(true);

  // The host's encryptor gives back nothing: there is nothing to frame.
  struct EmptyEncryptor final : CAnnoRtpEncryptor {
    uint32_t QuerySize(uint32_t, const uint8_t*, uint32_t size, uint8_t* kind, uint32_t* out) override {
      *kind = 3;
      *out = size;
      return 0;
    }
    uint32_t Encrypt(uint32_t, const uint8_t*, uint32_t, uint8_t*, uint8_t*, uint32_t* size) override {
      *size = 0;
      return 0;
    }
  } empty;
  CAnnoRtpCommunicator empty_output(kSenderId, nullptr);
  ASSERT_TRUE(empty_output.Start(&empty, &sink_, &sink_, nullptr));
  sink_.clear();
  logs().clear();
  EXPECT_EQ(RtpSendResult::kNotFramed, empty_output.SendMessage(0, plain.data(), 300));
  EXPECT_TRUE(logs().contains("[RtpMessageFramer::FrameMessage] refused: 0 bytes")) << logs().text();
  EXPECT_EQ(0u, sink_.count(kPacketInterface, port::test::packet_op::kSendPacket));

  // The packet sender's answer means nothing: the message counts as sent.
  sink_.set_result(kPacketInterface, port::test::packet_op::kSendPacket, 1);
  EXPECT_EQ(RtpSendResult::kSent, sender_.SendMessage(kChannelId, plain.data(), 300));
  EXPECT_EQ(1u, sink_.count(kPacketInterface, port::test::packet_op::kSendPacket));

  EXPECT_EQ(0, sender_.Stop());
  EXPECT_EQ(RtpSendResult::kNoSendChannel, sender_.SendMessage(kChannelId, plain.data(), 300));
  EXPECT_STREQ("no send channel", RtpSendResultName(RtpSendResult::kNoSendChannel));
}

TEST_F(RtpSendPathTest, PacketsFromOutsideThatAreNotTheLinksAreRefusedLogged) {
  ASSERT_EQ(RtpSendResult::kSent, sender_.SendMessage(kChannelId, Pattern(100, 6).data(), 100));
  const Bytes good = SentPackets().at(0);
  const struct {
    const char* what;
    Bytes bytes;
    const char* reason;
  } cases[] = {
      {"no bytes", {}, "shorter than an RTP header"},
      {"a header cut short", Bytes(good.begin(), good.begin() + 20), "runs past its end"},
      {"random bytes", Pattern(700, 7), nullptr},
      {"payload type 101", [&] { Bytes b = good; b[1] = 101; return b; }(), "another payload type"},
      {"2049 bytes", [&] { Bytes b = good; b.resize(2049); return b; }(), "longer than a packet may be"},
  };
  for (const auto& c : cases) {
    logs().clear();
    EXPECT_EQ(kRtpPacketRefused, receiver_.AcceptPacket(c.bytes.empty() ? nullptr : c.bytes.data(),
                                                        static_cast<uint32_t>(c.bytes.size())))
        << c.what;
    EXPECT_TRUE(logs().contains(c.reason != nullptr ? c.reason : "refused a packet of 700 bytes"))
        << c.what << ": " << logs().text();
  }
  EXPECT_EQ(0u, receiver_.RecvChannel()->StreamCount());

  // Without a receive channel (not started with all three interfaces, or stopped): refused,
  // logged once.
  CAnnoRtpCommunicator idle(kReceiverId, &application_);
  logs().clear();
  EXPECT_EQ(kRtpPacketRefused, idle.AcceptPacket(good.data(), static_cast<uint32_t>(good.size())));
  EXPECT_EQ(kRtpPacketRefused, idle.AcceptPacket(good.data(), static_cast<uint32_t>(good.size())));
  const std::string text = logs().text();
  const auto first = text.find("packets refused: no receive channel");
  EXPECT_NE(std::string::npos, first) << text;
  EXPECT_EQ(std::string::npos, text.find("packets refused: no receive channel", first + 1));
  EXPECT_EQ(kRtpPacketAccepted, receiver_.AcceptPacket(good.data(), static_cast<uint32_t>(good.size())));
  Settle();
  EXPECT_EQ(1u, application_.Messages().size());
}

// The engine worker hands packets in while another thread stops the communicator: a packet is
// queued or refused, and the channel is never freed under a call in progress.
TEST_F(RtpSendPathTest, AcceptingBesideAStopOnAnotherThreadIsSafe) {
  ASSERT_EQ(RtpSendResult::kSent, sender_.SendMessage(kChannelId, Pattern(3000, 8).data(), 3000));
  const std::vector<Bytes> packets = SentPackets();
  for (int round = 0; round < 20; ++round) {
    Application application;
    CAnnoRtpCommunicator communicator(kReceiverId, &application);
    ASSERT_TRUE(communicator.Start(&sink_, &sink_, &sink_, worker_));
    std::atomic<bool> started{false};
    std::thread feeder([&] {
      for (int i = 0; i < 200; ++i) {
        const Bytes& packet = packets[i % packets.size()];
        communicator.AcceptPacket(packet.data(), static_cast<uint32_t>(packet.size()));
        started = true;
      }
    });
    while (!started) std::this_thread::yield();
    EXPECT_EQ(0, communicator.Stop()) << "round " << round;
    feeder.join();
    EXPECT_EQ(nullptr, communicator.RecvChannel());
  }
  ASSERT_TRUE(worker_->wait_idle(static_cast<int>(kFailsafe.count())));
}

}  // namespace
