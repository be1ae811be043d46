// A page's objects drawn into a device context of no layer: what meets the visible rectangle, in
// the context's transform, over what the context held.
#include "render/anno_bitmap.h"
#include "render/anno_device_context_quartz.h"
#include "tests/whiteboard/view/dc_view_test_support.h"
#include "whiteboard/view/dc_page_to_context.h"

namespace dc_view_test {
namespace {

constexpr int kWidth = 300;
constexpr int kHeight = 200;
constexpr Pixel kRed{0, 0, 255, 255};  // memory order: blue, green, red, alpha
constexpr Pixel kClear{0, 0, 0, 0};

class DrawPageToContextTest : public DCViewTest {
 protected:
  void SetUp() override {
    DCViewTest::SetUp();
    CAnnoBitmap* bitmap = nullptr;
    ASSERT_EQ(context_.CreateBitmap(AnnoPackSize(kWidth, kHeight), kAnnoPixelFormatBgra, &bitmap),
              0u);
    ASSERT_EQ(context_.SetTarget(bitmap), 0u);
  }
  void TearDown() override {
    context_.SetTarget(nullptr);
    DCViewTest::TearDown();
  }
  // Row 0 is the top of the picture; the context's user space is y-up.
  Pixel At(int x, int y) {
    auto bitmap_context = context_.Target()->RetainBitmapContext();
    return bitmap_context ? bitmap_context->pixel_bytes(x, y) : Pixel{9, 9, 9, 9};
  }

  CAnnoDeviceContextQuartz context_;
};

TEST_F(DrawPageToContextTest, DrawsTheObjectsMeetingTheRectangleOnly) {
  Build();
  auto inside = AddObj(1, {100, 100, 200, 150});
  AddObj(1, {1000, 1000, 1100, 1100});
  maker_.journal.clear();
  EXPECT_EQ(DrawPageToContext(context_, doc_->GetActivePage(), {0, 0, 300, 200}), 0u);
  EXPECT_EQ(maker_.journal, (Journal{"draw " + std::to_string(IdOf(inside)) + " 0 0"}));
  // Identity transform on a y-up bitmap: page y 100 to 150 are rows 50 to 100 from the top.
  EXPECT_EQ(At(150, 75), kRed);
  EXPECT_EQ(At(150, 125), kClear);  // nothing cleared or painted outside the object
}

TEST_F(DrawPageToContextTest, DrawsThroughTheContextsTransform) {
  Build();
  AddObj(1, {10, 10, 20, 20});
  ASSERT_EQ(context_.SetTransform(CAnnoTransform({2, 0, 0, -2, 0, kHeight})), 0u);
  EXPECT_EQ(DrawPageToContext(context_, doc_->GetActivePage(), {0, 0, 150, 100}), 0u);
  EXPECT_EQ(At(30, 30), kRed);  // (10, 10)-(20, 20) doubled, rows from the top
  EXPECT_EQ(At(50, 30), kClear);
}

TEST_F(DrawPageToContextTest, NothingInTheRectangleDrawsNothing) {
  Build();
  AddObj(1, {100, 100, 200, 150});
  maker_.journal.clear();
  EXPECT_EQ(DrawPageToContext(context_, doc_->GetActivePage(), {500, 500, 600, 600}), 0u);
  EXPECT_TRUE(maker_.journal.empty());
  EXPECT_EQ(At(150, 75), kClear);
}

TEST_F(DrawPageToContextTest, NoPageFails) {
  EXPECT_EQ(DrawPageToContext(context_, nullptr, {0, 0, 300, 200}), 1u);
}

}  // namespace
}  // namespace dc_view_test
