// Elliptical arcs in endpoint form (start, end, radii, rotation, large-arc and sweep flags, as SVG
// paths give them) turned into at most four cubic Bézier curves, one per quarter turn or less.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "anno/anno_engine.h"

struct tagAnnoArc {
  tagAnnoPointF start;
  tagAnnoPointF end;
  float radius_x;          // the sign is ignored
  float radius_y;          // the sign is ignored
  float rotation_degrees;  // of the ellipse's x axis against the coordinate x axis
  bool large_arc;          // the arc of more than half a turn of the two that the flags leave
  bool sweep;              // along increasing angles (clockwise where y points down)
};

struct tagAnnoBezierSegment {
  tagAnnoPointF control1;
  tagAnnoPointF control2;
  tagAnnoPointF end;
};

inline constexpr uint32_t kMaxArcSegments = 4;

enum class AnnoArcForm {
  kNothing,  // the arc ends where it starts
  kLine,     // a radius is zero: a straight line to the end
  kCurves,   // segment_count cubic curves, the last ending exactly at the arc's end
};

struct tagAnnoArcOutline {
  AnnoArcForm form = AnnoArcForm::kNothing;
  uint32_t segment_count = 0;
  std::array<tagAnnoBezierSegment, kMaxArcSegments> segments{};
};

// The curves that draw the arc: the centre is solved from the end points (radii too small to
// span them are scaled up until they just do, and radii that span them to within float precision
// are taken as just spanning them), and each segment of at most a quarter turn gets
// control points at 4/3·tan(δ/4) of the tangent. Nothing when a value of the arc is not finite or
// a point of the curves does not fit a float.
std::optional<tagAnnoArcOutline> ConvertArcToBeziers(const tagAnnoArc& arc);
