// The current SDK context, the SDK logger that goes through it, and the route of protobuf's log
// lines into it.
#include "wbsdk/src/util/wb_sdk_context.h"

#include <cstdarg>

#include "wbsdk/src/util/wb_protobuf_log.h"
#include "wbsdk/src/util/wb_sdk_logger.h"

namespace wbsdk {
namespace {

WBSdkContext& DefaultContext() {
  static WBSdkContext context;
  return context;
}

// Null stands for the default context, so a scope opened when nothing was current restores null,
// not a pointer to the default.
WBSdkContext* g_current = nullptr;

}  // namespace

WBSdkContext::WBSdkContext() { util::RouteProtobufLogThroughSdk(); }

WBSdkContext& CurrentContext() { return g_current != nullptr ? *g_current : DefaultContext(); }

// Only the first call uses start: with 1000 it returns 1000, and a next call with 5000 returns
// 1001. Ids made in the same millisecond therefore still differ.
uint64_t WBSdkContext::NextIdCounter(uint64_t start) {
  if (!id_counter_started_) {
    id_counter_started_ = true;
    id_counter_ = start;
  } else {
    ++id_counter_;
  }
  return id_counter_;
}

// Scopes may nest, even on the same context, but must end in reverse order, since each puts back
// the pointer it found.
ScopedWBSdkContext::ScopedWBSdkContext(WBSdkContext& context) : previous_(g_current) {
  g_current = &context;
}

ScopedWBSdkContext::~ScopedWBSdkContext() { g_current = previous_; }

namespace util {

void SdkLog(int level, const char* format, ...) {
  IWBSdkLogger* logger = CurrentContext().Logger();
  if (logger == nullptr) return;
  std::va_list args;
  va_start(args, format);
  logger->LogV(level, format, args);
  va_end(args);
}

bool SdkLogOn(int level) {
  const IWBSdkLogger* logger = CurrentContext().Logger();
  return logger != nullptr && logger->IsLevelOn(level);
}

}  // namespace util
}  // namespace wbsdk
