// What the pen-move measurements share: the feedback layer's owner, the stroke's shape, and the
// timing of one move at a given point of a stroke. Only the newest piece of a stroke is drawn, so
// a move at the 7000th point must cost what one at the 10th does: a move that grows with the
// stroke makes long strokes lag.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>

#include "anno/tools/anno_tool.h"
#include "anno/tools/anno_tool_message.h"
#include "bench/anno_feedback_owner_bench.h"

namespace pen_move_bench {

// The stroke runs back and forth in rows, a point every kPointStep pixels: a hand moving at a
// normal speed gives points a few pixels apart.
inline constexpr int32_t kPointStep = 4;
inline constexpr int32_t kRowPoints = 450;
inline constexpr int32_t kRowStep = 9;
inline constexpr int32_t kMargin = 20;

// Every timed move needs its stroke drawn again up to the point before it (untimed); a 7000-point
// stroke takes tens of milliseconds to draw, so the runs are counted rather than timed.
inline constexpr int kMovesAtShortStroke = 5000;
inline constexpr int kMovesAtLongStroke = 100;

inline tagAnnoPoint StrokePoint(int32_t index) {
  const int32_t row = index / kRowPoints;
  const int32_t column = index % kRowPoints;
  const int32_t x = (row % 2 == 0) ? column : kRowPoints - 1 - column;
  return {kMargin + x * kPointStep, kMargin + row * kRowStep + (column % 2)};
}

// The owner lends the feedback layer and makes and keeps no object (committing is not what is
// measured).
using anno_bench::CFeedbackOwner;

inline uint32_t Send(CAnnoTool& tool, uint32_t message, const tagAnnoPoint& point) {
  bool handled = false;
  return tool.HandleMouseEvent({message, 0, AnnoPackMessagePoint(point.x, point.y)}, handled);
}

// Ends the stroke in progress and draws a new one up to point count (the press is the first).
inline void PrepareStroke(CAnnoTool& pen, int32_t count) {
  Send(pen, kAnnoMsgLButtonUp, StrokePoint(0));
  Send(pen, kAnnoMsgLButtonDown, StrokePoint(0));
  for (int32_t index = 1; index < count; ++index) Send(pen, kAnnoMsgMouseMove, StrokePoint(index));
}

// Times the move to point point_number of a pen set up on owner; the stroke is drawn up to the
// point before it, untimed, before every move. Pen offers Points().
template <typename Pen>
void TimeMoveAt(benchmark::State& state, Pen& pen, int32_t point_number) {
  uint32_t results = 0;
  for (auto _ : state) {
    PrepareStroke(pen, point_number - 1);
    const tagAnnoPoint point = StrokePoint(point_number - 1);
    const auto start = std::chrono::steady_clock::now();
    results |= Send(pen, kAnnoMsgMouseMove, point);
    const auto end = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
  }
  if (results != 0) state.SkipWithError("a move failed");
  if (pen.Points().size() != static_cast<size_t>(point_number)) {
    state.SkipWithError("the stroke does not hold the timed point");
  }
  state.SetItemsProcessed(state.iterations());
}

}  // namespace pen_move_bench

// One move at a point of a stroke, timed by hand, a fixed number of runs.
#define PEN_MOVE_BENCH(function, name, kind, point, moves) \
  BENCHMARK_CAPTURE(function, name, kind, point)           \
      ->UseManualTime()                                    \
      ->Iterations(moves)                                  \
      ->Unit(benchmark::kMicrosecond)
