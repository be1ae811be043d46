// The affine transform objects, text frames and device contexts carry (24 bytes on the wire), and
// what is built on it: point and rectangle mapping both ways, bounds, rect mapping, decomposition.
#pragma once

#include <cstdint>
#include <span>

#include "anno/anno_engine.h"
#include "anno/doc/anno_format.h"
#include "engine/anno_affine.h"
#include "engine/anno_buf.h"
#include "engine/anno_geometry_types.h"

// A reference-counted, serialisable tagAnnoTransform (the matrix device contexts take); a new one
// holds the identity.
//
// Wire form (no section header): the six floats a, b, c, d, tx, ty as little-endian f32, 24 bytes.
//
// Mapping results that an integer cannot hold (NaN, infinities, values outside int32_t) are never
// converted: the point or rectangle is left as it was and the call answers 1. Rectangles are
// mapped all or nothing.
class CAnnoTransform final : public CAnnoFormat {
 public:
  static constexpr uint64_t kWireSize = sizeof(tagAnnoTransform);

  CAnnoTransform() = default;
  explicit CAnnoTransform(const tagAnnoTransform& matrix) : matrix_(matrix) {}
  ~CAnnoTransform() override = default;

  // The last reference is gone: the transform was made with new.
  void Destroy() override { delete this; }

  // Writes the 24 bytes; 1 when the stream cannot take them (nothing is written then).
  uint32_t Serialize(CAnnoBuf& stream) const override;
  // Reads exactly 24 bytes. Fewer than 24 bytes, or any value that is NaN or infinite, answer 1
  // and leave the identity (a short read leaves the stream at its end); otherwise 0.
  uint32_t Deserialize(CAnnoBuf& stream) override;

  const tagAnnoTransform& Matrix() const { return matrix_; }
  void SetMatrix(const tagAnnoTransform& matrix) { matrix_ = matrix; }
  // Exactly 1, 0, 0, 1, 0, 0: the mapping routines leave everything untouched for it, which keeps
  // coordinates beyond a float's 24-bit precision intact.
  bool IsIdentity() const;

  // Maps a float point in place (float arithmetic).
  void TransformPoint(tagAnnoPointF& point) const;

  // Maps an integer point in place: float arithmetic, each coordinate rounded half away from zero.
  uint32_t MapPointRounded(tagAnnoPoint& point) const;
  // MapPointRounded on every point; the results ORed (a point that fails stays as it was).
  uint32_t MapPoints(std::span<tagAnnoPoint> points) const;
  // Maps the corners (left, top) and (right, bottom); they are not reordered.
  uint32_t MapRect(tagAnnoRect& rect) const;

  // The inverse of MapPointRounded through the full inverse matrix, rounded half away from zero.
  // A matrix whose determinant counts as zero has no inverse: the point stays and the answer is 1.
  uint32_t UnmapPoint(tagAnnoPoint& point) const;
  // UnmapPoint on the corners (left, top) and (right, bottom).
  uint32_t UnmapRect(tagAnnoRect& rect) const;

 private:
  tagAnnoTransform matrix_ = kAnnoIdentityTransform;
};

// Replaces rect by the integer bounds of its image under transform; unchanged for the identity.
// When the matrix does not rotate (its angle acos(a / |(a, b)|) counts as zero) the two corners
// are mapped, rounded half away from zero and put in order. Otherwise the four corners are mapped
// and their bounding box is truncated toward zero. 1, with rect unchanged, when a bound does not
// fit an integer.
uint32_t TransformRectBounds(tagAnnoRect& rect, const CAnnoTransform& transform);

// Sets a, d, tx and ty of transform so that it maps from onto to (b and c keep their values);
// equal rectangles leave the transform as it is. An axis along which from has no extent (the
// bounds of a horizontal or vertical line) cannot be scaled onto to: that axis keeps scale 1 and
// is only moved so that from's leading edge lands on to's. Always 0.
uint32_t SetRectMapping(const tagAnnoRect& from, const tagAnnoRect& to, CAnnoTransform& transform);

// A matrix split into a rotation (radians), a scale along each axis and an offset.
struct tagAnnoTransformParts {
  float angle;
  float scale_x;
  float scale_y;
  float offset_x;
  float offset_y;
};

// The offsets are tx and ty. The rotation and scales follow which components count as zero; see
// the definition for the cases. Degenerate matrices give finite parts: all of a, b, c, d zero
// gives angle and scales 0; a zero first column with c zero too (where the y scale c / sin(t),
// t = atan(c / d), would be 0/0) gives angle 0 and y scale d, the quotient's limit. Non-finite
// components propagate into the parts they touch.
tagAnnoTransformParts DecomposeTransform(const tagAnnoTransform& matrix);
