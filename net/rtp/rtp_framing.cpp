// Checked packet layout, element 3 lookup and the sender's split of a message into packets.
#include "net/rtp/rtp_framing.h"

#include <array>
#include <cinttypes>

#include "engine/anno_log.h"

bool ParseRtpPacketLayout(const uint8_t* packet, uint32_t length, RtpPacketLayout* layout) {
  if (packet == nullptr || length < kRtpFixedHeaderSize) return false;
  uint64_t header = kRtpFixedHeaderSize + 4u * (packet[0] & 0x0F);
  const uint8_t* extension = nullptr;
  if ((packet[0] & kRtpExtensionBit) != 0) {
    if (header + kRtpExtensionBlockHeaderSize > length) return false;
    extension = packet + header;
    header += kRtpExtensionBlockHeaderSize + 4u * ReadBigEndian16(extension + 2);
  }
  if (header > length) return false;
  uint32_t padding = 0;
  if ((packet[0] & kRtpPaddingBit) != 0) {
    // The count is the last byte of the padding: it cannot lie inside the header.
    if (header >= length) return false;
    padding = packet[length - 1];
    if (header + padding > length) return false;
  }
  layout->header_length = static_cast<uint32_t>(header);
  layout->payload_size = static_cast<uint32_t>(length - header - padding);
  layout->extension = extension;
  return true;
}

const uint8_t* FindRtpMessageElement(const RtpPacketLayout& layout) {
  if (layout.extension == nullptr) return nullptr;
  uint8_t size = 0;
  const uint8_t* element =
      FindRtpHeaderExtensionElement(layout.extension, kRtpMessageElementId, &size);
  return size == kRtpMessageElementSize ? element : nullptr;
}

uint32_t RtpMessageFramer::FrameMessage(const uint8_t* message, uint32_t length,
                                        uint8_t cipher_mode, const PacketSink& sink) {
  std::array<uint8_t, kRtpMaxPacketSize> packet;
  return FrameMessageInto(message, length, cipher_mode, [&] { return packet.data(); }, sink);
}

uint32_t RtpMessageFramer::FrameMessageInto(const uint8_t* message, uint32_t length,
                                            uint8_t cipher_mode, const PacketRoom& room,
                                            const PacketSink& built) {
  if (message == nullptr || length == 0 || length > kRtpMaxMessageSize ||
      cipher_mode > kRtpCipherModeMask) {
    ANNO_LOG_ERROR("[RtpMessageFramer::FrameMessage] refused: %" PRIu32 " bytes (at most %" PRIu32
                   "), cipher mode %u",
                   length, kRtpMaxMessageSize, static_cast<unsigned>(cipher_mode));
    return 0;
  }
  const uint32_t count = (length + kRtpMaxPayloadPerPacket - 1) / kRtpMaxPayloadPerPacket;
  const uint32_t base_size = length / count;
  const uint32_t longer = length % count;
  const uint16_t message_id = static_cast<uint16_t>(message_number_);

  RtpHeaderParams params;
  params.ssrc = ssrc_;
  params.timestamp = start_ms_ + kRtpTimestampStepPerMessage * message_number_;
  ++message_number_;

  uint32_t offset = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const bool first = i == 0;
    const bool last = i + 1 == count;
    const uint8_t element3[kRtpMessageElementSize] = {
        (kRtpMessageElementId << 4) | (kRtpMessageElementDataSize - 1),
        cipher_mode,
        static_cast<uint8_t>((first ? kRtpFirstPacketFlag : 0) | (last ? kRtpLastPacketFlag : 0)),
        static_cast<uint8_t>(message_id >> 8),
        static_cast<uint8_t>(message_id),
        0,
        0};
    const uint8_t element5[kRtpElement5Size] = {kRtpElement5Id << 4, 0};
    const uint8_t* elements[] = {element3, element5};
    std::array<uint8_t, kRtpMaxExtensionBlockSize> block;
    uint32_t block_size = 0;
    BuildRtpHeaderExtension(block.data(), elements, 2, &block_size);

    uint8_t* const packet = room();
    if (packet == nullptr) break;
    const uint32_t size = base_size + (i < longer ? 1 : 0);
    params.sequence = ++sequence_;
    params.marker_and_type = static_cast<uint8_t>((kRtpWhiteboardPayloadType << 1) | (last ? 1 : 0));
    uint32_t packet_size = 0;
    BuildRtpHeader(packet, kRtpMaxPacketSize, params, block.data(), message + offset, size,
                   &packet_size);
    built(packet, packet_size);
    offset += size;
  }
  return count;
}
