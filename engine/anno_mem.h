// A memory block from the system allocator that the serialisation stream grows: new bytes are
// always zero, old bytes survive growth, and no block exceeds kMaxBoundedCopy bytes.
#pragma once

#include <cstdint>

class CAnnoMem {
 public:
  CAnnoMem() = default;
  virtual ~CAnnoMem();

  CAnnoMem(const CAnnoMem&) = delete;
  CAnnoMem& operator=(const CAnnoMem&) = delete;
  CAnnoMem(CAnnoMem&& other) noexcept;
  CAnnoMem& operator=(CAnnoMem&& other) noexcept;

  // Makes the block at least n bytes long, keeping its contents and zeroing the bytes added.
  // 0 on success (also when it is already large enough); 1, with the block unchanged, when n
  // exceeds kMaxBoundedCopy or the allocation fails.
  uint32_t Reserve(uint64_t n);

  // Replaces the block by a fresh block of exactly n bytes holding a copy of bytes. 0 on success;
  // 1, with the block unchanged, when bytes is null, n is 0 or above kMaxBoundedCopy, or the
  // allocation fails. bytes may point into the current block.
  uint32_t Assign(const void* bytes, uint64_t n);

  uint8_t* Data() { return data_; }
  const uint8_t* Data() const { return data_; }
  uint64_t Capacity() const { return capacity_; }

 private:
  void Free();

  uint8_t* data_ = nullptr;  // owned, from std::malloc; null while capacity_ is 0
  uint64_t capacity_ = 0;
};
