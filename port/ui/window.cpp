// Windows and the process-wide window list: numbering, ordering by level and recency with child
// windows beside their parents, the screen a window lies on, keeping the content view the size
// of the window, key and main status, first responders, and the delegate calls and
// notifications of moving, resizing, closing and miniaturizing.
#include "port/ui/window.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <new>

#include "port/rt/notification_center.h"
#include "port/tkb/logger.h"
#include "port/ui/utf8.h"

namespace port::ui {
namespace {

constexpr char kLoggerName[] = "PORT";

// Entries are weak, so the list never keeps a window alive. Expired ones are skipped by
// all_windows and erased when a window is destroyed. The mutex guards the vector.
struct WindowRegistry {
  std::mutex mutex;
  std::vector<std::weak_ptr<Window>> windows;  // creation order
};

// Leaked on purpose: windows held in static storage may go away while exit handlers run.
WindowRegistry& registry() {
  static auto* made = new WindowRegistry;
  return *made;
}

std::atomic<long> g_next_window_number{1};
// Raised before it is read, so the first window ordered front gets 1 and each later one a higher
// number; the highest is the frontmost among equals in level.
std::atomic<uint64_t> g_front_order_counter{0};

// The key and main windows; main thread only, like the windows themselves.
std::weak_ptr<Window>& key_window_slot() {
  // A weak slot: once the key window is destroyed, lock() gives null and there is simply no key
  // window, without any cleanup in the destructor.
  static auto* slot = new std::weak_ptr<Window>;
  return *slot;
}
std::weak_ptr<Window>& main_window_slot() {
  static auto* slot = new std::weak_ptr<Window>;
  return *slot;
}

void warn(const char* caller, const char* text) {
  tkb::logf(kLoggerName, tkb::log_level::warning, "[%s] %s", caller, text);
}

gfx::Rect to_rect(const ScreenRect& rect) { return {rect.x, rect.y, rect.width, rect.height}; }

// The shared area in square points, 0 when the two are apart. Frames {0, 0, 100, 100} and {60, 50,
// 100, 100} share 40 × 50 = 2000.
double overlap_area(const ScreenRect& a, const ScreenRect& b) {
  const gfx::Rect overlap = to_rect(a).intersection(to_rect(b));
  return overlap.is_null() ? 0 : overlap.width * overlap.height;
}

// The screen overlapping `frame` most; none when no screen overlaps it.
std::optional<Screen> screen_holding_most_of(const ScreenRect& frame) {
  std::optional<Screen> best;
  double best_area = 0;
  for (const Screen& screen : Screen::screens()) {
    const double area = overlap_area(screen.frame(), frame);
    // Strictly greater: on a tie the screen listed earlier stays, and a screen that shares no area
    // is never chosen.
    if (area > best_area) {
      best = screen;
      best_area = area;
    }
  }
  return best;
}

// 0 stands for "on no screen", so set_frame also reports a screen change when a window leaves all
// screens or comes back to one.
uint32_t screen_number_of(const ScreenRect& frame) {
  const std::optional<Screen> screen = screen_holding_most_of(frame);
  return screen ? screen->screen_number() : 0;
}

bool more_recent_front(const Window* a, const Window* b) {
  return a->front_order() > b->front_order();
}

}  // namespace

Window::Window(CreationKey, const ScreenRect& frame)
    : window_number_(g_next_window_number++),
      frame_(frame),
      screen_number_(screen_number_of(frame)) {}

std::shared_ptr<Window> Window::create(const ScreenRect& frame) { return create<Window>(frame); }

bool Window::register_created(const std::shared_ptr<Window>& window) {
  if (!window) {
    warn("Window::create", "out of memory");
    return false;
  }
  // Made before the window is listed: if the view is refused, the window never shows up in
  // all_windows.
  std::shared_ptr<View> content = View::create({0, 0, window->frame_.width, window->frame_.height});
  if (!content) return false;
  window->content_view_ = std::move(content);
  window->content_view_->set_window(window.get());
  WindowRegistry& windows = registry();
  std::lock_guard<std::mutex> lock(windows.mutex);
  windows.windows.push_back(window);
  return true;
}

// Parent and children point at each other with raw pointers, so both directions are cut here. The
// content view may have other owners and outlive the window, so its window pointer is cleared too.
// That step comes before the lock, because it can run view_did_move_to_window, and an override
// that asks for the window list would wait forever on a mutex this thread holds.
Window::~Window() {
  if (parent_ != nullptr) parent_->remove_child_window(*this);
  for (const Child& child : children_) child.window->parent_ = nullptr;
  if (content_view_) content_view_->set_window(nullptr);
  WindowRegistry& windows = registry();
  std::lock_guard<std::mutex> lock(windows.mutex);
  // This window's entry has expired by now; drop it with any others that have.
  std::erase_if(windows.windows, [](const std::weak_ptr<Window>& w) { return w.expired(); });
}

// ---- Frame and screen --------------------------------------------------------------------------

bool Window::set_frame(const ScreenRect& frame) {
  if (!is_acceptable_frame(to_rect(frame), "Window::set_frame")) return false;
  // Delegate calls and observers below may drop the last outside owner; this reference keeps the
  // members valid until the method returns.
  const std::shared_ptr<Window> keep = kept_alive();
  const ScreenRect target = frame;  // `frame` may be a field of a window a handler lets go
  const ScreenRect old = frame_;
  // The frame is stored and the content fitted before anyone is told, so handlers see the finished
  // state. What gets reported follows from old and target: going from (100, 100, 400, 300) to
  // (120, 100, 400, 200) shifts the children by 20 and sends both the move and the resize.
  frame_ = target;
  fit_content_view();
  const double dx = target.x - old.x;
  const double dy = target.y - old.y;
  if (dx != 0 || dy != 0) {
    move_children_by(dx, dy);
    notify(&WindowDelegate::window_did_move, kWindowDidMoveNotification);
  }
  if (target.width != old.width || target.height != old.height) {
    notify(&WindowDelegate::window_did_resize, kWindowDidResizeNotification);
  }
  // Worked out from frame_ rather than target, since a handler above may have set yet another
  // frame. The new number is stored before notifying, so a nested set_frame on the same screen
  // does not report the change again.
  const uint32_t screen_number = screen_number_of(frame_);
  if (screen_number != screen_number_) {
    screen_number_ = screen_number;
    notify(&WindowDelegate::window_did_change_screen, kWindowDidChangeScreenNotification);
  }
  return true;
}

void Window::move_children_by(double dx, double dy) {
  // Weak copies: a child's delegate or observer may detach children or let them go.
  std::vector<std::weak_ptr<Window>> children;
  children.reserve(children_.size());
  for (const Child& child : children_) children.push_back(child.window->weak_from_this());
  for (const std::weak_ptr<Window>& entry : children) {
    const std::shared_ptr<Window> child = entry.lock();
    // Skips children that were destroyed, detached or given to another parent while an earlier
    // sibling was being moved.
    if (!child || child->parent_ != this) continue;
    const ScreenRect at = child->frame_;
    // Going through set_frame moves the child's own children as well and sends its notifications.
    // A child whose new frame would be refused stays where it is.
    child->set_frame({at.x + dx, at.y + dy, at.width, at.height});
  }
}

bool Window::perform_user_move(double x, double y) {
  const std::shared_ptr<Window> keep = kept_alive();
  const ScreenRect moved{x, y, frame_.width, frame_.height};
  // Checked before the will-move call, so a refused move is announced to nobody.
  if (!is_acceptable_frame(to_rect(moved), "Window::perform_user_move")) return false;
  notify(&WindowDelegate::window_will_move, kWindowWillMoveNotification);
  return set_frame(moved);
}

bool Window::perform_user_resize(Size proposed) {
  constexpr char kCaller[] = "Window::perform_user_resize";
  const std::shared_ptr<Window> keep = kept_alive();
  if (!is_acceptable_frame({frame_.x, frame_.y, proposed.width, proposed.height}, kCaller)) {
    return false;
  }
  // The delegate may grant another size than the one proposed; set_frame checks that answer again,
  // as only the proposal has been checked so far.
  const Size granted = delegate_ ? delegate_->window_will_resize(*this, proposed) : proposed;
  // The user drags the bottom-right corner: the top-left corner stays.
  const double top = frame_.y + frame_.height;
  // y runs upward, so a height change has to move the origin. With y 100 and height 300 the top is
  // 400; a granted height of 200 gives y 200.
  return set_frame({frame_.x, top - granted.height, granted.width, granted.height});
}

// Screen and window coordinates both run y upward, so converting is a plain shift by the window's
// origin: for a window at (100, 50), a screen rectangle at (130, 70) lies at (30, 20). Sizes stay
// as they are.
gfx::Rect Window::convert_rect_from_screen(const ScreenRect& rect) const {
  return {rect.x - frame_.x, rect.y - frame_.y, rect.width, rect.height};
}

ScreenRect Window::convert_rect_to_screen(const gfx::Rect& rect) const {
  return {rect.x + frame_.x, rect.y + frame_.y, rect.width, rect.height};
}

gfx::Point Window::convert_point_from_screen(gfx::Point point) const {
  return {point.x - frame_.x, point.y - frame_.y};
}

gfx::Point Window::convert_point_to_screen(gfx::Point point) const {
  return {point.x + frame_.x, point.y + frame_.y};
}

std::optional<Screen> Window::screen() const { return screen_holding_most_of(frame_); }

double Window::backing_scale_factor() const {
  if (const std::optional<Screen> best = screen()) return best->backing_scale_factor();
  // The first screen stands in for a window off every screen.
  const std::optional<Screen> main = Screen::main_screen();
  return main ? main->backing_scale_factor() : 1.0;
}

// ---- Properties --------------------------------------------------------------------------------

bool Window::set_title(std::string title) {
  if (!is_valid_utf8(title)) {
    warn("Window::set_title", "refused a title that is not valid UTF-8");
    return false;
  }
  title_ = std::move(title);
  return true;
}

bool Window::set_background_color(const gfx::Color& color) {
  if (!color.is_finite()) {
    warn("Window::set_background_color", "refused a colour that is not finite");
    return false;
  }
  background_ = color;
  return true;
}

// ---- Ordering, closing, miniaturizing ----------------------------------------------------------

bool Window::is_visible() const {
  if (!visible_ || miniaturized_ || hidden_by_deactivation_) return false;
  // Climbs the parents: a child of a hidden or miniaturized window is not visible, though its own
  // flags are kept and count again once the parent returns.
  return parent_ == nullptr || parent_->is_visible();
}

void Window::order_front() {
  if (miniaturized_) {
    deminiaturize();
    return;  // deminiaturizing ordered it front
  }
  visible_ = true;
  // A fresh number puts the window before others of its level. For a child window it counts only
  // among siblings on the same side of the parent.
  front_order_ = ++g_front_order_counter;
}

void Window::order_out() {
  const std::shared_ptr<Window> keep = kept_alive();
  // Cleared first, so handlers of the resign notifications already find the window not visible.
  visible_ = false;
  resign_key_and_main();
}

void Window::close() {
  const std::shared_ptr<Window> keep = kept_alive();
  // Sent while the window is still in its old state, visible and perhaps key. The parent is read
  // only after the handlers ran, as they may have detached the window. Closing destroys nothing:
  // the window stays in all_windows as long as someone owns it.
  notify(&WindowDelegate::window_will_close, kWindowWillCloseNotification);
  order_out();
  if (parent_ != nullptr) parent_->remove_child_window(*this);
}

void Window::miniaturize() {
  if (miniaturized_) return;
  const std::shared_ptr<Window> keep = kept_alive();
  notify(&WindowDelegate::window_will_miniaturize, kWindowWillMiniaturizeNotification);
  // visible_ is left alone; this flag by itself makes is_visible false, and it is set before the
  // resign handlers run.
  miniaturized_ = true;
  resign_key_and_main();
  notify(&WindowDelegate::window_did_miniaturize, kWindowDidMiniaturizeNotification);
}

void Window::deminiaturize() {
  if (!miniaturized_) return;
  const std::shared_ptr<Window> keep = kept_alive();
  miniaturized_ = false;
  // Set even if the window was ordered out while miniaturized: deminiaturizing always shows it.
  // Key and main status are not given back.
  visible_ = true;
  front_order_ = ++g_front_order_counter;
  notify(&WindowDelegate::window_did_deminiaturize, kWindowDidDeminiaturizeNotification);
}

// ---- Key and main window -----------------------------------------------------------------------

bool Window::can_become_key_window() const { return (style_mask_ & kWindowStyleMaskTitled) != 0; }

// Stricter than the rule for key windows: a titled window with the nonactivating panel bit can
// become key, yet the main window stays another one.
bool Window::can_become_main_window() const {
  return (style_mask_ & kWindowStyleMaskTitled) != 0 &&
         (style_mask_ & kWindowStyleMaskNonactivatingPanel) == 0;
}

bool Window::is_key_window() const { return key_window_slot().lock().get() == this; }
bool Window::is_main_window() const { return main_window_slot().lock().get() == this; }
std::shared_ptr<Window> Window::key_window() { return key_window_slot().lock(); }
std::shared_ptr<Window> Window::main_window() { return main_window_slot().lock(); }

bool Window::make_key_window() {
  if (!can_become_key_window()) return false;
  const std::shared_ptr<Window> keep = kept_alive();
  if (!is_key_window()) {
    const std::shared_ptr<Window> old_key = key_window();
    // The slot changes before either notification, so both handlers already see the new key
    // window; the old window hears first. The old one is held by old_key in the meantime.
    key_window_slot() = weak_from_this();
    if (old_key) {
      old_key->notify(&WindowDelegate::window_did_resign_key, kWindowDidResignKeyNotification);
    }
    notify(&WindowDelegate::window_did_become_key, kWindowDidBecomeKeyNotification);
  }
  // Tested apart from key status: a window that is key already can still become main here, and one
  // that cannot be main leaves the current main window in place.
  if (can_become_main_window() && !is_main_window()) {
    const std::shared_ptr<Window> old_main = main_window();
    main_window_slot() = weak_from_this();
    if (old_main) {
      old_main->notify(&WindowDelegate::window_did_resign_main, kWindowDidResignMainNotification);
    }
    notify(&WindowDelegate::window_did_become_main, kWindowDidBecomeMainNotification);
  }
  return true;
}

void Window::make_key_and_order_front() {
  const std::shared_ptr<Window> keep = kept_alive();
  order_front();
  // The result is dropped: a window that cannot become key is still brought to the front.
  make_key_window();
}

void Window::resign_key_and_main() {
  if (is_key_window()) {
    // Emptied before notifying, and no successor is picked: there is no key window until some
    // window is made key. Main status is tested only after these handlers ran.
    key_window_slot().reset();
    notify(&WindowDelegate::window_did_resign_key, kWindowDidResignKeyNotification);
  }
  if (is_main_window()) {
    main_window_slot().reset();
    notify(&WindowDelegate::window_did_resign_main, kWindowDidResignMainNotification);
  }
}

View* Window::first_responder() const {
  const std::shared_ptr<View> view = first_responder_.lock();
  // A view that was destroyed or moved to another window stops being first responder by this test
  // alone, without anyone clearing the field.
  return view && view->window() == this ? view.get() : nullptr;
}

// Null asks for the window itself to take over. The current view is asked to resign first, and its
// refusal changes nothing; only then is the new view asked. Choosing the current responder again
// succeeds without asking either.
bool Window::make_first_responder(View* view) {
  if (view != nullptr && (view->window() != this || !view->accepts_first_responder())) {
    return false;
  }
  View* current = first_responder();
  if (current == view) return true;
  if (current != nullptr && !current->resign_first_responder()) return false;
  if (view != nullptr && !view->become_first_responder()) {
    first_responder_.reset();  // the old one has resigned already: the window takes over
    return false;
  }
  first_responder_ = view != nullptr ? view->weak_from_this() : std::weak_ptr<View>();
  return true;
}

// ---- Child windows -----------------------------------------------------------------------------

bool Window::add_child_window(Window& child, WindowOrderingMode ordered) {
  constexpr char kCaller[] = "Window::add_child_window";
  if (ordered == WindowOrderingMode::kOut) {
    warn(kCaller, "a child window goes above or below its parent");
    return false;
  }
  // The walk starts at this window, so it also catches adding a window to itself. A loop of
  // parents would make is_visible climb without end.
  for (const Window* ancestor = this; ancestor != nullptr; ancestor = ancestor->parent_) {
    if (ancestor == &child) {
      warn(kCaller, "a window cannot be its own child or a child of its children");
      return false;
    }
  }
  // Also applies when this window is already the parent: the old entry goes and the child is added
  // once, with the new ordering.
  if (child.parent_ != nullptr) child.parent_->remove_child_window(child);
  child.parent_ = this;
  children_.push_back({&child, ordered});
  return true;
}

void Window::remove_child_window(Window& child) {
  const auto removed =
      std::erase_if(children_, [&child](const Child& c) { return c.window == &child; });
  // Cleared only if an entry was found, so a call with another window's child leaves that child's
  // parent untouched.
  if (removed > 0) child.parent_ = nullptr;
}

std::vector<Window*> Window::child_windows() const {
  std::vector<Window*> windows;
  windows.reserve(children_.size());
  for (const Child& child : children_) windows.push_back(child.window);
  return windows;
}

// ---- Content -----------------------------------------------------------------------------------

bool Window::set_content_view(std::shared_ptr<View> view) {
  if (!view) {
    warn("Window::set_content_view", "no view");
    return false;
  }
  if (view == content_view_) return true;
  // Takes the view out of its old superview or window first, so that it never hangs in two places.
  // The old content view then loses its window before the new one gets it.
  view->detach_from_parent();
  if (content_view_) content_view_->set_window(nullptr);
  content_view_ = std::move(view);
  content_view_->set_window(this);
  fit_content_view();
  return true;
}

void Window::fit_content_view() {
  // The origin is always (0, 0), because the content view's frame is in window coordinates; moving
  // the window on the screen does not change it.
  if (content_view_) content_view_->set_frame({0, 0, frame_.width, frame_.height});
}

bool Window::display_if_needed() {
  // Held: a draw-rect handler may replace the content view while it draws.
  const std::shared_ptr<View> content = content_view_;
  return content ? content->display_if_needed() : true;
}

void Window::notify(void (WindowDelegate::*call)(Window&), const char* notification) {
  // The delegate hears before the observers. It may let go of the window, so callers hold a
  // reference across this call, as `this` is used again below.
  if (delegate_ != nullptr) (delegate_->*call)(*this);
  rt::NotificationCenter::default_center().post(notification, static_cast<const void*>(this));
}

// ---- The window list ---------------------------------------------------------------------------

std::vector<std::shared_ptr<Window>> Window::all_windows() {
  WindowRegistry& windows = registry();
  std::lock_guard<std::mutex> lock(windows.mutex);
  std::vector<std::shared_ptr<Window>> live;
  for (const std::weak_ptr<Window>& entry : windows.windows) {
    if (std::shared_ptr<Window> window = entry.lock()) live.push_back(std::move(window));
  }
  return live;
}

std::vector<std::shared_ptr<Window>> Window::window_list() {
  std::vector<std::shared_ptr<Window>> all = all_windows();
  std::vector<Window*> roots;
  for (const std::shared_ptr<Window>& window : all) {
    // Only windows without a parent are sorted here. Children are placed around their parent
    // later, so a child's own level plays no part.
    if (window->is_visible() && window->parent_ == nullptr) roots.push_back(window.get());
  }
  std::stable_sort(roots.begin(), roots.end(), [](const Window* a, const Window* b) {
    // Level decides first, recency second: level 0 windows with front orders 5 and 7 and a level 3
    // window with order 1 come out as level 3, then 7, then 5.
    if (a->level() != b->level()) return a->level() > b->level();
    return more_recent_front(a, b);
  });
  std::vector<Window*> ordered;
  for (Window* root : roots) root->append_in_list_order(ordered);
  std::vector<std::shared_ptr<Window>> list;
  list.reserve(ordered.size());
  for (Window* window : ordered) {
    // Turns the raw pointer back into an owning one from `all`, which also keeps the listed
    // windows alive during the sorting.
    auto it = std::find_if(all.begin(), all.end(),
                           [window](const std::shared_ptr<Window>& w) { return w.get() == window; });
    if (it != all.end()) list.push_back(*it);
  }
  return list;
}

// The window with its visible children around it: those above first (the most recently ordered
// front first), then the window, then those below.
void Window::append_in_list_order(std::vector<Window*>& out) {
  std::vector<const Child*> above;
  std::vector<const Child*> below;
  for (const Child& child : children_) {
    if (!child.window->is_visible()) continue;
    (child.ordered == WindowOrderingMode::kAbove ? above : below).push_back(&child);
  }
  const auto recent_first = [](const Child* a, const Child* b) {
    return more_recent_front(a->window, b->window);
  };
  std::stable_sort(above.begin(), above.end(), recent_first);
  std::stable_sort(below.begin(), below.end(), recent_first);
  // Each child brings its own children along. With A (order 4) and B (order 9) above parent P and
  // C below, the result is B, A, P, C, front to back.
  for (const Child* child : above) child->window->append_in_list_order(out);
  out.push_back(this);
  for (const Child* child : below) child->window->append_in_list_order(out);
}

std::shared_ptr<Window> Window::with_number(long window_number) {
  // Searches all living windows, hidden and miniaturized ones too. Numbers start at 1, so 0 finds
  // nothing.
  for (std::shared_ptr<Window>& window : all_windows()) {
    if (window->window_number() == window_number) return std::move(window);
  }
  return nullptr;
}

}  // namespace port::ui
