// The remote-pointer arrow window on this platform: CAnnoArrowWndMac drives a controller
// (CAnnoArrowWndController) that owns a small transparent panel above every other window
// (CAnnoArrowWindow) and its view (CAnnoArrowView). The view draws the arrow, its title and,
// while the pointer rests on the title, a close button, all asked from the arrow at every redraw;
// dragging moves the window and tells the arrow how far on release.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/anno_ref_ptr.h"
#include "platform/mac/anno_arrow_wnd.h"
#include "port/gfx/geometry.h"
#include "port/ui/tracking_area.h"
#include "port/ui/view.h"
#include "port/ui/window.h"

inline constexpr char kAnnoArrowWindowTitle[] = "PelkAnnoArrowWindow";
// Above the menus, the canvases and every ordinary window.
inline constexpr int kAnnoArrowWindowLevel = 2147483629;

// What the controller calls back; each forwards to the arrow window's observer and answers 1
// (or null) without one.
class CAnnoArrowWndControllerDelegate {
 public:
  virtual uint32_t OnArrowMoved(int32_t dx, int32_t dy) = 0;
  virtual uint32_t OnArrowClose(double x, double y) = 0;
  virtual const std::vector<tagAnnoPoint>* GetArrowPoints() const = 0;
  virtual const std::wstring* GetArrowTitle() const = 0;
  virtual const uint32_t* GetArrowColor() const = 0;
  virtual const tagAnnoRect* GetXButtonRect() const = 0;
  virtual const tagAnnoRect* GetTitleRect() const = 0;

 protected:
  CAnnoArrowWndControllerDelegate() = default;
  virtual ~CAnnoArrowWndControllerDelegate() = default;
  CAnnoArrowWndControllerDelegate(const CAnnoArrowWndControllerDelegate&) = default;
  CAnnoArrowWndControllerDelegate& operator=(const CAnnoArrowWndControllerDelegate&) = default;
};

// What the view asks of its controller. Points are in window coordinates for the press and the
// drag, in view coordinates for the release (the window's frame is the view's).
class CAnnoArrowViewDelegate {
 public:
  virtual const std::vector<tagAnnoPoint>* GetArrowPoints() const = 0;
  virtual const std::wstring* GetArrowTitle() const = 0;
  virtual const uint32_t* GetArrowColor() const = 0;
  virtual const tagAnnoRect* GetXButtonRect() const = 0;
  virtual const tagAnnoRect* GetTitleRect() const = 0;
  virtual void ViewMouseDown(port::gfx::Point point) = 0;
  virtual void ViewMouseDragged(port::gfx::Point point) = 0;
  virtual void ViewMouseUp(port::gfx::Point point) = 0;
  virtual void ViewToCloseArrow() = 0;

 protected:
  CAnnoArrowViewDelegate() = default;
  virtual ~CAnnoArrowViewDelegate() = default;
  CAnnoArrowViewDelegate(const CAnnoArrowViewDelegate&) = default;
  CAnnoArrowViewDelegate& operator=(const CAnnoArrowViewDelegate&) = default;
};

// The arrow's view: y upward, takes the first click on an inactive window, and tracks the pointer
// to show the close button while it rests on the title.
class CAnnoArrowView final : public port::ui::View {
 public:
  // Grown by this on every side, the close button takes clicks just outside its drawn square.
  static constexpr double kXButtonSlack = 2;

  static std::shared_ptr<CAnnoArrowView> Create(const port::gfx::Rect& frame);

  void SetDelegate(CAnnoArrowViewDelegate* delegate) { delegate_ = delegate; }
  bool IsMouseHover() const { return mouse_hover_; }
  // In view coordinates, edges included; false without a rectangle.
  bool HitTestXButton(port::gfx::Point point) const;
  bool HitTestTitle(port::gfx::Point point) const;

  bool accepts_first_mouse(const port::ui::Event* /*event*/) const override { return true; }
  bool accepts_first_responder() const override { return true; }
  void mouse_down(const port::ui::Event& event) override;
  void mouse_dragged(const port::ui::Event& event) override;
  void mouse_up(const port::ui::Event& event) override;
  void mouse_moved(const port::ui::Event& event) override;
  void mouse_exited(const port::ui::Event& event) override;
  void draw_rect(const port::gfx::Rect& dirty) override;

