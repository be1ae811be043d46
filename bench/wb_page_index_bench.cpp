// Benchmarks of the page's spatial index over a page of 100,000 objects of mixed kinds (shapes,
// lines, scribbles, text boxes and generic objects, 20 to 200 units wide) spread over
// 20,000 x 20,000: filing all of them in a fresh index, a point hit test and a 1920 x 1080
// viewport query, each through the tree alone and through the page (which lists the hits in
// z-order), the objects' own tests on the viewport's hits alone, re-filing one moved object,
// adding one object to the full page, and the first hit test after an add or a restack.
// Every benchmark that queries reports the size of the index's fallback list ("unfiled"): an
// object there is tested by every query, so a large one hides what the tree costs.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "wbsdk/src/data/wb_data.h"
#include "wbsdk/src/data/wb_obj_line.h"
#include "wbsdk/src/data/wb_obj_scribble.h"
#include "wbsdk/src/data/wb_page.h"
#include "wbsdk/src/util/wb_sdk_context.h"

namespace {

using namespace wbsdk::data;

constexpr int kObjects = 100000;
constexpr float kSpread = 20000;
constexpr WBObjRect kViewport{9000, 9000, 10920, 10080};

// Lines and scribbles take their bounds from their points (in their own coordinates, around
// the transform's origin); without points they would have none and land in the fallback list.
void GivePoints(CWBObj& obj, float w, float h) {
  if (auto line = obj.QueryLine()) {
    line->SetPoints({{-w / 2, -h / 2}, {w / 2, h / 2}});
  } else if (auto scribble = obj.QueryScribble()) {
    scribble->SetPoints({{-w / 2, -h / 2}, {-w / 6, h / 2}, {w / 6, -h / 2}, {w / 2, h / 2}});
  }
}

struct BigPage {
  BigPage() {
    context.EnterClientMode();
    wbsdk::ScopedWBSdkContext scope(context);
    page = std::dynamic_pointer_cast<CWBPage>(CWBPage::CreatePage());
    for (int i = 0; i < kObjects; ++i) {
      auto obj = MakeObj(i);
      page->AddObj(obj, false);
      objs.push_back(obj);
    }
  }
  std::shared_ptr<CWBObj> MakeObj(int i) {
    auto obj = std::dynamic_pointer_cast<CWBObj>(WBDataFactory::CreateWBObj(kKinds[i % 5]));
    const float w = size(random);
    const float h = size(random);
    obj->UpdateFloatPairAttr(WBAttr::kSize, {w, h}, false);
    obj->SetTransformEx({1, 0, 0, 1, place(random) + w / 2, place(random) + h / 2}, false);
    GivePoints(*obj, w, h);
    return obj;
  }
  double Unfiled() const { return static_cast<double>(page->SpatialIndex()->Unfiled().size()); }

