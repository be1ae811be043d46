// CAnnoWindowControllerBase: what the classic and the whiteboard window controllers share. A
// controller makes and owns the canvas (window and view), places, shows and hides it, turns its
// pointer input on and off, hooks the global pointer, follows the window and its screen, and
// turns the canvas view's events into the window object's input messages (through
// CAnnoWindowControllerDelegate). The two kinds differ in how they make the canvas, in the right
// button, key releases, pointer entry and how they show the window.
//
// Controllers are made by Create functions only, held by shared_ptr: the canvas view, the event
// tap, the notification handlers and work queued for the main thread hold weak references.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/mac/anno_canvas_view.h"
#include "platform/mac/anno_canvas_window.h"
#include "platform/mac/anno_window.h"
#include "port/gfx/geometry.h"
#include "port/rt/main_queue.h"
#include "port/ui/event.h"
#include "port/ui/event_tap.h"
#include "port/ui/screen.h"
#include "port/ui/tracking_area.h"
#include "port/ui/window.h"

// The controllers' int results.
inline constexpr int kControllerOk = 0;
inline constexpr int kControllerFailed = 1;

// The tracking area of a running canvas: entered-and-exited, mouse-moved, active in the key
// window, following the visible rectangle.
inline constexpr uint64_t kCanvasTrackingOptions =
    port::ui::kTrackingMouseEnteredAndExited | port::ui::kTrackingMouseMoved |
    port::ui::kTrackingActiveInKeyWindow | port::ui::kTrackingInVisibleRect;
static_assert(kCanvasTrackingOptions == 547);

// Event-type masks of the global hook, by AnnoMouseHookFlags.
inline constexpr port::ui::EventMask kHookMovesMask = 0x080000E0;  // moved; left, right, other drag
inline constexpr port::ui::EventMask kHookLeftMask = 0x6;          // left down and up
inline constexpr port::ui::EventMask kHookRightMask = 0x18;        // right down and up
inline constexpr port::ui::EventMask kHookOtherMask = 0x06000000;  // other down and up
// The event mask a global hook with these flags listens with.
port::ui::EventMask HookEventMask(uint32_t flags);

// The view kinds of the three compositors (CanvasViewKindFor and MakeCanvasView).
enum class AnnoCanvasViewKind { kPlain, kMetal, kOpenGLLayer };
// The kind a canvas gets: the classic canvas draws in a plain view where CachedIsUniqueCriterion
// holds; otherwise a Metal view when HasMetalDevice, else an OpenGL-layer view.
AnnoCanvasViewKind CanvasViewKindFor(bool whiteboard_canvas);
// A canvas view of that kind; null (logged) for a frame the window server refuses.
std::shared_ptr<CAnnoCanvasView> MakeCanvasView(AnnoCanvasViewKind kind,
                                                const port::gfx::Rect& frame);
// Whether views of the kind are backed by a layer (they follow their screen's backing scale and
// report screen changes).
bool IsLayerBacked(AnnoCanvasViewKind kind);

