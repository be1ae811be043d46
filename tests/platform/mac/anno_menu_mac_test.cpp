// The page-navigation menu: its window beside the canvas window, the controls each page number
// shows and enables, the layout's widths and places, placement changes from any thread, the clicks
// its observer hears, hover, and the backgrounds it draws.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "platform/mac/anno_canvas_view.h"
#include "platform/mac/anno_menu_mac.h"
#include "port/test/input_injection.h"
#include "port/test/port_test.h"
#include "port/ui/window.h"

namespace {

using port::gfx::Point;
using port::gfx::Rect;
using port::ui::ScreenRect;

// With a menu of 40 by 40 points, this frame puts the menu at x = 100 + 640 - 40 - 8 = 692 and y =
// 200 + 8 = 208.
constexpr ScreenRect kCanvasFrame{100, 200, 640, 480};

// Stands in for the host: it notes each button number it hears and answers through handled with
// whatever acts holds. It never changes the page itself, so the menu keeps its state between
// clicks.
class RecordingMenuObserver final : public CAnnoMenuObserver {
 public:
  uint32_t OnMenuButtonClick(uint32_t button, bool* handled) override {
    buttons.push_back(button);
    *handled = acts;
    return 0;
  }
  // Button numbers in the order of the clicks; the add button reports 0 and the next button 2.
  std::vector<uint32_t> buttons;
  bool acts = true;
};

class MenuTest : public port::test::PortTest {
 protected:
  void SetUp() override {
    PortTest::SetUp();
    canvas_window_ = port::ui::Window::create(kCanvasFrame);
    ASSERT_NE(canvas_window_, nullptr);
    canvas_view_ = CAnnoCanvasView::Create({0, 0, kCanvasFrame.width, kCanvasFrame.height});
    // The placement given to Init names the view, not the window. The menu reaches its later
    // parent window through that view, so the view is put into the window first.
    canvas_window_->set_content_view(canvas_view_);
    canvas_window_->order_front();
    menu_ = std::make_unique<CAnnoMenuMac>(&observer_);
    ASSERT_EQ(menu_->Init(Placement(kCanvasFrame)), 0u);
  }
  void TearDown() override {
    // The menu holds pointers to the observer and the canvas view, so it goes first. A test may
    // already have destroyed it, in which case this does nothing.
    menu_.reset();
    canvas_window_->close();
    canvas_window_.reset();
    canvas_view_.reset();
    PortTest::TearDown();
  }

  // Turns an origin and size into edges: {100, 200, 640, 480} becomes {100, 200, 740, 680}.
  tagAnnoMenuPlacement Placement(const ScreenRect& frame) {
    const auto left = static_cast<int32_t>(frame.x);
    const auto top = static_cast<int32_t>(frame.y);
    return {canvas_view_.get(),
            {left, top, left + static_cast<int32_t>(frame.width),
             top + static_cast<int32_t>(frame.height)},
            nullptr};
  }
  CAnnoMenuController& Controller() { return *menu_->Controller(); }
  // Usable only until Uninit, after which GetMenuWindow returns null.
  port::ui::Window& MenuWindow() { return *menu_->GetMenuWindow(); }
  // A screen point inside a control, `inset` points from its bottom-left corner.
  Point OnControl(const port::ui::View& control, double inset = 12) {
    const Rect in_window = control.frame_in_window();
    return {MenuWindow().frame().x + in_window.x + inset,
            MenuWindow().frame().y + in_window.y + inset};
  }
  // The menu window sits 8 points from the canvas window's right and bottom edges.
  void ExpectAlignedTo(const ScreenRect& parent) {
    const ScreenRect menu = MenuWindow().frame();
    EXPECT_EQ(menu.x, parent.x + parent.width - menu.width - 8);
    EXPECT_EQ(menu.y, parent.y + 8);
  }

