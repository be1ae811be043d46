// The serialisation stream of the annotation side: little-endian values, points, rectangles,
// point lists, wide strings and length-prefixed sections written into a growable block, read back
// with every length checked against what arrived.
//
// Reads never go past Length(): a stream built over received bytes can only ever yield those
// bytes, whatever position a seek or skip sets. Counts taken from the data are checked against
// the bytes that remain before anything is allocated for them. Failures are silent (a write that
// cannot grow writes nothing, a short read delivers what there is); the readers of records check
// the results and log.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "anno/anno_engine.h"
#include "engine/anno_geometry_types.h"
#include "engine/anno_mem.h"

static_assert(std::endian::native == std::endian::little,
              "the wire format is little-endian and values are copied as they lie in memory");

class CAnnoBuf {
 public:
  // Every section opens with a u16 header length and a u32 section length; both count from the
  // section's first byte, the 6 length bytes included.
  static constexpr uint64_t kSectionHeadSize = sizeof(uint16_t) + sizeof(uint32_t);
  // Streams stay addressable by the u32 offsets of the wire format.
  static constexpr uint64_t kMaxStreamEnd = 0xFFFFFFFF;
  // Added to the need when the stream grows; a growth also at least doubles the block, so runs
  // of small writes reallocate O(log n) times.
  static constexpr uint64_t kGrowthSlack = 128;

  CAnnoBuf() = default;
  virtual ~CAnnoBuf() = default;

  CAnnoBuf(const CAnnoBuf&) = delete;
  CAnnoBuf& operator=(const CAnnoBuf&) = delete;
  CAnnoBuf(CAnnoBuf&& other) noexcept;
  CAnnoBuf& operator=(CAnnoBuf&& other) noexcept;

  // A reader over a copy of received bytes: position 0, length n. An empty stream when the copy
  // cannot be made.
  static CAnnoBuf FromBytes(const uint8_t* bytes, uint64_t n);

  // Replaces the contents by a copy of n bytes, position 0 and length n (n 0 empties the stream).
  // 0 on success; 1, with the stream unchanged, when bytes is null with n above 0, or the copy
  // cannot be made.
  uint32_t AssignBytes(const uint8_t* bytes, uint64_t n);

  // Grows the block to at least n bytes without changing position or length; 0 or 1 as
  // CAnnoMem::Reserve.
  uint32_t Reserve(uint64_t n) { return block_.Reserve(n); }

  // ---- Position -----------------------------------------------------------------------------
  // Neither moves the length: a position past the length makes reads yield nothing, and a
  // later write fills the gap with zeros.
  void SetPosition(uint64_t position) { position_ = position; }
  void Seek(int64_t target) { position_ = target < 0 ? 0 : static_cast<uint64_t>(target); }

  uint64_t Position() const { return position_; }
  uint64_t Length() const { return length_; }
  uint64_t Capacity() const { return block_.Capacity(); }
  uint64_t Remaining() const { return position_ < length_ ? length_ - position_ : 0; }
  const uint8_t* Data() const { return block_.Data(); }
  // For a writer that fills the block in place (a host cipher): position and length stay.
  uint8_t* MutableData() { return block_.Data(); }

  // ---- Raw bytes ----------------------------------------------------------------------------
  // Copies n bytes at the position, growing the block to the larger of the need plus
  // kGrowthSlack and twice its size (never past kMaxBoundedCopy); advances the position and
  // raises the length to it. Bytes between the old length and the position are zero. Writes
  // nothing and returns false when bytes is null, n is 0, the end would pass kMaxStreamEnd or
  // the block cannot grow. bytes must not point into this stream: growth frees the old block
  // before the copy.
  bool Write(const void* bytes, uint64_t n);

  // Copies min(n, Remaining()) bytes to dest, advances the position by as many and returns the
  // count; the rest of dest stays as it was.
  uint64_t Read(void* dest, uint64_t n);

  // ---- Scalars ------------------------------------------------------------------------------
  template <typename T>
  CAnnoBuf& WriteValue(T value) {
    static_assert(std::is_arithmetic_v<T> || std::is_enum_v<T>, "scalars only");
    // Fast path: room in the block and no gap to zero. The bounds are checked here, so a plain
    // copy is as safe as the bounded one and keeps per-field cost down.
    if (position_ <= length_ && block_.Capacity() - position_ >= sizeof(T)) {
      std::memcpy(block_.Data() + position_, &value, sizeof(T));
      CommitWrite(sizeof(T));
      return *this;
    }
    Write(&value, sizeof(value));
    return *this;
  }

