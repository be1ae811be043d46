// The outline table of every shape type, the unit-square mapping and the outline walks and hit
// tests (see the header for how a shape object calls them).
#include "wbsdk/src/data/wb_shape_outline.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "engine/anno_shape_figures.h"

namespace wbsdk::data {
namespace {

using Kind = ShapeOutlineKind;
using Form = ShapePolygonForm;

// Template figures come from the shared figure header (x along c0→c1, y along c0→c3), so that
// a shape is hit where it is drawn.
template <size_t N>
constexpr ShapeOutlineEntry Template(uint32_t type, const char* verbs, const float (&numbers)[N],
                                     WBPoint inside = {0.5f, 0.5f}) {
  return {type, Kind::kTemplate, Form::kCorners, {verbs, numbers, N, inside}};
}
// A figure of the shared header by its name: its verbs and its numbers.
#define WB_FIGURE(Name) kShapeFigure##Name##Verbs, kShapeFigure##Name

constexpr ShapeOutlineEntry Polygon(uint32_t type, Form form) {
  return {type, Kind::kPolygon, form, {}};
}
constexpr ShapeOutlineEntry Ellipse(uint32_t type) {
  return {type, Kind::kEllipse, Form::kCorners, {}};
}
constexpr ShapeOutlineEntry BoxEdge(uint32_t type) {
  return {type, Kind::kBoxEdge, Form::kCorners, {}};
}
constexpr ShapeOutlineEntry NoOutline(uint32_t type) {
  return {type, Kind::kNone, Form::kCorners, {}};
}

// Every shape type, in type order.
constexpr ShapeOutlineEntry kShapeOutlines[] = {
    Polygon(1, Form::kCorners),
    Template(2, WB_FIGURE(RoundedRect)),
    Ellipse(3),
    Polygon(4, Form::kMidpoints),
    BoxEdge(5),
    BoxEdge(6),
    Template(7, WB_FIGURE(Cross)),
    Template(8, WB_FIGURE(Star)),
    Template(9, WB_FIGURE(Heart)),
    BoxEdge(10),
    Polygon(11, Form::kTriangle),
    Template(12, WB_FIGURE(ArrowRight)),
    Template(13, WB_FIGURE(Cloud)),
    Template(14, WB_FIGURE(ArrowLeftRight)),
    Template(15, WB_FIGURE(Octagon)),
    Template(16, WB_FIGURE(Hexagon)),
    Template(17, WB_FIGURE(ArrowLeft)),
    Template(18, WB_FIGURE(Pentagon)),
    Template(19, WB_FIGURE(Decagon)),
    Template(20, WB_FIGURE(Cube)),
    Template(21, WB_FIGURE(Trapezoid)),
    Template(1000, WB_FIGURE(OffPage)),
    Template(1001, WB_FIGURE(Data)),
    Polygon(1002, Form::kBarrel),
    Template(1003, WB_FIGURE(Delay)),
    Template(1004, WB_FIGURE(Display)),
    Template(1005, WB_FIGURE(Document), {0.5f, 0.4f}),
    Template(1006, WB_FIGURE(ManualInput), {0.5f, 0.6f}),
    Template(1007, WB_FIGURE(Merge)),
    Template(1008, WB_FIGURE(MultiDoc), {0.6f, 0.5f}),
    NoOutline(1009),
    Template(1010, WB_FIGURE(Terminator)),
    Template(1011, kShapeFigurePredefProcessStrokedVerbs,
             kShapeFigurePredefProcessStroked.values),
    Template(1012, WB_FIGURE(Preparation)),
    Template(1013, WB_FIGURE(Or)),
    Template(1014, WB_FIGURE(SummingJunction)),
    Template(1015, WB_FIGURE(ManualOperation)),
    Template(1016, WB_FIGURE(Card)),
    Polygon(1017, Form::kBarrelTransposed),
    Template(1018, WB_FIGURE(InternalStorage)),
    Template(1019, WB_FIGURE(FlowchartDisplay)),
    Template(1020, WB_FIGURE(LoopLimit)),
    Template(1021, WB_FIGURE(Collate)),
    Template(2000, WB_FIGURE(Actor)),
    Template(2001, WB_FIGURE(Note)),
    Template(2002, WB_FIGURE(Package)),
    Template(2003, WB_FIGURE(UseCase)),
    Template(2004, WB_FIGURE(SendSignal)),
    Template(2005, WB_FIGURE(ReceiveSignal)),
    Template(3000, WB_FIGURE(Plus)),
    Template(3001, WB_FIGURE(Minus)),
    Template(3002, WB_FIGURE(Multiply)),
    Template(3003, WB_FIGURE(Divide)),
    Template(3004, WB_FIGURE(Equal), {0.5f, 0.2f}),
    Template(3005, WB_FIGURE(NotEqual)),
};

// Verb widths: how many numbers each verb consumes.
constexpr size_t VerbNumbers(char verb) {
  switch (verb) {
    case 'M':
    case 'L':
      return 2;
    case 'C':
      return 6;
    case 'A':
      return 7;
    default:
      return 0;
  }
}

constexpr size_t ConsumedNumbers(const char* verbs) {
  size_t count = 0;
  for (; *verbs != '\0'; ++verbs) count += VerbNumbers(*verbs);
  return count;
}

constexpr bool TableIsConsistent() {
  for (size_t i = 0; i < std::size(kShapeOutlines); ++i) {
    const ShapeOutlineEntry& row = kShapeOutlines[i];
    if (i > 0 && !(kShapeOutlines[i - 1].shape_type < row.shape_type)) return false;
    if (row.kind != Kind::kTemplate) continue;
    if (ConsumedNumbers(row.path.verbs) != row.path.number_count) return false;
    if (row.path.number_count > 2 * kMaxOutlinePoints) return false;
  }
  return true;
}
#undef WB_FIGURE
static_assert(std::size(kShapeOutlines) == 55);
static_assert(TableIsConsistent(), "each verb string consumes exactly its numbers, in type order");

// The barrel's fourteen unit-square points (its curved ends at the top and bottom of the box).
constexpr WBPoint kBarrel[kMaxPolygonVertices] = {
    {0, 0.1228f},    {0.1f, 0.0491f}, {0.3f, 0.0103f}, {0.5f, 0},       {0.7f, 0.0103f},
    {0.9f, 0.0491f}, {1, 0.1228f},    {1, 0.8772f},    {0.9f, 0.9509f}, {0.7f, 0.9897f},
    {0.5f, 1},       {0.3f, 0.9897f}, {0.1f, 0.9509f}, {0, 0.8772f}};

WBPoint Midpoint(WBPoint u, WBPoint v) { return {(u.x + v.x) / 2, (u.y + v.y) / 2}; }
WBPoint Point(const float* numbers, size_t i) { return {numbers[i], numbers[i + 1]}; }

// The walk's segment from the inside point r to the test point: which side of its line a point
// lies on, and whether a point on that line lies between r and the test point. A point counts on
// the positive side or not by the sign of one expression, the same for every edge that shares
// it, so an outline that passes through a vertex on the line is crossed there exactly once and
// one that only touches it an even number of times.
struct WalkLine {
  WBPoint r;
  float dx, dy;

