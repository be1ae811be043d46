// Affine division in single precision, as the matrices are stored.
#include "engine/anno_affine.h"

#include <cmath>

namespace {

constexpr float kZeroTolerance = 1e-6f;

bool IsFinite(const tagAnnoTransform& t) {
  return std::isfinite(t.a) && std::isfinite(t.b) && std::isfinite(t.c) && std::isfinite(t.d) &&
         std::isfinite(t.tx) && std::isfinite(t.ty);
}

}  // namespace

bool IsNearIdentityAffine(const tagAnnoTransform& m) {
  const float offsets[] = {m.a - 1, m.b, m.c, m.d - 1, m.tx, m.ty};
  for (float v : offsets) {
    if (!(std::fabs(v) < kZeroTolerance)) return false;  // NaN is no identity
  }
  return true;
}

bool InvertAffine(tagAnnoTransform& m, const tagAnnoTransform& n) {
  if (!IsFinite(n)) return false;
  // Copies of both: m may be n, and every result reads the old m.
  const tagAnnoTransform v = n;
  const tagAnnoTransform q = m;
  const float det = v.a * v.d - v.b * v.c;
  if (!std::isfinite(det) || std::fabs(det) < kZeroTolerance) return false;

  m.a = (q.a * v.d - q.b * v.c) / det;
  m.b = (q.b * v.a - q.a * v.b) / det;
  m.c = (q.c * v.d - q.d * v.c) / det;
  m.d = (q.d * v.a - q.c * v.b) / det;
  m.tx = (q.tx * v.d - q.ty * v.c + v.c * v.ty - v.d * v.tx) / det;
  m.ty = (q.ty * v.a - q.tx * v.b + v.b * v.tx - v.a * v.ty) / det;
  return true;
}
