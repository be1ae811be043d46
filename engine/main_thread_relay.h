// Finishes work on the main thread. Host calls that arrive on the engine worker (hide, show) touch
// windows, views and documents that belong to the main thread; the relay queues that work on the
// main queue, and work still queued when its owner dies never runs.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

class CAnnoMainThreadRelay {
 public:
  CAnnoMainThreadRelay();
  // Waits for work of this relay that is running on the main thread; queued work is dropped.
  ~CAnnoMainThreadRelay();
  CAnnoMainThreadRelay(const CAnnoMainThreadRelay&) = delete;
  CAnnoMainThreadRelay& operator=(const CAnnoMainThreadRelay&) = delete;

  // On the main thread, or when no main thread is attached: runs work and returns its result.
  // Elsewhere: queues it on the main queue and returns 0.
  uint32_t Run(std::function<uint32_t()> work);
  // Like Run, for requests where only the newest counts (a relay has one such slot): while
  // work queued this way still waits, new work replaces it and nothing more is queued, so
  // requests made faster than the main thread runs them never pile up. On the main thread the
  // work runs at once and the older work waiting is dropped.
  uint32_t RunNewest(std::function<uint32_t()> work);

 private:
  struct State {
    std::mutex mutex;
    bool alive = true;
    // The newest work of RunNewest waiting for its one queued task; empty when none waits.
    // Guarded by its own lock so that asking never waits for work running on the main thread.
    std::mutex newest_mutex;
    std::function<uint32_t()> newest;
  };
  std::shared_ptr<State> state_;
};
