// The shared drawing routines taken through a layer's draw session: each draws through the
// session's device context, and answers 1 drawing nothing for a session without one.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "anno/anno_engine.h"
#include "engine/anno_geometry_types.h"
#include "render/anno_draw_types.h"
#include "render/anno_draw_routines.h"
#include "render/anno_path_geometry.h"

// These overloads let code that holds a layer's session draw without fetching the device context
// itself. The session is taken by const reference, so a forward declaration is enough here, yet
// the context behind it does change: a transform set through one call applies to the calls after
// it. Most functions return a status, 0 for success, while AnnoMapOutlineToSession returns points
// and draws nothing. Order matters between the transform calls and that mapping, since it reads
// the transform in force.
class CAnnoLayerDrawSession;

uint32_t AnnoDrawStrokeGeometryDashed(const CAnnoLayerDrawSession& session,
                                      const CAnnoPathGeometry& geometry,
                                      const tagAnnoLineFormat& format);
uint32_t AnnoDrawStrokeGeometry(const CAnnoLayerDrawSession& session,
                                const CAnnoPathGeometry& geometry,
                                const tagAnnoLineFormat& format);
uint32_t AnnoDrawFillGeometry(const CAnnoLayerDrawSession& session,
                              const CAnnoPathGeometry& geometry, const tagAnnoFillFormat& format);
uint32_t AnnoDrawPolyline(const CAnnoLayerDrawSession& session,
                          std::span<const tagAnnoPoint> points, const tagAnnoLineFormat& format);
uint32_t AnnoDrawEditHandles(const CAnnoLayerDrawSession& session, const tagAnnoRect& rect,
                             bool show_handles, uint32_t hidden_mask,
                             const tagAnnoLineFormat& format);
uint32_t AnnoDrawSelectionFrame(const CAnnoLayerDrawSession& session, const tagAnnoPointF& centre,
                                float angle, std::span<const tagAnnoPointF> corners,
                                uint32_t hidden_mask);
uint32_t AnnoDrawRectOutline(const CAnnoLayerDrawSession& session, const tagAnnoPointF& centre,
                             float angle, std::span<const tagAnnoPointF> corners,
                             const tagAnnoLineFormat& format);
// Map outlines with AnnoMapOutlineToSession before this call. At backing scale 2, a transform with
// a = 3 and d = −3 gives factors of 1.5, taking (10, 20) to (15, 30); after the reset a = 2 and d
// = −2, both factors are 1 and the points come back unscaled.
uint32_t AnnoSetDisplayTransform(const CAnnoLayerDrawSession& session);
// The points mapped into the session's device coordinates by the scale of its current transform
// relative to the global drawing scale; a copy of them when that scale counts as zero.
std::vector<tagAnnoPointF> AnnoMapOutlineToSession(const CAnnoLayerDrawSession& session,
                                                   const std::vector<tagAnnoPointF>& points);
// Rotations add up: 0.2 and then 0.3 about the same centre equals 0.5, apart from rounding. The
// opposite angle about that centre turns the frame back.
uint32_t AnnoRotateAboutPoint(const CAnnoLayerDrawSession& session, const tagAnnoPointF& centre,
                              float angle);
// The fill and stroke forms take the same shape and rect, so passing equal values to both
// describes one outline; just the format type differs.
uint32_t AnnoDrawFillShapePath(const CAnnoLayerDrawSession& session,
                               const tagAnnoOutlineTemplate& shape, const tagAnnoRect* rect,
                               const tagAnnoFillFormat& format);
uint32_t AnnoDrawStrokeShapePath(const CAnnoLayerDrawSession& session,
                                 const tagAnnoOutlineTemplate& shape, const tagAnnoRect* rect,
                                 const tagAnnoLineFormat& format);
// The angle comes after the centre here as in AnnoRotateAboutPoint, but this call also needs a
// path and an owner before them.
uint32_t AnnoDrawCachedImage(const CAnnoLayerDrawSession& session, const tagAnnoRect* rect,
                             const std::wstring& path, uint64_t owner, const tagAnnoPointF& centre,
                             float angle);
uint32_t AnnoDrawTextObject(const CAnnoLayerDrawSession& session, CAnnoTextObjectSource* source);
uint32_t AnnoDrawReleaseTextLayout(const CAnnoLayerDrawSession& session,
                                   CAnnoTextObjectSource* source);
