// The input records a view hands its current tool: the Windows-style message record for mouse,
// key and cancel input, and the pointer event record for touch and remote tool input.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>

#include "anno/tools/anno_pointer_event.h"

// Message ids of AnnoToolMessage.
inline constexpr uint32_t kAnnoMsgSetCursor = 0x20;  // the views send it after every move
inline constexpr uint32_t kAnnoMsgKeyDown = 0x100;
inline constexpr uint32_t kAnnoMsgKeyUp = 0x101;
inline constexpr uint32_t kAnnoMsgChar = 0x102;
inline constexpr uint32_t kAnnoMsgMouseMove = 0x200;
inline constexpr uint32_t kAnnoMsgLButtonDown = 0x201;
inline constexpr uint32_t kAnnoMsgLButtonUp = 0x202;
inline constexpr uint32_t kAnnoMsgLButtonDoubleClick = 0x203;
inline constexpr uint32_t kAnnoMsgRButtonDown = 0x204;
inline constexpr uint32_t kAnnoMsgRButtonUp = 0x205;
inline constexpr uint32_t kAnnoMsgRButtonDoubleClick = 0x206;
inline constexpr uint32_t kAnnoMsgCancelDrawing = 0x500;
// Pointer events outside the canvas, reported by the window layer.
inline constexpr uint32_t kAnnoMsgGlobalOther = 0x5F5;
inline constexpr uint32_t kAnnoMsgGlobalLButtonDown = 0x5F6;
inline constexpr uint32_t kAnnoMsgGlobalLButtonUp = 0x5F7;
inline constexpr uint32_t kAnnoMsgGlobalMove = 0x5F8;
inline constexpr uint32_t kAnnoMsgGlobalRButtonDown = 0x5F9;
inline constexpr uint32_t kAnnoMsgGlobalRButtonUp = 0x5FA;

// Key codes carried in wParam of key messages.
inline constexpr uint64_t kAnnoVirtualKeyBackspace = 8;
inline constexpr uint64_t kAnnoVirtualKeyShift = 16;
inline constexpr uint64_t kAnnoVirtualKeyControl = 17;
inline constexpr uint64_t kAnnoVirtualKeyDelete = 46;

struct AnnoToolMessage {
  uint32_t message = 0;
  uint64_t wParam = 0;  // the key code of key messages, else 0
  uint64_t lParam = 0;  // pointer messages: x in bits 0 to 15, y in bits 16 to 31
};

// A coordinate as the signed 16-bit field of a packed point: one beyond the field's range is held
// at its end, never wrapped onto the other side of the canvas.
constexpr uint16_t AnnoPackedCoordinate(int32_t value) {
  const int32_t held = std::clamp<int32_t>(value, std::numeric_limits<int16_t>::min(),
                                           std::numeric_limits<int16_t>::max());
  return static_cast<uint16_t>(static_cast<int16_t>(held));
}
// The point of a pointer message, x in bits 0 to 15 and y in bits 16 to 31, each held within the
// signed 16-bit range; every path that packs a point goes through here.
constexpr uint64_t AnnoPackMessagePoint(int32_t x, int32_t y) {
  return static_cast<uint64_t>(AnnoPackedCoordinate(x)) |
         (static_cast<uint64_t>(AnnoPackedCoordinate(y)) << 16);
}
// x: the low 16 bits, sign-extended.
constexpr int32_t AnnoMessagePointX(uint64_t lparam) {
  return static_cast<int16_t>(static_cast<uint16_t>(lparam & 0xFFFF));
}
// y: the low 32 bits shifted right arithmetically by 16.
constexpr int32_t AnnoMessagePointY(uint64_t lparam) {
  return static_cast<int32_t>(static_cast<uint32_t>(lparam)) >> 16;
}

