// Auto shapes drawn by shape code: the classic dispatcher (shape objects, auto-shape and stamp
// tools, the classic picker), the whiteboard dispatcher that also rotates the drawing, and the
// fill and stroke routines per shape, the line, the three arrows and the six stamp glyphs.
#pragma once

#include <cstdint>

#include "anno/anno_engine.h"
#include "render/anno_layer_draw_session.h"
#include "render/anno_path_sink.h"

// The shape rectangle holds two opposite corners (x0, y0) = (left, top) and (x1, y1) =
// (right, bottom) for rectangles, ellipses and outlines, and the start and the end (the tip) for
// the line and the arrows. It is never normalised: outlines given corners in reverse order are
// mirrored, arrows always point from (x0, y0) to (x1, y1).
//
// Results: 0 when drawn; 1 when nothing was drawn: a session without device context, a format
// that would not show (alpha or width counting as zero, or an alpha that is not finite: the
// dispatchers pass that 1 on although nothing failed), an outline that could not be recorded, a
// code without routine. A line or arrow of zero length draws nothing and answers 0.

// The classic side (codes 8 to 39): fills with the fill format when its kind is not 0 and strokes
// with the line format when its kind is not 0, ORing the results (0 when both kinds are 0); lines
// and arrows need a line kind that is not 0; stamps draw whatever the kinds. Every classic stroke
// is solid; 38 is an ellipse and 39 a rectangle. Codes 20, 24, 25, 27, 29 to 37 and outside 8 to
// 39 answer 1.
uint32_t DrawAutoShape(const CAnnoLayerDrawSession& session, int32_t shape_code,
                       const tagAnnoRect& rect, const tagAnnoLineFormat& line,
                       const tagAnnoFillFormat& fill);

// The whiteboard side (codes 8 to 49; 38 the multiple documents, 39 the terminator): the same
// kinds rule, with rectangles, ellipses and outlines stroked in the format's dash style (the
// straight line and the diamond stay solid). The drawing is rotated by angle (radians) about
// centre, and the context's transform is always put back before returning. 1, drawing nothing,
// for a session without device context or a centre or angle that is not finite; a code it does
// not draw (20, 24, 25, 27, and 50 to 74 of the whiteboard's shape types) adds 1.
uint32_t BuildAutoShapeOutline(const CAnnoLayerDrawSession& session, int32_t shape_code,
                               const tagAnnoRect& rect, const tagAnnoLineFormat& line,
                               const tagAnnoFillFormat& fill, const tagAnnoPointF& centre,
                               float angle);

// ---- Rectangles and ellipses -------------------------------------------------------------------

uint32_t FillAutoShapeRect(const CAnnoLayerDrawSession& session, const tagAnnoRect& rect,
                           const tagAnnoFillFormat& fill);
// In the format's dash style; the Solid form ignores it.
uint32_t StrokeAutoShapeRect(const CAnnoLayerDrawSession& session, const tagAnnoRect& rect,
                             const tagAnnoLineFormat& line);
uint32_t StrokeAutoShapeRectSolid(const CAnnoLayerDrawSession& session, const tagAnnoRect& rect,
                                  const tagAnnoLineFormat& line);
// The ellipse inside the rectangle whatever the order of its corners.
uint32_t FillAutoShapeEllipse(const CAnnoLayerDrawSession& session, const tagAnnoRect& rect,
                              const tagAnnoFillFormat& fill);
uint32_t StrokeAutoShapeEllipse(const CAnnoLayerDrawSession& session, const tagAnnoRect& rect,
                                const tagAnnoLineFormat& line);
uint32_t StrokeAutoShapeEllipseSolid(const CAnnoLayerDrawSession& session,
                                     const tagAnnoRect& rect, const tagAnnoLineFormat& line);

// ---- Outlines (codes 13, 16, 28 to 49) ---------------------------------------------------------

// The outline of the shape code, filled; or stroked in the format's dash style (the diamond always
// solid); or stroked solid. 1 for a code without outline.
uint32_t FillAutoShapeOutline(const CAnnoLayerDrawSession& session, int32_t shape_code,
                              const tagAnnoRect& rect, const tagAnnoFillFormat& fill);
uint32_t StrokeAutoShapeOutline(const CAnnoLayerDrawSession& session, int32_t shape_code,
                                const tagAnnoRect& rect, const tagAnnoLineFormat& line);
uint32_t StrokeAutoShapeOutlineSolid(const CAnnoLayerDrawSession& session, int32_t shape_code,
                                     const tagAnnoRect& rect, const tagAnnoLineFormat& line);

// The same per shape, for the tools that draw one shape only.
#define ANNO_DECLARE_OUTLINE_ROUTINES(Shape)                                                   \
  uint32_t FillAutoShape##Shape(const CAnnoLayerDrawSession& session, const tagAnnoRect& rect, \
                                const tagAnnoFillFormat& fill);                                \
  uint32_t StrokeAutoShape##Shape(const CAnnoLayerDrawSession& session,                        \
                                  const tagAnnoRect& rect, const tagAnnoLineFormat& line);
