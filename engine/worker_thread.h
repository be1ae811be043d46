// The process-wide worker-thread record: the one engine worker thread shared by every engine, and
// the export jobs that run on it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>

#include "port/tkb/thread_mgr.h"

// A job kept in the record while it runs (the PDF export); released at process exit if still here.
class CAnnoWorkerJob {
 public:
  virtual uint32_t Run() = 0;
  virtual void Release() = 0;

 protected:
  virtual ~CAnnoWorkerJob() = default;
};

struct CAnnoWorkerThreadRecord {
  std::map<uint64_t, CAnnoWorkerJob*> export_jobs;  // owned
  tkb::thread_wrapper_t* worker = nullptr;          // not owned: lives until the process ends
};

// Builds the record on first use and registers its clean-up for process exit.
CAnnoWorkerThreadRecord& InitWorkerThreadGlobals();

// Spawns the worker if there is none yet (at most one per process); none when spawning failed.
tkb::thread_wrapper_t* EnsureEngineWorker();

// The worker, or none.
tkb::thread_wrapper_t* EngineWorker();

// What messages waiting for the worker may hold between them, their own size included. Data the
// host hands over from other threads (whiteboard RTP packets, at most a network MTU of about
// 1.5 KB each) waits only while the worker is busy with something long, such as an export; 64 MiB
// holds over 40,000 such packets, minutes of a busy channel, yet keeps a stalled worker from
// growing the process without end.
inline constexpr size_t kMaxWorkerQueuedBytes = size_t{64} * 1024 * 1024;

// Counts bytes against the bound for a message about to be queued; false, counting nothing, when
// they would take the total past it (the first refusal after the queue had room is logged).
bool ReserveWorkerQueueBytes(size_t bytes);
// Gives counted bytes back once their message has run or was dropped.
void ReturnWorkerQueueBytes(size_t bytes);
size_t WorkerQueuedBytes();
