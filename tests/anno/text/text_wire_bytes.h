// Test helpers for the text and format records: expected bytes spelled out value by value, a
// record's section as bytes, and a stream over received bytes.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "anno/doc/anno_seriable.h"
#include "engine/anno_buf.h"

namespace anno_test {

using Bytes = std::vector<uint8_t>;

// Little-endian values appended one by one, so that an expected section reads like its layout.
class WireBytes {
 public:
  WireBytes& U8(uint8_t v) { return Raw(&v, sizeof(v)); }
  WireBytes& U16(uint16_t v) { return Raw(&v, sizeof(v)); }
  WireBytes& U32(uint32_t v) { return Raw(&v, sizeof(v)); }
  WireBytes& I32(int32_t v) { return Raw(&v, sizeof(v)); }
  WireBytes& F32(float v) { return Raw(&v, sizeof(v)); }
  // Section head: header length, then section length.
  WireBytes& Head(uint16_t header_length, uint32_t section_length) {
    return U16(header_length).U32(section_length);
  }
  WireBytes& Rect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    return I32(left).I32(top).I32(right).I32(bottom);
  }
  // UTF-16 units, no terminator.
  WireBytes& Units(std::u16string_view text) {
    for (const char16_t unit : text) U16(static_cast<uint16_t>(unit));
    return *this;
  }
  WireBytes& Zeros(size_t n) {
    bytes_.insert(bytes_.end(), n, 0);
    return *this;
  }
  WireBytes& Append(const Bytes& more) {
    bytes_.insert(bytes_.end(), more.begin(), more.end());
    return *this;
  }
  Bytes Take() const { return bytes_; }
  operator Bytes() const { return bytes_; }

 private:
  WireBytes& Raw(const void* v, size_t n) {
    const auto* p = static_cast<const uint8_t*>(v);
    bytes_.insert(bytes_.end(), p, p + n);
    return *this;
  }
  Bytes bytes_;
};

// The record's section written into a fresh stream; empty when Serialize failed.
inline Bytes Written(const CAnnoSeriable& record) {
  CAnnoBuf stream;
  if (record.Serialize(stream) != 0) return {};
  return Bytes(stream.Data(), stream.Data() + stream.Length());
}

inline CAnnoBuf Received(const Bytes& bytes) {
  return CAnnoBuf::FromBytes(bytes.data(), bytes.size());
}

// A copy of bytes with a u16 or u32 put at offset (to bend one length field of a section).
inline Bytes WithU16At(Bytes bytes, size_t offset, uint16_t v) {
  std::memcpy(bytes.data() + offset, &v, sizeof(v));
  return bytes;
}
inline Bytes WithU32At(Bytes bytes, size_t offset, uint32_t v) {
  std::memcpy(bytes.data() + offset, &v, sizeof(v));
  return bytes;
}

}  // namespace anno_test
