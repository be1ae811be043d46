// Memory of parsing a received message: for each hostile shape of the largest size a message may
// have (16 MiB) and for page packages as this system writes them, what protobuf's parse alone
// takes (peak and all blocks together, counted through the global allocator) against the
// message's size, what the pre-parse scan estimates, and what the bounded parse takes. The timed
// part is the scan as the parse entry points run it before parsing.
#include <benchmark/benchmark.h>
#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>
#include <malloc.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "bench/wb_page_package_bench.h"
#include "tests/wbsdk/sync/wb_hostile_wire.h"
#include "tests/wbsdk/sync/wb_written_package.h"
#include "wbsdk/src/proto/wb_data_proto.h"
#include "wbsdk/src/sync/wb_proto_factory.h"
#include "wbsdk/src/sync/wb_wire_scan.h"
#include "wbsdk/src/util/wb_sdk_context.h"

namespace {

// Counts the heap while a measurement is on: live bytes (the allocator's usable size of each
// block), their peak, and every block's bytes added up.
std::atomic<bool> g_counting{false};
std::atomic<int64_t> g_live{0};
std::atomic<int64_t> g_peak{0};
std::atomic<int64_t> g_total{0};
std::atomic<int64_t> g_blocks{0};

void CountNew(void* block) {
  if (block == nullptr || !g_counting.load(std::memory_order_relaxed)) return;
  g_blocks.fetch_add(1, std::memory_order_relaxed);
  const auto bytes = static_cast<int64_t>(malloc_usable_size(block));
  g_total.fetch_add(bytes, std::memory_order_relaxed);
  const int64_t live = g_live.fetch_add(bytes, std::memory_order_relaxed) + bytes;
  int64_t peak = g_peak.load(std::memory_order_relaxed);
  while (live > peak && !g_peak.compare_exchange_weak(peak, live)) {
  }
}

void CountDelete(void* block) {
  if (block == nullptr || !g_counting.load(std::memory_order_relaxed)) return;
  g_live.fetch_sub(static_cast<int64_t>(malloc_usable_size(block)), std::memory_order_relaxed);
}

void* Allocate(size_t size) {
  void* block = std::malloc(size == 0 ? 1 : size);
  if (block == nullptr) throw std::bad_alloc();
  CountNew(block);
  return block;
}

void Release(void* block) {
  CountDelete(block);
  std::free(block);
}

}  // namespace

