// View geometry for input: the two point-in-rectangle rules at the edges, converting points and
// rectangles between views through flipped superviews, and the visible rectangle.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "port/test/port_test.h"
#include "port/ui/view.h"
#include "port/ui/window.h"

namespace {

using port::gfx::Point;
using port::gfx::Rect;
using port::ui::View;

struct EdgeCase {
  const char* name;
  Point point;
  bool in_point_rule;
  bool in_mouse_rule;          // y up
  bool in_mouse_rule_flipped;  // y down
};

class RectRuleTest : public ::testing::TestWithParam<EdgeCase> {};

// The rectangle (10, 20, 30, 40): x 10..40, y 20..60.
TEST_P(RectRuleTest, EdgesBelongToTheRightRule) {
  const EdgeCase c = GetParam();
  const Rect rect{10, 20, 30, 40};
  EXPECT_EQ(port::ui::point_in_rect(c.point, rect), c.in_point_rule);
  EXPECT_EQ(port::ui::mouse_in_rect(c.point, rect, false), c.in_mouse_rule);
  EXPECT_EQ(port::ui::mouse_in_rect(c.point, rect, true), c.in_mouse_rule_flipped);
}

INSTANTIATE_TEST_SUITE_P(
    Edges, RectRuleTest,
    ::testing::Values(EdgeCase{"inside", {20, 30}, true, true, true},
                      EdgeCase{"left_edge", {10, 30}, true, true, true},
                      EdgeCase{"right_edge", {40, 30}, false, false, false},
                      EdgeCase{"bottom_edge", {20, 20}, true, false, true},
                      EdgeCase{"top_edge", {20, 60}, false, true, false},
                      EdgeCase{"outside", {5, 30}, false, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

class ViewGeometryTest : public port::test::PortTest {};

// A 400 x 300 window at (100, 100). Content (not flipped) holds a flipped panel at
// (50, 50, 200, 150) (window y 50..200), which holds an unflipped label at (10, 20, 40, 30) from
// the panel's top (window x 60..100, y 150..180).
class ConversionTest : public ViewGeometryTest {
 protected:
  void SetUp() override {
    ViewGeometryTest::SetUp();
    window_ = port::ui::Window::create({100, 100, 400, 300});
    ASSERT_TRUE(window_);
    panel_ = View::create({50, 50, 200, 150});
    label_ = View::create({10, 20, 40, 30});
    panel_->set_flipped(true);
    ASSERT_TRUE(window_->content_view()->add_subview(panel_));
    ASSERT_TRUE(panel_->add_subview(label_));
  }
  std::shared_ptr<port::ui::Window> window_;
  std::shared_ptr<View> panel_;
  std::shared_ptr<View> label_;
};

TEST_F(ConversionTest, PointsConvertThroughTheFlippedPanel) {
  // The label's own (5, 5) is 5 above its bottom (window y 150): window (65, 155).
  EXPECT_EQ(label_->convert_point_to_view({5, 5}, nullptr), (Point{65, 155}));
  EXPECT_EQ(label_->convert_point_from_view({65, 155}, nullptr), (Point{5, 5}));
  // In the panel, measured from its top (window y 200): 45 down.
  EXPECT_EQ(label_->convert_point_to_view({5, 5}, panel_.get()), (Point{15, 45}));
  EXPECT_EQ(panel_->convert_point_from_view({5, 5}, label_.get()), (Point{15, 45}));
  EXPECT_EQ(label_->convert_point_from_view({15, 45}, panel_.get()), (Point{5, 5}));
}

TEST_F(ConversionTest, RectanglesComeBackStandardized) {
  // The label's whole bounds in the flipped panel: from its top 20 to 50, x 10..50.
  EXPECT_EQ(label_->convert_rect_to_view(label_->bounds(), panel_.get()), (Rect{10, 20, 40, 30}));
  EXPECT_EQ(label_->convert_rect_to_view(label_->bounds(), nullptr), (Rect{60, 150, 40, 30}));
  EXPECT_EQ(panel_->convert_rect_from_view({60, 150, 40, 30}, nullptr), (Rect{10, 20, 40, 30}));
}

TEST_F(ConversionTest, VisibleRectIsWhatTheSuperviewsLeave) {
  EXPECT_EQ(label_->visible_rect(), label_->bounds());
  // Half the label hangs over the panel's bottom (panel y 150 from the top).
  ASSERT_TRUE(label_->set_frame({10, 135, 40, 30}));
  EXPECT_EQ(label_->visible_rect(), (Rect{0, 15, 40, 15}));  // the upper half, y-up in the label
  ASSERT_TRUE(label_->set_frame({500, 0, 40, 30}));
  EXPECT_EQ(label_->visible_rect(), (Rect{0, 0, 0, 0}));
  ASSERT_TRUE(label_->set_frame({10, 20, 40, 30}));
  panel_->set_hidden(true);
  EXPECT_EQ(label_->visible_rect(), (Rect{0, 0, 0, 0}));
}

TEST_F(ConversionTest, HitTestTakesPointsInTheSuperviewsCoordinates) {
  View* content = window_->content_view();
  EXPECT_EQ(content->hit_test({65, 155}), label_.get());
  EXPECT_EQ(panel_->hit_test({70, 160}), label_.get());  // in the content's coordinates
  EXPECT_EQ(label_->hit_test({15, 25}), label_.get());   // in the flipped panel, from its top
  EXPECT_EQ(label_->hit_test({15, 55}), nullptr);
  EXPECT_EQ(content->hit_test({399, 299}), content);
  EXPECT_EQ(content->hit_test({401, 10}), nullptr);
}

}  // namespace