  static constexpr uint32_t kKinds[] = {1, 2, 6, 3, 10};
  std::mt19937 random{20261229};
  std::uniform_real_distribution<float> place{0, kSpread - 200};
  std::uniform_real_distribution<float> size{20, 200};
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
  WBHitIds ids;
  size_t found = 0;
  for (auto _ : state) {
    ids.Clear();
    root->QueryPoint({10000, 10000}, ids, 3);
    found = ids.Size();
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
  state.counters["unfiled"] = big.Unfiled();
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
  state.counters["unfiled"] = big.Unfiled();
}
BENCHMARK(BM_WBPageHitTestPoint)->Unit(benchmark::kMicrosecond);

void BM_WBIndexViewportTree(benchmark::State& state) {
  BigPage& big = Page();
  wbsdk::ScopedWBSdkContext scope(big.context);
  auto* root = big.page->SpatialIndex()->Root();
  WBHitIds ids;
  for (auto _ : state) {
    ids.Clear();
    root->QueryIntersectingRect(kViewport, ids);
  }
  state.counters["hits"] = static_cast<double>(ids.Size());
  state.counters["unfiled"] = big.Unfiled();
}
BENCHMARK(BM_WBIndexViewportTree)->Unit(benchmark::kMicrosecond);

// The objects' own tests alone, on the objects the viewport query reports: what any index has
// to hand to them at least. The tree's figure beyond this one is the index's own cost.
void BM_WBViewportOwnTests(benchmark::State& state) {
  BigPage& big = Page();
  wbsdk::ScopedWBSdkContext scope(big.context);
  WBHitIds ids;
  big.page->SpatialIndex()->Root()->QueryIntersectingRect(kViewport, ids);
  std::vector<CWBObj*> hit;
  for (uint64_t id : ids.Ids()) hit.push_back(big.page->ResolveObj(id));
  for (auto _ : state) {
    size_t hits = 0;
    for (CWBObj* obj : hit) hits += obj->IntersectsRect(kViewport);
    benchmark::DoNotOptimize(hits);
  }
  state.counters["tested"] = static_cast<double>(hit.size());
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
  state.counters["unfiled"] = big.Unfiled();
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

// Fresh objects for the full page, made before the timed loop and taken out of the page again
// (untimed) when the benchmark ends, so that the page stays the same for the others.
struct FreshObjs {
  FreshObjs(BigPage& page, int count) : big(page) {
    for (int i = 0; i < count; ++i) made.push_back(big.MakeObj(i));
  }
  ~FreshObjs() {
    for (const auto& obj : made) big.page->RemoveObj(obj->GetID(), false);
  }
  BigPage& big;
  std::vector<std::shared_ptr<CWBObj>> made;
};

constexpr int kFreshObjs = 200;

WBObjPoint CentreOf(CWBObj& obj) {
  WBObjRect b{};
  obj.GetTransformedBounds(b);
  return {(b.left + b.right) / 2, (b.top + b.bottom) / 2};
}

// Adding one object to the full page (a received add takes the same path).
void BM_WBPageAddOne(benchmark::State& state) {
  BigPage& big = Page();
  wbsdk::ScopedWBSdkContext scope(big.context);
  FreshObjs fresh(big, kFreshObjs);
  size_t i = 0;
  for (auto _ : state) big.page->AddObj(fresh.made[i++], false);
}
BENCHMARK(BM_WBPageAddOne)->Unit(benchmark::kMicrosecond)->Iterations(kFreshObjs);

// Adding one object and then a point hit test on it: the new object's z-order must be known at
// once. The first hit test after an add is this figure less BM_WBPageAddOne's.
void BM_WBPageAddThenHitTest(benchmark::State& state) {
  BigPage& big = Page();
  wbsdk::ScopedWBSdkContext scope(big.context);
  FreshObjs fresh(big, kFreshObjs);
  std::vector<WBObjPoint> centres;
  for (const auto& obj : fresh.made) centres.push_back(CentreOf(*obj));
  std::list<std::shared_ptr<IWBObj>> hits;
  size_t i = 0;
  for (auto _ : state) {
    big.page->AddObj(fresh.made[i], false);
    big.page->HitTestPoint(centres[i++], hits, 3);
  }
  state.counters["hits"] = static_cast<double>(hits.size());
}
BENCHMARK(BM_WBPageAddThenHitTest)->Unit(benchmark::kMicrosecond)->Iterations(kFreshObjs);

// A point hit test on an object of the page, with hits: repeated at one place (as while the
// pointer rests), and at a different object each time (every lookup far from the last, so the
// caches are cold; the pauses around the choice are included).
void BM_WBPageHitTestPointOnObject(benchmark::State& state) {
  BigPage& big = Page();
  wbsdk::ScopedWBSdkContext scope(big.context);
  std::list<std::shared_ptr<IWBObj>> hits;
  const WBObjPoint centre = CentreOf(*big.objs[12345]);
  for (auto _ : state) big.page->HitTestPoint(centre, hits, 3);
  state.counters["hits"] = static_cast<double>(hits.size());
}
BENCHMARK(BM_WBPageHitTestPointOnObject)->Unit(benchmark::kMicrosecond);

void BM_WBPageHitTestPointScattered(benchmark::State& state) {
  BigPage& big = Page();
  wbsdk::ScopedWBSdkContext scope(big.context);
  std::list<std::shared_ptr<IWBObj>> hits;
  size_t i = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const WBObjPoint centre = CentreOf(*big.objs[(i++ * 7919) % big.objs.size()]);
    state.ResumeTiming();
    big.page->HitTestPoint(centre, hits, 3);
  }
}
BENCHMARK(BM_WBPageHitTestPointScattered)->Unit(benchmark::kMicrosecond)->Iterations(2000);

// The first point hit test after an object is brought to the front (timed alone, the pauses
// around it included: compare BM_WBPageHitTestPointScattered, paused the same way).
void BM_WBPageHitTestAfterRestack(benchmark::State& state) {
  BigPage& big = Page();
  wbsdk::ScopedWBSdkContext scope(big.context);
  std::list<std::shared_ptr<IWBObj>> hits;
  size_t i = 0;
  for (auto _ : state) {
    state.PauseTiming();
    CWBObj& obj = *big.objs[(i++ * 7919) % big.objs.size()];
    big.page->MoveObjFront(obj.GetID());
    const WBObjPoint centre = CentreOf(obj);
    state.ResumeTiming();
    big.page->HitTestPoint(centre, hits, 3);
  }
}
BENCHMARK(BM_WBPageHitTestAfterRestack)->Unit(benchmark::kMicrosecond)->Iterations(50);

}  // namespace
