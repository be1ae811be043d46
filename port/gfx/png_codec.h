// PNG encoding and decoding over libpng, for images in any of the drawing layer's formats.
// Encoding un-premultiplies; decoding premultiplies. Bad PNG data is refused with a logged reason.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "port/gfx/image.h"

namespace port::gfx {

// 8-bit RGBA PNG bytes with straight alpha (8-bit RGB for the no-alpha format), no interlacing,
// no further chunks. None (logged) when libpng fails.
std::optional<std::vector<uint8_t>> encode_png(const Image& image);
// Writes encode_png's bytes to the file at `path` (replacing it); false (logged) on failure.
bool write_png_file(const Image& image, const std::string& path);

// Any PNG colour type and bit depth, interlaced or not, becomes a kPremultipliedFirst32Little
// image (16-bit channels are scaled to 8 bits; gamma and colour profiles are not applied). None
// (logged) for data that is not one complete, valid PNG, or whose sides exceed kMaxBitmapSide.
std::optional<Image> decode_png(std::span<const uint8_t> bytes);
// decode_png of the file's bytes; none (logged) when the file cannot be read.
std::optional<Image> read_png_file(const std::string& path);

}  // namespace port::gfx
