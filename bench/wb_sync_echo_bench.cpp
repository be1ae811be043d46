// Benchmark of the echo path of one local change: an attribute update of an object in an SDK
// client's document becomes a buffered data event, the flush serialises it to a loopback
// transport, and the bytes come back as the service's echo, which the sync client parses and
// recognises as its own. One event per iteration.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "wbsdk/src/data/wb_doc.h"
#include "wbsdk/src/data/wb_page.h"
#include "wbsdk/src/wb_sdk_client.h"

namespace {

using namespace wbsdk;

// Keeps what is sent; the service's echo is delivered after the flush, as a network would.
class LoopbackTransport : public IWBCommWrapper {
 public:
  uint32_t SendWBMessage(const void* data, uint32_t size, bool) override {
    sent.emplace_back(static_cast<const char*>(data), size);
    return 0;
  }
  std::vector<std::string> sent;
};

void BM_WBSyncEchoOfOneUpdate(benchmark::State& state) {
  LoopbackTransport transport;
  CWBSDKClient* client = CreateWBSDKClient(&transport, nullptr, nullptr, nullptr, nullptr);
  data::DocMeta_s meta;
  meta.doc_id = "doc-1";
  std::shared_ptr<data::IWBDoc> face;
  client->CreateDocument(meta, face);
  auto doc = std::dynamic_pointer_cast<data::CWBDoc>(face);
  std::shared_ptr<data::CWBObj> obj;
  {
    ScopedWBSdkContext scope(client->Context());
    std::shared_ptr<data::IWBPage> page_face;
    doc->CreateAndAddPage(page_face);
    auto page = std::dynamic_pointer_cast<data::CWBPage>(page_face);
    obj = std::dynamic_pointer_cast<data::CWBObj>(data::WBDataFactory::CreateWBObj(10));
    page->AddObj(obj);
  }
  client->FlushBuffers();
  transport.sent.clear();
  float size = 1;
  size_t messages = 0;
  for (auto _ : state) {
    {
      ScopedWBSdkContext scope(client->Context());
      obj->UpdateFloatPairAttr(data::WBAttr::kSize, {size, size}, false);
    }
    size += 1;
    client->FlushBuffers();
    messages += transport.sent.size();
    for (const std::string& bytes : transport.sent) {
      client->OnRecvWBMessage(1, bytes.data(), static_cast<uint32_t>(bytes.size()), 0);
    }
    transport.sent.clear();
  }
  state.SetItemsProcessed(state.iterations());
  // One message per event, else the loop measured something else.
  state.counters["messages_per_event"] =
      static_cast<double>(messages) / static_cast<double>(state.iterations());
  DestroyWBSDKClient(client);
}
BENCHMARK(BM_WBSyncEchoOfOneUpdate)->Unit(benchmark::kMicrosecond);

}  // namespace
