// Links from applications to the engine, and where an application's teardown runs.
#include "engine/anno_app_links.h"

#include <chrono>
#include <condition_variable>
#include <utility>

#include "engine/anno_log.h"
#include "port/rt/main_queue.h"

namespace {

constexpr uint32_t kFailed = 1;

thread_local int t_sink_call_depth = 0;

class CSinkCallScope {
 public:
  CSinkCallScope() { ++t_sink_call_depth; }
  ~CSinkCallScope() { --t_sink_call_depth; }
  CSinkCallScope(const CSinkCallScope&) = delete;
  CSinkCallScope& operator=(const CSinkCallScope&) = delete;
};

// A teardown may run on the calling thread: neither inside a sink call (the application's own
// code may be on the stack below it) nor on a host thread while the main thread runs the
// application's ticks and frames.
bool MayTearDownHere() {
  if (AnnoInsideSinkCall()) return false;
  const port::rt::MainQueue& queue = port::rt::MainQueue::instance();
  return !queue.is_attached() || queue.is_main_thread();
}

uint32_t TearDown(std::unique_ptr<CAnnoAppBase>& app, bool stop) {
  uint32_t result = 0;
  if (stop) {
    result = app->Stop();
    app->RemoveObserver();
  }
  app.reset();
  return result;
}

}  // namespace

bool AnnoInsideSinkCall() { return t_sink_call_depth > 0; }

uint32_t AnnoCallOnMainThread(const char* operation, const std::function<uint32_t()>& call) {
  port::rt::MainQueue& queue = port::rt::MainQueue::instance();
  if (!queue.is_attached() || queue.is_main_thread()) return call();
  struct tagCall {
    std::mutex mutex;
    std::condition_variable changed;
    bool settled = false;  // the task ran, or went without running
    uint32_t result = kFailed;
  };
  // Settles the call when the task goes, run or not (a queue that drops its tasks).
  struct tagTicket {
    std::shared_ptr<tagCall> state;
    ~tagTicket() {
      if (state == nullptr) return;
      {
        std::lock_guard<std::mutex> lock(state->mutex);
        state->settled = true;
      }
      state->changed.notify_all();
    }
  };
  auto state = std::make_shared<tagCall>();
  auto ticket = std::make_shared<tagTicket>();
  ticket->state = state;
  // call is borrowed: the task runs, or is withdrawn or dropped, before this returns.
  const port::rt::MainQueue::Token token = queue.post([ticket = std::move(ticket), &call] {
    const uint32_t result = call();
    std::lock_guard<std::mutex> lock(ticket->state->mutex);
    ticket->state->result = result;
  });
  std::unique_lock<std::mutex> lock(state->mutex);
  const auto settled = [&] { return state->settled; };
  if (state->changed.wait_for(lock, std::chrono::milliseconds(kAnnoMainThreadWaitMs), settled)) {
    return state->result;
  }
  lock.unlock();
  if (queue.cancel(token)) {
    ANNO_LOG_WARNING("[AnnoBase::%s] the main queue did not run within %d ms; not done",
                     operation, kAnnoMainThreadWaitMs);
    return kFailed;
  }
  lock.lock();
  state->changed.wait(lock, settled);  // under way on the main thread
  return state->result;
}

// ---- The link ----------------------------------------------------------------------------------

template <typename Call>
uint32_t CAnnoObserverLink::Relay(Call&& call) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (target_ == nullptr) return kFailed;
  const CSinkCallScope scope;
  // The engine may be released by the host inside the call: nothing of it is touched afterwards.
  return call(*target_);
}

void CAnnoObserverLink::Cut() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  target_ = nullptr;
}

void CAnnoObserverLink::StopSending() { sending_.store(false); }

uint32_t CAnnoObserverLink::OnAppEvent(uint32_t code, uint64_t data, uint64_t value,
                                       uint64_t extra) {
  return Relay([&](CAnnoAppObserver& target) { return target.OnAppEvent(code, data, value, extra); });
}

uint32_t CAnnoObserverLink::OnSendData(uint32_t dest_user_id, const uint8_t* bytes,
                                       uint32_t length) {
  // A stopped application's queue is dropped: the host asked for nothing more from it.
  if (!sending_.load()) return 0;
  return Relay([&](CAnnoAppObserver& target) {
    return target.OnSendData(dest_user_id, bytes, length);
  });
}

uint32_t CAnnoObserverLink::OnAppRequest(void* record, uint64_t a, uint64_t b) {
  return Relay([&](CAnnoAppObserver& target) { return target.OnAppRequest(record, a, b); });
}

