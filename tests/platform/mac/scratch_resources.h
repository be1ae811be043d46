// A plug-in bundle folder of its own for a test: PNG resources written into its "Resources"
// folder, used as the plug-in's bundle while the object lives.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/mac/anno_bundle_resources.h"
#include "port/gfx/image.h"
#include "port/gfx/png_codec.h"

class ScratchResources {
 public:
  explicit ScratchResources(const std::string& name)
      : root_(testing::TempDir() + "resources_" + std::to_string(getpid()) + "_" + name) {
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_ + "/Resources");
    SetAnnoBundlePathForTesting(root_);
  }
  ~ScratchResources() {
    SetAnnoBundlePathForTesting({});
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  ScratchResources(const ScratchResources&) = delete;
  ScratchResources& operator=(const ScratchResources&) = delete;

  // An opaque grey PNG of width x height pixels named name.png.
  void AddPng(const std::string& name, int width, int height) {
    const std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4, 0x80);
    const auto image = port::gfx::Image::create(
        width, height, static_cast<size_t>(width) * 4,
        port::gfx::PixelFormat::kNoneSkipFirst32Little, pixels);
    ASSERT_TRUE(image.has_value());
    ASSERT_TRUE(port::gfx::write_png_file(*image, ResourcePath(name + ".png")));
  }
  // A file named name.png that is no PNG.
  void AddBrokenPng(const std::string& name) {
    FILE* file = std::fopen(ResourcePath(name + ".png").c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fputs("not a png", file);
    std::fclose(file);
  }
  const std::string& root() const { return root_; }

 private:
  std::string ResourcePath(const std::string& file) const { return root_ + "/Resources/" + file; }

  std::string root_;
};
