// Engine creation and destruction.
#include "engine/anno_engine_impl.h"

#include <exception>
#include <memory>
#include <new>

#include "engine/anno_log.h"
#include "engine/live_engine_set.h"
#include "engine/worker_thread.h"
#include "port/tkb/util.h"

namespace {

// The utility framework's set-up for the engine: module 21, log folder "log", 40 MiB files,
// logger "ANNO".
constexpr int kUtilModule = 21;
constexpr int kMaxLogBytes = 41943040;
constexpr int kMaxLogFiles = 99;
constexpr int kLoggerLevelMask = 31;
constexpr int kLoggerMinLevel = 3;

void StartEngineLogging() {
  util_init(kUtilModule, 0, 0, "log", kMaxLogBytes, kMaxLogFiles);
  register_logger(kUtilModule, kAnnoLoggerName, kLoggerLevelMask, 0, kLoggerMinLevel);
}

}  // namespace

uint32_t CAnnoEngineImpl::Create(AnnoEngine** out) {
  if (out == nullptr) return 1;
  try {
    std::unique_ptr<CAnnoEngineImpl> engine(new CAnnoEngineImpl);
    StartEngineLogging();
    EnsureEngineWorker();  // a failed spawn is retried by the next engine
    InitLiveEngineSet();
    engine->SetLiveGeneration(RegisterLiveEngine(engine->LiveKey()));
    *out = engine.release();
    return 0;
  } catch (const std::exception& error) {
    ANNO_LOG_ERROR("[AnnoEngineCreate] failed: %s", error.what());
  } catch (...) {
    ANNO_LOG_ERROR("[AnnoEngineCreate] failed with an unknown error");
  }
  return 1;
}

uint32_t CAnnoEngineImpl::GetAnnoBaseImpl(AnnoBase** out) {
  if (out == nullptr) return 1;
  AddRef();
  *out = this;
  return 0;
}

uint32_t CAnnoEngineImpl::ReleaseEngine() {
  if (static_cast<int32_t>(RefCount()) > 0) return 1;
  delete this;
  return 0;
}

CAnnoEngineImpl::~CAnnoEngineImpl() {
  InitWorkerThreadGlobals();
  InitLiveEngineSet();
  UnregisterLiveEngine(LiveKey());
  try {
    DestroyApplications();
  } catch (...) {
    // An application that cannot be torn down leaves the engine in no state to go on.
    ANNO_LOG_ERROR("[CAnnoEngineImpl::~CAnnoEngineImpl] an application failed to stop");
    std::terminate();
  }
}
