// The serialisation stream: geometric growth, zero-filled gaps, reads bounded by the length,
// counts from the data bounded by the bytes that remain, and the section length helpers.
#include "engine/anno_buf.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "engine/bounded_copy.h"

namespace {

constexpr uint32_t kBufOk = 0;
constexpr uint32_t kBufFailed = 1;

constexpr uint64_t kCountSize = sizeof(uint32_t);
constexpr uint64_t kPointSize = sizeof(tagAnnoPoint);
constexpr uint64_t kWireCharSize = sizeof(uint16_t);

static_assert(offsetof(tagAnnoPoint, x) == 0 && offsetof(tagAnnoPoint, y) == 4,
              "point lists are copied as they lie in memory");

}  // namespace

CAnnoBuf::CAnnoBuf(CAnnoBuf&& other) noexcept
    : block_(std::move(other.block_)),
      position_(std::exchange(other.position_, 0)),
      length_(std::exchange(other.length_, 0)) {}

CAnnoBuf& CAnnoBuf::operator=(CAnnoBuf&& other) noexcept {
  if (this == &other) return *this;
  block_ = std::move(other.block_);
  position_ = std::exchange(other.position_, 0);
  length_ = std::exchange(other.length_, 0);
  return *this;
}

CAnnoBuf CAnnoBuf::FromBytes(const uint8_t* bytes, uint64_t n) {
  CAnnoBuf stream;
  stream.AssignBytes(bytes, n);
  return stream;
}

uint32_t CAnnoBuf::AssignBytes(const uint8_t* bytes, uint64_t n) {
  if (n == 0) {
    position_ = 0;
    length_ = 0;
    return kBufOk;
  }
  if (block_.Assign(bytes, n) != kBufOk) return kBufFailed;
  position_ = 0;
  length_ = n;
  return kBufOk;
}

// ---- Raw bytes --------------------------------------------------------------------------------

uint8_t* CAnnoBuf::PrepareWrite(uint64_t n) {
  if (n == 0 || position_ > kMaxStreamEnd || n > kMaxStreamEnd - position_) return nullptr;
  const uint64_t end = position_ + n;
  if (end > kMaxBoundedCopy) return nullptr;
  if (block_.Capacity() < end && Grow(end) != kBufOk) return nullptr;
  // A block reused after AssignBytes(…, 0) may hold old bytes past the length; a gap left by a
  // forward seek must read back as zeros, never as those.
  if (position_ > length_) std::memset(block_.Data() + length_, 0, position_ - length_);
  return block_.Data() + position_;
}

uint32_t CAnnoBuf::Grow(uint64_t end) {
  // At least doubling keeps a run of small writes to O(log n) copies of the block; the slack
  // sizes the first block.
  const uint64_t doubled = std::min(block_.Capacity() * 2, kMaxBoundedCopy);
  const uint64_t wanted = std::max(std::min(end + kGrowthSlack, kMaxBoundedCopy), doubled);
  if (block_.Reserve(wanted) == kBufOk) return kBufOk;
  // Near the memory's limit the doubled block may not be had while the need still can.
  return wanted > end ? block_.Reserve(end) : kBufFailed;
}

bool CAnnoBuf::Write(const void* bytes, uint64_t n) {
  if (bytes == nullptr) return false;
  // Small fields with room in the block and no gap to zero: the bounds are known here, so a
  // plain copy is safe and keeps per-field cost low. Larger copies go through the bounded copy.
  constexpr uint64_t kSmallField = 64;
  if (n != 0 && n <= kSmallField && position_ <= length_ && block_.Capacity() - position_ >= n) {
    std::memcpy(block_.Data() + position_, bytes, n);
    CommitWrite(n);
    return true;
  }
  uint8_t* dest = PrepareWrite(n);
  if (dest == nullptr) return false;
  if (CopyBounded(dest, block_.Capacity() - position_, bytes, n) != kBoundedCopyDone) return false;
  CommitWrite(n);
  return true;
}

uint64_t CAnnoBuf::Read(void* dest, uint64_t n) {
  const uint64_t available = Remaining();
  if (dest == nullptr || n == 0 || available == 0) return 0;
  const uint64_t count = std::min(available, n);
  if (CopyBounded(dest, n, block_.Data() + position_, count) != kBoundedCopyDone) return 0;
  position_ += count;
  return count;
}

// ---- Geometry and strings ---------------------------------------------------------------------

CAnnoBuf& CAnnoBuf::WritePoint(const tagAnnoPoint& point) {
  return WriteValue(point.x).WriteValue(point.y);
}

CAnnoBuf& CAnnoBuf::WritePointF(const tagAnnoPointF& point) {
  return WriteValue(point.x).WriteValue(point.y);
}

CAnnoBuf& CAnnoBuf::WriteRect(const tagAnnoRect& rect) {
  return WriteValue(rect.left).WriteValue(rect.top).WriteValue(rect.right).WriteValue(rect.bottom);
}

bool CAnnoBuf::ReadPoint(tagAnnoPoint& point) {
  const bool x_read = ReadValue(point.x);
  return ReadValue(point.y) && x_read;
}

