// Private access to an image's cairo surface for the bitmap context and the PNG codec, and the way
// they make images from surfaces. Not for use outside port/gfx.
#pragma once

#include <cairo.h>

#include <optional>

#include "port/gfx/image.h"
#include "port/gfx/pixels_p.h"

namespace port::gfx {

struct ImageAccess {
  // The image's pixels as a cairo image surface (ARGB32, or RGB24 for the no-alpha format), in
  // B, G, R, A byte order whatever the image's format. Never modify it.
  static cairo_surface_t* surface(const Image& image);
  // A new surface over the same pixels, for drawing the image as a source: cairo keeps per-surface
  // state while drawing, so each drawing gets its own and threads never share one. It must not
  // outlive the image. Null (logged) when cairo cannot make it.
  static detail::SurfacePtr source_surface(const Image& image);
  // Wraps a surface that nothing else references or will ever modify.
  static Image adopt(detail::SurfacePtr surface, PixelFormat format);
};

}  // namespace port::gfx
