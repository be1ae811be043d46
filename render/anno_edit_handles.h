// The selection decorations: the edit handles of a classic object, the whiteboard selection frame
// and a rotated rectangle outline.
#pragma once

#include <cstdint>
#include <span>

#include "anno/anno_engine.h"
#include "render/anno_device_context.h"

// Handles in drawing order; bit i of a hidden-handle mask hides handle i.
enum AnnoEditHandle : uint32_t {
  kAnnoHandleTopLeft = 0,
  kAnnoHandleTopMiddle = 1,
  kAnnoHandleTopRight = 2,
  kAnnoHandleRightMiddle = 3,
  kAnnoHandleBottomRight = 4,
  kAnnoHandleBottomMiddle = 5,
  kAnnoHandleBottomLeft = 6,
  kAnnoHandleLeftMiddle = 7,
};
inline constexpr uint32_t kAnnoEditHandleCount = 8;
inline constexpr uint32_t kAnnoAllHandlesHidden = 0xFF;

// Colours of the decorations.
inline constexpr uint32_t kAnnoHandleFillRgb = 0xFFFFFF;         // edit-handle fill, alpha 1
inline constexpr uint32_t kAnnoSelectionOutlineArgb = 0xFF0E72ED;  // frame outline, handle border
inline constexpr uint32_t kAnnoSelectionInnerArgb = 0xFFFFFFFF;    // frame inner line, handle fill

// Sizes of the edit handles in user space.
inline constexpr float kAnnoCornerHandleRadius = 5;
inline constexpr float kAnnoMiddleHandleSide = 8.5f;

// The frame of a classic object's selection, drawn with the format's colour and width, and when
// show_handles is set the handles whose mask bit is clear: circles of radius 5 on the corners,
// squares of side 8.5 on the edge middles, each filled white and outlined with the format.
// 1 for a null context or an invisible format (nothing drawn); otherwise the steps ORed.
uint32_t AnnoDrawEditHandles(CAnnoDeviceContext* dc, const tagAnnoRect& rect, bool show_handles,
                             uint32_t hidden_mask, const tagAnnoLineFormat& format);

// The whiteboard selection frame: the rectangle from corners[0].x to corners[1].x and from
// corners[0].y to corners[2].y, drawn as blue bars with a white line inside, with rounded handles
// (squares on the corners, capsules along the edges) unless hidden by the mask. Sizes follow the
// display scale. Drawn in the display frame rotated by angle about centre; the caller's transform
// is restored. 1, drawing nothing, for a null context, fewer than three corners, or a centre,
// angle or corner that is not finite or does not fit integers.
uint32_t AnnoDrawSelectionFrame(CAnnoDeviceContext* dc, const tagAnnoPointF& centre, float angle,
                                std::span<const tagAnnoPointF> corners, uint32_t hidden_mask);

// A rectangle outline with the format's colour, width, cap, join and dash style, spanned like the
// selection frame's and drawn in the display frame rotated by angle about centre; the caller's
// transform is restored. 1, drawing nothing, in the cases of AnnoDrawSelectionFrame and for an
// invisible format.
uint32_t AnnoDrawRectOutline(CAnnoDeviceContext* dc, const tagAnnoPointF& centre, float angle,
                             std::span<const tagAnnoPointF> corners,
                             const tagAnnoLineFormat& format);
