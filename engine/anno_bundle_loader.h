// The one-time loader of the sibling whiteboard bundle, "whiteboard.bundle" beside the host's main
// bundle or in its private frameworks. The whiteboard side asks it for its class "WBBridge".
#pragma once

#include "port/sys/bundle.h"

inline constexpr char kWhiteboardBundleName[] = "whiteboard.bundle";
inline constexpr char kWhiteboardBridgeClassName[] = "WBBridge";

// Finds and loads the whiteboard bundle unless one is already loaded; only a loaded bundle is
// kept (for the process's life), so after a failure, which is logged, the next call looks again.
// True when a bundle is loaded. Thread-safe.
bool LoadWhiteboardBundle();

// The loaded whiteboard bundle, or null.
port::sys::Bundle* WhiteboardBundle();

// Tests: unload and forget the bundle.
void ResetWhiteboardBundleForTesting();