void* operator new(size_t size) { return Allocate(size); }
void* operator new[](size_t size) { return Allocate(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept {
  void* block = std::malloc(size == 0 ? 1 : size);
  CountNew(block);
  return block;
}
void* operator new[](size_t size, const std::nothrow_t& tag) noexcept {
  return operator new(size, tag);
}
void operator delete(void* block) noexcept { Release(block); }
void operator delete[](void* block) noexcept { Release(block); }
void operator delete(void* block, size_t) noexcept { Release(block); }
void operator delete[](void* block, size_t) noexcept { Release(block); }

namespace {

using wbsdk::proto::WBMessage;
using wbsdk::sync::ProtoFactory;

struct HeapUse {
  int64_t peak = 0;
  int64_t total = 0;
  int64_t blocks = 0;
};

// Blocks made before the call and freed during it would count against it; a parse frees only
// what it made.
template <typename Work>
HeapUse MeasureHeap(Work&& work) {
  g_live = 0;
  g_peak = 0;
  g_total = 0;
  g_blocks = 0;
  g_counting = true;
  work();
  g_counting = false;
  return {g_peak.load(), g_total.load(), g_blocks.load()};
}

// protobuf's parse as the client ran it before the bound: a coded stream over the bytes.
bool ParseUnbounded(const std::string& bytes, WBMessage& message) {
  google::protobuf::io::ArrayInputStream input(bytes.data(), static_cast<int>(bytes.size()));
  google::protobuf::io::CodedInputStream coded(&input);
  coded.SetTotalBytesLimit(static_cast<int>(ProtoFactory::kMaxParseBytes));
  return message.MergePartialFromCodedStream(&coded);
}

void MeasureShape(benchmark::State& state, const std::string& bytes) {
  wbsdk::WBSdkContext context;
  wbsdk::ScopedWBSdkContext scope(context);
  const auto size = static_cast<double>(bytes.size());
  double parse_ms = 0;
  const HeapUse before = MeasureHeap([&] {
    const auto start = std::chrono::steady_clock::now();
    WBMessage message;
    benchmark::DoNotOptimize(ParseUnbounded(bytes, message));
    parse_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                   .count();
  });
  bool accepted = false;
  const HeapUse after = MeasureHeap([&] {
    WBMessage message;
    accepted = ProtoFactory::ParseWBMessage(&message, bytes.data(), bytes.size());
  });
  using wbsdk::sync::EstimateParseMemory;
  using wbsdk::sync::WireRoot;
  const auto estimate = EstimateParseMemory(WireRoot::kMessage, bytes.data(), bytes.size());
  // Timed: the check as the parse makes it, which stops once the bound is passed.
  const uint64_t bound = wbsdk::sync::ParseMemoryBound(bytes.size());
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        EstimateParseMemory(WireRoot::kMessage, bytes.data(), bytes.size(), bound));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
  state.counters["message_bytes"] = size;
  state.counters["before_peak_x"] = static_cast<double>(before.peak) / size;
  state.counters["before_total_x"] = static_cast<double>(before.total) / size;
  state.counters["estimate_x"] = static_cast<double>(estimate.parse_bytes) / size;
  state.counters["after_peak_x"] = static_cast<double>(after.peak) / size;
  state.counters["accepted"] = accepted ? 1 : 0;
  // protobuf's parse once, counted allocations included: what the scan's time compares with.
  state.counters["protobuf_parse_ms"] = parse_ms;
}

// Built on the first run of one of them, not at start-up: together they take 176 MB.
const std::vector<wbsdk::test::HostileWire>& FullSizeShapes() {
  static const auto shapes =
      wbsdk::test::HostileWireShapes(wbsdk::proto::WBWireLimits::kMaxMessageBytes);
  return shapes;
}

const std::string& WrittenPackage(int objects, bool scribbles) {
  static std::map<std::pair<int, bool>, std::string> packages;
  std::string& bytes = packages[{objects, scribbles}];
  if (bytes.empty()) bytes = wbsdk::test::WrittenPagePackage(objects, scribbles);
  return bytes;
}

// Parses a package into an arena message, as a downloaded package is, and loads every object
// of it as the archive loader does for objects nothing observes yet.
std::vector<std::shared_ptr<wbsdk::data::CWBObj>> ParseAndLoad(const std::string& bytes) {
  std::vector<std::shared_ptr<wbsdk::data::CWBObj>> loaded;
  wbsdk::proto::WBArenaMessage parsed;
  WBMessage& message = parsed.Message();
  wbsdk::proto::ParseWBMessage(bytes.data(), bytes.size(), message);
  loaded.reserve(static_cast<size_t>(message.page_archive().obj_elements_size()));
  for (const auto& record : message.page_archive().obj_elements()) {
    std::shared_ptr<wbsdk::data::CWBObj> obj;
    wbsdk::proto::WBDataProto::LoadWBObjFromArchive(obj, &record, nullptr,
                                                    wbsdk::proto::WBLoadKind::kFresh);
    loaded.push_back(std::move(obj));
  }
  return loaded;
}

// The heap blocks a package's parse and load take, beside those of protobuf's parse alone into
// an arena message: what loading adds per object is the cost the attribute store is built to
// keep down. Timed: the parse and load.
void MeasureLoadAllocations(benchmark::State& state, const std::string& bytes, int objects) {
  wbsdk::WBSdkContext context;
  context.EnterClientMode();
  wbsdk::ScopedWBSdkContext scope(context);
  const HeapUse parse = MeasureHeap([&] {
    wbsdk::proto::WBArenaMessage parsed;
    benchmark::DoNotOptimize(wbsdk::proto::ParseWBMessage(bytes.data(), bytes.size(),
                                                          parsed.Message()));
  });
  std::vector<std::shared_ptr<wbsdk::data::CWBObj>> kept;
  const HeapUse load = MeasureHeap([&] { kept = ParseAndLoad(bytes); });
  kept.clear();
  for (auto _ : state) {
    auto loaded = ParseAndLoad(bytes);
    benchmark::DoNotOptimize(loaded.data());
    state.PauseTiming();
    loaded.clear();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
  state.counters["parse_allocations"] = static_cast<double>(parse.blocks);
  state.counters["parse_and_load_allocations"] = static_cast<double>(load.blocks);
  state.counters["load_allocations_per_object"] =
      static_cast<double>(load.blocks - parse.blocks) / objects;
}

void RegisterShapes() {
  const auto names = wbsdk::test::HostileWireShapes(64);
  for (size_t i = 0; i < names.size(); ++i) {
    benchmark::RegisterBenchmark(
        (std::string("BM_WBParseMemory/") + names[i].name).c_str(),
        [i](benchmark::State& state) { MeasureShape(state, FullSizeShapes()[i].bytes); })
        ->Unit(benchmark::kMillisecond);
  }
  // Packages of 3,000 objects and of 10,000 (near the largest a message may be), with a third
  // of them scribbles, and 100,000 shapes and text boxes: their parse's memory, and the heap
  // blocks their parse and load take.
  const std::pair<int, bool> packages[] = {{3000, true}, {10000, true}, {100000, false}};
  using Measure = void (*)(benchmark::State&, int, bool);
  const std::pair<const char*, Measure> measures[] = {
      {"BM_WBParseMemory/written_package_",
       [](benchmark::State& state, int objects, bool scribbles) {
         MeasureShape(state, WrittenPackage(objects, scribbles));
       }},
      {"BM_WBPackageLoadAllocations/written_package_",
       [](benchmark::State& state, int objects, bool scribbles) {
         MeasureLoadAllocations(state, WrittenPackage(objects, scribbles), objects);
       }},
  };
  // The package the parse and load benchmark times.
  benchmark::RegisterBenchmark("BM_WBPackageLoadAllocations/benchmark_package_3000",
                               [](benchmark::State& state) {
                                 static const std::string bytes = wbsdk::bench::Package().Write();
                                 MeasureLoadAllocations(state, bytes, wbsdk::bench::kObjects);
                               })
      ->Unit(benchmark::kMillisecond);
  for (const auto& [prefix, measure] : measures) {
    for (const auto& [objects, scribbles] : packages) {
      benchmark::RegisterBenchmark(
          (prefix + std::to_string(objects) + (scribbles ? "_scribbles" : "_shapes")).c_str(),
          [measure, objects, scribbles](benchmark::State& state) {
            measure(state, objects, scribbles);
          })
          ->Unit(benchmark::kMillisecond);
    }
  }
}

const bool registered = (RegisterShapes(), true);

}  // namespace