  RecordingMenuObserver observer_;
  std::shared_ptr<port::ui::Window> canvas_window_;
  std::shared_ptr<CAnnoCanvasView> canvas_view_;
  std::unique_ptr<CAnnoMenuMac> menu_;
};

TEST_F(MenuTest, OnePageIsAFortyPointSquareWithTheAddButtonOnly) {
  port::ui::Window& window = MenuWindow();
  EXPECT_EQ(window.title(), kAnnoMenuWindowTitle);
  EXPECT_FALSE(window.is_opaque());
  EXPECT_FALSE(window.is_visible());  // until shown
  // One button with a margin of 8 on both sides: 8 + 24 + 8 = 40.
  EXPECT_EQ(window.frame().width, 40);
  EXPECT_EQ(window.frame().height, 40);
  EXPECT_EQ(Controller().AddPageButton()->frame(), (Rect{8, 8, 24, 24}));
  EXPECT_FALSE(Controller().AddPageButton()->is_hidden());
  EXPECT_TRUE(Controller().PrevPageButton()->is_hidden());
  EXPECT_TRUE(Controller().NextPageButton()->is_hidden());
  EXPECT_TRUE(Controller().PageNumberField()->is_hidden());
  // Back to one page after several: the square again.
  ASSERT_EQ(menu_->SetPageNumber(2, 3), 0u);
  ASSERT_EQ(menu_->SetPageNumber(1, 1), 0u);
  EXPECT_EQ(window.frame().width, 40);
  EXPECT_EQ(Controller().AddPageButton()->frame(), (Rect{8, 8, 24, 24}));
  EXPECT_TRUE(Controller().PageNumberField()->is_hidden());
}

TEST_F(MenuTest, PageNumbersEnableTheButtonsAndShowTheNumber) {
  struct Case {
    uint32_t current;
    uint32_t total;
    bool previous;
    bool next;
    bool add;
    const char* shown;
  };
  // Previous needs a current page above 1, next needs one below the total, and add needs fewer
  // than 20 pages: 19 still allows it, while 20 and 30 do not. A button that cannot act is
  // disabled, not hidden.
  const Case kCases[] = {
      {1, 5, false, true, true, "1"},   {5, 5, true, false, true, "5"},
      {3, 20, true, true, false, "3"},  {3, 19, true, true, true, "3"},
      {12, 30, true, true, false, "12"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.current << " of " << c.total);
    ASSERT_EQ(menu_->SetPageNumber(c.current, c.total), 0u);
    EXPECT_FALSE(Controller().PrevPageButton()->is_hidden());
    EXPECT_FALSE(Controller().NextPageButton()->is_hidden());
    EXPECT_FALSE(Controller().PageNumberField()->is_hidden());
    EXPECT_EQ(Controller().PrevPageButton()->IsEnabled(), c.previous);
    EXPECT_EQ(Controller().NextPageButton()->IsEnabled(), c.next);
    EXPECT_EQ(Controller().AddPageButton()->IsEnabled(), c.add);
    EXPECT_EQ(Controller().PageNumberField()->Text(), c.shown);
  }
}

TEST_F(MenuTest, SeveralPagesLayTheControlsOutFromTheLeft) {
  const ScreenRect before = MenuWindow().frame();
  ASSERT_EQ(menu_->SetPageNumber(2, 4), 0u);
  const Rect field = Controller().PageNumberField()->frame();
  ASSERT_GT(field.width, 0);
  const ScreenRect after = MenuWindow().frame();
  // From the left: margin 8, button 24, gap 4, the field, gap 4, button 24, gap 8, button 24,
  // margin 8. Without the field that makes 104. The sum is rounded up so the window has a whole
  // width.
  EXPECT_EQ(after.width, std::ceil(104 + field.width));
  // The window grows to the left, which keeps its distance from the canvas window's right edge.
  EXPECT_EQ(after.x + after.width, before.x + before.width);  // the right edge stays
  EXPECT_EQ(after.height, 40);
  EXPECT_EQ(Controller().PrevPageButton()->frame(), (Rect{8, 8, 24, 24}));
  EXPECT_EQ(field.x, 36);
  EXPECT_EQ(field.y, std::floor((40 - field.height) / 2));
  EXPECT_EQ(Controller().NextPageButton()->frame(), (Rect{40 + field.width, 8, 24, 24}));
  EXPECT_EQ(Controller().AddPageButton()->frame(), (Rect{72 + field.width, 8, 24, 24}));
}

TEST_F(MenuTest, AFieldAsWideAsThreeDigits) {
  // Read while the field is still hidden: its width is already set at one page and does not depend
  // on the number shown, so the buttons stay put from page 9 to 10 or 99 to 100.
  const Rect field = Controller().PageNumberField()->frame();
  ASSERT_EQ(menu_->SetPageNumber(777, 800), 0u);
  EXPECT_EQ(Controller().PageNumberField()->frame().width, field.width);
  EXPECT_GT(field.width, 16);
}

TEST_F(MenuTest, ACurrentPageBeyondTheCountIsRefused) {
  ASSERT_EQ(menu_->SetPageNumber(2, 5), 0u);
  const ScreenRect frame = MenuWindow().frame();
  // The refusal returns 1 before anything changes: text, buttons and frame all still belong to
  // page 2 of 5.
  EXPECT_EQ(menu_->SetPageNumber(3, 2), 1u);
  EXPECT_EQ(Controller().PageNumberField()->Text(), "2");
  EXPECT_TRUE(Controller().NextPageButton()->IsEnabled());
  EXPECT_EQ(MenuWindow().frame(), frame);
  EXPECT_EQ(menu_->SetPageNumber(2, 5), 0u);  // as before: nothing to do
}

TEST_F(MenuTest, ShownBesideTheCanvasWindowAndHiddenAgain) {
  ASSERT_EQ(menu_->Show(), 0u);
  EXPECT_TRUE(MenuWindow().is_visible());
  EXPECT_EQ(MenuWindow().parent_window(), canvas_window_.get());
  ExpectAlignedTo(kCanvasFrame);
  // The canvas window carries its child along when it moves.
  ASSERT_TRUE(canvas_window_->set_frame({300, 100, 640, 480}));
  // The menu's place follows to x = 300 + 640 - 40 - 8 = 892 and y = 108, with no call to the
  // menu.
  ExpectAlignedTo(canvas_window_->frame());
  ASSERT_EQ(menu_->Hide(), 0u);
  EXPECT_FALSE(MenuWindow().is_visible());
  // Hiding also detaches the menu, so a hidden menu no longer moves with the canvas window.
  EXPECT_EQ(MenuWindow().parent_window(), nullptr);
}

TEST_F(MenuTest, OnlyANewSizeOfTheCanvasAlignsTheMenuAgain) {
  ASSERT_EQ(menu_->Show(), 0u);
  // Put off its place, to see whether the next placement moves it.
  ASSERT_TRUE(MenuWindow().set_frame({10, 10, 40, 40}));
  // Same size at another origin: no alignment, since a moving parent already carries its child. On
  // the main thread the call has done its work when it returns, so no pump is needed.
  ASSERT_EQ(menu_->SetAnnoWindowAsync(Placement({150, 250, 640, 480})), 0u);
  EXPECT_EQ(MenuWindow().frame(), (ScreenRect{10, 10, 40, 40}));

  ASSERT_TRUE(canvas_window_->set_frame({100, 200, 700, 480}));
  ASSERT_EQ(menu_->SetAnnoWindowAsync(Placement({100, 200, 700, 480})), 0u);
  // The new width of 700 gives x = 100 + 700 - 40 - 8 = 752.
  ExpectAlignedTo(canvas_window_->frame());
}

TEST_F(MenuTest, PlacementsFromAnotherThreadRunOnTheMainThreadWithTheLatestFrame) {
  ASSERT_EQ(menu_->Show(), 0u);
  ASSERT_TRUE(MenuWindow().set_frame({10, 10, 40, 40}));
  ASSERT_TRUE(canvas_window_->set_frame({100, 200, 500, 300}));
  std::thread host([this] {
    menu_->SetAnnoWindowAsync(Placement({100, 200, 640, 480}));  // same size: stays
    menu_->SetAnnoWindowAsync(Placement({100, 200, 500, 300}));
  });
  // Joining first makes sure both placements are queued, so the unchanged frame shows that they
  // wait for the main thread's loop and do not run on the caller's thread.
  host.join();
  EXPECT_EQ(MenuWindow().frame(), (ScreenRect{10, 10, 40, 40}));  // nothing ran yet
  pump();
  ExpectAlignedTo(canvas_window_->frame());

  // Queued work finds a destroyed menu gone and does nothing.
  std::thread late([this] { menu_->SetAnnoWindowAsync(Placement({0, 0, 300, 300})); });
  // The work is queued while the menu is alive and run by pump() after it is gone, so it must not
  // rely on the menu still existing.
  late.join();
  menu_.reset();
  pump();
}

TEST_F(MenuTest, ClicksReachTheObserverOnlyFromEnabledButtons) {
  ASSERT_EQ(menu_->Show(), 0u);
  ASSERT_EQ(menu_->SetPageNumber(1, 3), 0u);
  port::test::click(OnControl(*Controller().AddPageButton()));
  port::test::click(OnControl(*Controller().NextPageButton()));
  port::test::click(OnControl(*Controller().PrevPageButton()));  // disabled on page 1
  EXPECT_EQ(observer_.buttons, (std::vector<uint32_t>{0, 2}));

  // A press that leaves the button before the release is no click.
  port::test::drag_along({OnControl(*Controller().NextPageButton()),
                          OnControl(*Controller().NextPageButton(), 40)});
  EXPECT_EQ(observer_.buttons.size(), 2u);
}

TEST_F(MenuTest, ClickResultsSayWhetherTheObserverActed) {
  // 0 means the observer set handled, 1 that it did not. Without an observer the result is 0 too,
  // so 0 alone does not prove that anyone acted.
  EXPECT_EQ(menu_->OnMenuButtonClick(1), 0u);
  observer_.acts = false;
  EXPECT_EQ(menu_->OnMenuButtonClick(1), 1u);
  CAnnoMenuMac alone(nullptr);
  EXPECT_EQ(alone.OnMenuButtonClick(1), 0u);
}

// The alpha of one device pixel of a view's backing store, from its bottom-left corner (y up).
int AlphaAt(port::ui::View& view, int x, int y) {
  // Draws the view first, so the pixels read are up to date.
  EXPECT_TRUE(view.display());
  const std::optional<port::gfx::Image> image = view.backing_image();
  // -1 is no possible alpha, so a missing image cannot pass for a transparent pixel.
  if (!image.has_value()) return -1;
  // Image rows count from the top, so y is flipped: in an image 24 pixels high, y = 3 is row 20.
  // Byte 3 of a pixel is its alpha.
  return image->pixel_bytes(x, image->height() - 1 - y)[3];
}

TEST_F(MenuTest, HoverShowsABackgroundThatDisablingTakesAway) {
  ASSERT_EQ(menu_->Show(), 0u);
  ASSERT_EQ(menu_->SetPageNumber(2, 3), 0u);
  CAnnoMenuButton& next = *Controller().NextPageButton();
  EXPECT_EQ(AlphaAt(next, 12, 3), 0);  // below the icon: clear
  port::test::move_mouse(OnControl(next));
  EXPECT_TRUE(next.IsHovered());
  // 0.7 * 255 is 178.5, so with the tolerance of 2 the values 177 to 180 pass.
  EXPECT_NEAR(AlphaAt(next, 12, 3), 0.7 * 255, 2);
  EXPECT_EQ(AlphaAt(next, 0, 0), 0);  // the rounded corner
  ASSERT_EQ(menu_->SetPageNumber(3, 3), 0u);  // the last page: next is disabled
  // The pointer has not moved. Disabling the button is what ends the hover, and the background
  // goes with it.
  EXPECT_FALSE(next.IsHovered());
  EXPECT_EQ(AlphaAt(next, 12, 3), 0);
  port::test::move_mouse({0, 0});
}

TEST_F(MenuTest, TheBackgroundIsATranslucentRoundedRectangleAndTheIconsAreStroked) {
  port::ui::View& content = *MenuWindow().content_view();
  EXPECT_NEAR(AlphaAt(content, 20, 2), 0.7 * 255, 2);
  EXPECT_EQ(AlphaAt(content, 0, 0), 0);
  // The plus of the add-page icon: its centre, 3/4 across and 1/4 up from the bottom.
  EXPECT_GT(AlphaAt(*Controller().AddPageButton(), 18, 6), 128);
  EXPECT_EQ(AlphaAt(*Controller().AddPageButton(), 12, 12), 0);  // the page is not filled
}

TEST_F(MenuTest, TheMenuDrawsItselfWithoutAnyoneDisplayingIt) {
  ASSERT_EQ(menu_->Show(), 0u);
  ASSERT_EQ(menu_->SetPageNumber(2, 3), 0u);
  port::test::move_mouse(OnControl(*Controller().NextPageButton()));
  // Unlike AlphaAt, this does not call display(). It sees only what the menu has drawn by itself,
  // so a change that forgets to redraw fails here.
  auto alpha = [](const port::ui::View& view, int x, int y) {
    const std::optional<port::gfx::Image> image = view.backing_image();
    return image.has_value() ? image->pixel_bytes(x, image->height() - 1 - y)[3] : -1;
  };
  EXPECT_NEAR(alpha(*MenuWindow().content_view(), 20, 2), 0.7 * 255, 2);
  EXPECT_NEAR(alpha(*Controller().NextPageButton(), 12, 3), 0.7 * 255, 2);  // hovered
  port::test::move_mouse({0, 0});
  EXPECT_EQ(alpha(*Controller().NextPageButton(), 12, 3), 0);
}

TEST_F(MenuTest, UninitClosesTheWindow) {
  ASSERT_EQ(menu_->Show(), 0u);
  ASSERT_EQ(menu_->Uninit(), 0u);
  EXPECT_EQ(menu_->GetMenuWindow(), nullptr);
  EXPECT_TRUE(canvas_window_->child_windows().empty());
  // Calls after Uninit are accepted and return 0 although there is no window any more. TearDown
  // then destroys the menu in this state.
  EXPECT_EQ(menu_->Show(), 0u);
  EXPECT_EQ(menu_->SetPageNumber(1, 2), 0u);
}

}  // namespace
