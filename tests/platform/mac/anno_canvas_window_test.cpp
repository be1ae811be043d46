// The classic and whiteboard canvases on the window server: what the window list shows of them,
// input injected at screen points reaching the observer as records, the global hook, placing,
// showing from other threads, the window manager's icon rule, notifications and disposal.
#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "engine/anno_app_settings.h"
#include "platform/mac/anno_canvas_view.h"
#include "platform/mac/anno_platform_facts.h"
#include "platform/mac/anno_window_controller.h"
#include "platform/mac/anno_window_mac.h"
#include "port/rt/main_queue.h"
#include "port/sys/foreign_windows.h"
#include "port/sys/platform_facts.h"
#include "port/test/input_injection.h"
#include "port/test/port_test.h"
#include "port/ui/input_injection.h"
#include "port/ui/screen.h"
#include "port/ui/window.h"
#include "port/ui/window_list.h"
#include "tests/platform/mac/recording_window_observer.h"

namespace {

using port::gfx::Point;
using port::test::MouseButton;
using port::ui::kEventModifierFlagCommand;
using port::ui::kEventModifierFlagControl;

// The classic canvas of these tests: a presenter's, at (100, 100) on the screen, 800 x 600.
constexpr tagAnnoRect kCanvasRect{100, 100, 900, 700};
// kCanvasRect again as a screen origin and a height, 700 - 100 = 600, for OnCanvas to turn over
// the y axis. The view point (50, 50) becomes the screen point (150, 650). A change to kCanvasRect
// has to be made here too.
constexpr double kLeft = 100;
constexpr double kBottom = 100;
constexpr double kHeight = 600;

// The screen point over a point of the classic canvas view (flipped: y from its top).
Point OnCanvas(double x, double y) { return {kLeft + x, kBottom + kHeight - y}; }

// Expected l_param values are built with the same packing function as the records, so the tests do
// not depend on the layout of the packed value.
uint64_t Packed(int x, int y) { return AnnoPackPoint(x, y); }

// Drives a real canvas window object: tests inject input at screen points or change the window,
// then compare what RecordingWindowObserver collected.
class CanvasWindowTest : public port::test::PortTest {
 protected:
  void SetUp() override {
    PortTest::SetUp();
    ResetPlatformFactsForTesting();
  }
  // The window goes first, while the observer it was given by address is still alive and the
  // platform facts are unchanged.
  void TearDown() override {
    window_.reset();
    ResetPlatformFactsForTesting();
    PortTest::TearDown();
  }

  // A canvas window object for the mode, its canvas created at rect (or the whiteboard's own
  // rectangle), shown and taking input.
  CAnnoWindowMac& Open(uint32_t mode, tagAnnoRect rect = kCanvasRect, void* parent = nullptr) {
    // The mode has to be in the settings before the window object is made from them; tests that
    // need other settings, such as sharer, also set them before calling Open.
    settings_.mode = mode;
    port::test::move_mouse({500, 500});  // the whiteboard window goes on the screen under it
    // The new object is built before the assignment destroys the old one, so two would exist for a
    // moment. Tests that open several canvases reset window_ first.
    window_ = std::make_unique<CAnnoWindowMac>(settings_);
    window_->SetObserver(&observer_);
    const tagAnnoWindow where{parent, rect, {0, 0}, 1.0f, 0};
    // EXPECT and not ASSERT, because ASSERT needs a function that returns void and this one
    // returns a reference.
    EXPECT_EQ(window_->CreateCanvas(&where), 0u);
    EXPECT_EQ(window_->SetVisible(true), 0u);
    EXPECT_EQ(window_->RunInput(), 0u);
    // Drops only the input records made while opening. Screens, keys and other records stay: one
    // test reads the screen reported during creation, and another clears the keys itself.
    observer_.inputs.clear();
    return *window_;
  }
  // Looks the window up at each call. It may be used only after Open and while the canvas exists,
  // since both pointers are followed unchecked.
  port::ui::Window& CanvasWindow() { return *window_->controller()->AnnoCanvasWindow(); }

