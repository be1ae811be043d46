// The whiteboard's freehand tools: the highlighter-style scribble pen, the smooth pen and the fade
// pen. A drag grows a list of points, each drawn at once on the owner's feedback layer by a stroke
// renderer; on release the scribble and smooth pens add one scribble drawable holding the raw
// points to the page, while the fade pen's stroke lives on the feedback layer only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "anno/tools/anno_stroke_builder.h"
#include "anno/tools/anno_tool.h"
#include "engine/anno_app_settings.h"
#include "engine/anno_geometry_types.h"

// The scribble pen (tool type 2), base of the other two. Results: 0 success, 1 without owner,
// feedback layer, renderer or a scribble drawable to commit into; several steps' results ORed.
class CDCToolScribble : public CAnnoTool {
 public:
  static constexpr uint32_t kToolType = 2;
  // A stroke ends itself, as if released, once it holds this many points.
  static constexpr size_t kMaxStrokePoints = 7001;
  // The data model's type of the drawable a stroke becomes.
  static constexpr uint32_t kScribbleObjType = 6;

  explicit CDCToolScribble(const CAnnoAppSettings* settings, uint32_t tool_type = kToolType);
  ~CDCToolScribble() override;

  // The pen cursor for the smooth pen, the highlighter for the others; the next cursor post goes
  // out even when it repeats the last one.
  uint32_t UpdateCursor() override;
  // A solid colour line with round joins and caps: light orange at alpha 0.38 and 16 wide for the
  // scribble pen, opaque red and 2 wide otherwise, the width scaled by the tool's scale.
  uint32_t InitFormat() override;
  // Clears the feedback layer at the end of each stroke when the local user shares.
  uint32_t InitFlags() override;
  // Drops the stroke in progress, asks the owner to release the pointer and cancel.
  uint32_t Reset() override;
  uint32_t HandleMessage(const AnnoToolMessage& message, bool& handled) override;
  uint32_t HandlePointerMessageEx(const AnnoPointerEvent& event, bool& handled) override;
  uint32_t CancelDrawing(bool& handled) override;
  // A host format keeps its width in host units: the whiteboard stores widths unscaled.
  uint32_t OnFormatChanged(const tagAnnoRect& size, const tagAnnoToolFormat& format) override;
  float GetWidthFactor() override;

  // Raw touch records, for a tool the view feeds them to (it keeps the pressed flag): presses and
  // double taps become a left press, moves a move (only while pressed), releases a left release.
  uint32_t HandlePointerInput(const AnnoPointerEvent& event, bool& handled);

  virtual uint32_t GetObjType() const;
  // Replaces the renderer with a fresh one made from the current format.
  virtual uint32_t CreateRenderer();
  virtual uint32_t OnLButtonDown(int32_t x, int32_t y, bool& handled);
  virtual uint32_t OnMouseMove(int32_t x, int32_t y, bool& handled);
  virtual uint32_t OnLButtonUp(int32_t x, int32_t y, bool& handled);
  virtual uint32_t OnPointerDown(const AnnoPointerEvent& event, bool& handled);
  virtual uint32_t OnPointerMove(const AnnoPointerEvent& event, bool& handled);
  virtual uint32_t OnPointerUp(const AnnoPointerEvent& event, bool& handled);
  // How the committed drawable draws its points: 1 as a polyline, 2 smoothed.
  virtual uint32_t GetScribbleKind() const;
  // Adds the finished stroke to the page as a scribble drawable (0 and nothing without points).
  virtual uint32_t CommitStroke();
  // The format width divided by the tool's scale (rounded), unless that scale counts as 0 or 1.
  uint32_t UnscaleWidth();

  const std::vector<tagAnnoPoint>& Points() const { return points_; }
  const CAnnoScribble* Renderer() const { return renderer_.get(); }

 protected:
  uint32_t CreateRendererOfKind(AnnoScribbleKind kind);

 private:
  // Mode kAnnoDrawStyleStart draws the stroke's first point, kAnnoDrawStylePiece its newest
  // segment, both up to the last point.
  uint32_t DrawFeedback(uint32_t mode);
  uint32_t PassAsMessage(uint32_t message, const AnnoPointerEvent& event, bool& handled);

  std::vector<tagAnnoPoint> points_;
  std::unique_ptr<CAnnoScribble> renderer_;
};

// The smooth pen (tool type 1): midpoint-smoothed feedback, strokes stored as smoothed.
class CDCToolSmoothPen final : public CDCToolScribble {
 public:
  static constexpr uint32_t kToolType = 1;

  explicit CDCToolSmoothPen(const CAnnoAppSettings* settings)
      : CDCToolScribble(settings, kToolType) {}
  uint32_t CreateRenderer() override;
  uint32_t GetScribbleKind() const override;
};

// The fade pen (tool type 36): draws like the smooth pen but never adds its stroke to the page;
// the stroke stays on the feedback layer until that layer is cleared.
class CDCToolFadePen final : public CDCToolScribble {
 public:
  static constexpr uint32_t kToolType = 36;

  explicit CDCToolFadePen(const CAnnoAppSettings* settings) : CDCToolScribble(settings, kToolType) {}
  uint32_t CreateRenderer() override;
  uint32_t GetScribbleKind() const override;
  // 1, adding nothing.
  uint32_t CommitStroke() override;
};
