// Benchmarks of the whiteboard document on pages of 3,000 objects, with drawing stubbed (every
// drawable answers "drawn" without drawing), so that what is timed is the document's and the
// page's own walk: collecting the objects of a 1920x1080 view that holds all of them and one that
// holds 100 (and the data model's own query of the first, for comparison), switching between two
// such pages, and a peer's drag (transform updates of one object, received as the sync client
// hands them over) applied by the data model alone and by the data model with the document told
// of every change. The difference of the last two is the document's cost per event.
#include <benchmark/benchmark.h>

#include <list>
#include <memory>
#include <vector>

#include "render/anno_layer_draw_session.h"
#include "wbsdk/src/data/wb_attr_table.h"
#include "wbsdk/src/data/wb_data.h"
#include "wbsdk/src/data/wb_doc.h"
#include "wbsdk/src/data/wb_obj_shape.h"
#include "wbsdk/src/data/wb_page.h"
#include "wbsdk/src/proto/wb_data_proto.h"
#include "wbsdk/src/util/wb_sdk_context.h"
#include "whiteboard/doc/dc_doc.h"
#include "whiteboard/objs/dc_obj.h"
#include "whiteboard/objs/dc_obj_kinds.h"

namespace {

using namespace wbsdk::data;  // NOLINT: the model's holder names
using wbsdk::proto::WBDataEvent;

constexpr int kObjectsPerPage = 3000;
constexpr float kViewWidth = 1920;
constexpr float kViewHeight = 1080;

// The built-in shape, answering "drawn" without drawing; the pages hold only shapes.
class StubShape final : public CDCObjShape {
 public:
  using CDCObjShape::CDCObjShape;
  uint32_t DrawWithDecorations(CAnnoLayerDrawSession&, bool, const uint32_t*) override { return 0; }
};

class StubMaker final : public CDCObjMaker {
 public:
  std::shared_ptr<CDCObj> Make(const std::shared_ptr<IWBObj>& obj, uint32_t type) override {
    auto built_in = MakeBuiltInDCObj(obj, type);
    if (type != 1 || built_in == nullptr) return built_in;
    return std::make_shared<StubShape>(obj);
  }
};

class QuietView final : public CDCDocObserver {
 public:
  tagAnnoWindow GetViewTransform() override { return DCViewState(0, 0, 1920, 1080); }
  uint32_t OnDocEvent(uint32_t, const DCDocEventData&) override {
    ++events;
    return 0;
  }
  tagAnnoRectF GetVisiblePageRect() override { return {0, 0, kViewWidth, kViewHeight}; }
  bool IsLocalUserFlag3Set() override { return false; }
  size_t events = 0;
};

class NoSend final : public IWBSDKClientLink {
 public:
  uint32_t SetSendLocalEvents(bool send, bool& previous) override {
    previous = send;
    return 0;
  }
};

// The application's document-observer face: every change goes on to the document when on.
class Forwarder final : public IWBDocObserver {
 public:
  void OnDocumentEvent(const std::shared_ptr<CWBData_Event>& event) override {
    if (document != nullptr) document->ApplySyncChanges(event);
  }
  void OnDocSizeLimit(uint64_t) override {}
  CDCDoc* document = nullptr;
};

// A document of two pages, each of 3,000 shapes in a grid of cells of the given size (60 columns,
// 50 rows), the first page active, bound to a whiteboard document that is told of changes only
// when forwarding is on.
struct Board {
  Board(float cell_width, float cell_height) {
    context.EnterClientMode();
    SetDCObjMaker(&maker);
    data.SetSDKClient(&client);
    data.AddDocObserver(&forwarder);
    DocMeta_s meta;
    meta.doc_id = "doc";
    wb_doc = std::dynamic_pointer_cast<CWBDoc>(data.CreateWBDoc(meta));
    pages[0] = FilledPage(cell_width, cell_height);
    pages[1] = FilledPage(cell_width, cell_height);
    wb_doc->SetActivePage(pages[0]->GetID());
    doc.SetObserver(&view);
    doc.BindSDKDocument(nullptr, wb_doc);
    dragged = std::dynamic_pointer_cast<CWBObj>(pages[0]->FindElement(dragged_id));
  }
  ~Board() {
    forwarder.document = nullptr;
    SetDCObjMaker(nullptr);
  }

  std::shared_ptr<CWBPage> FilledPage(float cell_width, float cell_height) {
    std::shared_ptr<IWBPage> face;
    wb_doc->CreateAndAddPage(face);
    auto page = std::dynamic_pointer_cast<CWBPage>(face->QueryElement());
    for (int i = 0; i < kObjectsPerPage; ++i) {
      auto obj = std::dynamic_pointer_cast<CWBObj>(WBDataFactory::CreateWBObj(1));
      obj->SetParentID(page->GetID());
      obj->UpdateFloatPairAttr(WBAttr::kSize, {cell_width * 0.8f, cell_height * 0.8f}, false);
      const float x = cell_width * (static_cast<float>(i % 60) + 0.5f);
      const float y = cell_height * (static_cast<float>(i / 60) + 0.5f);
      obj->SetTransformEx({1, 0, 0, 1, x, y}, false);
      if (auto shape = obj->QueryShape()) shape->SetShapeType(1);
      page->AddObj(obj, false);
      if (i == kObjectsPerPage / 2) dragged_id = obj->GetID();
    }
    return page;
  }