  CAnnoAppSettings settings_;
  RecordingWindowObserver observer_;
  std::unique_ptr<CAnnoWindowMac> window_;
};

// ---- What the window server shows ------------------------------------------------------------------

TEST_F(CanvasWindowTest, WindowListShowsEachCanvasKindWithItsLook) {
  struct Case {
    uint32_t mode;
    const char* title;
    int level;
    bool opaque;
    bool shadow;
    uint64_t style_mask;
  };
  // Modes 1 and 2 must look alike from outside. Only mode 0 is transparent, has no shadow and lies
  // at level 96.
  const Case kCases[] = {
      {0, "Annotation - Pelk", 96, false, false, 128},
      {1, "Whiteboard - Pelk", 0, true, true, 11},  // the classic canvas's titled window
      {2, "Whiteboard - Pelk", 0, true, true, 11},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.mode);
    Open(c.mode);
    const port::ui::Window& window = CanvasWindow();
    EXPECT_EQ(window.title(), c.title);
    EXPECT_EQ(window.level(), c.level);
    EXPECT_EQ(window.is_opaque(), c.opaque);
    EXPECT_EQ(window.background_color().alpha, c.opaque ? 1.0 : 0.0);
    EXPECT_EQ(window.has_shadow(), c.shadow);
    EXPECT_EQ(window.style_mask(), c.style_mask);
    EXPECT_EQ(window.collection_behavior(), 256u);
    EXPECT_TRUE(window.can_become_key_window());
    EXPECT_TRUE(window.is_key_window());
    EXPECT_EQ(window_->GetWindowNumber(), window.window_number());
    EXPECT_NE(window_->GetCanvasView(), nullptr);
    // Without this flag the loop would pass even if the canvas were absent from the list, since
    // its checks run only for a matching number.
    bool listed = false;
    for (const port::ui::WindowInfo& info :
         port::ui::copy_window_info(port::ui::kWindowListOptionOnScreenOnly, 0)) {
      if (info.number != window.window_number()) continue;
      listed = true;
      EXPECT_EQ(info.window_name, c.title);
      EXPECT_EQ(info.layer, c.level);
    }
    EXPECT_TRUE(listed);
    // Closes this canvas before the next round opens one; the window reference taken above is dead
    // from here on.
    window_.reset();
  }
}

TEST_F(CanvasWindowTest, PresenterCanvasKeepsItsRectangleAndAViewersIsConverted) {
  Open(0);
  // The rectangle is given as edges and the frame as origin and size: 900 - 100 = 800 wide and 700
  // - 100 = 600 high. GetContentRect gives the edges back.
  EXPECT_EQ(CanvasWindow().frame(), (port::ui::ScreenRect{100, 100, 800, 600}));
  const tagAnnoRect content = window_->GetContentRect();
  EXPECT_EQ(content.left, 100);
  EXPECT_EQ(content.top, 100);
  EXPECT_EQ(content.right, 900);
  EXPECT_EQ(content.bottom, 700);
  window_.reset();

  // A viewer's rectangle is in the host view's coordinates: here a flipped view filling a host
  // window at (300, 200), so (100, 50) from its top-left corner is 150 above the window's bottom.
  std::shared_ptr<port::ui::Window> host = port::ui::Window::create({300, 200, 1000, 800});
  std::shared_ptr<port::ui::View> parent = port::ui::View::create({0, 0, 1000, 800});
  // Flipped, so y in the viewer's rectangle counts down from the top and the conversion has to
  // turn it over as well as shift it.
  parent->set_flipped(true);
  host->content_view()->add_subview(parent);
  settings_.sharer = 0;
  Open(0, {100, 50, 900, 650}, parent.get());
  // The left edge is 300 + 100 = 400. The host's top is at 200 + 800 = 1000, so the canvas's top
  // is at 1000 - 50 = 950 and its bottom, 600 lower, at 350.
  EXPECT_EQ(CanvasWindow().frame(), (port::ui::ScreenRect{400, 350, 800, 600}));
  // A true first argument leaves the rectangle as it is even with a parent given; a false one does
  // the same when there is no parent to convert from.
  EXPECT_EQ(ConvertViewRectToScreen(true, {1, 2, 3, 4}, parent.get()).top, 2);
  EXPECT_EQ(ConvertViewRectToScreen(false, {1, 2, 3, 4}, nullptr).right, 3);
}

