// The cost of recognising one stroke of the pen's longest length (7001 points) at release. The
// worst strokes are those whose detail survives the first simplification: a dense zigzag of equal
// teeth (the farthest point of every range ties with many others, so the simplification splits
// one tooth off at a time) and a star with hundreds of spikes or a spiral (many points left for
// the pairwise crossing test of the closed-loop step). A circle is the everyday case. Recognition
// runs once per stroke, on the input thread: it must stay well under one 60 Hz frame (16.7 ms).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "anno/doc/anno_geometry.h"
#include "anno/tools/anno_shape_recognizer.h"

namespace {

constexpr int kStrokePoints = 7001;  // where the pen ends a stroke by itself

tagAnnoPoint At(double x, double y) {
  return {static_cast<int32_t>(std::lround(x)), static_cast<int32_t>(std::lround(y))};
}

// Teeth of equal height across 3000 units; 200 teeth of 1000 units keep 227 points after the
// first simplification, the slowest found.
std::vector<tagAnnoPoint> Zigzag() {
  constexpr int kTeeth = 200;
  constexpr double kHeight = 1000;
  std::vector<tagAnnoPoint> points;
  for (int i = 0; i < kStrokePoints; ++i) {
    const double f = static_cast<double>(i) / (kStrokePoints - 1) * kTeeth;
    const double within = f - std::floor(f);
    const double rise = within < 0.5 ? within * 2 : 2 - within * 2;
    points.push_back(At(i * 3000.0 / kStrokePoints, rise * kHeight));
  }
  return points;
}

// A closed star of 50 spikes drawn 5 % past its start.
std::vector<tagAnnoPoint> Star() {
  constexpr int kSpikes = 50;
  std::vector<tagAnnoPoint> points;
  for (int i = 0; i < kStrokePoints; ++i) {
    const double t = static_cast<double>(i) / (kStrokePoints - 1) * 1.05;
    const double f = t * kSpikes * 2;
    const double within = f - std::floor(f);
    const double r = 3000 + 12000 * (within < 0.5 ? within * 2 : 2 - within * 2);
    const double a = t * 2 * std::numbers::pi;
    points.push_back(At(16000 + r * std::cos(a), 16000 + r * std::sin(a)));
  }
  return points;
}

// Fifty turns widening from the centre to a radius of 15000.
std::vector<tagAnnoPoint> Spiral() {
  constexpr double kTurns = 50;
  std::vector<tagAnnoPoint> points;
  for (int i = 0; i < kStrokePoints; ++i) {
    const double t = static_cast<double>(i) / (kStrokePoints - 1);
    const double a = t * kTurns * 2 * std::numbers::pi;
    const double r = 10 + 14990 * t;
    points.push_back(At(16000 + r * std::cos(a), 16000 + r * std::sin(a)));
  }
  return points;
}

std::vector<tagAnnoPoint> Circle() {
  std::vector<tagAnnoPoint> points;
  for (int i = 0; i < kStrokePoints; ++i) {
    const double a = static_cast<double>(i) / (kStrokePoints - 1) * 2.1 * std::numbers::pi;
    points.push_back(At(1000 + 800 * std::cos(a), 1000 + 800 * std::sin(a)));
  }
  return points;
}

void Recognise(benchmark::State& state, std::vector<tagAnnoPoint> (*make)()) {
  const std::vector<tagAnnoPoint> stroke = make();
  std::vector<tagAnnoPoint> fine = stroke;
  SimplifyPolyline(fine, 2 * PolylineLength(fine) / 1000);
  AnnoRecognizedShape shape;
  for (auto _ : state) {
    benchmark::DoNotOptimize(RecognizeShape(stroke, shape));
    benchmark::ClobberMemory();
  }
  state.counters["fine_points"] = static_cast<double>(fine.size());
  state.counters["kind"] = shape.kind;
}

void BM_RecognizeShape_Zigzag(benchmark::State& state) { Recognise(state, Zigzag); }
void BM_RecognizeShape_Star(benchmark::State& state) { Recognise(state, Star); }
void BM_RecognizeShape_Spiral(benchmark::State& state) { Recognise(state, Spiral); }
void BM_RecognizeShape_Circle(benchmark::State& state) { Recognise(state, Circle); }

BENCHMARK(BM_RecognizeShape_Zigzag)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecognizeShape_Star)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecognizeShape_Spiral)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecognizeShape_Circle)->Unit(benchmark::kMillisecond);

}  // namespace
