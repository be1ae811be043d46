// Between the main queue's run loops and the timer sources (platform layer only): firing what is
// due, how long a loop may sleep, and waking a loop when a source changes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace port::rt::timer_schedule {

// Fires, on the calling thread, each source due at the process clock's now once, in deadline
// order; deadlines missed in between are folded into that one fire. Inside a timer handler it
// fires nothing (handlers never nest). Returns how many fired.
size_t fire_due();

// Milliseconds on the process clock until the next deadline of a source that can fire (0 when one
// is due), or none. None inside a timer handler, where nothing could be fired.
std::optional<int64_t> ms_until_next();

// Defined by the main queue: makes a waiting run loop look at the timers again.
void wake_main_queue();

}  // namespace port::rt::timer_schedule
