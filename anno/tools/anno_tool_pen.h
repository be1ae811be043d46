// The freehand tools: the tool that does nothing, the pen (and highlighter),
// the smooth pen and the fading pen. A drag grows a list of points drawn piece
// by piece on the owner's feedback layer; the release hands a stroke object
// with the tool's line format to the owner.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "anno/tools/anno_stroke_builder.h"
#include "anno/tools/anno_tool.h"
#include "engine/anno_app_settings.h"
#include "engine/anno_geometry_types.h"

// A solid colour line with round joins and caps (0x00BBGGRR colour, host units), as the pens
// draw by default; the fill and font parts stay empty.
tagAnnoToolFormat AnnoRoundPenFormat(uint32_t color, float alpha, uint32_t width);

// Tool type 0: handles no input.
class CAnnoToolNone final : public CAnnoTool {
 public:
  explicit CAnnoToolNone(const CAnnoAppSettings* settings) : CAnnoTool(0, settings) {}
};

// The plain pen; with tool type 2 the highlighter. Results: 0 success, 1
// without owner, feedback layer, builder or a usable object; results of several
// steps are ORed.
class CAnnoToolScribble : public CAnnoTool {
 public:
  // A stroke is ended by the tool itself once it holds this many points.
  static constexpr size_t kMaxStrokePoints = 7001;

  CAnnoToolScribble(uint32_t tool_type, const CAnnoAppSettings* settings);
  ~CAnnoToolScribble() override;

  uint32_t UpdateCursor() override;
  // Pen defaults: a solid round colour line, red (0x0000FF read as 0x00BBGGRR)
  // and 2 wide, or for the highlighter light orange at alpha 0.38 and 16 wide
  // (host units).
  uint32_t InitFormat() override;
  // Clears the feedback layer at the end of each stroke when the local user
  // shares.
  uint32_t InitFlags() override;
  // Drops the stroke in progress and asks the owner to release the pointer and
  // cancel.
  uint32_t Reset() override;
  uint32_t HandleMessage(const AnnoToolMessage& message, bool& handled) override;
  uint32_t HandlePointerMessage(const AnnoPointerEvent& event, bool& handled) override;
  uint32_t CancelDrawing(bool& handled) override;
  void OnBeforeCommit() override;
  float GetWidthFactor() override;

  // Replaces the builder with a fresh one made from the current format.
  virtual uint32_t CreateScribble();
  // The object kind the stroke becomes.
  virtual uint32_t GetObjType() const;
  virtual uint32_t OnLButtonDown(int32_t x, int32_t y, bool& handled);
  virtual uint32_t OnMouseMove(int32_t x, int32_t y, bool& handled);
  virtual uint32_t OnLButtonUp(bool& handled);
  virtual uint32_t OnPointerDown(const AnnoPointerEvent& event, bool& handled);
  virtual uint32_t OnPointerMove(const AnnoPointerEvent& event, bool& handled);
  virtual uint32_t OnPointerUp(const AnnoPointerEvent& event, bool& handled);
  // Hands the finished stroke to the owner as an object (nothing with no
  // points).
  virtual uint32_t CommitStroke();

  const std::vector<tagAnnoPoint>& Points() const { return points_; }
  const CAnnoScribble* Builder() const { return builder_.get(); }
  CAnnoScribble* MutableBuilder() { return builder_.get(); }

 protected:
  // Builds a stroke object of GetObjType from the points and sends it with
  // command.
  uint32_t CommitStrokeAs(uint32_t command);
  uint32_t CreateScribbleOfKind(AnnoScribbleKind kind);
  void ClearPoints() { points_.clear(); }

 private:
  // Phase kAnnoDrawStyleStart draws the first point, kAnnoDrawStylePiece the
  // newest segment.
  uint32_t DrawFeedback(uint32_t phase);
  // A translucent builder's steps go through a CAnnoTranslucentFeedback over the layer's context,
  // made at the stroke's start (and again should the layer get a new bitmap); without one they
  // draw on the layer at the pen's alpha.
  void PrepareTranslucentFeedback(CAnnoDeviceContext& layer_context, bool stroke_start);
  void EndTranslucentFeedback();
  uint32_t PassAsMessage(uint32_t message, const AnnoPointerEvent& event, bool& handled);

  std::vector<tagAnnoPoint> points_;
  std::unique_ptr<CAnnoScribble> builder_;
  std::unique_ptr<CAnnoTranslucentFeedback> translucent_;
  float pen_alpha_ = 1.0f;  // the builder's own alpha while translucent_ draws it opaque
};

// Strokes whose width follows the pointer; used inside the multi-pointer tool.
// Touch pointer events draw an outline whose points carry their own half
// widths; mouse messages draw plain feedback, and their stroke is committed
// with the half width of the pen's format at every point. Either way the owner
// gets one thickness stroke object.
class CAnnoToolThicknessPen final : public CAnnoToolScribble {
 public:
  CAnnoToolThicknessPen(uint32_t tool_type, const CAnnoAppSettings* settings)
      : CAnnoToolScribble(tool_type, settings) {}
  // Drops the points of the stroke in progress, touch-fed or mouse-fed.
  uint32_t Reset() override;
  // Cancels the stroke in progress, its outline points with it: a later release must not
  // commit what the user cancelled.
  uint32_t CancelDrawing(bool& handled) override;
  uint32_t CreateScribble() override;
  uint32_t GetObjType() const override;
  uint32_t OnPointerDown(const AnnoPointerEvent& event, bool& handled) override;
  uint32_t OnPointerMove(const AnnoPointerEvent& event, bool& handled) override;
  uint32_t OnPointerUp(const AnnoPointerEvent& event, bool& handled) override;
  // The outline points of a touch stroke, else the points of a mouse stroke;
  // nothing with neither.
  uint32_t CommitStroke() override;

  const std::vector<AnnoThicknessPoint>& ThicknessPoints() const { return thickness_points_; }

 private:
  enum class OutlinePhase { kBegin, kExtend, kFinish };
  uint32_t DrawOutline(OutlinePhase phase, const AnnoPointerEvent& event);
  // The mouse points, each with the half width the outline builder gives a
  // point: half the format's width.
  std::vector<AnnoThicknessPoint> MousePointsWithFormatWidth() const;
  uint32_t CommitThicknessPoints(const std::vector<AnnoThicknessPoint>& stroke_points);

  std::vector<AnnoThicknessPoint> thickness_points_;
};

// Draws midpoint-smoothed curves; the strokes become smooth pen objects.
class CAnnoToolSmoothPen final : public CAnnoToolScribble {
 public:
  CAnnoToolSmoothPen(uint32_t tool_type, const CAnnoAppSettings* settings)
      : CAnnoToolScribble(tool_type, settings) {}
  uint32_t CreateScribble() override;
  uint32_t GetObjType() const override;
};

// Smoothed strokes that go to the page's transient objects, from which the view
// fades them.
class CAnnoToolFadePen final : public CAnnoToolScribble {
 public:
  CAnnoToolFadePen(uint32_t tool_type, const CAnnoAppSettings* settings)
      : CAnnoToolScribble(tool_type, settings) {}
  uint32_t CreateScribble() override;
  uint32_t GetObjType() const override;
  uint32_t CommitStroke() override;
};
