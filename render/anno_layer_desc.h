// tagAnnoLayerDesc: what a creator asks of a new drawing layer — where it sits, how its bitmap is
// made, where it stacks and what it is cleared to.
#pragma once

#include <cstdint>

#include "render/anno_draw_types.h"

struct tagAnnoLayerDesc {
  // left and top give the position; (right − left) × (bottom − top), each truncated toward zero,
  // the bitmap size in pixels.
  tagAnnoRectF rect;
  uint32_t pixel_format;  // kAnnoPixelFormatBgra or kAnnoPixelFormatRgba (render/anno_bitmap.h)
  uint32_t z_order;       // lower draws first
  uint32_t clear_color;   // RGB, red in the low byte (0x00BBGGRR)
  float clear_alpha;      // 0 to 1
  uint8_t hidden;
  uint8_t scalable;  // a change of the compositor's scale resizes the bitmap
};
