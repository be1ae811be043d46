// CAnnoCanvasView: the view a canvas draws in. It is flipped (origin at its top-left corner, y
// downward), and when the window server redisplays it, it asks its layer painter to put the
// canvas layers back into the redrawn part.
#pragma once

#include <functional>
#include <memory>

#include "port/gfx/bitmap_context.h"
#include "port/gfx/geometry.h"
#include "port/ui/view.h"

class CAnnoCanvasView final : public port::ui::View {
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

  void draw_rect(const port::gfx::Rect& dirty) override;

 private:
  explicit CAnnoCanvasView(const port::gfx::Rect& frame) : View(frame) {}

  LayerPainter layer_painter_;
};
