// The guarded block layout (overflow-checked sizes, guards, reuse in place), the heap allocator
// under it and the buffer's reference count, which refuses to drop below zero.
#include "engine/simple_buffer.h"

#include <cinttypes>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <utility>

#include "engine/anno_log.h"
#include "engine/simple_buffer_pool.h"

namespace Whiteboard {

namespace {

constexpr uint64_t kMaxU64 = std::numeric_limits<uint64_t>::max();

struct BlockLayout {
  uint64_t guard = 0;  // bytes of each guard
  uint64_t total = 0;  // bytes the raw block needs
};

bool HasAlignment(uint64_t alignment) { return alignment >= kMinBufferAlignment; }

uint64_t GuardFor(uint64_t alignment) {
  // For the powers of two below 8, 8 is the smallest multiple of the alignment that is at least 8.
  return HasAlignment(alignment) && alignment > kMinGuardSize ? alignment : kMinGuardSize;
}

bool AddWouldOverflow(uint64_t a, uint64_t b) { return a > kMaxU64 - b; }

// The padded data length, the guards and the raw total for n bytes; false when the alignment is
// not allowed or any step would overflow.
bool ComputeLayout(uint64_t n, uint64_t alignment, BlockLayout* layout) {
  if (!IsValidBufferAlignment(alignment)) return false;
  uint64_t padded = n;
  if (HasAlignment(alignment)) {
    // Rounding n up plus one alignment of slack for moving the data onto a boundary.
    const uint64_t mask = alignment - 1;
    if (AddWouldOverflow(n, mask)) return false;
    padded = (n + mask) & ~mask;
    if (AddWouldOverflow(padded, alignment)) return false;
    padded += alignment;
  }
  const uint64_t guard = GuardFor(alignment);
  if (AddWouldOverflow(padded, 2 * guard)) return false;
  layout->guard = guard;
  layout->total = padded + 2 * guard;
  return true;
}

uint8_t* DataStart(void* raw, uint64_t alignment, uint64_t guard) {
  auto address = reinterpret_cast<uintptr_t>(raw);
  if (HasAlignment(alignment)) {
    const auto mask = static_cast<uintptr_t>(alignment - 1);
    address = (address + mask) & ~mask;
  }
  return reinterpret_cast<uint8_t*>(address) + guard;
}

bool IsFilledWith(const uint8_t* bytes, uint64_t n, uint8_t fill) {
  for (uint64_t i = 0; i < n; ++i) {
    if (bytes[i] != fill) return false;
  }
  return true;
}

}  // namespace

// ---- CAlignedMem ------------------------------------------------------------------------------

void CAlignedMem::Free() {
  if (raw_ != nullptr) RawFree(raw_);
  data_ = nullptr;
  size_ = 0;
  allocated_ = 0;
  raw_ = nullptr;
}

bool CAlignedMem::Allocate(uint64_t n) {
  BlockLayout layout;
  if (!ComputeLayout(n, alignment_, &layout)) {
    ANNO_LOG_ERROR("[CAlignedMem::Allocate] cannot lay out %" PRIu64 " bytes with alignment %" PRIu64,
                   n, alignment_);
    return false;
  }
  uint64_t obtained = 0;
  void* raw = RawAlloc(layout.total, &obtained, alignment_);
  if (raw == nullptr || obtained < layout.total) {
    if (raw != nullptr) RawFree(raw);
    ANNO_LOG_ERROR("[CAlignedMem::Allocate] no memory for a block of %" PRIu64 " bytes", layout.total);
    return false;
  }
  // The old block goes only once the new one exists, so a failure leaves the buffer usable.
  Free();
  raw_ = raw;
  allocated_ = obtained;
  LayOut(n);
  return true;
}

bool CAlignedMem::Reuse(uint64_t n) {
  uint64_t difference = 0;
  if (Fits(n, &difference) == kFitSmaller) return Allocate(n);
  LayOut(n);
  return true;
}

int32_t CAlignedMem::Fits(uint64_t n, uint64_t* difference) const {
  BlockLayout layout;
  if (!ComputeLayout(n, alignment_, &layout)) {
    *difference = 0;
    return kFitSmaller;
  }
  if (allocated_ == layout.total) {
    *difference = 0;
    return kFitExact;
  }
  if (allocated_ > layout.total) {
    *difference = allocated_ - layout.total;
    return kFitLarger;
  }
  *difference = layout.total - allocated_;
  return kFitSmaller;
}

uint64_t CAlignedMem::GuardSize() const { return raw_ == nullptr ? 0 : GuardFor(alignment_); }

bool CAlignedMem::GuardsIntact() const {
  if (raw_ == nullptr) return true;
  const uint64_t guard = GuardSize();
  return IsFilledWith(data_ - guard, guard, kGuardBefore) &&
         IsFilledWith(data_ + size_, guard, kGuardAfter);
}

// Only reached for n whose layout fits in allocated_ bytes, so the guards stay inside raw_.
void CAlignedMem::LayOut(uint64_t n) {
  const uint64_t guard = GuardFor(alignment_);
  data_ = DataStart(raw_, alignment_, guard);
  size_ = n;
  std::memset(data_ - guard, kGuardBefore, guard);
  std::memset(data_ + n, kGuardAfter, guard);
}

// ---- CHeapMem ---------------------------------------------------------------------------------

void* CHeapMem::RawAlloc(uint64_t bytes, uint64_t* allocated, uint64_t /*alignment*/) {
  void* block = bytes <= std::numeric_limits<size_t>::max() ? std::malloc(bytes) : nullptr;
  *allocated = block != nullptr ? bytes : 0;
  return block;
}

void CHeapMem::RawFree(void* block) { std::free(block); }

// ---- CSimpleBuffer ----------------------------------------------------------------------------

bool CSimpleBuffer::SetLength(uint64_t length) {
  if (length > Capacity()) {
    ANNO_LOG_ERROR("[CSimpleBuffer::SetLength] length %" PRIu64 " exceeds the capacity %" PRIu64,
                   length, Capacity());
    return false;
  }
  length_ = static_cast<uint32_t>(length);  // capacities stay below kMaxSimpleBufferSize
  return true;
}

bool CSimpleBuffer::AddRef() {
  int32_t count = ref_count_.load(std::memory_order_relaxed);
  do {
    if (count <= 0) {
      ANNO_LOG_ERROR("[CSimpleBuffer::AddRef] refused: the buffer is not out");
      return false;
    }
    if (count == std::numeric_limits<int32_t>::max()) {
      ANNO_LOG_ERROR("[CSimpleBuffer::AddRef] refused: the reference count is at its ceiling");
      return false;
    }
  } while (!ref_count_.compare_exchange_weak(count, count + 1, std::memory_order_relaxed));
  return true;
}

bool CSimpleBuffer::Release() {
  const Drop drop = DropReference();
  if (drop == Drop::kRefused) return false;
  if (drop == Drop::kStillShared) return true;
  // Moved out first: once home has the buffer another thread may hand it out again, or the
  // closed pool deletes it, so nothing of this object may be touched after Recycle.
  std::shared_ptr<CRecycler> home = std::move(home_);
  if (home == nullptr) {
    delete this;  // never handed out by a pool; nowhere else to go
    return true;
  }
  home->Recycle(this);
  return true;
}

void CSimpleBuffer::HandOut(std::shared_ptr<CRecycler> home) {
  home_ = std::move(home);
  length_ = 0;
  ref_count_.store(1, std::memory_order_release);
}

// A compare-and-swap rather than a plain decrement, so that two late releases can never both
// pass a zero check and drive the count below zero.
CSimpleBuffer::Drop CSimpleBuffer::DropReference() {
  int32_t count = ref_count_.load(std::memory_order_relaxed);
  do {
    if (count <= 0) {
      ANNO_LOG_ERROR("[CSimpleBuffer::Release] refused: no reference is left to release");
      return Drop::kRefused;
    }
  } while (!ref_count_.compare_exchange_weak(count, count - 1, std::memory_order_acq_rel,
                                             std::memory_order_relaxed));
  return count == 1 ? Drop::kLast : Drop::kStillShared;
}

}  // namespace Whiteboard
