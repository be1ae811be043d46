// Benchmarks of the whiteboard object kinds: point and segment tests on a 10,000-point scribble
// and on a 100-piece curved line (both far from the geometry but inside the box, so that every
// segment or piece is looked at), and 10,000 single appends to a stroke with recording on (each
// append copies the list before and after into its undo record; the bytes counter is the size of
// the floats those records hold).
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "wbsdk/src/data/wb_obj_line.h"
#include "wbsdk/src/data/wb_obj_scribble.h"
#include "wbsdk/src/data/wb_page.h"
#include "wbsdk/src/util/wb_sdk_context.h"

namespace {

using namespace wbsdk::data;

// A document that takes every undo record, counts the floats it holds and drops it.
class CountingDoc : public CWBElement {
 public:
  uint32_t OnEvent(const std::shared_ptr<CWBData_Event>& /*event*/,
                   std::unique_ptr<UserOperation>& operation) override {
    if (!operation) return 0;
    for (const auto* values : {&operation->attribute_before, &operation->attribute_after}) {
      for (const auto& [key, value] : *values) {
        const auto* floats = value ? AttrDataAs<std::vector<float>>(value.get()) : nullptr;
        if (floats != nullptr) record_bytes += floats->value.size() * sizeof(float);
      }
    }
    ++records;
    operation.reset();
    return 0;
  }
  size_t record_bytes = 0;
  size_t records = 0;
};

class Board {
 public:
  Board() {
    page_->StoreAttribute(WBAttr::kElementType, std::make_shared<WBUint32Attr>(1));
    page_->StoreAttribute(WBAttr::kElementID, std::make_shared<WBUint64Attr>(1));
    page_->SetDocument(doc_);
  }

  template <typename Kind>
  std::shared_ptr<Kind> Place() {
    auto obj = std::make_shared<Kind>();
    obj->StoreAttribute(WBAttr::kElementType, std::make_shared<WBUint32Attr>(2));
    obj->StoreAttribute(WBAttr::kElementID, std::make_shared<WBUint64Attr>(next_id_++));
    obj->StoreAttribute(WBAttr::kTransform, std::make_shared<WBFloatVectorAttr>(
                                                std::vector<float>{1, 0, 0, 1, 0, 0}));
    obj->StoreAttribute(WBAttr::kParentID, std::make_shared<WBUint64Attr>(1));
    page_->RegisterObj(obj);
    return obj;
  }
  CountingDoc& Doc() { return *doc_; }

 private:
  std::shared_ptr<CountingDoc> doc_ = std::make_shared<CountingDoc>();
  std::shared_ptr<CWBPage> page_ = std::make_shared<CWBPage>();
  uint64_t next_id_ = 2;
};

// A wave from (0, 0) to (1000, 0) between y = -100 and 100.
std::vector<WBObjPoint> Wave(size_t count) {
  std::vector<WBObjPoint> points(count);
  for (size_t i = 0; i < count; ++i) {
    const float x = 1000.0f * static_cast<float>(i) / static_cast<float>(count - 1);
    points[i] = {x, 100.0f * std::sin(x / 20.0f)};
  }
  return points;
}

void BM_ScribbleHitTests10000Points(benchmark::State& state) {
  wbsdk::WBSdkContext context;
  wbsdk::ScopedWBSdkContext scope(context);
  Board board;
  auto scribble = board.Place<CWBObjScribble>();
  scribble->SetPoints(Wave(10000));
  scribble->SetAttr23(2, 0, 0, 0, 0, 0);
  const bool segment = state.range(0) == 1;
  for (auto _ : state) {
    // Inside the box, away from the wave's crests: a miss after the whole stroke.
    if (segment) benchmark::DoNotOptimize(scribble->HitTestSegment({5, 99}, {6, 99.5f}));
    else benchmark::DoNotOptimize(scribble->HitTestPoint({5, 99}, 1));
  }
  state.SetLabel(segment ? "segment, 10,000 points" : "point, 10,000 points");
}
BENCHMARK(BM_ScribbleHitTests10000Points)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_CurveLineHitTests100Pieces(benchmark::State& state) {
  wbsdk::WBSdkContext context;
  wbsdk::ScopedWBSdkContext scope(context);
  Board board;
  auto line = board.Place<CWBObjLine>();
  line->SetLineType(3);
  std::vector<WBObjPoint> points;
  for (int piece = 0; piece < 100; ++piece) {
    const float x = 10.0f * piece;
    if (piece == 0) points.push_back({x, 0});
    points.push_back({x + 3, 50});
    points.push_back({x + 7, -50});
    points.push_back({x + 10, 0});
  }
  line->SetPoints(points);
  line->SetAttr23(2, 0, 0, 0, 0, 0);
  const bool segment = state.range(0) == 1;
  for (auto _ : state) {
    if (segment) benchmark::DoNotOptimize(line->HitTestSegment({500, 45}, {501, 46}));
    else benchmark::DoNotOptimize(line->HitTestPoint({500, 45}, 1));
  }
  state.SetLabel(segment ? "segment, 100 cubic pieces" : "point, 100 cubic pieces");
}
BENCHMARK(BM_CurveLineHitTests100Pieces)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_ScribbleAppend10000Recorded(benchmark::State& state) {
  wbsdk::WBSdkContext context;
  wbsdk::ScopedWBSdkContext scope(context);
  context.EnterClientMode();
  Board board;
  for (auto _ : state) {
    state.PauseTiming();
    auto scribble = board.Place<CWBObjScribble>();
    board.Doc().record_bytes = 0;
    board.Doc().records = 0;
    state.ResumeTiming();
    for (int i = 0; i < 10000; ++i) {
      scribble->AppendPoint({static_cast<float>(i), static_cast<float>(i % 7)});
    }
    state.counters["record_bytes"] = static_cast<double>(board.Doc().record_bytes);
    state.counters["records"] = static_cast<double>(board.Doc().records);
  }
  state.SetLabel("10,000 appends of one point, recording on");
}
BENCHMARK(BM_ScribbleAppend10000Recorded)->Unit(benchmark::kMillisecond);

}  // namespace
