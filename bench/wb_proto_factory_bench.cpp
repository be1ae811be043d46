// Benchmark of folding buffered data events: 100 attribute updates (a six-float transform each)
// folded one by one into the first, as the sync client's outgoing buffer does while an object is
// dragged; the envelopes are built outside the timed part.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "wbsdk/src/sync/wb_proto_factory.h"
#include "wbsdk/src/util/wb_sdk_context.h"

namespace {

using wbsdk::proto::WBMessage;
using wbsdk::sync::ProtoFactory;

constexpr int kUpdates = 100;
constexpr uint32_t kUpdateAttribute = 4;
constexpr uint32_t kTransformKey = 21;

std::unique_ptr<WBMessage> TransformUpdate(uint64_t object_id, float x) {
  auto message = ProtoFactory::CreateWBMessage(3);
  ProtoFactory::PrepareDataEvent(message->mutable_data_event(), "doc", 0x7000, kUpdateAttribute);
  ::WBDataElement* element = message->mutable_data_event()->add_elements();
  element->set_id(object_id);
  ::WBAttribute* attribute = element->add_attributes();
  attribute->set_attr_id(kTransformKey);
  for (float value : {1.0f, 0.0f, 0.0f, 1.0f, x, 2.0f * x}) {
    attribute->mutable_val_float_array()->add_val(value);
  }
  return message;
}

void BM_WBMergeDataEvent100Updates(benchmark::State& state) {
  wbsdk::WBSdkContext context;
  wbsdk::ScopedWBSdkContext scope(context);
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<std::unique_ptr<WBMessage>> updates;
    updates.reserve(kUpdates);
    for (int i = 0; i < kUpdates; ++i) updates.push_back(TransformUpdate(0x10000, float(i)));
    state.ResumeTiming();
    for (int i = 1; i < kUpdates; ++i) {
      benchmark::DoNotOptimize(ProtoFactory::MergeDataEvent(updates[0], updates[i]));
    }
    benchmark::DoNotOptimize(updates[0]->data_event().elements_size());
  }
  state.SetItemsProcessed(state.iterations() * (kUpdates - 1));
}
BENCHMARK(BM_WBMergeDataEvent100Updates);

}  // namespace
