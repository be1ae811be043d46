// What the local view's source files share and nobody else needs: the view-event numbers it
// reports, the tool types it treats specially, its layer kinds and the colour layers clear to.
#pragma once

#include <cstdint>

#include "anno/doc/anno_float_convert.h"

namespace anno_local_view {

inline constexpr uint32_t kOk = 0;
inline constexpr uint32_t kFailed = 1;

// View events (the record's two words in brackets) and the host events the application makes of
// them.
enum ViewEvent : uint32_t {
  kEventCanvasView = 0,        // (0, canvas view): host 2
  kEventSelectTool = 1,        // (tool type, 0): the application selects that tool
  kEventToolChanged = 2,       // (tool type, 0): host 3
  kEventUndoState = 3,         // (can undo, can redo): host 4
  kEventPageState = 4,         // (page shown, page not empty): host 5
  kEventToolWindow = 6,        // (1, 0) a tool with a window became current, else zero: host 6
  kEventDisplayScale = 7,      // (pointer to the f32 scale, 0): the application adopts it
  kEventDocModified = 8,       // zero: host 8
  kEventCanvasShown = 9,       // zero: host 768
  kEventWindowActivated = 10,  // zero: host 9
  kEventUserDrew = 11,         // (user id, 0): host 12
  kEventPageChanged = 12,      // (pointer to four u32, 0): host 13
  kEventWindowNotice15 = 15,   // zero: host 15
  kEventFileSaver = 17,        // (value, 0): host 18
  kEventWindowNotice18 = 18,   // zero: host 19
  kEventDrawingState = 19,     // (tool type, state): host 20
  kEventCanvasWindow = 20,     // (4 moved, 5 resized, 6 closing; window number): host 7
  kEventUserName = 21,         // (user id, 0): host 11
  kEventWindowTitle = 22,      // (pointer to the title's characters, 0): host 771
  kEventUserErased = 23,       // (user id, 0): host 773
  kEventUserRestored = 24,     // (user id, 0): host 774
  kEventPointerPosition = 36,  // (0, pointer to x and y): not taken by the application
};

// Sub-codes of kEventCanvasWindow.
inline constexpr uint64_t kCanvasWindowMoved = 4;
inline constexpr uint64_t kCanvasWindowResized = 5;
inline constexpr uint64_t kCanvasWindowClosing = 6;

// Tool types the view treats specially.
inline constexpr uint32_t kToolNone = 0;
inline constexpr uint32_t kToolSmoothPen = 1;
inline constexpr uint32_t kToolSpotlight = 3;
inline constexpr uint32_t kToolEraser = 7;
inline constexpr uint32_t kToolPicker = 9;
inline constexpr uint32_t kToolThicknessPens = 30;

// Application modes.
inline constexpr uint32_t kModeOverSharedScreen = 0;
inline constexpr uint32_t kModeSecondAnnotation = 1;
inline constexpr uint32_t kModeWhiteboard = 2;
inline constexpr uint32_t kModeAnyHandle = 3;

// Participant flag bits.
inline constexpr uint32_t kFlagNoGlobalHook = 1u << 2;     // tool switches leave the hook alone
inline constexpr uint32_t kFlagArrowsRedrawAll = 1u << 3;  // arrow events redraw everything

// Layers clear to transparent white; the layer kind is the layer's z-order.
inline constexpr uint32_t kClearColor = 0xFFFFFF;
inline constexpr float kClearAlpha = 0.0f;
inline constexpr uint32_t kLayerKindMain = 2;
inline constexpr uint32_t kLayerKindFade = 3;
inline constexpr uint32_t kLayerKindFeedback = 4;
inline constexpr uint32_t kLayerById = 12;

}  // namespace anno_local_view
