// Periodic timers on the main queue, the modules their ticks call on the main thread, and the
// registry from timer source to timer that lets a tick reach only a timer that still exists.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace port::rt {
class TimerSource;
}

class CAnnoTimerModule {
 public:
  // Called on every tick of a running timer this module is attached to; the result is ignored.
  virtual uint32_t OnTimer() = 0;
  virtual ~CAnnoTimerModule() = default;
};

class CAnnoTimer {
 public:
  // The module is not owned; it must stay alive while attached. Each returns 0.
  virtual uint32_t SetModule(CAnnoTimerModule* module) = 0;
  virtual uint32_t ClearModule() = 0;
  // A stopped timer keeps ticking but calls nothing; Start lets its ticks through again.
  virtual uint32_t Stop() = 0;
  virtual uint32_t Start() = 0;
  virtual ~CAnnoTimer() = default;
};

// The timer over a main-queue timer source. Once SetModule, ClearModule, Stop or the destructor has
// returned, on whatever thread, no tick of the old state is still running on the main thread: they
// wait for a tick in progress elsewhere to finish (a tick may call them on its own timer). So never
// call them while holding a lock that a tick of any timer takes.
class CAnnoTimerMac final : public CAnnoTimer {
 public:
  // A running timer without module whose first tick comes period_ms from now, then every
  // period_ms. Without a timer source it never ticks (logged).
  explicit CAnnoTimerMac(uint32_t period_ms);
  // Leaves the registry and cancels the source.
  ~CAnnoTimerMac() override;

  CAnnoTimerMac(const CAnnoTimerMac&) = delete;
  CAnnoTimerMac& operator=(const CAnnoTimerMac&) = delete;

  uint32_t SetModule(CAnnoTimerModule* module) override;
  uint32_t ClearModule() override;
  uint32_t Stop() override;
  uint32_t Start() override;

 private:
  friend void AnnoTimerTick(const port::rt::TimerSource* source);

  std::shared_ptr<port::rt::TimerSource> source_;  // none when no source could be made
  // Guarded by the registry's lock.
  CAnnoTimerModule* module_ = nullptr;  // not owned
  bool running_ = false;
};

// A new running timer of period_ms (never null); the caller owns it.
std::unique_ptr<CAnnoTimer> CreateAnnoTimer(uint32_t period_ms);

// The event handler of every timer, on the main thread: the source's timer, if it is still
// registered, running and has a module, calls the module's OnTimer.
void AnnoTimerTick(const port::rt::TimerSource* source);

// Timers registered now (tests).
size_t AnnoTimerRegistrySize();
