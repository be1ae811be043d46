// What the tool tests share: an owner that offers only the feedback layer, and the count of the
// pixels a tool painted on a layer.
#pragma once

#include <cstdint>
#include <memory>

#include "anno/tools/anno_cmd_observer.h"
#include "render/anno_bitmap.h"
#include "render/anno_layer.h"

namespace anno_test {

// A tool owner whose only layer is the feedback layer: it creates no layers, has no window or
// name tags, and its document and view coordinates are the same. Tests add what they record.
class FeedbackLayerOwner : public CAnnoCmdObserver {
 public:
  CAnnoRefPtr<CAnnoObj> CreateObj(uint32_t) override { return nullptr; }
  CAnnoLayer* CreateLayer(const tagAnnoLayerDesc&) override { return nullptr; }
  void* GetWindowHandle() override { return nullptr; }
  tagAnnoWindow GetViewTransform() override { return {}; }
  CAnnoLayer* GetLayer(uint32_t layer_number, uint32_t) override {
    return layer_number == kAnnoFeedbackLayer ? feedback_layer : nullptr;
  }
  CAnnoNameTag* GetNameTag(uint32_t) override { return nullptr; }
  void DocToView(tagAnnoPoint&) override {}
  void ViewToDoc(tagAnnoPoint&) override {}

  CAnnoLayer* feedback_layer = nullptr;  // not owned
};

// The eraser's and picker's tests use the same owner under the name that says how they use it.
using QuietToolOwner = FeedbackLayerOwner;

// Pixels of the layer whose alpha is not zero (a layer starts fully transparent); -1 when the
// layer has no pixels to read.
inline int PaintedPixels(CAnnoLayer& layer) {
  std::unique_ptr<uint8_t[]> pixels;
  uint32_t size = 0;
  if (layer.Target() == nullptr || layer.Target()->CopyPixels(pixels, size) != 0) return -1;
  int painted = 0;
  for (uint32_t i = 3; i < size; i += 4) painted += pixels[i] != 0 ? 1 : 0;
  return painted;
}

}  // namespace anno_test
