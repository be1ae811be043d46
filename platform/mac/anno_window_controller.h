// CAnnoWindowController: the controller of the classic annotation canvas, a transparent overlay
// window over the shared screen (or a titled opaque window in annotation mode 1). It ignores
// the right button but its release, reports no key releases, and on pointer entry brings the
// application forward unless a presentation is running full screen.
#pragma once

#include <memory>

#include "platform/mac/anno_window_controller_base.h"

// The presentation programs whose full-screen show the canvas must not interrupt.
inline constexpr char kPowerPointBundleIdentifier[] = "com.microsoft.Powerpoint";
inline constexpr char kKeynoteBundleIdentifier[] = "com.apple.iWork.Keynote";
// Where the system's window manager keeps app icons above everything, the canvas shows at this
// level so that it is not hidden behind them.
inline constexpr char kWindowManagerOwnerName[] = "WindowManager";
inline constexpr char kAppIconWindowName[] = "App Icon Window";
inline constexpr int kCanvasLevelBesideAppIcons = 1;

class CAnnoWindowController final : public CAnnoWindowControllerBase {
 public:
  static std::shared_ptr<CAnnoWindowController> Create();

  int CreateNoneDocShareCanvas(const port::gfx::Rect& rect) override;
  int SetWbWindowFrame(const port::gfx::Rect& frame, port::ui::View* parent) override;

  int ViewRightMouseDown(CAnnoCanvasView& view, const port::ui::Event& event) override;
  int ViewRightMouseUp(CAnnoCanvasView& view, const port::ui::Event& event) override;
  int ViewRightMouseDragged(CAnnoCanvasView& view, const port::ui::Event& event) override;
  // The tool cursor when the application is active; otherwise activates it (0 when that worked,
  // 1 when not), except over a full-screen PowerPoint or Keynote show (0, nothing done).
  int ViewMouseEntered(CAnnoCanvasView& view, const port::ui::Event& event) override;
  // Key releases are consumed here: reported handled, never forwarded.
  int ViewKeyUp(CAnnoCanvasView& view, const port::ui::Event& event, bool* is_handled) override;

 protected:
  void DoShowWindow() override;

 private:
  CAnnoWindowController() = default;
};
