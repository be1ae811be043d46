// The pointer entering a canvas while the application is in the background: the classic canvas
// brings the application forward unless a PowerPoint or Keynote show runs full screen; and the
// cursor as the application comes back or the whiteboard's windows change key status.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/mac/anno_platform_facts.h"
#include "platform/mac/anno_window_controller.h"
#include "platform/mac/anno_window_controller_nwb.h"
#include "port/sys/foreign_windows.h"
#include "port/sys/platform_facts.h"
#include "port/sys/running_applications.h"
#include "port/test/input_injection.h"
#include "port/test/port_test.h"
#include "port/ui/application.h"
#include "port/ui/cursor.h"
#include "tests/platform/mac/recording_window_observer.h"
#include "tests/platform/mac/scratch_resources.h"

namespace {

using port::ui::Application;
using port::ui::Cursor;

// Given to both the running application and its window in PresentationInFront, so that the two
// describe one process.
constexpr int kPresenterPid = 4242;

// Every test starts with a classic canvas, mode 0, whose tool cursor is the pen. The tests call
// the controller's handlers or change the application's state, then read Cursor::history() or
// is_active() to see what followed.
class CanvasActivationTest : public port::test::PortTest {
 protected:
  // The platform facts are reset before the controller is created, so the canvas is built on this
  // test's platform and not on one left behind by an earlier test.
  void SetUp() override {
    PortTest::SetUp();
    ResetPlatformFactsForTesting();
    resources_ = std::make_unique<ScratchResources>("activation");
    // The resource name is also the string that Cursor::history() reports, so it has to stay the
    // same as the one the tests compare with.
    resources_->AddPng("anno_cursor_pen", 32, 32);
    controller_ = CAnnoWindowController::Create();
    controller_->SetAnnoMode(0, true, &delegate_);
    ASSERT_EQ(controller_->CreateNoneDocShareCanvas({100, 100, 800, 600}), 0);
    // Selects intrinsic cursor 1, the one that appears in the history as anno_cursor_pen. Without
    // this step the tests that expect the pen would have no tool cursor to find.
    ASSERT_EQ(controller_->AnnoCanvasView()->cursor_center()->SetIntrinsicAndVisible(1), 0u);
  }
  // The controller goes first, while the delegate it was given by address and the cursor resources
  // still exist.
  void TearDown() override {
    controller_.reset();
    resources_.reset();
    ResetPlatformFactsForTesting();
    PortTest::TearDown();
  }

  // A presentation program in front, with one on-screen window.
  static void PresentationInFront(const char* bundle_identifier, const char* window_name,
                                  port::sys::DisplayRect bounds) {
    // Needed on every call, because an earlier row of a case table may have brought the
    // application forward.
    Application::shared().deactivate();
    // An ASSERT in this helper leaves only the helper: the failure is recorded, but the calling
    // test goes on.
    ASSERT_TRUE(port::sys::set_other_running_applications(
        {{bundle_identifier, "Presentation", kPresenterPid, true}}));
    port::sys::ForeignWindow window;
    window.number = 500;
    window.owner_name = "Presentation";
    window.owner_pid = kPresenterPid;
    window.window_name = window_name;
    window.bounds = bounds;
    ASSERT_TRUE(port::sys::set_foreign_windows({window}));
  }
  // Calls the handler directly, so neither the pointer's position nor event dispatch plays a part.
  // The result is the handler's own code, 0 for success and 1 when activation is refused.
  int Enter() {
    port::ui::Event entered;
    entered.type = port::ui::EventType::kMouseEntered;
    return controller_->ViewMouseEntered(*controller_->AnnoCanvasView(), entered);
  }

