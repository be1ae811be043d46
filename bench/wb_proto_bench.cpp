// Benchmarks of a page package (one page archive of 3,000 objects, a third of them scribbles of
// 500 points, the rest shapes and text boxes with their attributes): writing it straight from the
// elements, and parsing it (the memory scan included) and loading every object as the archive
// loader does; each beside protobuf's own serialise or parse of the same bytes, timed in the same
// run, with the ratio of the two times. The older writer (ToProto into messages, then
// protobuf's serialise) is kept for comparison, and the scan is also timed alone.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "bench/wb_page_package_bench.h"
#include "wbsdk/src/proto/wb_data_proto.h"
#include "wbsdk/src/sync/wb_wire_scan.h"
#include "wbsdk/src/util/wb_sdk_context.h"

namespace {

using namespace wbsdk::data;  // NOLINT: the model's holder names
using Proto = wbsdk::proto::WBDataProto;
using wbsdk::proto::WBMessage;

using wbsdk::bench::kObjects;
using wbsdk::bench::Package;

void Fill(const Package& package, WBMessage& message) {
  auto* archive = message.mutable_page_archive();
  archive->set_doc_id("doc-1");
  Proto::ToProto(package.page.get(), archive->mutable_page_element(), nullptr);
  for (const auto& obj : package.objs) {
    Proto::ToProto(obj.get(), archive->add_obj_elements(), nullptr);
  }
}

void Report(benchmark::State& state, size_t bytes) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kObjects);
  state.counters["package_bytes"] = static_cast<double>(bytes);
}

// The best of a few runs of protobuf's own work, timed here, in the same run as the benchmark.
template <typename Run>
double BestSeconds(Run&& run) {
  double best = 1e9;
  for (int i = 0; i < 15; ++i) {
    const auto start = std::chrono::steady_clock::now();
    run();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    best = std::min(best, took.count());
  }
  return best;
}

// protobuf's figure on the same bytes, and the benchmark's time per package over protobuf's.
void ReportAgainstProtobuf(benchmark::State& state, size_t bytes, double protobuf_seconds) {
  Report(state, bytes);
  state.counters["protobuf_bytes_per_second"] = static_cast<double>(bytes) / protobuf_seconds;
  state.counters["time_over_protobuf"] =
      benchmark::Counter(protobuf_seconds, benchmark::Counter::kIsIterationInvariantRate |
                                                     benchmark::Counter::kInvert);
}

