// The whiteboard's send path as the application drives it: the packets of a message, byte by
// byte as the channel lays them out, the channel they go on, and what is answered and counted
// when nothing can go.
#include <gtest/gtest.h>

#include <vector>

#include "tests/whiteboard/app/dc_app_fixture.h"

namespace dc_app_test {
namespace {

uint16_t Sequence(const std::vector<uint8_t>& packet) {
  return static_cast<uint16_t>(packet[2] << 8 | packet[3]);
}

uint32_t Timestamp(const std::vector<uint8_t>& packet) {
  return uint32_t{packet[4]} << 24 | uint32_t{packet[5]} << 16 | uint32_t{packet[6]} << 8 |
         packet[7];
}

std::vector<uint8_t> Message(uint32_t size) {
  std::vector<uint8_t> message(size);
  for (uint32_t i = 0; i < size; ++i) message[i] = static_cast<uint8_t>(i * 7 + 1);
  return message;
}

// Everything of a packet but its sequence number and timestamp, written out: version 2 with the
// extension bit, marker and payload type 100, SSRC 5, the 0xBEDE block of 3 words with element 3
// (kind 1, the fragment flags, the message number) and element 5, padding, then the payload.
std::vector<uint8_t> ExpectedPacket(uint8_t marker_and_type, uint8_t flags, uint16_t number,
                                    const uint8_t* payload, size_t size) {
  std::vector<uint8_t> packet = {0x90, marker_and_type, 0, 0, 0, 0, 0, 0, 0x00, 0x00, 0x00, 0x05,
                                 0xBE, 0xDE, 0x00, 0x03,
                                 0x35, 0x01, flags, static_cast<uint8_t>(number >> 8),
                                 static_cast<uint8_t>(number), 0x00, 0x00,
                                 0x50, 0x00, 0x00, 0x00, 0x00};
  const size_t header = packet.size();
  packet.resize(header + size);
  std::copy(payload, payload + size, packet.data() + header);
  return packet;
}

// Sequence number and timestamp taken from the packet itself (they are the channel's own).
std::vector<uint8_t> WithNumbering(std::vector<uint8_t> expected, const std::vector<uint8_t>& got) {
  std::copy(got.begin() + 2, got.begin() + 8, expected.begin() + 2);
  return expected;
}

TEST_F(DCAppTest, AMessageBeforeAnyJoinGoesOnChannelZeroInEvenFragments) {
  CDCApp& app = StartApp();
  const std::vector<uint8_t> message = Message(2500);
  EXPECT_EQ(app.SendToServer(message.data(), 2500), 2500u);
  EXPECT_EQ(app.SentCount(), 1u);

  const std::vector<IdentitySink::Packet> packets = sink_.TakePackets();
  ASSERT_EQ(packets.size(), 3u);
  const size_t sizes[3] = {834, 833, 833};
  const uint8_t flags[3] = {0x80, 0x00, 0x40};
  const uint8_t markers[3] = {0x64, 0x64, 0xE4};
  size_t offset = 0;
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(packets[i].channel_id, 0u);
    ASSERT_EQ(packets[i].bytes.size(), 28 + sizes[i]);
    EXPECT_EQ(packets[i].bytes,
              WithNumbering(ExpectedPacket(markers[i], flags[i], 0, message.data() + offset,
                                           sizes[i]),
                            packets[i].bytes));
    offset += sizes[i];
  }
  // One timestamp, consecutive sequence numbers.
  EXPECT_EQ(Timestamp(packets[1].bytes), Timestamp(packets[0].bytes));
  EXPECT_EQ(Timestamp(packets[2].bytes), Timestamp(packets[0].bytes));
  EXPECT_EQ(Sequence(packets[1].bytes), static_cast<uint16_t>(Sequence(packets[0].bytes) + 1));
  EXPECT_EQ(Sequence(packets[2].bytes), static_cast<uint16_t>(Sequence(packets[0].bytes) + 2));

