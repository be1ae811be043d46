// The drawing sink of path replays: figure commands become the path operations of a drawing
// target (a device context), with elliptical arcs turned into cubic Bézier curves on the way.
#pragma once

#include <cstdint>

#include "anno/anno_engine.h"
#include "render/anno_path_sink.h"

// The path a drawing target builds before it strokes, fills or clips with it. The sink below only
// calls these in a sound order: BeginPath once per replay before the first MoveTo, and every
// segment or ClosePath continues a sub-path that a MoveTo opened (after ClosePath the sink opens
// the next sub-path with a MoveTo before any segment).
class CAnnoPathBuilder {
 public:
  virtual ~CAnnoPathBuilder() = default;

  // Closes the current sub-path with a line back to its start.
  virtual void ClosePath() = 0;
  // Starts a new, empty path, dropping whatever path the target held.
  virtual void BeginPath() = 0;
  // Opens a sub-path at point.
  virtual void MoveTo(const tagAnnoPointF& point) = 0;
  virtual void LineTo(const tagAnnoPointF& end) = 0;
  virtual void QuadCurveTo(const tagAnnoPointF& control, const tagAnnoPointF& end) = 0;
  virtual void CurveTo(const tagAnnoPointF& control1, const tagAnnoPointF& control2,
                       const tagAnnoPointF& end) = 0;
};

// Made for one replay: all figures of the replay become sub-paths of one fresh path of the
// target, which the target then strokes, fills or clips as a whole.
//
// Refused (answer 1, nothing drawn, logged): every operation without a target; a segment or Close
// before the first BeginFigure (there is no current point); a point, radius or angle that is not
// finite; an arc whose curves do not fit a float. Close leaves the current point at the figure's
// start, so an arc that follows starts there. The two one-value commands do nothing.
class CAnnoPathBuilderSink final : public CAnnoPathGeometrySink {
 public:
  // target is not owned and must outlive the sink.
  explicit CAnnoPathBuilderSink(CAnnoPathBuilder* target) : target_(target) {}
  ~CAnnoPathBuilderSink() override = default;

  uint32_t Close() override;
  uint32_t BeginFigure(const tagAnnoPointF& start) override;
  uint32_t AddLine(const tagAnnoPointF& end) override;
  uint32_t AddQuadraticBezier(const tagAnnoPointF& control, const tagAnnoPointF& end) override;
  uint32_t AddBezier(const tagAnnoPointF& control1, const tagAnnoPointF& control2,
                     const tagAnnoPointF& end) override;
  uint32_t AddArc(const tagAnnoPointF& end, uint8_t large_arc, uint8_t sweep, float radius_x,
                  float radius_y, float rotation_degrees) override;
  uint32_t AddScalar12(float value) override;
  uint32_t AddScalar14(float value) override;

  // Where the next segment starts: the last end point, or the figure's start after Close.
  tagAnnoPointF CurrentPoint() const { return current_; }

 private:
  // True when a segment can be drawn now (logs the refusal otherwise).
  bool CanDrawSegment(const char* operation) const;
  bool HasTarget(const char* operation) const;
  // After Close the next segment starts a new sub-path at the figure's start.
  void ReopenClosedSubpath();

  CAnnoPathBuilder* target_;  // not owned; outlives the sink
  tagAnnoPointF current_ = {0, 0};
  tagAnnoPointF figure_start_ = {0, 0};
  bool begin_path_pending_ = true;
  bool figure_open_ = false;     // a BeginFigure has been seen
  bool subpath_closed_ = false;  // Close was the last operation of the figure
};
