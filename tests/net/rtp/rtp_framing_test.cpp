// Tests of the sender's framing: how a message is split into packets, what element 3 says about
// each, how sequence numbers, timestamps and message ids advance, and the checked layout a
// receiver reads packets with.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "net/rtp/rtp_framing.h"
#include "port/test/port_test.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Message makes a body whose bytes can be predicted, and Frame returns copies of the packets in
// the order the framer hands them out, so a packet's index in the vector is its place in the
// message. Frame takes the framer by reference because the tests also look at the numbers it
// carries from one message to the next.
class RtpFramingTest : public port::test::PortTest {
 protected:
  // Frames one message and keeps its packets.
  std::vector<Bytes> Frame(RtpMessageFramer& framer, const Bytes& message, uint8_t mode = 1) {
    std::vector<Bytes> packets;
    const uint32_t count = framer.FrameMessage(
        message.data(), static_cast<uint32_t>(message.size()), mode,
        [&packets](const uint8_t* packet, uint32_t length) { packets.emplace_back(packet, packet + length); });
    EXPECT_EQ(count, packets.size());
    return packets;
  }

  static Bytes Message(uint32_t length) {
    Bytes message(length);
    // The i / 256 term breaks the period of i * 7, which repeats after 256 bytes: byte 0 is 0 but
    // byte 256 is 1. Without it a shift by 256 bytes would go unnoticed.
    for (uint32_t i = 0; i < length; ++i) message[i] = static_cast<uint8_t>(i * 7 + i / 256);
    return message;
  }
};

uint16_t Sequence(const Bytes& packet) { return static_cast<uint16_t>(packet[2] << 8 | packet[3]); }
uint32_t Timestamp(const Bytes& packet) {
  return uint32_t{packet[4]} << 24 | uint32_t{packet[5]} << 16 | uint32_t{packet[6]} << 8 | packet[7];
}
// Element 3 starts at byte 16; its flags byte is byte 18.
uint8_t Flags(const Bytes& packet) { return packet[18]; }
uint16_t MessageId(const Bytes& packet) { return static_cast<uint16_t>(packet[19] << 8 | packet[20]); }

TEST_F(RtpFramingTest, OnePacketMessageAsWritten) {
  RtpMessageFramer framer(0x11223344, 0xFFFF, 0x1000);
  const Bytes message = Message(1200);
  const std::vector<Bytes> packets = Frame(framer, message, 2);
  ASSERT_EQ(1u, packets.size());
  ASSERT_EQ(28u + 1200u, packets[0].size());
  // The framer was given 0xFFFF as the number before its first packet, so this one carries
  // sequence 0. 0x90 is version 2 with the extension bit, 0xE4 the marker bit over payload type
  // 100. The extension body has 3 words: 7 bytes of element 3, 2 of element 5 and 3 of zero
  // padding, so the header is 12 + 4 + 12 = 28 bytes.
  const Bytes header = {0x90, 0xE4, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x11, 0x22,
                        0x33, 0x44, 0xBE, 0xDE, 0x00, 0x03, 0x35, 0x02, 0xC0, 0x00,
                        0x00, 0x00, 0x00, 0x50, 0x00, 0x00, 0x00, 0x00};
  EXPECT_EQ(header, Bytes(packets[0].begin(), packets[0].begin() + 28));
  EXPECT_EQ(message, Bytes(packets[0].begin() + 28, packets[0].end()));
}