ANNO_DECLARE_OUTLINE_ROUTINES(RoundedRect)     // 13
ANNO_DECLARE_OUTLINE_ROUTINES(Diamond)         // 16
ANNO_DECLARE_OUTLINE_ROUTINES(Triangle)        // 28
ANNO_DECLARE_OUTLINE_ROUTINES(Star)            // 29
ANNO_DECLARE_OUTLINE_ROUTINES(OffPage)         // 30
ANNO_DECLARE_OUTLINE_ROUTINES(Data)            // 31
ANNO_DECLARE_OUTLINE_ROUTINES(Barrel)          // 32
ANNO_DECLARE_OUTLINE_ROUTINES(Delay)           // 33
ANNO_DECLARE_OUTLINE_ROUTINES(Display)         // 34
ANNO_DECLARE_OUTLINE_ROUTINES(Document)        // 35
ANNO_DECLARE_OUTLINE_ROUTINES(ManualInput)     // 36
ANNO_DECLARE_OUTLINE_ROUTINES(Merge)           // 37
ANNO_DECLARE_OUTLINE_ROUTINES(MultiDoc)        // 38
ANNO_DECLARE_OUTLINE_ROUTINES(Terminator)      // 39
ANNO_DECLARE_OUTLINE_ROUTINES(PredefProcess)   // 40
ANNO_DECLARE_OUTLINE_ROUTINES(Preparation)     // 41
ANNO_DECLARE_OUTLINE_ROUTINES(Cloud)           // 42
ANNO_DECLARE_OUTLINE_ROUTINES(ArrowLeft)       // 43
ANNO_DECLARE_OUTLINE_ROUTINES(ArrowRight)      // 44
ANNO_DECLARE_OUTLINE_ROUTINES(ArrowLeftRight)  // 45
ANNO_DECLARE_OUTLINE_ROUTINES(Octagon)         // 46
ANNO_DECLARE_OUTLINE_ROUTINES(Hexagon)         // 47
ANNO_DECLARE_OUTLINE_ROUTINES(Pentagon)        // 48
ANNO_DECLARE_OUTLINE_ROUTINES(Heart)           // 49
#undef ANNO_DECLARE_OUTLINE_ROUTINES

// ---- The line and the arrows -------------------------------------------------------------------

// A solid segment from (x0, y0) to (x1, y1) with the format's cap and join.
uint32_t StrokeAutoShapeLine(const CAnnoLayerDrawSession& session, const tagAnnoRect& rect,
                             const tagAnnoLineFormat& line);

// The arrows are polygons filled in the line colour. One shorter than its minimum length is
// lengthened at the tip to that length: 6 line widths for the arrow, 10 for the tapered arrow, and
// for the double arrow twice its barb distance plus one width, so that its two heads never overlap.
uint32_t DrawAutoShapeArrow(const CAnnoLayerDrawSession& session, const tagAnnoRect& rect,
                            const tagAnnoLineFormat& line);
// Round tail; the head shrinks (down to 0.3 of its size) while the arrow is shorter than 40 widths.
uint32_t DrawAutoShapeTaperedArrow(const CAnnoLayerDrawSession& session, const tagAnnoRect& rect,
                                   const tagAnnoLineFormat& line);
uint32_t DrawAutoShapeDoubleArrow(const CAnnoLayerDrawSession& session, const tagAnnoRect& rect,
                                  const tagAnnoLineFormat& line);

// Records the polygon of an arrow code (10, 11, 15) for a line of width (which must not count as
// zero) into sink. 1, recording nothing, for another code, a null sink, a width that counts as zero
// or is not finite, or an arrow of zero length.
uint32_t RecordAutoShapeArrow(int32_t shape_code, const tagAnnoRect& rect, float width,
                              CAnnoPathGeometrySink* sink);

// ---- Stamp glyphs ------------------------------------------------------------------------------

uint32_t DrawStampArrow(const CAnnoLayerDrawSession& session, const tagAnnoRect& rect,
                        const tagAnnoFillFormat& fill);  // 17, block arrow pointing right
uint32_t DrawStampCheck(const CAnnoLayerDrawSession& session, const tagAnnoRect& rect,
                        const tagAnnoLineFormat& line);  // 18
uint32_t DrawStampCross(const CAnnoLayerDrawSession& session, const tagAnnoRect& rect,
                        const tagAnnoLineFormat& line);  // 19
uint32_t DrawStampStar(const CAnnoLayerDrawSession& session, const tagAnnoRect& rect,
                       const tagAnnoFillFormat& fill);  // 21, five-pointed
uint32_t DrawStampHeart(const CAnnoLayerDrawSession& session, const tagAnnoRect& rect,
                        const tagAnnoFillFormat& fill);  // 22
uint32_t DrawStampQuestion(const CAnnoLayerDrawSession& session, const tagAnnoRect& rect,
                           const tagAnnoLineFormat& line);  // 23
