// Tests of the software Metal device: the library file and its built-in functions, pipelines,
// textures and replace-region, the rasteriser's coverage, sampling and premultiplied "over"
// blending (the rectangle fast path against the general triangle path), drawables presented to
// their layer, and the device list with its notifications.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "port/gpu/metal_device.h"
#include "port/test/port_test.h"

namespace {

namespace metal = port::gpu::metal;

// Runs the software Metal device from a library file through pipeline, encoder and commit, then
// checks the bytes that reach the target texture. The fixture empties the process-wide device list
// around each test and keeps one default device and one small library file, which OverPipeline
// loads. Draw paints one textured quad over a filled target by either of two vertex layouts, so a
// test can compare their outputs byte for byte. The remaining tests cover lookup failures, region
// bounds, presenting a drawable at commit, and the notices sent as devices come and go.
class MetalDeviceTest : public port::test::PortTest {
 protected:
  void SetUp() override {
    PortTest::SetUp();
    // The reset must come before the default device is made: the device-list test expects exactly
    // one device at its start, so a device left by an earlier test in the same process would break
    // its count.
    metal::reset_devices();
    device_ = metal::create_system_default_device();
    ASSERT_NE(device_, nullptr);
    // One file per test and process: CTest runs the tests of this suite at once.
    library_path_ = ::testing::TempDir() + "metal_device_test_" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
                    std::to_string(getpid()) + ".metallib";
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // file is complete before a test loads it.
    std::ofstream(library_path_) << "vertex annoVertexShader\nfragment annoFragmentShader\n"
                                    "vertex somethingElse\n";
  }
  void TearDown() override {
    std::remove(library_path_.c_str());
    metal::reset_devices();
    PortTest::TearDown();
  }

  // Loads the library afresh on each call and gives null if the file cannot be read. Just the
  // destination factors are set here; the sums checked in the rectangle test show the source being
  // added in full, as premultiplied colour needs.
  std::shared_ptr<metal::RenderPipelineState> OverPipeline() {
    const std::shared_ptr<metal::Library> library = device_->new_library_with_file(library_path_);
    if (!library) return nullptr;
    metal::RenderPipelineDescriptor descriptor;
    descriptor.vertex_function = library->new_function_with_name("annoVertexShader");
    descriptor.fragment_function = library->new_function_with_name("annoFragmentShader");
    auto& color = descriptor.color_attachment0;
    color.pixel_format = metal::PixelFormat::kBGRA8Unorm;
    color.blending_enabled = true;
    color.destination_rgb_blend_factor = metal::BlendFactor::kOneMinusSourceAlpha;
    color.destination_alpha_blend_factor = metal::BlendFactor::kOneMinusSourceAlpha;
    return device_->new_render_pipeline_state(descriptor);
  }

  // Draws `source` over a target filled with `ground`, through the quad (x0, y0)-(x1, y1) as
  // a strip (the rectangle path) or as two triangles (the general path).
  std::vector<uint8_t> Draw(const metal::Texture& source_in, bool as_strip, float x0, float y0,
                            float x1, float y1, const uint8_t ground[4]) {
    auto source = device_->new_texture({metal::PixelFormat::kBGRA8Unorm, source_in.width(),
                                        source_in.height()});
    source->replace_region({{0, 0}, {source_in.width(), source_in.height()}}, 0,
                           source_in.bytes(), source_in.bytes_per_row());
    auto target = device_->new_texture({metal::PixelFormat::kBGRA8Unorm, 12, 10});
    std::vector<uint8_t> fill(12 * 10 * 4);
    // The index modulo 4 repeats the four ground bytes over 12 × 10 × 4 = 480 bytes, in the B, G,
    // R, A order of the target's format.
    for (size_t i = 0; i < fill.size(); ++i) fill[i] = ground[i % 4];
    // A row is 12 pixels of 4 bytes, hence the stride of 48.
    target->replace_region({{0, 0}, {12, 10}}, 0, fill.data(), 48);
    metal::RenderPassDescriptor pass;
    pass.color_texture = target;
    // Loading keeps the ground just written; a clear would wipe it and leave nothing to blend
    // over.
    pass.load_action = metal::LoadAction::kLoad;
    auto queue = device_->new_command_queue();
    auto buffer = queue->command_buffer();
    auto encoder = buffer->render_command_encoder(pass);
    encoder->set_render_pipeline_state(OverPipeline());
    // The vertex function takes the target's size in pixels at index 1 and the vertices at index
    // 0, so the quad's corners can be given in pixels.
    const uint32_t viewport[2] = {12, 10};
    encoder->set_vertex_bytes(viewport, sizeof(viewport), 1);
    encoder->set_fragment_texture(source, 0);
    if (as_strip) {
      // Each vertex is x, y, u, v. A strip of four makes the triangles 0-1-2 and 1-2-3, which
      // share the diagonal from (x1, y0) to (x0, y1).
      const float strip[16] = {x0, y0, 0, 0, x1, y0, 1, 0, x0, y1, 0, 1, x1, y1, 1, 1};
      encoder->set_vertex_bytes(strip, sizeof(strip), 0);
      encoder->draw_primitives(metal::PrimitiveType::kTriangleStrip, 0, 4);
    } else {
      // The six vertices split the quad along the same diagonal as the strip, so the two layouts
      // describe the same area and texture mapping.
      const float list[24] = {x0, y0, 0, 0, x1, y0, 1, 0, x0, y1, 0, 1,
                              x1, y0, 1, 0, x1, y1, 1, 1, x0, y1, 0, 1};
      encoder->set_vertex_bytes(list, sizeof(list), 0);
      encoder->draw_primitives(metal::PrimitiveType::kTriangle, 0, 6);
    }
    encoder->end_encoding();
    buffer->commit();
    // The pixels are read straight after the commit, which relies on the device having finished
    // the drawing by the time commit returns.
    return {target->bytes(), target->bytes() + 12 * 10 * 4};
  }

