// The whiteboard's hand tools: while a button is held each pointer move is reported to the owner
// (the view), which scrolls by it; a release without a move counts as a right click. The full pan
// tool (43) also serves a right press on the picker, after which its first release returns to the
// picker even when the pointer moved; the view-only pan tool (0) never asks for the picker.
#pragma once

#include <cstdint>

#include "anno/tools/anno_tool.h"
#include "engine/anno_geometry_types.h"

// The owner notice that carries a scroll: its value points to two floats {dx, dy} in view units,
// valid only during the call.
inline constexpr uint32_t kDCNotifyPanBy = 8;

// Cursor images of the hand tools.
inline constexpr uint64_t kDCCursorPan = 118;
inline constexpr uint64_t kDCCursorPanning = 119;

// Results: 0 success; the input handler always answers 0 (a missing owner leaves the move
// unreported). Main thread only.
class CDCToolPan : public CAnnoTool {
 public:
  static constexpr uint32_t kToolType = 43;

  explicit CDCToolPan(const CAnnoAppSettings* settings, uint32_t tool_type = kToolType);

  // The pan cursor; the next cursor post goes out even when it repeats the last one.
  uint32_t UpdateCursor() override;
  uint32_t HandleMessage(const AnnoToolMessage& message, bool& handled) override;
  // The format's line width taken back to host units (see DCUnscaleFormatWidth).
  uint32_t OnFormatChanged(const tagAnnoRect& size, const tagAnnoToolFormat& format) override;

  // Set by the view when a right press on the picker switched to this tool; the next release
  // clears it.
  bool EnteredByRightPress() const { return entered_by_right_press_; }
  void SetEnteredByRightPress(bool entered) { entered_by_right_press_ = entered; }

 private:
  uint32_t OnButtonDown(int32_t x, int32_t y, bool& handled);
  uint32_t OnMove(int32_t x, int32_t y, bool& handled);
  uint32_t OnButtonUp(bool& handled);
  void ShowCursor(uint64_t cursor);

  tagAnnoPoint anchor_{0, 0};  // the last pointer position, view coordinates
  bool moved_ = false;
  bool entered_by_right_press_ = false;
  uint64_t idle_cursor_ = 0;
  uint64_t drag_cursor_ = 0;
};

// The look-only participant's hand tool: a click does not ask for the picker.
class CDCToolPanViewOnly final : public CDCToolPan {
 public:
  static constexpr uint32_t kToolType = 0;

  explicit CDCToolPanViewOnly(const CAnnoAppSettings* settings);

  uint32_t OnRightClick(bool& handled) override;
};
