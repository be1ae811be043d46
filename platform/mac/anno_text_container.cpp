// The inline editor's floating container: the panel's set-up and the click that ends the edit.
#include "platform/mac/anno_text_container.h"

#include <new>

#include "engine/anno_log.h"
#include "platform/mac/anno_text_input_controller.h"

namespace {

// Can join all spaces, and stays beside full-screen windows.
constexpr uint64_t kCollectionBehavior = port::ui::kWindowCollectionBehaviorCanJoinAllSpaces |
                                         port::ui::kWindowCollectionBehaviorFullScreenAuxiliary;

}  // namespace

// ---- CAnnoTextContainerWindow -----------------------------------------------------------------

CAnnoTextContainerWindow::CAnnoTextContainerWindow(CreationKey key,
                                                   const port::ui::ScreenRect& frame)
    : Window(key, frame) {
  set_style_mask(port::ui::kWindowStyleMaskNonactivatingPanel);
  set_ignores_mouse_events(false);
  set_accepts_mouse_moved_events(true);
  // The controller keeps the panel until it takes it down.
  set_released_when_closed(false);
  set_hides_on_deactivate(false);
  set_title(kAnnoTextContainerWindowTitle);
  set_level(kAnnoTextContainerWindowLevel);
  set_opaque(false);
  set_background_color({0, 0, 0, 0});
  set_collection_behavior(kCollectionBehavior);
  set_has_shadow(false);
}

std::shared_ptr<CAnnoTextContainerWindow> CAnnoTextContainerWindow::InitWithRect(
    const port::ui::ScreenRect& rect) {
  std::shared_ptr<CAnnoTextContainerWindow> window =
      port::ui::Window::create<CAnnoTextContainerWindow>(rect);
  if (window == nullptr) {
    ANNO_LOG_ERROR("[CAnnoTextContainerWindow::initWithRect] the panel could not be made");
  }
  return window;
}

// ---- CAnnoTextContainerView -------------------------------------------------------------------

CAnnoTextContainerView::CAnnoTextContainerView(const port::gfx::Rect& frame) : View(frame) {
  set_flipped(true);
}

std::shared_ptr<CAnnoTextContainerView> CAnnoTextContainerView::Create(
    const port::gfx::Rect& frame) {
  if (!port::ui::is_acceptable_frame(frame, "CAnnoTextContainerView::Create")) return nullptr;
  std::shared_ptr<CAnnoTextContainerView> view(new (std::nothrow) CAnnoTextContainerView(frame));
  if (view == nullptr) ANNO_LOG_ERROR("[CAnnoTextContainerView::Create] out of memory");
  return view;
}

void CAnnoTextContainerView::mouse_down(const port::ui::Event& /*event*/) {
  if (controller_ == nullptr) return;
  // Ending the edit takes the panel and this view down; the delegate it reports to may delete
  // the controller. Neither is touched afterwards, and the view lasts until the call returns.
  const std::shared_ptr<View> keep_alive = shared_from_this();
  controller_->EndEditing();
}
