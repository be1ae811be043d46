// Deferred steps with an interval and a start stamp on the millisecond clock, and the timer module
// that runs one of them at most once per tick however often it was requested.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "engine/anno_ref_count.h"
#include "engine/anno_timer.h"

// Reference-counted by hand: holders AddRef when they store one and ReleaseRef when they drop it;
// Destroy, which each derived class defines, runs at zero.
class CAnnoTransaction : public CAnnoRefCount {
 public:
  // Does the step; 0 for success.
  virtual uint32_t Execute() = 0;
  // True when the step may run now.
  virtual bool IsDue() = 0;
  // The same test against now_ms, a reading of the millisecond clock the caller took: a caller
  // asking many transactions reads the clock once. Those that do not look at the clock keep
  // IsDue's answer.
  virtual bool IsDueAt(uint32_t /*now_ms*/) { return IsDue(); }
  virtual ~CAnnoTransaction() = default;

  uint32_t Interval() const { return interval_ms_; }
  uint32_t StartStamp() const { return start_stamp_; }

 protected:
  // Stamped now on the millisecond clock.
  explicit CAnnoTransaction(uint32_t interval_ms);
  CAnnoTransaction(uint32_t interval_ms, uint32_t start_stamp)
      : interval_ms_(interval_ms), start_stamp_(start_stamp) {}

  // The usual due test: at least the interval has passed since the start stamp, across the
  // clock's wrap. An interval of 0 is due at once.
  bool IntervalElapsed() const;
  bool IntervalElapsedAt(uint32_t now_ms) const;

  uint32_t interval_ms_ = 0;
  uint32_t start_stamp_ = 0;
};

// Runs its target at most once per tick of its own timer, however often the run was requested
// since the last tick. A request may come from any thread, also while the target runs: it is kept
// for the next tick.
class CAnnoTransactionMerge final : public CAnnoTimerModule {
 public:
  // target: not owned, outlives the merge. Makes a timer of period_ms and attaches itself to it.
  CAnnoTransactionMerge(CAnnoTransaction* target, uint32_t period_ms);
  // Detaches from the timer and destroys it; waits for a tick of it in progress elsewhere.
  ~CAnnoTransactionMerge() override;

  CAnnoTransactionMerge(const CAnnoTransactionMerge&) = delete;
  CAnnoTransactionMerge& operator=(const CAnnoTransactionMerge&) = delete;

  // Runs the target when a run was requested. Returns 0.
  uint32_t OnTimer() override;
  // Detaches from the timer and destroys it (waiting for a tick in progress elsewhere): no run
  // happens after it returns. The owner calls it before it tears down what the target uses.
  void Stop();
  // Requests one run at the next tick.
  void SetPending();
  bool IsPending() const { return pending_.load(std::memory_order_acquire) != 0; }

 private:
  CAnnoTransaction* target_;  // not owned
  std::atomic<uint32_t> pending_{0};
  std::unique_ptr<CAnnoTimer> timer_;
};
