// An outline in page coordinates taken into a draw session's base coordinates: the marks drawn
// in the display frame keep their place at any magnification of the session's transform.
#include <cmath>

#include "anno/doc/anno_float_convert.h"
#include "anno/doc/anno_transform.h"
#include "engine/anno_dpi_scale.h"
#include "render/anno_layer_draw_session.h"
#include "render/anno_session_draw_routines.h"

namespace {

// The factors that take page coordinates into the base frame: the session transform's scale on
// each axis over the display's backing scale (the frame the marks are drawn in is y-up, hence
// d over −s). None without a readable transform or a usable scale.
bool BaseScaleFactors(const CAnnoLayerDrawSession& session, double& kx, double& ky) {
  CAnnoDeviceContext* context = session.DeviceContext();
  if (context == nullptr) return false;
  const float scale = GetDpiScale().BackingScale();
  if (!std::isfinite(scale) || CountsAsZero(scale)) return false;
  CAnnoTransform transform;
  if (context->GetTransform(transform) != 0) return false;
  const tagAnnoTransform& m = transform.Matrix();
  kx = static_cast<double>(m.a) / scale;
  ky = static_cast<double>(m.d) / -static_cast<double>(scale);
  return std::isfinite(kx) && std::isfinite(ky);
}

}  // namespace

std::vector<tagAnnoPointF> AnnoMapOutlineToSession(const CAnnoLayerDrawSession& session,
                                                   const std::vector<tagAnnoPointF>& points) {
  std::vector<tagAnnoPointF> mapped = points;
  double kx = 1;
  double ky = 1;
  if (!BaseScaleFactors(session, kx, ky)) return mapped;
  for (tagAnnoPointF& p : mapped) {
    p.x = static_cast<float>(p.x * kx);
    p.y = static_cast<float>(p.y * ky);
  }
  return mapped;
}
