// Benchmarks of the whiteboard element's attribute path on the local transform (key 21, six
// floats): the typed update with recording off and on (on: client mode, the object on a page,
// two clones per change), and the getter.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "wbsdk/src/data/wb_element.h"
#include "wbsdk/src/util/wb_sdk_context.h"

namespace {

using wbsdk::data::CWBData_Event;
using wbsdk::data::CWBElement;
using wbsdk::data::UserOperation;

constexpr int32_t kTransformKey = 21;

// An element whose listener takes the record and drops it, as an undo stack that is full would.
class SinkElement : public CWBElement {
 public:
  uint32_t OnEvent(const std::shared_ptr<CWBData_Event>& event,
                   std::unique_ptr<UserOperation>& operation) override {
    benchmark::DoNotOptimize(event.get());
    operation.reset();
    return 0;
  }
};

void BM_WBElementUpdateTransform(benchmark::State& state) {
  const bool record = state.range(0) != 0;
  wbsdk::WBSdkContext context;
  if (record) context.EnterClientMode();
  wbsdk::ScopedWBSdkContext scope(context);
  auto page = std::make_shared<SinkElement>();
  page->SetElementID(0x5000);
  auto object = std::make_shared<SinkElement>();
  object->SetElementID(0x7000);
  object->SetPageElement(page);
  std::vector<float> matrix = {1, 0, 0, 1, 0, 0};
  for (auto _ : state) {
    matrix[4] += 1;
    benchmark::DoNotOptimize(object->UpdateFloatVectorAttr(kTransformKey, matrix, record));
  }
  state.SetLabel(record ? "recording on" : "recording off");
}
BENCHMARK(BM_WBElementUpdateTransform)->Arg(0)->Arg(1);

// A getter of the key's value type, as the object base reads its transform.
class TransformReader : public SinkElement {
 public:
  uint32_t Read(std::vector<float>& out) const { return GetTypedAttr(kTransformKey, out); }
};

void BM_WBElementGetTransform(benchmark::State& state) {
  wbsdk::WBSdkContext context;
  if (state.range(0) != 0) context.EnterClientMode();
  wbsdk::ScopedWBSdkContext scope(context);
  auto object = std::make_shared<TransformReader>();
  object->UpdateFloatVectorAttr(kTransformKey, {1, 0, 0, 1, 3, 4}, false);
  std::vector<float> out;
  for (auto _ : state) {
    benchmark::DoNotOptimize(object->Read(out));
    benchmark::DoNotOptimize(out.data());
  }
  state.SetLabel(state.range(0) != 0 ? "recording on" : "recording off");
}
BENCHMARK(BM_WBElementGetTransform)->Arg(0)->Arg(1);

}  // namespace