// The packet count is the length divided by 1200, rounded up, and the bytes are then shared out:
// 2500 needs 3 packets of 833 with 1 byte over, which goes to the first. Filling packets to the
// limit would give 1200, 1200 and 100 instead.
TEST_F(RtpFramingTest, SplitsEvenlyWithTheLongerPacketsFirst) {
  const struct {
    uint32_t length;
    std::vector<uint32_t> sizes;
  } cases[] = {
      {1, {1}},
      {1200, {1200}},
      {1201, {601, 600}},
      {2400, {1200, 1200}},
      {2500, {834, 833, 833}},
  };
  for (const auto& c : cases) {
    RtpMessageFramer framer(7, 0x4000, 5000);
    const Bytes message = Message(c.length);
    const std::vector<Bytes> packets = Frame(framer, message);
    ASSERT_EQ(c.sizes.size(), packets.size()) << c.length;
    Bytes joined;
    for (size_t i = 0; i < packets.size(); ++i) {
      const Bytes& packet = packets[i];
      const bool first = i == 0;
      const bool last = i + 1 == packets.size();
      EXPECT_EQ(28u + c.sizes[i], packet.size()) << c.length << " packet " << i;
      EXPECT_EQ(0x4000 + 1 + i, Sequence(packet)) << c.length << " packet " << i;
      EXPECT_EQ(5000u, Timestamp(packet));
      // 0x80 marks the first packet and 0x40 the last, so a middle one carries 0 and a lone one
      // 0xC0. The RTP marker bit goes with the last flag and turns 0x64 into 0xE4.
      EXPECT_EQ((first ? 0x80 : 0) | (last ? 0x40 : 0), Flags(packet)) << c.length << " packet " << i;
      EXPECT_EQ(last ? 0xE4 : 0x64, packet[1]) << c.length << " packet " << i;
      joined.insert(joined.end(), packet.begin() + 28, packet.end());
    }
    EXPECT_EQ(message, joined) << c.length;
  }
}

TEST_F(RtpFramingTest, MessagesStepTheTimestampAndTheSixteenBitId) {
  const uint32_t start = 0xFFFFFF00;
  RtpMessageFramer framer(7, 0xFFFE, start);
  const Bytes message = Message(1);
  // It takes 65,537 messages to see id 0 come back: message 65535 carries 0xFFFF and message 65536
  // carries 0, while MessageNumber counts on past 16 bits. The sequence wraps at once, from 0xFFFF
  // for message 0 to 0 for message 1, and the timestamp passes 2^32 at message 3.
  for (uint32_t n = 0; n <= 65536; ++n) {
    const std::vector<Bytes> packets = Frame(framer, message);
    ASSERT_EQ(1u, packets.size());
    if (n < 3 || n >= 65535) {
      EXPECT_EQ(static_cast<uint32_t>(start + 100u * n), Timestamp(packets[0])) << n;
      EXPECT_EQ(static_cast<uint16_t>(0xFFFE + 1 + n), Sequence(packets[0])) << n;
      EXPECT_EQ(n & 0xFFFF, MessageId(packets[0])) << n;
    }
  }
  EXPECT_EQ(65537u, framer.MessageNumber());
}

TEST_F(RtpFramingTest, RefusedMessagesTakeNoNumbers) {
  RtpMessageFramer framer(7, 10, 0);
  const Bytes too_long(kRtpMaxMessageSize + 1, 0x55);
  EXPECT_TRUE(Frame(framer, too_long).empty());
  EXPECT_TRUE(Frame(framer, Bytes{}).empty());
  EXPECT_TRUE(Frame(framer, Message(10), 4).empty());
  EXPECT_TRUE(logs().contains("[RtpMessageFramer::FrameMessage] refused"));
  // A message that is too long, empty or of mode 4 moves neither counter, so refusals leave no gap
  // in the numbering. Sequence() is the last number used, here still the 10 given to the
  // constructor.
  EXPECT_EQ(0u, framer.MessageNumber());
  EXPECT_EQ(10, framer.Sequence());

  const std::vector<Bytes> largest = Frame(framer, Bytes(kRtpMaxMessageSize, 0x55));
  EXPECT_EQ(kRtpMaxPacketsPerMessage, largest.size());
}

