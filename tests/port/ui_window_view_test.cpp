// Windows and views of the headless window server: drawing into backing stores at the backing
// scale, flipped views, dirty areas and their clip, the drawing focus, the view tree, window
// numbers and the window list, and refused frames.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "port/gfx/bitmap_context.h"
#include "port/test/port_test.h"
#include "port/ui/screen.h"
#include "port/ui/view.h"
#include "port/ui/window.h"

namespace {

using port::gfx::BitmapContext;
using port::gfx::Color;
using port::gfx::Image;
using port::gfx::Rect;
using port::ui::ScreenRect;
using port::ui::View;
using port::ui::Window;

// Exercises windows and views by drawing through a draw-rect handler and reading pixels back from
// the view's backing image. A display call runs the handler with a context and the dirty
// rectangle, and the pixels land in a store whose size is the view's size in points times the
// backing scale. Store rows count from the top while unflipped views count y from the bottom, so
// many expected rows are the view's height minus a y value. Later tests cover focus, the view tree
// and its ownership, window order and numbers, and frames that must be refused without changing
// anything.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr Color kRed{1, 0, 0, 1};
constexpr std::array<uint8_t, 4> kRedBytes{0, 0, 255, 255};  // B, G, R, A
constexpr std::array<uint8_t, 4> kClearBytes{0, 0, 0, 0};

class WindowViewTest : public port::test::PortTest {};

// A draw-rect handler that fills `rect` red.
View::DrawRectHandler fill_red(Rect rect) {
  // The rectangle is captured by value because the handler runs long after fill_red has returned.
  // The dirty rectangle is ignored, so the fill may reach beyond it.
  return [rect](BitmapContext& context, const Rect&) {
    context.set_fill_color(kRed);
    context.fill_rect(rect);
  };
}

// How many pixels of one store row, from the left, and of one store column, from the top, are red.
int red_run_in_row(const Image& image, int row) {
  // The width is tested before the pixel is read, so a wholly red row ends the loop without
  // reading past it. Red further right, after a gap, is not counted.
  int run = 0;
  while (run < image.width() && image.pixel_bytes(run, row) == kRedBytes) ++run;
  return run;
}

struct ScaleCase {
  double scale;
  int expected_pixels;  // side of the 10 × 10 point square
};

class BackingScaleTest : public WindowViewTest,
                         public ::testing::WithParamInterface<ScaleCase> {};

TEST_P(BackingScaleTest, TenPointSquareCoversScaledPixels) {
  const ScaleCase c = GetParam();
  // Set before the window is made and drawn, so that its first pixels are already at this scale.
  ASSERT_TRUE(port::ui::set_main_screen_backing_scale_factor(c.scale));
  std::shared_ptr<Window> window = Window::create({100, 100, 50, 40});
  ASSERT_TRUE(window);
  View& view = *window->content_view();
  view.set_draw_rect_handler(fill_red({0, 0, 10, 10}));

  ASSERT_TRUE(window->display_if_needed());

  // At scale 1.5 the 50 × 40 point view needs 75 × 60 pixels; the products are whole for each
  // scale used, so the cast drops nothing.
  EXPECT_EQ(view.backing_pixel_width(), static_cast<int>(50 * c.scale));
  EXPECT_EQ(view.backing_pixel_height(), static_cast<int>(40 * c.scale));
  const std::optional<Image> store = view.backing_image();
  ASSERT_TRUE(store);
  // At scale 1.5 the last row is 59 and the square is 15 high: rows 59 and 45 must be red and row
  // 44 must not.
  const int bottom_row = store->height() - 1;
  const int n = c.expected_pixels;
  // y-up: the square sits in the bottom-left corner, n pixels wide and n rows high.
  EXPECT_EQ(red_run_in_row(*store, bottom_row), n);
  EXPECT_EQ(red_run_in_row(*store, bottom_row - (n - 1)), n);
  EXPECT_EQ(red_run_in_row(*store, bottom_row - n), 0);
  EXPECT_EQ(store->pixel_bytes(0, 0), kClearBytes);
}

INSTANTIATE_TEST_SUITE_P(Scales, BackingScaleTest,
                         ::testing::Values(ScaleCase{1, 10}, ScaleCase{2, 20}, ScaleCase{1.5, 15}));

TEST_F(WindowViewTest, FlippedViewsDrawTopDown) {
  struct Case {
    bool flipped;
    int first_red_row;  // store rows count from the top
  };
  for (const Case c : {Case{false, 30}, Case{true, 0}}) {
    SCOPED_TRACE(c.flipped ? "flipped" : "not flipped");
    // The view belongs to no window, yet it can display and has a store of its own.
    std::shared_ptr<View> view = View::create({0, 0, 40, 40});
    ASSERT_TRUE(view);
    view->set_flipped(c.flipped);
    view->set_draw_rect_handler(fill_red({0, 0, 20, 10}));
    ASSERT_TRUE(view->display());

    const std::optional<Image> store = view->backing_image();
    ASSERT_TRUE(store);
    // The square is 10 high in a 40 high view, so it fills rows 30 to 39 unflipped and 0 to 9
    // flipped. Checking each row catches a square that is shifted or too tall.
    for (int row = 0; row < store->height(); ++row) {
      const bool inside = row >= c.first_red_row && row < c.first_red_row + 10;
      EXPECT_EQ(red_run_in_row(*store, row), inside ? 20 : 0) << "row " << row;
    }
  }
}

TEST_F(WindowViewTest, DisplayRedrawsOnlyTheDirtyAreaClippedToIt) {
  std::shared_ptr<View> view = View::create({0, 0, 40, 30});
  ASSERT_TRUE(view);
  std::vector<Rect> dirty_seen;
  Color colour = kRed;
  // Captured by reference, so the change of colour further down reaches the next draw without a
  // new handler.
  view->set_draw_rect_handler([&](BitmapContext& context, const Rect& dirty) {
    dirty_seen.push_back(dirty);
    context.set_fill_color(colour);
    context.fill_rect({0, 0, 40, 30});  // everywhere: the clip keeps it to the dirty area
  });
  // A new view starts out wholly dirty: it draws its full bounds though nothing has marked it.
  ASSERT_TRUE(view->display_if_needed());
  ASSERT_TRUE(view->display_if_needed());  // nothing dirty: no second draw
  ASSERT_EQ(dirty_seen.size(), 1u);
  EXPECT_EQ(dirty_seen[0], (Rect{0, 0, 40, 30}));
  EXPECT_FALSE(view->needs_display());

  colour = Color{0, 0, 1, 1};
  // Columns 30 to 50 and y 20 to 40 are cut to the 40 × 30 view, which leaves a 10 × 10 area. The
  // refused rectangle that follows must not widen or clear it.
  view->set_needs_display({30, 20, 20, 20});  // cut to the bounds
  view->set_needs_display({kNaN, 0, 1, 1});   // refused, logged
  ASSERT_TRUE(view->display_if_needed());
  ASSERT_EQ(dirty_seen.size(), 2u);
  EXPECT_EQ(dirty_seen[1], (Rect{30, 20, 10, 10}));
  EXPECT_TRUE(logs().contains("not finite"));

  const std::optional<Image> store = view->backing_image();
  ASSERT_TRUE(store);
  const std::array<uint8_t, 4> blue{255, 0, 0, 255};
  // y 20..30 from the bottom is store rows 0 to 9, so (30, 9) is the inner corner of the redrawn
  // area and its neighbours keep the first colour.
  EXPECT_EQ(store->pixel_bytes(39, 0), blue);      // top-right: redrawn
  EXPECT_EQ(store->pixel_bytes(30, 9), blue);
  EXPECT_EQ(store->pixel_bytes(29, 0), kRedBytes);  // just left of the dirty area
  EXPECT_EQ(store->pixel_bytes(39, 10), kRedBytes); // just below it
}

TEST_F(WindowViewTest, DisplayClearsTheDirtyAreaBeforeDrawing) {
  std::shared_ptr<View> view = View::create({0, 0, 10, 10});
  ASSERT_TRUE(view);
  bool draw = true;
  view->set_draw_rect_handler([&](BitmapContext& context, const Rect&) {
    if (!draw) return;
    context.set_fill_color(kRed);
    context.fill_rect({0, 0, 10, 10});
  });
  ASSERT_TRUE(view->display());
  draw = false;
  // display draws even though nothing was marked dirty since the last call. The handler paints
  // nothing this time, so any red left would be from the earlier draw.
  ASSERT_TRUE(view->display());
  EXPECT_EQ(view->backing_image()->pixel_bytes(5, 5), kClearBytes);
}

TEST_F(WindowViewTest, FocusNestsAndGivesAFreshStateEachTime) {
  std::shared_ptr<View> view = View::create({0, 0, 20, 20});
  ASSERT_TRUE(view);
  view->set_flipped(true);
  ASSERT_TRUE(view->lock_focus());
  BitmapContext* outer = view->focus_context();
  ASSERT_NE(outer, nullptr);
  // Flipped, in points: (0, 0) is the top-left corner.
  EXPECT_EQ(outer->ctm().apply(port::gfx::Point{0, 0}), (port::gfx::Point{0, 20}));
  // Changes the state on purpose: the lock taken at the end must not start from this moved origin.
  outer->translate_ctm(5, 5);
  // A nested lock hands out the same context, and only the unlock that matches the first lock
  // gives it up.
  ASSERT_TRUE(view->lock_focus());
  EXPECT_EQ(view->focus_context(), outer);
  view->unlock_focus();
  EXPECT_EQ(view->focus_context(), outer);
  view->unlock_focus();
  EXPECT_EQ(view->focus_context(), nullptr);

  view->unlock_focus();  // without a lock: ignored, logged
  EXPECT_TRUE(logs().contains("not focused"));

  port::ui::FocusLock again(*view);
  ASSERT_NE(again.context(), nullptr);
  EXPECT_EQ(again.context()->ctm().apply(port::gfx::Point{0, 0}), (port::gfx::Point{0, 20}));
}

TEST_F(WindowViewTest, ViewsWithoutAreaHaveNoFocusButDisplay) {
  // A width of 0 is accepted, unlike a negative one. There are no pixels to focus on or keep, but
  // displaying still counts as success.
  std::shared_ptr<View> view = View::create({0, 0, 0, 10});
  ASSERT_TRUE(view);
  EXPECT_FALSE(view->lock_focus());
  EXPECT_EQ(view->focus_context(), nullptr);
  EXPECT_TRUE(view->display());
  EXPECT_FALSE(view->backing_image());
}

TEST_F(WindowViewTest, SubviewFramesMapIntoTheWindowThroughFlippedSuperviews) {
  std::shared_ptr<Window> window = Window::create({0, 0, 200, 100});
  ASSERT_TRUE(window);
  View& content = *window->content_view();
  content.set_flipped(true);
  std::shared_ptr<View> child = View::create({10, 20, 30, 30});
  std::shared_ptr<View> grandchild = View::create({5, 5, 10, 10});
  ASSERT_TRUE(child && grandchild);
  ASSERT_TRUE(content.add_subview(child));
  // The grandchild joins a child that is already in the window, and must report that window as
  // well.
  ASSERT_TRUE(child->add_subview(grandchild));

  EXPECT_EQ(child->window(), window.get());
  EXPECT_EQ(grandchild->window(), window.get());
  EXPECT_EQ(child->frame_in_window(), (Rect{10, 50, 30, 30}));       // 100 − (20 + 30)
  EXPECT_EQ(grandchild->frame_in_window(), (Rect{15, 55, 10, 10}));  // child is not flipped
  child->set_flipped(true);
  EXPECT_EQ(grandchild->frame_in_window(), (Rect{15, 65, 10, 10}));  // 50 + 30 − (5 + 10)

  // Taking an ancestor or itself as a subview would close a loop in the tree.
  EXPECT_FALSE(grandchild->add_subview(child));  // an ancestor
  EXPECT_FALSE(child->add_subview(child));
  EXPECT_FALSE(child->add_subview(nullptr));

  // The local pointer still owns the grandchild, so it can be asked about its lost superview and
  // window.
  grandchild->remove_from_superview();
  EXPECT_EQ(grandchild->superview(), nullptr);
  EXPECT_EQ(grandchild->window(), nullptr);
  EXPECT_TRUE(child->subviews().empty());
}

TEST_F(WindowViewTest, RemovingTheLastReferenceFromTheTreeKeepsTheViewAliveUntilDone) {
  std::shared_ptr<Window> window = Window::create({0, 0, 50, 50});
  ASSERT_TRUE(window);
  std::weak_ptr<View> weak;
  {
    std::shared_ptr<View> child = View::create({0, 0, 5, 5});
    weak = child;
    // Moving the pointer in leaves the tree as the view's only owner.
    ASSERT_TRUE(window->content_view()->add_subview(std::move(child)));
  }
  // The temporary from lock() holds the view during the call and lets go at the end of the
  // statement, so the view must be gone by the next line.
  weak.lock()->remove_from_superview();
  EXPECT_TRUE(weak.expired());
  EXPECT_TRUE(window->content_view()->subviews().empty());
}

TEST_F(WindowViewTest, DrawRectThatReplacesTheContentViewFinishesItsDraw) {
  std::shared_ptr<Window> window = Window::create({0, 0, 100, 100});
  ASSERT_TRUE(window);
  // A weak pointer watches the first content view without keeping it alive, which would defeat the
  // check at the end.
  std::weak_ptr<View> first = window->content_view()->weak_from_this();
  std::shared_ptr<View> replacement = View::create({0, 0, 10, 10});
  ASSERT_TRUE(replacement);
  window->content_view()->set_draw_rect_handler([&](BitmapContext& context, const Rect&) {
    // The swap takes away the window's reference to the view whose handler is running. Unless the
    // draw holds one of its own, the handler and its captures would be destroyed in mid-call.
    ASSERT_TRUE(window->set_content_view(replacement));
    context.set_fill_color(kRed);  // the view being drawn is still there
    context.fill_rect({0, 0, 10, 10});
  });
  EXPECT_TRUE(window->display_if_needed());
  EXPECT_TRUE(first.expired());  // let go once its draw was done
  EXPECT_EQ(window->content_view(), replacement.get());
}

TEST_F(WindowViewTest, ContentViewFollowsTheWindowFrame) {
  std::shared_ptr<Window> window = Window::create({10, 20, 300, 200});
  ASSERT_TRUE(window);
  EXPECT_EQ(window->content_view()->frame(), (Rect{0, 0, 300, 200}));
  // Only the size carries over: the content view's origin stays at (0, 0) wherever the window
  // goes.
  ASSERT_TRUE(window->set_frame({50, 60, 120, 80}));
  EXPECT_EQ(window->content_view()->frame(), (Rect{0, 0, 120, 80}));

  // This odd frame must be overwritten when the view becomes the content view.
  std::shared_ptr<View> replacement = View::create({7, 7, 1, 1});
  ASSERT_TRUE(window->set_content_view(replacement));
  EXPECT_EQ(replacement->frame(), (Rect{0, 0, 120, 80}));
  EXPECT_EQ(replacement->window(), window.get());
  EXPECT_FALSE(window->set_content_view(nullptr));
}

TEST_F(WindowViewTest, StoreIsRemadeWhenTheWindowMovesToAScreenOfAnotherScale) {
  const uint32_t retina = port::ui::add_screen({1920, 0, 1440, 900}, {1920, 0, 1440, 900}, 2.0);
  ASSERT_NE(retina, 0u);
  std::shared_ptr<Window> window = Window::create({100, 100, 40, 30});
  ASSERT_TRUE(window);
  int draws = 0;
  window->content_view()->set_draw_rect_handler([&](BitmapContext&, const Rect&) { ++draws; });
  ASSERT_TRUE(window->display_if_needed());
  EXPECT_EQ(window->content_view()->backing_pixel_width(), 40);

  // x 2000 is past the main screen's right edge at 1920. The size stays 40 × 30, so the change of
  // scale alone must cause the second draw.
  ASSERT_TRUE(window->set_frame({2000, 100, 40, 30}));
  EXPECT_EQ(window->backing_scale_factor(), 2.0);
  ASSERT_TRUE(window->display_if_needed());
  EXPECT_EQ(draws, 2);  // the old pixels were at the wrong scale
  EXPECT_EQ(window->content_view()->backing_pixel_width(), 80);
  EXPECT_EQ(window->content_view()->backing_pixel_height(), 60);
}

TEST_F(WindowViewTest, WindowNumbersAreUniqueAndFindTheirWindow) {
  std::shared_ptr<Window> first = Window::create({0, 0, 10, 10});
  std::shared_ptr<Window> second = Window::create({0, 0, 10, 10});
  ASSERT_TRUE(first && second);
  EXPECT_GT(first->window_number(), 0);
  EXPECT_GT(second->window_number(), first->window_number());
  EXPECT_EQ(Window::with_number(second->window_number()), second);

  // The number is kept because the window itself is gone by the time it is looked up.
  const long gone = first->window_number();
  first.reset();
  // The lookup gives null and does not keep a window alive after its last owner lets go.
  EXPECT_EQ(Window::with_number(gone), nullptr);
  std::shared_ptr<Window> third = Window::create({0, 0, 10, 10});
  ASSERT_TRUE(third);
  EXPECT_GT(third->window_number(), second->window_number());  // numbers are never reused
  EXPECT_EQ(Window::with_number(0), nullptr);
}

TEST_F(WindowViewTest, WindowListIsFrontToBackByLevelThenRecency) {
  std::shared_ptr<Window> normal_old = Window::create({0, 0, 10, 10});
  std::shared_ptr<Window> floating = Window::create({0, 0, 10, 10});
  std::shared_ptr<Window> normal_new = Window::create({0, 0, 10, 10});
  std::shared_ptr<Window> hidden = Window::create({0, 0, 10, 10});
  ASSERT_TRUE(normal_old && floating && normal_new && hidden);
  floating->set_level(port::ui::kFloatingWindowLevel);
  // Ordered front before the others, yet it must stay first, since level outranks recency.
  floating->order_front();
  normal_old->order_front();
  normal_new->order_front();
  hidden->order_front();
  // Shown and then taken out, so its absence comes from order_out and not from never having been
  // shown.
  hidden->order_out();

  const std::vector<std::shared_ptr<Window>> expected{floating, normal_new, normal_old};
  EXPECT_EQ(Window::window_list(), expected);

  // Moves ahead of normal_new, which shares its level, but not past the floating window.
  normal_old->order_front();
  const std::vector<std::shared_ptr<Window>> reordered{floating, normal_old, normal_new};
  EXPECT_EQ(Window::window_list(), reordered);
  EXPECT_FALSE(hidden->is_visible());
}

TEST_F(WindowViewTest, RefusesFramesThatAreNotFiniteOrAbsurd) {
  const ScreenRect good{10, 10, 100, 100};
  // NaN and infinite values, negative sizes, sizes that are too large and origins that are too far
  // away, with one bad value in each frame.
  const std::vector<ScreenRect> refused{
      {kNaN, 0, 10, 10},  {0, kInfinity, 10, 10}, {0, 0, kNaN, 10},   {0, 0, 10, -kInfinity},
      {0, 0, -1, 10},     {0, 0, 10, -0.5},       {0, 0, 1e9, 10},    {0, 0, 10, 16385},
      {-1e7, 0, 10, 10},  {0, 1e300, 10, 10},
  };
  std::shared_ptr<Window> window = Window::create(good);
  ASSERT_TRUE(window);
  std::shared_ptr<View> view = View::create({0, 0, 10, 10});
  ASSERT_TRUE(view);
  for (const ScreenRect& frame : refused) {
    SCOPED_TRACE(::testing::Message() << frame.x << ", " << frame.y << ", " << frame.width
                                      << " x " << frame.height);
    // Cleared for each frame, so that a message from an earlier one cannot satisfy the check
    // below.
    logs().clear();
    EXPECT_EQ(Window::create(frame), nullptr);
    EXPECT_FALSE(window->set_frame(frame));
    // A refused frame must leave the old one whole, with no field already taken over.
    EXPECT_EQ(window->frame(), good);
    // The same numbers go through the view's own checks, which must refuse them too.
    const Rect rect{frame.x, frame.y, frame.width, frame.height};
    EXPECT_EQ(View::create(rect), nullptr);
    EXPECT_FALSE(view->set_frame(rect));
    EXPECT_EQ(view->frame(), (Rect{0, 0, 10, 10}));
    EXPECT_TRUE(logs().contains("refused"));
  }
  EXPECT_FALSE(window->set_background_color({kNaN, 0, 0, 1}));
}

}  // namespace
