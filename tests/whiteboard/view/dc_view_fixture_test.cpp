// The view's fixture itself: a view is made over the document and torn down cleanly.
#include "tests/whiteboard/view/dc_view_test_support.h"

namespace dc_view_test {
namespace {

TEST_F(DCViewTest, StartsWithTheInitialViewportAndNoLayers) {
  Build();
  EXPECT_EQ(View().ViewState().scale, 1.0f);
  EXPECT_EQ(View().ViewState().Width(), kFrameWidth);
  EXPECT_EQ(View().Magnification(), 1.0f);
  EXPECT_EQ(View().ContentLayerId(), CDCView::kNoLayer);
  EXPECT_EQ(View().FeedbackLayerId(), CDCView::kNoLayer);
  EXPECT_EQ(View().ThirdLayerId(), CDCView::kNoLayer);
  EXPECT_EQ(View().CurrentTool(), nullptr);
}

}  // namespace
}  // namespace dc_view_test