  // All or nothing: when fewer than sizeof(T) bytes remain, value stays as it was, the stream is
  // left at its end and the result is false.
  template <typename T>
  bool ReadValue(T& value) {
    static_assert(std::is_arithmetic_v<T> || std::is_enum_v<T>, "scalars only");
    if (Remaining() < sizeof(T)) {
      SkipToEnd();
      return false;
    }
    std::memcpy(&value, block_.Data() + position_, sizeof(T));
    position_ += sizeof(T);
    return true;
  }

  // ---- Geometry and strings -----------------------------------------------------------------
  // Points: x then y, 4 bytes each. Rectangles: left, top, right, bottom, 4 bytes each. Readers
  // fill field by field; a field past the end keeps its value and the result is false.
  CAnnoBuf& WritePoint(const tagAnnoPoint& point);
  CAnnoBuf& WritePointF(const tagAnnoPointF& point);
  CAnnoBuf& WriteRect(const tagAnnoRect& rect);
  bool ReadPoint(tagAnnoPoint& point);
  bool ReadPointF(tagAnnoPointF& point);
  bool ReadRect(tagAnnoRect& rect);

  // Point list: u32 count, then count points. Reading appends to points, never more than the
  // remaining bytes can hold; false when the count is missing or the list is cut short (the
  // whole points that did arrive are appended).
  CAnnoBuf& WritePoints(const std::vector<tagAnnoPoint>& points);
  bool ReadPoints(std::vector<tagAnnoPoint>& points);

  // Wide string: u32 character count, then the low 16 bits of each character; no terminator.
  // Reading a count of 0 leaves text unchanged; a count the remaining bytes cannot hold also
  // leaves it unchanged and returns false.
  CAnnoBuf& WriteWString(const std::wstring& text);
  bool ReadWString(std::wstring& text);

  // ---- Sections -----------------------------------------------------------------------------
  // Writer: start = BeginSection(); fixed fields; EndHeader(start); payload; EndSection(start).
  // BeginSection writes zero placeholders for both lengths and returns the section start;
  // EndHeader patches the u16 header length and EndSection the u32 section length with the bytes
  // from start to the position. Patching neither moves the position nor changes the length.
  size_t BeginSection();
  void EndHeader(size_t start);
  void EndSection(size_t start);

  // Reader: ReadSectionHead(h, l, start); fixed fields; SkipToHeaderEnd(start, h); payload;
  // SkipToSectionEnd(start, l). ReadSectionHead sets start to the position and reads both
  // lengths; it returns false when they are missing (the stream is then at its end), when the
  // header length is below the 6 length bytes, when the section length is below the header
  // length, or when the section reaches past the data (a truncated section). The skips move
  // forward only, never past the length, and return false when their target lies past it.
  bool ReadSectionHead(uint16_t& header_len, uint32_t& section_len, size_t& start);
  bool SkipToHeaderEnd(size_t start, uint16_t header_len);
  bool SkipToSectionEnd(size_t start, uint32_t section_len);

 private:
  // Grows the block for n bytes at the position and zeroes any gap before it; the destination,
  // or null when the write cannot happen. CommitWrite then accounts for the n bytes.
  uint8_t* PrepareWrite(uint64_t n);
  // Grows the block to hold end bytes, with room to spare; 0 or 1 as CAnnoMem::Reserve.
  uint32_t Grow(uint64_t end);
  void CommitWrite(uint64_t n) {
    position_ += n;
    if (position_ > length_) length_ = position_;
  }
  void PatchAt(size_t offset, const void* bytes, uint64_t n);
  bool SkipForwardTo(uint64_t target);
  void SkipToEnd() { position_ = position_ > length_ ? position_ : length_; }

  CAnnoMem block_;
  uint64_t position_ = 0;  // offset of the next read or write; may lie past length_
  uint64_t length_ = 0;    // bytes written so far, or received; never above block_.Capacity()
};
