// The whiteboard bundle's class "WBBridge" as the canvas needs it: the container view the
// whiteboard canvas sits in when the host shows the whiteboard inside its own window.
//
// A whiteboard bundle hands out, under the name "WBBridge" (port::sys::Bundle::class_named), the
// address of an AnnoWBBridgeClass that lives as long as its code stays loaded. The record starts
// with a signature so that a class of another shape is told apart before anything else is read,
// and carries its own size so that records of older bundles are read only as far as they go.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "port/ui/view.h"

// "WBBRIDGE" read as a little-endian 64-bit word.
inline constexpr uint64_t kAnnoWBBridgeSignature = 0x4547444952425742ull;
// "WBBRIDOB" read as a little-endian 64-bit word.
inline constexpr uint64_t kAnnoWBBridgeObjectSignature = 0x424F444952425742ull;

// An object the bundle hands out: the main proxy and every object the proxy gives. Its numbered
// operations are the bundle's; the canvas only makes the calls and reads the answer word.
struct AnnoWBBridgeObject;
struct AnnoWBBridgeObjectTable {
  uint64_t signature;  // kAnnoWBBridgeObjectSignature
  uint32_t size;       // sizeof(AnnoWBBridgeObjectTable) of the bundle's build
  // Operation `op` with `count` 64-bit argument words (pointers and f32/u8 values widened as the
  // operation needs them); its answer word (object getters: the object's address, 0 for none).
  uint64_t (*call)(AnnoWBBridgeObject* self, uint32_t op, const uint64_t* args, uint32_t count);
};
struct AnnoWBBridgeObject {
  const AnnoWBBridgeObjectTable* table;
};

struct AnnoWBBridgeClass {
  uint64_t signature;  // kAnnoWBBridgeSignature
  uint32_t size;       // sizeof(AnnoWBBridgeClass) of the bundle's build
  // createContainerView: a new container view for one canvas; null when it has none.
  std::shared_ptr<port::ui::View> (*create_container_view)();
  // destroyContainerView: the container is no longer used by the canvas.
  void (*destroy_container_view)(const std::shared_ptr<port::ui::View>& container);
  // Read only when `size` holds them: older bundles have only the container calls.
  // loadMainProxy: the bundle's main proxy, null for none.
  AnnoWBBridgeObject* (*load_main_proxy)();
  // releaseMainProxy: the proxy is no longer used.
  void (*release_main_proxy)(AnnoWBBridgeObject* proxy);
};

// The size of a class record of a bundle built before the proxy calls existed.
inline constexpr uint32_t kAnnoWBBridgeClassContainerSize =
    offsetof(AnnoWBBridgeClass, load_main_proxy);

// Whether `bridge` holds both proxy calls (its size reaches past them and neither is null).
bool HasBridgeProxyCalls(const AnnoWBBridgeClass& bridge);

// Loads the whiteboard bundle (LoadWhiteboardBundle) and answers its bridge; null (logged) when
// there is no bundle, it has no "WBBridge" class, or the class is no AnnoWBBridgeClass with both
// container calls.
const AnnoWBBridgeClass* WhiteboardBridgeClass();

// Tests: answer `bridge` instead (null: look in the bundle again).
void SetWhiteboardBridgeForTesting(const AnnoWBBridgeClass* bridge);
