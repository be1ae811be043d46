// The handle hit test, run on every pointer move over a selection: a 100 x 60 shape, the shape
// turned by 30 degrees, a collection of 100 (goals: 1 µs for one object, 50 µs for the 100).
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "wbsdk/src/data/wb_obj_shape.h"
#include "wbsdk/src/data/wb_page.h"
#include "wbsdk/src/util/wb_sdk_context.h"
#include "whiteboard/objs/dc_obj.h"
#include "whiteboard/objs/dc_objs.h"

namespace {

using namespace wbsdk::data;  // NOLINT: the model's holder names

// A page holding shapes of 100 x 60 under the given world transforms.
class Board {
 public:
  Board() {
    page_->StoreAttribute(WBAttr::kElementType, std::make_shared<WBUint32Attr>(1));
    page_->StoreAttribute(WBAttr::kElementID, std::make_shared<WBUint64Attr>(1));
  }

  std::shared_ptr<CDCObj> Shape(const WBMatrix& world) {
    auto obj = std::make_shared<CWBObjShape>();
    obj->StoreAttribute(WBAttr::kElementType, std::make_shared<WBUint32Attr>(2));
    obj->StoreAttribute(WBAttr::kElementID, std::make_shared<WBUint64Attr>(next_id_++));
    obj->StoreAttribute(WBAttr::kParentID, std::make_shared<WBUint64Attr>(1));
    obj->UpdateFloatPairAttr(WBAttr::kSize, {100, 60}, false);
    obj->SetTransformEx(world, false);
    obj->SetShapeType(1);
    page_->RegisterObj(obj);
    objs_.push_back(obj);
    return MakeBuiltInDCObj(obj, 1);
  }

 private:
  std::shared_ptr<CWBPage> page_ = std::make_shared<CWBPage>();
  std::vector<std::shared_ptr<IWBObj>> objs_;
  uint64_t next_id_ = 2;
};

// Body, top-left resize handle, top connection point, outside: one of each per iteration.
const tagAnnoPoint kProbes[] = {{100, 100}, {47, 67}, {100, 47}, {165, 100}};

void HitTestProbes(benchmark::State& state, const CDCObj& obj) {
  tagAnnoPoint anchor{0, 0};
  for (auto _ : state) {
    for (const tagAnnoPoint& pt : kProbes) {
      benchmark::DoNotOptimize(obj.HitTestHandle(pt, &anchor, true));
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(std::size(kProbes)));
}

void BM_HitTestHandle_Shape(benchmark::State& state) {
  Board board;
  HitTestProbes(state, *board.Shape({1, 0, 0, 1, 100, 100}));
}
BENCHMARK(BM_HitTestHandle_Shape);

void BM_HitTestHandle_ShapeTurned30(benchmark::State& state) {
  Board board;
  const float c = std::cos(0.5235988f);
  const float s = std::sin(0.5235988f);
  HitTestProbes(state, *board.Shape({c, s, -s, c, 100, 100}));
}
BENCHMARK(BM_HitTestHandle_ShapeTurned30);

void BM_HitTestHandle_Collection100(benchmark::State& state) {
  Board board;
  auto objs = std::make_shared<CDCObjs>();
  for (int i = 0; i < 100; ++i) {
    objs->Add(board.Shape({1, 0, 0, 1, 100.0f + 120.0f * (i % 10), 100.0f + 80.0f * (i / 10)}));
  }
  HitTestProbes(state, *objs);
}
BENCHMARK(BM_HitTestHandle_Collection100);

}  // namespace