TEST_F(CanvasWindowTest, TitleIsReadAsCodePointsWithInvalidOnesReplaced) {
  Open(2);
  // 0x1F600 is valid and takes four bytes in UTF-8. 0xDC00 is a lone surrogate and 0x110000 lies
  // just past the last code point, 0x10FFFF, so each becomes U+FFFD, the bytes EF BF BD. The
  // closing 0 ends the title.
  const wchar_t title[] = {L'B', L'o', L'a', L'r', L'd', L' ', 0x1F600, 0xDC00, 0x110000, 0};
  window_->SetTitle(title);
  EXPECT_EQ(CanvasWindow().title(), "Board \xF0\x9F\x98\x80\xEF\xBF\xBD\xEF\xBF\xBD");
  EXPECT_TRUE(logs().contains("2 invalid code points replaced"));
  // A null title clears the old one instead of keeping it.
  window_->SetTitle(nullptr);
  EXPECT_EQ(CanvasWindow().title(), "");
}

// ---- Input ----------------------------------------------------------------------------------------

TEST_F(CanvasWindowTest, PressDragAndReleaseArriveAsPointerRecords) {
  Open(0);
  // Fractions are rounded to whole points, halves upwards here: (60.4, 40.5) is recorded as (60,
  // 41). The one drag step gives two records, 0x200 and 0x20, at the same point.
  port::test::drag_along({OnCanvas(50, 50), OnCanvas(60.4, 40.5)});
  const std::vector<AnnoInputEvent> expected{{0x201, 0, Packed(50, 50)},
                                             {0x200, 0, Packed(60, 41)},
                                             {0x20, 0, Packed(60, 41)},
                                             {0x202, 0, Packed(60, 41)}};
  // An ASSERT, because the loop below indexes the recorded inputs by the expected count.
  ASSERT_EQ(observer_.inputs.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(observer_.inputs[i].code, expected[i].code);
    EXPECT_EQ(observer_.inputs[i].w_param, 0u);
    EXPECT_EQ(observer_.inputs[i].l_param, expected[i].l_param);
  }
}

TEST_F(CanvasWindowTest, MovesOverTheCanvasAndDoubleClicks) {
  Open(0);
  port::test::move_mouse(OnCanvas(10, 10));
  // The second press of the pair arrives as 0x203 instead of 0x201, while both releases are 0x202.
  // The first two codes in the list come from the move.
  port::test::double_click(OnCanvas(10, 10));
  EXPECT_EQ(observer_.InputCodes(),
            (std::vector<uint32_t>{0x200, 0x20, 0x201, 0x202, 0x203, 0x202}));
}

TEST_F(CanvasWindowTest, ControlPressIsDroppedAndItsReleaseIsARightRelease) {
  Open(0);
  // Neither the press nor the drag leaves a record. The single 0x205 carries the end of the path,
  // (70, 70), and not the point of the press.
  port::test::drag_along({OnCanvas(50, 50), OnCanvas(70, 70)}, MouseButton::kLeft,
                         kEventModifierFlagControl);
  EXPECT_EQ(observer_.InputCodes(), (std::vector<uint32_t>{0x205}));
  EXPECT_EQ(observer_.inputs[0].l_param, Packed(70, 70));
}

TEST_F(CanvasWindowTest, CommandDragScrollsInsteadOfDrawing) {
  Open(0);
  port::test::press(OnCanvas(100, 100), MouseButton::kLeft, 1, kEventModifierFlagCommand);
  port::ui::inject_mouse_drag(port::ui::MouseButton::kLeft, OnCanvas(105, 97));
  port::test::release(OnCanvas(105, 97));
  // The scroll is the pointer's movement in view coordinates: 105 - 100 = 5 across and 97 - 100 =
  // -3 down. The press and drag give no input records, but the release is still reported as 0x202.
  ASSERT_EQ(observer_.scrolls.size(), 1u);
  EXPECT_EQ(observer_.scrolls[0].x, 5.0f);
  EXPECT_EQ(observer_.scrolls[0].y, -3.0f);
  EXPECT_EQ(observer_.InputCodes(), (std::vector<uint32_t>{0x202}));
}

