// The current application context and the request ids taken from it.
#include "whiteboard/app/dc_app_request_ids.h"

#include "wbsdk/src/util/wb_thread_check.h"

namespace {

CWbAppContext& DefaultContext() {
  static CWbAppContext context;
  return context;
}

CWbAppContext* g_current = nullptr;

}  // namespace

CWbAppContext& CurrentWbAppContext() {
  return g_current != nullptr ? *g_current : DefaultContext();
}

ScopedWbAppContext::ScopedWbAppContext(CWbAppContext& context) : previous_(g_current) {
  g_current = &context;
}

ScopedWbAppContext::~ScopedWbAppContext() { g_current = previous_; }

uint32_t TakeNextRequestId() {
  WB_ASSERT_WHITEBOARD_THREAD();  // the counter is plain data
  return CurrentWbAppContext().TakeRequestId();
}

uint32_t CWbAsyncReqIdGenerator::Take() {
  const uint32_t id = TakeNextRequestId();
  SetReqId(id);
  return id;
}
