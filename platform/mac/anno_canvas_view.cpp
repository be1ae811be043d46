// The canvas view: created flipped, repainted from the canvas layers when redisplayed, and
// forwarding its events to the window controller.
#include "platform/mac/anno_canvas_view.h"

#include <new>
#include <span>

#include "engine/anno_log.h"
#include "engine/anno_app_settings.h"

using port::ui::Event;

namespace {

// The second click of a double click and anything after it.
constexpr int kDoubleClickCount = 2;

}  // namespace

std::shared_ptr<CAnnoCanvasView> CAnnoCanvasView::Create(const port::gfx::Rect& frame) {
  if (!port::ui::is_acceptable_frame(frame, "CAnnoCanvasView::Create")) return nullptr;
  // std::make_shared cannot reach the protected constructor; the nothrow form turns a failed
  // allocation of the view into the null tested next.
  std::shared_ptr<CAnnoCanvasView> view(new (std::nothrow) CAnnoCanvasView(frame));
  if (!view) {
    ANNO_LOG_ERROR("[CAnnoCanvasView::Create] out of memory");
    return nullptr;
  }
  view->SetUpCanvasView();
  return view;
}

void CAnnoCanvasView::SetUpCanvasView() {
  set_flipped(true);
  set_needs_display_everywhere();
}

bool CAnnoCanvasView::ShowLayerContents(const uint8_t* pixels, int width, int height,
                                        size_t bytes_per_row) {
  // Checked before the cast below, where a negative height would turn into a huge size.
  if (pixels == nullptr || width <= 0 || height <= 0) return false;
  // The span covers whole rows, padding of the last one included: 7680 bytes a row and 1080 rows
  // need 8294400 readable bytes.
  std::optional<port::gfx::Image> image = port::gfx::Image::create(
      width, height, bytes_per_row, port::gfx::PixelFormat::kPremultipliedFirst32Little,
      std::span<const uint8_t>(pixels, bytes_per_row * static_cast<size_t>(height)));
  if (!image) {
    ANNO_LOG_WARNING("[CAnnoCanvasView::ShowLayerContents] the contents cannot be kept");
    return false;
  }
  // Replaced only once the new image exists, so a failed call leaves the previous contents on
  // show.
  layer_contents_ = std::move(image);
  return display();
}

void CAnnoCanvasView::SetDelegate(std::weak_ptr<CAnnoCanvasViewDelegate> delegate,
                                  int32_t anno_mode) {
  delegate_ = std::move(delegate);
  anno_mode_ = anno_mode;
  // A later call builds the new cursor centre before the old one is destroyed. It gets a plain
  // pointer to this view, which owns it.
  cursor_center_ = std::make_unique<CAnnoCursorCenter>(this, anno_mode);
  if (anno_mode == static_cast<int32_t>(kAnnoModeWhiteboard)) {
    cursor_center_->ObserveShapeEditing();
  }
}

void CAnnoCanvasView::draw_rect(const port::gfx::Rect& dirty) {
  port::gfx::BitmapContext* context = focus_context();
  if (context == nullptr) return;
  // Kept contents win over the layer painter, and nothing here resets them, so after the first
  // successful ShowLayerContents the painter is no longer called.
  if (layer_contents_) {
    // The contents cover the bounds pixel for pixel at the scale they were drawn for: no
    // filtering, top row at the top (the focus of a flipped view is top-down).
    context->save_gstate();
    context->set_interpolation_quality(port::gfx::InterpolationQuality::kNone);
    const double height = bounds().height;
    // The matrix maps y to height - y: with height 600, 0 becomes 600 and 600 becomes 0, which
    // undoes the flip so the image is drawn upright. If it cannot be applied, nothing is drawn; an
    // unflipped view skips it.
    if (!is_flipped() || context->concat_ctm({1, 0, 0, -1, 0, height})) {
      context->draw_image({0, 0, bounds().width, height}, *layer_contents_);
    }
    context->restore_gstate();
    return;
  }
  if (!layer_painter_) return;
  // Copied first: the painter may replace itself.
  const LayerPainter painter = layer_painter_;
  painter(*context, dirty);
}

