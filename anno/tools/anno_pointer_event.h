// The touch pointer record: what the canvas window makes of a finger on the canvas, and what the
// local view and the tools read. Kept apart from the tool messages so that the window layer can
// build it without the tools' other names.
#pragma once

#include <cstdint>

// Codes of AnnoPointerEvent.
inline constexpr uint32_t kAnnoPointerUpdate = 581;
inline constexpr uint32_t kAnnoPointerDown = 582;
inline constexpr uint32_t kAnnoPointerUp = 583;
inline constexpr uint32_t kAnnoPointerDownAgain = 589;
// The active pointer id of a tool that follows no pointer.
inline constexpr uint32_t kAnnoNoPointer = 0xFFFFFFFF;

struct AnnoPointerEvent {
  uint32_t code = 0;
  uint32_t pointer_id = 0;
  int32_t x = 0;  // view coordinates
  int32_t y = 0;
};
