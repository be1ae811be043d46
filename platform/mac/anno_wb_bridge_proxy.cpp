// The proxy calls: table checks, the getters, and loading / releasing the main proxy.
#include "platform/mac/anno_wb_bridge_proxy.h"

#include <bit>
#include <cstring>

#include "engine/anno_log.h"

bool IsBridgeObject(const AnnoWBBridgeObject* object) {
  if (object == nullptr || object->table == nullptr) return false;
  // The signature alone first: a table of another shape may be no larger than it.
  uint64_t signature = 0;
  std::memcpy(&signature, object->table, sizeof(signature));
  if (signature != kAnnoWBBridgeObjectSignature) return false;
  return object->table->size >= sizeof(AnnoWBBridgeObjectTable) && object->table->call != nullptr;
}

uint64_t AnnoWBBridgeCall(AnnoWBBridgeObject* object, uint32_t op,
                          std::initializer_list<uint64_t> args) {
  if (!IsBridgeObject(object)) return 0;
  return object->table->call(object, op, args.size() == 0 ? nullptr : args.begin(),
                             static_cast<uint32_t>(args.size()));
}

AnnoWBBridgeObject* AnnoWBBridgeGet(AnnoWBBridgeObject* proxy, AnnoWBBridgePart part) {
  uint64_t answer = AnnoWBBridgeCall(proxy, static_cast<uint32_t>(part));
  return reinterpret_cast<AnnoWBBridgeObject*>(static_cast<uintptr_t>(answer));
}

AnnoWBBridgeObject* AnnoWBLoadMainProxy(const AnnoWBBridgeClass** from) {
  if (from != nullptr) *from = nullptr;
  const AnnoWBBridgeClass* bridge = WhiteboardBridgeClass();  // logged when missing
  if (bridge == nullptr) return nullptr;
  if (!HasBridgeProxyCalls(*bridge)) {
    ANNO_LOG_WARNING("[AnnoWBLoadMainProxy] the bridge class has no proxy calls");
    return nullptr;
  }
  AnnoWBBridgeObject* proxy = bridge->load_main_proxy();
  if (proxy == nullptr) {
    ANNO_LOG_WARNING("[AnnoWBLoadMainProxy] the bridge gave no main proxy");
    return nullptr;
  }
  if (from != nullptr) *from = bridge;
  return proxy;
}

void AnnoWBReleaseMainProxy(AnnoWBBridgeObject* proxy, const AnnoWBBridgeClass* to) {
  if (proxy == nullptr) return;
  const AnnoWBBridgeClass* bridge = to != nullptr ? to : WhiteboardBridgeClass();
  if (bridge == nullptr || !HasBridgeProxyCalls(*bridge)) return;
  bridge->release_main_proxy(proxy);
}

uint64_t AnnoWBBridgeRect(const float (&rect)[4]) { return AnnoWBBridgeWord(rect); }

uint64_t AnnoWBBridgeWord(const void* pointer) {
  return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(pointer));
}

uint64_t AnnoWBBridgeFloat(float value) { return std::bit_cast<uint32_t>(value); }