  std::unique_ptr<ScratchResources> resources_;
  RecordingControllerDelegate delegate_;
  std::shared_ptr<CAnnoWindowController> controller_;
};

// Comparing the whole history, emptied just before, shows that the pen was set exactly once and
// nothing else was set before or after it.
TEST_F(CanvasActivationTest, ActiveApplicationShowsTheToolCursor) {
  Cursor::clear_history();
  EXPECT_EQ(Enter(), 0);
  EXPECT_EQ(Cursor::history(), std::vector<std::string>{"anno_cursor_pen"});
}

TEST_F(CanvasActivationTest, BackgroundApplicationIsBroughtForwardUnlessAShowRuns) {
  struct Case {
    const char* what;
    const char* bundle_identifier;
    const char* window_name;
    port::sys::DisplayRect bounds;
    bool activates;
  };
  // The first two rows differ by one point of height, 1080 against 1079, and that alone changes
  // the answer. Keynote's presenter window counts at 600 x 400, so its size does not decide. The
  // last row covers the screen but belongs to neither program, so the application still comes
  // forward.
  const Case kCases[] = {
      {"PowerPoint full screen", "com.microsoft.Powerpoint", "Slide Show", {0, 0, 1920, 1080},
       false},
      {"PowerPoint in a window", "com.microsoft.Powerpoint", "Slide Show", {0, 0, 1920, 1079},
       true},
      {"Keynote's presenter window", "com.apple.iWork.Keynote", "Presenter Window",
       {0, 0, 600, 400}, false},
      {"Keynote full screen", "com.apple.iWork.Keynote", "Play", {0, 0, 1920, 1080}, false},
      {"another program full screen", "com.example.viewer", "Slide Show", {0, 0, 1920, 1080},
       true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    PresentationInFront(c.bundle_identifier, c.window_name, c.bounds);
    // Holding back is no failure: the handler answers 0 in both outcomes, and only is_active()
    // tells them apart.
    EXPECT_EQ(Enter(), 0);
    EXPECT_EQ(Application::shared().is_active(), c.activates);
  }
}

// The window is the one from the last row of the table above, with the opposite outcome; only the
// system version, 10.11.6, differs.
TEST_F(CanvasActivationTest, OlderSystemsCountAnyActiveFullScreenWindow) {
  ASSERT_TRUE(port::sys::set_operating_system_version({10, 11, 6}));
  PresentationInFront("com.example.viewer", "Slide Show", {0, 0, 1920, 1080});
  EXPECT_EQ(Enter(), 0);
  EXPECT_FALSE(Application::shared().is_active());
}

TEST_F(CanvasActivationTest, RefusedActivationFails) {
  Application::shared().deactivate();
  Application::shared().set_refuses_activation(true);
  EXPECT_EQ(Enter(), 1);
}

// The history is cleared after deactivate() in both rounds, so it holds only what activate()
// caused.
TEST_F(CanvasActivationTest, ReturningApplicationShowsTheToolCursorUnlessInputIsStopped) {
  Application::shared().deactivate();
  Cursor::clear_history();
  Application::shared().activate();
  EXPECT_EQ(Cursor::history(), std::vector<std::string>{"anno_cursor_pen"});
  ASSERT_EQ(controller_->StopInput(), 0);
  Application::shared().deactivate();
  Cursor::clear_history();
  Application::shared().activate();
  EXPECT_TRUE(Cursor::history().empty());
}

TEST_F(CanvasActivationTest, LeavingTheCanvasShowsTheArrow) {
  Cursor::clear_history();
  port::ui::Event exited;
  exited.type = port::ui::EventType::kMouseExited;
  EXPECT_EQ(controller_->ViewMouseExited(*controller_->AnnoCanvasView(), exited), 0);
  EXPECT_EQ(Cursor::history(), std::vector<std::string>{"arrow"});
}

// The delegate is declared before the whiteboard that receives its address, so it is destroyed
// after it.
TEST_F(CanvasActivationTest, WhiteboardWindowLosingKeyShowsTheArrow) {
  RecordingControllerDelegate delegate;
  port::test::move_mouse({500, 500});
  std::shared_ptr<CAnnoWindowControllerNWB> whiteboard = CAnnoWindowControllerNWB::Create();
  whiteboard->SetAnnoMode(2, true, &delegate);
  ASSERT_EQ(whiteboard->CreateDocShareCanvas({}, nullptr), 0);
  port::ui::Window& window = *whiteboard->AnnoCanvasWindow();
  window.make_key_and_order_front();
  whiteboard->AnnoCanvasView()->cursor_center()->SetIntrinsicAndVisible(1);
  // Cleared once the whiteboard is key and has its tool cursor, so that only the loss of key
  // status is recorded.
  Cursor::clear_history();
  std::shared_ptr<port::ui::Window> other = port::ui::Window::create({0, 0, 100, 100});
  // A borderless AppKit window refuses key status by default, so the second window gets a title
  // bar before it asks to become key.
  other->set_style_mask(port::ui::kWindowStyleMaskTitled);
  other->make_key_window();
  EXPECT_EQ(Cursor::history(), std::vector<std::string>{"arrow"});
}

}  // namespace
