// RTP header and one-byte header-extension building and lookup.
#include "net/rtp/rtp_header.h"

#include <cstring>

namespace {

// The block's size from its own word count: its 4-byte header plus the body.
uint32_t ExtensionBlockSize(const uint8_t* block) {
  return kRtpExtensionBlockHeaderSize + 4u * ReadBigEndian16(block + 2);
}

}  // namespace

uint32_t BuildRtpHeader(uint8_t* out, uint32_t capacity, const RtpHeaderParams& params,
                        const uint8_t* extension, const uint8_t* payload, uint32_t payload_length,
                        uint32_t* total_size) {
  if (params.csrc_count > kRtpMaxCsrcCount) return 0;
  const uint32_t extension_size = extension == nullptr ? 0 : ExtensionBlockSize(extension);
  // In 64 bits: a payload length near 2^32 must not wrap into a small total.
  const uint64_t total = uint64_t{kRtpFixedHeaderSize} + 4u * params.csrc_count + extension_size +
                         payload_length;
  const uint32_t reported = total > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(total);
  if (total_size != nullptr) *total_size = reported;
  if (out == nullptr) return 1;
  if (total > capacity) return 0;

  out[0] = static_cast<uint8_t>((kRtpVersion << 6) | (extension != nullptr ? kRtpExtensionBit : 0) |
                                params.csrc_count);
  const uint8_t marker = params.marker_and_type & 1;
  const uint8_t payload_type = params.marker_and_type >> 1;
  out[1] = static_cast<uint8_t>((marker << 7) | payload_type);
  WriteBigEndian16(out + 2, params.sequence);
  WriteBigEndian32(out + 4, params.timestamp);
  WriteBigEndian32(out + 8, params.ssrc);
  uint8_t* at = out + kRtpFixedHeaderSize;
  for (uint32_t i = 0; i < params.csrc_count; ++i, at += 4) WriteBigEndian32(at, params.csrc[i]);
  if (extension != nullptr) std::memcpy(at, extension, extension_size);
  if (payload != nullptr && payload_length > 0) {
    std::memcpy(out + GetRtpHeaderLength(out), payload, payload_length);
  }
  return 1;
}

uint32_t GetRtpHeaderLength(const uint8_t* packet) {
  uint32_t length = kRtpFixedHeaderSize + 4u * (packet[0] & 0x0F);
  if ((packet[0] & kRtpExtensionBit) != 0) length += ExtensionBlockSize(packet + length);
  return length;
}

bool BuildRtpHeaderExtension(uint8_t* out, const uint8_t* const* elements, uint32_t count,
                             uint32_t* block_size) {
  if (elements == nullptr || count == 0) return false;
  bool id_used[kRtpExtensionIdMax + 1] = {};
  uint32_t sum = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* element = elements[i];
    if (element == nullptr) return false;
    const uint8_t id = RtpExtensionElementId(element[0]);
    // Id 0 would read as padding and id 15 stops a receiver's walk: neither can be sent.
    if (id < kRtpExtensionIdMin || id > kRtpExtensionIdMax || id_used[id]) return false;
    id_used[id] = true;
    sum += RtpExtensionElementSize(element[0]);  // at most 14 × 17: no overflow
  }
  const uint32_t padded = (sum + 3) & ~3u;
  if (block_size != nullptr) *block_size = padded + kRtpExtensionBlockHeaderSize;
  if (out == nullptr) return true;
  if (padded + kRtpExtensionBlockHeaderSize > kRtpMaxExtensionBlockSize) return false;

  out[0] = kRtpExtensionMagic0;
  out[1] = kRtpExtensionMagic1;
  WriteBigEndian16(out + 2, static_cast<uint16_t>(padded / 4));
  uint8_t* at = out + kRtpExtensionBlockHeaderSize;
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t size = RtpExtensionElementSize(elements[i][0]);
    std::memcpy(at, elements[i], size);
    at += size;
  }
  std::memset(at, 0, padded - sum);
  return true;
}

const uint8_t* FindRtpHeaderExtensionElement(const uint8_t* block, uint8_t id,
                                             uint8_t* element_size) {
  const uint32_t body_length = ExtensionBlockSize(block) - kRtpExtensionBlockHeaderSize;
  const uint8_t* body = block + kRtpExtensionBlockHeaderSize;
  uint32_t at = 0;
  while (at < body_length) {
    const uint8_t first = body[at];
    if (first == 0) {
      ++at;
      continue;
    }
    const uint8_t element_id = RtpExtensionElementId(first);
    if (element_id == kRtpExtensionIdStop) break;
    const uint32_t size = RtpExtensionElementSize(first);
    // An element that runs past the body would have its data read from the payload or beyond.
    if (size > body_length - at) break;
    if (element_id == id) {
      if (element_size != nullptr) *element_size = static_cast<uint8_t>(size);
      return body + at;
    }
    at += size;
  }
  if (element_size != nullptr) *element_size = 0;
  return nullptr;
}
