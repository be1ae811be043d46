// An immutable picture: the snapshot of a bitmap context, a decoded PNG or pixels copied from
// memory. Copies share the pixels, like retained references; images may be read and drawn from any
// thread.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "port/gfx/geometry.h"
#include "port/gfx/gfx_types.h"

namespace port::gfx {

class Image {
 public:
  // Copies width x height pixels of `format` whose rows lie `bytes_per_row` apart in `pixels`,
  // first row at the top of the picture. None (logged) for an invalid size, rows shorter than
  // width·4 bytes, or fewer bytes than the rows need.
  static std::optional<Image> create(int width, int height, size_t bytes_per_row,
                                     PixelFormat format, std::span<const uint8_t> pixels);

  int width() const;
  int height() const;
  PixelFormat pixel_format() const;
  int bits_per_pixel() const { return kBitsPerPixel; }
  int bits_per_component() const { return kBitsPerComponent; }
  // Rows are packed: width·4 bytes.
  size_t bytes_per_row() const;

  // Every pixel in the image's format, rows packed, first row at the top of the picture.
  std::vector<uint8_t> copy_pixels() const;
  // The four bytes of one pixel in the image's format; row 0 is the top row. Zeros outside.
  std::array<uint8_t, 4> pixel_bytes(int column, int row) const;

  // The part of the image inside `rect`, given in pixels from the top-left corner: the rectangle
  // is first made integral and then cut to the image. None when nothing of the image remains or
  // the rectangle is not finite.
  std::optional<Image> crop(const Rect& rect) const;

 private:
  struct Pixels;
  explicit Image(std::shared_ptr<const Pixels> pixels);

  std::shared_ptr<const Pixels> pixels_;

  friend struct ImageAccess;
};

}  // namespace port::gfx
