// The cost of one classic pen move through the tool's mouse messages (the point appended, the
// builder's newest piece drawn on the 1920 x 1080 feedback layer, the layer marked dirty, the draw
// session ended) at the 10th and at the 7000th point of a stroke.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "anno/tools/anno_tool_pen.h"
#include "bench/pen_move_bench.h"
#include "engine/anno_app_settings.h"

namespace {

using pen_move_bench::CFeedbackOwner;
using pen_move_bench::kMovesAtLongStroke;
using pen_move_bench::kMovesAtShortStroke;
using pen_move_bench::TimeMoveAt;

// Tool types as the tool set gives them: the plain pen (inside the multi-pointer tool), the
// highlighter and the smooth pen.
constexpr uint32_t kPenToolType = 29;
constexpr uint32_t kHighlighterToolType = 2;
constexpr uint32_t kSmoothPenToolType = 1;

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
  TimeMoveAt(state, *pen, point_number);
}

PEN_MOVE_BENCH(BM_PenMove, pen_point_10, PenKind::kPen, 10, kMovesAtShortStroke);
PEN_MOVE_BENCH(BM_PenMove, pen_point_7000, PenKind::kPen, 7000, kMovesAtLongStroke);
PEN_MOVE_BENCH(BM_PenMove, highlighter_point_10, PenKind::kHighlighter, 10, kMovesAtShortStroke);
PEN_MOVE_BENCH(BM_PenMove, highlighter_point_7000, PenKind::kHighlighter, 7000,
               kMovesAtLongStroke);
PEN_MOVE_BENCH(BM_PenMove, smooth_pen_point_10, PenKind::kSmoothPen, 10, kMovesAtShortStroke);
PEN_MOVE_BENCH(BM_PenMove, smooth_pen_point_7000, PenKind::kSmoothPen, 7000, kMovesAtLongStroke);

}  // namespace
