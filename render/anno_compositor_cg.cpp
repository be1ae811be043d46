// The CoreGraphics compositor and its display link: the flip between the canvas's top-down layer
// bounds and the y-up changed area, cutting each layer's bitmap down to the changed area, and
// display-link frames that run the composition cycle.
#include "render/anno_compositor_cg.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "engine/anno_log.h"
#include "platform/mac/anno_canvas_view.h"
#include "port/gfx/image.h"
#include "port/ui/view.h"

namespace {

// Turns a column index into a byte offset in DrawLayerPiece, which therefore relies on layer
// bitmaps with four bytes to a pixel.
constexpr size_t kBytesPerLayerPixel = 4;

// Pixels [floor(from), ceil(to)) of a side of `length` pixels, cut to the side.
struct PixelSpan {
  // Half open: `end` is the first pixel not covered, so equal ends mean an empty span.
  int first = 0;
  int end = 0;
  int Length() const { return end - first; }
};

// Rounds outward so that a partly covered pixel counts as covered: 2.3 to 5.1 on a side of 10
// gives [2, 6), four pixels. Both ends are clamped to the side before the cast, so the span can
// index the bitmap without further checks.
PixelSpan CoveredPixels(double from, double to, int length) {
  const double first = std::clamp(std::floor(from), 0.0, static_cast<double>(length));
  const double end = std::clamp(std::ceil(to), 0.0, static_cast<double>(length));
  return {static_cast<int>(first), static_cast<int>(end)};
}

}  // namespace

// ---- Display link -------------------------------------------------------------------------------

CAnnoDisplayLink::CAnnoDisplayLink() {
  // The link drops its queued ticks when it stops or goes, so `this` is never reached late.
  link_.set_callback([this] { OnDisplayLinkCallback(); });
}

CAnnoDisplayLink::~CAnnoDisplayLink() {
  // The delegate goes first, so a callback that still ran while the link stops would find nobody
  // to call.
  delegate_ = nullptr;
  link_.stop();
}

// Folds whatever non-zero code the link returns into 1, the failure value used by the compositors.
int32_t CAnnoDisplayLink::StartDisplayLink() { return link_.start() == 0 ? 0 : 1; }

int32_t CAnnoDisplayLink::StopDisplayLink() { return link_.stop() == 0 ? 0 : 1; }

void CAnnoDisplayLink::OnDisplayLinkCallback() {
  if (delegate_ != nullptr) delegate_->OnDisplayLinkFrame();
}

// ---- Compositor ---------------------------------------------------------------------------------

CAnnoContextCompositorMac::CAnnoContextCompositorMac(const CAnnoAppSettings* owner,
                                                     port::ui::View* view)
    : CAnnoCompositor(owner, view) {
  // The cast gives null for a null view and for any other kind of view. Such a compositor installs
  // no painter and draws only through Present.
  auto* canvas_view = dynamic_cast<CAnnoCanvasView*>(view);
  if (canvas_view == nullptr) return;
  // The painter captures `this`, so it must be taken out of the view before the compositor goes;
  // the destructor does that.
  canvas_view->SetLayerPainter(
      [this](port::gfx::BitmapContext& context, const port::gfx::Rect& dirty) {
        RepaintForDisplay(context, dirty);
      });
  painter_installed_ = true;
}

CAnnoContextCompositorMac::~CAnnoContextCompositorMac() {
  // Both routes back into this object are cut here, the frame delegate and then the view's
  // painter. The view outlives the compositor, and a painter left in it would call a destroyed
  // object.
  if (display_link_) {
    display_link_->SetDelegate(nullptr);
    display_link_.reset();
  }
  // The flag is set only after the dynamic_cast in the constructor succeeded, which is what makes
  // this static_cast valid.
  if (painter_installed_) static_cast<CAnnoCanvasView*>(View())->SetLayerPainter(nullptr);
}

int32_t CAnnoContextCompositorMac::Start() {
  // An existing link is reused with its delegate. A link that fails to start is kept as well, so a
  // later Start tries it again and Stop still has something to drop.
  if (!display_link_) {
    display_link_ = std::make_unique<CAnnoDisplayLink>();
    display_link_->SetDelegate(this);
  }
  return display_link_->StartDisplayLink();
}

