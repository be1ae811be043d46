// The outline template registry: the figure of every outline code that has one, checked against
// its letters and registered once, with the empty fallback under −1. Filled at load time and on
// first use, whichever comes first; every layer draw session opened afterwards carries it.
#include "whiteboard/tools/dc_shape_path_template.h"

#include <cstddef>
#include <mutex>
#include <string_view>

#include "engine/anno_log.h"
#include "engine/anno_shape_figures.h"

namespace {

// One template's source: its letters, its numbers (x then y per point) and its arc records.
struct TemplateSource {
  int32_t code;
  std::string_view commands;
  const float* numbers;
  size_t number_count;
  const ShapePathArc* arcs;
  size_t arc_count;
};

template <size_t N, size_t V>
constexpr TemplateSource Figure(int32_t code, const char (&commands)[V], const float (&numbers)[N]) {
  return {code, std::string_view(commands, V - 1), numbers, N, nullptr, 0};
}

template <size_t N, size_t V, size_t A>
constexpr TemplateSource ArcFigure(int32_t code, const char (&commands)[V],
                                   const float (&numbers)[N], const ShapePathArc (&arcs)[A]) {
  return {code, std::string_view(commands, V - 1), numbers, N, arcs, A};
}

// The ellipse's two half ellipses take the long way round; the barrel's and the hard disk's arcs
// the short one, all in the same direction.
constexpr ShapePathArc kEllipseArcs[] = {{0, 1, 0}, {0, 1, 0}};
constexpr ShapePathArc kBarrelArcs[] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};

// Codes 29 to 74, then the basic shapes: the order templates are built at start-up.
constexpr TemplateSource kTemplateSources[] = {
    Figure(29, kShapeFigureStarVerbs, kShapeFigureStar),
    Figure(30, kShapeFigureOffPageVerbs, kShapeFigureOffPage),
    Figure(31, kShapeFigureDataVerbs, kShapeFigureData),
    ArcFigure(32, kShapeFigureBarrelVerbs, kShapeFigureBarrel, kBarrelArcs),
    Figure(33, kShapeFigureDelayVerbs, kShapeFigureDelay),
    Figure(34, kShapeFigureDisplayVerbs, kShapeFigureDisplay),
    Figure(35, kShapeFigureDocumentVerbs, kShapeFigureDocument),
    Figure(36, kShapeFigureManualInputVerbs, kShapeFigureManualInput),
    Figure(37, kShapeFigureMergeVerbs, kShapeFigureMerge),
    Figure(38, kShapeFigureMultiDocVerbs, kShapeFigureMultiDoc),
    Figure(39, kShapeFigureTerminatorVerbs, kShapeFigureTerminator),
    Figure(40, kShapeFigurePredefProcessVerbs, kShapeFigurePredefProcess.values),
    Figure(41, kShapeFigurePreparationVerbs, kShapeFigurePreparation),
    Figure(42, kShapeFigureCloudVerbs, kShapeFigureCloud),
    Figure(43, kShapeFigureArrowLeftVerbs, kShapeFigureArrowLeft),
    Figure(44, kShapeFigureArrowRightVerbs, kShapeFigureArrowRight),
    Figure(45, kShapeFigureArrowLeftRightVerbs, kShapeFigureArrowLeftRight),
    Figure(46, kShapeFigureOctagonVerbs, kShapeFigureOctagon),
    Figure(47, kShapeFigureHexagonVerbs, kShapeFigureHexagon),
    Figure(48, kShapeFigurePentagonVerbs, kShapeFigurePentagon),
    Figure(49, kShapeFigureHeartVerbs, kShapeFigureHeart),
    Figure(50, kShapeFigureDecagonVerbs, kShapeFigureDecagon),
    Figure(51, kShapeFigureCubeVerbs, kShapeFigureCube),
    Figure(52, kShapeFigureCrossBarsVerbs, kShapeFigureCrossBars),
    Figure(53, kShapeFigureTrapezoidVerbs, kShapeFigureTrapezoid),
    Figure(54, kShapeFigureOrVerbs, kShapeFigureOr),
    Figure(55, kShapeFigureSummingJunctionVerbs, kShapeFigureSummingJunction),
    Figure(56, kShapeFigureManualOperationVerbs, kShapeFigureManualOperation),
    Figure(57, kShapeFigureCardVerbs, kShapeFigureCard),
    ArcFigure(58, kShapeFigureHardDiskVerbs, kShapeFigureHardDisk, kBarrelArcs),
    Figure(59, kShapeFigureInternalStorageVerbs, kShapeFigureInternalStorage),
    Figure(60, kShapeFigureFlowchartDisplayVerbs, kShapeFigureFlowchartDisplay),
    Figure(61, kShapeFigureLoopLimitVerbs, kShapeFigureLoopLimit),
    Figure(62, kShapeFigureCollateVerbs, kShapeFigureCollate),
    Figure(63, kShapeFigureActorVerbs, kShapeFigureActor),
    Figure(64, kShapeFigureNoteVerbs, kShapeFigureNote),
    Figure(65, kShapeFigurePackageVerbs, kShapeFigurePackage),
    Figure(66, kShapeFigureUseCaseVerbs, kShapeFigureUseCase),
    Figure(67, kShapeFigureSendSignalVerbs, kShapeFigureSendSignal),
    Figure(68, kShapeFigureReceiveSignalVerbs, kShapeFigureReceiveSignal),
    Figure(69, kShapeFigurePlusVerbs, kShapeFigurePlus),
    Figure(70, kShapeFigureMinusVerbs, kShapeFigureMinus),
    Figure(71, kShapeFigureMultiplyVerbs, kShapeFigureMultiply),
    Figure(72, kShapeFigureDivideVerbs, kShapeFigureDivide),
    Figure(73, kShapeFigureEqualVerbs, kShapeFigureEqual),
    Figure(74, kShapeFigureNotEqualVerbs, kShapeFigureNotEqual),
    Figure(12, kShapeFigureRectangleVerbs, kShapeFigureRectangle),
    Figure(13, kShapeFigureRoundedRectVerbs, kShapeFigureRoundedRect),
    ArcFigure(14, kShapeFigureEllipseVerbs, kShapeFigureEllipse, kEllipseArcs),
    Figure(16, kShapeFigureDiamondVerbs, kShapeFigureDiamond),
    Figure(28, kShapeFigureTriangleVerbs, kShapeFigureTriangle),
};
static_assert(std::size(kTemplateSources) == 51);