TEST_F(CanvasWindowTest, WheelAndMagnifyOverTheCanvas) {
  Open(0);
  // The same wheel step is sent twice. Plain, it scrolls by 600 / 20 = 30 points; with Command
  // held it gives a magnification of -0.1 and no scroll, which is why only one scroll is expected.
  port::test::scroll(OnCanvas(10, 10), 0, 1);
  port::test::scroll(OnCanvas(10, 10), 0, 1, false, kEventModifierFlagCommand);
  port::test::magnify(OnCanvas(20, 30), 0.5);
  ASSERT_EQ(observer_.scrolls.size(), 1u);
  EXPECT_EQ(observer_.scrolls[0].y, 30.0f);  // a twentieth of the 600-point height
  EXPECT_EQ(observer_.magnifications, (std::vector<float>{-0.1f, 0.5f}));
  // Index 1 is the magnify gesture, since the Command wheel step took index 0. Its point arrives
  // in the view's flipped coordinates.
  EXPECT_EQ(observer_.magnify_points[1].x, 20.0f);
  EXPECT_EQ(observer_.magnify_points[1].y, 30.0f);
}

TEST_F(CanvasWindowTest, KeysReachTheObserverAndOnlyTheWhiteboardForwardsReleases) {
  for (const uint32_t mode : {0u, 2u}) {
    SCOPED_TRACE(mode);
    Open(mode);
    // Open clears only the inputs, so keys from the mode before would otherwise be counted here.
    observer_.keys.clear();
    // A press on the canvas makes it the first responder.
    port::test::click({CanvasWindow().frame().x + 20, CanvasWindow().frame().y + 20});
    port::test::press_key(9, "v", kEventModifierFlagCommand);
    const size_t expected = mode == 2 ? 2 : 1;
    ASSERT_EQ(observer_.keys.size(), expected);
    EXPECT_EQ(observer_.keys[0].key, 0x276u);
    // The modifiers are a set of bits, and kAnnoKeyModifierCommand is the position of a bit and
    // not its value.
    EXPECT_EQ(observer_.keys[0].modifiers, 1u << kAnnoKeyModifierCommand);
    EXPECT_EQ(observer_.keys[0].is_key_up, 0u);
    if (mode == 2) {
      EXPECT_EQ(observer_.keys[1].is_key_up, 1u);
    }
    window_.reset();
  }
}

// The same click is sent with input stopped and again after RunInput, so the empty record in
// between comes from StopInput and not from a click that missed.
TEST_F(CanvasWindowTest, StoppedInputLetsThePointerThrough) {
  Open(0);
  EXPECT_EQ(window_->StopInput(), 0u);
  EXPECT_TRUE(CanvasWindow().ignores_mouse_events());
  port::test::click(OnCanvas(50, 50));
  EXPECT_TRUE(observer_.inputs.empty());
  EXPECT_EQ(window_->RunInput(), 0u);
  port::test::click(OnCanvas(50, 50));
  EXPECT_EQ(observer_.InputCodes(), (std::vector<uint32_t>{0x201, 0x202}));
}

// ---- Global hook ----------------------------------------------------------------------------------

