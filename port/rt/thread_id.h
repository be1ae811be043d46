// Thread identity: the kernel's id of the calling thread (the platform's Mach thread id).
#pragma once

#include <cstdint>

namespace port::rt {

uint64_t current_thread_id();

}  // namespace port::rt