const TemplateSource* FindSource(int32_t code) {
  for (const TemplateSource& source : kTemplateSources) {
    if (source.code == code) return &source;
  }
  return nullptr;
}

void Fill(ShapePathTemplate& out, const TemplateSource& source) {
  out.commands.assign(source.commands);
  for (size_t i = 0; i + 1 < source.number_count; i += 2) {
    out.xs.push_back(source.numbers[i]);
    out.ys.push_back(source.numbers[i + 1]);
  }
  out.arcs.assign(source.arcs, source.arcs + source.arc_count);
}

size_t PointsOf(char command) {
  switch (command) {
    case 'H':
    case 'L':
    case 'M':
    case 'V':
      return 1;
    case 'A':
      return 2;
    case 'C':
      return 3;
    default:
      return 0;
  }
}

// The registry itself, writable only here.
ShapePathTemplateRegistry& Registry() {
  static ShapePathTemplateRegistry registry;
  return registry;
}

std::once_flag g_table_filled;

void FillTable() {
  LastAutoShapeSize() = DCLastAutoShapeSize{};
  ShapePathTemplateRegistry& registry = Registry();
  registry.clear();
  RegisterShapePathTemplate(registry, kShapeFallbackTemplateCode, ShapePathTemplate{});
  for (const TemplateSource& source : kTemplateSources) {
    ShapePathTemplate built;
    BuildShapeOutlineTemplate(built, source.code);
  }
  AnnoSetDefaultShapeTemplates(&registry);
}

// The table is there from load time, as the shapes and tools expect it, before anyone asks.
[[maybe_unused]] const bool g_filled_at_load = (InitShapeOutlineTemplateTable(), true);

}  // namespace

const ShapePathTemplateRegistry& ShapePathTemplates() {
  InitShapeOutlineTemplateTable();
  return Registry();
}

void InitShapeOutlineTemplateTable() { std::call_once(g_table_filled, FillTable); }

bool BuildShapeOutlineTemplate(ShapePathTemplate& out, int32_t code) {
  out = ShapePathTemplate{};
  const TemplateSource* source = FindSource(code);
  if (source == nullptr) return false;
  Fill(out, *source);
  if (!ShapePathTemplateMatchesLetters(out)) {
    ANNO_LOG_ERROR("[BuildShapeOutlineTemplate] code %d: points or arcs do not match its letters",
                   code);
    out = ShapePathTemplate{};
    return false;
  }
  RegisterShapePathTemplate(Registry(), code, out);
  return true;
}

bool ShapePathTemplateMatchesLetters(const ShapePathTemplate& shape) {
  if (shape.xs.empty() || shape.ys.empty() || shape.commands.empty()) return false;
  size_t points = 0;
  size_t arcs = 0;
  for (const char command : shape.commands) {
    points += PointsOf(command);
    if (command == 'A') ++arcs;
  }
  return points == shape.xs.size() && points == shape.ys.size() && arcs == shape.arcs.size();
}

void RegisterShapePathTemplate(ShapePathTemplateRegistry& registry, int32_t code,
                               const ShapePathTemplate& shape) {
  // Looked up first: the registry is read by other threads once filled, and a code already
  // present is never touched.
  if (registry.find(code) != registry.end()) return;
  registry.emplace(code, shape);
}

const ShapePathTemplate& FindShapePathTemplate(const ShapePathTemplateRegistry& registry,
                                               int32_t code) {
  auto found = registry.find(code);
  if (found == registry.end()) found = registry.find(kShapeFallbackTemplateCode);
  if (found != registry.end()) return found->second;
  // Even the fallback is missing (a lookup before the table is filled or after it is gone): an
  // empty template draws nothing, where an exception would end the drawing pass.
  ANNO_LOG_WARNING("[FindShapePathTemplate] code %d: no template and no fallback", code);
  static const ShapePathTemplate kEmpty;
  return kEmpty;
}

DCLastAutoShapeSize& LastAutoShapeSize() {
  static DCLastAutoShapeSize size;
  return size;
}
