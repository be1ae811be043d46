// The cost of one pen move through the tool's mouse messages (the point appended, the builder's
// newest piece drawn on the 1920 x 1080 feedback layer, the layer marked dirty, the draw session
// ended) at the 10th and at the 7000th point of a stroke. Only the newest piece is drawn, so the
// two must cost the same: a move that grows with the stroke makes long strokes lag.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <memory>

#include "anno/tools/anno_tool_message.h"
#include "anno/tools/anno_tool_pen.h"
#include "bench/anno_feedback_owner_bench.h"
#include "engine/anno_app_settings.h"

namespace {

// The stroke runs back and forth in rows, a point every kPointStep pixels: a hand moving at a
// normal speed gives points a few pixels apart.
constexpr int32_t kPointStep = 4;
constexpr int32_t kRowPoints = 450;
constexpr int32_t kRowStep = 9;
constexpr int32_t kMargin = 20;

// Tool types as the tool set gives them: the plain pen (inside the multi-pointer tool), the
// highlighter and the smooth pen.
constexpr uint32_t kPenToolType = 29;
constexpr uint32_t kHighlighterToolType = 2;
constexpr uint32_t kSmoothPenToolType = 1;

// Every timed move needs its stroke drawn again up to the point before it (untimed); a 7000-point
// stroke takes tens of milliseconds to draw, so the runs are counted rather than timed.
constexpr int kMovesAtShortStroke = 5000;
constexpr int kMovesAtLongStroke = 100;

tagAnnoPoint StrokePoint(int32_t index) {
  const int32_t row = index / kRowPoints;
  const int32_t column = index % kRowPoints;
  const int32_t x = (row % 2 == 0) ? column : kRowPoints - 1 - column;
  return {kMargin + x * kPointStep, kMargin + row * kRowStep + (column % 2)};
}

using anno_bench::CFeedbackOwner;

uint32_t Send(CAnnoTool& tool, uint32_t message, const tagAnnoPoint& point) {
  bool handled = false;
  return tool.HandleMouseEvent({message, 0, AnnoPackMessagePoint(point.x, point.y)}, handled);
}

// Ends the stroke in progress and draws a new one up to point count (the press is the first).
void PrepareStroke(CAnnoTool& pen, int32_t count) {
  Send(pen, kAnnoMsgLButtonUp, StrokePoint(0));
  Send(pen, kAnnoMsgLButtonDown, StrokePoint(0));
  for (int32_t index = 1; index < count; ++index) Send(pen, kAnnoMsgMouseMove, StrokePoint(index));
}

enum class PenKind { kPen, kHighlighter, kSmoothPen };

std::unique_ptr<CAnnoToolScribble> MakePen(PenKind kind, const CAnnoAppSettings& settings) {
  switch (kind) {
    case PenKind::kHighlighter:
      return std::make_unique<CAnnoToolScribble>(kHighlighterToolType, &settings);
    case PenKind::kSmoothPen:
      return std::make_unique<CAnnoToolSmoothPen>(kSmoothPenToolType, &settings);
    case PenKind::kPen:
      break;
  }
  return std::make_unique<CAnnoToolScribble>(kPenToolType, &settings);
}

// Times the move to point point_number; the stroke is drawn up to the point before it, untimed,
// before every move.
void BM_PenMove(benchmark::State& state, PenKind kind, int32_t point_number) {
  CAnnoAppSettings settings;
  settings.mode = 0;
  settings.sharer = 0;  // the feedback stays on the layer, as an attendee's does
  CFeedbackOwner owner;
  if (!owner.Ready()) return state.SkipWithError("no feedback layer");
  std::unique_ptr<CAnnoToolScribble> pen = MakePen(kind, settings);
  pen->InitFormat();
  pen->InitFlags();
  pen->SetOwner(&owner);

  uint32_t results = 0;
  for (auto _ : state) {
    PrepareStroke(*pen, point_number - 1);
    const tagAnnoPoint point = StrokePoint(point_number - 1);
    const auto start = std::chrono::steady_clock::now();
    results |= Send(*pen, kAnnoMsgMouseMove, point);
    const auto end = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
  }
  if (results != 0) state.SkipWithError("a move failed");
  if (pen->Points().size() != static_cast<size_t>(point_number)) {
    state.SkipWithError("the stroke does not hold the timed point");
  }
  state.SetItemsProcessed(state.iterations());
}

#define ANNO_PEN_MOVE_BENCH(name, kind, point, moves) \
  BENCHMARK_CAPTURE(BM_PenMove, name, kind, point)    \
      ->UseManualTime()                               \
      ->Iterations(moves)                             \
      ->Unit(benchmark::kMicrosecond)

ANNO_PEN_MOVE_BENCH(pen_point_10, PenKind::kPen, 10, kMovesAtShortStroke);
ANNO_PEN_MOVE_BENCH(pen_point_7000, PenKind::kPen, 7000, kMovesAtLongStroke);
ANNO_PEN_MOVE_BENCH(highlighter_point_10, PenKind::kHighlighter, 10, kMovesAtShortStroke);
ANNO_PEN_MOVE_BENCH(highlighter_point_7000, PenKind::kHighlighter, 7000, kMovesAtLongStroke);
ANNO_PEN_MOVE_BENCH(smooth_pen_point_10, PenKind::kSmoothPen, 10, kMovesAtShortStroke);
ANNO_PEN_MOVE_BENCH(smooth_pen_point_7000, PenKind::kSmoothPen, 7000, kMovesAtLongStroke);

}  // namespace
