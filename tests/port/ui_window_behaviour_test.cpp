// Window behaviour beyond drawing: subclasses made by the factory, key and main status with the
// delegate calls and notifications, moves and resizes (programmatic and by the user), screen
// changes, child windows, closing, miniaturizing, first responders, titles, conversions, the
// move-to-window hook, and windows that hide while the application is inactive.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "port/rt/notification_center.h"
#include "port/test/port_test.h"
#include "port/ui/application.h"
#include "port/ui/screen.h"
#include "port/ui/window.h"
#include "tests/port/ui_test_support.h"

namespace {

using namespace port_ui_test;
using port::rt::NotificationCenter;
using port::ui::ScreenRect;
using port::ui::Size;
using port::ui::Window;
using port::ui::WindowOrderingMode;

// The default style in make(), because a window without a title bar cannot become key unless its
// class says otherwise.
constexpr uint64_t kTitled = port::ui::kWindowStyleMaskTitled;

// A panel that may become key although it has no title bar, made with an extra argument.
class KeyPanel : public Window {
 public:
  // Window::create supplies the creation key and the frame and passes any further arguments on, so
  // create<KeyPanel>(frame, 42) ends with tag_ at 42.
  KeyPanel(CreationKey key, const ScreenRect& frame, int tag) : Window(key, frame), tag_(tag) {}
  // Replaces the default rule, which goes by the window's style.
  bool can_become_key_window() const override { return true; }
  int tag() const { return tag_; }

 private:
  int tag_;
};

// Records the delegate calls and the window notifications of every window, as "<call> <number>".
class WindowBehaviourTest : public port::test::PortTest, public port::ui::WindowDelegate {
 protected:
  void SetUp() override {
    PortTest::SetUp();
    NotificationCenter::default_center().add_observer(
        "", nullptr, [this](const port::rt::Notification& n) {
          // True when the name starts with "NSWindow", as rfind with position 0 can match only
          // there. It has to come before the cast below, because the object of some other
          // notification need not be a window.
          if (n.name.rfind("NSWindow", 0) != 0) return;
          const auto* window = static_cast<const Window*>(n.object);
          // The number is written out at once, so the record stays usable after the window is
          // destroyed.
          notifications_.push_back(n.name + " " + std::to_string(window->window_number()));
        });
  }

  // The fixture is the delegate of each window made here, so their calls land in one list in the
  // order they happen, told apart by window number. The LetGoInside tests and the tests below both
  // rely on windows made this way being titled.
  std::shared_ptr<Window> make(const ScreenRect& frame, uint64_t style = kTitled) {
    std::shared_ptr<Window> window = Window::create(frame);
    EXPECT_TRUE(window);
    window->set_style_mask(style);
    window->set_delegate(this);
    return window;
  }

  void record(const char* call, Window& window) {
    calls_.push_back(std::string(call) + " " + std::to_string(window.window_number()));
  }
  // Must build exactly the same text as record() and the notification observer, since the tests
  // compare whole strings.
  static std::string named(const char* call, const std::shared_ptr<Window>& window) {
    return std::string(call) + " " + std::to_string(window->window_number());
  }

  void window_will_move(Window& w) override { record("will_move", w); }
  // Raises each side to the minimum separately: a proposal of 200 x 250 against a minimum of 304 x
  // 171 comes back as 304 x 250. The window takes the returned size, not the proposed one.
  Size window_will_resize(Window& w, Size proposed) override {
    record("will_resize", w);
    return {std::max(proposed.width, min_size_.width), std::max(proposed.height, min_size_.height)};
  }
  void window_did_move(Window& w) override { record("did_move", w); }
  void window_did_resize(Window& w) override { record("did_resize", w); }
  void window_will_close(Window& w) override {
    // Notes the visibility at the time of the call, which lets a test prove that the delegate
    // hears of the closing before the window is hidden.
    record(w.is_visible() ? "will_close_visible" : "will_close_hidden", w);
  }
  void window_will_miniaturize(Window& w) override { record("will_miniaturize", w); }
  void window_did_miniaturize(Window& w) override { record("did_miniaturize", w); }
  void window_did_deminiaturize(Window& w) override { record("did_deminiaturize", w); }
  void window_did_become_key(Window& w) override { record("did_become_key", w); }
  void window_did_resign_key(Window& w) override { record("did_resign_key", w); }
  void window_did_become_main(Window& w) override { record("did_become_main", w); }
  void window_did_resign_main(Window& w) override { record("did_resign_main", w); }
  void window_did_change_screen(Window& w) override { record("did_change_screen", w); }

