// The auto-shape outline generators: the normalised outlines as constant data with their player,
// and the three shapes recorded directly (diamond, triangle, barrel).
#include "anno/tools/anno_auto_shape_outline.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <iterator>
#include <vector>

#include "anno/tools/anno_shape_type.h"
#include "engine/anno_log.h"
#include "engine/anno_shape_figures.h"

namespace {

constexpr uint32_t kOk = 0;
constexpr uint32_t kFailed = 1;

// ---- Playing and mapping ---------------------------------------------------------------------

bool IsFinite(const tagAnnoRectF& rect) {
  return std::isfinite(rect.left) && std::isfinite(rect.top) && std::isfinite(rect.right) &&
         std::isfinite(rect.bottom);
}

// 1 (logged) when nothing may be recorded for rect into sink.
uint32_t RefuseInput(const char* caller, const tagAnnoRectF& rect,
                     const CAnnoPathGeometrySink* sink) {
  if (sink == nullptr) return kFailed;
  if (IsFinite(rect)) return kOk;
  ANNO_LOG_WARNING("[%s] a rectangle that is not finite; nothing recorded", caller);
  return kFailed;
}

// How many points a command string consumes.
size_t PointsNeeded(std::string_view commands) {
  size_t needed = 0;
  for (const char command : commands) {
    if (command == 'M' || command == 'L') needed += 1;
    if (command == 'C') needed += 3;
  }
  return needed;
}

// Maps a normalised outline (x then y per point) onto rect and plays it. A fresh point array
// every call: nothing of one rectangle is kept for the next.
uint32_t PlayOutline(const char* caller, const tagAnnoRectF& rect, CAnnoPathGeometrySink* sink,
                     std::span<const float> unit_numbers, std::string_view commands) {
  if (RefuseInput(caller, rect, sink) != kOk) return kFailed;
  const float w = rect.right - rect.left;
  const float h = rect.bottom - rect.top;
  std::vector<tagAnnoPointF> points;
  points.reserve(unit_numbers.size() / 2);
  for (size_t i = 0; i + 1 < unit_numbers.size(); i += 2) {
    points.push_back({rect.left + unit_numbers[i] * w, rect.top + unit_numbers[i + 1] * h});
  }
  return EmitOutlinePath(sink, points, commands);
}

// A command string held as a character array, its last byte the terminating zero.
template <size_t N>
constexpr std::string_view Commands(const char (&commands)[N]) {
  return std::string_view(commands, N - 1);
}

// One generator per normalised outline of the shared figures.
#define ANNO_OUTLINE_GENERATOR(Shape)                                                     \
  uint32_t Build##Shape##Outline(const tagAnnoRectF& rect, CAnnoPathGeometrySink* sink) { \
    return PlayOutline("Build" #Shape "Outline", rect, sink, kShapeFigure##Shape,         \
                       Commands(kShapeFigure##Shape##Verbs));                              \
  }

}  // namespace

uint32_t EmitOutlinePath(CAnnoPathGeometrySink* sink, std::span<const tagAnnoPointF> points,
                         std::string_view commands) {
  if (sink == nullptr || points.empty()) return kFailed;
  if (PointsNeeded(commands) > points.size()) {
    ANNO_LOG_WARNING("[EmitOutlinePath] commands ask for more points than there are; nothing "
                     "recorded");
    return kFailed;
  }
  uint32_t result = kOk;
  size_t k = 0;
  for (const char command : commands) {
    switch (command) {
      case 'M':
        result |= sink->BeginFigure(points[k]);
        k += 1;
        break;
      case 'L':
        result |= sink->AddLine(points[k]);
        k += 1;
        break;
      case 'C':
        result |= sink->AddBezier(points[k], points[k + 1], points[k + 2]);
        k += 3;
        break;
      case 'Z':
        result |= sink->Close();
        break;
      default:
        break;  // not a command: skipped
    }
  }
  return result;
}

ANNO_OUTLINE_GENERATOR(RoundedRect)
ANNO_OUTLINE_GENERATOR(OffPage)
ANNO_OUTLINE_GENERATOR(Data)
ANNO_OUTLINE_GENERATOR(Delay)
ANNO_OUTLINE_GENERATOR(Display)
ANNO_OUTLINE_GENERATOR(Document)
ANNO_OUTLINE_GENERATOR(ManualInput)
ANNO_OUTLINE_GENERATOR(Merge)
ANNO_OUTLINE_GENERATOR(MultiDoc)
ANNO_OUTLINE_GENERATOR(Terminator)
ANNO_OUTLINE_GENERATOR(Preparation)
ANNO_OUTLINE_GENERATOR(Cloud)
ANNO_OUTLINE_GENERATOR(ArrowLeft)
ANNO_OUTLINE_GENERATOR(ArrowRight)
ANNO_OUTLINE_GENERATOR(ArrowLeftRight)
ANNO_OUTLINE_GENERATOR(Octagon)
ANNO_OUTLINE_GENERATOR(Hexagon)
ANNO_OUTLINE_GENERATOR(Pentagon)
ANNO_OUTLINE_GENERATOR(Heart)

#undef ANNO_OUTLINE_GENERATOR

// The star's figure stays open here: its last line returns to the first point without a close.
uint32_t BuildStarOutline(const tagAnnoRectF& rect, CAnnoPathGeometrySink* sink) {
  return PlayOutline("BuildStarOutline", rect, sink, kShapeFigureStar,
                     Commands(kShapeFigureStarOpenVerbs));
}

// The rounded box, then two open lines at x = 0.2 and x = 0.8.
uint32_t BuildPredefProcessOutline(const tagAnnoRectF& rect, CAnnoPathGeometrySink* sink) {
  return PlayOutline("BuildPredefProcessOutline", rect, sink, kShapeFigurePredefProcess.values,
                     Commands(kShapeFigurePredefProcessVerbs));
}

// ---- The shapes recorded directly ------------------------------------------------------------

uint32_t BuildTriangleOutline(const tagAnnoRectF& rect, CAnnoPathGeometrySink* sink) {
  if (RefuseInput("BuildTriangleOutline", rect, sink) != kOk) return kFailed;
  const float w = rect.right - rect.left;
  uint32_t result = sink->BeginFigure({rect.left + 0.5f * w, rect.top});
  result |= sink->AddLine({rect.right, rect.bottom});
  result |= sink->AddLine({rect.left, rect.bottom});
  result |= sink->Close();
  return result;
}

uint32_t BuildDiamondOutline(const tagAnnoRectF& rect, CAnnoPathGeometrySink* sink) {
  if (RefuseInput("BuildDiamondOutline", rect, sink) != kOk) return kFailed;
  const float w = rect.right - rect.left;
  const float h = rect.bottom - rect.top;
  uint32_t result = sink->BeginFigure({rect.left + 0.5f * w, rect.top});
  result |= sink->AddLine({rect.right, rect.top + 0.5f * h});
  result |= sink->AddLine({rect.left + 0.5f * w, rect.bottom});
  result |= sink->AddLine({rect.left, rect.top + 0.5f * h});
  result |= sink->Close();
  return result;
}

// The barrel is drawn on a reference box of 75 by 85.5 units: a top ellipse 21 units high, and a
// body whose bottom is the lower half of an ellipse of the same size reaching the bottom edge.
uint32_t BuildBarrelOutline(const tagAnnoRectF& rect, CAnnoPathGeometrySink* sink) {
  if (RefuseInput("BuildBarrelOutline", rect, sink) != kOk) return kFailed;
  constexpr float kBoxWidth = 75;
  constexpr float kBoxHeight = 85.5f;
  constexpr float kHalfWidth = 37.5f;
  constexpr float kRadiusY = 10.5f;
  constexpr float kBodyBottom = 75;  // where the bottom ellipse's centre lies
  const float sx = (rect.right - rect.left) / kBoxWidth;
  const float sy = (rect.bottom - rect.top) / kBoxHeight;
  const float rx = std::fabs(kHalfWidth * sx);
  const float ry = std::fabs(kRadiusY * sy);
  // A mirror in one axis turns the ellipse's direction of travel round, and the sweep with it.
  const uint8_t top_sweep = ((sx > 0) != (sy > 0)) ? 1 : 0;
  const uint8_t bottom_sweep = 1 - top_sweep;
  constexpr uint8_t kSmallArc = 0;
  constexpr float kNoRotation = 0;
  const float centre_x = rect.left + kHalfWidth * sx;
  const tagAnnoPointF top{centre_x, rect.top};
  const tagAnnoPointF top_front{centre_x, rect.top + 2 * kRadiusY * sy};
  const tagAnnoPointF top_left{rect.left, rect.top + kRadiusY * sy};
  const tagAnnoPointF top_right{rect.right, rect.top + kRadiusY * sy};
  const tagAnnoPointF body_right{rect.right, rect.top + kBodyBottom * sy};
  const tagAnnoPointF body_left{rect.left, rect.top + kBodyBottom * sy};

  uint32_t result = sink->BeginFigure(top);
  result |= sink->AddArc(top_front, kSmallArc, top_sweep, rx, ry, kNoRotation);
  result |= sink->AddArc(top, kSmallArc, top_sweep, rx, ry, kNoRotation);
  result |= sink->Close();

  result |= sink->BeginFigure(top_right);
  result |= sink->AddLine(body_right);
  result |= sink->AddArc(body_left, kSmallArc, bottom_sweep, rx, ry, kNoRotation);
  result |= sink->AddLine(top_left);
  result |= sink->AddArc(top_right, kSmallArc, top_sweep, rx, ry, kNoRotation);
  result |= sink->Close();
  return result;
}

// ---- By shape code ---------------------------------------------------------------------------

AnnoOutlineGenerator FindOutlineGenerator(int32_t shape_code) {
  struct Entry {
    int32_t code;
    AnnoOutlineGenerator generator;
  };
  static constexpr std::array<Entry, 24> kGenerators = {{
      {kAnnoShapeRoundedRect, BuildRoundedRectOutline},
      {kAnnoShapeDiamond, BuildDiamondOutline},
      {kAnnoShapeTriangle, BuildTriangleOutline},
      {kAnnoShapeStar, BuildStarOutline},
      {kAnnoShapeOffPage, BuildOffPageOutline},
      {kAnnoShapeData, BuildDataOutline},
      {kAnnoShapeBarrel, BuildBarrelOutline},
      {kAnnoShapeDelay, BuildDelayOutline},
      {kAnnoShapeDisplay, BuildDisplayOutline},
      {kAnnoShapeDocument, BuildDocumentOutline},
      {kAnnoShapeManualInput, BuildManualInputOutline},
      {kAnnoShapeMerge, BuildMergeOutline},
      {kAnnoShapeMultiDoc, BuildMultiDocOutline},
      {kAnnoShapeTerminator, BuildTerminatorOutline},
      {kAnnoShapePredefProcess, BuildPredefProcessOutline},
      {kAnnoShapePreparation, BuildPreparationOutline},
      {kAnnoShapeCloud, BuildCloudOutline},
      {kAnnoShapeArrowLeft, BuildArrowLeftOutline},
      {kAnnoShapeArrowRight, BuildArrowRightOutline},
      {kAnnoShapeArrowLeftRight, BuildArrowLeftRightOutline},
      {kAnnoShapeOctagon, BuildOctagonOutline},
      {kAnnoShapeHexagon, BuildHexagonOutline},
      {kAnnoShapePentagon, BuildPentagonOutline},
      {kAnnoShapeHeart, BuildHeartOutline},
  }};
  for (const Entry& entry : kGenerators) {
    if (entry.code == shape_code) return entry.generator;
  }
  return nullptr;
}
