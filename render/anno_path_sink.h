// The path sink: the figure commands (begin figure, lines, Bézier curves, elliptical arcs, close)
// as one interface. This class records them into a geometry; sinks that draw or transform the
// commands derive from it and override every operation.
#pragma once

#include <cstdint>

#include "anno/anno_engine.h"
#include "engine/anno_ref_count.h"
#include "render/anno_path_geometry.h"

// Calling order: BeginFigure, then segments, optionally Close; further figures the same way.
//
// Reference counted: made on the heap with its first reference (MakeAnnoRef), it deletes itself
// when the last is released. A sink that is never handed a reference may live on the stack.
//
// Every operation answers 0 when done and 1 when refused. The recording sink appends one record
// per operation; it refuses (recording nothing) what its geometry refuses: floats that are not
// finite, records past the count limit, anything once the geometry is broken. Arcs are recorded
// as given; their radii's signs and the flags' non-zero values are read by whoever draws them.
class CAnnoPathGeometrySink : public CAnnoRefCount {
 public:
  // Records into geometry, which is not owned and must outlive the sink; a null geometry refuses
  // every operation.
  explicit CAnnoPathGeometrySink(CAnnoPathGeometry* geometry) : geometry_(geometry) {}
  virtual ~CAnnoPathGeometrySink() = default;

  void Destroy() override { delete this; }

  virtual uint32_t Close();
  virtual uint32_t BeginFigure(const tagAnnoPointF& start);
  virtual uint32_t AddLine(const tagAnnoPointF& end);
  virtual uint32_t AddQuadraticBezier(const tagAnnoPointF& control, const tagAnnoPointF& end);
  virtual uint32_t AddBezier(const tagAnnoPointF& control1, const tagAnnoPointF& control2,
                             const tagAnnoPointF& end);
  // An elliptical arc from the current point to end, in SVG's endpoint form: the ellipse's radii
  // and the rotation of its x axis in degrees, with a non-zero large_arc choosing the arc of more
  // than half a turn and a non-zero sweep the arc along increasing angles.
  virtual uint32_t AddArc(const tagAnnoPointF& end, uint8_t large_arc, uint8_t sweep,
                          float radius_x, float radius_y, float rotation_degrees);
  // The two one-value commands; nothing in the engine gives them a meaning, so sinks that draw
  // ignore them.
  virtual uint32_t AddScalar12(float value);
  virtual uint32_t AddScalar14(float value);

 protected:
  // For derived sinks that draw or pass the commands on instead of recording them.
  CAnnoPathGeometrySink() = default;

 private:
  uint32_t Record(const tagAnnoPathRecord& record);

  CAnnoPathGeometry* geometry_ = nullptr;  // not owned; outlives the sink
};
