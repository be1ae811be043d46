// CDCToolPan: the whiteboard's hand tool. This is its part the view sets: whether the tool was
// entered by a right press (the picker asks for it), after which releasing the button returns to
// the picker even when the pointer moved.
#pragma once

#include <cstdint>

#include "anno/tools/anno_tool.h"

class CDCToolPan : public CAnnoTool {
 public:
  static constexpr uint32_t kToolType = 43;

  explicit CDCToolPan(const CAnnoAppSettings* settings, uint32_t tool_type = kToolType);

  bool EnteredByRightPress() const { return entered_by_right_press_; }
  void SetEnteredByRightPress(bool entered) { entered_by_right_press_ = entered; }

 private:
  bool entered_by_right_press_ = false;
};