  float Side(WBPoint q) const { return dy * (q.x - r.x) - dx * (q.y - r.y); }
  bool Positive(WBPoint q) const { return Side(q) >= 0; }
  bool Between(WBPoint x) const {
    const float along = (x.x - r.x) * dx + (x.y - r.y) * dy;
    return along >= 0 && along <= dx * dx + dy * dy;
  }
};

uint32_t SegmentCrossings(const WalkLine& line, WBPoint p0, WBPoint p1) {
  if (line.Positive(p0) == line.Positive(p1)) return 0;
  const float s0 = line.Side(p0), s1 = line.Side(p1);
  const float f = s0 / (s0 - s1);  // the signs differ, so s0 - s1 is not 0
  return line.Between({p0.x + (p1.x - p0.x) * f, p0.y + (p1.y - p0.y) * f}) ? 1 : 0;
}

// The side changes along a curve: between its ends and the roots inside it (a root within a hair
// of an end is that end, whose side the neighbouring edge shares).
uint32_t CurveCrossings(const WalkLine& line, const CubicBezierCurve& k) {
  const auto side_coefficient = [&](WBPoint v) { return line.dy * v.x - line.dx * v.y; };
  float roots[3];
  SolveCubicInUnitInterval(side_coefficient(k.a), side_coefficient(k.b), side_coefficient(k.c),
                           line.Side(k.d), roots);
  constexpr float kEndMargin = 1e-4f;
  float knots[5] = {0};
  size_t knot_count = 1;
  for (float root : roots) {
    if (!(root > kEndMargin && root < 1 - kEndMargin)) continue;
    size_t at = knot_count++;  // insertion keeps the knots in order
    for (; at > 1 && knots[at - 1] > root; --at) knots[at] = knots[at - 1];
    knots[at] = root;
  }
  knots[knot_count++] = 1;
  const auto at = [&](float t) {
    return WBPoint{((k.a.x * t + k.b.x) * t + k.c.x) * t + k.d.x,
                   ((k.a.y * t + k.b.y) * t + k.c.y) * t + k.d.y};
  };
  uint32_t crossings = 0;
  bool side = line.Positive(k.p[0]);
  for (size_t j = 1; j < knot_count; ++j) {
    const bool inner = line.Positive(at((knots[j - 1] + knots[j]) / 2));
    // A change in the first piece happens at P0, in any later one at the knot before it.
    if (inner != side && line.Between(j == 1 ? k.p[0] : at(knots[j - 1]))) ++crossings;
    side = inner;
  }
  if (line.Positive(k.p[3]) != side && line.Between(k.p[3])) ++crossings;
  return crossings;
}

// Whether the subpath that starts with the M at verbs[0] (numbers from index start) returns to
// its first point.
bool SubpathCloses(const char* verbs, const float* numbers, size_t count, size_t start) {
  size_t end = start + VerbNumbers('M');
  for (const char* v = verbs + 1; *v != '\0' && *v != 'M'; ++v) end += VerbNumbers(*v);
  if (end > count) return false;
  const size_t last = end - 2;
  return numbers[last] == numbers[start] && numbers[last + 1] == numbers[start + 1];
}

// The walk shared by the area and the stroke test; crossings are counted only for the area.
int32_t Walk(const ShapeOutlineTemplate& path, WBPoint inside, WBPoint p, float t, bool area) {
  if (path.verbs == nullptr || path.verbs[0] != 'M' || path.numbers == nullptr) return -1;
  const float* n = path.numbers;
  const size_t count = path.number_count;
  const WBPoint r = inside;
  const WalkLine line = {r, p.x - r.x, p.y - r.y};
  size_t i = 0;
  uint32_t crossings = 0;
  bool closed = false;
  for (const char* v = path.verbs; *v != '\0'; ++v) {
    const size_t width = VerbNumbers(*v);
    if (i + width > count) break;  // a template shorter than its verbs ends there
    switch (*v) {
      case 'M':
        closed = area && SubpathCloses(v, n, count, i);
        break;
      case 'L': {
        const WBPoint p0 = Point(n, i - 2), p1 = Point(n, i);
        if (PointNearLineSegment(p0.x, p0.y, p1.x, p1.y, p, t) == 0) return 0;
        if (closed) crossings += SegmentCrossings(line, p0, p1);
        break;
      }
      case 'C': {
        CubicBezierCurve curve;
        InitCubicBezierCurve(curve, n + i - 2);
        if (CubicBezierSquaredDistance(curve, &p, nullptr) < t * t) return 0;
        if (!closed) break;
        crossings += CurveCrossings(line, curve);
        break;
      }
      default:
        break;
    }
    i += width;
  }
  if (!area) return -1;
  return crossings % 2 == 0 ? 0 : -1;
}

bool TemplateEndsHit(const ShapeOutlineTemplate& mapped, WBPoint p0, WBPoint p1, bool filled,
                     float t) {
  if (filled) {
    return WalkShapeOutline(mapped, mapped.inside, p1, t) == 0 ||
           WalkShapeOutline(mapped, mapped.inside, p0, t) == 0;
  }
  return WalkShapeOutlineStroke(mapped, p1, t) == 0 || WalkShapeOutlineStroke(mapped, p0, t) == 0;
}

// The vertex list (polygons) or the corners (box edge) that the convex tests run over.
const WBPoint* Vertices(const ShapeOutline& outline, size_t* count) {
  if (outline.kind == Kind::kPolygon) {
    *count = outline.vertex_count;
    return outline.vertices.data();
  }
  *count = outline.corners.size();
  return outline.corners.data();
}

bool PolygonEndHit(const WBPoint* vertices, size_t count, WBPoint p, float t) {
  return PointInConvexPolygon(vertices, count, p) >= 0 ||
         PointNearPolygonOutline(vertices, count, p, t) == 0;
}

// Both ends strictly inside, or both strictly outside, means the segment is not taken as touching.
bool EndsOnOneSide(int first, int second) {
  return (first == 1 && second == 1) || (first == -1 && second == -1);
}

}  // namespace

const ShapeOutlineEntry* FindShapeOutline(uint32_t shape_type) {
  const auto* end = std::end(kShapeOutlines);
  const auto* row = std::lower_bound(
      std::begin(kShapeOutlines), end, shape_type,
      [](const ShapeOutlineEntry& entry, uint32_t type) { return entry.shape_type < type; });
  if (row == end || row->shape_type != shape_type || row->kind == Kind::kNone) return nullptr;
  return row;
}

const ShapeOutlineEntry* ShapeOutlineTable(size_t* count) {
  *count = std::size(kShapeOutlines);
  return kShapeOutlines;
}

void ComputeUnitSquareTransform(const WBPoint corners[4], float out[6]) {
  out[0] = corners[1].x - corners[0].x;
  out[1] = corners[1].y - corners[0].y;
  out[2] = corners[3].x - corners[0].x;
  out[3] = corners[3].y - corners[0].y;
  out[4] = corners[0].x;
  out[5] = corners[0].y;
}

float ShapeEllipseAngle(const float world[6]) {
  const float a = world[0], b = world[1];
  const float length = std::sqrt(a * a + b * b);
  if (!(length > 0)) return 0;
  const float angle = std::acos(std::clamp(a / length, -1.0f, 1.0f));
  return b > 0 ? angle : -angle;
}

void TransformOutlinePoints(const char* verbs, float* numbers, size_t number_count,
                            const float m[6]) {
  size_t i = 0;
  const auto map = [&](size_t at) {
    const WBPoint q = ApplyTransform(m, Point(numbers, at));
    numbers[at] = q.x;
    numbers[at + 1] = q.y;
  };
  for (; *verbs != '\0'; ++verbs) {
    const size_t width = VerbNumbers(*verbs);
    if (i + width > number_count) return;
    switch (*verbs) {
      case 'M':
      case 'L':
        map(i);
        break;
      case 'C':
        map(i);
        map(i + 2);
        map(i + 4);
        break;
      case 'A':  // the middle three are arc parameters, not positions
        map(i);
        map(i + 5);
        break;
      default:
        break;
    }
    i += width;
  }
}

void BuildShapeOutline(uint32_t shape_type, const WBPoint corners[4], const float unit[6],
                       const float world[6], ShapeOutline& out) {
  out.kind = Kind::kNone;
  out.vertex_count = 0;
  std::copy(corners, corners + 4, out.corners.begin());
  const ShapeOutlineEntry* row = FindShapeOutline(shape_type);
  if (row == nullptr) return;
  out.kind = row->kind;
  switch (row->kind) {
    case Kind::kTemplate: {
      const ShapeOutlineTemplate& source = row->path;
      std::copy(source.numbers, source.numbers + source.number_count, out.numbers.begin());
      TransformOutlinePoints(source.verbs, out.numbers.data(), source.number_count, unit);
      out.path = {source.verbs, out.numbers.data(), source.number_count,
                  ApplyTransform(unit, source.inside)};
      break;
    }
    case Kind::kPolygon:
      switch (row->polygon) {
        case Form::kCorners:
          std::copy(corners, corners + 4, out.vertices.begin());
          out.vertex_count = 4;
          break;
        case Form::kMidpoints:
          for (size_t k = 0; k < 4; ++k)
            out.vertices[k] = Midpoint(corners[k], corners[(k + 1) % 4]);
          out.vertex_count = 4;
          break;
        case Form::kTriangle:
          out.vertices[0] = Midpoint(corners[0], corners[1]);
          out.vertices[1] = corners[2];
          out.vertices[2] = corners[3];
          out.vertex_count = 3;
          break;
        case Form::kBarrel:
        case Form::kBarrelTransposed:
          for (size_t k = 0; k < kMaxPolygonVertices; ++k) {
            WBPoint q = kBarrel[k];
            if (row->polygon == Form::kBarrelTransposed) q = {q.y, q.x};
            out.vertices[k] = ApplyTransform(unit, q);
          }
          out.vertex_count = kMaxPolygonVertices;
          break;
      }
      break;
    case Kind::kEllipse:
      out.angle = ShapeEllipseAngle(world);
      break;
    case Kind::kBoxEdge:
    case Kind::kNone:
      break;
  }
}

int32_t WalkShapeOutline(const ShapeOutlineTemplate& path, WBPoint inside, WBPoint p, float t) {
  return Walk(path, inside, p, t, true);
}

int32_t WalkShapeOutlineStroke(const ShapeOutlineTemplate& path, WBPoint p, float t) {
  return Walk(path, path.inside, p, t, false);
}

bool TestShapeOutlineSegment(const ShapeOutlineTemplate& path, const float m[6], WBPoint p0,
                             WBPoint p1, bool filled, float t) {
  std::array<float, 2 * kMaxOutlinePoints> numbers;
  if (path.numbers == nullptr || path.number_count > numbers.size()) return false;
  std::copy(path.numbers, path.numbers + path.number_count, numbers.begin());
  TransformOutlinePoints(path.verbs, numbers.data(), path.number_count, m);
  const ShapeOutlineTemplate mapped = {path.verbs, numbers.data(), path.number_count,
                                       ApplyTransform(m, path.inside)};
  return TemplateEndsHit(mapped, p0, p1, filled, t);
}

float ShapeStrokeAllowance(std::optional<uint32_t> line_width) {
  if (!line_width) return 0;
  return static_cast<float>((*line_width >> 1) + 3);
}

float ShapePointTolerance(float caller_tolerance, std::optional<uint32_t> line_width) {
  return caller_tolerance + ShapeStrokeAllowance(line_width);
}

float ShapeSegmentTolerance(std::optional<uint32_t> line_width) {
  return ShapeStrokeAllowance(line_width);
}

bool ShapeOutlineHitPoint(const ShapeOutline& outline, WBPoint p, float t) {
  size_t count = 0;
  const WBPoint* vertices = Vertices(outline, &count);
  switch (outline.kind) {
    case Kind::kPolygon:
      return PolygonEndHit(vertices, count, p, t);
    case Kind::kBoxEdge:
      return PointNearPolygonOutline(vertices, count, p, t) == 0;
    case Kind::kEllipse:
      return PointInEllipseBand(outline.corners.data(), p, outline.angle, t) >= 0;
    case Kind::kTemplate:
      return WalkShapeOutline(outline.path, outline.path.inside, p, t) == 0;
    case Kind::kNone:
      break;
  }
  return false;
}

bool ShapeOutlineHitSegment(const ShapeOutline& outline, WBPoint p0, WBPoint p1, bool filled,
                            float t) {
  size_t count = 0;
  const WBPoint* vertices = Vertices(outline, &count);
  switch (outline.kind) {
    case Kind::kPolygon:
      if (filled)
        return PolygonEndHit(vertices, count, p0, t) || PolygonEndHit(vertices, count, p1, t);
      return !EndsOnOneSide(PointInConvexPolygon(vertices, count, p0),
                            PointInConvexPolygon(vertices, count, p1));
    case Kind::kBoxEdge:
      return PointInConvexPolygon(vertices, count, p0) >= 0 ||
             PointInConvexPolygon(vertices, count, p1) >= 0;
    case Kind::kEllipse: {
      const int first = PointInEllipseBand(outline.corners.data(), p0, outline.angle, t);
      const int second = PointInEllipseBand(outline.corners.data(), p1, outline.angle, t);
      if (filled) return first >= 0 || second >= 0;
      return !EndsOnOneSide(first, second);
    }
    case Kind::kTemplate:
      return TemplateEndsHit(outline.path, p0, p1, filled, t);
    case Kind::kNone:
      break;
  }
  return false;
}

}  // namespace wbsdk::data
