// Worker messages: the live check around the work.
#include "engine/anno_message.h"

#include <mutex>

#include "engine/live_engine_set.h"

namespace {
constexpr uint32_t kMessageType = 0;
constexpr uint32_t kMessagePriority = 1;
constexpr uint32_t kNoTimeout = 0xFFFFFFFF;
}  // namespace

CAnnoMessage::CAnnoMessage(const void* owner, uint64_t generation)
    : tkb::msg_it(kMessageType, kMessagePriority, kNoTimeout, false),
      owner_(owner),
      generation_(generation) {
  (void)reserved_;
}

void CAnnoMessage::run() {
  if (owner_ == nullptr) return;
  InitLiveEngineSet();
  std::lock_guard<std::recursive_mutex> lock(LiveEngineMutex());
  if (IsLiveEngine(owner_, generation_)) Execute();
}

void CAnnoMessage::release() {
  OnRelease();
  tkb::msg_it::release();
}
