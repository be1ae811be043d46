// Windows of the headless window server: a frame in y-up screen points, a level, opaque or clear,
// visible or not, a window number unique in the process and a content view; title, style, key and
// main status, first responder, child windows, miniaturizing, closing, a delegate and the window
// notifications; and the process-wide window list in front-to-back order.
#pragma once

#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "port/gfx/geometry.h"
#include "port/gfx/gfx_types.h"
#include "port/ui/screen.h"
#include "port/ui/view.h"

namespace port::ui {

// Window levels as the platform numbers them: higher levels lie above lower ones.
inline constexpr int kNormalWindowLevel = 0;
inline constexpr int kFloatingWindowLevel = 3;
inline constexpr int kStatusWindowLevel = 25;
inline constexpr int kScreenSaverWindowLevel = 1000;

// The colour an opaque window shows where its views draw nothing.
inline constexpr gfx::Color kDefaultWindowBackground{0.93, 0.93, 0.93, 1};

// The platform's style-mask bits.
inline constexpr uint64_t kWindowStyleMaskBorderless = 0;
inline constexpr uint64_t kWindowStyleMaskTitled = 1;
inline constexpr uint64_t kWindowStyleMaskClosable = 2;
inline constexpr uint64_t kWindowStyleMaskMiniaturizable = 4;
inline constexpr uint64_t kWindowStyleMaskResizable = 8;
inline constexpr uint64_t kWindowStyleMaskNonactivatingPanel = 128;

// The platform's collection-behaviour bits this server knows by name (any value may be set).
inline constexpr uint64_t kWindowCollectionBehaviorDefault = 0;
inline constexpr uint64_t kWindowCollectionBehaviorCanJoinAllSpaces = 1;
inline constexpr uint64_t kWindowCollectionBehaviorFullScreenAuxiliary = 256;

// Where a child window goes relative to its parent.
enum class WindowOrderingMode : int { kBelow = -1, kOut = 0, kAbove = 1 };

// The names of the notifications a window posts on the default centre
// (port/rt/notification_center.h), with the window as the object and no user info.
inline constexpr char kWindowWillMoveNotification[] = "NSWindowWillMoveNotification";
inline constexpr char kWindowDidMoveNotification[] = "NSWindowDidMoveNotification";
inline constexpr char kWindowDidResizeNotification[] = "NSWindowDidResizeNotification";
inline constexpr char kWindowWillCloseNotification[] = "NSWindowWillCloseNotification";
inline constexpr char kWindowWillMiniaturizeNotification[] = "NSWindowWillMiniaturizeNotification";
inline constexpr char kWindowDidMiniaturizeNotification[] = "NSWindowDidMiniaturizeNotification";
inline constexpr char kWindowDidDeminiaturizeNotification[] =
    "NSWindowDidDeminiaturizeNotification";
inline constexpr char kWindowDidChangeScreenNotification[] = "NSWindowDidChangeScreenNotification";
inline constexpr char kWindowDidBecomeKeyNotification[] = "NSWindowDidBecomeKeyNotification";
inline constexpr char kWindowDidResignKeyNotification[] = "NSWindowDidResignKeyNotification";
inline constexpr char kWindowDidBecomeMainNotification[] = "NSWindowDidBecomeMainNotification";
inline constexpr char kWindowDidResignMainNotification[] = "NSWindowDidResignMainNotification";

// A width and a height in points.
struct Size {
  double width = 0;
  double height = 0;

