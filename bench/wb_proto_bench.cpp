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

#include "wbsdk/src/data/wb_obj.h"
#include "wbsdk/src/data/wb_page.h"
#include "wbsdk/src/proto/wb_data_proto.h"
#include "wbsdk/src/sync/wb_wire_scan.h"
#include "wbsdk/src/util/wb_sdk_context.h"

namespace {

using namespace wbsdk::data;  // NOLINT: the model's holder names
using Proto = wbsdk::proto::WBDataProto;
using wbsdk::proto::WBMessage;

constexpr int kObjects = 3000;
constexpr int kPoints = 500;

class BenchObj : public CWBObj {};

std::vector<std::shared_ptr<CWBObj>> MakePage() {
  std::vector<std::shared_ptr<CWBObj>> objs;
  for (int i = 0; i < kObjects; ++i) {
    auto obj = std::make_shared<BenchObj>();
    const uint32_t kind = i % 3 == 0 ? 6 : (i % 3 == 1 ? 1 : 3);
    obj->StoreAttribute(WBAttr::kElementType, std::make_shared<WBUint32Attr>(2));
    obj->StoreAttribute(WBAttr::kElementID, std::make_shared<WBUint64Attr>(0x10000 + i));
    obj->StoreAttribute(WBAttr::kParentID, std::make_shared<WBUint64Attr>(0x9000));
    obj->StoreAttribute(WBAttr::kFlags, std::make_shared<WBUint32Attr>(0));
    obj->StoreAttribute(WBAttr::kObjType, std::make_shared<WBUint32Attr>(kind));
    obj->StoreAttribute(WBAttr::kTransform, std::make_shared<WBFloatVectorAttr>(
                                                std::vector<float>{1, 0, 0, 1, 10.f * i, 5.f * i}));
    obj->StoreAttribute(WBAttr::kTransformParams, std::make_shared<WBFloatVectorAttr>(
                                                      std::vector<float>{0, 1, 1, 10.f * i, 5.f * i}));
    obj->StoreAttribute(23, std::make_shared<WBUint64VectorAttr>(std::vector<uint64_t>{3, 0xff0000ff, 0, 1, 1, 0}));
    obj->StoreAttribute(WBAttr::kFillColor, std::make_shared<WBUint64Attr>(0x00ff00ff));
    obj->StoreAttribute(WBAttr::kSize, std::make_shared<WBFloatPairAttr>(std::pair{120.f, 80.f}));
    if (kind == 6) {
      std::vector<float> points(2 * kPoints);
      for (int p = 0; p < kPoints; ++p) {
        points[2 * p] = static_cast<float>(p) * 1.5f;
        points[2 * p + 1] = static_cast<float>((p * 37) % 101);
      }
      obj->StoreAttribute(35, std::make_shared<WBFloatVectorAttr>(std::move(points)));
      obj->StoreAttribute(34, std::make_shared<WBUint32Attr>(2));
      obj->StoreAttribute(36, std::make_shared<WBFloatAttr>(3.f));
    } else if (kind == 1) {
      obj->StoreAttribute(27, std::make_shared<WBUint32Attr>(4));
      obj->StoreAttribute(38, std::make_shared<WBStringAttr>("shape label"));
    } else {
      obj->StoreAttribute(38, std::make_shared<WBStringAttr>("A text box with a line of text\nand another"));
      obj->StoreAttribute(39, std::make_shared<WBUint32PairAttr>(std::pair<uint32_t, uint32_t>{1, 2}));
      obj->StoreAttribute(42, std::make_shared<WBFloatAttr>(14.f));
    }
    objs.push_back(std::move(obj));
  }
  return objs;
}

std::shared_ptr<CWBPage> MakePageElement(const std::vector<std::shared_ptr<CWBObj>>& objs) {
  auto page = std::dynamic_pointer_cast<CWBPage>(CWBPage::CreatePage());
  page->StoreAttribute(WBAttr::kElementType, std::make_shared<WBUint32Attr>(1));
  page->StoreAttribute(WBAttr::kElementID, std::make_shared<WBUint64Attr>(0x9000));
  std::list<uint64_t> children;
  for (const auto& obj : objs) children.push_back(obj->GetID());
  page->StoreAttribute(WBAttr::kElementChildren, std::make_shared<WBListUint64Attr>(children));
  return page;
}

struct Package {
  std::vector<std::shared_ptr<CWBObj>> objs = MakePage();
  std::shared_ptr<CWBPage> page = MakePageElement(objs);
  std::vector<const CWBElement*> elements;

  Package() {
    for (const auto& obj : objs) elements.push_back(obj.get());
  }
  std::string Write() const {
    return Proto::WritePagePackage(nullptr, "doc-1", page.get(), elements);
  }
};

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
      loaded.reserve(kObjects);
      for (const auto& record : message.page_archive().obj_elements()) {
        std::shared_ptr<CWBObj> obj;
        Proto::LoadWBObjFromArchive(obj, &record, nullptr, wbsdk::proto::WBLoadKind::kFresh);
        loaded.push_back(std::move(obj));
      }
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
  const auto& records = parsed.Message().page_archive().obj_elements();
  for (auto _ : state) {
    std::vector<std::shared_ptr<CWBObj>> loaded;
    loaded.reserve(kObjects);
    for (const auto& record : records) {
      std::shared_ptr<CWBObj> obj;
      Proto::LoadWBObjFromArchive(obj, &record, nullptr, wbsdk::proto::WBLoadKind::kFresh);
      loaded.push_back(std::move(obj));
    }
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
