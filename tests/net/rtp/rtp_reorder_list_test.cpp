// Tests of reassembly on the receiving side: packets of one message put in sequence order across
// the 16-bit wrap, duplicates, completion by the first and last flags, the limits that keep a
// peer from making a receiver hold unbounded memory, the message info, and one stream's
// ordering, late packets, restarts and given-up messages with their reorder window.
#include <gtest/gtest.h>

#include <cstdint>
#include <new>
#include <vector>

#include "engine/simple_buffer_pool.h"
#include "net/rtp/rtp_framing.h"
#include "net/rtp/rtp_header.h"
#include "net/rtp/rtp_reorder_list.h"
#include "port/test/port_test.h"

namespace {

using Whiteboard::CSimpleBuffer;
using Whiteboard::CSimpleBufferPoolMostSharing;
using Bytes = std::vector<uint8_t>;

constexpr uint8_t kFirst = kRtpFirstPacketFlag;
constexpr uint8_t kLast = kRtpLastPacketFlag;
constexpr uint8_t kOnly = kRtpFirstPacketFlag | kRtpLastPacketFlag;
// In decimal this is 168496141, the stream number expected in the log line of a given-up message.
constexpr uint32_t kSsrc = 0x0A0B0C0D;

// Describes one packet for Packet(). Tests name just the fields they set, and C++ wants those
// names in the order of declaration, so moving a field here can break the calls. A stream sorts
// packets into messages by timestamp, so packets left at 1000 belong to one message.
struct PacketFields {
  uint16_t sequence;
  uint8_t flags = 0;
  Bytes payload = {0x00};
  uint32_t timestamp = 1000;
  uint16_t message_id = 0x0102;
  uint8_t mode_byte = 0x02;
  uint8_t element5 = 0x00;
  uint8_t padding = 0;  // padding bytes after the payload, the last one holding the count
};

// A pool that can be told to hand out nothing.
class RefusingPool : public CSimpleBufferPoolMostSharing {
 public:
  RefusingPool() : CSimpleBufferPoolMostSharing("RefusingPool") {}
  bool refuse = false;

 protected:
  // Both hooks refuse, the search for an idle buffer as well as the making of a new one; with only
  // one of them blocked the pool could still find a buffer through the other.
  CSimpleBuffer* FindFree(uint64_t n) override {
    return refuse ? nullptr : CSimpleBufferPoolMostSharing::FindFree(n);
  }
  CSimpleBuffer* NewBuffer() override {
    return refuse ? nullptr : CSimpleBufferPoolMostSharing::NewBuffer();
  }
};

// Two pools keep the kinds of buffer apart, so a leak can be put down to a packet or to a message.
// Packet() builds real packets with the header builder, Insert() and Assemble() drive one list,
// and HandOn() drives a stream and keeps what it yields until TearDown.
class RtpReassemblyTest : public port::test::PortTest {
 protected:
  void TearDown() override {
    // This runs after the test body, when its local lists and streams are gone and should have
    // given back what they held. The messages handed on are still referenced, so they are released
    // before the pools are counted; a given-up message has no buffer to release.
    for (const RtpMessageInfo& info : handed_on_) {
      if (info.message != nullptr) info.message->Release();
    }
    handed_on_.clear();
    EXPECT_EQ(0, packets_.BuffersOut()) << "a packet reference was lost or kept";
    EXPECT_EQ(0, messages_.BuffersOut()) << "a message buffer was lost or kept";
    PortTest::TearDown();
  }

