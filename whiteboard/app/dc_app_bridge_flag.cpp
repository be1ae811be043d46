// The process-wide bridge flag, one for every application and controller of the process.
#include "whiteboard/app/dc_app_bridge_flag.h"

#include <atomic>

namespace {

std::atomic<bool> g_bridge_flag{true};

}  // namespace

bool DCAppBridgeFlag() { return g_bridge_flag.load(); }

void SetDCAppBridgeFlag(bool flag) { g_bridge_flag.store(flag); }