  friend bool operator==(const Size&, const Size&) = default;
};

class Window;

// What a window tells its delegate. Every method has an empty default; the delegate is not owned.
// Each call comes right before the notification of the same name.
class WindowDelegate {
 public:
  virtual ~WindowDelegate() = default;
  // A move or resize by the user is about to happen (Window::perform_user_move / _resize).
  virtual void window_will_move(Window& window) { (void)window; }
  // The size a user resize may have; the default grants the proposed one.
  virtual Size window_will_resize(Window& window, Size proposed) {
    (void)window;
    return proposed;
  }
  virtual void window_did_move(Window& window) { (void)window; }
  virtual void window_did_resize(Window& window) { (void)window; }
  virtual void window_will_close(Window& window) { (void)window; }
  virtual void window_will_miniaturize(Window& window) { (void)window; }
  virtual void window_did_miniaturize(Window& window) { (void)window; }
  virtual void window_did_deminiaturize(Window& window) { (void)window; }
  virtual void window_did_become_key(Window& window) { (void)window; }
  virtual void window_did_resign_key(Window& window) { (void)window; }
  virtual void window_did_become_main(Window& window) { (void)window; }
  virtual void window_did_resign_main(Window& window) { (void)window; }
  virtual void window_did_change_screen(Window& window) { (void)window; }
};

// Windows belong to the main thread, and so do window_list(), all_windows() and with_number(),
// which read the windows' fields without a lock. This server
// draws no title bar: a window's frame is its content area, which its content view fills.
//
// Subclasses. A subclass (a panel with its own key rule, say) has a public constructor taking
// the CreationKey first and passing it on; only Window::create<T> can make a key, so every window
// is made by the factory and lands in the window list:
//
//   class Panel : public port::ui::Window {
//    public:
//     Panel(CreationKey key, const ScreenRect& frame, int extra) : Window(key, frame) {...}
//     bool can_become_key_window() const override { return true; }
//   };
//   std::shared_ptr<Panel> panel = port::ui::Window::create<Panel>(frame, 7);
class Window : public std::enable_shared_from_this<Window> {
 public:
  class CreationKey {
   private:
    CreationKey() = default;
    friend class Window;
  };

  // A new window, hidden, opaque, at kNormalWindowLevel, borderless, with an empty content view
  // filling it. Null (logged) for a frame is_acceptable_frame refuses. The window leaves the
  // window list when its last reference goes.
  static std::shared_ptr<Window> create(const ScreenRect& frame);
  // The same for a subclass T constructed as T(key, frame, args...).
  template <typename T, typename... Args>
  static std::shared_ptr<T> create(const ScreenRect& frame, Args&&... args);

  Window(CreationKey key, const ScreenRect& frame);
  virtual ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Unique among the windows of the process, never reused, never 0 (0 stands for the whole screen).
  long window_number() const { return window_number_; }

  const ScreenRect& frame() const { return frame_; }
  // Moves or resizes the window, and the content view with it; child windows move by the same
  // offset. Tells the delegate and posts did-move when the origin changed, did-resize when the
  // size changed, and did-change-screen when screen() is another one than before. False (logged,
  // nothing changed) for a refused frame.
  bool set_frame(const ScreenRect& frame);
  // A move or resize as the user makes them by dragging: will-move first, then the frame; a
  // resize keeps the top-left corner and takes the size window_will_resize grants. False
  // (logged) for refused values.
  bool perform_user_move(double x, double y);
  bool perform_user_resize(Size proposed);
  // This server draws no frame around the content: the two rectangles are the same.
  ScreenRect content_rect_for_frame_rect(const ScreenRect& frame) const { return frame; }
  ScreenRect frame_rect_for_content_rect(const ScreenRect& content) const { return content; }

  // Between screen points (y up) and window coordinates (from the window's bottom-left corner).
  gfx::Rect convert_rect_from_screen(const ScreenRect& rect) const;
  ScreenRect convert_rect_to_screen(const gfx::Rect& rect) const;
  gfx::Point convert_point_from_screen(gfx::Point point) const;
  gfx::Point convert_point_to_screen(gfx::Point point) const;
  // The screen holding most of the window; none when no screen overlaps it.
  std::optional<Screen> screen() const;

  int level() const { return level_; }
  void set_level(int level) { level_ = level; }

