// The RTP header (RFC 3550) and its one-byte header extension (RFC 8285) as the whiteboard
// channel writes and reads them: free functions over caller-owned bytes that allocate nothing.
#pragma once

#include <cstdint>

inline constexpr uint32_t kRtpFixedHeaderSize = 12;
inline constexpr uint32_t kRtpMaxCsrcCount = 15;
inline constexpr uint8_t kRtpVersion = 2;
inline constexpr uint8_t kRtpExtensionBit = 0x10;
inline constexpr uint8_t kRtpPaddingBit = 0x20;
// The first two bytes of a one-byte-form extension block.
inline constexpr uint8_t kRtpExtensionMagic0 = 0xBE;
inline constexpr uint8_t kRtpExtensionMagic1 = 0xDE;
inline constexpr uint32_t kRtpExtensionBlockHeaderSize = 4;
// The whole block, its 4-byte header included, never exceeds this.
inline constexpr uint32_t kRtpMaxExtensionBlockSize = 200;
// Element ids 1 to 14 carry data; 0 is padding and 15 ends the walk of a received block.
inline constexpr uint8_t kRtpExtensionIdMin = 1;
inline constexpr uint8_t kRtpExtensionIdMax = 14;
inline constexpr uint8_t kRtpExtensionIdStop = 15;

struct RtpHeaderParams {
  uint32_t timestamp = 0;
  uint32_t ssrc = 0;
  uint32_t csrc[kRtpMaxCsrcCount] = {};
  uint8_t csrc_count = 0;
  uint8_t marker_and_type = 0;  // bit 0 the marker, bits 1 to 7 the payload type
  uint16_t sequence = 0;
};

// Writes header, CSRCs, the extension block (copied as it is, may be null) and the payload (may
// be null: the caller then writes it at GetRtpHeaderLength). *total_size := the packet size,
// also when the capacity then turns out too small. out == null is a size query. Returns 1, or 0
// for more than 15 CSRCs (size untouched) or a packet larger than capacity.
uint32_t BuildRtpHeader(uint8_t* out, uint32_t capacity, const RtpHeaderParams& params,
                        const uint8_t* extension, const uint8_t* payload, uint32_t payload_length,
                        uint32_t* total_size);

// The payload offset of a packet the caller has validated (its CSRC list and extension fit).
uint32_t GetRtpHeaderLength(const uint8_t* packet);

// Writes 0xBE 0xDE, the word count and the elements in the given order, zero-padded to whole
// words. *block_size := the block size once every element is known good, also when the block
// then exceeds kRtpMaxExtensionBlockSize. out == null is a size query. False for no elements, a
// null element, an id outside 1 to 14 or an id given twice (size untouched), or too large a block.
bool BuildRtpHeaderExtension(uint8_t* out, const uint8_t* const* elements, uint32_t count,
                             uint32_t* block_size);

// The first element with that id in a block whose body the caller knows to lie inside the
// packet, with *element_size (if asked) its size in bytes; null and size 0 when absent. The walk
// stops at an element of id 15 and at one that would run past the body's end.
const uint8_t* FindRtpHeaderExtensionElement(const uint8_t* block, uint8_t id,
                                             uint8_t* element_size);

// The size in bytes of the element that starts with this byte.
constexpr uint32_t RtpExtensionElementSize(uint8_t first_byte) { return (first_byte & 0x0F) + 2u; }
constexpr uint8_t RtpExtensionElementId(uint8_t first_byte) { return first_byte >> 4; }

inline uint16_t ReadBigEndian16(const uint8_t* p) {
  return static_cast<uint16_t>((p[0] << 8) | p[1]);
}
inline uint32_t ReadBigEndian32(const uint8_t* p) {
  return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
         (static_cast<uint32_t>(p[2]) << 8) | p[3];
}
inline void WriteBigEndian16(uint8_t* p, uint16_t value) {
  p[0] = static_cast<uint8_t>(value >> 8);
  p[1] = static_cast<uint8_t>(value);
}
inline void WriteBigEndian32(uint8_t* p, uint32_t value) {
  p[0] = static_cast<uint8_t>(value >> 24);
  p[1] = static_cast<uint8_t>(value >> 16);
  p[2] = static_cast<uint8_t>(value >> 8);
  p[3] = static_cast<uint8_t>(value);
}