  // Delegate calls and notifications are kept in separate lists, so these tests fix the order
  // within each list but not between a call and its matching notification.
  std::vector<std::string> calls_;
  std::vector<std::string> notifications_;
  Size min_size_{0, 0};
};

TEST_F(WindowBehaviourTest, SubclassesComeFromTheFactoryAndJoinTheWindowList) {
  std::shared_ptr<KeyPanel> panel = Window::create<KeyPanel>({0, 0, 100, 100}, 42);
  ASSERT_TRUE(panel);
  EXPECT_EQ(panel->tag(), 42);
  ASSERT_NE(panel->content_view(), nullptr);
  EXPECT_EQ(panel->content_view()->frame(), (Rect{0, 0, 100, 100}));
  // The panel was never ordered front, so a window can be found by number as soon as the factory
  // returns it.
  EXPECT_EQ(Window::with_number(panel->window_number()), panel);
  EXPECT_TRUE(panel->make_key_window());  // its own rule: no title bar needed

  const std::shared_ptr<Window> plain = Window::create({0, 0, 10, 10});
  // Window::create gives no title bar by itself, which is why make() sets the style.
  EXPECT_FALSE(plain->can_become_key_window());
  EXPECT_EQ(Window::create<KeyPanel>({0, 0, -1, 10}, 1), nullptr);  // refused frame
}

TEST_F(WindowBehaviourTest, KeyAndMainStatusMoveWithTheirNotifications) {
  std::shared_ptr<Window> first = make({0, 0, 100, 100});
  std::shared_ptr<Window> second = make({200, 0, 100, 100});
  std::shared_ptr<Window> panel = make({400, 0, 100, 100},
                                       kTitled | port::ui::kWindowStyleMaskNonactivatingPanel);

  ASSERT_TRUE(first->make_key_window());
  ASSERT_TRUE(second->make_key_window());
  ASSERT_TRUE(panel->make_key_window());  // key, but a non-activating panel never becomes main

  // Key status moves before main status, and the old holder resigns before the new one is told.
  // The panel's step adds only two calls, with no resign_main, so the second window stays main
  // while the panel is key.
  EXPECT_EQ(calls_, (std::vector{named("did_become_key", first), named("did_become_main", first),
                                 named("did_resign_key", first), named("did_become_key", second),
                                 named("did_resign_main", first), named("did_become_main", second),
                                 named("did_resign_key", second), named("did_become_key", panel)}));
  EXPECT_TRUE(panel->is_key_window());
  EXPECT_TRUE(second->is_main_window());
  EXPECT_EQ(Window::key_window(), panel);
  EXPECT_EQ(Window::main_window(), second);
  EXPECT_EQ(notifications_.front(), "NSWindowDidBecomeKeyNotification " +
                                        std::to_string(first->window_number()));
}

TEST_F(WindowBehaviourTest, BorderlessWindowsCannotBecomeKeyAndHidingResignsKey) {
  std::shared_ptr<Window> borderless = make({0, 0, 100, 100}, port::ui::kWindowStyleMaskBorderless);
  EXPECT_FALSE(borderless->make_key_window());
  // The refusal must leave no trace, so there is still no key window.
  EXPECT_EQ(Window::key_window(), nullptr);

  std::shared_ptr<Window> titled = make({0, 0, 100, 100});
  titled->make_key_and_order_front();
  EXPECT_TRUE(titled->is_visible());
  EXPECT_TRUE(titled->is_key_window());
  titled->order_out();
  EXPECT_FALSE(titled->is_key_window());
  // Hiding gives up both roles, key first and main last, the same order as when they pass to
  // another window.
  EXPECT_EQ(calls_.back(), named("did_resign_main", titled));
}

TEST_F(WindowBehaviourTest, SetFrameTellsOfMovesAndResizesSeparately) {
  std::shared_ptr<Window> window = make({0, 0, 100, 100});
  // Only x changes here, and only the width in the next call, so each gives exactly one of the two
  // reports.
  ASSERT_TRUE(window->set_frame({10, 0, 100, 100}));
  ASSERT_TRUE(window->set_frame({10, 0, 120, 100}));
  ASSERT_TRUE(window->set_frame({10, 0, 120, 100}));  // no change: nothing said
  EXPECT_EQ(calls_, (std::vector{named("did_move", window), named("did_resize", window)}));
  EXPECT_EQ(notifications_,
            (std::vector{named("NSWindowDidMoveNotification", window),
                         named("NSWindowDidResizeNotification", window)}));
}

TEST_F(WindowBehaviourTest, MovingOntoAnotherScreenTellsOfTheScreenChange) {
  const uint32_t right = port::ui::add_screen({1920, 0, 1280, 800}, {1920, 0, 1280, 775}, 2.0);
  ASSERT_NE(right, 0u);
  std::shared_ptr<Window> window = make({100, 100, 200, 200});
  ASSERT_EQ(window->screen()->screen_number(), 1u);
  // The window spans x 1780..1980 and the first screen ends at 1920, so 140 points lie on the
  // first and 60 on the second. The larger part decides.
  ASSERT_TRUE(window->set_frame({1780, 100, 200, 200}));  // 140 of 200 points on the first
  EXPECT_EQ(window->screen()->screen_number(), 1u);
  ASSERT_TRUE(window->set_frame({1950, 100, 200, 200}));
  EXPECT_EQ(window->screen()->screen_number(), right);
  EXPECT_EQ(window->backing_scale_factor(), 2.0);
  // Both frame changes are moves, but the screen report comes only with the one that changed the
  // answer, and after its did_move.
  EXPECT_EQ(calls_, (std::vector{named("did_move", window), named("did_move", window),
                                 named("did_change_screen", window)}));
  ASSERT_TRUE(window->set_frame({5000, 5000, 10, 10}));
  // A window that touches no screen has none, so callers must check the optional before they read
  // a screen from it.
  EXPECT_FALSE(window->screen().has_value());
}

TEST_F(WindowBehaviourTest, UserResizeKeepsTheTopLeftCornerAndTheDelegatesMinimum) {
  std::shared_ptr<Window> window = make({100, 100, 400, 300});
  min_size_ = {304, 171};
  ASSERT_TRUE(window->perform_user_resize({200, 250}));
  // The delegate raises the width from 200 to 304 and leaves the height at 250. The old top was
  // 100 + 300 = 400, so the new bottom is 400 - 250 = 150. The origin changes with it, which is
  // why a resize reports did_move as well.
  EXPECT_EQ(window->frame(), (ScreenRect{100, 150, 304, 250}));  // top stays at y 400
  EXPECT_EQ(calls_, (std::vector{named("will_resize", window), named("did_move", window),
                                 named("did_resize", window)}));
  calls_.clear();
  // will_move belongs to moves by the user; set_frame() reports only did_move.
  ASSERT_TRUE(window->perform_user_move(0, 0));
  EXPECT_EQ(calls_, (std::vector{named("will_move", window), named("did_move", window)}));
  EXPECT_FALSE(window->perform_user_resize({-1, 10}));
}

TEST_F(WindowBehaviourTest, ChildWindowsMoveWithTheirParentAndListBesideIt) {
  std::shared_ptr<Window> parent = make({100, 100, 300, 300});
  std::shared_ptr<Window> floating = make({900, 900, 50, 50});
  std::shared_ptr<Window> above = make({150, 150, 50, 50});
  std::shared_ptr<Window> below = make({160, 160, 50, 50});
  floating->set_level(port::ui::kFloatingWindowLevel);
  above->set_level(96);  // its own level does not lift it out of its place beside the parent
  // Puts the window named below in front of its future parent, so its place at the back of the
  // list later must come from the child link and not from this order.
  for (const auto& w : {parent, floating, above, below}) w->order_front();
  ASSERT_TRUE(parent->add_child_window(*above, WindowOrderingMode::kAbove));
  ASSERT_TRUE(parent->add_child_window(*below, WindowOrderingMode::kBelow));

  // The list runs from front to back: the floating window stays ahead of the parent's whole group,
  // with the children on their own sides of the parent.
  EXPECT_EQ(Window::window_list(), (std::vector{floating, above, parent, below}));
  EXPECT_EQ(above->parent_window(), parent.get());

  ASSERT_TRUE(parent->set_frame({110, 90, 300, 300}));
  // The parent moved by (+10, -10), and each child moves by the same amount: (150, 150) becomes
  // (160, 140), and (160, 160) becomes (170, 150).
  EXPECT_EQ(above->frame(), (ScreenRect{160, 140, 50, 50}));
  EXPECT_EQ(below->frame(), (ScreenRect{170, 150, 50, 50}));

  parent->order_out();
  EXPECT_FALSE(above->is_visible());
  // The list holds only visible windows, and hiding the parent took both children with it.
  EXPECT_EQ(Window::window_list(), std::vector{floating});
  parent->order_front();
  // The child returns with its parent, without an order_front() of its own.
  EXPECT_TRUE(above->is_visible());
}

TEST_F(WindowBehaviourTest, ChildWindowLinksRefuseCyclesAndUndoThemselves) {
  std::shared_ptr<Window> parent = make({0, 0, 100, 100});
  std::shared_ptr<Window> child = make({0, 0, 50, 50});
  // A window cannot be its own child, and kOut names no side of the parent. The later attempt to
  // add the parent under its child would close a loop that moving or ordering the group could
  // never get out of.
  EXPECT_FALSE(parent->add_child_window(*parent, WindowOrderingMode::kAbove));
  EXPECT_FALSE(parent->add_child_window(*child, WindowOrderingMode::kOut));
  ASSERT_TRUE(parent->add_child_window(*child, WindowOrderingMode::kAbove));
  EXPECT_FALSE(child->add_child_window(*parent, WindowOrderingMode::kAbove));

  std::shared_ptr<Window> other = make({0, 0, 10, 10});
  ASSERT_TRUE(other->add_child_window(*child, WindowOrderingMode::kAbove));  // moves
  // A window has at most one parent, so adding it elsewhere must also clear it from the former
  // parent's list.
  EXPECT_TRUE(parent->child_windows().empty());
  EXPECT_EQ(child->parent_window(), other.get());

  other.reset();  // the parent goes: the child is on its own
  EXPECT_EQ(child->parent_window(), nullptr);
  ASSERT_TRUE(parent->add_child_window(*child, WindowOrderingMode::kAbove));
  // Parents do not own their children: this was the last reference, so the child is destroyed
  // although it is still linked, and it has to leave the parent's list or a dead pointer would
  // stay there.
  child.reset();  // the child goes: the parent forgets it
  EXPECT_TRUE(parent->child_windows().empty());
}

TEST_F(WindowBehaviourTest, ChildLetGoByAnotherChildsObserverIsNotMoved) {
  std::shared_ptr<Window> parent = make({0, 0, 100, 100});
  std::shared_ptr<Window> first = make({0, 0, 10, 10});
  std::shared_ptr<Window> second = make({0, 0, 10, 10});
  std::shared_ptr<Window> third = make({0, 0, 10, 10});
  for (const auto& child : {first, second, third}) {
    ASSERT_TRUE(parent->add_child_window(*child, WindowOrderingMode::kAbove));
  }
  // When the first child has moved, the second goes and the third is detached.
  NotificationCenter::default_center().add_observer(
      port::ui::kWindowDidMoveNotification, first.get(),
      [&](const port::rt::Notification&) {
        // Runs while the parent is still working through its children. One is destroyed and one is
        // only detached, so the loop must check before each child both that it exists and that it
        // still belongs to the parent.
        second.reset();
        parent->remove_child_window(*third);
      });

  ASSERT_TRUE(parent->set_frame({5, 5, 100, 100}));

  EXPECT_EQ(first->frame(), (ScreenRect{5, 5, 10, 10}));
  // Detached before its turn came, so it stays at (0, 0), while the first child had already moved
  // by (5, 5).
  EXPECT_EQ(third->frame(), (ScreenRect{0, 0, 10, 10}));
  EXPECT_EQ(parent->child_windows(), std::vector<Window*>{first.get()});
}

// A window whose last reference goes inside one of its own notifications finishes the call.
struct LetGoCase {
  const char* name;
  const char* notification;
  // Needed where the awaited notification, or the path under test, depends on the window holding
  // key status. It is false for make_key_window, as a window that is key already would have
  // nothing to announce.
  bool key_first;  // made key before the call
  // A plain function pointer is enough because the lambdas in the list capture nothing.
  void (*call)(Window& window);
};

class LetGoInsideNotificationTest : public WindowBehaviourTest,
                                    public ::testing::WithParamInterface<LetGoCase> {};

TEST_P(LetGoInsideNotificationTest, FinishesTheCallAndThenGoes) {
  const LetGoCase c = GetParam();
  // Holds key status first, so that taking and giving up key involves a second window.
  std::shared_ptr<Window> other = make({300, 300, 50, 50});
  other->make_key_and_order_front();
  std::shared_ptr<Window> window = make({0, 0, 100, 100});
  window->order_front();
  if (c.key_first) window->make_key_window();
  std::weak_ptr<Window> weak = window;
  // The observer empties the shared pointer during the call, so the call and the observer's filter
  // go through this raw pointer.
  Window* raw = window.get();
  NotificationCenter::default_center().add_observer(
      c.notification, raw, [&window](const port::rt::Notification&) { window.reset(); });

  // The last reference outside the window goes in the middle of this call. The window has to keep
  // itself alive until the call returns, or the remaining steps would run on a destroyed object.
  c.call(*raw);

  // Also proves that the notification was posted, since only the observer empties this pointer.
  EXPECT_EQ(window, nullptr);
  // Whatever kept the window alive during the call must let go at its end; a reference left behind
  // would show here as a leak.
  EXPECT_TRUE(weak.expired());
}

// Each row drops the window at a point where work remains. The set_frame row changes origin and
// size together, so the window goes at the move while the resize is still to be reported.
INSTANTIATE_TEST_SUITE_P(
    Calls, LetGoInsideNotificationTest,
    ::testing::Values(
        LetGoCase{"close", port::ui::kWindowWillCloseNotification, true,
                  [](Window& w) { w.close(); }},
        LetGoCase{"set_frame", port::ui::kWindowDidMoveNotification, false,
                  [](Window& w) { w.set_frame({1, 2, 300, 200}); }},
        LetGoCase{"user_move", port::ui::kWindowWillMoveNotification, false,
                  [](Window& w) { w.perform_user_move(7, 8); }},
        LetGoCase{"miniaturize", port::ui::kWindowWillMiniaturizeNotification, true,
                  [](Window& w) { w.miniaturize(); }},
        LetGoCase{"make_key_window", port::ui::kWindowDidBecomeKeyNotification, false,
                  [](Window& w) { w.make_key_window(); }},
        LetGoCase{"order_out", port::ui::kWindowDidResignKeyNotification, true,
                  [](Window& w) { w.order_out(); }}),
    [](const ::testing::TestParamInfo<LetGoCase>& info) { return std::string(info.param.name); });

TEST_F(WindowBehaviourTest, CloseTellsFirstThenHidesAndDetaches) {
  std::shared_ptr<Window> parent = make({0, 0, 100, 100});
  std::shared_ptr<Window> window = make({0, 0, 100, 100});
  parent->order_front();
  window->make_key_and_order_front();
  ASSERT_TRUE(parent->add_child_window(*window, WindowOrderingMode::kAbove));
  // Drops what showing the window and making it key recorded, so that front() below is the first
  // report of the closing itself.
  calls_.clear();
  notifications_.clear();
  window->close();
  EXPECT_EQ(calls_.front(), named("will_close_visible", window));
  EXPECT_EQ(notifications_.front(), named("NSWindowWillCloseNotification", window));
  EXPECT_FALSE(window->is_visible());
  EXPECT_FALSE(window->is_key_window());
  // The parent is still there and visible; closing is what breaks the link.
  EXPECT_EQ(window->parent_window(), nullptr);
}

TEST_F(WindowBehaviourTest, MiniaturizingHidesAndDeminiaturizingShowsAgain) {
  std::shared_ptr<Window> window = make({0, 0, 100, 100});
  window->order_front();
  window->miniaturize();
  window->miniaturize();  // already: nothing more
  EXPECT_TRUE(window->is_miniaturized());
  EXPECT_FALSE(window->is_visible());
  window->deminiaturize();
  EXPECT_TRUE(window->is_visible());
  window->miniaturize();
  // Ordering a miniaturized window front takes it out of that state and sends the same
  // did_deminiaturize as the direct call.
  window->order_front();  // brings it back too
  EXPECT_FALSE(window->is_miniaturized());
  EXPECT_EQ(calls_, (std::vector{named("will_miniaturize", window),
                                 named("did_miniaturize", window),
                                 named("did_deminiaturize", window),
                                 named("will_miniaturize", window),
                                 named("did_miniaturize", window),
                                 named("did_deminiaturize", window)}));
  // Index 0 is the will-miniaturize notification. The fixed positions hold only because the window
  // never becomes key, as resigning that status would add notifications of its own.
  EXPECT_EQ(notifications_[1], named("NSWindowDidMiniaturizeNotification", window));
  EXPECT_EQ(notifications_[2], named("NSWindowDidDeminiaturizeNotification", window));
}

class PickyView : public port::ui::View {
 public:
  // The constructor is private, so std::make_shared could not reach it; a static member can.
  static std::shared_ptr<PickyView> make() {
    return std::shared_ptr<PickyView>(new PickyView({0, 0, 10, 10}));
  }
  // The two switches cover both ends of a change of first responder: whether the view takes the
  // role, and whether it gives it up when asked.
  bool accepts = true;
  bool resigns = true;
  bool accepts_first_responder() const override { return accepts; }
  bool resign_first_responder() override { return resigns; }