  // A peer's move of the dragged object as the sync client receives it.
  std::vector<WBDataEvent> DragEvents() const {
    std::vector<WBDataEvent> events;
    for (int i = 0; i < 64; ++i) {
      WBDataEvent event;
      event.set_doc_id("doc");
      event.set_page_id(pages[0]->GetID());
      event.set_data_event_type(static_cast<uint32_t>(WBDataEventType::kUpdateAttribute));
      WBDataElement* record = event.add_elements();
      record->set_id(dragged_id);
      WBAttribute* transform = record->add_attributes();
      transform->set_attr_id(WBAttr::kTransform);
      for (float v : {1.f, 0.f, 0.f, 1.f, 3.f * i, 2.f * i}) {
        transform->mutable_val_float_array()->add_val(v);
      }
      events.push_back(std::move(event));
    }
    return events;
  }

  wbsdk::WBSdkContext context;
  wbsdk::ScopedWBSdkContext scope{context};
  StubMaker maker;
  NoSend client;
  Forwarder forwarder;
  CWBData data;
  std::shared_ptr<CWBDoc> wb_doc;
  std::shared_ptr<CWBPage> pages[2];
  uint64_t dragged_id = 0;
  std::shared_ptr<CWBObj> dragged;
  QuietView view;
  CDCDoc doc{0};
};

// The view's rectangle over a page whose 3,000 objects fit in it, and over one where 100 do.
void CollectObjsOfView(benchmark::State& state, float cell_width, float cell_height) {
  Board board(cell_width, cell_height);
  std::shared_ptr<CDCPage> page = board.doc.GetActivePage();
  const tagAnnoRectF view{0, 0, kViewWidth, kViewHeight};
  CAnnoLayerDrawSession session(static_cast<CAnnoLayer*>(nullptr));
  for (auto _ : state) {
    benchmark::DoNotOptimize(page != nullptr ? page->CollectObjs(session, view) : 1);
  }
}
void BM_CollectObjsViewHoldingAll(benchmark::State& state) {
  CollectObjsOfView(state, kViewWidth / 60, kViewHeight / 50);
}
BENCHMARK(BM_CollectObjsViewHoldingAll)->Unit(benchmark::kMicrosecond);
void BM_CollectObjsViewHolding100(benchmark::State& state) {
  CollectObjsOfView(state, kViewWidth / 10, kViewHeight / 10);
}
BENCHMARK(BM_CollectObjsViewHolding100)->Unit(benchmark::kMicrosecond);

// The data model's own query of the view that holds all: the part of collecting them that the
// document does not do itself.
void BM_DataPageQueryViewHoldingAll(benchmark::State& state) {
  Board board(kViewWidth / 60, kViewHeight / 50);
  const WBObjRect view{0, 0, kViewWidth, kViewHeight};
  for (auto _ : state) {
    std::list<std::shared_ptr<IWBObj>> objs;
    board.pages[0]->GetObjsIntersectingRect(view, objs);
    benchmark::DoNotOptimize(objs.size());
  }
}
BENCHMARK(BM_DataPageQueryViewHoldingAll)->Unit(benchmark::kMicrosecond);

// Each switch makes the other page active and prepares its 3,000 objects; the document hears the
// data model's change of the active page.
void BM_SwitchToPage(benchmark::State& state) {
  Board board(kViewWidth / 60, kViewHeight / 50);
  board.forwarder.document = &board.doc;
  size_t next = 1;
  for (auto _ : state) {
    benchmark::DoNotOptimize(board.doc.SwitchToPage(board.pages[next]));
    next = 1 - next;
  }
}
BENCHMARK(BM_SwitchToPage)->Unit(benchmark::kMillisecond);

// A peer's drag: the data model applies each received transform; with forward, the document is
// told of the change too (and ends a held transform of the object, redraws it, and looks whether
// it is selected).
void PeerDrag(benchmark::State& state, bool forward) {
  Board board(kViewWidth / 60, kViewHeight / 50);
  if (forward) board.forwarder.document = &board.doc;
  const std::vector<WBDataEvent> events = board.DragEvents();
  board.data.SetDocReceivingRemoteEvent(true);
  size_t next = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(board.data.LoadDataEvent(events[next]));
    next = (next + 1) % events.size();
  }
  state.SetItemsProcessed(state.iterations());
}
void BM_PeerDragDataModelOnly(benchmark::State& state) { PeerDrag(state, false); }
BENCHMARK(BM_PeerDragDataModelOnly);
void BM_PeerDragWithDocument(benchmark::State& state) { PeerDrag(state, true); }
BENCHMARK(BM_PeerDragWithDocument);

// The document's share alone: the change event of one received transform, handed over again.
void BM_ApplySyncChangesOfAPeersMove(benchmark::State& state) {
  Board board(kViewWidth / 60, kViewHeight / 50);
  auto event = std::make_shared<CWBData_Event>(WBDataEventType::kUpdateAttribute, board.dragged_id,
                                               board.dragged.get(),
                                               static_cast<uint32_t>(WBAttr::kTransform));
  event->doc_id_ = "doc";
  event->page_id_ = board.pages[0]->GetID();
  event->remote_ = true;
  for (auto _ : state) board.doc.ApplySyncChanges(event);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ApplySyncChangesOfAPeersMove);

}  // namespace
