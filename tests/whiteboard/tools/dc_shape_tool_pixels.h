// Reading back what the tools previewed: the feedback layer's pixels in drawing coordinates.
#pragma once

#include <array>
#include <cstdint>

#include "render/anno_layer.h"

namespace dc_tool_test {

// Alpha of the layer's pixel at the drawing point (x, y); -1 without a bitmap or outside it. The
// layer draws in a flipped frame: drawing row y is bitmap row height - 1 - y.
// The layer's pixel at the drawing point (x, y), bytes B, G, R, A; all zero without a bitmap or
// outside it.
inline std::array<uint8_t, 4> PixelAt(CAnnoLayer& layer, int x, int y) {
  if (layer.Target() == nullptr) return {};
  auto context = layer.Target()->RetainBitmapContext();
  if (!context || x < 0 || y < 0 || x >= context->width() || y >= context->height()) return {};
  return context->pixel_bytes(x, context->height() - 1 - y);
}

inline int AlphaAt(CAnnoLayer& layer, int x, int y) {
  if (layer.Target() == nullptr) return -1;
  auto context = layer.Target()->RetainBitmapContext();
  if (!context || x < 0 || y < 0 || x >= context->width() || y >= context->height()) return -1;
  return context->pixel_bytes(x, context->height() - 1 - y)[3];
}

// Whether anything was drawn within 2 pixels of (x, y): a stroke's centre line may fall between
// pixels.
inline bool PaintedAround(CAnnoLayer& layer, int x, int y) {
  for (int dy = -2; dy <= 2; ++dy) {
    for (int dx = -2; dx <= 2; ++dx) {
      if (AlphaAt(layer, x + dx, y + dy) > 0) return true;
    }
  }
  return false;
}

}  // namespace dc_tool_test
