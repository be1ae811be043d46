// Benchmarks of applying received data events: a drag stream (transform updates of one object
// on a page of 1,000 objects) and long scribbles (appends of two points at a time to a stroke,
// which starts again after 2,000 points). Items are events: read events/s off items_per_second.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "wbsdk/src/data/wb_data.h"
#include "wbsdk/src/data/wb_doc.h"
#include "wbsdk/src/data/wb_page.h"
#include "wbsdk/src/proto/wb_data_proto.h"
#include "wbsdk/src/util/wb_sdk_context.h"

namespace {

using namespace wbsdk::data;  // NOLINT: the model's holder names
using wbsdk::proto::WBDataEvent;

constexpr int kObjects = 1000;
constexpr int kStrokePoints = 2000;

class NoSend : public IWBSDKClientLink {
 public:
  // Reports the requested value back as the previous one and stores nothing, so a caller that
  // later restores `previous` passes the same value again.
  uint32_t SetSendLocalEvents(bool send, bool& previous) override {
    previous = send;
    return 0;
  }
};

// Members are destroyed in reverse order of declaration: the page and object pointers go first,
// then `data`, then the `client` it was given by raw pointer, and `context` last, after the
// `scope` built on it. Keep that order when adding fields.
struct Board {
  Board() {
    context.EnterClientMode();
    data.SetSDKClient(&client);
    DocMeta_s meta;
    meta.doc_id = "doc";
    doc = std::dynamic_pointer_cast<CWBDoc>(data.CreateWBDoc(meta));
    std::shared_ptr<IWBPage> face;
    doc->CreateAndAddPage(face);
    page = std::dynamic_pointer_cast<CWBPage>(face->QueryElement());
    for (int i = 0; i < kObjects; ++i) {
      // Odd indices make type 1 and even ones type 3, so the dragged object, index 500, is of type
      // 3.
      auto obj = std::dynamic_pointer_cast<CWBObj>(WBDataFactory::CreateWBObj(i % 2 ? 1 : 3));
      obj->SetParentID(page->GetID());
      obj->UpdateFloatPairAttr(WBAttr::kSize, {40, 30}, false);
      // The grid has 40 columns and 25 rows at a pitch of 50 by 40, which leaves gaps of 10
      // between the 40 by 30 objects. Index 999 lands in column 39, row 24, at (1950, 960).
      obj->SetTransformEx({1, 0, 0, 1, 50.f * (i % 40), 40.f * (i / 40)}, false);
      page->AddObj(obj, false);
      if (i == kObjects / 2) dragged = obj;
    }
    stroke = std::dynamic_pointer_cast<CWBObj>(WBDataFactory::CreateWBObj(6));
    stroke->SetParentID(page->GetID());
    page->AddObj(stroke, false);
  }
  WBDataEvent Event(WBDataEventType type) const {
    WBDataEvent event;
    // The id must match the one the constructor gave the document.
    event.set_doc_id("doc");
    event.set_page_id(page->GetID());
    event.set_data_event_type(static_cast<uint32_t>(type));
    return event;
  }

  wbsdk::WBSdkContext context;
  wbsdk::ScopedWBSdkContext scope{context};
  NoSend client;
  CWBData data;
  std::shared_ptr<CWBDoc> doc;
  std::shared_ptr<CWBPage> page;
  std::shared_ptr<CWBObj> dragged;
  std::shared_ptr<CWBObj> stroke;
};

void BM_LoadDataEventDrag(benchmark::State& state) {
  Board board;
  std::vector<WBDataEvent> events;
  for (int i = 0; i < 64; ++i) {
    WBDataEvent event = board.Event(WBDataEventType::kUpdateAttribute);
    WBDataElement* record = event.add_elements();
    record->set_id(board.dragged->GetID());
    WBAttribute* transform = record->add_attributes();
    transform->set_attr_id(WBAttr::kTransform);
    // The offsets run from (0, 0) to (189, 126) in steps of (3, 2), then jump back to the start,
    // so each event carries a different transform from the one before it.
    for (float v : {1.f, 0.f, 0.f, 1.f, 3.f * i, 2.f * i}) transform->mutable_val_float_array()->add_val(v);
    events.push_back(std::move(event));
  }
  size_t next = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(board.data.LoadDataEvent(events[next]));
    next = (next + 1) % events.size();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LoadDataEventDrag);

void BM_LoadDataEventScribbleAppend(benchmark::State& state) {
  Board board;
  WBDataEvent event = board.Event(WBDataEventType::kAppendAttribute);
  WBDataElement* record = event.add_elements();
  record->set_id(board.stroke->GetID());
  WBAttribute* points = record->add_attributes();
  points->set_attr_id(35);
  points->set_operation(::kAttrAppendToArray);
  for (float v : {1.f, 2.f, 3.f, 4.f}) points->mutable_val_float_array()->add_val(v);
  int appended = 0;
  for (auto _ : state) {
    // Four floats make two points, so 1,000 appends fill the stroke. The check comes before the
    // append, which keeps the length at 2,000 points or fewer.
    if (appended == kStrokePoints / 2) {
      state.PauseTiming();
      // Emptying must use the same key, 35, that the event appends to; the clock is stopped so
      // that only appends are timed.
      board.stroke->UpdateFloatVectorAttr(35, {}, false);
      appended = 0;
      state.ResumeTiming();
    }
    benchmark::DoNotOptimize(board.data.LoadDataEvent(event));
    ++appended;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LoadDataEventScribbleAppend);

}  // namespace
