// The eraser: while the button is down, every pointer step asks the owner which objects and
// arrows the step touched and asks for their removal as document commands. A short pale trail
// follows the pointer on the owner's feedback layer.
#pragma once

#include <cstdint>
#include <deque>
#include <span>

#include "anno/tools/anno_tool.h"
#include "engine/anno_app_settings.h"
#include "engine/anno_geometry_types.h"
#include "render/anno_draw_types.h"

class CAnnoPathGeometrySink;

// Results: 0 success, 1 without owner (nothing is removed); the results of a step's queries and
// removals are ORed. A missing feedback layer only skips the trail.
class CAnnoToolEraser final : public CAnnoTool {
 public:
  static constexpr uint32_t kToolType = 7;
  // The trail keeps this many of the latest pointer positions.
  static constexpr size_t kTrailLength = 3;
  // A step shorter than this along both axes is widened before it is queried.
  static constexpr int32_t kShortStep = 7;
  // How far a short step's ends are pushed apart along each axis.
  static constexpr int32_t kStepMargin = 4;

  explicit CAnnoToolEraser(const CAnnoAppSettings* settings) : CAnnoTool(kToolType, settings) {}

  uint32_t UpdateCursor() override;
  // A solid pale yellow line 6 wide (host units).
  uint32_t InitFormat() override;
  uint32_t InitFlags() override;
  // Drops the trail and asks the owner to release the pointer and cancel the tool.
  uint32_t Reset() override;
  uint32_t HandleMessage(const AnnoToolMessage& message, bool& handled) override;
  // Strokes the trail with the tool's line format; 1 without device context, with a width that
  // counts as zero or with an empty trail.
  uint32_t Draw(CAnnoLayerDrawSession& session) override;

  // The rectangle queried for a step from previous to current (a press passes the same point
  // twice): the two points as left, top, right, bottom, not normalised; a short step has its ends
  // pushed kStepMargin apart along each axis first, kept within the integer range.
  static tagAnnoRect StepRect(const tagAnnoPoint& previous, const tagAnnoPoint& current);
  // The bounding box of the points grown by width on every side; 1 and bounds unchanged for no
  // points.
  static uint32_t TrailBoundsOf(const std::deque<tagAnnoPoint>& trail, float width,
                                tagAnnoRectF& bounds);
  // Records the trail as one open figure: from the oldest point, each further point adds a
  // quadratic curve whose control point is the point before it and whose end is the midpoint of
  // the two. Nothing for an empty trail.
  static uint32_t RecordTrail(std::span<const tagAnnoPoint> trail, CAnnoPathGeometrySink& sink);

  const std::deque<tagAnnoPoint>& Trail() const { return trail_; }
  // The trail's bounding box grown by the line width; empty before the first press.
  const tagAnnoRectF& TrailBounds() const { return trail_bounds_; }

 private:
  uint32_t OnPress(int32_t x, int32_t y, bool& handled);
  uint32_t OnMove(int32_t x, int32_t y, bool& handled);
  uint32_t OnRelease(bool& handled);
  uint32_t DrawTrail();
  // Queries object_query (7 or 8) and arrow_query (9 or 10) over rect and asks for the removal
  // of whatever was found.
  uint32_t EraseIn(const tagAnnoRect& rect, uint32_t object_query, uint32_t arrow_query);
  // Sends query over rect and, when the answer is a group with members, removal with it.
  uint32_t QueryAndRemove(uint32_t query, const tagAnnoRect& rect, uint32_t removal);
  // 1 with an empty trail (the bounds stay).
  uint32_t UpdateTrailBounds();

  tagAnnoPoint previous_point_{};
  std::deque<tagAnnoPoint> trail_;
  tagAnnoRectF trail_bounds_{};
};
