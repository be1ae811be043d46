// The kernel's id of the calling thread, asked once per thread and kept.
#include "port/rt/thread_id.h"

#include <sys/syscall.h>
#include <unistd.h>

namespace port::rt {

uint64_t current_thread_id() {
  thread_local const uint64_t id = static_cast<uint64_t>(::syscall(SYS_gettid));
  return id;
}

}  // namespace port::rt
