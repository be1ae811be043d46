// The bounded copy: every size and overlap check in one place before a memcpy.
#include "engine/bounded_copy.h"

#include <cstring>

namespace {

bool SizeInRange(uint64_t size) { return size >= 1 && size <= kMaxBoundedCopy; }

// Two ranges of count bytes overlap when their starts lie closer than count; the distance is
// taken without forming an end address, which could wrap.
bool RangesOverlap(uintptr_t a, uintptr_t b, uint64_t count) {
  const uintptr_t distance = a > b ? a - b : b - a;
  return distance < count;
}

}  // namespace

uint32_t CopyBounded(void* dest, uint64_t dest_size, const void* src, uint64_t count) {
  if (dest == nullptr || src == nullptr) return kBoundedCopyRefused;
  if (!SizeInRange(dest_size) || !SizeInRange(count)) return kBoundedCopyRefused;
  if (count > dest_size) return kBoundedCopyRefused;
  if (RangesOverlap(reinterpret_cast<uintptr_t>(dest), reinterpret_cast<uintptr_t>(src), count)) {
    return kBoundedCopyRefused;
  }
  std::memcpy(dest, src, count);
  return kBoundedCopyDone;
}