  std::shared_ptr<metal::Device> device_;
  std::string library_path_;
};

TEST_F(MetalDeviceTest, Library_FindsOnlyTheBuiltInFunctionsItLists) {
  const std::shared_ptr<metal::Library> library = device_->new_library_with_file(library_path_);
  ASSERT_NE(library, nullptr);
  EXPECT_NE(library->new_function_with_name("annoVertexShader"), nullptr);
  EXPECT_NE(library->new_function_with_name("annoFragmentShader"), nullptr);
  // This name is listed in the file, yet no built-in function stands behind it, so being listed is
  // not enough.
  EXPECT_EQ(library->new_function_with_name("somethingElse"), nullptr);
  EXPECT_EQ(device_->new_library_with_file(library_path_ + ".missing"), nullptr);
  // Both functions exist and the pixel format is set, so the refusal comes from each function
  // being in the wrong stage.
  metal::RenderPipelineDescriptor swapped;
  swapped.vertex_function = library->new_function_with_name("annoFragmentShader");
  swapped.fragment_function = library->new_function_with_name("annoVertexShader");
  swapped.color_attachment0.pixel_format = metal::PixelFormat::kBGRA8Unorm;
  EXPECT_EQ(device_->new_render_pipeline_state(swapped), nullptr);
  EXPECT_NE(OverPipeline(), nullptr);
}

TEST_F(MetalDeviceTest, Texture_ReplaceRegionRefusesRegionsOutsideIt) {
  auto texture = device_->new_texture({metal::PixelFormat::kBGRA8Unorm, 4, 3});
  ASSERT_NE(texture, nullptr);
  const std::vector<uint8_t> bytes(64, 7);
  // The region ends exactly on the right and bottom edges (1 + 3 = 4, 1 + 2 = 3), the largest that
  // fits from this origin.
  EXPECT_TRUE(texture->replace_region({{1, 1}, {3, 2}}, 0, bytes.data(), 12));
  // Pixel (1, 1) starts at byte (1 × 4 + 1) × 4 = 20. Byte 0 lies outside the region and keeps the
  // zero of a new texture.
  EXPECT_EQ(texture->bytes()[(1 * 4 + 1) * 4], 7);
  EXPECT_EQ(texture->bytes()[0], 0);
  // Here 2 + 3 = 5 columns pass the width of 4; the next call asks for 4 rows where there are 3.
  EXPECT_FALSE(texture->replace_region({{2, 0}, {3, 1}}, 0, bytes.data(), 12));
  EXPECT_FALSE(texture->replace_region({{0, 0}, {1, 4}}, 0, bytes.data(), 4));
  EXPECT_FALSE(texture->replace_region({{0, 0}, {2, 1}}, 0, bytes.data(), 4));  // short rows
  // The texture has just mip level 0, so level 1 is refused although the region itself fits.
  EXPECT_FALSE(texture->replace_region({{0, 0}, {1, 1}}, 1, bytes.data(), 4));
  EXPECT_EQ(device_->new_texture({metal::PixelFormat::kBGRA8Unorm, 0, 3}), nullptr);
  EXPECT_EQ(device_->new_texture({metal::PixelFormat::kBGRA8Unorm, 16385, 1}), nullptr);
}

TEST_F(MetalDeviceTest, Draw_TheRectanglePathCoversAndSamplesAsTheTrianglePath) {
  // A 3 x 2 texture of distinct texels, some translucent (premultiplied), one transparent.
  auto source = device_->new_texture({metal::PixelFormat::kBGRA8Unorm, 3, 2});
  // Bytes are B, G, R, A, and no colour byte exceeds its alpha, as premultiplied texels require.
  const uint8_t texels[24] = {255, 0, 0, 255, 0, 128, 0, 128, 0, 0, 0, 0,
                              10, 20, 30, 40, 0, 0, 200, 200, 90, 90, 90, 255};
  ASSERT_TRUE(source->replace_region({{0, 0}, {3, 2}}, 0, texels, 12));
  const uint8_t ground[4] = {40, 80, 120, 200};
  struct Quad {
    float x0, y0, x1, y1;
  };
  // The quads have whole-pixel edges, fractional edges, a part beyond the top left of the target,
  // swapped corners that mirror the texture, and edges running through pixel centres, where the
  // rule for ties decides coverage.
  for (const Quad q : {Quad{1, 1, 7, 5}, Quad{0.5f, 0.25f, 9.75f, 8.5f}, Quad{-3, -2, 4, 3},
                       Quad{7, 5, 1, 1}, Quad{2.5f, 2.5f, 3.5f, 3.5f}}) {
    EXPECT_EQ(Draw(*source, true, q.x0, q.y0, q.x1, q.y1, ground),
              Draw(*source, false, q.x0, q.y0, q.x1, q.y1, ground))
        << q.x0 << "," << q.y0 << " - " << q.x1 << "," << q.y1;
  }
  // Over blending: a half-covered green texel over the ground.
  const std::vector<uint8_t> drawn = Draw(*source, true, 0, 0, 12, 10, ground);
  // Twelve columns over three texels give four columns each: the centre of column 5 maps to 5.5 /
  // 12 × 3 = 1.375, so texel 1, and row 0 maps to 0.5 / 10 × 2 = 0.1, so texel row 0.
  const uint8_t* pixel = drawn.data() + (0 * 12 + 5) * 4;  // column 5: texel 1 of row 0
  // The exact value is 19.92, so the blend has to round to nearest; cutting off the fraction would
  // give 19 here, and 167 and 227 below.
  EXPECT_EQ(pixel[0], 20);   // 0 + 40 × 127 / 255
  EXPECT_EQ(pixel[1], 168);  // 128 + 80 × 127 / 255
  EXPECT_EQ(pixel[3], 228);  // 128 + 200 × 127 / 255
}

TEST_F(MetalDeviceTest, Drawable_PresentedAtCommitBecomesTheLayersContents) {
  const std::shared_ptr<metal::MetalLayer> layer = metal::MetalLayer::create();
  EXPECT_EQ(layer->next_drawable(), nullptr);  // no device
  layer->set_device(device_);
  EXPECT_EQ(layer->next_drawable(), nullptr);  // no size
  layer->set_drawable_size({4, 4});
  int presents = 0;
  layer->set_present_handler([&presents](const metal::Texture&) { ++presents; });
  const std::shared_ptr<metal::Drawable> drawable = layer->next_drawable();
  ASSERT_NE(drawable, nullptr);
  metal::RenderPassDescriptor pass;
  pass.color_texture = drawable->texture();
  pass.load_action = metal::LoadAction::kClear;
  pass.clear_color = {1, 0, 0, 1};
  auto buffer = device_->new_command_queue()->command_buffer();
  // No draw call follows: opening the pass with a clear is enough to colour the drawable.
  ASSERT_NE(buffer->render_command_encoder(pass), nullptr);
  buffer->present_drawable(drawable);
  // Presenting is merely queued on the buffer, so the handler has not run before the commit.
  EXPECT_EQ(presents, 0);
  buffer->commit();
  // A second commit of the same buffer must not present the drawable again.
  buffer->commit();
  EXPECT_EQ(presents, 1);
  ASSERT_EQ(layer->contents(), drawable->texture());
  EXPECT_EQ(layer->contents()->bytes()[2], 255);  // red, in B, G, R, A
  EXPECT_EQ(layer->contents()->bytes()[0], 0);
}

TEST_F(MetalDeviceTest, Devices_NotifyTheirObserversOfChanges) {
  std::vector<std::string> heard;
  metal::DeviceObserverToken token = 0;
  // The call returns the present devices and registers the observer together. The lambda holds a
  // reference to the local list, so the observer has to be removed before the test ends.
  const auto devices = metal::copy_all_devices_with_observer(
      [&heard](const std::shared_ptr<metal::Device>& device, const std::string& name) {
        heard.push_back(device->name() + " " + name);
      },
      &token);
  ASSERT_EQ(devices.size(), 1u);
  const std::shared_ptr<metal::Device> added = metal::add_device("added");
  metal::set_display_device(7, added);
  EXPECT_EQ(metal::display_copy_current_metal_device(7), added);
  // Display 8 was never given a device and falls back to the default one, as display 7 does once
  // its device is removed.
  EXPECT_EQ(metal::display_copy_current_metal_device(8), device_);
  metal::request_device_removal(added);
  metal::remove_device(added);
  EXPECT_EQ(metal::display_copy_current_metal_device(7), device_);
  metal::remove_device_observer(token);
  metal::add_device("unheard");
  EXPECT_EQ(heard, (std::vector<std::string>{"added MTLDeviceWasAddedNotification",
                                             "added MTLDeviceRemovalRequestedNotification",
                                             "added MTLDeviceWasRemovedNotification"}));
  // Two remain: the default device and "unheard", which was added after the observer left and so
  // is missing from the heard list.
  EXPECT_EQ(metal::copy_all_devices().size(), 2u);
  EXPECT_NE(added->registry_id(), device_->registry_id());
}

}  // namespace
