// Resetting to the display frame and rotating the device context's transform about a point.
#include "render/anno_rotate.h"

#include <cmath>

#include "anno/doc/anno_float_convert.h"
#include "anno/doc/anno_transform.h"
#include "engine/anno_dpi_scale.h"
#include "engine/anno_log.h"

namespace {

// Both routines read the context's transform, work out a new matrix and write it back with a
// single SetTransform as the last step, so each refusal before that leaves the context as it was.
// The first replaces the linear part and keeps the translation, while the second builds on
// whatever the matrix already holds. A rotation made before a reset is therefore lost, so reset
// first and rotate afterwards.
constexpr uint32_t kOk = 0;
constexpr uint32_t kFailed = 1;

uint32_t Refuse(const char* caller, const char* reason) {
  ANNO_LOG_WARNING("[%s] %s; transform unchanged", caller, reason);
  return kFailed;
}

}  // namespace

uint32_t AnnoSetDisplayTransform(CAnnoDeviceContext* dc) {
  constexpr char kCaller[] = "AnnoSetDisplayTransform";
  if (dc == nullptr) return Refuse(kCaller, "no device context");
  CAnnoTransform transform;
  if (dc->GetTransform(transform) != kOk) return Refuse(kCaller, "the transform cannot be read");
  const float scale = GetDpiScale().BackingScale();
  // A zero scale would collapse the whole drawing onto one point, so it is refused rather than
  // set.
  if (!std::isfinite(scale) || CountsAsZero(scale)) return Refuse(kCaller, "no usable scale");
  const tagAnnoTransform& current = transform.Matrix();
  // With scale 2 and translation (10, 300) the point (5, 20) maps to (20, 260). The argument is
  // built in full before the call, so tx and ty are read before the matrix is replaced.
  transform.SetMatrix({scale, 0, 0, -scale, current.tx, current.ty});
  return dc->SetTransform(transform);
}

uint32_t AnnoRotateAboutPoint(CAnnoDeviceContext* dc, const tagAnnoPointF& centre, float angle) {
  constexpr char kCaller[] = "AnnoRotateAboutPoint";
  if (dc == nullptr) return Refuse(kCaller, "no device context");
  if (!std::isfinite(centre.x) || !std::isfinite(centre.y) || !std::isfinite(angle)) {
    return Refuse(kCaller, "a centre or angle that is not finite");
  }
  CAnnoTransform transform;
  if (dc->GetTransform(transform) != kOk) return Refuse(kCaller, "the transform cannot be read");
  const tagAnnoTransform& m = transform.Matrix();
  // Composed in double: M's linear part L times the rotation, and the translation moved by
  // L · (centre − R · centre) so that the centre maps where it did.
  const double a = m.a, b = m.b, c = m.c, d = m.d;
  const double cos_t = std::cos(static_cast<double>(angle));
  const double sin_t = std::sin(static_cast<double>(angle));
  const double px = centre.x, py = centre.y;
  // A quarter turn about (10, 0) takes the centre to (0, 10), so the shift is (10, −10); under an
  // identity M that brings the centre back to (10, 0).
  const double shift_x = px - (cos_t * px - sin_t * py);
  const double shift_y = py - (sin_t * px + cos_t * py);
  // Fields run a, b, c, d, tx, ty with x' = a·x + c·y + tx, and rounding to float happens only
  // here.
  const tagAnnoTransform rotated{
      static_cast<float>(a * cos_t + c * sin_t),
      static_cast<float>(b * cos_t + d * sin_t),
      static_cast<float>(c * cos_t - a * sin_t),
      static_cast<float>(d * cos_t - b * sin_t),
      static_cast<float>(m.tx + a * shift_x + c * shift_y),
      static_cast<float>(m.ty + b * shift_x + d * shift_y),
  };
  return dc->SetTransform(CAnnoTransform(rotated));
}
