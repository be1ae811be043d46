// CDCToolRichText: the whiteboard tool that places text boxes. A left press makes a small empty
// text object whose top-left corner is the press point, adds it to the page and hands it to the
// picker, whose rich-text editor takes over; the tool itself never edits text.
#pragma once

#include <cstdint>

#include "anno/tools/anno_tool.h"
#include "render/anno_draw_types.h"

// Results: 0 success, ORed over the owner's commands; 1 without owner, when the owner makes no
// text object or the text has no state (no command is sent then). Main thread only.
class CDCToolRichText final : public CAnnoTool {
 public:
  static constexpr uint32_t kToolType = 5;
  // The size of a new text box.
  static constexpr tagAnnoSize kNewBoxSize{40, 20};

  explicit CDCToolRichText(const CAnnoAppSettings* settings);

  // 12-point Verdana.
  uint32_t InitFormat() override;
  uint32_t HandleMessage(const AnnoToolMessage& message, bool& handled) override;

 private:
  uint32_t PlaceTextBox(int32_t x, int32_t y, bool& handled);
};
