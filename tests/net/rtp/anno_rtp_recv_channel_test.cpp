// Tests of the receive channel's packet acceptance: what a received packet must be to be queued
// (every refusal from hand-altered bytes of a framed packet), streams made per SSRC and entered
// in the live set, the queued copy, the queue's bound and the removal of a stream.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "engine/live_engine_set.h"
#include "engine/simple_buffer_pool.h"
#include "net/rtp/anno_rtp_recv_channel.h"
#include "net/rtp/rtp_framing.h"
#include "net/rtp/rtp_reorder_list.h"
#include "port/test/port_test.h"

namespace {

using Whiteboard::CSimpleBuffer;
using Bytes = std::vector<uint8_t>;

// Nonzero, because the channel refuses SSRC 0.
constexpr uint32_t kSsrc = 0x01020304;

// No test here starts the channel's worker, so no pass drains the queues: what `Accept` queues
// stays there until `Take` or the removal of its stream.
class CAnnoRtpRecvChannelTest : public port::test::PortTest {
 protected:
  // The references in `taken_` belong to the fixture, so they are given back before the base class
  // tears down.
  void TearDown() override {
    Whiteboard::ReleaseBufferList(taken_);
    PortTest::TearDown();
  }

  // Each call makes a new framer with the same starting values, so equal arguments give equal
  // packets. A packet carries at most 1200 payload bytes after its 28-byte header: 100 bytes make
  // one packet of 128, 2500 make three.
  static std::vector<Bytes> Framed(uint32_t length, uint32_t ssrc = kSsrc) {
    Bytes message(length);
    for (uint32_t i = 0; i < length; ++i) message[i] = static_cast<uint8_t>(i * 13);
    std::vector<Bytes> packets;
    RtpMessageFramer framer(ssrc, 0x1000, 500);
    framer.FrameMessage(message.data(), length, 1, [&](const uint8_t* bytes, uint32_t size) {
      packets.emplace_back(bytes, bytes + size);
    });
    return packets;
  }

  uint32_t Accept(const Bytes& packet) {
    return channel_.AcceptPacket(packet.data(), static_cast<uint32_t>(packet.size()));
  }

  // Returns `taken_` itself: the next call releases these buffers, so nothing from an earlier
  // batch may be used after it. Fails the test if the channel has no such stream, while an empty
  // queue is fine.
  std::vector<CSimpleBuffer*>& Take(uint32_t stream_id = kSsrc) {
    Whiteboard::ReleaseBufferList(taken_);
    EXPECT_TRUE(channel_.TakeQueuedPackets(stream_id, &taken_));
    return taken_;
  }