TEST_F(RtpFramingTest, PacketsBuiltInTheGivenRoomMatchAndStopWhenItGivesOut) {
  const Bytes message = Message(2500);
  RtpMessageFramer copied(7, 100, 0);
  const std::vector<Bytes> expected = Frame(copied, message);
  ASSERT_EQ(3u, expected.size());

  RtpMessageFramer framer(7, 100, 0);
  std::vector<Bytes> rooms(3, Bytes(kRtpMaxPacketSize, 0xEE));
  size_t given = 0;
  std::vector<Bytes> built;
  const auto room = [&]() -> uint8_t* { return given < rooms.size() ? rooms[given++].data() : nullptr; };
  const auto keep = [&](const uint8_t* packet, uint32_t length) {
    // The index moved on when the room was handed out, so given - 1 is the room in use. That holds
    // only if each packet reaches keep before the next room is asked for.
    EXPECT_EQ(rooms[given - 1].data(), packet) << "built in the room, not copied";
    built.emplace_back(packet, packet + length);
  };
  EXPECT_EQ(3u, framer.FrameMessageInto(message.data(), 2500, 1, room, keep));
  EXPECT_EQ(expected, built);

  // Room for one packet of the next message only: the rest is neither built nor numbered, and
  // the message keeps its number.
  given = 2;
  built.clear();
  // The result is the number of packets the message splits into, not the number built. The first
  // message used 101 to 103, so the one packet built here takes 104 and the sequence stops there.
  EXPECT_EQ(3u, framer.FrameMessageInto(message.data(), 2500, 1, room, keep));
  ASSERT_EQ(1u, built.size());
  EXPECT_EQ(104, Sequence(built[0]));
  EXPECT_EQ(104, framer.Sequence());
  EXPECT_EQ(2u, framer.MessageNumber());
}

TEST_F(RtpFramingTest, LayoutChecksEveryLengthAgainstThePacket) {
  RtpMessageFramer framer(7, 10, 0);
  const Bytes packet = Frame(framer, Message(5))[0];
  RtpPacketLayout layout;
  ASSERT_TRUE(ParseRtpPacketLayout(packet.data(), static_cast<uint32_t>(packet.size()), &layout));
  EXPECT_EQ(28u, layout.header_length);
  EXPECT_EQ(5u, layout.payload_size);
  EXPECT_EQ(packet.data() + 12, layout.extension);
  EXPECT_EQ(packet.data() + 16, FindRtpMessageElement(layout));

  Bytes padded = packet;
  padded[0] |= 0x20;
  padded.back() = 3;
  ASSERT_TRUE(ParseRtpPacketLayout(padded.data(), static_cast<uint32_t>(padded.size()), &layout));
  EXPECT_EQ(2u, layout.payload_size);

  const struct {
    const char* what;
    Bytes bytes;
  } refused[] = {
      {"shorter than the fixed header", Bytes(packet.begin(), packet.begin() + 11)},
      {"extension header cut off", Bytes(packet.begin(), packet.begin() + 14)},
      {"extension body cut off", Bytes(packet.begin(), packet.begin() + 27)},
      {"CSRC list cut off", [] {
         Bytes b = {0x83, 0x64, 0, 1, 0, 0, 0, 0, 0, 0, 0, 7, 0, 0, 0, 1};
         return b;
       }()},
      {"padding past the header", [&padded] {
         Bytes b = padded;
         // The count is one more than the 5 bytes after the header, so this padding would reach
         // into the header itself.
         b.back() = 6;
         return b;
       }()},
      {"padding bit without any byte after the header", [&packet] {
         Bytes b(packet.begin(), packet.begin() + 28);
         b[0] |= 0x20;
         return b;
       }()},
  };
  for (const auto& c : refused) {
    EXPECT_FALSE(ParseRtpPacketLayout(c.bytes.data(), static_cast<uint32_t>(c.bytes.size()), &layout))
        << c.what;
  }

  // Element 3 must have exactly 6 data bytes.
  Bytes short_element = packet;
  // Length field 4 means 5 data bytes. The byte left over then reads as padding, so the packet
  // layout still parses and only the element lookup turns it down.
  short_element[16] = 0x34;
  ASSERT_TRUE(ParseRtpPacketLayout(short_element.data(), static_cast<uint32_t>(short_element.size()),
                                   &layout));
  EXPECT_EQ(nullptr, FindRtpMessageElement(layout));
}

}  // namespace