uint32_t CAnnoObserverLink::OnAppCall3(void* pointer, uint64_t a, uint64_t b) {
  return Relay([&](CAnnoAppObserver& target) { return target.OnAppCall3(pointer, a, b); });
}

uint32_t CAnnoObserverLink::OnAppCall4(uint32_t code, uint64_t a, uint64_t b) {
  return Relay([&](CAnnoAppObserver& target) { return target.OnAppCall4(code, a, b); });
}

uint32_t CAnnoObserverLink::OnAppCall5(uint64_t a, uint64_t b) {
  return Relay([&](CAnnoAppObserver& target) { return target.OnAppCall5(a, b); });
}

// ---- The applications --------------------------------------------------------------------------

struct CAnnoAppLinks::tagTeardown {
  std::mutex mutex;
  std::condition_variable done_changed;
  bool done = false;
  uint32_t result = 0;
};

CAnnoAppLinks::~CAnnoAppLinks() {
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto& [app, link] : links_) link->Cut();
  for (const std::weak_ptr<CAnnoObserverLink>& weak : retiring_) {
    if (const std::shared_ptr<CAnnoObserverLink> link = weak.lock()) link->Cut();
  }
}

void CAnnoAppLinks::Attach(CAnnoAppBase& app, CAnnoAppObserver* engine) {
  auto link = std::make_shared<CAnnoObserverLink>(engine);
  app.SetObserver(link.get());
  std::lock_guard<std::mutex> lock(mutex_);
  links_[&app] = std::move(link);
}

std::shared_ptr<CAnnoObserverLink> CAnnoAppLinks::Take(const CAnnoAppBase* app) {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto it = links_.find(app);
  if (it == links_.end()) return nullptr;
  std::shared_ptr<CAnnoObserverLink> link = std::move(it->second);
  links_.erase(it);
  return link;
}

uint32_t CAnnoAppLinks::Stop(std::unique_ptr<CAnnoAppBase> app) {
  if (app == nullptr) return 0;
  std::shared_ptr<CAnnoObserverLink> link = Take(app.get());
  if (MayTearDownHere()) return TearDown(app, true);  // the link outlives the application
  if (link != nullptr) {
    link->StopSending();
    std::lock_guard<std::mutex> lock(mutex_);
    std::erase_if(retiring_, [](const auto& weak) { return weak.expired(); });
    retiring_.push_back(link);
  }
  return RunOnMainThread(std::move(app), std::move(link), true);
}

void CAnnoAppLinks::Dispose(std::unique_ptr<CAnnoAppBase> app) {
  if (app == nullptr) return;
  std::shared_ptr<CAnnoObserverLink> link = Take(app.get());
  if (MayTearDownHere()) {
    app.reset();
    return;
  }
  if (link != nullptr) link->Cut();  // the engine will be gone when the teardown runs
  RunOnMainThread(std::move(app), std::move(link), false);
}

uint32_t CAnnoAppLinks::RunOnMainThread(std::unique_ptr<CAnnoAppBase> app,
                                        std::shared_ptr<CAnnoObserverLink> link, bool stop) {
  port::rt::MainQueue& queue = port::rt::MainQueue::instance();
  // Inside a sink call the application's code is below on this very stack: never wait for it.
  const bool wait = !AnnoInsideSinkCall() && queue.is_attached() && !queue.is_main_thread();
  if (!queue.is_attached()) {
    ANNO_LOG_WARNING("[CAnnoAppLinks::RunOnMainThread] no main thread is attached; the "
                     "application is torn down when the main queue first runs");
  }
  auto teardown = std::make_shared<tagTeardown>();
  // Shared so that the task stays copyable; the link lives until the application is gone.
  auto held = std::make_shared<std::unique_ptr<CAnnoAppBase>>(std::move(app));
  queue.post([held, link, teardown, stop] {
    const uint32_t result = *held != nullptr ? TearDown(*held, stop) : 0;
    {
      std::lock_guard<std::mutex> lock(teardown->mutex);
      teardown->done = true;
      teardown->result = result;
    }
    teardown->done_changed.notify_all();
  });
  if (!wait) return 0;
  std::unique_lock<std::mutex> lock(teardown->mutex);
  if (!teardown->done_changed.wait_for(lock, std::chrono::milliseconds(kTeardownWaitMs),
                                       [&] { return teardown->done; })) {
    ANNO_LOG_WARNING("[CAnnoAppLinks::RunOnMainThread] the main queue did not run within %d ms; "
                     "the application is torn down when it does",
                     kTeardownWaitMs);
    return 0;
  }
  return teardown->result;
}
