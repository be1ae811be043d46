// The owner the tool benchmarks give their tools: it lends a 1920 x 1080 feedback layer, as a
// full-screen view does, and drops whatever the tool sends (committing is not what is measured).
#pragma once

#include <cstdint>
#include <memory>

#include "anno/tools/anno_cmd_observer.h"
#include "render/anno_layer.h"
#include "render/anno_layer_desc.h"

namespace anno_bench {

inline constexpr int32_t kFeedbackWidth = 1920;
inline constexpr int32_t kFeedbackHeight = 1080;

class CFeedbackOwner final : public CAnnoCmdObserver {
 public:
  CFeedbackOwner()
      : layer_(CAnnoLayer::Create(nullptr, nullptr,
                                  {{0, 0, kFeedbackWidth, kFeedbackHeight},
                                   kAnnoPixelFormatBgra,
                                   kAnnoFeedbackLayer,
                                   0,
                                   0.0f,
                                   0,
                                   0})) {}

  bool Ready() const { return layer_ != nullptr; }

  uint32_t OnCmd(uint32_t /*command*/, void* /*parameter*/, bool& /*handled*/) override {
    return 0;
  }
  uint32_t OnNotify(uint32_t /*code*/, uint32_t /*parameter*/, uintptr_t /*value*/) override {
    return 0;
  }
  CAnnoRefPtr<CAnnoObj> CreateObj(uint32_t /*object_type*/) override { return nullptr; }
  CAnnoLayer* CreateLayer(const tagAnnoLayerDesc& /*desc*/) override { return nullptr; }
  void* GetWindowHandle() override { return nullptr; }
  tagAnnoWindow GetViewTransform() override { return {}; }
  CAnnoLayer* GetLayer(uint32_t layer_number, uint32_t /*layer_id*/) override {
    return layer_number == kAnnoFeedbackLayer ? layer_.get() : nullptr;
  }
  CAnnoNameTag* GetNameTag(uint32_t /*user_id*/) override { return nullptr; }
  void DocToView(tagAnnoPoint& /*point*/) override {}
  void ViewToDoc(tagAnnoPoint& /*point*/) override {}

 private:
  std::unique_ptr<CAnnoLayer> layer_;
};

}  // namespace anno_bench