  const std::string& title() const { return title_; }
  // UTF-8; text that is not valid UTF-8 is refused (logged, title unchanged).
  bool set_title(std::string title);
  uint64_t style_mask() const { return style_mask_; }
  void set_style_mask(uint64_t mask) { style_mask_ = mask; }
  uint64_t collection_behavior() const { return collection_behavior_; }
  void set_collection_behavior(uint64_t behavior) { collection_behavior_ = behavior; }
  bool has_shadow() const { return has_shadow_; }
  void set_has_shadow(bool shadow) { has_shadow_ = shadow; }
  // A window that ignores pointer events lets them through to the windows below it.
  bool ignores_mouse_events() const { return ignores_mouse_events_; }
  void set_ignores_mouse_events(bool ignores) { ignores_mouse_events_ = ignores; }
  // The key window's first responder then gets mouse_moved for moves over the window.
  bool accepts_mouse_moved_events() const { return accepts_mouse_moved_events_; }
  void set_accepts_mouse_moved_events(bool accepts) { accepts_mouse_moved_events_ = accepts; }
  // Kept for the caller: windows here live as long as their references, closed or not.
  bool is_released_when_closed() const { return released_when_closed_; }
  void set_released_when_closed(bool released) { released_when_closed_ = released; }
  // Hidden while the application is not active (port/ui/application.h), shown again when it is.
  bool hides_on_deactivate() const { return hides_on_deactivate_; }
  void set_hides_on_deactivate(bool hides) { hides_on_deactivate_ = hides; }

  // An opaque window covers what lies below with its background colour first; a clear one shows
  // it through wherever its views leave pixels transparent or translucent.
  bool is_opaque() const { return opaque_; }
  void set_opaque(bool opaque) { opaque_ = opaque; }
  const gfx::Color& background_color() const { return background_; }
  // False (logged) for a colour with a non-finite channel.
  bool set_background_color(const gfx::Color& color);

  // On screen: ordered front, not miniaturized, not hidden with the application, and the parent
  // (if any) visible.
  bool is_visible() const;
  // Shows the window in front of the others of its level; child windows hidden only with it come
  // back with it. A miniaturized window is deminiaturized.
  void order_front();
  // Hides the window (its child windows go with it); a key window resigns key, a main window
  // main.
  void order_out();
  // Posts will-close, then hides the window and takes it from its parent window.
  void close();
  // Miniaturizing hides the window (will- and did-miniaturize); deminiaturizing shows it again
  // (did-deminiaturize). Each does nothing when the window is already in that state.
  void miniaturize();
  void deminiaturize();
  bool is_miniaturized() const { return miniaturized_; }

  // ---- Key and main window -----------------------------------------------------------------
  // Titled windows only, by default.
  virtual bool can_become_key_window() const;
  // Titled windows that are not non-activating panels, by default.
  virtual bool can_become_main_window() const;
  bool is_key_window() const;
  bool is_main_window() const;
  // Makes the window the key window (and the main window when it can be); the previous key and
  // main windows resign. Nothing happens (false) when the window cannot become key.
  bool make_key_window();
  void make_key_and_order_front();
  // The key and main windows of the process; null when there is none.
  static std::shared_ptr<Window> key_window();
  static std::shared_ptr<Window> main_window();

  // The view that keys go to; null when the window itself is its first responder.
  View* first_responder() const;
  // Makes `view` (a view of this window that accepts first responder, or null for the window
  // itself) the first responder, after the old one resigned. False when refused: a view of
  // another window, one that does not accept, or a resign or become that said no.
  bool make_first_responder(View* view);

  // ---- Child windows -------------------------------------------------------------------------
  // Attaches `child` (taking it from any other parent): it moves with this window and is listed
  // directly in front of it (kAbove) or behind it (kBelow), whatever its level. kOut, this
  // window itself or one of its parents is refused (false, logged).
  bool add_child_window(Window& child, WindowOrderingMode ordered);
  void remove_child_window(Window& child);
  // Not owned; null for a window without parent.
  Window* parent_window() const { return parent_; }
  std::vector<Window*> child_windows() const;