void BM_WBPagePackageWrite(benchmark::State& state) {
  const Package package;
  WBMessage message;
  Fill(package, message);
  const double protobuf = BestSeconds([&] {
    std::string out;
    message.SerializeToString(&out);
    benchmark::DoNotOptimize(out.data());
  });
  size_t bytes = 0;
  for (auto _ : state) {
    const std::string out = package.Write();
    bytes = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  ReportAgainstProtobuf(state, bytes, protobuf);
}
BENCHMARK(BM_WBPagePackageWrite)->Unit(benchmark::kMillisecond);

void BM_WBPagePackageToProtoAndSerialise(benchmark::State& state) {
  const Package package;
  size_t bytes = 0;
  for (auto _ : state) {
    WBMessage message;
    Fill(package, message);
    std::string out;
    message.SerializeToString(&out);
    bytes = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  Report(state, bytes);
}
BENCHMARK(BM_WBPagePackageToProtoAndSerialise)->Unit(benchmark::kMillisecond);

void BM_WBPagePackageSerialiseOnly(benchmark::State& state) {
  WBMessage message;
  Fill(Package(), message);
  size_t bytes = 0;
  for (auto _ : state) {
    std::string out;
    message.SerializeToString(&out);
    bytes = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  Report(state, bytes);
}
BENCHMARK(BM_WBPagePackageSerialiseOnly)->Unit(benchmark::kMillisecond);

// Every object of a parsed package, loaded as the archive loader does for objects nothing
// observes yet.
std::vector<std::shared_ptr<CWBObj>> LoadObjects(const WBMessage& message) {
  std::vector<std::shared_ptr<CWBObj>> loaded;
  loaded.reserve(kObjects);
  for (const auto& record : message.page_archive().obj_elements()) {
    std::shared_ptr<CWBObj> obj;
    Proto::LoadWBObjFromArchive(obj, &record, nullptr, wbsdk::proto::WBLoadKind::kFresh);
    loaded.push_back(std::move(obj));
  }
  return loaded;
}

// The loaded objects are given back outside the timed part: that is the page's removal, not its
// loading.
void BM_WBPagePackageParseAndLoad(benchmark::State& state) {
  wbsdk::WBSdkContext context;
  context.EnterClientMode();
  wbsdk::ScopedWBSdkContext scope(context);
  const std::string bytes = Package().Write();
  const double protobuf = BestSeconds([&] {
    WBMessage message;
    message.ParseFromString(bytes);
    benchmark::DoNotOptimize(&message);
  });
  for (auto _ : state) {
    std::vector<std::shared_ptr<CWBObj>> loaded;
    {
      wbsdk::proto::WBArenaMessage parsed;
      WBMessage& message = parsed.Message();
      wbsdk::proto::ParseWBMessage(bytes.data(), bytes.size(), message);
      loaded = LoadObjects(message);
      benchmark::DoNotOptimize(loaded.data());
    }
    state.PauseTiming();
    loaded.clear();
    state.ResumeTiming();
  }
  ReportAgainstProtobuf(state, bytes.size(), protobuf);
}
BENCHMARK(BM_WBPagePackageParseAndLoad)->Unit(benchmark::kMillisecond);

// The parse of the parse and load above alone: the memory scan and protobuf's parse into an
// arena message.
void BM_WBPagePackageArenaParseOnly(benchmark::State& state) {
  const std::string bytes = Package().Write();
  for (auto _ : state) {
    wbsdk::proto::WBArenaMessage parsed;
    benchmark::DoNotOptimize(wbsdk::proto::ParseWBMessage(bytes.data(), bytes.size(),
                                                          parsed.Message()));
  }
  Report(state, bytes.size());
}
BENCHMARK(BM_WBPagePackageArenaParseOnly)->Unit(benchmark::kMillisecond);

// The loading of the parse and load above alone, from a message parsed once: what the model's
// side of it costs beside protobuf's.
void BM_WBPagePackageLoadOnly(benchmark::State& state) {
  wbsdk::WBSdkContext context;
  context.EnterClientMode();
  wbsdk::ScopedWBSdkContext scope(context);
  const std::string bytes = Package().Write();
  wbsdk::proto::WBArenaMessage parsed;
  wbsdk::proto::ParseWBMessage(bytes.data(), bytes.size(), parsed.Message());
  for (auto _ : state) {
    std::vector<std::shared_ptr<CWBObj>> loaded = LoadObjects(parsed.Message());
    benchmark::DoNotOptimize(loaded.data());
    state.PauseTiming();
    loaded.clear();
    state.ResumeTiming();
  }
  Report(state, bytes.size());
}
BENCHMARK(BM_WBPagePackageLoadOnly)->Unit(benchmark::kMillisecond);

// The memory scan every received message passes before it is parsed: part of the parse and
// load above, timed alone on the same bytes.
void BM_WBPagePackageScanOnly(benchmark::State& state) {
  const std::string bytes = Package().Write();
  for (auto _ : state) {
    const auto estimate = wbsdk::sync::EstimateParseMemory(wbsdk::sync::WireRoot::kMessage,
                                                           bytes.data(), bytes.size());
    benchmark::DoNotOptimize(estimate);
  }
  Report(state, bytes.size());
}
BENCHMARK(BM_WBPagePackageScanOnly)->Unit(benchmark::kMillisecond);

void BM_WBPagePackageParseOnly(benchmark::State& state) {
  const std::string bytes = Package().Write();
  for (auto _ : state) {
    WBMessage message;
    message.ParseFromString(bytes);
    benchmark::DoNotOptimize(&message);
  }
  Report(state, bytes.size());
}
BENCHMARK(BM_WBPagePackageParseOnly)->Unit(benchmark::kMillisecond);

}  // namespace
