// Tests of the OpenGL context over EGL's surfaceless platform: a compatibility context, its
// drawable's size, and the flush that reads the drawable back top row first. Skipped, with the
// reason, where EGL gives no context.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "port/gpu/gl_context.h"

namespace {

using port::gpu::gl::Context;

TEST(GLContextTest, DrawsIntoItsDrawableAndFlushesItTopRowFirst) {
  if (!Context::is_available()) {
    GTEST_SKIP() << "EGL gives no surfaceless OpenGL context here: " << Context::last_failure();
  }
  std::unique_ptr<Context> context = Context::create();
  ASSERT_NE(context, nullptr);
  EXPECT_FALSE(context->flush_drawable());  // no drawable yet
  EXPECT_FALSE(context->set_drawable_size(0, 4));
  EXPECT_FALSE(context->set_drawable_size(4, Context::kMaxDrawableSide + 1));
  ASSERT_TRUE(context->set_drawable_size(4, 3));
  ASSERT_TRUE(context->make_current());
  const std::string version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  EXPECT_NE(version.find("Compatibility"), std::string::npos) << version;

  // Red everywhere, then blue in OpenGL's bottom row only.
  glClearColor(1, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glEnable(GL_SCISSOR_TEST);
  glScissor(0, 0, 4, 1);
  glClearColor(0, 0, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glDisable(GL_SCISSOR_TEST);
  std::vector<uint8_t> flushed;
  int flushed_width = 0;
  int flushed_height = 0;
  context->set_flush_handler(
      [&](const uint8_t* pixels, int width, int height, size_t bytes_per_row) {
        flushed.assign(pixels, pixels + bytes_per_row * static_cast<size_t>(height));
        flushed_width = width;
        flushed_height = height;
      });
  ASSERT_TRUE(context->flush_drawable());
  ASSERT_EQ(flushed_width, 4);
  ASSERT_EQ(flushed_height, 3);
  const uint8_t red[4] = {0, 0, 255, 255};
  const uint8_t blue[4] = {255, 0, 0, 255};
  EXPECT_EQ(std::memcmp(flushed.data(), red, 4), 0);                // top row
  EXPECT_EQ(std::memcmp(flushed.data() + 2 * 16 + 12, blue, 4), 0);  // bottom row
}

}  // namespace