  // Neither an observer nor a decryptor is needed, since no message is delivered through this
  // channel.
  CAnnoRtpRecvChannel channel_{nullptr, nullptr};
  std::vector<CSimpleBuffer*> taken_;
};

TEST_F(CAnnoRtpRecvChannelTest, RefusesPacketsThatAreNotTheChannels) {
  const Bytes good = Framed(100)[0];  // 28-byte header: element 3 at 16, element 5 at 23
  // Each case breaks one rule of the 128-byte good packet. Its byte 16 is 0x35, element 3 with 5 +
  // 1 data bytes, so 0x45 turns it into element 4 and 0x34 leaves it 5 data bytes. An extension
  // length of 0xFF words claims 1020 bytes, 0x8F claims 15 CSRCs (60 bytes) in a 14-byte packet,
  // and 200 bytes of padding exceed the 100 of payload.
  const struct {
    const char* what;
    std::function<Bytes()> make;
    const char* reason;
  } cases[] = {
      {"2049 bytes", [&] { Bytes b = good; b.resize(2049, 0x11); return b; }, "longer than a packet may be"},
      {"11 bytes", [&] { return Bytes(good.begin(), good.begin() + 11); }, "shorter than an RTP header"},
      {"version 1", [&] { Bytes b = good; b[0] = (b[0] & 0x3F) | 0x40; return b; }, "not RTP version 2"},
      {"payload type 99", [&] { Bytes b = good; b[1] = 99; return b; }, "another payload type"},
      {"SSRC 0", [&] { Bytes b = good; b[8] = b[9] = b[10] = b[11] = 0; return b; }, "SSRC 0"},
      {"no extension", [&] { Bytes b = good; b[0] &= ~0x10; return b; }, "no header extension"},
      {"not 0xBE 0xDE", [&] { Bytes b = good; b[12] = 0x10; b[13] = 0x00; return b; }, "not a one-byte header extension"},
      {"without element 3", [&] { Bytes b = good; b[16] = 0x45; return b; }, "no element 3 of 6 data bytes"},
      {"element 3 of 5 bytes", [&] { Bytes b = good; b[16] = 0x34; return b; }, "no element 3 of 6 data bytes"},
      {"extension past the end", [&] { Bytes b = good; b[15] = 0xFF; return b; }, "runs past its end"},
      {"CSRC list past the end", [&] { Bytes b(good.begin(), good.begin() + 14); b[0] = 0x8F; return b; }, "runs past its end"},
      {"padding past the end", [&] { Bytes b = good; b[0] |= 0x20; b.back() = 200; return b; }, "runs past its end"},
  };
  for (const auto& c : cases) {
    // Cleared so that a reason logged by an earlier case can't satisfy this one.
    logs().clear();
    EXPECT_EQ(kRtpPacketRefused, Accept(c.make())) << c.what;
    EXPECT_TRUE(logs().contains(c.reason)) << c.what << ": " << logs().text();
  }
  // A refused packet must not leave a stream behind, even when its SSRC was readable.
  EXPECT_EQ(0u, channel_.StreamCount());
  // The unaltered packet passes, so each refusal above came from its alteration.
  EXPECT_EQ(kRtpPacketAccepted, Accept(good));
}

TEST_F(CAnnoRtpRecvChannelTest, FirstPacketMakesTheStreamAndLaterOnesJoinIt) {
  // Counts are compared with this starting value, as the live set is not the channel's own.
  const size_t live_before = LiveEngineCount();
  const std::vector<Bytes> packets = Framed(2500);
  ASSERT_EQ(3u, packets.size());
  EXPECT_EQ(kRtpPacketAccepted, Accept(packets[0]));
  EXPECT_EQ(kRtpPacketAccepted, Accept(packets[1]));
  EXPECT_EQ(kRtpPacketAccepted, Accept(Framed(10, 0x0BADF00D)[0]));
  EXPECT_EQ(2u, channel_.StreamCount());
  EXPECT_EQ(live_before + 2, LiveEngineCount());

  const std::vector<CSimpleBuffer*>& queued = Take();
  // The third packet was never handed in, and the one from the other SSRC waits in its own
  // stream's queue.
  ASSERT_EQ(2u, queued.size());
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(packets[i], Bytes(queued[i]->Data(), queued[i]->Data() + queued[i]->Length()));
    // The buffer has full packet capacity although the first packet is only 862 bytes (28 + 834).
    EXPECT_EQ(kRtpMaxPacketSize, queued[i]->Capacity());
  }
  // The stream still exists but its queue is empty. This call also releases the buffers `queued`
  // referred to.
  EXPECT_TRUE(Take().empty());

  channel_.RemoveStream(kSsrc);
  channel_.RemoveStream(0x77777777);  // unknown: nothing happens
  EXPECT_FALSE(channel_.HasStream(kSsrc));
  EXPECT_TRUE(channel_.HasStream(0x0BADF00D));
  EXPECT_EQ(live_before + 1, LiveEngineCount());
  // A separate list, because `Take` expects the stream to exist.
  std::vector<CSimpleBuffer*> none;
  EXPECT_FALSE(channel_.TakeQueuedPackets(kSsrc, &none));
}

TEST_F(CAnnoRtpRecvChannelTest, QueuedPacketsReassembleIntoTheMessage) {
  std::vector<Bytes> packets = Framed(5000);
  Bytes message;
  // The expected message is joined from the payloads before the shuffle, while they are still in
  // order.
  for (const Bytes& packet : packets) message.insert(message.end(), packet.begin() + 28, packet.end());
  std::shuffle(packets.begin(), packets.end(), std::mt19937(7));
  for (const Bytes& packet : packets) ASSERT_EQ(kRtpPacketAccepted, Accept(packet));

  Whiteboard::CSimpleBufferPoolMostSharing pool("test messages");
  RtpStreamMessages stream(kSsrc);
  std::vector<CSimpleBuffer*>& queued = Take();
  for (CSimpleBuffer* packet : queued) stream.AddPacket(packet);  // takes the queue's reference
  // The stream now owns these references; left in the list, they would be released a second time
  // at teardown.
  queued.clear();
  std::vector<RtpMessageInfo> out;
  stream.HandOn(pool, &out);
  ASSERT_EQ(1u, out.size());
  ASSERT_NE(nullptr, out[0].message);
  EXPECT_EQ(message, Bytes(out[0].message->Data(), out[0].message->Data() + out[0].message->Length()));
  EXPECT_EQ(1, out[0].cipher_mode);
  // The reference handed out is the test's to release, and it goes before the pool does.
  out[0].message->Release();
}

