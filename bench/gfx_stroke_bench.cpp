// Stroking 10,000 random-walk strokes of 40 points (width 3, round caps and joins) into a
// 1920 x 1080 bitmap, through port::gfx::BitmapContext and straight through cairo with the same
// y-up matrix, to show what the drawing layer adds on top of cairo.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <memory>
#include <random>
#include <vector>

#include "port/gfx/bitmap_context.h"

namespace {

// Two benchmarks replay one shared set of points, one through the drawing layer and one through
// direct cairo calls. Both fetch the points and fix width, caps, joins and colour before the timed
// loop, so an iteration holds only path building, stroking and the final access to the pixels. The
// two setups must stay equal, or the difference between the results no longer measures the layer.
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kStrokes = 10000;
constexpr int kPointsPerStroke = 40;
constexpr double kLineWidth = 3;
constexpr double kMaxStep = 8;  // pixels per axis between neighbouring points
constexpr unsigned kSeed = 20240917;

using port::gfx::Point;

// Every stroke's points, back to back; made once, with a fixed seed.
const std::vector<Point>& random_walks() {
  static const std::vector<Point> points = [] {
    std::mt19937 random(kSeed);
    std::uniform_real_distribution<double> start_x(0, kWidth);
    std::uniform_real_distribution<double> start_y(0, kHeight);
    std::uniform_real_distribution<double> step(-kMaxStep, kMaxStep);
    std::vector<Point> made;
    // Room for 10,000 * 40 = 400,000 points, so the vector never reallocates while it fills.
    made.reserve(static_cast<size_t>(kStrokes) * kPointsPerStroke);
    for (int stroke = 0; stroke < kStrokes; ++stroke) {
      Point p{start_x(random), start_y(random)};
      for (int i = 0; i < kPointsPerStroke; ++i) {
        made.push_back(p);
        // Braces evaluate x before y, which keeps the order of the random draws fixed. Nothing
        // clamps the walk, so points may leave the bitmap.
        p = {p.x + step(random), p.y + step(random)};
      }
    }
    return made;
  }();
  return points;
}

void BM_StrokeRandomWalksThroughPort(benchmark::State& state) {
  const std::vector<Point>& points = random_walks();
  std::unique_ptr<port::gfx::BitmapContext> context = port::gfx::BitmapContext::create(
      kWidth, kHeight, port::gfx::PixelFormat::kPremultipliedFirst32Little);
  context->set_line_width(kLineWidth);
  context->set_line_cap(port::gfx::LineCap::kRound);
  context->set_line_join(port::gfx::LineJoin::kRound);
  context->set_stroke_color({0.1, 0.3, 0.8, 0.9});
  for (auto _ : state) {
    for (int stroke = 0; stroke < kStrokes; ++stroke) {
      // Strokes lie 40 points apart: stroke 2 starts at index 80.
      const Point* p = &points[static_cast<size_t>(stroke) * kPointsPerStroke];
      context->move_to(p[0]);
      for (int i = 1; i < kPointsPerStroke; ++i) context->add_line_to(p[i]);
      context->stroke_path();
    }
    benchmark::DoNotOptimize(context->data());
  }
  state.SetItemsProcessed(state.iterations() * kStrokes);
}

void BM_StrokeRandomWalksThroughCairo(benchmark::State& state) {
  const std::vector<Point>& points = random_walks();
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
  cairo_t* cr = cairo_create(surface);
  // Maps y to 1080 - y: y = 0 lands on the bottom edge, y = 1080 on the top one.
  const cairo_matrix_t y_up{1, 0, 0, -1, 0, kHeight};
  cairo_set_matrix(cr, &y_up);
  cairo_set_line_width(cr, kLineWidth);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_set_source_rgba(cr, 0.1, 0.3, 0.8, 0.9);
  for (auto _ : state) {
    for (int stroke = 0; stroke < kStrokes; ++stroke) {
      const Point* p = &points[static_cast<size_t>(stroke) * kPointsPerStroke];
      cairo_move_to(cr, p[0].x, p[0].y);
      for (int i = 1; i < kPointsPerStroke; ++i) cairo_line_to(cr, p[i].x, p[i].y);
      // Stroking also clears cairo's current path, so the next stroke starts empty instead of
      // redrawing the earlier ones.
      cairo_stroke(cr);
    }
    // Cairo requires a flush before the surface's memory is read directly, as pending drawing may
    // not have reached it.
    cairo_surface_flush(surface);
    benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
  }
  // Counts strokes, not points, so items_per_second compares directly with the other benchmark.
  state.SetItemsProcessed(state.iterations() * kStrokes);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}

BENCHMARK(BM_StrokeRandomWalksThroughPort)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StrokeRandomWalksThroughCairo)->Unit(benchmark::kMillisecond);

}  // namespace
