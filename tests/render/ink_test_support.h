// Where ink landed in a bitmap context, for the text drawing tests: the count and the bounding box
// (memory columns and rows, row 0 at the top, inclusive) of pixels with any alpha in a region.
#pragma once

#include <algorithm>

#include "port/gfx/bitmap_context.h"

namespace anno_test {

struct Ink {
  int count = 0;
  int left = 0x7FFFFFFF;
  int right = -1;
  int top = 0x7FFFFFFF;
  int bottom = -1;
};

// Columns [left, right) and rows [top, bottom); the whole context by default.
inline Ink InkIn(port::gfx::BitmapContext& pixels, int left = 0, int top = 0, int right = -1,
                 int bottom = -1) {
  if (right < 0) right = pixels.width();
  if (bottom < 0) bottom = pixels.height();
  Ink ink;
  for (int row = top; row < bottom; ++row) {
    for (int column = left; column < right; ++column) {
      if (pixels.pixel_bytes(column, row)[3] == 0) continue;
      ++ink.count;
      ink.left = std::min(ink.left, column);
      ink.right = std::max(ink.right, column);
      ink.top = std::min(ink.top, row);
      ink.bottom = std::max(ink.bottom, row);
    }
  }
  return ink;
}

}  // namespace anno_test