int32_t CAnnoContextCompositorMac::Stop() {
  if (!display_link_) return 1;
  // The result is taken before the link is dropped; the link goes even when stopping it failed,
  // and the next Start makes a new one.
  const int32_t result = display_link_->StopDisplayLink();
  display_link_->SetDelegate(nullptr);
  display_link_.reset();
  return result;
}

int32_t CAnnoContextCompositorMac::Resize(uint64_t packed_size) {
  (void)packed_size;
  return 0;
}

float CAnnoContextCompositorMac::ViewHeight() const {
  return static_cast<float>(View()->bounds().height);
}

// With a view 100 high, a layer from top 20 to bottom 60 gives y0 = 80 and y1 = 40, returned as
// top 40 and bottom 80. The flip swaps the edges, hence the min and max: in the result `top` is
// the smaller y, the lower edge on screen.
tagAnnoRectF CAnnoContextCompositorMac::ConvertRect(const tagAnnoRectF& rect) const {
  if (View() == nullptr) return rect;
  const float height = ViewHeight();
  const float y0 = height - rect.top;
  const float y1 = height - rect.bottom;
  return {std::min(rect.left, rect.right), std::min(y0, y1), std::max(rect.left, rect.right),
          std::max(y0, y1)};
}

// The result can be ignored: a failed cycle keeps its change flags, so the next frame presents the
// same area again.
void CAnnoContextCompositorMac::OnDisplayLinkFrame() { Refresh(); }

int32_t CAnnoContextCompositorMac::Present(const tagAnnoRectF& area) {
  port::ui::View* view = View();
  if (view == nullptr) return 1;
  // From here on each way out must give the focus back, including the one for a missing context.
  if (!view->lock_focus()) return 1;
  port::gfx::BitmapContext* context = view->focus_context();
  if (context == nullptr) {
    view->unlock_focus();
    return 1;
  }
  // Read while the focus is held and compared with the store of the last successful present. The
  // members of presented_store_ start at 0, so the first present into a store with real dimensions
  // finds a difference and draws the whole view.
  const StoreShape store{view->backing_pixel_width(), view->backing_pixel_height(),
                         view->backing_store_scale()};
  const float height = ViewHeight();
  const tagAnnoRectF whole_view{0, 0, static_cast<float>(view->bounds().width), height};
  const bool painted = PaintLayers(*context, store == presented_store_ ? area : whole_view);
  context->flush();
  view->unlock_focus();
  if (!painted) return 1;
  // Recorded only after a successful paint. After a failure the old shape stays, and the next
  // present again draws the whole view if the store was new.
  presented_store_ = store;
  return 0;
}

bool CAnnoContextCompositorMac::PaintLayers(port::gfx::BitmapContext& context,
                                            const tagAnnoRectF& area) const {
  const double height = View()->bounds().height;
  const port::gfx::Rect view_up{0, 0, View()->bounds().width, height};
  // Cut to the view first: a saturated area would reach coordinates the rasteriser refuses.
  const port::gfx::Rect area_up =
      port::gfx::Rect{area.left, area.top, double{area.right} - area.left,
                      double{area.bottom} - area.top}
          .standardized()
          .intersection(view_up);
  // A change wholly outside the view counts as painted. Reporting failure would keep its flags and
  // present it again at every frame.
  if (area_up.is_empty()) return true;
  // The flip and the clip last until the restore below, which is reached whether or not they
  // succeeded.
  context.save_gstate();
  // The focus of a flipped view is top-down; the flip gives the y-up space of the area.
  const bool ready = (!View()->is_flipped() || context.concat_ctm({1, 0, 0, -1, 0, height})) &&
                     context.clip_to_rect(area_up) && context.clear_rect(area_up);
  if (ready) {
    // The same area in the coordinates of the layers: in a view 100 high, y-up 10 to 30 becomes a
    // top-down rectangle at y = 100 - 30 = 70, height 20.
    const port::gfx::Rect area_top_down{area_up.x, height - area_up.max_y(), area_up.width,
                                        area_up.height};
    // The area has just been cleared, so all visible layers that reach it are drawn again, changed
    // or not. Later ones blend over earlier ones, so the order of this walk is the stacking order.
    for (const auto& [z_order, layer] : Layers().LayersByZOrder()) {
      if (layer != nullptr && !layer->IsHidden()) {
        DrawLayerPiece(context, *layer, area_top_down, height);
      }
    }
  }
  context.restore_gstate();
  return ready;
}

