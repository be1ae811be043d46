// The canvas view's responder forwarding: which events go to the controller only and which also
// go up the responder chain, by click count, mode and what the controller answered; and its
// notification calls as it enters and leaves a window.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/mac/anno_canvas_view.h"
#include "port/test/port_test.h"
#include "port/ui/window.h"

namespace {

using port::ui::Event;
using port::ui::EventType;

// Writes down which responder methods reached it from its subviews.
class RecordingSuperview final : public port::ui::View {
 public:
  // Calls new directly because the constructor is private and std::make_shared could not reach it.
  static std::shared_ptr<RecordingSuperview> Create() {
    return std::shared_ptr<RecordingSuperview>(new RecordingSuperview);
  }
  // The overrides record the call without passing it to View, so an event that gets here goes no
  // further and is counted once.
  void mouse_down(const Event&) override { passed.push_back("mouse_down"); }
  void right_mouse_down(const Event&) override { passed.push_back("right_mouse_down"); }
  void key_down(const Event&) override { passed.push_back("key_down"); }
  void key_up(const Event&) override { passed.push_back("key_up"); }
  void flags_changed(const Event&) override { passed.push_back("flags_changed"); }

  std::vector<std::string> passed;

 private:
  RecordingSuperview() : View({0, 0, 400, 300}) {}
};

// Answers with the configured handled flag and result; counts the notification calls.
class StubViewDelegate final : public CAnnoCanvasViewDelegate {
 public:
  // Writes the flag on every call, so the view acts on the configured answer and not on whatever
  // the flag held before.
  int ViewMouseDown(CAnnoCanvasView&, const Event&, bool* is_handled) override {
    *is_handled = handles;
    return result;
  }
  int ViewMouseMoved(CAnnoCanvasView&, const Event&) override { return result; }
  int ViewMouseUp(CAnnoCanvasView&, const Event&) override { return result; }
  int ViewRightMouseDown(CAnnoCanvasView&, const Event&) override { return result; }
  int ViewRightMouseUp(CAnnoCanvasView&, const Event&) override { return result; }
  int ViewRightMouseDragged(CAnnoCanvasView&, const Event&) override { return result; }
  int ViewMouseEntered(CAnnoCanvasView&, const Event&) override { return result; }
  int ViewMouseExited(CAnnoCanvasView&, const Event&) override { return result; }
  int ViewScrollWheel(CAnnoCanvasView&, const Event&) override { return result; }
  int ViewMagnify(CAnnoCanvasView&, const Event&) override { return result; }
  int ViewTouch(CAnnoCanvasView&, const Event&) override { return result; }
  int ViewKeyDown(CAnnoCanvasView&, const Event&, bool* is_handled) override {
    *is_handled = handles;
    return result;
  }
  int ViewKeyUp(CAnnoCanvasView&, const Event&, bool* is_handled) override {
    *is_handled = handles;
    return result;
  }
  int ViewFlagsChanged(CAnnoCanvasView&, const Event&) override { return result; }
  int ViewDrawInGLContext(CAnnoCanvasView&, void*) override { return result; }
  bool CanDrawInOpenGLContext() override { return false; }
  void AddWindowNotificationObserver() override { ++added; }
  void RemoveWindowNotificationObserver() override { ++removed; }

  // The tests change handles and result between events, and the stub reads them at each call, so a
  // change applies to the next event.
  bool handles = false;
  int result = 0;
  int added = 0;
  int removed = 0;
};

// Puts the canvas view inside a recording superview, so whatever the view passes up the responder
// chain ends in superview_->passed.
class CanvasViewTest : public port::test::PortTest {
 protected:
  // May be called repeatedly: each call makes a new view and superview, so passed starts empty,
  // while the delegate and its settings are kept. An ASSERT failure leaves only this function.
  void Build(int32_t mode) {
    view_ = CAnnoCanvasView::Create({0, 0, 400, 300});
    ASSERT_NE(view_, nullptr);
    view_->SetDelegate(delegate_, mode);
    superview_ = RecordingSuperview::Create();
    superview_->add_subview(view_);
  }
  // The click count defaults to 1, so key and modifier events in the table need not give one.
  static Event Make(EventType type, int clicks = 1) {
    Event event;
    event.type = type;
    event.click_count = clicks;
    return event;
  }

