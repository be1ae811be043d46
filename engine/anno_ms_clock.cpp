// The millisecond clock over the process's monotonic clock, and elapsed time across its wrap.
#include "engine/anno_ms_clock.h"

#include "port/rt/clock.h"

namespace {

constexpr uint64_t kMillisPerSecond = 1000;

}  // namespace

uint32_t AnnoMsClockNow() {
  const int64_t monotonic = port::rt::clock().now_ms();
  const uint64_t since_origin = monotonic > 0 ? static_cast<uint64_t>(monotonic) : 0;
  const uint64_t seconds = (since_origin / kMillisPerSecond) & kAnnoMsClockSecondsMask;
  const uint64_t millis = since_origin % kMillisPerSecond;
  return static_cast<uint32_t>(seconds * kMillisPerSecond + millis);
}

uint32_t AnnoMsElapsedBetween(uint32_t stamp, uint32_t now) {
  uint32_t elapsed = now - stamp;
  if (stamp > now) elapsed += kAnnoMsClockWrapMs;
  return elapsed;
}

uint32_t AnnoMsElapsed(uint32_t stamp) { return AnnoMsElapsedBetween(stamp, AnnoMsClockNow()); }
