// The engine's 2x3 affine matrix and the division of one matrix by another (the first followed
// by the inverse of the second); the identity divided by N is N's inverse.
#pragma once

#include "anno/anno_engine.h"

// Maps a point (x, y) to (a·x + c·y + tx, b·x + d·y + ty).
struct tagAnnoTransform {
  float a;
  float b;
  float c;
  float d;
  float tx;
  float ty;
};
static_assert(sizeof(tagAnnoTransform) == 24);

inline constexpr tagAnnoTransform kAnnoIdentityTransform{1, 0, 0, 1, 0, 0};

// Replaces m by m followed by the inverse of n and answers true. False, with m unchanged, when n
// cannot be inverted: its determinant a·d − b·c counts as zero (within 1e-6) or n holds a value
// that is not finite. m and n may be the same matrix.
bool InvertAffine(tagAnnoTransform& m, const tagAnnoTransform& n);

// The point mapped through m, in float arithmetic.
inline tagAnnoPointF ApplyAffine(const tagAnnoTransform& m, tagAnnoPointF p) {
  return {m.a * p.x + m.c * p.y + m.tx, m.b * p.x + m.d * p.y + m.ty};
}

// a followed by b: the matrix that maps p to b(a(p)).
inline tagAnnoTransform ConcatAffine(const tagAnnoTransform& a, const tagAnnoTransform& b) {
  return {a.a * b.a + a.b * b.c, a.a * b.b + a.b * b.d, a.c * b.a + a.d * b.c,
          a.c * b.b + a.d * b.d, a.tx * b.a + a.ty * b.c + b.tx, a.tx * b.b + a.ty * b.d + b.ty};
}

// Every coefficient lies within 1e-6 of the identity's.
bool IsNearIdentityAffine(const tagAnnoTransform& m);
