// The page's spatial index: filing, splitting, growing the root, removal along current bounds,
// the queries' node tests, the ordering of point hits, and bounds from peers that the tree
// cannot take (not finite, enormous, all on one point), and the answer that keeps each id once.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/wbsdk/data/wb_doc_test_support.h"

namespace wbsdk::data::test {
namespace {

// An object whose own point test can be told to refuse.
class RefusingObj : public CWBObjGeneric {
 public:
  bool HitTestPoint(WBObjPoint point, float tolerance) override {
    return accept && CWBObj::HitTestPoint(point, tolerance);
  }
  bool accept = true;
};

// An object whose bounds are whatever a peer made of them; its own tests accept everything.
class WildObj : public CWBObjGeneric {
 public:
  uint32_t GetTransformedBounds(WBObjRect& bounds) override {
    bounds = wild;
    return 0;
  }
  bool HitTestPoint(WBObjPoint, float) override { return true; }
  bool IsInsideRect(const WBObjRect&) override { return false; }
  WBObjRect wild;
};

class WBQuadtreeTest : public WBDocTest {
 protected:
  CWBQuadtree& Root() { return *page_->SpatialIndex()->Root(); }
  std::vector<uint64_t> Hits(WBObjPoint p, float tolerance = 0) {
    std::list<std::shared_ptr<IWBObj>> hits;
    page_->HitTestPoint(p, hits, tolerance);
    return Ids(hits);
  }
  // The four objects of the split: one in quadrant 0, one in 1, one across x = 1000, one in 3.
  void FillFour() {
    a_ = Box(10, {100, 100, 200, 200});
    b_ = Box(10, {1100, 100, 1200, 200});
    c_ = Box(10, {900, 100, 1100, 200});
    d_ = Box(10, {1500, 1500, 1600, 1600});
  }
  std::shared_ptr<CWBObj> a_, b_, c_, d_;
};

TEST_F(WBQuadtreeTest, TheFourthObjectSplitsTheRootAndInsideObjectsMoveDown) {
  a_ = Box(10, {100, 100, 200, 200});
  b_ = Box(10, {1100, 100, 1200, 200});
  c_ = Box(10, {900, 100, 1100, 200});
  EXPECT_TRUE(Root().IsLeaf());
  EXPECT_EQ(Root().ObjIds().size(), 3u);
  d_ = Box(10, {1500, 1500, 1600, 1600});
  ASSERT_FALSE(Root().IsLeaf());
  EXPECT_EQ(Root().Child(0)->Rect(), (WBObjRect{0, 0, 1000, 1000}));
  EXPECT_EQ(Root().Child(3)->Rect(), (WBObjRect{1000, 1000, 2000, 2000}));
  EXPECT_EQ(Root().ObjIds(), WBIdHashSet{c_->GetID()});
  EXPECT_EQ(Root().Child(0)->ObjIds(), WBIdHashSet{a_->GetID()});
  EXPECT_EQ(Root().Child(1)->ObjIds(), WBIdHashSet{b_->GetID()});
  EXPECT_TRUE(Root().Child(2)->ObjIds().empty());
  EXPECT_EQ(Root().Child(3)->ObjIds(), WBIdHashSet{d_->GetID()});
}

TEST_F(WBQuadtreeTest, AnObjectFarOutsideGrowsTheRootOnceAndIsFiledWhenFiledAgain) {
  auto far = Box(10, {5000, 100, 5100, 200});
  EXPECT_EQ(Root().Rect(), (WBObjRect{0, 0, 4000, 4000}));
  EXPECT_TRUE(Root().IsSubtreeEmpty());  // not in the tree ...
  EXPECT_EQ(page_->SpatialIndex()->Unfiled(), WBIdHashSet{far->GetID()});
  EXPECT_EQ(Hits({5050, 150}), std::vector<uint64_t>{far->GetID()});  // ... but found
  page_->UpdateObjInIndex(*far);
  EXPECT_EQ(Root().Rect(), (WBObjRect{0, 0, 8000, 8000}));
  EXPECT_FALSE(Root().IsSubtreeEmpty());
  EXPECT_TRUE(page_->SpatialIndex()->Unfiled().empty());
  EXPECT_EQ(Hits({5050, 150}), std::vector<uint64_t>{far->GetID()});
}

TEST_F(WBQuadtreeTest, AnObjectLeftOfTheRootGrowsItTowardTheMinCorner) {
  auto left = Box(10, {-100, 100, 0, 200});
  EXPECT_EQ(Root().Rect(), (WBObjRect{-2000, -2000, 2000, 2000}));
  EXPECT_EQ(Root().ObjIds(), WBIdHashSet{left->GetID()});
  EXPECT_EQ(Root().Child(3)->Rect(), (WBObjRect{0, 0, 2000, 2000}));
}

TEST_F(WBQuadtreeTest, APointQueryKeepsWhatTheObjectsOwnTestsAccept) {
  auto yes = Prepared<RefusingObj>(10, {100, 100, 200, 200});
  auto no = Prepared<RefusingObj>(10, {100, 100, 200, 200});
  no->accept = false;
  page_->AddObj(yes);
  page_->AddObj(no);
  EXPECT_EQ(Hits({150, 150}), std::vector<uint64_t>{yes->GetID()});
  EXPECT_TRUE(Hits({500, 500}).empty());
}

TEST_F(WBQuadtreeTest, AnOpaqueShapeHidesTheHitsBehindIt) {
  auto behind = Box(10, {100, 100, 200, 200});
  auto shape = Box(1, {110, 110, 190, 190});
  auto front = Box(10, {140, 140, 160, 160});
  shape->SetFillColor(0x102030FF);
  EXPECT_EQ(Hits({150, 150}), (std::vector<uint64_t>{shape->GetID(), front->GetID()}));
  shape->SetFillColor(0x102030FE);
  EXPECT_EQ(Hits({150, 150}),
            (std::vector<uint64_t>{behind->GetID(), shape->GetID(), front->GetID()}));
}

TEST_F(WBQuadtreeTest, LinesAndScribblesComeAfterEveryOtherHit) {
  auto line = Box(2, {0, 0, 1000, 1000});
  auto big = Box(1, {100, 100, 400, 400});
  auto small = Box(1, {140, 140, 160, 160});
  auto scribble = Box(6, {120, 120, 180, 180});
  EXPECT_EQ(Hits({150, 150}),
            (std::vector<uint64_t>{big->GetID(), small->GetID(), line->GetID(), scribble->GetID()}));
}

TEST_F(WBQuadtreeTest, HitsFollowTheZorderAfterEveryChange) {
  auto a = Box(10, {100, 100, 200, 200});
  auto b = Box(10, {150, 150, 250, 250});
  auto hits = [&] {
    std::list<std::shared_ptr<IWBObj>> found;
    page_->GetObjsIntersectingRect({0, 0, 300, 300}, found);
    return Ids(found);
  };
  EXPECT_EQ(hits(), (std::vector<uint64_t>{a->GetID(), b->GetID()}));
  a->SetSelectState(3, true);  // a local mark: the order stays
  EXPECT_EQ(hits(), (std::vector<uint64_t>{a->GetID(), b->GetID()}));
  page_->MoveObjFront(a->GetID());
  EXPECT_EQ(hits(), (std::vector<uint64_t>{b->GetID(), a->GetID()}));
  // A group takes a member out of the page's list.
  auto group = std::dynamic_pointer_cast<CWBObjGroup>(WBDataFactory::CreateWBObj(5));
  group->SetTransformEx(kWBIdentity, false);
  page_->AddObj(group);
  group->Group({b}, true);
  EXPECT_EQ(hits(), (std::vector<uint64_t>{a->GetID(), b->GetID()}));
  group->Ungroup(true);  // b takes the group's place, in front of a
  auto c = Box(10, {120, 120, 130, 130});
  EXPECT_EQ(hits(), (std::vector<uint64_t>{a->GetID(), b->GetID(), c->GetID()}));
  doc_->CommitOperations();
  page_->RemoveObj(b->GetID(), true);
  EXPECT_EQ(hits(), (std::vector<uint64_t>{a->GetID(), c->GetID()}));
  doc_->Undo();  // b back, last on the page
  EXPECT_EQ(hits(), (std::vector<uint64_t>{a->GetID(), c->GetID(), b->GetID()}));
}

TEST_F(WBQuadtreeTest, GroupsAreNeverFiledNorReturned) {
  auto group = std::dynamic_pointer_cast<CWBObjGroup>(WBDataFactory::CreateWBObj(5));
  group->SetTransformEx(kWBIdentity, false);
  page_->AddObj(group);
  auto member = Box(10, {100, 100, 200, 200});
  group->Group({member}, true);
  EXPECT_EQ(Root().ObjIds(), WBIdHashSet{member->GetID()});
  EXPECT_TRUE(page_->SpatialIndex()->Unfiled().empty());
  EXPECT_EQ(Hits({150, 150}), std::vector<uint64_t>{member->GetID()});
  std::list<std::shared_ptr<IWBObj>> inside;
  page_->GetObjsIntersectingRect({0, 0, 2000, 2000}, inside);
  EXPECT_EQ(Ids(inside), std::vector<uint64_t>{member->GetID()});
}

TEST_F(WBQuadtreeTest, APointOnASplitLineFindsOnlyTheRootsObjects) {
  FillFour();
  // b's own test accepts (1000, 150) with tolerance 200, but its quadrant is never visited.
  EXPECT_EQ(Hits({1000, 150}, 200), std::vector<uint64_t>{c_->GetID()});
  // Just left of b's quadrant, within the tolerance of b: not found either.
  EXPECT_EQ(Hits({999, 150}, 150), std::vector<uint64_t>{c_->GetID()});
  EXPECT_TRUE(Hits({0, 150}, 500).empty());  // on the root's border
}

TEST_F(WBQuadtreeTest, RemovalSearchesAlongTheCurrentBoundsAndStaleEntriesReportOnce) {
  FillFour();
  // a moves into quadrant 3: the re-filing looks for it along its new bounds and misses the
  // entry in quadrant 0.
  a_->SetTransformEx({1, 0, 0, 1, 1750, 1750}, false);
  EXPECT_EQ(Root().Child(0)->ObjIds(), WBIdHashSet{a_->GetID()});
  EXPECT_TRUE(Hits({150, 150}).empty());
  EXPECT_EQ(Hits({1750, 1750}), std::vector<uint64_t>{a_->GetID()});
  std::list<std::shared_ptr<IWBObj>> all;
  page_->GetObjsIntersectingRect({0, 0, 2000, 2000}, all);
  const auto ids = Ids(all);
  EXPECT_EQ(std::count(ids.begin(), ids.end(), a_->GetID()), 1);
  // Removing the others empties quadrants 1 and 3's searches; the root merges only when every
  // quadrant is empty, which the stale entry prevents.
  page_->RemoveObj(b_->GetID(), false);
  page_->RemoveObj(d_->GetID(), false);
  page_->RemoveObj(a_->GetID(), false);
  EXPECT_FALSE(Root().IsLeaf());
  EXPECT_EQ(Root().Child(0)->ObjIds(), WBIdHashSet{a_->GetID()});
  EXPECT_TRUE(Hits({150, 150}).empty());  // the entry names no object of the page any more
}

TEST_F(WBQuadtreeTest, RemovingTheLastIdsBelowASplitMergesTheChildren) {
  FillFour();
  page_->RemoveObj(a_->GetID(), false);
  page_->RemoveObj(b_->GetID(), false);
  EXPECT_FALSE(Root().IsLeaf());
  page_->RemoveObj(d_->GetID(), false);
  EXPECT_TRUE(Root().IsLeaf());
  EXPECT_EQ(Root().ObjIds(), WBIdHashSet{c_->GetID()});
}

TEST_F(WBQuadtreeTest, BoundsThatAreNotFiniteStayFindableOutsideTheTree) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (WBObjRect wild : {WBObjRect{nan, 0, 10, 10}, WBObjRect{0, 0, inf, 10},
                         WBObjRect{-inf, -inf, inf, inf}}) {
    auto obj = Prepared<WildObj>(10, {0, 0, 1, 1});
    obj->wild = wild;
    ASSERT_EQ(page_->AddObj(obj), 0u);
    EXPECT_TRUE(page_->SpatialIndex()->Unfiled().count(obj->GetID()));
    const auto hits = Hits({5, 5});
    EXPECT_EQ(std::count(hits.begin(), hits.end(), obj->GetID()), 1);
  }
  EXPECT_EQ(Root().Rect(), (WBObjRect{0, 0, 2000, 2000}));
}

TEST_F(WBQuadtreeTest, TheRootStopsGrowingAtItsCap) {
  auto far = Prepared<WildObj>(10, {0, 0, 1, 1});
  far->wild = {1e30f, 1e30f, 1e30f + 1, 1e30f + 1};
  page_->AddObj(far);
  for (int i = 0; i < 40; ++i) page_->UpdateObjInIndex(*far);
  const WBObjRect r = Root().Rect();
  EXPECT_LE(r.right - r.left, CWBQuadtreeSpatialIndexing::kMaxRootExtent);
  EXPECT_TRUE(page_->SpatialIndex()->Unfiled().count(far->GetID()));
  EXPECT_EQ(Hits({5, 5}), std::vector<uint64_t>{far->GetID()});
}

TEST_F(WBQuadtreeTest, ManyObjectsOnOnePointStopSplittingAtTheDepthCap) {
  std::vector<uint64_t> ids;
  for (int i = 0; i < 12; ++i) {
    auto obj = Prepared<WildObj>(10, {0, 0, 1, 1});
    obj->wild = {500.25f, 500.25f, 500.25f, 500.25f};
    page_->AddObj(obj);
    ids.push_back(obj->GetID());
  }
  int depth = 0;
  for (CWBQuadtree* node = &Root(); !node->IsLeaf(); node = node->Child(0)) ++depth;
  EXPECT_LE(depth, CWBQuadtree::kMaxDepth);
  std::list<std::shared_ptr<IWBObj>> inside;
  page_->GetObjsIntersectingRect({500, 500, 501, 501}, inside);
  EXPECT_EQ(inside.size(), 12u);
}

// A query's answer keeps each id once, in the order first met, through the growth of its table
// (ids that collide in it, id 0 included) and across clears that reuse the table.
TEST(WBHitIdsTest, KeepsEachIdOnceInTheOrderFirstMet) {
  std::vector<uint64_t> many;
  for (uint64_t i = 0; i < 500; ++i) many.push_back(i << 40);  // low bits alike
  struct Case {
    const char* name;
    std::vector<uint64_t> added;
    std::vector<uint64_t> expected;
  };
  const std::vector<Case> cases = {
      {"empty", {}, {}},
      {"repeats", {7, 3, 7, 7, 3, 9}, {7, 3, 9}},
      {"zero", {0, 5, 0, 0}, {0, 5}},
      {"largest", {~0ull, 1, ~0ull}, {~0ull, 1}},
      {"through growth", many, many},
  };
  WBHitIds ids;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ids.Clear();
    for (uint64_t id : c.added) ids.Add(id);
    // Every id once more: none is taken again.
    for (uint64_t id : c.added) EXPECT_FALSE(ids.Add(id));
    EXPECT_EQ(ids.Ids(), c.expected);
  }
  ids.Clear();
  EXPECT_TRUE(ids.Add(many[10]));  // what the last round held is gone
  EXPECT_EQ(ids.Size(), 1u);
}

}  // namespace
}  // namespace wbsdk::data::test
