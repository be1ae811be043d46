// Benchmarks of the drawables' per-pointer-move work: the handle hit test on one shape (unturned
// and turned by 30 degrees), on a collection of 100 shapes and on a group of 20; one drag step of
// the 100 (each member's pending transform replaced, then the decorated box the picker redraws);
// and a factory hit (the live drawable of an element found again, with the registry holding that
// one drawable and with it holding 10,000 live ones).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <list>
#include <memory>
#include <vector>

#include "wbsdk/src/data/wb_data.h"
#include "wbsdk/src/data/wb_doc.h"
#include "wbsdk/src/data/wb_obj.h"
#include "wbsdk/src/data/wb_obj_group.h"
#include "wbsdk/src/data/wb_obj_shape.h"
#include "wbsdk/src/data/wb_page.h"
#include "wbsdk/src/util/wb_sdk_context.h"
#include "whiteboard/app/dc_app_request_ids.h"
#include "whiteboard/objs/dc_obj.h"
#include "whiteboard/objs/dc_objs.h"

namespace {

using namespace wbsdk::data;  // NOLINT: the model's holder names

constexpr int kCollectionMembers = 100;
constexpr int kGroupChildren = 20;
constexpr float kPi = 3.14159265358979f;

// A page of shapes in a document of its own.
class ObjBoard {
 public:
  ObjBoard() {
    DocMeta_s meta;
    meta.doc_id = "doc";
    doc_ = std::dynamic_pointer_cast<CWBDoc>(data_.CreateWBDoc(meta));
    std::shared_ptr<IWBPage> face;
    doc_->CreateAndAddPage(face);
    page_ = std::dynamic_pointer_cast<CWBPage>(face->QueryElement());
  }

  // A 100 x 60 shape with stroke width 2 centred on (x, y), turned by angle (radians).
  std::shared_ptr<IWBObj> AddShape(float x, float y, float angle = 0) {
    auto obj = std::dynamic_pointer_cast<CWBObj>(WBDataFactory::CreateWBObj(1));
    obj->SetParentID(page_->GetID());
    obj->UpdateFloatPairAttr(WBAttr::kSize, {100, 60}, false);
    const float c = std::cos(angle), s = std::sin(angle);
    obj->SetTransformEx({c, s, -s, c, x, y}, false);
    obj->SetAttr23(2, 0x000000FF, 0, 1, 1, 0);
    if (auto shape = obj->QueryShape()) shape->SetShapeType(1);
    page_->AddObj(obj, false);
    return obj;
  }
  // count shapes in rows of ten, 120 apart.
  std::vector<std::shared_ptr<IWBObj>> AddShapes(int count) {
    std::vector<std::shared_ptr<IWBObj>> shapes;
    for (int i = 0; i < count; ++i) {
      shapes.push_back(AddShape(100.0f + 120.0f * (i % 10), 100.0f + 80.0f * (i / 10)));
    }
    return shapes;
  }
  std::shared_ptr<IWBObj> AddGroup(const std::vector<std::shared_ptr<IWBObj>>& children) {
    auto group = std::dynamic_pointer_cast<CWBObj>(WBDataFactory::CreateWBObj(5));
    group->SetParentID(page_->GetID());
    group->UpdateFloatPairAttr(WBAttr::kSize, {100, 60}, false);
    page_->AddObj(group, false);
    group->QueryGroup()->Group(std::list<std::shared_ptr<IWBObj>>(children.begin(), children.end()));
    return group;
  }

 private:
  // A registry of drawables of the board's own, so that each benchmark starts from an empty one.
  CWbAppContext app_context_;
  ScopedWbAppContext app_scope_{app_context_};
  wbsdk::WBSdkContext context_;
  wbsdk::ScopedWBSdkContext scope_{context_};
  CWBData data_;
  std::shared_ptr<CWBDoc> doc_;
  std::shared_ptr<CWBPage> page_;
};

std::shared_ptr<CDCObjs> Collect(const std::vector<std::shared_ptr<IWBObj>>& objs) {
  auto collection = std::make_shared<CDCObjs>();
  for (const auto& obj : objs) collection->Add(CreateDCObjFromElement(obj));
  return collection;
}

// Points about S (centred on (100, 100)): the top connection point, a corner handle, the body,
// and a miss; the test visits them in turn.
const tagAnnoPoint kProbes[] = {{100, 47}, {47, 67}, {100, 100}, {400, 400}};

void HitTestProbes(benchmark::State& state, const CDCObj& obj) {
  size_t i = 0;
  for (auto _ : state) {
    tagAnnoPoint anchor{0, 0};
    benchmark::DoNotOptimize(obj.HitTestHandle(kProbes[i++ % 4], &anchor, true));
  }
}

void BM_HitTestHandleS(benchmark::State& state) {
  ObjBoard board;
  HitTestProbes(state, *CreateDCObjFromElement(board.AddShape(100, 100)));
}
BENCHMARK(BM_HitTestHandleS);

void BM_HitTestHandleSTurned30(benchmark::State& state) {
  ObjBoard board;
  HitTestProbes(state, *CreateDCObjFromElement(board.AddShape(100, 100, kPi / 6)));
}
BENCHMARK(BM_HitTestHandleSTurned30);

void BM_HitTestHandleCollection100(benchmark::State& state) {
  ObjBoard board;
  HitTestProbes(state, *Collect(board.AddShapes(kCollectionMembers)));
}
BENCHMARK(BM_HitTestHandleCollection100);

void BM_HitTestHandleGroup20(benchmark::State& state) {
  ObjBoard board;
  HitTestProbes(state, *CreateDCObjFromElement(board.AddGroup(board.AddShapes(kGroupChildren))));
}
BENCHMARK(BM_HitTestHandleGroup20);

// One pointer move of a drag: every member's pending transform moves on, then the picker asks
// for the box to redraw around the selection.
void BM_DragStepCollection100(benchmark::State& state) {
  ObjBoard board;
  auto collection = Collect(board.AddShapes(kCollectionMembers));
  // The collection opens and moves its members the same way, one call each.
  for (const auto& member : collection->Members()) member->BeginLocalTransform();
  float dx = 0;
  for (auto _ : state) {
    dx = dx > 100 ? 0 : dx + 1;
    for (const auto& member : collection->Members()) {
      member->ApplyMemberTransform({1, 0, 0, 1, dx, 0.5f * dx});
    }
    benchmark::DoNotOptimize(collection->GetDecorationBounds());
  }
  for (const auto& member : collection->Members()) member->EndLocalTransform();
}
BENCHMARK(BM_DragStepCollection100);

// The drawable of an element that has a live one, among range(0) other live drawables.
void BM_FactoryHit(benchmark::State& state) {
  ObjBoard board;
  const auto others = static_cast<int>(state.range(0));
  std::vector<std::shared_ptr<CDCObj>> held;
  held.reserve(static_cast<size_t>(others));
  for (int i = 0; i < others; ++i) held.push_back(CreateDCObjFromElement(board.AddShape(0, 0)));
  auto data = board.AddShape(100, 100);
  auto live = CreateDCObjFromElement(data);
  for (auto _ : state) benchmark::DoNotOptimize(CreateDCObjFromElement(data));
}
BENCHMARK(BM_FactoryHit)->Arg(0)->Arg(10000);

}  // namespace
