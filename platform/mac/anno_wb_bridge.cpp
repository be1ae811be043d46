// Finding the "WBBridge" record in the loaded whiteboard bundle and checking its shape.
#include "platform/mac/anno_wb_bridge.h"

#include <atomic>
#include <cstring>

#include "engine/anno_bundle_loader.h"
#include "engine/anno_log.h"

namespace {

std::atomic<const AnnoWBBridgeClass*> g_bridge_for_testing{nullptr};

// The signature is read on its own first: a class of another shape may be no larger than it.
bool IsBridge(const void* handle) {
  uint64_t signature = 0;
  std::memcpy(&signature, handle, sizeof(signature));
  if (signature != kAnnoWBBridgeSignature) return false;
  const auto* bridge = static_cast<const AnnoWBBridgeClass*>(handle);
  return bridge->size >= kAnnoWBBridgeClassContainerSize &&
         bridge->create_container_view != nullptr && bridge->destroy_container_view != nullptr;
}

}  // namespace

const AnnoWBBridgeClass* WhiteboardBridgeClass() {
  if (const AnnoWBBridgeClass* bridge = g_bridge_for_testing.load()) return bridge;
  if (!LoadWhiteboardBundle()) return nullptr;  // logged by the loader
  port::sys::Bundle* bundle = WhiteboardBundle();
  const void* handle = bundle != nullptr ? bundle->class_named(kWhiteboardBridgeClassName) : nullptr;
  if (handle == nullptr) {
    ANNO_LOG_WARNING("[WhiteboardBridgeClass] the whiteboard bundle has no class %s",
                     kWhiteboardBridgeClassName);
    return nullptr;
  }
  if (!IsBridge(handle)) {
    ANNO_LOG_WARNING("[WhiteboardBridgeClass] the class %s of the whiteboard bundle is no bridge",
                     kWhiteboardBridgeClassName);
    return nullptr;
  }
  return static_cast<const AnnoWBBridgeClass*>(handle);
}

bool HasBridgeProxyCalls(const AnnoWBBridgeClass& bridge) {
  return bridge.size >= sizeof(AnnoWBBridgeClass) && bridge.load_main_proxy != nullptr &&
         bridge.release_main_proxy != nullptr;
}

void SetWhiteboardBridgeForTesting(const AnnoWBBridgeClass* bridge) {
  g_bridge_for_testing.store(bridge);
}
