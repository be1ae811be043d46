// The drawing routines objects, tools and views share: stroking and filling recorded paths with a
// line or fill format, polylines, single lines, rectangle and rounded-rectangle figures, and the
// clear-and-mark routine of a layer; with the scoped handles and saved transform they are built on.
#pragma once

#include <cstdint>
#include <span>

#include "anno/anno_engine.h"
#include "anno/doc/anno_transform.h"
#include "engine/anno_geometry_types.h"
#include "render/anno_device_context.h"
#include "render/anno_draw_types.h"
#include "render/anno_path_geometry.h"
#include "render/anno_path_sink.h"

// Results of every routine: 0 when every step succeeded, otherwise the steps' results ORed (1).
// A null context answers 1 and draws nothing. An invisible format (alpha or width counting as
// zero) answers 1 and draws nothing; callers treat that as "nothing to draw", not as an error.
// Coordinates, radii or angles that are not finite answer 1 and draw nothing. Every handle made
// is released before the routine returns, and what was drawn is added to the dirty rectangle.
//
// The routines take the device context itself; a layer's draw session hands its context in.

// ---- Scoped handles and transform ---------------------------------------------------------

// A colour handle released on its context when the scope ends; null when it could not be made.
class CAnnoScopedColor {
 public:
  CAnnoScopedColor(CAnnoDeviceContext& dc, uint32_t rgb, float alpha);
  ~CAnnoScopedColor();
  CAnnoScopedColor(const CAnnoScopedColor&) = delete;
  CAnnoScopedColor& operator=(const CAnnoScopedColor&) = delete;
  const AnnoDCColor* Get() const { return color_; }

 private:
  CAnnoDeviceContext& dc_;
  AnnoDCColor* color_ = nullptr;
};

// A stroke style released on its context when the scope ends; null when it could not be made.
class CAnnoScopedStrokeStyle {
 public:
  CAnnoScopedStrokeStyle(CAnnoDeviceContext& dc, uint32_t cap, uint32_t join,
                         const tagAnnoDashDesc& dash);
  ~CAnnoScopedStrokeStyle();
  CAnnoScopedStrokeStyle(const CAnnoScopedStrokeStyle&) = delete;
  CAnnoScopedStrokeStyle& operator=(const CAnnoScopedStrokeStyle&) = delete;
  AnnoDCStrokeStyle* Get() const { return style_; }

 private:
  CAnnoDeviceContext& dc_;
  AnnoDCStrokeStyle* style_ = nullptr;
};

// A solid ARGB brush released on its context when the scope ends; null when it could not be made.
class CAnnoScopedBrush {
 public:
  CAnnoScopedBrush(CAnnoDeviceContext& dc, uint32_t argb);
  ~CAnnoScopedBrush();
  CAnnoScopedBrush(const CAnnoScopedBrush&) = delete;
  CAnnoScopedBrush& operator=(const CAnnoScopedBrush&) = delete;
  const AnnoDCBrush* Get() const { return brush_; }

 private:
  CAnnoDeviceContext& dc_;
  AnnoDCBrush* brush_ = nullptr;
};

// The context's transform as it was when made. Restore puts it back (answering SetTransform's
// result); the destructor restores when Restore was not called. A transform that could not be
// read is never "restored": Saved() is false and callers must not change the transform.
class CAnnoSavedTransform {
 public:
  explicit CAnnoSavedTransform(CAnnoDeviceContext& dc);
  ~CAnnoSavedTransform();
  CAnnoSavedTransform(const CAnnoSavedTransform&) = delete;
  CAnnoSavedTransform& operator=(const CAnnoSavedTransform&) = delete;
  bool Saved() const { return saved_; }
  uint32_t Restore();

 private:
  CAnnoDeviceContext& dc_;
  CAnnoTransform transform_;
  bool saved_ = false;
  bool restored_ = false;
};

// ---- Format checks ------------------------------------------------------------------------

// True when a line format draws nothing: its alpha or its width counts as zero, or its alpha is
// not finite.
bool AnnoLineFormatIsInvisible(const tagAnnoLineFormat& format);
// True when a fill format draws nothing: its alpha counts as zero or is not finite.
bool AnnoFillFormatIsInvisible(const tagAnnoFillFormat& format);

// ---- Routines -----------------------------------------------------------------------------

// Clears the whole target to transparent (marking all of it dirty), then unites rect, ordered and
// truncated toward zero, into the dirty rectangle as given (target pixels). 1 for a null context,
// a failed clear, or a rectangle that does not fit integers (not united).
uint32_t UnionDirtyRect(CAnnoDeviceContext* dc, const tagAnnoRectF& rect);

// Draws the line with the handles given and adds it, widened by width, to the dirty rectangle.
uint32_t AnnoDrawLineAndInvalidate(CAnnoDeviceContext* dc, const tagAnnoPointF& start,
                                   const tagAnnoPointF& end, const AnnoDCColor* color,
                                   AnnoDCStrokeStyle* style, float width);

// Strokes the path with the format's colour, alpha, width, cap, join and dash style.
uint32_t AnnoDrawStrokeGeometryDashed(CAnnoDeviceContext* dc, const CAnnoPathGeometry& geometry,
                                      const tagAnnoLineFormat& format);
// The same with a solid line whatever the format's dash style.
uint32_t AnnoDrawStrokeGeometry(CAnnoDeviceContext* dc, const CAnnoPathGeometry& geometry,
                                const tagAnnoLineFormat& format);
// Fills the path with the format's colour and alpha.
uint32_t AnnoDrawFillGeometry(CAnnoDeviceContext* dc, const CAnnoPathGeometry& geometry,
                              const tagAnnoFillFormat& format);

// One point: a dot of diameter equal to the width. More: an open solid polyline through them.
// 1 for an empty list or a width counting as zero; also for more points than one path can hold
// (nothing is drawn rather than part of the line).
uint32_t AnnoDrawPolyline(CAnnoDeviceContext* dc, std::span<const tagAnnoPoint> points,
                          const tagAnnoLineFormat& format);

// Records a closed rectangle figure clockwise on screen: (left, top), (right, top),
// (right, bottom), (left, bottom), back to (left, top), close. 1 for a null sink or a refused step.
uint32_t AnnoPathAddRect(CAnnoPathGeometrySink* sink, const tagAnnoRectF& rect);

// Records a closed rounded rectangle with corner radii rx, ry: eight cubic segments (straight
// edges as cubics with their control points on the edge, corners as quarter-ellipse
// approximations), starting at (left + rx, top). 1 for a null sink or a refused step.
uint32_t AnnoPathAddRoundedRect(float radius_x, float radius_y, CAnnoPathGeometrySink* sink,
                                const tagAnnoRectF& rect);