void CAnnoContextCompositorMac::DrawLayerPiece(port::gfx::BitmapContext& context,
                                               const CAnnoLayer& layer,
                                               const port::gfx::Rect& area_top_down,
                                               double view_height) const {
  const CAnnoBitmap* target = layer.Target();
  if (target == nullptr) return;
  // The shared pointer keeps the pixels alive until the piece has been copied and drawn.
  const std::shared_ptr<port::gfx::BitmapContext> bitmap = target->RetainBitmapContext();
  if (!bitmap) return;
  const tagAnnoPointF position = layer.Position();
  const port::gfx::Rect layer_rect{position.x, position.y, static_cast<double>(bitmap->width()),
                                   static_cast<double>(bitmap->height())};
  const port::gfx::Rect overlap = area_top_down.intersection(layer_rect);
  if (overlap.is_empty()) return;
  // Whole bitmap pixels (row 0 at the layer's top); the clip keeps them inside the area.
  const PixelSpan columns =
      CoveredPixels(overlap.x - layer_rect.x, overlap.max_x() - layer_rect.x, bitmap->width());
  const PixelSpan rows =
      CoveredPixels(overlap.y - layer_rect.y, overlap.max_y() - layer_rect.y, bitmap->height());
  if (columns.Length() <= 0 || rows.Length() <= 0) return;
  const size_t bytes_per_row = bitmap->bytes_per_row();
  const size_t total = bytes_per_row * static_cast<size_t>(bitmap->height());
  // Byte position of the piece's first pixel. The piece keeps the stride of the whole bitmap, so
  // each of its rows starts one full bitmap row after the previous one.
  const size_t offset = bytes_per_row * static_cast<size_t>(rows.first) +
                        kBytesPerLayerPixel * static_cast<size_t>(columns.first);
  // Only the covered rows are copied: the cost follows the area, not the layer.
  const std::optional<port::gfx::Image> piece = port::gfx::Image::create(
      columns.Length(), rows.Length(), bytes_per_row, bitmap->pixel_format(),
      std::span<const uint8_t>(bitmap->data() + offset, total - offset));
  if (!piece) return;
  // Example: view height 100, layer at (10, 20), rows [10, 25) covered. The piece's y is 100 - (20
  // + 25) = 55 and its height 15, so it fills y-up 55 to 70, which is top-down 30 to 45. The lower
  // edge comes from `rows.end` because y grows upward here.
  const port::gfx::Rect piece_up{layer_rect.x + columns.first,
                                 view_height - (layer_rect.y + rows.end),
                                 static_cast<double>(columns.Length()),
                                 static_cast<double>(rows.Length())};
  context.draw_image(piece_up, *piece);
}

void CAnnoContextCompositorMac::RepaintForDisplay(port::gfx::BitmapContext& context,
                                                  const port::gfx::Rect& dirty) const {
  // Runs outside the composition cycle: it redraws the layers as they are now and clears no change
  // flags, so a pending change is still presented by the next Refresh.
  if (View() == nullptr || dirty.is_empty()) return;
  const double height = View()->bounds().height;
  const port::gfx::Rect own = dirty.standardized();
  // The canvas view is flipped: its own coordinates are top-down.
  const double bottom_up = View()->is_flipped() ? height - own.max_y() : own.y;
  const tagAnnoRectF area{static_cast<float>(own.x), static_cast<float>(bottom_up),
                          static_cast<float>(own.max_x()),
                          static_cast<float>(bottom_up + own.height)};
  PaintLayers(context, area);
}
