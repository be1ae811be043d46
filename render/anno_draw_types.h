// The value types the drawing interface takes besides points and integer rectangles: float
// rectangles, sizes, ellipses, circles, line caps and joins, and dash descriptions.
#pragma once

#include <cstdint>

#include "anno/anno_engine.h"

struct tagAnnoRectF {  // left, top, right, bottom
  float left;
  float top;
  float right;
  float bottom;
};
static_assert(sizeof(tagAnnoRectF) == 16);

struct tagAnnoSize {
  int32_t width;
  int32_t height;
};
static_assert(sizeof(tagAnnoSize) == 8);

// Packed sizes (width in the low, height in the high 32 bits): see AnnoPackSize in
// render/anno_bitmap.h.

struct tagAnnoEllipse {
  float center_x;
  float center_y;
  float radius_x;
  float radius_y;
};
static_assert(sizeof(tagAnnoEllipse) == 16);

struct tagAnnoCircle {
  float center_x;
  float center_y;
  float radius;
};
static_assert(sizeof(tagAnnoCircle) == 12);

// Line cap and join codes of stroke styles (the platform's own codes).
enum AnnoLineCap : uint32_t { kAnnoCapButt = 0, kAnnoCapRound = 1, kAnnoCapSquare = 2 };
enum AnnoLineJoin : uint32_t { kAnnoJoinMiter = 0, kAnnoJoinRound = 1, kAnnoJoinBevel = 2 };

// Dash styles of stroke styles and line formats; any other value draws solid.
enum AnnoDashStyle : uint32_t {
  kAnnoDashSolid = 0,
  kAnnoDashDash = 1,
  kAnnoDashDot = 2,
  kAnnoDashDashDot = 3,
  kAnnoDashDashDotDot = 4,
};

// What a stroke style is made from: only the dash style is read; the custom lengths are carried
// for the callers that fill them and are not used by any stroke style.
struct tagAnnoDashDesc {
  uint32_t dash_style;  // AnnoDashStyle
  const float* custom_lengths;
  uint32_t custom_count;
};
