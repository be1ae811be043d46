// Benchmarks of the whiteboard hit-test geometry: one cubic-distance query (the nearest-point
// quintic), a point test against the heart's outline (rebuilt and mapped each time, as a shape's
// test does), and a segment test against a connector line of 100 cubic pieces that it misses.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "wbsdk/src/data/wb_plane_geometry.h"
#include "wbsdk/src/data/wb_shape_outline.h"

namespace {

using wbsdk::data::WBPoint;

void BM_CubicBezierSquaredDistance(benchmark::State& state) {
  const float points[8] = {0, 0, 20, 80, 80, 90, 100, 10};
  wbsdk::data::CubicBezierCurve curve;
  wbsdk::data::InitCubicBezierCurve(curve, points);
  const WBPoint query = {55, 40};
  WBPoint nearest;
  for (auto _ : state) {
    benchmark::DoNotOptimize(wbsdk::data::CubicBezierSquaredDistance(curve, &query, &nearest));
  }
}
BENCHMARK(BM_CubicBezierSquaredDistance);

void BM_HeartPointTest(benchmark::State& state) {
  const float world[6] = {0.8f, 0.6f, -0.6f, 0.8f, 400, 300};
  const WBPoint local[4] = {{-60, -50}, {60, -50}, {60, 50}, {-60, 50}};
  WBPoint corners[4];
  for (int k = 0; k < 4; ++k) corners[k] = wbsdk::data::ApplyTransform(world, local[k]);
  const WBPoint click = wbsdk::data::ApplyTransform(world, {10, 5});  // inside, off every stroke
  for (auto _ : state) {
    float unit[6];
    wbsdk::data::ComputeUnitSquareTransform(corners, unit);
    wbsdk::data::ShapeOutline outline;
    wbsdk::data::BuildShapeOutline(9, corners, unit, world, outline);
    benchmark::DoNotOptimize(wbsdk::data::ShapeOutlineHitPoint(outline, click, 5));
  }
}
BENCHMARK(BM_HeartPointTest);

void BM_SegmentAgainst100PieceCurve(benchmark::State& state) {
  std::vector<WBPoint> points;  // 1 + 3·100 points, a wave along x
  points.push_back({0, 0});
  for (int piece = 0; piece < 100; ++piece) {
    const float x = piece * 30.0f;
    const float bulge = piece % 2 == 0 ? 40.0f : -40.0f;
    points.push_back({x + 10, bulge});
    points.push_back({x + 20, bulge});
    points.push_back({x + 30, 0});
  }
  const WBPoint start = {1500, 100}, end = {1520, 120};  // above the wave: every piece is solved
  for (auto _ : state) {
    bool hit = false;
    for (size_t i = 0; i + 3 < points.size() && !hit; i += 3) {
      hit = wbsdk::data::CubicBezierCurveIntersectsLine(points[i], points[i + 1], points[i + 2],
                                                        points[i + 3], start, end, 7);
    }
    benchmark::DoNotOptimize(hit);
  }
}
BENCHMARK(BM_SegmentAgainst100PieceCurve);

}  // namespace
