// Benchmarks of the whiteboard element's attribute path on the local transform (key 21, six
// floats): the typed update with recording off and on (on: client mode, the object on a page,
// two clones per change), and the getter.
#include <benchmark/benchmark.h>

#include <cstdarg>
#include <memory>
#include <string>
#include <vector>

#include "wbsdk/src/data/wb_element.h"
#include "wbsdk/src/util/wb_sdk_context.h"
#include "wbsdk/src/util/wb_sdk_logger.h"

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

namespace {

// Filling a children list one AddChild at a time, with recording off and a logger that keeps
// errors only (the list text is then never built). The duplicate check walks the list, so the
// whole fill is quadratic in its length.
class ErrorsOnlyLogger : public wbsdk::util::IWBSdkLogger {
 public:
  void LogV(int, const char*, std::va_list) override {}
  bool IsLevelOn(int level) const override { return level != 0; }
};

void BM_WBElementAddChildren(benchmark::State& state) {
  const auto count = static_cast<uint64_t>(state.range(0));
  ErrorsOnlyLogger logger;
  wbsdk::WBSdkContext context;
  context.SetLogger(&logger);
  wbsdk::ScopedWBSdkContext scope(context);
  for (auto _ : state) {
    auto page = std::make_shared<SinkElement>();
    page->SetElementID(0x5000);
    for (uint64_t id = 1; id <= count; ++id) page->AddChild(id, false);
    benchmark::DoNotOptimize(page->GetChildCount());
  }
  state.SetLabel(std::to_string(count) + " ids");
}
BENCHMARK(BM_WBElementAddChildren)->Arg(1000)->Arg(10000)->Arg(100000)->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
