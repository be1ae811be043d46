// The whiteboard canvas: its window rectangle for each screen size, the cache and its smallest
// size; and the container mode, with a bridge record standing in for the whiteboard bundle's:
// the views it builds, placing, the host window's notifications, the cursor over canvas and
// separator, giving the container back, and what happens without a usable bridge.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/anno_app_settings.h"
#include "engine/anno_bundle_loader.h"
#include "platform/mac/anno_platform_facts.h"
#include "platform/mac/anno_wb_bridge.h"
#include "platform/mac/anno_window_controller_nwb.h"
#include "platform/mac/anno_window_mac.h"
#include "port/sys/bundle.h"
#include "port/test/input_injection.h"
#include "port/test/port_test.h"
#include "port/ui/cursor.h"
#include "port/ui/screen.h"
#include "port/ui/window.h"
#include "tests/platform/mac/recording_window_observer.h"
#include "tests/platform/mac/scratch_resources.h"

namespace {

using port::gfx::Rect;
using port::ui::ScreenRect;

class WhiteboardCanvasTest : public port::test::PortTest {
 protected:
  void SetUp() override {
    PortTest::SetUp();
    ResetPlatformFactsForTesting();
    ResetWhiteboardBundleForTesting();
  }
  void TearDown() override {
    window_.reset();
    controller_.reset();
    SetWhiteboardBridgeForTesting(nullptr);
    ResetWhiteboardBundleForTesting();
    ResetPlatformFactsForTesting();
    PortTest::TearDown();
  }

  CAnnoWindowControllerNWB& Controller() {
    controller_ = CAnnoWindowControllerNWB::Create();
    controller_->SetAnnoMode(2, true, &delegate_);
    return *controller_;
  }

  RecordingControllerDelegate delegate_;
  std::shared_ptr<CAnnoWindowControllerNWB> controller_;
  std::unique_ptr<CAnnoWindowMac> window_;
};

// ---- Window rectangle -----------------------------------------------------------------------------

TEST_F(WhiteboardCanvasTest, WindowRectangleForEachVisibleFrame) {
  struct Case {
    ScreenRect frame;
    ScreenRect visible;
    Rect rect;
    port::ui::Size min_size;
  };
  const Case kCases[] = {
      // The largest 16:9 box is 810 high; 86 % is 697, 693 as a multiple of 9; 16:10 is 1108.
      {{0, 0, 1440, 900}, {0, 0, 1440, 875}, {166, 51, 1108, 693}, {304, 171}},
      // The box is capped at 1200: 1032, then 1026 high and 1641 wide.
      {{0, 0, 2560, 1440}, {0, 0, 2560, 1415}, {459.5, 154.5, 1641, 1026}, {448, 252}},
      // The visible frame is wider than 16:9: the box is its full height, 1055.
      {{0, 0, 1920, 1080}, {0, 0, 1920, 1055}, {240, 37.5, 1440, 900}, {400, 225}},
      // An offset visible frame moves the window with it.
      {{0, 0, 1920, 1080}, {0, 25, 1920, 1055}, {240, 62.5, 1440, 900}, {400, 225}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.visible.width << " x " << c.visible.height);
    port::ui::remove_all_screens();
    ASSERT_NE(port::ui::add_screen(c.frame, c.visible, 1.0), 0u);
    port::test::move_mouse({c.frame.width / 2, c.frame.height / 2});
    CAnnoWindowControllerNWB& controller = Controller();
    EXPECT_EQ(controller.CalWindowContentRect(), c.rect);
    EXPECT_EQ(controller.min_wb_size(), c.min_size);
  }
}

TEST_F(WhiteboardCanvasTest, RectangleIsKeptOnItsScreenAndRemadeOnAnother) {
  const uint32_t second = port::ui::add_screen({1920, 0, 1440, 900}, {1920, 0, 1440, 875}, 2.0);
  ASSERT_NE(second, 0u);
  CAnnoWindowControllerNWB& controller = Controller();
  port::test::move_mouse({500, 500});
  const Rect first = controller.CalWindowContentRect();
  EXPECT_EQ(first, (Rect{240, 37.5, 1440, 900}));
  port::test::move_mouse({1800, 100});  // same screen, elsewhere
  EXPECT_EQ(controller.CalWindowContentRect(), first);
  port::test::move_mouse({2500, 400});
  EXPECT_EQ(controller.CalWindowContentRect(), (Rect{2086, 51, 1108, 693}));
}

TEST_F(WhiteboardCanvasTest, WithoutAnyScreenTheRectangleStaysZero) {
  port::ui::remove_all_screens();
  EXPECT_EQ(Controller().CalWindowContentRect(), (Rect{}));
}

// The pointer starts at the main screen's bottom-left corner, on its bottom edge, which the screen
// test leaves out (macOS itself never reports a pointer there): the window still gets the main
// screen's size instead of none, with which no canvas could ever draw.
TEST_F(WhiteboardCanvasTest, APointerOnNoScreenPlacesTheWindowOnTheMainScreen) {
  const uint32_t second = port::ui::add_screen({1920, 0, 1440, 900}, {1920, 0, 1440, 875}, 2.0);
  ASSERT_NE(second, 0u);
  for (const port::gfx::Point pointer : {port::gfx::Point{0, 0}, port::gfx::Point{2500, 0}}) {
    SCOPED_TRACE(testing::Message() << pointer.x << ", " << pointer.y);
    port::test::move_mouse(pointer);
    EXPECT_EQ(Controller().CalWindowContentRect(), (Rect{240, 37.5, 1440, 900}));
  }
}

TEST_F(WhiteboardCanvasTest, UserResizeStopsAtTheSmallestSize) {
  port::test::move_mouse({500, 500});
  CAnnoWindowControllerNWB& controller = Controller();
  ASSERT_EQ(controller.CreateDocShareCanvas({}, nullptr), 0);
  port::ui::Window& window = *controller.AnnoCanvasWindow();
  EXPECT_EQ(window.frame(), (ScreenRect{240, 37.5, 1440, 900}));
  ASSERT_TRUE(window.perform_user_resize({100, 500}));
  EXPECT_EQ(window.frame().width, 400);
  EXPECT_EQ(window.frame().height, 500);
  ASSERT_EQ(delegate_.sizes.size(), 1u);
  EXPECT_EQ(delegate_.sizes[0], (std::pair<int64_t, int64_t>{400, 500}));
}

// ---- Container mode ---------------------------------------------------------------------------------

// The container the stand-in bridge hands out: flipped, like the whiteboard bundle's.
struct BridgeLog {
  std::vector<std::shared_ptr<port::ui::View>> made;
  std::vector<port::ui::View*> destroyed;
  bool gives_none = false;
};
BridgeLog g_bridge_log;

std::shared_ptr<port::ui::View> MakeContainer() {
  if (g_bridge_log.gives_none) return nullptr;
  std::shared_ptr<port::ui::View> container = port::ui::View::create({0, 0, 10, 10});
  container->set_flipped(true);
  g_bridge_log.made.push_back(container);
  return container;
}

void DestroyContainer(const std::shared_ptr<port::ui::View>& container) {
  g_bridge_log.destroyed.push_back(container.get());
}

// A bundle of the container calls only: the record ends before the proxy calls.
constexpr AnnoWBBridgeClass kTestBridge{kAnnoWBBridgeSignature, kAnnoWBBridgeClassContainerSize,
                                        &MakeContainer, &DestroyContainer, nullptr, nullptr};

class ContainerCanvasTest : public WhiteboardCanvasTest {
 protected:
  void SetUp() override {
    WhiteboardCanvasTest::SetUp();
    g_bridge_log = {};
    SetWhiteboardBridgeForTesting(&kTestBridge);
    host_ = port::ui::Window::create({200, 100, 1000, 800});
    host_->set_style_mask(port::ui::kWindowStyleMaskTitled);  // so that it can become key
    host_->make_key_and_order_front();
  }
  void TearDown() override {
    window_.reset();
    controller_.reset();
    host_.reset();
    g_bridge_log = {};
    WhiteboardCanvasTest::TearDown();
  }

