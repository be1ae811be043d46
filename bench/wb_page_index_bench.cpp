// Benchmarks of the page's spatial index over a page of 100,000 objects of mixed kinds (shapes,
// lines, scribbles, text boxes and generic objects, 20 to 200 units wide) spread over
// 20,000 x 20,000: filing all of them in a fresh index, a point hit test and a 1920 x 1080
// viewport query, each through the tree alone and through the page (which lists the hits in
// z-order by walking the page's children lists), the objects' own tests on the viewport's
// candidates alone, and re-filing one moved object.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "wbsdk/src/data/wb_data.h"
#include "wbsdk/src/data/wb_page.h"
#include "wbsdk/src/util/wb_sdk_context.h"

namespace {

using namespace wbsdk::data;

constexpr int kObjects = 100000;
constexpr float kSpread = 20000;
constexpr WBObjRect kViewport{9000, 9000, 10920, 10080};

struct BigPage {
  BigPage() {
    context.EnterClientMode();
    wbsdk::ScopedWBSdkContext scope(context);
    page = std::dynamic_pointer_cast<CWBPage>(CWBPage::CreatePage());
    std::mt19937 random(20261229);
    std::uniform_real_distribution<float> place(0, kSpread - 200);
    std::uniform_real_distribution<float> size(20, 200);
    const uint32_t kinds[] = {1, 2, 6, 3, 10};
    for (int i = 0; i < kObjects; ++i) {
      auto obj = std::dynamic_pointer_cast<CWBObj>(WBDataFactory::CreateWBObj(kinds[i % 5]));
      const float w = size(random);
      const float h = size(random);
      obj->UpdateFloatPairAttr(WBAttr::kSize, {w, h}, false);
      obj->SetTransformEx({1, 0, 0, 1, place(random) + w / 2, place(random) + h / 2}, false);
      page->AddObj(obj, false);
      objs.push_back(obj);
    }
  }
  wbsdk::WBSdkContext context;
  std::shared_ptr<CWBPage> page;
  std::vector<std::shared_ptr<CWBObj>> objs;
};

BigPage& Page() {
  static BigPage page;
  return page;
}

void BM_WBIndexFileAll(benchmark::State& state) {
  BigPage& big = Page();
  wbsdk::ScopedWBSdkContext scope(big.context);
  for (auto _ : state) {
    CWBQuadtreeSpatialIndexing index(big.page.get());
    for (const auto& obj : big.objs) index.File(obj.get());
    benchmark::DoNotOptimize(index.Root());
  }
}
BENCHMARK(BM_WBIndexFileAll)->Unit(benchmark::kMillisecond);

void BM_WBIndexPointTree(benchmark::State& state) {
  BigPage& big = Page();
  wbsdk::ScopedWBSdkContext scope(big.context);
  auto* root = big.page->SpatialIndex()->Root();
  WBIdHashSet ids;
  size_t found = 0;
  for (auto _ : state) {
    ids.clear();
    root->QueryPoint({10000, 10000}, ids, 3);
    found = ids.size();
  }
  state.counters["hits"] = static_cast<double>(found);
  // The ids the query hands to the objects' own tests: those of every node holding the point.
  size_t candidates = 0;
  for (const CWBQuadtree* node = root; node != nullptr;) {
    candidates += node->ObjIds().size();
    const CWBQuadtree* next = nullptr;
    for (size_t i = 0; !node->IsLeaf() && i < 4; ++i) {
      const WBObjRect& r = node->Child(i)->Rect();
      if (r.left < 10000 && 10000 < r.right && r.top < 10000 && 10000 < r.bottom) next = node->Child(i);
    }
    node = next;
  }
  state.counters["candidates"] = static_cast<double>(candidates);
}
BENCHMARK(BM_WBIndexPointTree);

void BM_WBPageHitTestPoint(benchmark::State& state) {
  BigPage& big = Page();
  wbsdk::ScopedWBSdkContext scope(big.context);
  std::list<std::shared_ptr<IWBObj>> hits;
  for (auto _ : state) {
    big.page->HitTestPoint({10000, 10000}, hits, 3);
    benchmark::DoNotOptimize(hits);
  }
  state.counters["hits"] = static_cast<double>(hits.size());
}
BENCHMARK(BM_WBPageHitTestPoint)->Unit(benchmark::kMicrosecond);

void BM_WBIndexViewportTree(benchmark::State& state) {
  BigPage& big = Page();
  wbsdk::ScopedWBSdkContext scope(big.context);
  auto* root = big.page->SpatialIndex()->Root();
  WBIdHashSet ids;
  for (auto _ : state) {
    ids.clear();
    root->QueryIntersectingRect(kViewport, ids);
  }
  state.counters["hits"] = static_cast<double>(ids.size());
}
BENCHMARK(BM_WBIndexViewportTree)->Unit(benchmark::kMicrosecond);

// The objects' own tests alone, on every object the tree hands the viewport query.
void BM_WBViewportOwnTests(benchmark::State& state) {
  BigPage& big = Page();
  wbsdk::ScopedWBSdkContext scope(big.context);
  std::vector<CWBObj*> candidates;
  const auto overlaps = [](const WBObjRect& r, const WBObjRect& n) {
    return n.top < r.bottom && r.top < n.bottom && n.left < r.right && r.left < n.right;
  };
  // The candidates are the ids of the nodes the query visits.
  std::vector<const CWBQuadtree*> nodes{big.page->SpatialIndex()->Root()};
  while (!nodes.empty()) {
    const CWBQuadtree* node = nodes.back();
    nodes.pop_back();
    if (!overlaps(kViewport, node->Rect())) continue;
    for (uint64_t id : node->ObjIds()) {
      std::shared_ptr<IWBObj> obj;
      big.page->GetObjByID(id, obj);
      candidates.push_back(dynamic_cast<CWBObj*>(obj.get()));
    }
    for (size_t i = 0; !node->IsLeaf() && i < 4; ++i) nodes.push_back(node->Child(i));
  }
  for (auto _ : state) {
    size_t hits = 0;
    for (CWBObj* obj : candidates) hits += obj->IntersectsRect(kViewport);
    benchmark::DoNotOptimize(hits);
  }
  state.counters["candidates"] = static_cast<double>(candidates.size());
}
BENCHMARK(BM_WBViewportOwnTests)->Unit(benchmark::kMicrosecond);

void BM_WBPageViewport(benchmark::State& state) {
  BigPage& big = Page();
  wbsdk::ScopedWBSdkContext scope(big.context);
  std::list<std::shared_ptr<IWBObj>> hits;
  for (auto _ : state) {
    big.page->GetObjsIntersectingRect(kViewport, hits);
    benchmark::DoNotOptimize(hits);
  }
  state.counters["hits"] = static_cast<double>(hits.size());
}
BENCHMARK(BM_WBPageViewport)->Unit(benchmark::kMicrosecond);

void BM_WBPageSortAll(benchmark::State& state) {
  BigPage& big = Page();
  wbsdk::ScopedWBSdkContext scope(big.context);
  WBIdHashSet one{big.objs[0]->GetID()};
  std::list<std::shared_ptr<IWBObj>> out;
  for (auto _ : state) {
    CWBObj::SortObjsByZorder(*big.page, out, one);
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_WBPageSortAll)->Unit(benchmark::kMicrosecond);

// The walk over every children list that the first listing after a change of the lists makes.
void BM_WBPageZorderRebuild(benchmark::State& state) {
  BigPage& big = Page();
  wbsdk::ScopedWBSdkContext scope(big.context);
  for (auto _ : state) {
    big.page->InvalidateZorder();
    benchmark::DoNotOptimize(big.page->ZorderRanks().size());
  }
}
BENCHMARK(BM_WBPageZorderRebuild)->Unit(benchmark::kMillisecond);

void BM_WBPageRefileOne(benchmark::State& state) {
  BigPage& big = Page();
  wbsdk::ScopedWBSdkContext scope(big.context);
  CWBObj& obj = *big.objs[12345];
  WBMatrix start{};
  obj.GetTransform(start);
  bool there = false;
  for (auto _ : state) {
    WBMatrix m = start;
    if (there) m[4] += 3000;
    there = !there;
    obj.SetTransformEx(m, false);  // marks the bounds stale and re-files the object
  }
  obj.SetTransformEx(start, false);
}
BENCHMARK(BM_WBPageRefileOne);

}  // namespace
