// The engine's millisecond clock, (seconds & 0xFFFFF) * 1000 + milliseconds, which wraps every
// 1,048,576,000 ms, and elapsed time between two of its stamps across that wrap.
#pragma once

#include <cstdint>

inline constexpr uint32_t kAnnoMsClockSecondsMask = 0xFFFFF;
// 1,048,576,000: the clock runs from 0 to one less than this, then starts again at 0.
inline constexpr uint32_t kAnnoMsClockWrapMs = (kAnnoMsClockSecondsMask + 1) * 1000;

// Now on the millisecond clock, taken from the process's monotonic clock so that a step of the
// wall clock cannot stall or fire the throttles built on it.
uint32_t AnnoMsClockNow();

// now - stamp, plus the wrap when stamp is greater than now (the clock wrapped in between);
// unsigned 32-bit arithmetic throughout.
uint32_t AnnoMsElapsedBetween(uint32_t stamp, uint32_t now);
// The time since stamp, by the clock read now.
uint32_t AnnoMsElapsed(uint32_t stamp);