  // ---- Delegate ------------------------------------------------------------------------------
  WindowDelegate* delegate() const { return delegate_; }
  // Not owned: the delegate outlives the window or is cleared first.
  void set_delegate(WindowDelegate* delegate) { delegate_ = delegate; }

  // ---- Content ---------------------------------------------------------------------------------
  // Null only after the content view was taken away (View::remove_from_superview).
  View* content_view() const { return content_view_.get(); }
  // Replaces the content view, which is resized to fill the window; a null view is refused.
  bool set_content_view(std::shared_ptr<View> view);

  // The backing scale factor of the screen holding most of the window (the main screen's when
  // none overlaps it; 1 without screens).
  double backing_scale_factor() const;
  // Displays every view of the window that needs display; false when one failed.
  bool display_if_needed();

  // Visible windows, front to back: higher levels first, then the most recently ordered front;
  // child windows directly in front of (or behind) their parent.
  static std::vector<std::shared_ptr<Window>> window_list();
  // Every window of the process, visible or not, in creation order.
  static std::vector<std::shared_ptr<Window>> all_windows();
  // The window with this number; null when there is none.
  static std::shared_ptr<Window> with_number(long window_number);

  // When the window was last ordered front: a value that grows with each order_front.
  uint64_t front_order() const { return front_order_; }

 private:
  friend class View;
  friend class Application;
  // Gives the new window its content view and enters it in the window list; false (logged) for
  // a window that could not be allocated (null) or when the content view cannot be made.
  static bool register_created(const std::shared_ptr<Window>& window);
  void fit_content_view();
  // Moves the child windows that are still attached by the offset.
  void move_children_by(double dx, double dy);
  // A reference that keeps the window alive through its own notifications, whose handlers may
  // drop the last other one; null while the window is being destroyed.
  std::shared_ptr<Window> kept_alive() { return weak_from_this().lock(); }
  // The delegate call, then the notification of that name.
  void notify(void (WindowDelegate::*call)(Window&), const char* notification);
  void resign_key_and_main();
  void append_in_list_order(std::vector<Window*>& out);
  void set_hidden_by_deactivation(bool hidden) { hidden_by_deactivation_ = hidden; }

  const long window_number_;
  ScreenRect frame_;
  int level_ = kNormalWindowLevel;
  std::string title_;
  uint64_t style_mask_ = kWindowStyleMaskBorderless;
  uint64_t collection_behavior_ = kWindowCollectionBehaviorDefault;
  bool has_shadow_ = true;
  bool ignores_mouse_events_ = false;
  bool accepts_mouse_moved_events_ = false;
  bool released_when_closed_ = true;
  bool hides_on_deactivate_ = false;
  bool hidden_by_deactivation_ = false;
  bool opaque_ = true;
  gfx::Color background_ = kDefaultWindowBackground;
  bool visible_ = false;
  bool miniaturized_ = false;
  uint64_t front_order_ = 0;
  uint32_t screen_number_ = 0;  // the screen() last reported, 0 for none
  std::shared_ptr<View> content_view_;
  std::weak_ptr<View> first_responder_;
  Window* parent_ = nullptr;  // not owned; clears itself from here when it goes
  struct Child {
    Window* window;  // not owned; removes itself when it goes
    WindowOrderingMode ordered;
  };
  std::vector<Child> children_;
  WindowDelegate* delegate_ = nullptr;
};

template <typename T, typename... Args>
std::shared_ptr<T> Window::create(const ScreenRect& frame, Args&&... args) {
  static_assert(std::is_base_of_v<Window, T>, "Window::create<T> makes windows");
  if (!is_acceptable_frame({frame.x, frame.y, frame.width, frame.height}, "Window::create")) {
    return nullptr;
  }
  std::shared_ptr<T> window(new (std::nothrow) T(CreationKey{}, frame, std::forward<Args>(args)...));
  if (!register_created(window)) return nullptr;
  return window;
}

}  // namespace port::ui