bool CAnnoBuf::ReadPointF(tagAnnoPointF& point) {
  const bool x_read = ReadValue(point.x);
  return ReadValue(point.y) && x_read;
}

bool CAnnoBuf::ReadRect(tagAnnoRect& rect) {
  bool complete = ReadValue(rect.left);
  complete = ReadValue(rect.top) && complete;
  complete = ReadValue(rect.right) && complete;
  return ReadValue(rect.bottom) && complete;
}

CAnnoBuf& CAnnoBuf::WritePoints(const std::vector<tagAnnoPoint>& points) {
  if (points.size() > UINT32_MAX) return *this;
  const auto count = static_cast<uint32_t>(points.size());
  const uint64_t payload = uint64_t{count} * kPointSize;
  uint8_t* dest = PrepareWrite(kCountSize + payload);
  if (dest == nullptr) return *this;
  std::memcpy(dest, &count, kCountSize);
  if (count > 0) CopyBounded(dest + kCountSize, payload, points.data(), payload);
  CommitWrite(kCountSize + payload);
  return *this;
}

bool CAnnoBuf::ReadPoints(std::vector<tagAnnoPoint>& points) {
  uint32_t count = 0;
  if (!ReadValue(count)) return false;
  if (count == 0) return true;
  // The count comes from outside: only as many points as the bytes left can hold are taken.
  const uint64_t taken = std::min<uint64_t>(count, Remaining() / kPointSize);
  if (taken > 0) {
    const size_t old_size = points.size();
    points.resize(old_size + taken);
    Read(points.data() + old_size, taken * kPointSize);
  }
  return taken == count;
}

CAnnoBuf& CAnnoBuf::WriteWString(const std::wstring& text) {
  if (text.size() > UINT32_MAX) return *this;
  const auto count = static_cast<uint32_t>(text.size());
  const uint64_t total = kCountSize + uint64_t{count} * kWireCharSize;
  uint8_t* dest = PrepareWrite(total);
  if (dest == nullptr) return *this;
  std::memcpy(dest, &count, kCountSize);
  uint8_t* unit_dest = dest + kCountSize;
  for (const wchar_t ch : text) {
    // Characters travel as their low 16 bits: UTF-16 code units held in 32-bit elements.
    const auto unit = static_cast<uint16_t>(ch);
    std::memcpy(unit_dest, &unit, kWireCharSize);
    unit_dest += kWireCharSize;
  }
  CommitWrite(total);
  return *this;
}

bool CAnnoBuf::ReadWString(std::wstring& text) {
  uint32_t count = 0;
  if (!ReadValue(count)) return false;
  if (count == 0) return true;
  if (count > Remaining() / kWireCharSize) return false;  // never trust a count
  std::wstring decoded(count, L'\0');
  const uint8_t* unit_src = block_.Data() + position_;
  for (wchar_t& ch : decoded) {
    uint16_t unit = 0;
    std::memcpy(&unit, unit_src, kWireCharSize);
    ch = static_cast<wchar_t>(unit);
    unit_src += kWireCharSize;
  }
  position_ += uint64_t{count} * kWireCharSize;
  text = std::move(decoded);
  return true;
}

// ---- Sections ---------------------------------------------------------------------------------

size_t CAnnoBuf::BeginSection() {
  const size_t start = position_;
  WriteValue(uint16_t{0}).WriteValue(uint32_t{0});
  return start;
}

void CAnnoBuf::EndHeader(size_t start) {
  if (start > position_) return;
  // Fixed parts are far below 64 KiB; the value is taken as u16 as every peer does.
  const auto header_len = static_cast<uint16_t>(position_ - start);
  PatchAt(start, &header_len, sizeof(header_len));
}

void CAnnoBuf::EndSection(size_t start) {
  if (start > position_) return;
  // Streams end below kMaxStreamEnd, so the distance fits in u32.
  const auto section_len = static_cast<uint32_t>(position_ - start);
  PatchAt(start + sizeof(uint16_t), &section_len, sizeof(section_len));
}

void CAnnoBuf::PatchAt(size_t offset, const void* bytes, uint64_t n) {
  if (offset > length_ || n > length_ - offset) return;
  CopyBounded(block_.Data() + offset, block_.Capacity() - offset, bytes, n);
}

bool CAnnoBuf::ReadSectionHead(uint16_t& header_len, uint32_t& section_len, size_t& start) {
  start = position_;
  if (Remaining() < kSectionHeadSize) {
    SkipToEnd();
    return false;
  }
  ReadValue(header_len);
  ReadValue(section_len);
  if (header_len < kSectionHeadSize || section_len < header_len) return false;
  return section_len <= length_ - start;
}

bool CAnnoBuf::SkipToHeaderEnd(size_t start, uint16_t header_len) {
  return SkipForwardTo(uint64_t{start} + header_len);
}

bool CAnnoBuf::SkipToSectionEnd(size_t start, uint32_t section_len) {
  return SkipForwardTo(uint64_t{start} + section_len);
}

bool CAnnoBuf::SkipForwardTo(uint64_t target) {
  if (target > length_) {
    SkipToEnd();
    return false;
  }
  position_ = std::max(position_, target);
  return true;
}
