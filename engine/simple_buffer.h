// The whiteboard side's pooled byte buffer and the memory block under it: n usable bytes, aligned
// if asked, fenced by guard bytes that show writes past either end, with an atomic reference count.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "engine/bounded_copy.h"

namespace Whiteboard {

class CRecycler;

// No buffer is larger than the largest copy into it may be; this also keeps every length in 32 bits.
inline constexpr uint64_t kMaxSimpleBufferSize = kMaxBoundedCopy;
// The largest alignment a block may ask for (one page); larger ones only waste memory.
inline constexpr uint64_t kMaxBufferAlignment = 4096;
// Alignments below this mean "no alignment".
inline constexpr uint64_t kMinBufferAlignment = 2;
// Guards are never shorter than this.
inline constexpr uint64_t kMinGuardSize = 8;
inline constexpr uint8_t kGuardBefore = 0x4A;
inline constexpr uint8_t kGuardAfter = 0x4B;

// True for "no alignment" (below kMinBufferAlignment) and for powers of two up to
// kMaxBufferAlignment.
constexpr bool IsValidBufferAlignment(uint64_t alignment) {
  if (alignment < kMinBufferAlignment) return true;
  return alignment <= kMaxBufferAlignment && (alignment & (alignment - 1)) == 0;
}

// Results of CAlignedMem::Fits.
inline constexpr int32_t kFitSmaller = -1;  // the block is too small, or n cannot be laid out
inline constexpr int32_t kFitExact = 0;
inline constexpr int32_t kFitLarger = 1;

// A block laid out as [padding][guard of 0x4A][n data bytes][guard of 0x4B][slack]. The data
// starts on a multiple of the alignment when the alignment is 2 or more; the guard length is the
// alignment when that is 8 or more, else 8. Where the raw bytes come from is up to a subclass.
class CAlignedMem {
 public:
  explicit CAlignedMem(uint64_t alignment = 0) : alignment_(alignment) {}
  // Subclasses free the block in their own destructor: RawFree cannot be reached from here.
  virtual ~CAlignedMem() = default;

  CAlignedMem(const CAlignedMem&) = delete;
  CAlignedMem& operator=(const CAlignedMem&) = delete;

  // Gives the raw block back; every field but the alignment becomes 0.
  void Free();
  // Lays out n bytes in a new block. False, logged, with the old block and its layout kept, when
  // n cannot be laid out (overflow, or an alignment that is not a power of two up to
  // kMaxBufferAlignment) or the allocator refuses.
  bool Allocate(uint64_t n);
  // Lays out n bytes in the current block when it is large enough (guards rewritten, the bytes
  // between them left as they were), otherwise as Allocate.
  bool Reuse(uint64_t n);
  // How the raw block compares with what n bytes need: kFitExact, kFitLarger with *difference
  // the excess, or kFitSmaller with *difference the shortfall (0 when n cannot be laid out).
  int32_t Fits(uint64_t n, uint64_t* difference) const;
  // True when both guards still hold their fill (and when there is no block).
  bool GuardsIntact() const;

  uint8_t* Data() { return data_; }
  const uint8_t* Data() const { return data_; }
  uint64_t Size() const { return size_; }
  uint64_t Allocated() const { return allocated_; }
  uint64_t Alignment() const { return alignment_; }
  uint64_t GuardSize() const;
  const uint8_t* RawBlock() const { return static_cast<const uint8_t*>(raw_); }

 protected:
  // A block of at least bytes bytes, or null; *allocated := the bytes actually obtained (0 on
  // failure). The alignment is a hint: the layout aligns the data itself.
  virtual void* RawAlloc(uint64_t bytes, uint64_t* allocated, uint64_t alignment) = 0;
  virtual void RawFree(void* block) = 0;

 private:
  void LayOut(uint64_t n);

  uint8_t* data_ = nullptr;   // inside raw_, past the padding and the first guard
  uint64_t size_ = 0;         // usable bytes
  uint64_t allocated_ = 0;    // bytes RawAlloc obtained
  uint64_t alignment_ = 0;
  void* raw_ = nullptr;       // owned, from RawAlloc
};

// An aligned block from the system allocator.
class CHeapMem : public CAlignedMem {
 public:
  explicit CHeapMem(uint64_t alignment = 0) : CAlignedMem(alignment) {}
  ~CHeapMem() override { Free(); }

 protected:
  void* RawAlloc(uint64_t bytes, uint64_t* allocated, uint64_t alignment) override;
  void RawFree(void* block) override;
};

// A byte buffer handed out by a pool with one reference. References are shared with AddRef and
// given back with Release; when the last one goes the buffer returns to its pool's free list, or
// is deleted if the pool is gone. Only pools make and delete buffers.
class CSimpleBuffer : private CHeapMem {
 public:
  uint8_t* Data() { return CHeapMem::Data(); }
  const uint8_t* Data() const { return CHeapMem::Data(); }
  // The usable bytes: what was asked of the pool.
  uint64_t Capacity() const { return CHeapMem::Size(); }
  // The bytes in use, 0 when handed out; the owner sets it.
  uint32_t Length() const { return length_; }
  // False, logged and unchanged when length exceeds the capacity.
  bool SetLength(uint64_t length);

  using CHeapMem::Alignment;
  using CHeapMem::Allocated;
  using CHeapMem::Fits;
  using CHeapMem::GuardsIntact;
  using CHeapMem::GuardSize;

  // Adds a reference. False, logged, when the buffer is not out (no reference is left to share)
  // or the count is at its ceiling.
  bool AddRef();
  // Drops one reference; the last one sends the buffer home. False, logged, with nothing
  // changed, when no reference is left (a second release of the same reference). After the
  // last release the caller must not touch the buffer again.
  bool Release();
  int32_t RefCount() const { return ref_count_.load(std::memory_order_acquire); }

 protected:
  explicit CSimpleBuffer(uint64_t alignment) : CHeapMem(alignment) {}
  ~CSimpleBuffer() override = default;

  // For buffers that draw their blocks from elsewhere.
  using CHeapMem::RawAlloc;
  using CHeapMem::RawFree;

 private:
  friend class CRecycler;
  friend class CSimpleBufferPoolBase;

  enum class Drop { kStillShared, kLast, kRefused };

  // Called by the pool: count 1, length 0, and the buffer keeps its pool's state alive.
  void HandOut(std::shared_ptr<CRecycler> home);
  Drop DropReference();

  std::atomic<int32_t> ref_count_{0};
  CSimpleBuffer* next_free_ = nullptr;   // free-list link, guarded by the recycler's mutex
  std::shared_ptr<CRecycler> home_;      // set only while the buffer is out
  uint32_t length_ = 0;
};

}  // namespace Whiteboard
