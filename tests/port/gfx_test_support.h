// Helpers of the drawing-layer tests: reading pixels at y-up coordinates, comparing bytes with a
// stated tolerance, measuring runs of painted pixels, and writing PNG snapshots of test scenes.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "port/gfx/bitmap_context.h"
#include "port/gfx/png_codec.h"
#include "port/test/port_test.h"
#include "tests/port/pixel_bytes_test_support.h"

namespace gfx_test {

// The pixel whose lower-left corner is (x, y) in the context's y-up device space.
inline Bytes4 pixel_at(port::gfx::BitmapContext& context, int x, int y) {
  return context.pixel_bytes(x, context.height() - 1 - y);
}

// The alpha byte of a pixel of either premultiplied format (the last byte in both).
inline int alpha_at(port::gfx::BitmapContext& context, int x, int y) {
  return pixel_at(context, x, y)[3];
}

// Lengths of the alternating runs of painted (alpha above half) and unpainted pixels along one
// y-up pixel row from x = 0 to x = `width` − 1, starting with a painted run (0 when it starts
// unpainted).
inline std::vector<int> painted_runs(port::gfx::BitmapContext& context, int y, int width) {
  std::vector<int> runs;
  bool painted = true;
  int length = 0;
  for (int x = 0; x < width; ++x) {
    const bool here = alpha_at(context, x, y) > 127;
    if (here != painted) {
      runs.push_back(length);
      painted = here;
      length = 0;
    }
    ++length;
  }
  runs.push_back(length);
  return runs;
}

// Writes the context's picture as <snapshot folder>/<name>.png for a person to look at.
inline void save_snapshot(port::gfx::BitmapContext& context, const std::string& name) {
  const std::filesystem::path folder = ANNO_GFX_SNAPSHOT_DIR;
  std::filesystem::create_directories(folder);
  const std::optional<port::gfx::Image> image = context.create_image();
  ASSERT_TRUE(image.has_value());
  EXPECT_TRUE(port::gfx::write_png_file(*image, (folder / (name + ".png")).string()));
}

class GfxTest : public port::test::PortTest {};

}  // namespace gfx_test