  // The whiteboard canvas in a container of 800 x 600 at (100, 100) of the host's content view.
  CAnnoWindowMac& OpenInHost() {
    settings_.mode = kAnnoModeWhiteboard;
    window_ = std::make_unique<CAnnoWindowMac>(settings_);
    window_->SetObserver(&observer_);
    const tagAnnoWindow where{host_->content_view(), {100, 100, 900, 700}, {0, 0}, 1.0f, 0};
    EXPECT_EQ(window_->CreateCanvas(&where), 0u);
    return *window_;
  }
  port::ui::View& Container() { return *window_->controller()->AnnoCanvasView()->superview(); }

  CAnnoAppSettings settings_;
  RecordingWindowObserver observer_;
  std::shared_ptr<port::ui::Window> host_;
};

TEST_F(ContainerCanvasTest, CanvasSitsInTheBridgesContainerInTheHostsView) {
  OpenInHost();
  ASSERT_EQ(g_bridge_log.made.size(), 1u);
  port::ui::View& container = Container();
  EXPECT_EQ(&container, g_bridge_log.made[0].get());
  EXPECT_EQ(container.superview(), host_->content_view());
  EXPECT_EQ(container.frame(), (Rect{100, 100, 800, 600}));
  // The separator along the right edge, then the canvas view in front of it.
  ASSERT_EQ(container.subviews().size(), 2u);
  EXPECT_EQ(container.subviews()[0]->frame(), (Rect{799, 0, 1, 600}));
  EXPECT_EQ(container.subviews()[1].get(), window_->GetCanvasView());
  EXPECT_EQ(window_->controller()->AnnoCanvasWindow(), nullptr);
  EXPECT_EQ(window_->GetWindowNumber(), host_->window_number());
  EXPECT_EQ(observer_.screens, std::vector<uint32_t>{1});
}

TEST_F(ContainerCanvasTest, PlacingMovesTheContainerAndLaysTheCanvasOutBelowTheToolbar) {
  OpenInHost();
  std::shared_ptr<port::ui::View> other = port::ui::View::create({0, 0, 1000, 800});
  host_->content_view()->add_subview(other);
  EXPECT_EQ(window_->SetWindowFrame({0, 0, 640, 480}, other.get()), 0u);
  EXPECT_EQ(Container().superview(), other.get());
  EXPECT_EQ(Container().frame(), (Rect{0, 0, 640, 480}));
  EXPECT_EQ(window_->GetCanvasView()->frame(), (Rect{0, 48, 638, 432}));
  // The separator keeps to the right edge, at the container's full height.
  EXPECT_EQ(Container().subviews()[0]->frame(), (Rect{639, 0, 1, 480}));
  ASSERT_EQ(observer_.sizes.size(), 1u);
  EXPECT_EQ(observer_.sizes[0].width, 638);
  EXPECT_EQ(observer_.sizes[0].height, 432);
  // Showing and opacity need a window of the canvas's own: nothing happens.
  EXPECT_EQ(window_->SetVisible(false), 0u);
  EXPECT_FALSE(window_->GetCanvasView()->is_hidden());
}

TEST_F(ContainerCanvasTest, FollowsTheHostWindowsNotifications) {
  OpenInHost();
  host_->set_frame({250, 100, 1000, 800});
  host_->miniaturize();
  host_->deminiaturize();
  EXPECT_EQ(observer_.placements, (std::vector<bool>{false, true, false}));
  host_->close();
  EXPECT_EQ(observer_.closes, 1);
}

TEST_F(ContainerCanvasTest, ToolCursorOnlyWhileThePointerIsOnTheCanvas) {
  ScratchResources resources("container_cursor");
  resources.AddPng("anno_cursor_pan", 32, 32);
  OpenInHost();
  // The canvas is laid out in the container when the container is placed.
  ASSERT_EQ(window_->SetWindowFrame({100, 100, 900, 701}, host_->content_view()), 0u);
  ASSERT_EQ(window_->SetToolCursor(43), 0u);  // the pan tool
  CAnnoCanvasView& view = *window_->GetCanvasView();
  port::ui::Event entered;
  entered.type = port::ui::EventType::kMouseEntered;
  struct Case {
    const char* what;
    port::gfx::Point window_point;
    const char* cursor;
  };
  // The container spans (100..900, 100..700) of the host window; the separator is its last
  // point column; the top 48 points (of the flipped container) are the host's toolbar.
  const Case kCases[] = {{"on the canvas", {300, 400}, "anno_cursor_pan"},
                         {"on the separator", {899.5, 400}, "arrow"},
                         {"on the toolbar", {300, 690}, "arrow"}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    port::ui::Cursor::clear_history();
    entered.location_in_window = c.window_point;
    EXPECT_EQ(window_->controller()->ViewMouseEntered(view, entered), 0);
    EXPECT_EQ(port::ui::Cursor::history(), std::vector<std::string>{c.cursor});
  }
}

TEST_F(ContainerCanvasTest, DisposingGivesTheContainerBack) {
  OpenInHost();
  port::ui::View* container = &Container();
  EXPECT_EQ(window_->DisposeCanvas(), 0u);
  EXPECT_EQ(g_bridge_log.destroyed, std::vector<port::ui::View*>{container});
  EXPECT_EQ(container->superview(), nullptr);
  EXPECT_EQ(window_->GetCanvasView(), nullptr);
  host_->set_frame({300, 100, 1000, 800});
  EXPECT_TRUE(observer_.placements.empty());  // no longer followed
}

TEST_F(ContainerCanvasTest, NoCanvasWithoutAUsableBridgeOrHostWindow) {
  settings_.mode = kAnnoModeWhiteboard;
  window_ = std::make_unique<CAnnoWindowMac>(settings_);
  const tagAnnoWindow in_host{host_->content_view(), {0, 0, 400, 300}, {0, 0}, 1.0f, 0};

  g_bridge_log.gives_none = true;
  EXPECT_EQ(window_->CreateCanvas(&in_host), 1u);
  EXPECT_TRUE(logs().contains("the bridge gave no container"));

  // No whiteboard bundle anywhere.
  SetWhiteboardBridgeForTesting(nullptr);
  port::sys::set_main_bundle_path(testing::TempDir() + "no_such_host");
  EXPECT_EQ(window_->CreateCanvas(&in_host), 1u);

  // A bundle whose "WBBridge" is a class of another shape.
  port::sys::set_main_bundle_path(std::string(ANNO_TEST_BUNDLES_DIR) + "/beside/Host");
  EXPECT_EQ(window_->CreateCanvas(&in_host), 1u);
  EXPECT_TRUE(logs().contains("is no bridge"));

  // A parent view outside any window.
  SetWhiteboardBridgeForTesting(&kTestBridge);
  std::shared_ptr<port::ui::View> loose = port::ui::View::create({0, 0, 400, 300});
  const tagAnnoWindow loose_parent{loose.get(), {0, 0, 400, 300}, {0, 0}, 1.0f, 0};
  EXPECT_EQ(window_->CreateCanvas(&loose_parent), 1u);
  EXPECT_FALSE(window_->IsCanvasCreated());
}

}  // namespace