TEST_F(CanvasWindowTest, GlobalHookReportsNearTheCanvasAndReleasesAnywhere) {
  Open(0);
  EXPECT_EQ(window_->HookInput(kAnnoHookMoves | kAnnoHookLeft), 0u);
  EXPECT_TRUE(CanvasWindow().ignores_mouse_events());  // hooking stops the canvas's own input
  // The question is about the exact set of flags: with two hooked, asking for 3 answers true and
  // asking for 1 alone answers false.
  EXPECT_TRUE(window_->IsInputHooked(3));
  EXPECT_FALSE(window_->IsInputHooked(1));

  port::test::move_mouse({50, 300});    // 50 points left of the canvas: inside the margin
  port::test::move_mouse({950, 300});   // 50 points right of it: outside
  port::test::move_mouse({300, 750});   // 50 points above it: outside
  port::test::press({950, 300});        // a press out there: dropped
  port::test::release({950, 300});      // a release: reported wherever it is
  port::test::press({300, 300}, MouseButton::kRight);  // right presses are not hooked
  // Of the six events only the first move and the left release are reported, and under other codes
  // than the canvas's own input uses.
  ASSERT_EQ(observer_.InputCodes(), (std::vector<uint32_t>{0x5F8, 0x5F7}));
  EXPECT_EQ(observer_.inputs[0].w_param, 0u);
  // (50, 300) on the screen is (-50, 200) in the window and (-50, 400) in the flipped view.
  EXPECT_EQ(observer_.inputs[0].l_param, Packed(-50, 400));
  // (950, 300) on the screen is 850 from the canvas's left edge and 700 - 300 = 400 below its top.
  // Points outside the canvas are reported unclamped, so x may be negative or exceed the width.
  EXPECT_EQ(observer_.inputs[1].l_param, Packed(850, 400));

  EXPECT_EQ(window_->UnhookInput(), 0u);
  // Repeats the move that was reported while hooked, so the unchanged count can only come from
  // unhooking.
  port::test::move_mouse({50, 300});
  EXPECT_EQ(observer_.inputs.size(), 2u);
}

TEST_F(CanvasWindowTest, DisposingTurnsTheHookOffButKeepsItsFlags) {
  Open(0);
  window_->HookInput(kAnnoHookLeft);
  EXPECT_EQ(window_->DisposeCanvas(), 0u);
  EXPECT_FALSE(window_->IsCanvasCreated());
  EXPECT_FALSE(window_->IsInputHooked(kAnnoHookLeft));
  EXPECT_TRUE(window_->IsInputHooked(0));
  // A left release is reported wherever it happens while the hook is on, which makes it a sure
  // sign of a hook that is still listening.
  port::test::release({200, 200});
  EXPECT_TRUE(observer_.inputs.empty());
}

// ---- Placing, showing ------------------------------------------------------------------------------

TEST_F(CanvasWindowTest, SameFrameWithNewParentChangesNothing) {
  Open(0);
  std::shared_ptr<port::ui::Window> host = port::ui::Window::create({0, 0, 1200, 900});
  CAnnoWindowControllerBase& controller = *window_->controller();
  // The frame equals the current one, so the call succeeds without looking at the parent. A caller
  // that wants only a new parent gets none.
  EXPECT_EQ(controller.SetAnnoWindowFrame({100, 100, 800, 600}, host.get()), 0);
  EXPECT_EQ(CanvasWindow().parent_window(), nullptr);
  // A change of 20 points in x is enough for the parent to be applied along with the frame.
  EXPECT_EQ(controller.SetAnnoWindowFrame({120, 100, 800, 600}, host.get()), 0);
  EXPECT_EQ(CanvasWindow().parent_window(), host.get());
  EXPECT_EQ(CanvasWindow().frame().x, 120);
  // A null parent detaches the window, again only because the frame changes too, here y from 100
  // to 110.
  EXPECT_EQ(controller.SetAnnoWindowFrame({120, 110, 800, 600}, nullptr), 0);
  EXPECT_EQ(CanvasWindow().parent_window(), nullptr);
}

TEST_F(CanvasWindowTest, RequestsFromOtherThreadsAreQueuedAndTheLastOneWins) {
  Open(0);
  // The canvas is visible and transparent after Open, so the final requests, hidden and opaque,
  // both differ from the starting state and can be seen to take effect.
  std::thread other([this] {
    window_->SetVisible(false);
    window_->SetVisible(true);
    window_->SetVisible(false);
    window_->SetOpaqueness(true);
  });
  // Joined first, so all four requests have been made before the queue is counted.
  other.join();
  EXPECT_TRUE(CanvasWindow().is_visible());  // nothing applied yet
  EXPECT_EQ(port::rt::MainQueue::instance().pending(), 2u);  // one task per kind of request
  // The three visibility requests share one task, which applies the last value, false. Opaqueness
  // has its own task and also sets the background's alpha to 1.
  pump();
  EXPECT_FALSE(CanvasWindow().is_visible());
  EXPECT_TRUE(CanvasWindow().is_opaque());
  EXPECT_EQ(CanvasWindow().background_color().alpha, 1.0);
}

