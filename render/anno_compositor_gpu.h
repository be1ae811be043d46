// What the Metal and OpenGL-layer compositors share about putting a layer bitmap into a texture:
// whether a dirty rectangle is uploaded on its own or the whole bitmap is, and copying bitmap rows
// out as B, G, R, A bytes whatever the bitmap's byte order.
#pragma once

#include <cstdint>
#include <vector>

#include "port/gfx/bitmap_context.h"
#include "render/anno_draw_types.h"

// A part of a bitmap in memory rows (row 0 at the top).
struct AnnoTextureRegion {
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
};

// The region to upload for a layer's dirty rectangle (device space, y upward from the bottom
// row) in a bitmap of width × height: none (the whole bitmap is uploaded) when the rectangle is
// empty, reaches outside the bitmap, or covers more than half of it; the rectangle mirrored into
// memory rows otherwise. Emptiness is decided before any side is measured, so the empty
// rectangle's extreme coordinates never enter a subtraction; all arithmetic is 64-bit.
bool AnnoPartialTextureRegion(const tagAnnoRect& dirty, int32_t width, int32_t height,
                              AnnoTextureRegion* region);

// The region's pixels as B, G, R, A bytes, `region.width × 4` per row, into *out (resized). Rows
// are read at the bitmap's own stride; R, G, B, A bitmaps are swizzled. False (nothing written)
// for a region outside the bitmap.
bool AnnoCopyBitmapBgra(port::gfx::BitmapContext& bitmap, const AnnoTextureRegion& region,
                        std::vector<uint8_t>* out);

// True when the bitmap's memory already is B, G, R, A: its rows can go to a texture as they are.
bool AnnoBitmapIsBgra(const port::gfx::BitmapContext& bitmap);
