// Stroking through the drawing interface: the 10,000 random-walk strokes of 40 points (width 3,
// round caps and joins) of gfx_stroke_bench.cpp, drawn into a 1920 x 1080 bitmap as recorded paths
// through CAnnoDeviceContext with the dirty rectangle grown after each, to compare with the same
// strokes straight through cairo; and the cost of one pen segment (move, line, stroke, invalidate)
// beside the same segment straight through cairo.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <memory>
#include <random>
#include <vector>

#include "render/anno_device_context_quartz.h"
#include "render/anno_path_sink.h"

namespace {

// The same strokes as gfx_stroke_bench.cpp: same sizes, steps and seed.
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kStrokes = 10000;
constexpr int kPointsPerStroke = 40;
constexpr float kLineWidth = 3;
constexpr double kMaxStep = 8;
constexpr unsigned kSeed = 20240917;
constexpr uint32_t kStrokeColor = 0xCC4D1A;  // 0x00BBGGRR: the cairo benchmark's (0.1, 0.3, 0.8)
constexpr float kStrokeAlpha = 0.9f;

const std::vector<tagAnnoPointF>& RandomWalks() {
  static const std::vector<tagAnnoPointF> points = [] {
    std::mt19937 random(kSeed);
    std::uniform_real_distribution<double> start_x(0, kWidth);
    std::uniform_real_distribution<double> start_y(0, kHeight);
    std::uniform_real_distribution<double> step(-kMaxStep, kMaxStep);
    std::vector<tagAnnoPointF> made;
    made.reserve(static_cast<size_t>(kStrokes) * kPointsPerStroke);
    for (int stroke = 0; stroke < kStrokes; ++stroke) {
      double x = start_x(random);
      double y = start_y(random);
      for (int i = 0; i < kPointsPerStroke; ++i) {
        made.push_back({static_cast<float>(x), static_cast<float>(y)});
        // Drawn in this order, as the cairo benchmark draws its steps.
        const double dx = step(random);
        const double dy = step(random);
        x += dx;
        y += dy;
      }
    }
    return made;
  }();
  return points;
}

// Every stroke recorded once, as an annotation object keeps its path.
std::vector<std::unique_ptr<CAnnoPathGeometry>> RecordStrokes() {
  const std::vector<tagAnnoPointF>& points = RandomWalks();
  std::vector<std::unique_ptr<CAnnoPathGeometry>> strokes;
  strokes.reserve(kStrokes);
  for (int stroke = 0; stroke < kStrokes; ++stroke) {
    auto geometry = std::make_unique<CAnnoPathGeometry>();
    CAnnoPathGeometrySink sink(geometry.get());
    const tagAnnoPointF* p = &points[static_cast<size_t>(stroke) * kPointsPerStroke];
    sink.BeginFigure(p[0]);
    for (int i = 1; i < kPointsPerStroke; ++i) sink.AddLine(p[i]);
    strokes.push_back(std::move(geometry));
  }
  return strokes;
}

// A context drawing into its own full-HD bitmap, with the stroke's colour and style.
struct Canvas {
  Canvas() {
    CAnnoBitmap* bitmap = nullptr;
    dc.CreateBitmap(AnnoPackSize(kWidth, kHeight), kAnnoPixelFormatBgra, &bitmap);
    dc.SetTarget(bitmap);
    const uint32_t rgb = kStrokeColor;
    color = dc.CreateColor(&rgb, kStrokeAlpha);
    const uint32_t round_cap = kAnnoCapRound;
    const uint32_t round_join = kAnnoJoinRound;
    const tagAnnoDashDesc solid{kAnnoDashSolid, nullptr, 0};
    style = dc.CreateStrokeStyle(&round_cap, &round_join, &solid);
  }
  ~Canvas() {
    dc.ReleaseStrokeStyle(&style);
    dc.ReleaseColor(&color);
  }
  void Flush() { benchmark::DoNotOptimize(dc.Target()->RetainBitmapContext()->data()); }

  CAnnoDeviceContextQuartz dc;
  AnnoDCColor* color = nullptr;
  AnnoDCStrokeStyle* style = nullptr;
};

void BM_StrokeRandomWalksThroughDeviceContext(benchmark::State& state) {
  const std::vector<std::unique_ptr<CAnnoPathGeometry>> strokes = RecordStrokes();
  Canvas canvas;
  uint32_t failures = 0;
  for (auto _ : state) {
    for (const std::unique_ptr<CAnnoPathGeometry>& stroke : strokes) {
      tagAnnoRectF bounds;
      failures |= canvas.dc.DrawGeometry(*stroke, canvas.color, canvas.style, &bounds, kLineWidth);
      canvas.dc.InvalidateDrawnRect(bounds, kLineWidth);
    }
    canvas.Flush();
  }
  if (failures != 0) state.SkipWithError("a stroke was refused");
  state.SetItemsProcessed(state.iterations() * kStrokes);
}

// One pen segment as a pen tool draws it while the pointer moves: a line from the last point to
// the new one, stroked, and its bounds made dirty.
void BM_PenSegment(benchmark::State& state) {
  const std::vector<tagAnnoPointF>& points = RandomWalks();
  Canvas canvas;
  uint32_t failures = 0;
  size_t next = 1;
  for (auto _ : state) {
    if (next == points.size()) next = 1;
    const tagAnnoPointF from = points[next - 1];
    const tagAnnoPointF to = points[next];
    ++next;
    failures |= canvas.dc.DrawLine(from, to, canvas.color, canvas.style, kLineWidth);
    canvas.dc.InvalidateDrawnRect({from.x, from.y, to.x, to.y}, kLineWidth);
  }
  canvas.Flush();
  if (failures != 0) state.SkipWithError("a segment was refused");
  state.SetItemsProcessed(state.iterations());
}

// The same segments straight through cairo, with the y-up matrix of the cairo stroke benchmark.
void BM_PenSegmentThroughCairo(benchmark::State& state) {
  const std::vector<tagAnnoPointF>& points = RandomWalks();
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
  cairo_t* cr = cairo_create(surface);
  const cairo_matrix_t y_up{1, 0, 0, -1, 0, kHeight};
  cairo_set_matrix(cr, &y_up);
  cairo_set_line_width(cr, kLineWidth);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_set_source_rgba(cr, 0.1, 0.3, 0.8, 0.9);
  size_t next = 1;
  for (auto _ : state) {
    if (next == points.size()) next = 1;
    cairo_move_to(cr, points[next - 1].x, points[next - 1].y);
    cairo_line_to(cr, points[next].x, points[next].y);
    cairo_stroke(cr);
    ++next;
  }
  cairo_surface_flush(surface);
  benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
  state.SetItemsProcessed(state.iterations());
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}

BENCHMARK(BM_StrokeRandomWalksThroughDeviceContext)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PenSegment)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PenSegmentThroughCairo)->Unit(benchmark::kMicrosecond);

}  // namespace
