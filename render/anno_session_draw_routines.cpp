// The session forms of the shared drawing routines: each hands the session's context on.
#include "render/anno_session_draw_routines.h"

#include "render/anno_draw_routines.h"
#include "render/anno_edit_handles.h"
#include "render/anno_layer_draw_session.h"
#include "render/anno_rotate.h"

// Each function takes the device context out of the session and calls the routine of the same name
// that accepts a context pointer. The type of the first argument selects that overload, so these
// calls do not recurse. The remaining arguments go on unchanged and the result comes back as it
// is. A null context is not tested here but left to the context form to answer, which keeps the
// refusal in one place for both ways of calling.
uint32_t AnnoDrawStrokeGeometryDashed(const CAnnoLayerDrawSession& session,
                                      const CAnnoPathGeometry& geometry,
                                      const tagAnnoLineFormat& format) {
  return AnnoDrawStrokeGeometryDashed(session.DeviceContext(), geometry, format);
}

uint32_t AnnoDrawStrokeGeometry(const CAnnoLayerDrawSession& session,
                                const CAnnoPathGeometry& geometry,
                                const tagAnnoLineFormat& format) {
  return AnnoDrawStrokeGeometry(session.DeviceContext(), geometry, format);
}

uint32_t AnnoDrawFillGeometry(const CAnnoLayerDrawSession& session,
                              const CAnnoPathGeometry& geometry, const tagAnnoFillFormat& format) {
  return AnnoDrawFillGeometry(session.DeviceContext(), geometry, format);
}

// The span is only a view, so the caller's points must stay valid until the call returns.
uint32_t AnnoDrawPolyline(const CAnnoLayerDrawSession& session,
                          std::span<const tagAnnoPoint> points, const tagAnnoLineFormat& format) {
  return AnnoDrawPolyline(session.DeviceContext(), points, format);
}

// The rectangle is a reference and so must exist, unlike the pointer taken by the shape path and
// image forms.
uint32_t AnnoDrawEditHandles(const CAnnoLayerDrawSession& session, const tagAnnoRect& rect,
                             bool show_handles, uint32_t hidden_mask,
                             const tagAnnoLineFormat& format) {
  return AnnoDrawEditHandles(session.DeviceContext(), rect, show_handles, hidden_mask, format);
}

// There is no line format among the parameters, so a caller cannot choose the frame's line through
// this call.
uint32_t AnnoDrawSelectionFrame(const CAnnoLayerDrawSession& session, const tagAnnoPointF& centre,
                                float angle, std::span<const tagAnnoPointF> corners,
                                uint32_t hidden_mask) {
  return AnnoDrawSelectionFrame(session.DeviceContext(), centre, angle, corners, hidden_mask);
}

// Shares centre, angle and corners with AnnoDrawSelectionFrame, but takes a line format in place
// of the hidden mask.
uint32_t AnnoDrawRectOutline(const CAnnoLayerDrawSession& session, const tagAnnoPointF& centre,
                             float angle, std::span<const tagAnnoPointF> corners,
                             const tagAnnoLineFormat& format) {
  return AnnoDrawRectOutline(session.DeviceContext(), centre, angle, corners, format);
}

// The scale comes from the display, not from the session, which supplies just the context whose
// transform is replaced. Without a context the call logs a warning and returns 1.
uint32_t AnnoSetDisplayTransform(const CAnnoLayerDrawSession& session) {
  return AnnoSetDisplayTransform(session.DeviceContext());
}

// The centre is in the user space of the transform in force at the call, so a change of transform
// in between changes which pixel the same centre names.
uint32_t AnnoRotateAboutPoint(const CAnnoLayerDrawSession& session, const tagAnnoPointF& centre,
                              float angle) {
  return AnnoRotateAboutPoint(session.DeviceContext(), centre, angle);
}

// A null rect is passed on as null, and its meaning is decided by the context form.
uint32_t AnnoDrawFillShapePath(const CAnnoLayerDrawSession& session,
                               const tagAnnoOutlineTemplate& shape, const tagAnnoRect* rect,
                               const tagAnnoFillFormat& format) {
  return AnnoDrawFillShapePath(session.DeviceContext(), shape, rect, format);
}

uint32_t AnnoDrawStrokeShapePath(const CAnnoLayerDrawSession& session,
                                 const tagAnnoOutlineTemplate& shape, const tagAnnoRect* rect,
                                 const tagAnnoLineFormat& format) {
  return AnnoDrawStrokeShapePath(session.DeviceContext(), shape, rect, format);
}

// The path is handed on by reference and the owner by value; no lookup takes place at this level.
uint32_t AnnoDrawCachedImage(const CAnnoLayerDrawSession& session, const tagAnnoRect* rect,
                             const std::wstring& path, uint64_t owner, const tagAnnoPointF& centre,
                             float angle) {
  return AnnoDrawCachedImage(session.DeviceContext(), rect, path, owner, centre, angle);
}

// The source stays a plain pointer, neither tested nor released by this function.
uint32_t AnnoDrawTextObject(const CAnnoLayerDrawSession& session, CAnnoTextObjectSource* source) {
  return AnnoDrawTextObject(session.DeviceContext(), source);
}

uint32_t AnnoDrawReleaseTextLayout(const CAnnoLayerDrawSession& session,
                                   CAnnoTextObjectSource* source) {
  return AnnoDrawReleaseTextLayout(session.DeviceContext(), source);
}
