// The drawing path sink: checks each figure command, keeps the current point, and hands lines,
// curves and arcs (as cubic curves) to the drawing target's path.
#include "render/anno_path_builder_sink.h"

#include <cmath>
#include <optional>

#include "engine/anno_log.h"
#include "render/anno_arc_bezier.h"

namespace {

constexpr uint32_t kOk = 0;
constexpr uint32_t kFailed = 1;

bool IsFinite(const tagAnnoPointF& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

uint32_t RefuseNonFinite(const char* operation) {
  ANNO_LOG_WARNING("[CAnnoPathBuilderSink::%s] a value that is not finite; not drawn", operation);
  return kFailed;
}

}  // namespace

bool CAnnoPathBuilderSink::HasTarget(const char* operation) const {
  if (target_ != nullptr) return true;
  ANNO_LOG_WARNING("[CAnnoPathBuilderSink::%s] no drawing target", operation);
  return false;
}

// The target is checked first, so a missing one is logged as such and not as a missing figure.
// Nothing in the sink sets figure_open_ back to false, so a segment right after Close passes here
// and ReopenClosedSubpath deals with it.
bool CAnnoPathBuilderSink::CanDrawSegment(const char* operation) const {
  if (!HasTarget(operation)) return false;
  if (!figure_open_) {
    ANNO_LOG_WARNING("[CAnnoPathBuilderSink::%s] before any figure began; not drawn", operation);
    return false;
  }
  return true;
}

// Uses the target unchecked, so callers run CanDrawSegment first. The MoveTo waits for a real
// segment: a Close followed by BeginFigure, or by nothing, leaves no stray sub-path. For example,
// BeginFigure (0, 0), AddLine (10, 0), Close, AddLine (5, 5) reaches the target as MoveTo (0, 0),
// LineTo (10, 0), ClosePath, MoveTo (0, 0), LineTo (5, 5).
void CAnnoPathBuilderSink::ReopenClosedSubpath() {
  if (!subpath_closed_) return;
  target_->MoveTo(current_);
  subpath_closed_ = false;
}

uint32_t CAnnoPathBuilderSink::Close() {
  if (!HasTarget("Close")) return kFailed;
  if (!figure_open_) {
    ANNO_LOG_WARNING("[CAnnoPathBuilderSink::Close] before any figure began");
    return kFailed;
  }
  target_->ClosePath();
  current_ = figure_start_;
  subpath_closed_ = true;
  return kOk;
}

uint32_t CAnnoPathBuilderSink::BeginFigure(const tagAnnoPointF& start) {
  if (!HasTarget("BeginFigure")) return kFailed;
  if (!IsFinite(start)) return RefuseNonFinite("BeginFigure");
  // BeginPath waits for the first accepted figure, so a replay without one leaves the target's
  // path as it was. Later figures skip it, since it would drop the sub-paths already built.
  if (begin_path_pending_) {
    target_->BeginPath();
    begin_path_pending_ = false;
  }
  target_->MoveTo(start);
  current_ = start;
  figure_start_ = start;
  figure_open_ = true;
  subpath_closed_ = false;
  return kOk;
}

uint32_t CAnnoPathBuilderSink::AddLine(const tagAnnoPointF& end) {
  // Both checks come before the first change, so a refused line leaves the current point and the
  // closed state as they were.
  if (!IsFinite(end)) return RefuseNonFinite("AddLine");
  if (!CanDrawSegment("AddLine")) return kFailed;
  ReopenClosedSubpath();
  target_->LineTo(end);
  current_ = end;
  return kOk;
}

uint32_t CAnnoPathBuilderSink::AddQuadraticBezier(const tagAnnoPointF& control,
                                                  const tagAnnoPointF& end) {
  if (!IsFinite(control) || !IsFinite(end)) return RefuseNonFinite("AddQuadraticBezier");
  if (!CanDrawSegment("AddQuadraticBezier")) return kFailed;
  ReopenClosedSubpath();
  target_->QuadCurveTo(control, end);
  current_ = end;
  return kOk;
}

uint32_t CAnnoPathBuilderSink::AddBezier(const tagAnnoPointF& control1,
                                         const tagAnnoPointF& control2, const tagAnnoPointF& end) {
  if (!IsFinite(control1) || !IsFinite(control2) || !IsFinite(end)) {
    return RefuseNonFinite("AddBezier");
  }
  if (!CanDrawSegment("AddBezier")) return kFailed;
  ReopenClosedSubpath();
  target_->CurveTo(control1, control2, end);
  current_ = end;
  return kOk;
}

uint32_t CAnnoPathBuilderSink::AddArc(const tagAnnoPointF& end, uint8_t large_arc, uint8_t sweep,
                                      float radius_x, float radius_y, float rotation_degrees) {
  // This check has to come first because the arc starts at current_, which means nothing before a
  // figure began. The finite checks are left to the conversion.
  if (!CanDrawSegment("AddArc")) return kFailed;
  const tagAnnoArc arc = {current_,       end,       radius_x, radius_y, rotation_degrees,
                          large_arc != 0, sweep != 0};
  const std::optional<tagAnnoArcOutline> outline = ConvertArcToBeziers(arc);
  if (!outline) {
    ANNO_LOG_WARNING(
        "[CAnnoPathBuilderSink::AddArc] a value that is not finite, or curves "
        "beyond a float's range; not drawn");
    return kFailed;
  }
  switch (outline->form) {
    // Success without drawing: the current point stays, and a closed sub-path is not reopened.
    case AnnoArcForm::kNothing:
      return kOk;
    case AnnoArcForm::kLine:
      return AddLine(end);
    case AnnoArcForm::kCurves:
      break;
  }
  uint32_t result = kOk;
  // AddBezier reopens a closed sub-path before the first curve and moves current_ along after each
  // one. A failed curve does not stop the later ones; it only shows in the combined result.
  for (uint32_t i = 0; i < outline->segment_count; ++i) {
    const tagAnnoBezierSegment& segment = outline->segments[i];
    result |= AddBezier(segment.control1, segment.control2, segment.end);
  }
  // Pins the current point to the caller's end, whatever end point was computed for the last
  // curve, so the next segment starts exactly there.
  current_ = end;
  return result;
}

// Answers success even without a target or an open figure, unlike the drawing commands.
uint32_t CAnnoPathBuilderSink::AddScalar12(float /*value*/) { return kOk; }

uint32_t CAnnoPathBuilderSink::AddScalar14(float /*value*/) { return kOk; }