 private:
  explicit CAnnoArrowView(const port::gfx::Rect& frame) : View(frame) {}
  port::gfx::Point InView(const port::ui::Event& event) const;
  void DrawArrow(port::gfx::BitmapContext& context) const;
  void DrawTitle(port::gfx::BitmapContext& context) const;
  void DrawXButton(port::gfx::BitmapContext& context) const;
  void Redraw();

  CAnnoArrowViewDelegate* delegate_ = nullptr;  // not owned: the controller
  bool mouse_hover_ = false;
  std::shared_ptr<port::ui::TrackingArea> tracking_area_;
};

// The arrow's panel: borderless and non-activating, clear, shadowless, on every space.
class CAnnoArrowWindow final : public port::ui::Window {
 public:
  CAnnoArrowWindow(CreationKey key, const port::ui::ScreenRect& frame);
  bool can_become_key_window() const override { return true; }
};

// Owns the window and its view; the window keeps the size it was made with.
class CAnnoArrowWndController final : public CAnnoArrowViewDelegate {
 public:
  // Null (logged) when the window or the view cannot be made.
  static std::unique_ptr<CAnnoArrowWndController> Create(const port::gfx::Rect& frame);
  ~CAnnoArrowWndController() override;
  CAnnoArrowWndController(const CAnnoArrowWndController&) = delete;
  CAnnoArrowWndController& operator=(const CAnnoArrowWndController&) = delete;

  void SetDelegate(CAnnoArrowWndControllerDelegate* delegate) { delegate_ = delegate; }
  // Moves the window's bottom-left corner to `origin` (screen points) and shows or hides it.
  uint32_t DrawArrowAt(port::gfx::Point origin, bool visible);
  bool IsVisible() const { return visible_; }

  CAnnoArrowWindow* Window() const { return window_.get(); }
  CAnnoArrowView* View() const { return view_.get(); }

  const std::vector<tagAnnoPoint>* GetArrowPoints() const override;
  const std::wstring* GetArrowTitle() const override;
  const uint32_t* GetArrowColor() const override;
  const tagAnnoRect* GetXButtonRect() const override;
  const tagAnnoRect* GetTitleRect() const override;
  void ViewMouseDown(port::gfx::Point point) override;
  void ViewMouseDragged(port::gfx::Point point) override;
  void ViewMouseUp(port::gfx::Point point) override;
  void ViewToCloseArrow() override;

 private:
  CAnnoArrowWndController() = default;
  port::gfx::Point Origin() const;

  std::shared_ptr<CAnnoArrowWindow> window_;
  std::shared_ptr<CAnnoArrowView> view_;
  CAnnoArrowWndControllerDelegate* delegate_ = nullptr;  // not owned
  port::gfx::Point initial_location_{};            // the press, in window coordinates
  port::gfx::Point initial_location_on_screen_{};  // the pointer on the screen at the press
  bool visible_ = false;
};

class CAnnoArrowWndMac final : public CAnnoArrowWnd, public CAnnoArrowWndControllerDelegate {
 public:
  // The process's arrow window with one more reference; made, hidden, with a window over bounds
  // (x = left, y = top, width and height from its extent) when there is none. A window that
  // could not be made leaves the instance without controller, which then draws nothing.
  static CAnnoRefPtr<CAnnoArrowWnd> AcquireShared(const tagAnnoRect& bounds);

  uint32_t DrawArrowAt(CAnnoCanvasView* view, const int32_t point[2], bool visible) override;

  uint32_t OnArrowMoved(int32_t dx, int32_t dy) override;
  uint32_t OnArrowClose(double x, double y) override;
  const std::vector<tagAnnoPoint>* GetArrowPoints() const override;
  const std::wstring* GetArrowTitle() const override;
  const uint32_t* GetArrowColor() const override;
  const tagAnnoRect* GetXButtonRect() const override;
  const tagAnnoRect* GetTitleRect() const override;

  CAnnoArrowWndController* Controller() const { return controller_.get(); }

 private:
  explicit CAnnoArrowWndMac(const tagAnnoRect& bounds);
  ~CAnnoArrowWndMac() override;

  std::unique_ptr<CAnnoArrowWndController> controller_;
};
