// CAnnoToolArrow: the remote-pointer arrow tool. Each left click puts the local participant's one
// arrow, labelled with the participant's name, at the clicked point; the owner keeps the arrow and
// the document shows it, moves it and tells the other participants.
#pragma once

#include <cstdint>

#include "anno/doc/anno_obj_arrow.h"
#include "anno/tools/anno_tool.h"
#include "engine/anno_app_settings.h"

// Tool type 4. The tool keeps no state of its own: the arrow lives with the owner across clicks
// and tool changes. Clicks end silently without owner or arrow; HandleMessage answers 0 for every
// message it takes. Main thread only.
class CAnnoToolArrow final : public CAnnoTool {
 public:
  // An arrow 82 units long and 16 high (host units), filled green at alpha 0.5.
  static constexpr int32_t kArrowLength = 82;
  static constexpr int32_t kArrowHeight = 16;
  static constexpr uint32_t kArrowColor = 0x008000;  // 0x00BBGGRR
  static constexpr float kArrowAlpha = 0.5f;

  CAnnoToolArrow(uint32_t tool_type, const CAnnoAppSettings* settings)
      : CAnnoTool(tool_type, settings) {}

  // No cursor of its own.
  uint32_t UpdateCursor() override { return 0; }
  // The size rectangle and the colour fill above; the line and font parts are left alone.
  uint32_t InitFormat() override;
  // A left press places the arrow; a double click is taken and does nothing; a right release is
  // a right click. Moves and releases are not the tool's: the arrow jumps from click to click.
  uint32_t HandleMessage(const AnnoToolMessage& message, bool& handled) override;

  // The object kind the owner is asked for: 6 (drawn into the canvas) in every mode but 0, and in
  // mode 0 when the settings' flags ask for plain arrows; else 7 (a window arrow).
  uint32_t ArrowKind() const;
  // What a click at point hands the arrow: the point, the size rectangle's width and height, the
  // fill colour, the fill alpha × 255 (truncated) and the settings' user name.
  tagAnnoArrowRecord ArrowRecordAt(const tagAnnoPoint& point) const;

 private:
  uint32_t PlaceArrow(const tagAnnoPoint& point);
};
