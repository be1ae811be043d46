// IsUniqueCriterion and HasMetalDevice over the platform facts, with their process-wide caches.
// The caches are filled on first use; two first calls at once only compute the same value twice.
#include "platform/mac/anno_platform_facts.h"

#include <atomic>

#include "engine/anno_log.h"
#include "port/sys/platform_facts.h"

namespace {

using port::sys::OperatingSystemVersion;

constexpr OperatingSystemVersion kUniqueRangeStart{10, 13, 6};
constexpr OperatingSystemVersion kUniqueRangeEnd{10, 14, 0};

// Negative, so that a count of 0 devices is a real cached answer and is not counted again.
constexpr int kNotCounted = -1;
constexpr int kNotAsked = -1;

std::atomic<int> g_devices_seen_by_criterion{kNotCounted};
std::atomic<int> g_devices_seen_by_metal_check{kNotCounted};
std::atomic<int> g_cached_criterion{kNotAsked};

// Each caller passes its own cache, so a count taken for one rule never fills the other's.
int CountDevicesOnce(std::atomic<int>& cache) {
  int count = cache.load(std::memory_order_acquire);
  if (count == kNotCounted) {
    count = port::sys::metal_device_count();
    cache.store(count, std::memory_order_release);
  }
  return count;
}

bool IsAtLeast(const OperatingSystemVersion& version) {
  return port::sys::is_operating_system_at_least_version(version);
}

}  // namespace

bool IsUniqueCriterion() {
  // The upper bound is tested first; whatever passes both tests lies inside the range.
  if (IsAtLeast(kUniqueRangeEnd)) {
    ANNO_LOG_INFO("IsUniqueCriterion - returns from 1");
    return false;
  }
  if (!IsAtLeast(kUniqueRangeStart)) {
    ANNO_LOG_INFO("IsUniqueCriterion - returns from 2");
    return false;
  }
  const int devices = CountDevicesOnce(g_devices_seen_by_criterion);
  // The count only decides whether this line is logged, not the result.
  if (devices == 0) ANNO_LOG_INFO("IsUniqueCriterion - returns from 3 (%d)", devices);
  return true;
}

bool CachedIsUniqueCriterion() {
  int answer = g_cached_criterion.load(std::memory_order_acquire);
  if (answer == kNotAsked) {
    // Stored as 1 or 0, which keeps -1 free to mean that nobody has asked yet.
    answer = IsUniqueCriterion() ? 1 : 0;
    g_cached_criterion.store(answer, std::memory_order_release);
  }
  return answer == 1;
}

bool HasMetalDevice() {
  if (IsAtLeast(kUniqueRangeEnd)) return true;
  if (!IsAtLeast(kUniqueRangeStart)) return false;
  return CountDevicesOnce(g_devices_seen_by_metal_check) > 0;
}

// Three separate stores, not one step: a call running at the same time may see some caches cleared
// and others still filled.
void ResetPlatformFactsForTesting() {
  g_devices_seen_by_criterion.store(kNotCounted, std::memory_order_release);
  g_devices_seen_by_metal_check.store(kNotCounted, std::memory_order_release);
  g_cached_criterion.store(kNotAsked, std::memory_order_release);
}
