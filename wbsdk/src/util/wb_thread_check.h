// The whiteboard's one thread: the data model, the documents and the SDK clients run on the main
// queue and take no locks, so each client entry checks (in debug builds) that it is there.
#pragma once

#include <cassert>

#include "port/rt/main_queue.h"

namespace wbsdk::util {

// True on the main thread, and on any thread while no main thread is attached (tools, tests
// that drive the SDK directly).
inline bool OnWhiteboardThread() {
  const auto& queue = port::rt::MainQueue::instance();
  return !queue.is_attached() || queue.is_main_thread();
}

}  // namespace wbsdk::util

#define WB_ASSERT_WHITEBOARD_THREAD() assert(::wbsdk::util::OnWhiteboardThread())
