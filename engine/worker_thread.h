// The process-wide worker-thread record: the one engine worker thread shared by every engine, and
// the export jobs that run on it.
#pragma once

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