  // A packet with one reference, the caller's.
  CSimpleBuffer* Packet(const PacketFields& fields) {
    const uint8_t element3[] = {0x35, fields.mode_byte, fields.flags,
                                static_cast<uint8_t>(fields.message_id >> 8),
                                static_cast<uint8_t>(fields.message_id), 0, 0};
    const uint8_t element5[] = {0x50, fields.element5};
    const uint8_t* elements[] = {element3, element5};
    uint8_t block[16];
    uint32_t block_size = 0;
    EXPECT_TRUE(BuildRtpHeaderExtension(block, elements, 2, &block_size));
    RtpHeaderParams params;
    params.sequence = fields.sequence;
    params.timestamp = fields.timestamp;
    params.ssrc = kSsrc;
    // The marker bit stays clear, so completion in these tests rests on the flags of element 3
    // alone.
    params.marker_and_type = static_cast<uint8_t>(kRtpWhiteboardPayloadType << 1);
    CSimpleBuffer* packet = packets_.GetBuffer(kRtpMaxPacketSize);
    uint32_t size = 0;
    EXPECT_EQ(1u, BuildRtpHeader(packet->Data(), kRtpMaxPacketSize, params, block, fields.payload.data(),
                                 static_cast<uint32_t>(fields.payload.size()), &size));
    // Padding goes on after the header is built, because the builder writes the padding bit as 0.
    // The bytes are filled with 0xEE and the last one is then overwritten with the count: 3 gives
    // EE EE 03. The length is set afterwards so that it takes them in.
    if (fields.padding > 0) {
      packet->Data()[0] |= kRtpPaddingBit;
      for (uint8_t i = 0; i < fields.padding; ++i) packet->Data()[size + i] = 0xEE;
      size += fields.padding;
      packet->Data()[size - 1] = fields.padding;
    }
    packet->SetLength(size);
    return packet;
  }

  // Inserts and gives up the caller's reference, as the stream does.
  RtpInsertResult Insert(RtpReorderList& list, const PacketFields& fields) {
    CSimpleBuffer* packet = Packet(fields);
    // The list needs a reference of its own for a packet it keeps, as the caller's goes away right
    // after. A refused packet then goes back to the pool, and a reference too many is found in
    // TearDown.
    const RtpInsertResult result = list.Insert(packet);
    packet->Release();
    return result;
  }

  Bytes Assemble(RtpReorderList& list, uint32_t expected_result = kRtpMessageAssembled) {
    RtpMessageInfo info;
    // An assembled message comes with a reference that belongs to the caller, so its bytes are
    // copied before it is released. The failures tested through here yield no message and so an
    // empty result.
    EXPECT_EQ(expected_result, list.AssembleMessage(messages_, kSsrc, &info));
    if (info.message == nullptr) return {};
    Bytes bytes(info.message->Data(), info.message->Data() + info.message->Length());
    info.message->Release();
    return bytes;
  }

  // Hands on the stream's ready messages; they are kept (and released at the end).
  std::vector<RtpMessageInfo> HandOn(RtpStreamMessages& stream) {
    std::vector<RtpMessageInfo> out;
    stream.HandOn(messages_, &out);
    // Both vectors hold the same pointers but the reference belongs to handed_on_, so a test may
    // read the returned messages until it ends and must not release them.
    handed_on_.insert(handed_on_.end(), out.begin(), out.end());
    return out;
  }

  static Bytes Payload(const RtpMessageInfo& info) {
    if (info.message == nullptr) return {};
    return Bytes(info.message->Data(), info.message->Data() + info.message->Length());
  }

