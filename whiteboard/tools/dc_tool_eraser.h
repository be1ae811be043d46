// The whiteboard eraser: while the left button is down, the press removes the topmost object
// under a small box around the pointer and every move removes all objects the step from the
// previous position crosses. The document finds and removes them; the tool only asks. A short
// trail of the latest positions follows the pointer on the owner's feedback layer.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>

#include "anno/tools/anno_tool.h"
#include "engine/anno_app_settings.h"
#include "engine/anno_geometry_types.h"

class CDCObj;

// A step from one pointer position to the next, as the document's segment hit tests take it.
struct DCEraserSegment {
  tagAnnoPoint from{};
  tagAnnoPoint to{};

  friend bool operator==(const DCEraserSegment&, const DCEraserSegment&) = default;
};

// Results: 0 success, 1 without owner (nothing is removed) or feedback layer (the erasing still
// runs); the results of a step's parts are ORed. Main thread only.
class CDCToolEraser final : public CAnnoTool {
 public:
  static constexpr uint32_t kToolType = 7;
  static constexpr uint64_t kCursor = 104;
  // The trail keeps this many of the latest pointer positions.
  static constexpr size_t kTrailLength = 3;

  explicit CDCToolEraser(const CAnnoAppSettings* settings);

  // The eraser cursor; the next cursor post goes out even when it repeats the last one.
  uint32_t UpdateCursor() override;
  // A solid pale yellow line, 6 wide scaled by the tool's scale.
  uint32_t InitFormat() override;
  // The feedback layer is always cleared when a stroke ends.
  uint32_t InitFlags() override;
  // Drops the trail, asks the owner to release the pointer and cancel, and leaves drawing.
  uint32_t Reset() override;
  uint32_t HandleMessage(const AnnoToolMessage& message, bool& handled) override;
  // Strokes the trail as a smoothed line; 1 without device context, with a width that counts as
  // zero or with an empty trail.
  uint32_t Draw(CAnnoLayerDrawSession& session) override;
  // A host format keeps its width in host units: the whiteboard stores widths unscaled.
  uint32_t OnFormatChanged(const tagAnnoRect& size, const tagAnnoToolFormat& format) override;
  // The format width divided by the tool's scale (rounded), unless that scale counts as 0 or 1.
  uint32_t UnscaleWidth();

  // The segment tested for a step from previous to current (a press passes the same point
  // twice): a step of at most 7 along both axes has its ends pushed 4 apart along each, kept
  // within the integer range; a longer one is used as it is.
  static DCEraserSegment StepSegment(const tagAnnoPoint& previous, const tagAnnoPoint& current);

  const std::deque<tagAnnoPoint>& Trail() const { return trail_; }
  // The trail's bounding box grown by the line width, as last computed.
  const tagAnnoRectF& TrailRect() const { return trail_rect_; }
  tagAnnoPoint PreviousPoint() const { return previous_point_; }

 private:
  uint32_t OnPress(int32_t x, int32_t y, bool& handled);
  uint32_t OnMove(int32_t x, int32_t y, bool& handled);
  uint32_t OnRelease(bool& handled);
  // Clears the old trail's area of the feedback layer and draws the trail there.
  uint32_t RedrawTrail();
  // Asks the owner which objects the segment crosses (hit_test 7: the topmost, 8: all) and for
  // the removal of whatever it named.
  uint32_t EraseAlong(const DCEraserSegment& segment, uint32_t hit_test);
  // 1 with an empty trail (the rectangle stays).
  uint32_t UpdateTrailRect();

  tagAnnoPoint previous_point_{};
  std::deque<tagAnnoPoint> trail_;
  tagAnnoRectF trail_rect_{};
};
