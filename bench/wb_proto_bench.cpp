// Benchmarks of a page package (one page archive of 3,000 objects, a third of them scribbles of
// 500 points, the rest shapes and text boxes with their attributes): writing the objects into the
// message and serialising it, and parsing it and loading every object; beside each, protobuf
// alone on the same message (serialise, parse), so that the conversion's share can be read off.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "wbsdk/src/data/wb_obj.h"
#include "wbsdk/src/proto/wb_data_proto.h"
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

void Fill(const std::vector<std::shared_ptr<CWBObj>>& objs, WBMessage& message) {
  auto* archive = message.mutable_page_archive();
  archive->set_doc_id("doc-1");
  archive->mutable_page_element()->set_id(0x9000);
  for (const auto& obj : objs) Proto::ToProto(obj.get(), archive->add_obj_elements(), nullptr);
}

void Report(benchmark::State& state, size_t bytes) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kObjects);
  state.counters["package_bytes"] = static_cast<double>(bytes);
}

void BM_WBPagePackageToProtoAndSerialise(benchmark::State& state) {
  const auto objs = MakePage();
  size_t bytes = 0;
  for (auto _ : state) {
    WBMessage message;
    Fill(objs, message);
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
  Fill(MakePage(), message);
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

void BM_WBPagePackageParseAndLoad(benchmark::State& state) {
  wbsdk::WBSdkContext context;
  context.EnterClientMode();
  wbsdk::ScopedWBSdkContext scope(context);
  WBMessage source;
  Fill(MakePage(), source);
  const std::string bytes = source.SerializeAsString();
  for (auto _ : state) {
    WBMessage message;
    wbsdk::proto::ParseWBMessage(bytes.data(), bytes.size(), message);
    std::vector<std::shared_ptr<CWBObj>> loaded;
    loaded.reserve(kObjects);
    for (const auto& record : message.page_archive().obj_elements()) {
      std::shared_ptr<CWBObj> obj;
      Proto::LoadWBObjFromArchive(obj, &record);
      loaded.push_back(std::move(obj));
    }
    benchmark::DoNotOptimize(loaded.data());
  }
  Report(state, bytes.size());
}
BENCHMARK(BM_WBPagePackageParseAndLoad)->Unit(benchmark::kMillisecond);

void BM_WBPagePackageParseOnly(benchmark::State& state) {
  WBMessage source;
  Fill(MakePage(), source);
  const std::string bytes = source.SerializeAsString();
  for (auto _ : state) {
    WBMessage message;
    message.ParseFromString(bytes);
    benchmark::DoNotOptimize(&message);
  }
  Report(state, bytes.size());
}
BENCHMARK(BM_WBPagePackageParseOnly)->Unit(benchmark::kMillisecond);

}  // namespace