TEST_F(CanvasWindowTest, CanvasShowsBesideAppIconsWhereTheWindowManagerKeepsThem) {
  port::sys::ForeignWindow icons;
  // The number and process id are arbitrary.
  icons.number = 9001;
  icons.owner_name = "WindowManager";
  icons.owner_pid = 4711;
  icons.window_name = "App Icon Window";
  icons.bounds = {0, 0, 64, 64};
  ASSERT_TRUE(port::sys::set_foreign_windows({icons}));
  struct Case {
    port::sys::OperatingSystemVersion system;
    int level;
  };
  for (const Case& c : {Case{{13, 0, 0}, 1}, Case{{12, 6, 0}, 96}}) {
    SCOPED_TRACE(c.system.major_version);
    // Set before Open, so the version is in force when the canvas is made and shown. The icon
    // window stays in place for both rounds, so the version alone moves the level from 1 to 96,
    // the usual one for a classic canvas.
    ASSERT_TRUE(port::sys::set_operating_system_version(c.system));
    Open(0);
    EXPECT_EQ(CanvasWindow().level(), c.level);
    window_.reset();
  }
}

// ---- Notifications ---------------------------------------------------------------------------------

TEST_F(CanvasWindowTest, CanvasWindowReportsMovesResizesMiniaturizingAndClosing) {
  Open(0);
  // Only the origin changes here and only the size in the next call, so a move and a resize can be
  // told apart in the records.
  CanvasWindow().set_frame({150, 100, 800, 600});
  CanvasWindow().set_frame({150, 100, 640, 480});
  CanvasWindow().miniaturize();
  CanvasWindow().deminiaturize();
  // The move gives false, miniaturizing true and restoring false. The resize adds no placement and
  // is recorded as a size instead.
  EXPECT_EQ(observer_.placements, (std::vector<bool>{false, true, false}));
  ASSERT_EQ(observer_.sizes.size(), 1u);
  EXPECT_EQ(observer_.sizes[0].width, 640);
  EXPECT_EQ(observer_.sizes[0].height, 480);
  CanvasWindow().close();
  EXPECT_EQ(observer_.closes, 1);
}

TEST_F(CanvasWindowTest, MovingToAnotherScreenReportsIt) {
  // The new screen lies directly to the right of the first, starting at x = 1920. A result of 0
  // would mean it was not added.
  const uint32_t second = port::ui::add_screen({1920, 0, 1280, 800}, {1920, 0, 1280, 775}, 2.0);
  ASSERT_NE(second, 0u);
  Open(0);
  ASSERT_EQ(observer_.screens.size(), 1u);  // the screen it was made on
  // With its left edge at 2000 the whole canvas lies past 1920, so there is no doubt which screen
  // it is on.
  CanvasWindow().set_frame({2000, 100, 800, 600});
  EXPECT_EQ(observer_.screens, (std::vector<uint32_t>{1, second}));
}

TEST_F(CanvasWindowTest, AfterDisposalACanvasIsMadeButNotReported) {
  Open(0);
  CAnnoWindowControllerBase& controller = *window_->controller();
  EXPECT_EQ(controller.DisposeCanvas(), 0);
  // Disposal also disconnects the controller from its delegate, which is why the next creation has
  // nobody to report to.
  EXPECT_EQ(controller.delegate(), nullptr);
  // The result 1 does not mean that no canvas exists: the window and the view are made all the
  // same, as the next two checks show.
  EXPECT_EQ(controller.CreateNoneDocShareCanvas({0, 0, 300, 200}), 1);
  EXPECT_NE(controller.AnnoCanvasWindow(), nullptr);
  EXPECT_NE(controller.AnnoCanvasView(), nullptr);
}

}  // namespace