  // The next message is number 1, 100 ms of timestamp later.
  const std::vector<uint8_t> next = Message(10);
  EXPECT_EQ(app.SendToServer(next.data(), 10), 10u);
  const std::vector<IdentitySink::Packet> later = sink_.TakePackets();
  ASSERT_EQ(later.size(), 1u);
  EXPECT_EQ(later[0].bytes,
            WithNumbering(ExpectedPacket(0xE4, 0xC0, 1, next.data(), 10), later[0].bytes));
  EXPECT_EQ(Timestamp(later[0].bytes), Timestamp(packets[0].bytes) + 100);
  EXPECT_EQ(Sequence(later[0].bytes), static_cast<uint16_t>(Sequence(packets[0].bytes) + 3));
  EXPECT_EQ(app.SentCount(), 2u);
}

TEST_F(DCAppTest, AfterJoiningEveryPacketGoesOnTheJoinedChannel) {
  CDCApp& app = StartApp();
  JoinRequest join(7, "doc-1");
  ASSERT_EQ(app.JoinDoc(join.Bytes()), 0u);
  const std::vector<uint8_t> message = Message(1500);
  EXPECT_EQ(app.SendToServer(message.data(), 1500), 1500u);
  const std::vector<IdentitySink::Packet> packets = sink_.TakePackets();
  ASSERT_GE(packets.size(), 3u);  // the join's own message, then the two of this one
  for (const IdentitySink::Packet& packet : packets) EXPECT_EQ(packet.channel_id, 7u);
}

TEST_F(DCAppTest, NoBytesAreRefusedAndNotCounted) {
  CDCApp& app = StartApp();
  const uint8_t byte = 1;
  EXPECT_EQ(app.SendToServer(nullptr, 4), 1u);
  EXPECT_EQ(app.SendToServer(&byte, 0), 1u);
  EXPECT_EQ(app.SentCount(), 0u);
  EXPECT_TRUE(sink_.TakePackets().empty());
}

TEST_F(DCAppTest, AfterTheCommunicatorStopsTheSizeIsAnsweredAndNothingCounted) {
  CDCApp& app = StartApp();
  ASSERT_EQ(app.StopRtpCommunicator(), 0u);
  const std::vector<uint8_t> message = Message(40);
  EXPECT_EQ(app.SendToServer(message.data(), 40), 40u);
  EXPECT_EQ(app.SentCount(), 0u);
  EXPECT_TRUE(sink_.TakePackets().empty());
}

TEST_F(DCAppTest, WithoutTheHostsInterfacesTheSizeIsAnsweredAndCounted) {
  CDCApp& app = StartApp(0, /*with_sink=*/false);
  const std::vector<uint8_t> message = Message(40);
  EXPECT_EQ(app.SendToServer(message.data(), 40), 40u);
  EXPECT_EQ(app.SentCount(), 1u);
  EXPECT_TRUE(sink_.TakePackets().empty());
}

TEST_F(DCAppTest, ACipherKindOutsideOneToThreeSendsNothingButIsCounted) {
  CDCApp& app = StartApp();
  const std::vector<uint8_t> message = Message(40);
  uint32_t counted = 0;
  for (uint8_t kind : {0, 4}) {
    SCOPED_TRACE(static_cast<int>(kind));
    sink_.cipher_kind = kind;
    EXPECT_EQ(app.SendToServer(message.data(), 40), 40u);
    EXPECT_EQ(app.SentCount(), ++counted);
    EXPECT_TRUE(sink_.TakePackets().empty());
  }
}

TEST_F(DCAppTest, TheSdksTransportFaceIsTheSendPath) {
  CDCApp& app = StartApp();
  const std::vector<uint8_t> message = Message(12);
  wbsdk::sync::IWBSync_SessionWrapper& transport = app;
  EXPECT_EQ(transport.SendWBMessage(message.data(), 12, true), 12u);
  EXPECT_EQ(sink_.TakePackets().size(), 1u);
  EXPECT_EQ(app.SentCount(), 1u);
}

}  // namespace
}  // namespace dc_app_test
