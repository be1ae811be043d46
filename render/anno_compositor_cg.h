// The CoreGraphics compositor: draws the changed part of every layer bitmap straight into the
// canvas view inside the view's drawing focus, paced by a display link whose frames run the
// composition cycle on the main thread.
#pragma once

#include <cstdint>
#include <memory>

#include "port/gfx/bitmap_context.h"
#include "port/gfx/geometry.h"
#include "port/rt/display_link.h"
#include "render/anno_compositor.h"

// Told on the main thread at every display-link frame.
class CAnnoDisplayLinkDelegate {
 public:
  virtual void OnDisplayLinkFrame() = 0;
  virtual ~CAnnoDisplayLinkDelegate() = default;
};

// A display link that reports its frames to a delegate (not owned). Frames queued before a stop,
// or before the link is destroyed, never reach the delegate.
class CAnnoDisplayLink {
 public:
  CAnnoDisplayLink();
  ~CAnnoDisplayLink();
  CAnnoDisplayLink(const CAnnoDisplayLink&) = delete;
  CAnnoDisplayLink& operator=(const CAnnoDisplayLink&) = delete;

  // 0, or 1 when the link cannot run.
  int32_t StartDisplayLink();
  int32_t StopDisplayLink();
  bool IsRunning() const { return link_.is_running(); }

  CAnnoDisplayLinkDelegate* Delegate() const { return delegate_; }
  void SetDelegate(CAnnoDisplayLinkDelegate* delegate) { delegate_ = delegate; }

 private:
  void OnDisplayLinkCallback();

  port::rt::DisplayLink link_;
  CAnnoDisplayLinkDelegate* delegate_ = nullptr;
};

// Made for a flipped view (the canvas view); an unflipped view is drawn into without the flip.
// The view is not owned and must outlive the compositor. When the view is a CAnnoCanvasView the
// compositor also repaints it whenever the window server redisplays it.
class CAnnoContextCompositorMac : public CAnnoCompositor, public CAnnoDisplayLinkDelegate {
 public:
  CAnnoContextCompositorMac(const CAnnoAppSettings* owner, port::ui::View* view);
  // Stops the display link and lets go of the view's painter.
  ~CAnnoContextCompositorMac() override;

  // Makes and starts the display link (a started one is only started again): its result.
  int32_t Start() override;
  // 1 without display link; otherwise stops and drops it and returns the stop's result.
  int32_t Stop() override;
  // 0: the view's own size is read at present time.
  int32_t Resize(uint64_t packed_size) override;
  // Canvas (top-down) to the view's y-up space: (x, y) to (x, H − y) with H the view's height,
  // put in order; unchanged without view.
  tagAnnoRectF ConvertRect(const tagAnnoRectF& rect) const override;
  // Clears the area (y-up) of the view's backing store and draws into it the part of every shown
  // layer that lies there, in z-order, with source-over. When the backing store was made anew
  // since the last present (first present, new size or scale), its old pixels are gone: the
  // whole view is drawn instead. 1 without view or without drawing focus (the focus is then
  // given back); 0 otherwise. A layer without a drawable bitmap is skipped.
  int32_t Present(const tagAnnoRectF& area) override;
  // Refresh.
  void OnDisplayLinkFrame() override;

  bool IsDisplayLinkRunning() const { return display_link_ && display_link_->IsRunning(); }

 private:
  struct StoreShape {
    int width = 0;
    int height = 0;
    double scale = 0;
    friend bool operator==(const StoreShape&, const StoreShape&) = default;
  };

  float ViewHeight() const;
  // Clears and draws the y-up area into the focused context; false when the context refused the
  // transform or the clip.
  bool PaintLayers(port::gfx::BitmapContext& context, const tagAnnoRectF& area) const;
  // The part of one layer inside area_top_down (the view's top-down coordinates).
  void DrawLayerPiece(port::gfx::BitmapContext& context, const CAnnoLayer& layer,
                      const port::gfx::Rect& area_top_down, double view_height) const;
  // The window server redisplays part of the canvas view: repaint the layers there.
  void RepaintForDisplay(port::gfx::BitmapContext& context, const port::gfx::Rect& dirty) const;

  std::unique_ptr<CAnnoDisplayLink> display_link_;
  // The backing store the last successful present drew into.
  StoreShape presented_store_;
  bool painter_installed_ = false;
};
