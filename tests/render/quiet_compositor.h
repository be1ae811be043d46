// A compositor that presents nowhere, for tests and benchmarks of what draws into layers.
#pragma once

#include "render/anno_compositor.h"

namespace anno_test {

class QuietCompositor final : public CAnnoCompositor {
 public:
  QuietCompositor() : CAnnoCompositor(nullptr, nullptr) {}
  int32_t Present(const tagAnnoRectF& /*area*/) override { return 0; }
};

}  // namespace anno_test
