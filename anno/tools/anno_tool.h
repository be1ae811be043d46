// CAnnoTool: what an application asks of a drawing or editing tool. Tools receive their input
// from the local view; the application only ends, switches and resets them.
#pragma once

#include <cstdint>

class CAnnoTool {
 public:
  virtual ~CAnnoTool() = default;

  // Commits whatever the tool is editing (an open text box, a selected shape). 0 on success.
  virtual uint32_t EndEditing() = 0;
  // The tool became (stopped being) the view's current tool.
  virtual uint32_t Activate() = 0;
  virtual uint32_t Deactivate() = 0;
  // Back to the idle state: the drawing in progress is dropped.
  virtual uint32_t Reset() = 0;
  // Forgets the object and the text it was editing (both fields end up empty).
  virtual void ClearEditingFields() = 0;

  // The tool-type code it was built for (several codes may share one class).
  virtual uint32_t ToolType() const = 0;
  // The variant the tool currently draws, 1 to 3 for tools that have variants; the host sees it
  // mapped through the application's sub-type table.
  virtual uint32_t SubMode() const = 0;

 protected:
  CAnnoTool() = default;
  CAnnoTool(const CAnnoTool&) = default;
  CAnnoTool& operator=(const CAnnoTool&) = default;
};