  CSimpleBufferPoolMostSharing packets_{"RtpReassemblyTest.packets"};
  RefusingPool messages_;
  std::vector<RtpMessageInfo> handed_on_;
};

// ---- RtpReorderList ---------------------------------------------------------------------------

TEST_F(RtpReassemblyTest, OrdersPacketsAcrossTheSequenceWrap) {
  RtpReorderList list(1000);
  EXPECT_EQ(RtpInsertResult::kInserted, Insert(list, {.sequence = 0x0000, .payload = {'C'}}));
  EXPECT_EQ(RtpInsertResult::kInserted, Insert(list, {.sequence = 0xFFFF, .payload = {'B'}}));
  EXPECT_EQ(RtpInsertResult::kDuplicate, Insert(list, {.sequence = 0xFFFF, .payload = {'B'}}));
  EXPECT_EQ(RtpInsertResult::kInserted,
            Insert(list, {.sequence = 0x0001, .flags = kLast, .payload = {'D', 'd'}}));
  EXPECT_EQ(3u, list.PacketCount());
  // Only the last packet is flagged so far, so the count is still unknown and given as 0. Once
  // 0xFFFE is in as the first, it is 0x0001 - 0xFFFE + 1 in 16 bits, which is 4.
  EXPECT_EQ(0u, list.ExpectedCount());
  Assemble(list, kRtpMessageIncomplete);
  EXPECT_EQ(RtpInsertResult::kInserted,
            Insert(list, {.sequence = 0xFFFE, .flags = kFirst, .payload = {'A'}}));
  EXPECT_EQ(4u, list.ExpectedCount());
  EXPECT_EQ((Bytes{'A', 'B', 'C', 'D', 'd'}), Assemble(list));
  EXPECT_EQ(RtpInsertResult::kComplete, Insert(list, {.sequence = 0xFFFF}));
}

TEST_F(RtpReassemblyTest, OnePacketMessageIsCompleteAtOnce) {
  RtpReorderList list(1000);
  Insert(list, {.sequence = 5, .flags = kOnly, .payload = {1, 2, 3}});
  EXPECT_TRUE(list.Complete());
  EXPECT_EQ((Bytes{1, 2, 3}), Assemble(list));
}

TEST_F(RtpReassemblyTest, WaitsForTheMissingMiddlePacket) {
  RtpReorderList list(1000);
  Insert(list, {.sequence = 10, .flags = kFirst, .payload = {'a'}});
  Insert(list, {.sequence = 12, .flags = kLast, .payload = {'c'}});
  // Both ends are known, so the count is 12 - 10 + 1 = 3 while two packets are held; the last flag
  // alone doesn't complete a message.
  EXPECT_EQ(3u, list.ExpectedCount());
  Assemble(list, kRtpMessageIncomplete);
  Insert(list, {.sequence = 11, .payload = {'b'}});
  EXPECT_EQ((Bytes{'a', 'b', 'c'}), Assemble(list));
}

TEST_F(RtpReassemblyTest, LastPacketFirstWaitsForTheFirstFlagAtTheFront) {
  RtpReorderList list(1000);
  Insert(list, {.sequence = 21, .flags = kLast, .payload = {'c'}});
  Insert(list, {.sequence = 20, .payload = {'b'}});
  EXPECT_TRUE(list.LastSeen());
  EXPECT_FALSE(list.FirstSeen());
  Assemble(list, kRtpMessageIncomplete);
  Insert(list, {.sequence = 19, .flags = kFirst, .payload = {'a'}});
  EXPECT_EQ((Bytes{'a', 'b', 'c'}), Assemble(list));
}

TEST_F(RtpReassemblyTest, PaddingIsNotPayload) {
  RtpReorderList list(1000);
  Insert(list, {.sequence = 1, .flags = kFirst, .payload = {1, 2}, .padding = 3});
  Insert(list, {.sequence = 2, .flags = kLast, .payload = {3}, .padding = 1});
  EXPECT_EQ((Bytes{1, 2, 3}), Assemble(list));
}

// Once the first and last packets are known, nothing outside them belongs to the message: a
// packet before the first one used to be kept and counted, so the count never matched again.
TEST_F(RtpReassemblyTest, RefusesPacketsOutsideFirstAndLast) {
  RtpReorderList list(1000);
  Insert(list, {.sequence = 10, .flags = kFirst, .payload = {'a'}});
  Insert(list, {.sequence = 12, .flags = kLast, .payload = {'c'}});
  EXPECT_EQ(RtpInsertResult::kOutsideMessage, Insert(list, {.sequence = 9}));
  EXPECT_EQ(RtpInsertResult::kOutsideMessage, Insert(list, {.sequence = 13}));
  Insert(list, {.sequence = 11, .payload = {'b'}});
  EXPECT_EQ((Bytes{'a', 'b', 'c'}), Assemble(list));
}

// One known end is enough to refuse what lies beyond it, while packets on the open side are still
// taken.
TEST_F(RtpReassemblyTest, RefusesPacketsBeforeASeenFirstOrAfterASeenLast) {
  RtpReorderList first(1000);
  Insert(first, {.sequence = 10, .flags = kFirst});
  EXPECT_EQ(RtpInsertResult::kOutsideMessage, Insert(first, {.sequence = 9}));
  EXPECT_EQ(RtpInsertResult::kInserted, Insert(first, {.sequence = 11}));
  RtpReorderList last(1000);
  Insert(last, {.sequence = 10, .flags = kLast});
  EXPECT_EQ(RtpInsertResult::kOutsideMessage, Insert(last, {.sequence = 11}));
  EXPECT_EQ(RtpInsertResult::kInserted, Insert(last, {.sequence = 9}));
}

// A message spanning half the sequence space or more cannot be ordered (and at 65,536 packets
// its count wrapped to 0); nothing near that is needed for the largest message sent.
TEST_F(RtpReassemblyTest, RefusesMessagesSpanningMorePacketsThanTheLargestMessage) {
  const uint16_t limit = kRtpMaxPacketsPerMessage;
  constexpr RtpInsertResult kIn = RtpInsertResult::kInserted;
  constexpr RtpInsertResult kOver = RtpInsertResult::kOverLimit;
  // A span is the last number less the first, plus 1. From 0 to limit - 1 is exactly limit packets
  // and is accepted; 0 to limit is one more. The last two pairs test the same two spans across the
  // wrap, ending at 0 instead of starting there.
  const struct {
    uint16_t first;
    uint16_t last;
    RtpInsertResult result;  // of the first packet, inserted after the last
  } cases[] = {
      {0, static_cast<uint16_t>(limit - 1), kIn},
      {0, limit, kOver},
      {0, 0x7FFF, kOver},
      {0, 0x8000, kOver},
      // 65,536 packets: the last one's number is the first one's less 1, so the first comes after
      // the last in sequence order.
      {1, 0, RtpInsertResult::kOutsideMessage},
      {static_cast<uint16_t>(0 - limit + 1), 0, kIn},
      {static_cast<uint16_t>(0 - limit), 0, kOver},
  };
  for (const auto& c : cases) {
    RtpReorderList list(1000);
    Insert(list, {.sequence = c.last, .flags = kLast, .payload = {'z'}});
    EXPECT_EQ(c.result, Insert(list, {.sequence = c.first, .flags = kFirst, .payload = {'a'}}))
        << c.first << ".." << c.last;
    if (c.result == kIn) {
      // The subtraction is done in int and comes out negative when the span crosses the wrap; the
      // cast brings it back to the 16-bit count.
      EXPECT_EQ(static_cast<uint16_t>(c.last - c.first + 1), list.ExpectedCount());
    }
    // Growing from the front: the first packet in, then the last one.
    RtpReorderList forward(1000);
    Insert(forward, {.sequence = c.first, .flags = kFirst, .payload = {'a'}});
    const RtpInsertResult result = Insert(forward, {.sequence = c.last, .flags = kLast, .payload = {'z'}});
    // (refused as too long or, past half the sequence space, as lying before the first packet)
    EXPECT_EQ(c.result == kIn, result == kIn) << c.first << ".." << c.last;
  }
}

TEST_F(RtpReassemblyTest, RefusesMessagesAboveTheSizeLimitAndLogsOnce) {
  constexpr uint32_t kPayload = 2000;
  // Rounded down, so this many payloads stay within the limit and one more passes it. At 2000
  // bytes each, above the 1200 that framing puts into a packet, the byte limit is reached before
  // the packet limit. No packet here has a flag, so the limit must hold while the ends of the
  // message are unknown.
  const uint32_t fit = kRtpMaxMessageSize / kPayload;
  RtpReorderList list(1000);
  const Bytes payload(kPayload, 0x5A);
  for (uint32_t i = 0; i < fit; ++i) {
    ASSERT_EQ(RtpInsertResult::kInserted,
              Insert(list, {.sequence = static_cast<uint16_t>(i), .payload = payload}));
  }
  EXPECT_EQ(RtpInsertResult::kOverLimit, Insert(list, {.sequence = static_cast<uint16_t>(fit), .payload = payload}));
  EXPECT_EQ(RtpInsertResult::kOverLimit, Insert(list, {.sequence = static_cast<uint16_t>(fit + 1), .payload = payload}));
  EXPECT_EQ(fit, list.PacketCount());
  const std::string text = logs().text();
  const auto first = text.find("[RtpReorderList::Insert] message 1000: packets refused");
  EXPECT_NE(std::string::npos, first);
  EXPECT_EQ(std::string::npos, text.find("[RtpReorderList::Insert]", first + 1));
}

TEST_F(RtpReassemblyTest, AssemblyFailures) {
  RtpReorderList ids(1000);
  Insert(ids, {.sequence = 1, .flags = kFirst, .message_id = 7});
  Insert(ids, {.sequence = 2, .flags = kLast, .message_id = 8});
  Assemble(ids, kRtpMessageIdsDiffer);

  RtpReorderList no_buffer(1000);
  Insert(no_buffer, {.sequence = 1, .flags = kOnly});
  messages_.refuse = true;
  // Running out of buffers is not final: the list keeps its packets, so the same list is assembled
  // once the pool gives buffers again.
  Assemble(no_buffer, kRtpMessageNoBuffer);
  messages_.refuse = false;
  EXPECT_EQ((Bytes{0x00}), Assemble(no_buffer));
}

TEST_F(RtpReassemblyTest, MessageInfoComesFromTheFrontPacket) {
  RtpReorderList list(1000);
  // The last packet arrives first and carries 0x00 in element 5, so the 0x0A expected below, the
  // upper half of 0xA5, shows that front means lowest in sequence and not first to arrive. Mode
  // byte 0x07 yields mode 3. The stream id is the 0x77 passed in, while the SSRC is read from the
  // packet.
  Insert(list, {.sequence = 2, .flags = kLast, .message_id = 0xBEEF, .mode_byte = 0x07, .element5 = 0x00});
  Insert(list, {.sequence = 1, .flags = kFirst, .message_id = 0xBEEF, .mode_byte = 0x07, .element5 = 0xA5});
  RtpMessageInfo info;
  ASSERT_EQ(kRtpMessageAssembled, list.AssembleMessage(messages_, 0x77, &info));
  EXPECT_EQ(0x77u, info.stream_id);
  EXPECT_EQ(kSsrc, info.ssrc);
  EXPECT_EQ(0xBEEF, info.message_id);
  EXPECT_EQ(3, info.cipher_mode);
  EXPECT_EQ(0x0A, info.element5_value);
  EXPECT_EQ(1, info.has_buffer);
  ASSERT_NE(nullptr, info.message);
  EXPECT_EQ(2u, info.message->Length());
  info.message->Release();

  RtpReorderList incomplete(1000);
  Insert(incomplete, {.sequence = 4, .message_id = 0x0042, .mode_byte = 0x01});
  // Popping an incomplete message still fills in the id and mode from the foremost packet held,
  // even one without the first flag, so a caller can tell which message was lost. There is no
  // buffer to release.
  ASSERT_EQ(kRtpMessageGivenUp, incomplete.PopMessage(messages_, 0x77, &info));
  EXPECT_EQ(nullptr, info.message);
  EXPECT_EQ(0, info.has_buffer);
  EXPECT_EQ(0x0042, info.message_id);
  EXPECT_EQ(1, info.cipher_mode);
}

// ---- RtpStreamMessages ------------------------------------------------------------------------

TEST_F(RtpReassemblyTest, StreamHandsOnCompleteMessagesInKeyOrder) {
  RtpStreamMessages stream(kSsrc);
  // AddPacket takes over the packet's reference, so nothing releases it here. The message of 1100
  // arrives first but is handed on second, because order follows the timestamp; the repeated
  // packet adds no message.
  stream.AddPacket(Packet({.sequence = 3, .flags = kOnly, .payload = {'2'}, .timestamp = 1100, .message_id = 2}));
  stream.AddPacket(Packet({.sequence = 2, .flags = kOnly, .payload = {'1'}, .timestamp = 1000, .message_id = 1}));
  stream.AddPacket(Packet({.sequence = 2, .flags = kOnly, .payload = {'1'}, .timestamp = 1000, .message_id = 1}));
  EXPECT_EQ(2u, stream.PendingCount());
  const std::vector<RtpMessageInfo> out = HandOn(stream);
  ASSERT_EQ(2u, out.size());
  EXPECT_EQ((Bytes{'1'}), Payload(out[0]));
  EXPECT_EQ((Bytes{'2'}), Payload(out[1]));
  EXPECT_TRUE(stream.HasLast());
  EXPECT_EQ(1100u, stream.LastKey());
  EXPECT_EQ(0u, stream.PendingCount());
}

TEST_F(RtpReassemblyTest, StreamGivesUpAnIncompleteMessageOnceANewerIsComplete) {
  RtpStreamMessages stream(kSsrc);
  stream.AddPacket(Packet({.sequence = 1, .flags = kFirst, .timestamp = 1000, .message_id = 1}));
  EXPECT_TRUE(HandOn(stream).empty());
  EXPECT_EQ(1u, stream.PendingCount());

  // The incomplete message was kept as long as it was the newest. This one ends the wait: the
  // older message goes out first, as an info without a buffer, so the receiver learns of the gap
  // in its proper place.
  stream.AddPacket(Packet({.sequence = 3, .flags = kOnly, .payload = {'n'}, .timestamp = 1100, .message_id = 2}));
  const std::vector<RtpMessageInfo> out = HandOn(stream);
  ASSERT_EQ(2u, out.size());
  EXPECT_EQ(0, out[0].has_buffer);
  EXPECT_EQ(1, out[0].message_id);
  EXPECT_EQ((Bytes{'n'}), Payload(out[1]));
  EXPECT_EQ(1u, stream.GivenUpCount());
  EXPECT_TRUE(logs().contains("[RtpStreamMessages::HandOn] stream 168496141: message 1 given up with 1 packets"));

  // The missing packet of the given-up message is late now.
  stream.AddPacket(Packet({.sequence = 2, .flags = kLast, .timestamp = 1000, .message_id = 1}));
  // Key 1000 lies behind the last key, 1100, so the packet is dropped instead of opening a new
  // message.
  EXPECT_EQ(0u, stream.PendingCount());
}

TEST_F(RtpReassemblyTest, StreamLeavesOnlyTheNewestPendingWhenItIsIncomplete) {
  RtpStreamMessages stream(kSsrc);
  stream.AddPacket(Packet({.sequence = 1, .flags = kOnly, .payload = {'a'}, .timestamp = 1000}));
  stream.AddPacket(Packet({.sequence = 2, .flags = kFirst, .timestamp = 1100}));
  stream.AddPacket(Packet({.sequence = 4, .flags = kFirst, .timestamp = 1200}));
  const std::vector<RtpMessageInfo> out = HandOn(stream);
  // The message of 1100 is given up although the newer one, 1200, is incomplete as well. The last
  // key moves on to a given-up message too, so further packets for 1100 count as late.
  ASSERT_EQ(2u, out.size());
  EXPECT_EQ((Bytes{'a'}), Payload(out[0]));
  EXPECT_EQ(0, out[1].has_buffer);
  EXPECT_EQ(1u, stream.PendingCount());
  EXPECT_EQ(1100u, stream.LastKey());
}

TEST_F(RtpReassemblyTest, ReorderWindowLetsAnIncompleteMessageWaitBehindNewerOnes) {
  RtpStreamMessages stream(kSsrc, 1);
  stream.AddPacket(Packet({.sequence = 1, .flags = kFirst, .payload = {'a'}, .timestamp = 1000}));
  stream.AddPacket(Packet({.sequence = 3, .flags = kOnly, .payload = {'c'}, .timestamp = 1100}));
  // One newer message is within the window of one, so the complete 1100 is held back too; handing
  // it on now would put it ahead of 1000.
  EXPECT_TRUE(HandOn(stream).empty());
  EXPECT_EQ(2u, stream.PendingCount());

  stream.AddPacket(Packet({.sequence = 2, .flags = kLast, .payload = {'b'}, .timestamp = 1000}));
  std::vector<RtpMessageInfo> out = HandOn(stream);
  ASSERT_EQ(2u, out.size());
  EXPECT_EQ((Bytes{'a', 'b'}), Payload(out[0]));
  EXPECT_EQ((Bytes{'c'}), Payload(out[1]));
  EXPECT_EQ(0u, stream.GivenUpCount());

  // Two newer messages exceed the window of one.
  stream.AddPacket(Packet({.sequence = 4, .flags = kFirst, .timestamp = 1200}));
  stream.AddPacket(Packet({.sequence = 6, .flags = kOnly, .payload = {'e'}, .timestamp = 1300}));
  stream.AddPacket(Packet({.sequence = 7, .flags = kOnly, .payload = {'f'}, .timestamp = 1400}));
  out = HandOn(stream);
  ASSERT_EQ(3u, out.size());
  EXPECT_EQ(0, out[0].has_buffer);
  EXPECT_EQ((Bytes{'e'}), Payload(out[1]));
  EXPECT_EQ((Bytes{'f'}), Payload(out[2]));
  EXPECT_EQ(1u, stream.GivenUpCount());

  EXPECT_EQ(kRtpMaxReorderWindow, RtpStreamMessages(kSsrc, 1000).ReorderWindow());
}

TEST_F(RtpReassemblyTest, StreamIgnoresLatePacketsAndRestartsOnAFarOlderOne) {
  const struct {
    uint32_t age;
    bool restarts;
  } cases[] = {{0, false}, {1, false}, {kRtpRestartDistance - 1, false}, {kRtpRestartDistance, true},
               {0x7FFFFFFE, true}};
  for (const auto& c : cases) {
    RtpStreamMessages stream(kSsrc);
    const uint32_t last = 50;  // ages reach back across the timestamp wrap
    stream.AddPacket(Packet({.sequence = 1, .flags = kOnly, .timestamp = last}));
    ASSERT_EQ(1u, HandOn(stream).size());
    stream.AddPacket(Packet({.sequence = 2, .flags = kFirst, .timestamp = last + 100}));  // pending
    // The age is the distance back from the last key in 32 bits: age 1 is timestamp 49, and
    // 0x7FFFFFFE wraps round to 0x80000034. Below kRtpRestartDistance the packet is late and
    // dropped. From that distance on the stream starts again, forgetting its last key and the
    // pending message of 150.
    stream.AddPacket(Packet({.sequence = 9, .flags = kOnly, .timestamp = last - c.age}));
    EXPECT_EQ(!c.restarts, stream.HasLast()) << c.age;
    // After a restart only the new message is pending, and it is handed on.
    const std::vector<RtpMessageInfo> out = HandOn(stream);
    ASSERT_EQ(c.restarts ? 1u : 0u, out.size()) << c.age;
    if (c.restarts) {
      EXPECT_EQ(last - c.age, stream.LastKey());
      EXPECT_EQ(0u, stream.PendingCount());
    } else {
      EXPECT_EQ(1u, stream.PendingCount()) << c.age;
    }
  }
}

TEST_F(RtpReassemblyTest, StreamDropsPacketsWithoutPayload) {
  RtpStreamMessages stream(kSsrc);
  stream.AddPacket(Packet({.sequence = 1, .flags = kOnly, .payload = {}}));
  // Payload is what remains once the padding is taken off: this packet keeps one byte, while the
  // next has two bytes after its header and still counts as empty.
  stream.AddPacket(Packet({.sequence = 2, .flags = kOnly, .payload = {7}, .padding = 1}));
  stream.AddPacket(Packet({.sequence = 3, .flags = kOnly, .payload = {}, .padding = 2}));
  EXPECT_EQ(1u, stream.PendingCount());
}

TEST_F(RtpReassemblyTest, StreamKeepsItsOnlyMessageWithoutBufferAndDropsItBehindANewer) {
  RtpStreamMessages stream(kSsrc);
  stream.AddPacket(Packet({.sequence = 1, .flags = kOnly, .timestamp = 1000}));
  messages_.refuse = true;
  // A complete message that gets no buffer stays pending while nothing newer waits, so a later
  // call can try again.
  EXPECT_TRUE(HandOn(stream).empty());
  EXPECT_EQ(1u, stream.PendingCount());
  stream.AddPacket(Packet({.sequence = 2, .flags = kFirst, .timestamp = 1100}));
  // The newer message ends that wait. The older one is dropped without an info, unlike a given-up
  // message, and since nothing has been handed on there is still no last key.
  EXPECT_TRUE(HandOn(stream).empty());
  EXPECT_EQ(1u, stream.DroppedCount());
  EXPECT_EQ(1u, stream.PendingCount());
  EXPECT_FALSE(stream.HasLast());
  messages_.refuse = false;
}

}  // namespace
