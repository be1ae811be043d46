// How a whiteboard message travels as RTP packets: the channel's constants, the two extension
// elements every packet carries (3: cipher mode, first and last flags, message id; 5: one byte),
// the checked layout of a received packet, and the sender's split of one message into packets.
#pragma once

#include <cstdint>
#include <functional>

#include "net/rtp/rtp_header.h"

inline constexpr uint8_t kRtpWhiteboardPayloadType = 100;
inline constexpr uint32_t kRtpMaxPacketSize = 2048;
inline constexpr uint32_t kRtpMaxPayloadPerPacket = 1200;
// Each message's timestamp is this much past the previous one's.
inline constexpr uint32_t kRtpTimestampStepPerMessage = 100;

// Element 3: id 3, 6 data bytes (mode, flags, message id big-endian, two zero bytes).
inline constexpr uint8_t kRtpMessageElementId = 3;
inline constexpr uint32_t kRtpMessageElementDataSize = 6;
inline constexpr uint32_t kRtpMessageElementSize = kRtpMessageElementDataSize + 1;
inline constexpr uint8_t kRtpCipherModeMask = 0x03;
inline constexpr uint8_t kRtpFirstPacketFlag = 0x80;
inline constexpr uint8_t kRtpLastPacketFlag = 0x40;
// Element 5: id 5, 1 data byte, 0 from this sender; receivers keep its high four bits.
inline constexpr uint8_t kRtpElement5Id = 5;
inline constexpr uint32_t kRtpElement5Size = 2;

// No message larger than this is sent or reassembled (a peer could otherwise make a receiver
// hold 65,536 packets for one message), and no packet count above what such a message needs.
inline constexpr uint32_t kRtpMaxMessageSize = 16u * 1024 * 1024;
inline constexpr uint32_t kRtpMaxPacketsPerMessage =
    (kRtpMaxMessageSize + kRtpMaxPayloadPerPacket - 1) / kRtpMaxPayloadPerPacket;
static_assert(kRtpMaxPacketsPerMessage < 0x8000,
              "a message's packets must stay within half the sequence-number space");

// Where a packet's parts lie, every length checked against the bytes that arrived.
struct RtpPacketLayout {
  uint32_t header_length = 0;     // payload offset: fixed header, CSRCs, extension block
  uint32_t payload_size = 0;      // less the padding
  const uint8_t* extension = nullptr;  // the block (null without the extension bit)
};

// False when the packet is shorter than its fixed header, CSRC list, extension block (or that
// block's own header) or padding count claim.
bool ParseRtpPacketLayout(const uint8_t* packet, uint32_t length, RtpPacketLayout* layout);

// Element 3 of a packet with that layout, or null when it is missing or not 6 data bytes long.
const uint8_t* FindRtpMessageElement(const RtpPacketLayout& layout);

// The numbering one sending channel keeps: each packet takes the next sequence number (the first
// is sequence_start + 1), each message the next message number, which gives its timestamp
// (start_ms + 100 × number) and its 16-bit id.
class RtpMessageFramer {
 public:
  RtpMessageFramer(uint32_t ssrc, uint16_t sequence_start, uint32_t start_ms)
      : ssrc_(ssrc), sequence_(sequence_start), start_ms_(start_ms) {}

  using PacketSink = std::function<void(const uint8_t* packet, uint32_t length)>;

  // Splits message into ceil(length / 1200) packets of near-equal size (the first length mod
  // count one byte longer) and hands each to sink in order, from a buffer valid for that call.
  // Returns the packet count; 0, logged, for an empty message, one above kRtpMaxMessageSize or a
  // cipher mode outside 0 to 3 (nothing is numbered then).
  uint32_t FrameMessage(const uint8_t* message, uint32_t length, uint8_t cipher_mode,
                        const PacketSink& sink);

  // Room of at least kRtpMaxPacketSize bytes for the next packet, or null to build no more.
  using PacketRoom = std::function<uint8_t*()>;
  // As FrameMessage, but each packet is built straight in the room that room gives (no copy)
  // and then handed to built with its length. When room gives out the message's other packets
  // are not built (nor numbered); the message keeps its number and the count is still returned.
  uint32_t FrameMessageInto(const uint8_t* message, uint32_t length, uint8_t cipher_mode,
                            const PacketRoom& room, const PacketSink& built);

  uint16_t Sequence() const { return sequence_; }
  uint32_t MessageNumber() const { return message_number_; }

 private:
  const uint32_t ssrc_;
  uint16_t sequence_;  // of the last packet made
  const uint32_t start_ms_;
  uint32_t message_number_ = 0;  // of the next message
};
