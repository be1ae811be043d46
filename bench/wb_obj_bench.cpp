// Benchmarks of the whiteboard object base: the world transform of an object nested 1, 8 and
// 32 levels deep (each level a parent lookup on the page and a matrix product), and the bounds
// of 1,000 members of a group 8 levels deep after the top group moves (the move marks every
// member stale; each member's bounds then go through its 8 parents again).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "wbsdk/src/data/wb_obj.h"
#include "wbsdk/src/data/wb_obj_group.h"
#include "wbsdk/src/data/wb_page.h"
#include "wbsdk/src/util/wb_sdk_context.h"

namespace {

using namespace wbsdk::data;

class PlainObj : public CWBObj {};

// A page holding a chain of groups, each inside the one before; objects go into the last.
class NestedPage {
 public:
  explicit NestedPage(int groups) {
    page_->StoreAttribute(WBAttr::kElementType, std::make_shared<WBUint32Attr>(1));
    page_->StoreAttribute(WBAttr::kElementID, std::make_shared<WBUint64Attr>(1));
    CWBElement* parent = page_.get();
    for (int i = 0; i < groups; ++i) {
      auto group = Place(std::make_shared<CWBObjGroup>(), *parent);
      groups_.push_back(group);
      parent = group.get();
    }
    innermost_ = parent;
  }

  std::shared_ptr<CWBObj> AddMember() { return Place(std::make_shared<PlainObj>(), *innermost_); }
  CWBObj& Top() { return *groups_.front(); }

 private:
  template <typename Kind>
  std::shared_ptr<Kind> Place(std::shared_ptr<Kind> obj, CWBElement& parent) {
    obj->StoreAttribute(WBAttr::kElementType, std::make_shared<WBUint32Attr>(2));
    obj->StoreAttribute(WBAttr::kElementID, std::make_shared<WBUint64Attr>(next_id_++));
    obj->StoreAttribute(WBAttr::kTransform, std::make_shared<WBFloatVectorAttr>(
                                                std::vector<float>{1, 0, 0, 1, 1, 2}));
    obj->StoreAttribute(WBAttr::kSize, std::make_shared<WBFloatPairAttr>(std::pair{10.f, 10.f}));
    obj->StoreAttribute(WBAttr::kParentID, std::make_shared<WBUint64Attr>(parent.GetID()));
    std::list<uint64_t> children;
    parent.GetChildren(children);
    children.push_back(obj->GetID());
    parent.StoreAttribute(WBAttr::kElementChildren, std::make_shared<WBListUint64Attr>(children));
    page_->RegisterObj(obj);
    return obj;
  }

  std::shared_ptr<CWBPage> page_ = std::make_shared<CWBPage>();
  std::vector<std::shared_ptr<CWBObjGroup>> groups_;
  CWBElement* innermost_ = nullptr;
  uint64_t next_id_ = 2;
};

void BM_WBObjWorldTransform(benchmark::State& state) {
  const auto depth = static_cast<int>(state.range(0));
  wbsdk::WBSdkContext context;
  wbsdk::ScopedWBSdkContext scope(context);
  NestedPage page(depth - 1);
  auto leaf = page.AddMember();
  for (auto _ : state) {
    WBMatrix matrix = kWBIdentity;
    benchmark::DoNotOptimize(leaf->GetWorldTransform(matrix));
    benchmark::DoNotOptimize(matrix);
  }
  state.SetLabel(std::to_string(depth) + " levels");
}
BENCHMARK(BM_WBObjWorldTransform)->Arg(1)->Arg(8)->Arg(32);

void BM_WBObjGroupMoveThenBounds(benchmark::State& state) {
  wbsdk::WBSdkContext context;
  wbsdk::ScopedWBSdkContext scope(context);
  NestedPage page(8);
  std::vector<std::shared_ptr<CWBObj>> members;
  for (int i = 0; i < 1000; ++i) members.push_back(page.AddMember());
  float x = 0;
  for (auto _ : state) {
    x += 1;
    page.Top().SetTransform({1, 0, 0, 1, x, 0});
    for (const auto& member : members) {
      WBObjRect box;
      benchmark::DoNotOptimize(member->GetTransformedBounds(box));
    }
  }
  state.SetLabel("1000 members, 8 groups deep, client mode off");
}
BENCHMARK(BM_WBObjGroupMoveThenBounds)->Unit(benchmark::kMicrosecond);

}  // namespace