// A peer sending faster than the passes drain used to grow a stream's queue without bound. Each
// queued packet holds a 2048-byte buffer however short it is, so short packets count as much.
TEST_F(CAnnoRtpRecvChannelTest, StreamQueueIsBoundedAndLogsOnce) {
  RtpHeaderParams params;
  params.ssrc = kSsrc;
  // Here the payload type sits above a marker in the lowest bit, 100 << 1 = 200, whereas in the
  // packet itself the marker is the top bit.
  params.marker_and_type = kRtpWhiteboardPayloadType << 1;
  // The 16-byte extension: its 4-byte header announcing three words, element 3 with six data
  // bytes, element 5 with one, and three bytes of padding. With the 12 fixed bytes it makes the 28
  // subtracted below.
  const Bytes block = {0xBE, 0xDE, 0x00, 0x03, 0x35, 0x01, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x50, 0x00, 0x00, 0x00, 0x00};
  const uint32_t fit = kRtpMaxQueuedBytes / kRtpMaxPacketSize;
  // The longest packet, then one with a single payload byte: both must reach the bound after the
  // same number of packets.
  for (const uint32_t packet_size : {kRtpMaxPacketSize, 29u}) {
    logs().clear();
    Bytes packet(packet_size);
    uint32_t size = 0;
    ASSERT_EQ(1u, BuildRtpHeader(packet.data(), packet_size, params, block.data(), nullptr,
                                 packet_size - 28, &size));
    // The same packet every time: acceptance doesn't sift out repeats, so each one takes up room.
    for (uint32_t i = 0; i < fit; ++i) ASSERT_EQ(kRtpPacketAccepted, Accept(packet)) << i;
    EXPECT_EQ(kRtpPacketRefused, Accept(packet));
    EXPECT_EQ(kRtpPacketRefused, Accept(packet));
    const std::string text = logs().text();
    const auto first = text.find("packets refused while " + std::to_string(fit) + " wait");
    EXPECT_NE(std::string::npos, first) << text.substr(0, 300);
    EXPECT_EQ(std::string::npos, text.find("packets refused while", first + 1));

    EXPECT_EQ(fit, Take().size());
    // Taking the queue makes room again. The second round uses the same stream and expects its own
    // log line, so the notice must also return after a drain.
    EXPECT_EQ(kRtpPacketAccepted, Accept(packet));
    // Empties the queue so that the next size starts from zero.
    Take();
  }
}

// A peer sending from ever-new SSRCs used to make a stream for each, each able to queue
// kRtpMaxQueuedBytes: memory grew without bound.
TEST_F(CAnnoRtpRecvChannelTest, StreamCountIsBoundedAndLogsOnce) {
  const size_t live_before = LiveEngineCount();
  const uint32_t first_ssrc = 0x1000;
  for (uint32_t i = 0; i < kRtpMaxStreams; ++i) {
    ASSERT_EQ(kRtpPacketAccepted, Accept(Framed(10, first_ssrc + i)[0])) << i;
  }
  EXPECT_EQ(kRtpMaxStreams, channel_.StreamCount());
  logs().clear();
  for (uint32_t i = kRtpMaxStreams; i < kRtpMaxStreams + 10; ++i) {
    EXPECT_EQ(kRtpPacketRefused, Accept(Framed(10, first_ssrc + i)[0])) << i;
  }
  EXPECT_EQ(kRtpMaxStreams, channel_.StreamCount());
  // Refused newcomers must not enter the live set either.
  EXPECT_EQ(live_before + kRtpMaxStreams, LiveEngineCount());
  const std::string text = logs().text();
  const auto first = text.find("new streams refused: the channel holds 64");
  EXPECT_NE(std::string::npos, first) << text.substr(0, 300);
  EXPECT_EQ(std::string::npos, text.find("new streams refused", first + 1));
  // Streams it holds still take packets.
  EXPECT_EQ(kRtpPacketAccepted, Accept(Framed(10, first_ssrc)[0]));

  channel_.RemoveStream(first_ssrc + 3);
  // Beyond the SSRCs tried so far: they end at 0x1049, and this is 0x1000 + 64 + 20 = 0x1054.
  const uint32_t newcomer = first_ssrc + kRtpMaxStreams + 20;
  EXPECT_EQ(kRtpPacketAccepted, Accept(Framed(10, newcomer)[0]));
  EXPECT_TRUE(channel_.HasStream(newcomer));
  // One removal opens one place, which the newcomer has already filled.
  EXPECT_EQ(kRtpPacketRefused, Accept(Framed(10, newcomer + 1)[0]));
  EXPECT_EQ(kRtpMaxStreams, channel_.StreamCount());
}

// A channel counts as running from construction, before any `Start`, which is why the tests above
// can hand packets in at once.
TEST_F(CAnnoRtpRecvChannelTest, ChannelStartsRunningWithTheChannelsSettings) {
  EXPECT_TRUE(channel_.Running());
  EXPECT_EQ(100, channel_.PayloadType());
  EXPECT_EQ(2048u, channel_.MaxPacketLength());
  EXPECT_EQ(500, channel_.WaitIntervalMs());
}

}  // namespace
