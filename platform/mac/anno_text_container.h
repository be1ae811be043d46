// The floating container the inline text editor opens in on the systems where the canvas draws
// in a plain view: a clear, non-activating panel over the canvas window, and its flipped content
// view, where a click beside the editor ends the edit.
#pragma once

#include <memory>

#include "port/gfx/geometry.h"
#include "port/ui/event.h"
#include "port/ui/screen.h"
#include "port/ui/view.h"
#include "port/ui/window.h"

class CAnnoTextInputController;

inline constexpr char kAnnoTextContainerWindowTitle[] = "PelkAnnoTextInputContainer";
// Above the canvas windows of the classic tools.
inline constexpr int kAnnoTextContainerWindowLevel = 96;

// No state of its own; it takes key status so that the editor in it gets the keys.
class CAnnoTextContainerWindow final : public port::ui::Window {
 public:
  CAnnoTextContainerWindow(CreationKey key, const port::ui::ScreenRect& frame);
  // A new panel over `rect` (screen points), not yet shown. Null (logged) when it cannot be made.
  static std::shared_ptr<CAnnoTextContainerWindow> InitWithRect(const port::ui::ScreenRect& rect);

  bool can_become_key_window() const override { return true; }
};

class CAnnoTextContainerView final : public port::ui::View {
 public:
  // Null (logged) for a frame the window server refuses.
  static std::shared_ptr<CAnnoTextContainerView> Create(const port::gfx::Rect& frame);

  // Not owned: the controller clears it before it goes.
  CAnnoTextInputController* annoTextInputController() const { return controller_; }
  void setAnnoTextInputController(CAnnoTextInputController* controller) {
    controller_ = controller;
  }

  bool accepts_first_responder() const override { return true; }
  // A click beside the editor ends the edit.
  void mouse_down(const port::ui::Event& event) override;

 private:
  explicit CAnnoTextContainerView(const port::gfx::Rect& frame);

  CAnnoTextInputController* controller_ = nullptr;
};
