// CAnnoCanvasView: the view a canvas draws in and catches input with. It is flipped (origin at
// its top-left corner, y downward); when the window server redisplays it, it asks its layer
// painter to put the canvas layers back into the redrawn part (the layer-backed kinds show their
// layer's last contents instead); and it hands every pointer, wheel,
// magnify and key event to its delegate, the window controller (CAnnoCanvasViewDelegate).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "platform/mac/anno_cursor_center.h"
#include "port/gfx/bitmap_context.h"
#include "port/gfx/geometry.h"
#include "port/gfx/image.h"
#include "port/ui/event.h"
#include "port/ui/view.h"

class CAnnoCanvasView;

// What the canvas view hands its events to. Results are the controller's int results (0 for
// success); view is the canvas view that received the event.
class CAnnoCanvasViewDelegate {
 public:
  // is_handled (may be null) gets whether the observer consumed the event.
  virtual int ViewMouseDown(CAnnoCanvasView& view, const port::ui::Event& event,
                            bool* is_handled) = 0;
  // Moves and left drags alike.
  virtual int ViewMouseMoved(CAnnoCanvasView& view, const port::ui::Event& event) = 0;
  virtual int ViewMouseUp(CAnnoCanvasView& view, const port::ui::Event& event) = 0;
  virtual int ViewRightMouseDown(CAnnoCanvasView& view, const port::ui::Event& event) = 0;
  virtual int ViewRightMouseUp(CAnnoCanvasView& view, const port::ui::Event& event) = 0;
  virtual int ViewRightMouseDragged(CAnnoCanvasView& view, const port::ui::Event& event) = 0;
  virtual int ViewMouseEntered(CAnnoCanvasView& view, const port::ui::Event& event) = 0;
  virtual int ViewMouseExited(CAnnoCanvasView& view, const port::ui::Event& event) = 0;
  virtual int ViewScrollWheel(CAnnoCanvasView& view, const port::ui::Event& event) = 0;
  virtual int ViewMagnify(CAnnoCanvasView& view, const port::ui::Event& event) = 0;
  // Every phase of a direct touch.
  virtual int ViewTouch(CAnnoCanvasView& view, const port::ui::Event& event) = 0;
  virtual int ViewKeyDown(CAnnoCanvasView& view, const port::ui::Event& event,
                          bool* is_handled) = 0;
  virtual int ViewKeyUp(CAnnoCanvasView& view, const port::ui::Event& event,
                        bool* is_handled) = 0;
  virtual int ViewFlagsChanged(CAnnoCanvasView& view, const port::ui::Event& event) = 0;
  virtual int ViewDrawInGLContext(CAnnoCanvasView& view, void* gl_context) = 0;
  virtual bool CanDrawInOpenGLContext() = 0;
  // The view entered a window (add) or left its window (remove).
  virtual void AddWindowNotificationObserver() = 0;
  virtual void RemoveWindowNotificationObserver() = 0;

 protected:
  CAnnoCanvasViewDelegate() = default;
  CAnnoCanvasViewDelegate(const CAnnoCanvasViewDelegate&) = default;
  CAnnoCanvasViewDelegate& operator=(const CAnnoCanvasViewDelegate&) = default;
  ~CAnnoCanvasViewDelegate() = default;
};

// The plain kind is drawn into by the CoreGraphics compositor; the layer-backed kinds
// (platform/mac/anno_canvas_view_layers.h) show what their layer last put on screen.
class CAnnoCanvasView : public port::ui::View {
 public:
  // Called inside the drawing focus with the focused context (user space in the view's own,
  // top-down coordinates) and the part being redrawn in those coordinates; that part of the
  // backing store has just been cleared.
  using LayerPainter =
      std::function<void(port::gfx::BitmapContext& context, const port::gfx::Rect& dirty)>;

  // A flipped view with `frame`, needing display everywhere. Null (logged) for a frame the window
  // server refuses.
  static std::shared_ptr<CAnnoCanvasView> Create(const port::gfx::Rect& frame);

  // Set by the compositor that presents into this view; null stops repainting.
  void SetLayerPainter(LayerPainter painter) { layer_painter_ = std::move(painter); }
  bool HasLayerPainter() const { return static_cast<bool>(layer_painter_); }

  // The controller that gets the view's events (weak: a controller that is gone gets nothing)
  // and the settings' annotation mode; makes the view's cursor centre for that mode.
  void SetDelegate(std::weak_ptr<CAnnoCanvasViewDelegate> delegate, int32_t anno_mode);
  // The delegate, while it lives; null otherwise.
  std::shared_ptr<CAnnoCanvasViewDelegate> delegate() const { return delegate_.lock(); }
  int32_t anno_mode() const { return anno_mode_; }
  // Made by SetDelegate; null before.
  CAnnoCursorCenter* cursor_center() const { return cursor_center_.get(); }

  void draw_rect(const port::gfx::Rect& dirty) override;

  // ---- Responding ---------------------------------------------------------------------------
  bool accepts_first_mouse(const port::ui::Event* /*event*/) const override { return true; }
  bool accepts_first_responder() const override { return true; }
  bool can_become_key_view() const override { return false; }
  void view_did_move_to_window() override;

  // A double click the controller left unhandled, and every second right click, also go up the
  // responder chain; a single click never does.
  void mouse_down(const port::ui::Event& event) override;
  void mouse_dragged(const port::ui::Event& event) override;
  void mouse_moved(const port::ui::Event& event) override;
  void mouse_up(const port::ui::Event& event) override;
  void right_mouse_down(const port::ui::Event& event) override;
  void right_mouse_up(const port::ui::Event& event) override;
  void right_mouse_dragged(const port::ui::Event& event) override;
  void mouse_entered(const port::ui::Event& event) override;
  void mouse_exited(const port::ui::Event& event) override;
  void scroll_wheel(const port::ui::Event& event) override;
  void magnify(const port::ui::Event& event) override;
  void touches_began(const port::ui::Event& event) override;
  void touches_moved(const port::ui::Event& event) override;
  void touches_ended(const port::ui::Event& event) override;
  // Keys the controller left unhandled go up the responder chain in the whiteboard canvas only.
  void key_down(const port::ui::Event& event) override;
  void key_up(const port::ui::Event& event) override;
  // Goes up too when the controller answered non-zero.
  void flags_changed(const port::ui::Event& event) override;

 protected:
  explicit CAnnoCanvasView(const port::gfx::Rect& frame) : View(frame) {}
  // Flipped and needing display everywhere, as every canvas view starts.
  void SetUpCanvasView();

  // The layer's contents: these pixels (premultiplied B, G, R, A, row 0 at the top, one pixel per
  // backing-store pixel) become what the view shows, now and whenever it is redisplayed. False
  // (logged) when they cannot be kept.
  bool ShowLayerContents(const uint8_t* pixels, int width, int height, size_t bytes_per_row);

 private:
  LayerPainter layer_painter_;
  std::optional<port::gfx::Image> layer_contents_;
  int32_t anno_mode_ = 0;
  std::weak_ptr<CAnnoCanvasViewDelegate> delegate_;
  std::unique_ptr<CAnnoCursorCenter> cursor_center_;
};
