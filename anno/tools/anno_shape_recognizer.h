// The hand-drawn shape recogniser: turns a freehand stroke into the clean shape it most likely
// meant (a line, an angle, a polygon squared up or made regular, an ellipse) or keeps it as a
// lightly simplified curve. Pure geometry on integer layer coordinates; keeps no state.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/anno_geometry_types.h"

// What a stroke was recognised as, and what the points of the result hold.
enum AnnoRecognizedKind : uint32_t {
  kAnnoShapeNone = 0,     // an empty stroke: no points
  kAnnoShapeDot = 1,      // the single point
  kAnnoShapeLine = 2,     // the 2 end points
  kAnnoShapeAngle = 3,    // 3 points: end, corner, end
  kAnnoShapeCurve = 4,    // the stroke, simplified with a fine tolerance
  kAnnoShapePolygon = 5,  // the vertices, open: the first vertex is not repeated
  kAnnoShapeEllipse = 6,  // the axis-aligned bounding box: (left, top) and (right, bottom)
};

struct AnnoRecognizedShape {
  uint32_t kind = kAnnoShapeNone;
  std::vector<tagAnnoPoint> points;  // layer coordinates
};

// Classifies the stroke (points in drawing order) into result, which is emptied first. Returns 0
// when the stroke was classified (kinds 1 to 6) and 1 for an empty stroke (kind 0). Squared
// distances, dot products and areas are exact for any 32-bit coordinates; no step converts a
// value that is not a number to an integer: strokes whose points all lie on one line come out as
// lines or curves, never as polygons or ellipses.
uint32_t RecognizeShape(std::span<const tagAnnoPoint> points, AnnoRecognizedShape& result);

// Ramer-Douglas-Peucker in place: keeps the end points and every point that lies farther than
// tolerance from the chord of the part of the stroke it splits. Fewer than 3 points stay as they
// are.
void SimplifyPolyline(std::vector<tagAnnoPoint>& points, float tolerance);

// Whether the stroke closes on itself once both ends are pushed factor times the stroke's length
// further along the stroke's direction there. When it does, loop receives the longest closed part
// (its points followed by the crossing point) and the result is true; the part must be at least
// half as long as the whole stroke. Otherwise loop receives a copy of the stroke and the result is
// false (always so for fewer than 4 points or a factor that is not a finite number). An end whose
// last points coincide takes its direction from the nearest point that differs.
bool ExtractClosedLoop(std::span<const tagAnnoPoint> points, std::vector<tagAnnoPoint>& loop,
                       float factor);