class CAnnoWindowControllerBase : public CAnnoCanvasViewDelegate,
                                  public port::ui::WindowDelegate,
                                  public std::enable_shared_from_this<CAnnoWindowControllerBase> {
 public:
  // Stops observing and disposes the canvas.
  ~CAnnoWindowControllerBase() override;
  CAnnoWindowControllerBase(const CAnnoWindowControllerBase&) = delete;
  CAnnoWindowControllerBase& operator=(const CAnnoWindowControllerBase&) = delete;

  // The settings' mode and sharer flag, and the window object to report to (not owned; it
  // outlives the controller's canvas, or is cleared by DisposeCanvas).
  virtual void SetAnnoMode(int32_t anno_mode, bool presenter,
                           CAnnoWindowControllerDelegate* delegate);

  // ---- Canvas --------------------------------------------------------------------------------
  // The classic canvas at rect (screen points); 1 where the kind does not make one.
  virtual int CreateNoneDocShareCanvas(const port::gfx::Rect& rect);
  // The whiteboard canvas: inside parent (the host's view) or, without one, in its own window.
  // 1 where the kind does not make one.
  virtual int CreateDocShareCanvas(const port::gfx::Rect& rect, port::ui::View* parent);
  // Tears everything down and forgets the delegate: a new canvas needs a new controller.
  virtual int DisposeCanvas();

  // Places the canvas window (screen points) and attaches it to parent (not owned, may be null)
  // as a child above it. Nothing when the frame is the current one. Runs on the main thread.
  int SetAnnoWindowFrame(const port::gfx::Rect& frame, port::ui::Window* parent);
  // Places the whiteboard canvas inside parent; the classic kind does nothing.
  virtual int SetWbWindowFrame(const port::gfx::Rect& frame, port::ui::View* parent) = 0;
  // The canvas window's content rectangle (screen points); without one the canvas view's frame;
  // without either the zero rectangle.
  port::gfx::Rect GetAnnoWindowContentRect() const;
  // Stored, then applied on the main thread (at once when called there, else queued without
  // waiting; the last request stored is the one applied). 0 and nothing done without a window.
  int SetWindowVisible(bool show);
  int SetWindowOpaqueness(bool opaque);
  // Pointer input on: the window takes pointer events and becomes key, and a tracking area
  // follows the pointer over the view. 1 without a canvas view.
  int RunInput();
  // Pointer input off: pointer events go through the window to what lies below.
  int StopInput();
  int MakeKey();
  void SetWbWindowTitle(const std::string& utf8_title);

  // ---- Global pointer hook ---------------------------------------------------------------------
  // A listen-only tap for the events AnnoMouseHookFlags name; the flags are kept when the tap was
  // made. A hook already on is replaced. Always 0.
  int HookInput(uint32_t flags);
  int UnhookInput();
  // Non-zero flags: whether the hook is on with exactly these flags; 0: whether any are kept.
  bool IsInputHooked(uint32_t flags) const;
  // What the tap shows: reported to the delegate as a 0x5F5 to 0x5FA message.
  void OnGlobalMouseEvent(const port::ui::Event& event);

  // ---- Whiteboard window rectangle -------------------------------------------------------------
  // A 16:10 window centred (40 points high of centre) on the visible frame of the screen under
  // the pointer, computed once per screen and cached; also fixes the smallest size (16:9).
  port::gfx::Rect CalWindowContentRect();
  const port::gfx::Rect& initial_wb_rect() const { return initial_wb_rect_; }
  port::ui::Size min_wb_size() const { return min_wb_size_; }

  // ---- Fields ----------------------------------------------------------------------------------
  CAnnoCanvasWindow* AnnoCanvasWindow() const { return canvas_window_.get(); }
  CAnnoCanvasView* AnnoCanvasView() const { return canvas_view_.get(); }
  CAnnoWindowControllerDelegate* delegate() const { return delegate_; }
  void set_delegate(CAnnoWindowControllerDelegate* delegate) { delegate_ = delegate; }
  int32_t anno_mode() const { return anno_mode_; }
  bool is_whiteboard() const { return is_whiteboard_; }
  bool is_presenter() const { return is_presenter_; }
  bool is_panning() const { return panning_; }

  // ---- CAnnoCanvasViewDelegate: the input both kinds convert alike --------------------------------
  int ViewMouseDown(CAnnoCanvasView& view, const port::ui::Event& event,
                    bool* is_handled) override;
  int ViewMouseMoved(CAnnoCanvasView& view, const port::ui::Event& event) override;
  int ViewMouseUp(CAnnoCanvasView& view, const port::ui::Event& event) override;
  int ViewMouseExited(CAnnoCanvasView& view, const port::ui::Event& event) override;
  int ViewScrollWheel(CAnnoCanvasView& view, const port::ui::Event& event) override;
  int ViewMagnify(CAnnoCanvasView& view, const port::ui::Event& event) override;
  int ViewTouch(CAnnoCanvasView& view, const port::ui::Event& event) override;
  int ViewKeyDown(CAnnoCanvasView& view, const port::ui::Event& event, bool* is_handled) override;
  int ViewFlagsChanged(CAnnoCanvasView& view, const port::ui::Event& event) override;
  int ViewDrawInGLContext(CAnnoCanvasView& view, void* gl_context) override;
  bool CanDrawInOpenGLContext() override;
  void AddWindowNotificationObserver() override;
  void RemoveWindowNotificationObserver() override;

  // ---- port::ui::WindowDelegate (the canvas window) ------------------------------------------
  port::ui::Size window_will_resize(port::ui::Window& window, port::ui::Size proposed) override;
  void window_did_resize(port::ui::Window& window) override;
  void window_did_move(port::ui::Window& window) override;
  void window_did_miniaturize(port::ui::Window& window) override;
  void window_did_deminiaturize(port::ui::Window& window) override;
  void window_will_close(port::ui::Window& window) override;
  void window_did_change_screen(port::ui::Window& window) override;

  // ---- Notifications ---------------------------------------------------------------------------
  // The host window's notifications (observed while the canvas view sits in a window not its own).
  void OnWindowDidMove();
  void OnWindowDidMiniaturize();
  void OnWindowDidDeminiaturize();
  void OnWindowDidChangeScreen();
  void OnWindowWillClose();
  // The application became active: the tool cursor, unless the canvas lets the pointer through.
  void OnApplicationDidBecomeActive();

 protected:
  CAnnoWindowControllerBase() = default;

  // Work for the main thread that reads the stored request when it runs.
  enum class MainThreadWork { kFrame, kShow, kOpacity };
  void RunOnMainThread(MainThreadWork work);
  void DoSetWindowFrame();
  virtual void DoShowWindow() = 0;
  void DoSetWindowOpaqueness();

  // Observes the application's activation (both kinds, once the canvas exists).
  void ObserveApplicationActivation();
  // A screen change of window: its screen (the main screen when it has none) goes to the
  // delegate when the canvas view is layer-backed (a plain view reports no screen change).
  void ReportScreenChange(const port::ui::Window* window);
  // The visibility SetWindowVisible stored last.
  bool ShouldShowWindow() const;
  // What showing does alike in both kinds: without a canvas window the canvas view is hidden or
  // shown, and a hiding request orders the window out. True when that was all there was to do;
  // false when a canvas window is to be shown.
  bool HideOrShowWithoutWindow();
  // A whiteboard window not on screen yet is first placed where calWindowContentRect puts it.
  void PlaceWhiteboardWindowBeforeShowing();
  // Both kinds: whether the window is a whiteboard window (resizing limits and showing rules).
  bool IsWhiteboardWindow() const;
  // This controller as the canvas view's (weak) delegate.
  std::weak_ptr<CAnnoCanvasViewDelegate> WeakViewDelegate();
  // The window the canvas window is to be attached to (set by SetAnnoWindowFrame); null for none.
  std::shared_ptr<port::ui::Window> ParentWindow() const;

  // Left presses within this distance in x and in y (strictly) make a double click.
  static constexpr double kDoubleClickDistance = 4;
  static bool IsNear(port::gfx::Point a, port::gfx::Point b);
  static port::gfx::Point ViewPoint(const CAnnoCanvasView& view, const port::ui::Event& event);
  // Starts panning when Command is held (0, nothing sent); otherwise sends `code`.
  int PressOrStartPanning(uint32_t code, port::gfx::Point point, const port::ui::Event& event,
                          bool& handled);
  // 0x200 then 0x20 at point, results OR-ed.
  int SendMove(port::gfx::Point point, bool& handled);

  int32_t anno_mode_ = 0;
  bool is_whiteboard_ = false;
  bool is_presenter_ = false;
  port::gfx::Point last_left_down_{};
  port::gfx::Point last_right_down_{};
  std::shared_ptr<port::ui::TrackingArea> tracking_area_;
  std::shared_ptr<port::ui::EventTap> event_tap_;
  uint32_t mouse_hook_flags_ = 0;
  port::gfx::Rect initial_wb_rect_{};
  port::ui::Size min_wb_size_{};
  port::gfx::Point pan_point_{};
  bool panning_ = false;
  std::shared_ptr<CAnnoCanvasWindow> canvas_window_;
  std::shared_ptr<CAnnoCanvasView> canvas_view_;
  AnnoCanvasViewKind canvas_view_kind_ = AnnoCanvasViewKind::kPlain;
  CAnnoWindowControllerDelegate* delegate_ = nullptr;  // not owned: the window object

 private:
  // The requests stored for the main thread, and which work is queued (one task per kind:
  // a queued task applies whatever was stored last).
  mutable std::mutex request_mutex_;
  port::gfx::Rect wnd_frame_{};
  std::weak_ptr<port::ui::Window> parent_wnd_;
  bool should_show_wnd_ = false;
  bool opaque_ = false;
  port::rt::MainQueue::Token queued_[3] = {0, 0, 0};

  void CancelQueuedWork();
  void TearDownHook();
};
