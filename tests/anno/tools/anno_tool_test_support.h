// What the tool tests share: an owner that offers only the feedback layer, and the count of the
// pixels a tool painted on a layer.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "anno/doc/anno_fill_format.h"
#include "anno/doc/anno_line_format.h"
#include "anno/doc/anno_obj.h"
#include "anno/tools/anno_cmd_observer.h"
#include "anno/tools/anno_tool_format.h"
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

// A rectangle as its four values (left, top, right, bottom), for comparisons that print.
inline std::vector<int32_t> Corners(const tagAnnoRect& rect) {
  return {rect.left, rect.top, rect.right, rect.bottom};
}

// The object carries copies of the tool format's line and fill parts, framed as object sections:
// 10 and 10 for each, 30 and 30 for a colour line, 14 and 14 for a colour fill.
inline void ExpectFramedToolFormats(const CAnnoObj& object, const tagAnnoToolFormat& format) {
  ASSERT_NE(object.LineFormat(), nullptr);
  const tagAnnoLineFormat& line = object.LineFormat()->Record();
  EXPECT_EQ(line.header_length, 10);
  EXPECT_EQ(line.total_length, 10u);
  EXPECT_EQ(line.kind, format.line.kind);
  if (line.kind == 1) {
    EXPECT_EQ(line.color_line.header_length, 30);
    EXPECT_EQ(line.color_line.data_length, 30u);
  }
  EXPECT_EQ(line.color_line.width, format.line.color_line.width);
  EXPECT_EQ(line.color_line.color, format.line.color_line.color);
  ASSERT_NE(object.FillFormat(), nullptr);
  const tagAnnoFillFormat& fill = object.FillFormat()->Record();
  EXPECT_EQ(fill.header_length, 10);
  EXPECT_EQ(fill.total_length, 10u);
  EXPECT_EQ(fill.kind, format.fill.kind);
  if (fill.kind == 1) {
    EXPECT_EQ(fill.color_fill.header_length, 14);
    EXPECT_EQ(fill.color_fill.data_length, 14u);
  }
  EXPECT_EQ(fill.color_fill.color, format.fill.color_fill.color);
  EXPECT_EQ(fill.color_fill.alpha, format.fill.color_fill.alpha);
}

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
