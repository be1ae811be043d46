// CAnnoWindowMac: the canvas window object of this platform. It leaves the window work to its
// controller (the classic one, or the whiteboard one in mode 2) and, as the controller's
// delegate, packs pointer input into records, translates key codes and modifiers, and hands
// everything to the view that owns it (its CAnnoWindowObserver).
#pragma once

#include <cstdint>
#include <memory>

#include "anno/anno_engine.h"
#include "engine/anno_app_settings.h"
#include "platform/mac/anno_window.h"
#include "platform/mac/anno_window_controller_base.h"

// The rectangle of a view in screen coordinates: left and top are the screen rectangle's x and
// y, right and bottom x + width and y + height, each truncated toward zero (and kept in the i32
// range). Unchanged for a presenter, a null view or a view outside any window.
tagAnnoRect ConvertViewRectToScreen(bool is_presenter, const tagAnnoRect& rect,
                                    const port::ui::View* view);

class CAnnoWindowMac final : public CAnnoWindow, public CAnnoWindowControllerDelegate {
 public:
  // The synthetic release PostKeyUpEvent sends: code 0x101 with this w_param.
  static constexpr uint64_t kPostedKeyUpParam = 16;
  // Global presses, moves and right releases farther than this left of or below the canvas
  // (or beyond its right or top edge) are not forwarded.
  static constexpr double kGlobalHookMargin = 100;

  // settings (not owned) outlives the window object. The controller comes from
  // MakeController(settings) unless given (tests); a null controller makes every controller
  // operation fail.
  explicit CAnnoWindowMac(const CAnnoAppSettings& settings);
  CAnnoWindowMac(const CAnnoAppSettings& settings,
                 std::shared_ptr<CAnnoWindowControllerBase> controller);
  ~CAnnoWindowMac() override;
  CAnnoWindowMac(const CAnnoWindowMac&) = delete;
  CAnnoWindowMac& operator=(const CAnnoWindowMac&) = delete;

  // The controller for the settings' mode: the whiteboard one for mode 2, else the classic one.
  static std::shared_ptr<CAnnoWindowControllerBase> MakeController(
      const CAnnoAppSettings& settings);

  // ---- CAnnoWindow ---------------------------------------------------------------------------
  void SetObserver(CAnnoWindowObserver* observer) override { observer_ = observer; }
  bool IsCanvasCreated() const override { return canvas_created_; }
  uint32_t CreateCanvas(const tagAnnoWindow* where) override;
  uint32_t DisposeCanvas() override;
  CAnnoCanvasView* GetCanvasView() override;
  int64_t GetWindowNumber() override;
  // parent: the host's port::ui::View (not owned), or null.
  uint32_t SetWindowFrame(const tagAnnoRect& rect, void* parent) override;
  tagAnnoRect GetContentRect() override;
  uint32_t SetVisible(bool visible) override;
  uint32_t SetOpaqueness(bool opaque) override;
  uint32_t RunInput() override;
  uint32_t StopInput() override;
  uint32_t SetCapture(bool /*capture*/) override { return 0; }
  uint32_t MakeKey() override;
  // Hooks the global pointer and stops the canvas's own pointer input; the results OR-ed.
  uint32_t HookInput(uint32_t flags) override;
  uint32_t UnhookInput() override;
  // True without a controller.
  bool IsInputHooked(uint32_t flags) override;
  uint32_t SetToolCursor(uint32_t tool_type) override;
  uint32_t SetFlagData(bool /*flag*/, void* /*data*/) override { return 0; }
  uint32_t SetHostContext(uint32_t /*value*/) override { return 0; }
  uint32_t PostKeyUpEvent(bool& handled) override;
  // Code points that are no Unicode scalar values become U+FFFD (logged).
  void SetTitle(const wchar_t* text) override;

  // ---- CAnnoWindowControllerDelegate ---------------------------------------------------------
  uint32_t OnMouseEvent(uint32_t code, const port::gfx::Point& view_point, bool& handled) override;
  uint32_t OnTouchEvent(uint32_t code, uint32_t pointer_id, const port::gfx::Point& view_point,
                        bool& handled) override;
  uint32_t OnKeyEvent(uint32_t code, const port::ui::Event& event, bool& handled) override;
  uint32_t OnGlobalMouseEvent(uint32_t code, const port::gfx::Point& screen_point,
                              const port::gfx::Point& view_point, uint8_t flag,
                              bool& handled) override;
  uint32_t OnWindowPlacementChanged(bool miniaturized) override;
  uint32_t OnWindowResized(int64_t width, int64_t height) override;
  uint32_t OnWindowWillClose() override;
  uint32_t OnScreenChanged(const port::ui::Screen* screen) override;
  uint32_t OnMagnify(const port::gfx::Point& view_point, float delta) override;
  uint32_t OnScroll(const port::gfx::Point& delta) override;
  uint32_t OnRefreshRequested() override;
  bool CanDrawInGLContext() override;
  uint32_t OnDrawInGLContext(void* gl_context) override;

  CAnnoWindowControllerBase* controller() const { return controller_.get(); }
  CAnnoWindowObserver* observer() const { return observer_; }

 private:
  bool IsWhiteboardMode() const;

  CAnnoWindowObserver* observer_ = nullptr;  // not owned
  const CAnnoAppSettings& settings_;         // not owned
  bool canvas_created_ = false;
  std::shared_ptr<CAnnoWindowControllerBase> controller_;
};
