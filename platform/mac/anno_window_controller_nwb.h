// CAnnoWindowControllerNWB: the controller of the whiteboard canvas, either in its own titled
// window or as a view inside a container that the host's whiteboard bundle supplies. It takes
// both buttons (double clicks and Command panning on the right one too), forwards key releases,
// and shows the tool cursor only while the pointer is over the canvas itself.
#pragma once

#include <memory>

#include "platform/mac/anno_window_controller_base.h"
#include "platform/mac/anno_wb_bridge.h"

// The canvas view inside a container leaves the container's top 48 points to the host's
// toolbar and its right-most 2 points to the separator.
inline constexpr double kContainerToolbarHeight = 48;
inline constexpr double kContainerRightInset = 2;
inline constexpr double kSeparatorWidth = 1;

class CAnnoWindowControllerNWB final : public CAnnoWindowControllerBase {
 public:
  static std::shared_ptr<CAnnoWindowControllerNWB> Create();
  // Gives the container back to the bridge too.
  ~CAnnoWindowControllerNWB() override { CAnnoWindowControllerNWB::DisposeCanvas(); }

  // Also follows every window's key status.
  void SetAnnoMode(int32_t anno_mode, bool presenter,
                   CAnnoWindowControllerDelegate* delegate) override;
  // With parent (the host's view, which must be in a window): a container from the whiteboard
  // bundle's bridge inside parent, the canvas view inside it; 1 without a bridge or container.
  // Without parent: the canvas in its own whiteboard window.
  int CreateDocShareCanvas(const port::gfx::Rect& rect, port::ui::View* parent) override;
  // Also gives the container back to the bridge.
  int DisposeCanvas() override;
  // The window's frame, or in container mode the container's place (moved into parent when it
  // sits elsewhere) and frame; 1 with neither.
  int SetWbWindowFrame(const port::gfx::Rect& frame, port::ui::View* parent) override;

  int ViewRightMouseDown(CAnnoCanvasView& view, const port::ui::Event& event) override;
  int ViewRightMouseUp(CAnnoCanvasView& view, const port::ui::Event& event) override;
  int ViewRightMouseDragged(CAnnoCanvasView& view, const port::ui::Event& event) override;
  // 0 and nothing when the application is not active; otherwise the cursor for where the
  // pointer entered.
  int ViewMouseEntered(CAnnoCanvasView& view, const port::ui::Event& event) override;
  int ViewKeyUp(CAnnoCanvasView& view, const port::ui::Event& event, bool* is_handled) override;

  // The container's frame changed: the canvas view fills it below the toolbar and left of the
  // separator, and the window object hears the new size.
  void OnViewFrameDidChange();
  // The key-status notifications of any window (object: the window).
  void WindowDidBecomeKey(const void* window);
  void WindowDidResignKey(const void* window);

  port::ui::View* AnnoContainerView() const { return container_view_.get(); }

 protected:
  void DoShowWindow() override;

 private:
  CAnnoWindowControllerNWB() = default;

  int MakeContainer(const port::gfx::Rect& rect);
  // Tool cursor when window_point (in the canvas's window) lies on the canvas view, else arrow.
  void UpdateCursorWhenMouseEntersCanvas(port::gfx::Point window_point);
  bool DoesMouseHitCanvas(port::gfx::Point window_point) const;
  void UpdateCursorDueToMousePosition();

  std::shared_ptr<port::ui::View> container_view_;
  // The separator along the container's right edge; kept there when the container resizes.
  std::weak_ptr<port::ui::View> separator_;
  const AnnoWBBridgeClass* bridge_ = nullptr;  // not owned: lives with the loaded bundle
};