  // The test's only owning reference. The view does not keep its delegate alive, which the test of
  // a departed controller relies on.
  std::shared_ptr<StubViewDelegate> delegate_ = std::make_shared<StubViewDelegate>();
  std::shared_ptr<CAnnoCanvasView> view_;
  std::shared_ptr<RecordingSuperview> superview_;
};

TEST_F(CanvasViewTest, IsAFlippedFirstResponderThatTakesTheFirstClick) {
  Build(0);
  EXPECT_TRUE(view_->is_flipped());
  EXPECT_TRUE(view_->accepts_first_responder());
  // The question has to be answered without an event, so null is passed.
  EXPECT_TRUE(view_->accepts_first_mouse(nullptr));
  EXPECT_FALSE(view_->can_become_key_view());
  ASSERT_NE(view_->cursor_center(), nullptr);
  EXPECT_EQ(view_->cursor_center()->anno_mode(), 0);
}

// Each row sends one event through dispatch_event, so the view's own routing from event type to
// handler is covered as well.
TEST_F(CanvasViewTest, WhatGoesUpTheResponderChain) {
  struct Case {
    const char* what;
    int32_t mode;
    bool handled;
    int result;
    Event event;
    bool passes_up;
  };
  // A left double click goes up only if unhandled, a right one regardless: ViewRightMouseDown has
  // no flag to report through, so true in that row changes nothing. Unhandled keys go up in mode 2
  // but not in modes 0 and 1. For modifier changes the returned result decides.
  const Case kCases[] = {
      {"unhandled single click", 0, false, 0, Make(EventType::kLeftMouseDown, 1), false},
      {"unhandled double click", 0, false, 0, Make(EventType::kLeftMouseDown, 2), true},
      {"handled double click", 0, true, 0, Make(EventType::kLeftMouseDown, 2), false},
      {"right single click", 0, false, 0, Make(EventType::kRightMouseDown, 1), false},
      {"right double click", 0, true, 0, Make(EventType::kRightMouseDown, 2), true},
      {"unhandled key, classic", 0, false, 0, Make(EventType::kKeyDown), false},
      {"unhandled key release, classic", 1, false, 0, Make(EventType::kKeyUp), false},
      {"unhandled key, whiteboard", 2, false, 0, Make(EventType::kKeyDown), true},
      {"unhandled key release, whiteboard", 2, false, 0, Make(EventType::kKeyUp), true},
      {"handled key, whiteboard", 2, true, 0, Make(EventType::kKeyDown), false},
      {"modifier change answered 0", 0, false, 0, Make(EventType::kFlagsChanged), false},
      {"modifier change answered 1", 0, false, 1, Make(EventType::kFlagsChanged), true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    // Built anew for each row, because the mode is given with the delegate and the record must be
    // empty.
    Build(c.mode);
    delegate_->handles = c.handled;
    delegate_->result = c.result;
    view_->dispatch_event(c.event);
    // Checks for exactly one entry, so an event passed up twice would fail too.
    EXPECT_EQ(superview_->passed.size(), c.passes_up ? 1u : 0u);
  }
}

TEST_F(CanvasViewTest, AControllerThatIsGoneGetsNothingAndDoubleClicksStillGoUp) {
  Build(0);
  // Drops the last owning reference, after which the view's delegate() gives null.
  delegate_.reset();
  // With nobody to claim the click it counts as unhandled, so the double click takes the same way
  // up as in the table.
  view_->dispatch_event(Make(EventType::kLeftMouseDown, 2));
  EXPECT_EQ(superview_->passed, std::vector<std::string>{"mouse_down"});
  EXPECT_EQ(view_->delegate(), nullptr);
}

TEST_F(CanvasViewTest, EnteringAndLeavingAWindowTellsTheController) {
  Build(0);
  std::shared_ptr<port::ui::Window> window = port::ui::Window::create({0, 0, 400, 300});
  // The canvas view enters the window as part of its superview's subtree, so it must notice a
  // window change made further up. The count of exactly 1 also shows that joining a superview
  // outside any window, as Build does, told the controller nothing.
  window->content_view()->add_subview(superview_);
  EXPECT_EQ(delegate_->added, 1);
  // superview_ and view_ are still held here, so the call comes from leaving the window and not
  // from destruction.
  superview_->remove_from_superview();
  EXPECT_EQ(delegate_->removed, 1);
}

}  // namespace
