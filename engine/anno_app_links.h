// The engine's hold on its annotation applications: each reports to the engine through a link the
// engine can cut, and an application is stopped and destroyed only where that cannot overlap code
// of its own: never inside one of the host's sink calls (the host may stop or release from there
// while a timer tick of the application is still on the stack), and never on a thread other than
// the main one while the main queue runs (its ticks, frames and events draw what the teardown
// frees). In both cases the teardown is posted to the main queue.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/anno_app_base.h"
#include "engine/anno_app_observer.h"

// True while the calling thread is inside a call of the host's sink made through a link.
bool AnnoInsideSinkCall();

// How long a host thread waits for the main thread to run work it handed over.
inline constexpr int kAnnoMainThreadWaitMs = 2000;

// Runs call on the main thread and returns its result. On the main thread, or while no main
// thread is attached, it runs at once. From another thread it is posted to the main queue and
// waited for; a call the main queue has not begun within kAnnoMainThreadWaitMs is withdrawn
// (logged, 1), one that has begun is waited for to its end. call must not throw.
uint32_t AnnoCallOnMainThread(const char* operation, const std::function<uint32_t()>& call);

// Relays an application's notifications to the engine until it is cut. A relay in progress holds
// the link's lock, so Cut waits for a relay running on another thread (and a relay that releases
// the engine from the same thread cuts it safely). StopSending takes no lock: a host thread
// stopping the application never waits for a sink call in progress on the main thread.
class CAnnoObserverLink final : public CAnnoAppObserver {
 public:
  explicit CAnnoObserverLink(CAnnoAppObserver* target) : target_(target) {}
  CAnnoObserverLink(const CAnnoObserverLink&) = delete;
  CAnnoObserverLink& operator=(const CAnnoObserverLink&) = delete;

  // Nothing reaches the engine any more: every relay answers 1.
  void Cut();
  // The host stopped the application: the PDUs it still has queued are dropped (answered 0),
  // from the next one the application hands over.
  void StopSending();

  uint32_t OnAppEvent(uint32_t code, uint64_t data, uint64_t value, uint64_t extra) override;
  uint32_t OnSendData(uint32_t dest_user_id, const uint8_t* bytes, uint32_t length) override;
  uint32_t OnAppRequest(void* record, uint64_t a, uint64_t b) override;
  uint32_t OnAppCall3(void* pointer, uint64_t a, uint64_t b) override;
  uint32_t OnAppCall4(uint32_t code, uint64_t a, uint64_t b) override;
  uint32_t OnAppCall5(uint64_t a, uint64_t b) override;

 private:
  template <typename Call>
  uint32_t Relay(Call&& call);

  std::recursive_mutex mutex_;
  CAnnoAppObserver* target_;  // none once cut
  std::atomic<bool> sending_{true};
};

class CAnnoAppLinks {
 public:
  // How long a host thread waits for the main thread to run a teardown it posted; after that the
  // call returns and the teardown runs whenever the main queue next runs.
  static constexpr int kTeardownWaitMs = kAnnoMainThreadWaitMs;

  CAnnoAppLinks() = default;
  // Cuts every link: applications still waiting for their teardown report nothing more.
  ~CAnnoAppLinks();
  CAnnoAppLinks(const CAnnoAppLinks&) = delete;
  CAnnoAppLinks& operator=(const CAnnoAppLinks&) = delete;

  // Makes the application report to engine through a new link.
  void Attach(CAnnoAppBase& app, CAnnoAppObserver* engine);
  // Stop, RemoveObserver and deletion. Where that may run now, it does and the result of Stop is
  // returned; otherwise it is posted to the main queue: a host thread waits up to
  // kTeardownWaitMs for it (its result, or 0 when it did not run in time), a sink call returns 0
  // at once. Either way the application sends no more PDUs from here on. 0 for no application.
  uint32_t Stop(std::unique_ptr<CAnnoAppBase> app);
  // The engine goes: the application is deleted (it reports its stop to the engine when that
  // happens now; a posted deletion reports nothing).
  void Dispose(std::unique_ptr<CAnnoAppBase> app);

 private:
  struct tagTeardown;
  std::shared_ptr<CAnnoObserverLink> Take(const CAnnoAppBase* app);
  // Posts the teardown; waits for it when the caller is a host thread.
  uint32_t RunOnMainThread(std::unique_ptr<CAnnoAppBase> app,
                           std::shared_ptr<CAnnoObserverLink> link, bool stop);

  std::mutex mutex_;
  std::map<const CAnnoAppBase*, std::shared_ptr<CAnnoObserverLink>> links_;
  // Links of applications whose teardown was posted and may not have run yet.
  std::vector<std::weak_ptr<CAnnoObserverLink>> retiring_;
};