void CAnnoCanvasView::view_did_move_to_window() {
  View::view_did_move_to_window();
  // Holds the delegate for the whole call. One set while the view is already in a window hears
  // nothing until the next move.
  const std::shared_ptr<CAnnoCanvasViewDelegate> target = delegate();
  if (!target) return;
  if (window() != nullptr) {
    target->AddWindowNotificationObserver();
  } else {
    target->RemoveWindowNotificationObserver();
  }
}

// Without a live delegate the click stays unhandled, so a double click still goes to the base
// class. An unhandled click count of 1 stops here, 2 or 3 goes on.
void CAnnoCanvasView::mouse_down(const Event& event) {
  bool handled = false;
  if (const auto target = delegate()) target->ViewMouseDown(*this, event, &handled);
  if (!handled && event.click_count >= kDoubleClickCount) View::mouse_down(event);
}

void CAnnoCanvasView::mouse_dragged(const Event& event) {
  if (const auto target = delegate()) target->ViewMouseMoved(*this, event);
}

void CAnnoCanvasView::mouse_moved(const Event& event) {
  if (const auto target = delegate()) target->ViewMouseMoved(*this, event);
}

void CAnnoCanvasView::mouse_up(const Event& event) {
  if (const auto target = delegate()) target->ViewMouseUp(*this, event);
}

void CAnnoCanvasView::right_mouse_down(const Event& event) {
  if (const auto target = delegate()) target->ViewRightMouseDown(*this, event);
  if (event.click_count >= kDoubleClickCount) View::right_mouse_down(event);
}

void CAnnoCanvasView::right_mouse_up(const Event& event) {
  if (const auto target = delegate()) target->ViewRightMouseUp(*this, event);
}

void CAnnoCanvasView::right_mouse_dragged(const Event& event) {
  if (const auto target = delegate()) target->ViewRightMouseDragged(*this, event);
}

void CAnnoCanvasView::mouse_entered(const Event& event) {
  if (const auto target = delegate()) target->ViewMouseEntered(*this, event);
}

void CAnnoCanvasView::mouse_exited(const Event& event) {
  if (const auto target = delegate()) target->ViewMouseExited(*this, event);
}

void CAnnoCanvasView::scroll_wheel(const Event& event) {
  if (const auto target = delegate()) target->ViewScrollWheel(*this, event);
}

void CAnnoCanvasView::magnify(const Event& event) {
  if (const auto target = delegate()) target->ViewMagnify(*this, event);
}

// The three touch phases share one delegate call, so the delegate has to read the phase from the
// event.
void CAnnoCanvasView::touches_began(const Event& event) {
  if (const auto target = delegate()) target->ViewTouch(*this, event);
}

void CAnnoCanvasView::touches_moved(const Event& event) {
  if (const auto target = delegate()) target->ViewTouch(*this, event);
}

void CAnnoCanvasView::touches_ended(const Event& event) {
  if (const auto target = delegate()) target->ViewTouch(*this, event);
}

void CAnnoCanvasView::key_down(const Event& event) {
  // Stays false when the delegate is gone, so the whiteboard then passes the key on.
  bool handled = false;
  if (const auto target = delegate()) target->ViewKeyDown(*this, event, &handled);
  if (!handled && anno_mode_ == static_cast<int32_t>(kAnnoModeWhiteboard)) View::key_down(event);
}

void CAnnoCanvasView::key_up(const Event& event) {
  bool handled = false;
  if (const auto target = delegate()) target->ViewKeyUp(*this, event, &handled);
  if (!handled && anno_mode_ == static_cast<int32_t>(kAnnoModeWhiteboard)) View::key_up(event);
}

void CAnnoCanvasView::flags_changed(const Event& event) {
  // Zero also stands for no delegate, so unlike an unhandled whiteboard key, the event then goes
  // no further.
  int result = 0;
  if (const auto target = delegate()) result = target->ViewFlagsChanged(*this, event);
  if (result != 0) View::flags_changed(event);
}
