// Message buffers for the host's cipher.
#include "net/rtp/anno_rtp_buffer.h"

#include <cinttypes>
#include <new>

#include "engine/anno_log.h"

std::unique_ptr<CAnnoBuf> CreateRtpBuffer(uint32_t size) {
  std::unique_ptr<CAnnoBuf> buffer(new (std::nothrow) CAnnoBuf);
  if (buffer == nullptr) return nullptr;
  const uint64_t block = size > kRtpBufferSlack ? uint64_t{size} + kRtpBufferSlack : kRtpBufferSlack;
  if (buffer->Reserve(block) != 0) return nullptr;
  if (size > 0) {
    // Writing the last byte sets the length and zeroes the gap before it; the block already
    // holds it, so nothing grows.
    buffer->SetPosition(size - 1);
    buffer->WriteValue<uint8_t>(0);
    if (buffer->Length() != size) return nullptr;
    buffer->SetPosition(0);
  }
  return buffer;
}

bool RtpCipherSizeAllowed(uint32_t size, const char* where, const char* who, bool* logged) {
  if (size <= kRtpMaxCipherOutputSize) return true;
  if (!*logged) {
    *logged = true;
    ANNO_LOG_WARNING("[%s] a message dropped: the %s asked for %" PRIu32 " bytes (at most %" PRIu32
                     "); later such messages are dropped unlogged",
                     where, who, size, kRtpMaxCipherOutputSize);
  }
  return false;
}
