// The worker-thread record and the one-time spawn of the engine worker.
#include "engine/worker_thread.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <mutex>

#include "engine/anno_log.h"
#include "engine/live_engine_set.h"

namespace {

// The framework's arguments for the engine worker: priority, stack size in KiB, queue limit,
// detached, no name, any processor.
constexpr int kWorkerPriority = 8;
constexpr int kWorkerStackKb = 8192;
constexpr int kWorkerQueueLimit = 1024;
constexpr uint32_t kWorkerAffinityAny = 0xFFFFFFFF;

// Set once inside InitWorkerThreadGlobals, so code must go through that function before using it.
CAnnoWorkerThreadRecord* g_record = nullptr;

std::atomic<size_t> g_queued_bytes{0};
std::atomic<bool> g_full_reported{false};

void ReleaseExportJobs() {
  std::lock_guard<std::recursive_mutex> lock(LiveEngineMutex());
  for (auto& [key, job] : g_record->export_jobs) {
    if (job != nullptr) job->Release();
  }
  g_record->export_jobs.clear();
}

}  // namespace

CAnnoWorkerThreadRecord& InitWorkerThreadGlobals() {
  static std::once_flag once;
  std::call_once(once, [] {
    InitLiveEngineSet();
    g_record = new CAnnoWorkerThreadRecord;  // kept: the worker outlives every engine
    // Exit handlers run in reverse order of registration, so whatever InitLiveEngineSet registers
    // is torn down after this one.
    std::atexit(ReleaseExportJobs);
  });
  return *g_record;
}

tkb::thread_wrapper_t* EnsureEngineWorker() {
  CAnnoWorkerThreadRecord& record = InitWorkerThreadGlobals();
  // The lock makes the test and the spawn one step; otherwise two threads could each start a
  // worker.
  std::lock_guard<std::recursive_mutex> lock(LiveEngineMutex());
  if (record.worker != nullptr) return record.worker;
  record.worker = tkb::thread_mgr_t::instance().spawn(kWorkerPriority, kWorkerStackKb,
                                                      kWorkerQueueLimit, true, nullptr,
                                                      kWorkerAffinityAny);
  // A failed spawn leaves the field null, so the next call tries again.
  if (record.worker == nullptr) {
    ANNO_LOG_ERROR("[EnsureEngineWorker] the worker thread could not be started");
  }
  return record.worker;
}

tkb::thread_wrapper_t* EngineWorker() {
  CAnnoWorkerThreadRecord& record = InitWorkerThreadGlobals();
  std::lock_guard<std::recursive_mutex> lock(LiveEngineMutex());
  return record.worker;
}

bool ReserveWorkerQueueBytes(size_t bytes) {
  size_t queued = g_queued_bytes.load();
  do {
    // Comparing with the room left avoids overflow in queued + bytes, and min keeps the
    // subtraction from wrapping. With 67,108,000 of 67,108,864 bytes queued, 864 remain and a
    // 1,500-byte packet is refused. A failed exchange reloads queued, so the bound is tested
    // afresh.
    if (bytes > kMaxWorkerQueuedBytes - std::min(queued, kMaxWorkerQueuedBytes)) {
      if (!g_full_reported.exchange(true)) {
        ANNO_LOG_WARNING("[ReserveWorkerQueueBytes] the worker's queue is full (%zu bytes wait): "
                         "refused %zu bytes, and further refusals until it has room again",
                         queued, bytes);
      }
      return false;
    }
  } while (!g_queued_bytes.compare_exchange_weak(queued, queued + bytes));
  // A success re-arms the warning for the next time the queue fills.
  g_full_reported.store(false);
  return true;
}

// Must be given exactly the amount reserved, since a larger one would wrap the unsigned total.
void ReturnWorkerQueueBytes(size_t bytes) { g_queued_bytes.fetch_sub(bytes); }

size_t WorkerQueuedBytes() { return g_queued_bytes.load(); }
