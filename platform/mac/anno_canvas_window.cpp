// The canvas window's two looks, set once when it is made.
#include "platform/mac/anno_canvas_window.h"

#include "engine/anno_log.h"

namespace {

// Makes the canvas window and gives it one of two looks, chosen by the whiteboard flag. Create
// obtains the window, then applies the style mask, the pointer and lifetime settings common to
// both kinds, and one look helper. Both look helpers set the same five properties, so neither look
// rests on a window default; a property added to one belongs in the other too.
constexpr port::gfx::Color kWhite{1, 1, 1, 1};
constexpr port::gfx::Color kClear{0, 0, 0, 0};

void TakePointerInput(port::ui::Window& window) {
  window.set_ignores_mouse_events(false);
  window.set_accepts_mouse_moved_events(true);
  // The controller keeps the window; closing only hides it, and it stays when the host app
  // deactivates (the overlay must stay over whatever is shared).
  window.set_released_when_closed(false);
  window.set_hides_on_deactivate(false);
}

void LookLikeWhiteboard(port::ui::Window& window) {
  window.set_title(kWhiteboardWindowTitle);
  window.set_level(kWhiteboardWindowLevel);
  window.set_opaque(true);
  window.set_background_color(kWhite);
  window.set_has_shadow(true);
}

void LookLikeOverlay(port::ui::Window& window) {
  window.set_title(kAnnotationWindowTitle);
  window.set_level(kAnnotationWindowLevel);
  // The clear background lets the shared screen show through only in a window that is not opaque,
  // so these two settings go together.
  window.set_opaque(false);
  window.set_background_color(kClear);
  window.set_has_shadow(false);
}

}  // namespace

uint64_t CAnnoCanvasWindow::StyleMaskFor(bool whiteboard) {
  return whiteboard ? kWhiteboardStyleMask : kAnnotationStyleMask;
}

CAnnoCanvasWindow::CAnnoCanvasWindow(CreationKey key, const port::ui::ScreenRect& frame,
                                     bool whiteboard)
    : Window(key, frame), whiteboard_(whiteboard) {}

std::shared_ptr<CAnnoCanvasWindow> CAnnoCanvasWindow::Create(
    const port::ui::ScreenRect& content_rect, bool whiteboard, bool /*presenter*/) {
  std::shared_ptr<CAnnoCanvasWindow> window =
      port::ui::Window::create<CAnnoCanvasWindow>(content_rect, whiteboard);
  // Checked before any setter runs; the caller gets null and has to test for it.
  if (!window) {
    ANNO_LOG_WARNING("[CAnnoCanvasWindow::Create] no window for %gx%g at (%g, %g)",
                     content_rect.width, content_rect.height, content_rect.x, content_rect.y);
    return nullptr;
  }
  // The stored flag, the mask and the look all come from the same argument and have to agree.
  window->set_style_mask(StyleMaskFor(whiteboard));
  TakePointerInput(*window);
  if (whiteboard) {
    LookLikeWhiteboard(*window);
  } else {
    LookLikeOverlay(*window);
  }
  window->set_collection_behavior(port::ui::kWindowCollectionBehaviorFullScreenAuxiliary);
  return window;
}