 private:
  explicit PickyView(const Rect& frame) : View(frame) {}
};

TEST_F(WindowBehaviourTest, FirstResponderIsAViewOfTheWindowThatAcceptsAndLetsGo) {
  std::shared_ptr<Window> window = make({0, 0, 100, 100});
  std::shared_ptr<Window> other = make({0, 0, 100, 100});
  auto field = PickyView::make();
  auto stranger = PickyView::make();
  ASSERT_TRUE(window->content_view()->add_subview(field));
  ASSERT_TRUE(other->content_view()->add_subview(stranger));

  // Refused although the view would accept, because it sits in another window.
  EXPECT_FALSE(window->make_first_responder(stranger.get()));
  field->accepts = false;
  EXPECT_FALSE(window->make_first_responder(field.get()));
  field->accepts = true;
  ASSERT_TRUE(window->make_first_responder(field.get()));
  EXPECT_EQ(window->first_responder(), field.get());

  field->resigns = false;
  // Null asks for no first responder at all, and even that needs the present one to let go. After
  // the refusal the role stays where it was.
  EXPECT_FALSE(window->make_first_responder(nullptr));
  EXPECT_EQ(window->first_responder(), field.get());
  field->resigns = true;

  field->remove_from_superview();  // a view that left the window is no longer its responder
  EXPECT_EQ(window->first_responder(), nullptr);
}

TEST_F(WindowBehaviourTest, ViewsHearWhenTheirWindowChanges) {
  // Declared before the views that write into it, so it outlives them.
  EventLog log;
  std::shared_ptr<Window> window = make({0, 0, 100, 100});
  auto parent = RecordingView::make({0, 0, 50, 50}, log);
  auto child = RecordingView::make({0, 0, 10, 10}, log);
  ASSERT_TRUE(parent->add_subview(child));
  EXPECT_EQ(child->moves_to_window, 0);  // no window yet, none now
  ASSERT_TRUE(window->content_view()->add_subview(parent));
  EXPECT_EQ(parent->moves_to_window, 1);
  // The child was never added to the window directly; it hears of the change because its superview
  // joined.
  EXPECT_EQ(child->moves_to_window, 1);
  EXPECT_EQ(child->window(), window.get());
  parent->remove_from_superview();
  EXPECT_EQ(child->moves_to_window, 2);
  // The hook also runs when a view leaves, with window() already null by the end, so a handler
  // must not assume that there is a window.
  EXPECT_EQ(child->window(), nullptr);
}

TEST_F(WindowBehaviourTest, TitlesAreUtf8AndBadTextIsRefused) {
  std::shared_ptr<Window> window = make({0, 0, 100, 100});
  ASSERT_TRUE(window->set_title("Whiteboard - \xF0\x9F\x96\x8A"));  // U+1F58A
  EXPECT_EQ(window->title(), "Whiteboard - \xF0\x9F\x96\x8A");
  // Refused as a whole: the call returns false and the former title stays, with no part of the bad
  // text kept.
  EXPECT_FALSE(window->set_title("\xED\xA0\x80"));  // a surrogate written as UTF-8
  EXPECT_EQ(window->title(), "Whiteboard - \xF0\x9F\x96\x8A");
}

TEST_F(WindowBehaviourTest, ScreenAndWindowCoordinatesDifferByTheFrameOrigin) {
  std::shared_ptr<Window> window = make({100, 200, 300, 400});
  // 150 - 100 = 50 and 260 - 200 = 60. Rectangles shift their origin in the same way and keep
  // their size.
  EXPECT_EQ(window->convert_point_from_screen({150, 260}), (Point{50, 60}));
  EXPECT_EQ(window->convert_point_to_screen({50, 60}), (Point{150, 260}));
  EXPECT_EQ(window->convert_rect_from_screen({110, 210, 5, 6}), (Rect{10, 10, 5, 6}));
  EXPECT_EQ(window->convert_rect_to_screen({10, 10, 5, 6}), (ScreenRect{110, 210, 5, 6}));
  // The window is titled, yet its content fills the whole frame: a title bar takes no room here.
  EXPECT_EQ(window->content_rect_for_frame_rect(window->frame()), window->frame());
}

TEST_F(WindowBehaviourTest, WindowsThatHideOnDeactivateComeBackWithTheActivation) {
  std::shared_ptr<Window> hiding = make({0, 0, 100, 100});
  std::shared_ptr<Window> staying = make({0, 0, 100, 100});
  hiding->set_hides_on_deactivate(true);
  hiding->order_front();
  staying->order_front();
  port::ui::Application::shared().deactivate();
  EXPECT_FALSE(hiding->is_visible());
  EXPECT_TRUE(staying->is_visible());
  ASSERT_TRUE(port::ui::Application::shared().activate());
  // Visible again without another order_front(), so the window is remembered as one that the
  // deactivation hid.
  EXPECT_TRUE(hiding->is_visible());
}

}  // namespace
