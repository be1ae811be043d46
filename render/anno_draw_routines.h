// The drawing routines objects, tools and views share: stroking and filling recorded paths with a
// line or fill format, polylines, single lines, rectangle and rounded-rectangle figures, and the
// clear-and-mark routine of a layer; with the scoped handles and saved transform they are built on.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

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

// ---- Shape templates ------------------------------------------------------------------------

// One "A" command's arc: the rotation of the ellipse's x axis in degrees and the SVG flags.
struct tagAnnoTemplateArc {
  float angle_degrees = 0;
  uint8_t large_arc = 0;
  uint8_t sweep = 0;
};

// An outline in the unit square: points (x and y lists of equal length), the commands that
// consume them ("M" begin, "L", "H", "V" line, "C" cubic through three points, "A" arc through
// two, "Z" close; other letters ignored) and one arc record per "A", in order.
struct tagAnnoOutlineTemplate {
  std::vector<float> xs;
  std::vector<float> ys;
  std::string commands;
  std::vector<tagAnnoTemplateArc> arcs;
};

// Plays the template into sink with every point mapped into rect: (left + x·(right − left),
// top + y·(bottom − top)). An "A" takes the radii from its first point's offset from the
// rectangle's top-left corner and ends at its second. 1, recording nothing, for a null sink, a
// rectangle that is not finite, or a template whose commands need other point or arc counts
// than it holds; else the sink's results ORed.
uint32_t AnnoBuildTemplatePath(const tagAnnoOutlineTemplate& shape, const tagAnnoRectF& rect,
                               CAnnoPathGeometrySink* sink);

// A shape's preview: the template built into rect and filled with the fill format, or stroked
// (dashed as the format says) with the line format. 1, drawing nothing, for a null context or
// rectangle, an invisible format, or a template AnnoBuildTemplatePath refuses.
uint32_t AnnoDrawFillShapePath(CAnnoDeviceContext* dc, const tagAnnoOutlineTemplate& shape,
                               const tagAnnoRect* rect, const tagAnnoFillFormat& format);
uint32_t AnnoDrawStrokeShapePath(CAnnoDeviceContext* dc, const tagAnnoOutlineTemplate& shape,
                                 const tagAnnoRect* rect, const tagAnnoLineFormat& format);

// ---- Images -----------------------------------------------------------------------------------

// The picture file at path, from the context's image cache (loaded on a miss, kept for owner),
// drawn into rect, rotated by angle (radians, as AnnoRotateAboutPoint turns) about centre when
// the angle is not zero. The transform is restored. 1 for a null context or rectangle, an empty
// path, a file that cannot be loaded (the cache remembers that until the key leaves it), or a
// rotation that cannot be applied.
uint32_t AnnoDrawCachedImage(CAnnoDeviceContext* dc, const tagAnnoRect* rect,
                             const std::wstring& path, uint64_t owner, const tagAnnoPointF& centre,
                             float angle);

// ---- Text ---------------------------------------------------------------------------------------

// Replaces every occurrence of from in text, left to right; the search resumes after the
// inserted text, so a replacement is never searched again. An empty from changes nothing.
void AnnoReplaceAll(std::string& text, const std::string& from, const std::string& to);

// The text of a vector image's text element as it is drawn: the entities "&quot;", "&amp;",
// "&lt;", "&gt;", "&nbsp;" and "&apos;" decoded in one pass (so "&amp;lt;" gives "&lt;", never
// "<"), and every "\r\n" removed.
std::string AnnoDecodeTextEntities(const std::string& text);

// What a text object offers the text routines beyond its text box: the colour of its text, the
// turn of the object and whether its caret shows.
class CAnnoTextObjectSource {
 public:
  CAnnoTextObjectSource(const CAnnoTextObjectSource&) = delete;
  CAnnoTextObjectSource& operator=(const CAnnoTextObjectSource&) = delete;
  // The box whose text, layout, selection and caret are drawn; not owned.
  virtual CAnnoTextBox* GetTextBox() = 0;
  // 0x00BBGGRR and an alpha from 0 to 1.
  virtual uint32_t GetTextColor() const = 0;
  virtual float GetTextAlpha() const = 0;
  // The rotation centre and angle (radians, as AnnoRotateAboutPoint turns); false for an object
  // without transform.
  virtual bool GetRotation(tagAnnoPointF& centre, float& angle) const = 0;
  virtual bool IsCaretShown() const = 0;

 protected:
  CAnnoTextObjectSource() = default;
  virtual ~CAnnoTextObjectSource() = default;
};

// The text object turned about its rotation centre: its layout re-created when the box needs
// one, the selection, the laid-out text in the object's colour (its bounds marked dirty, widened
// by 2) and, while shown, the caret. The transform is restored. 1 for a null context or source,
// a source without box or transform, or a turn that cannot be applied; else the steps' results
// ORed.
uint32_t AnnoDrawTextObject(CAnnoDeviceContext* dc, CAnnoTextObjectSource* source);
// Releases the box's layout through the context and leaves the box without one. 1 for a null
// context, source or box; else 0.
uint32_t AnnoDrawReleaseTextLayout(CAnnoDeviceContext* dc, CAnnoTextObjectSource* source);

// ---- Points -------------------------------------------------------------------------------------

// A list of points with the flag byte that travels with it.
struct tagAnnoPointListF {
  std::vector<tagAnnoPointF> points;
  uint8_t flag = 0;
};

// With a and d the context transform's horizontal and vertical scale and s the display scale, a
// point (x, y) becomes (x·a/s, −y·d/s). Unchanged without context, with a transform that cannot
// be read or a display scale that counts as zero.
tagAnnoPointF AnnoScalePointByContext(CAnnoDeviceContext* dc, const tagAnnoPointF& point);
// The list and its flag copied into out, every point scaled as above.
void AnnoScalePointsByContext(tagAnnoPointListF& out, CAnnoDeviceContext* dc,
                              const tagAnnoPointListF& in);
