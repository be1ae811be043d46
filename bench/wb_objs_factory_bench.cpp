// The drawable factory's hit: the live drawable of an element asked for again (goal: 50 ns), with
// the registry holding that one drawable and with it holding 10,000 live ones.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "wbsdk/src/data/wb_obj_shape.h"
#include "whiteboard/app/dc_app_request_ids.h"
#include "whiteboard/objs/dc_obj.h"

namespace {

using namespace wbsdk::data;

std::shared_ptr<IWBObj> MakeShape(uint64_t id) {
  auto shape = std::make_shared<CWBObjShape>();
  shape->SetObjType(kWBObjShape);
  shape->StoreAttribute(WBAttr::kElementID, std::make_shared<WBUint64Attr>(id));
  return shape;
}

void BM_FactoryHit(benchmark::State& state) {
  CWbAppContext context;
  ScopedWbAppContext current(context);
  const auto others = static_cast<uint64_t>(state.range(0));
  std::vector<std::shared_ptr<CDCObj>> held;
  held.reserve(others);
  for (uint64_t id = 1; id <= others; ++id) held.push_back(CreateDCObjFromElement(MakeShape(id)));
  const auto obj = MakeShape(others + 1);
  const auto live = CreateDCObjFromElement(obj);
  for (auto _ : state) {
    auto found = CreateDCObjFromElement(obj);
    benchmark::DoNotOptimize(found);
  }
}
BENCHMARK(BM_FactoryHit)->Arg(0)->Arg(10000);

}  // namespace
