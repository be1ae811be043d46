// The whiteboard bundle's class "WBBridge" as the canvas needs it: the container view the
// whiteboard canvas sits in when the host shows the whiteboard inside its own window.
//
// A whiteboard bundle hands out, under the name "WBBridge" (port::sys::Bundle::class_named), the
// address of an AnnoWBBridgeClass that lives as long as its code stays loaded. The record starts
// with a signature so that a class of another shape is told apart before anything else is read,
// and carries its own size so that records of older bundles are read only as far as they go.
#pragma once

#include <cstdint>
#include <memory>

#include "port/ui/view.h"

// "WBBRIDGE" read as a little-endian 64-bit word.
inline constexpr uint64_t kAnnoWBBridgeSignature = 0x4547444952425742ull;

struct AnnoWBBridgeClass {
  uint64_t signature;  // kAnnoWBBridgeSignature
  uint32_t size;       // sizeof(AnnoWBBridgeClass) of the bundle's build
  // createContainerView: a new container view for one canvas; null when it has none.
  std::shared_ptr<port::ui::View> (*create_container_view)();
  // destroyContainerView: the container is no longer used by the canvas.
  void (*destroy_container_view)(const std::shared_ptr<port::ui::View>& container);
};

// Loads the whiteboard bundle (LoadWhiteboardBundle) and answers its bridge; null (logged) when
// there is no bundle, it has no "WBBridge" class, or the class is no AnnoWBBridgeClass with both
// calls.
const AnnoWBBridgeClass* WhiteboardBridgeClass();

// Tests: answer `bridge` instead (null: look in the bundle again).
void SetWhiteboardBridgeForTesting(const AnnoWBBridgeClass* bridge);
