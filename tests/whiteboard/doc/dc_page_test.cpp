// The page handle: adding and removing drawables (groups dissolved, connectors followed), hit
// tests, the selected top-level objects, drawing a region, and the page's id and colour.
#include <gtest/gtest.h>

#include <cmath>

#include "render/anno_layer_draw_session.h"
#include "tests/whiteboard/doc/dc_page_test_support.h"
#include "tests/whiteboard/objs/dc_obj_test_support.h"
#include "whiteboard/objs/dc_obj_line.h"
#include "whiteboard/objs/dc_objs.h"

namespace dc_doc_test {
namespace {

using wbsdk::data::IWBObj;
using wbsdk::data::WBMatrix;

using DCPageObjsTest = DCPageTest;

TEST_F(DCPageObjsTest, IdAndBackgroundColourOfADataPage) {
  EXPECT_EQ(GetWBPageId(nullptr), 0u);
  EXPECT_EQ(GetWBPageId(first_page_), PageId(first_page_));
  EXPECT_EQ(GetPageBackgroundColor(nullptr), 0u);
  EXPECT_EQ(GetPageBackgroundColor(first_page_), 0u);  // no colour stored
  first_page_->SetAttr17(0x11223344);  // red 0x11, green 0x22, blue 0x33, alpha 0x44
  EXPECT_EQ(GetPageBackgroundColor(first_page_), 0x00332211u);

  const std::shared_ptr<CDCPage> page = MakeDCPage(first_page_);
  EXPECT_EQ(page->ImageRequestCount(), 0u);
  EXPECT_EQ(page->BackgroundColor(), 0x00FFFFFFu);
  EXPECT_EQ(page->BackgroundAlpha(), 1.0f);
}

TEST_F(DCPageObjsTest, AFullPageTakesNoMoreObjectsAndSaysSo) {
  // Thousands of adds: neither the document nor the service need hear of them.
  forwarder_.forwarding = false;
  bool sending = true;
  Data().SetSendLocalEvents(false, sending);
  const std::shared_ptr<CDCPage> page = ActivePage();
  ASSERT_NE(page, nullptr);
  for (uint32_t i = 0; i < kDCMaxPageObjects; ++i) {
    const float x = static_cast<float>(i % 60) * 30;
    const float y = static_cast<float>(i / 60) * 30;
    AddObj(3, {x, y, x + 10, y + 10});
  }

  auto last = MakeObj(3, {0, 0, 10, 10});
  EXPECT_EQ(page->AddObj(std::make_shared<dc_obj_test::PlainDCObj>(last)), 0u);  // 3,000 held: one more goes on
  EXPECT_TRUE(OnPage(last));
  auto refused = MakeObj(3, {0, 0, 10, 10});
  EXPECT_EQ(page->AddObj(std::make_shared<dc_obj_test::PlainDCObj>(refused)), 0u);  // 3,001 held: refused
  EXPECT_FALSE(OnPage(refused));
  uint32_t count = 0;
  ActiveDataPage()->GetObjCount(count);
  EXPECT_EQ(count, kDCMaxPageObjects + 1);
}

TEST_F(DCPageObjsTest, AddAndRemoveTakeObjectsAndCollections) {
  const std::shared_ptr<CDCPage> page = ActivePage();
  auto a = MakeObj(3, {0, 0, 10, 10});
  auto b = MakeObj(3, {20, 0, 30, 10});
  auto both = std::make_shared<CDCObjs>();
  both->Add(std::make_shared<dc_obj_test::PlainDCObj>(a));
  both->Add(std::make_shared<dc_obj_test::PlainDCObj>(b));
  EXPECT_EQ(page->AddObj(both), 0u);
  EXPECT_TRUE(OnPage(a));
  EXPECT_TRUE(OnPage(b));
  EXPECT_EQ(page->AddObj(std::make_shared<CDCObjs>()), 0u);
  EXPECT_EQ(page->AddObj(nullptr), 1u);
  EXPECT_EQ(page->AddObj(std::make_shared<dc_obj_test::PlainDCObj>(nullptr)), 1u);  // nothing to add
  EXPECT_EQ(page->RemoveObj(both), 0u);
  EXPECT_FALSE(OnPage(a));
  EXPECT_FALSE(OnPage(b));
  EXPECT_EQ(page->RemoveObj(nullptr), 1u);
  EXPECT_EQ(page->RemoveObj(std::make_shared<dc_obj_test::PlainDCObj>(nullptr)), 1u);

  CDCPage none(nullptr);
  EXPECT_EQ(none.AddObj(std::make_shared<dc_obj_test::PlainDCObj>(a)), 1u);
  EXPECT_EQ(none.RemoveObj(std::make_shared<dc_obj_test::PlainDCObj>(a)), 1u);
  EXPECT_EQ(none.RemoveDataObj(a), 1u);
  EXPECT_TRUE(none.GetAllObjs().empty());
  EXPECT_EQ(none.FindObj(ObjId(a)), nullptr);
}

// The page holds [X, G, Y] with the group G = [O, M]: when O goes, M takes G's place.
class DCPageGroupTest : public DCPageTest {
 protected:
  void SetUp() override {
    x_ = AddObj(3, {0, 0, 10, 10});
    o_ = AddObj(1, {100, 100, 120, 120});
    m_ = AddObj(1, {200, 100, 220, 120});
    group_ = GroupOf({o_, m_});
    y_ = AddObj(3, {300, 0, 310, 10});
  }
  std::list<uint64_t> PageChildren() { return Children(first_page_->QueryElement()); }

  std::shared_ptr<IWBObj> x_, o_, m_, group_, y_;
};

TEST_F(DCPageGroupTest, RemovingOneOfTwoMembersPutsTheOtherInTheGroupsPlace) {
  ASSERT_EQ(PageChildren(), (std::list<uint64_t>{ObjId(x_), ObjId(group_), ObjId(y_)}));
  EXPECT_EQ(ActivePage()->RemoveDataObj(o_), 0u);
  EXPECT_EQ(PageChildren(), (std::list<uint64_t>{ObjId(x_), ObjId(m_), ObjId(y_)}));
  EXPECT_FALSE(OnPage(o_));
  EXPECT_FALSE(OnPage(group_));
  uint64_t parent = 0;
  m_->QueryElement()->GetParentID(parent);
  EXPECT_EQ(parent, PageId(first_page_));
}

TEST_F(DCPageGroupTest, TheRemainingMemberStaysWhereItStoodOnThePage) {
  // Moving the group moves what it holds: M's own transform is relative to it.
  ASSERT_EQ(group_->SetTransform({1, 0, 0, 1, 100, 50}), 0u);
  const WBMatrix before = World(m_);
  ASSERT_EQ(before[4], 310.0f);  // 210 moved by 100
  ASSERT_EQ(before[5], 160.0f);  // 110 moved by 50
  EXPECT_EQ(ActivePage()->RemoveDataObj(o_), 0u);
  EXPECT_EQ(World(m_), before);
}

TEST_F(DCPageGroupTest, OfThreeMembersOnlyTheRemovedOneGoes) {
  auto n = AddObj(1, {400, 100, 420, 120});
  ASSERT_EQ(group_->QueryGroup()->Group({n}), 0u);
  ASSERT_EQ(Children(group_->QueryElement()).size(), 3u);
  EXPECT_EQ(ActivePage()->RemoveDataObj(o_), 0u);
  EXPECT_EQ(Children(group_->QueryElement()), (std::list<uint64_t>{ObjId(m_), ObjId(n)}));
  EXPECT_EQ(PageChildren(), (std::list<uint64_t>{ObjId(x_), ObjId(group_), ObjId(y_)}));
  EXPECT_FALSE(OnPage(o_));
}

TEST_F(DCPageGroupTest, RemovingTheGroupTakesEverythingInIt) {
  DCDetachedLines lines;
  EXPECT_EQ(ActivePage()->RemoveDataObjTree(group_, lines), 0u);
  EXPECT_FALSE(OnPage(group_));
  EXPECT_FALSE(OnPage(o_));
  EXPECT_FALSE(OnPage(m_));
  EXPECT_EQ(PageChildren(), (std::list<uint64_t>{ObjId(x_), ObjId(y_)}));
}

TEST_F(DCPageGroupTest, AGroupNamingAChildNotOnThePageStays) {
  group_->QueryElement()->SetChildren({ObjId(o_), 0x7777, ObjId(m_)});
  DCDetachedLines lines;
  EXPECT_EQ(ActivePage()->RemoveDataObjTree(group_, lines), 1u);
  EXPECT_FALSE(OnPage(o_));  // listed before the unknown id: gone
  EXPECT_TRUE(OnPage(m_));
  EXPECT_TRUE(OnPage(group_));
}

// Children lists come from peers: one naming the group itself or one of its ancestors must not
// make the removal endless.
TEST_F(DCPageObjsTest, AChildrenListThatLeadsBackIsRemovedOnce) {
  for (const bool names_ancestor : {false, true}) {
    SCOPED_TRACE(names_ancestor ? "names its ancestor" : "names itself");
    auto a = AddObj(1, {0, 0, 10, 10});
    auto b = AddObj(1, {20, 0, 30, 10});
    auto inner = GroupOf({a, b});
    auto outer = GroupOf({inner});
    std::list<uint64_t> looped = Children(inner->QueryElement());
    looped.push_back(ObjId(names_ancestor ? outer : inner));
    inner->QueryElement()->SetChildren(looped);

    DCDetachedLines lines;
    EXPECT_EQ(ActivePage()->RemoveDataObjTree(outer, lines), 0u);
    for (const auto& obj : {outer, inner, a, b}) EXPECT_FALSE(OnPage(obj));
    EXPECT_TRUE(Children(first_page_->QueryElement()).empty());
  }
}

TEST_F(DCPageObjsTest, ConnectorFollowsTheRemovalOfWhatItJoins) {
  auto a = AddObj(1, {0, 0, 20, 20});
  auto b = AddObj(1, {100, 0, 120, 20});
  auto line = AddConnector(a, b, {10, 10}, {110, 10});
  auto drawable = std::dynamic_pointer_cast<CDCObjLine>(CreateDCObjFromElement(line));
  ASSERT_NE(drawable, nullptr);
  ASSERT_NE(drawable->GetStartObj(), nullptr);

  EXPECT_EQ(ActivePage()->RemoveDataObj(a), 0u);
  EXPECT_TRUE(OnPage(line));
  uint64_t start_id = 0;
  line->QueryLine()->GetStartObjID(start_id);
  EXPECT_EQ(start_id, wbsdk::data::kWBNoObj);  // detached, not left naming what went
  EXPECT_EQ(drawable->GetStartObj(), nullptr);
  ASSERT_NE(drawable->GetEndObj(), nullptr);
  EXPECT_EQ(drawable->GetEndObj()->GetObjID(), ObjId(b));

  EXPECT_EQ(ActivePage()->RemoveDataObj(b), 0u);
  EXPECT_FALSE(OnPage(line));
}

// The end that stays attached is routed anew: to the left side of b (connection point 2), though
// the stored point lay elsewhere; the detached start stays where it was.
TEST_F(DCPageObjsTest, AConnectorLosingOneEndIsReroutedToTheOther) {
  auto a = AddObj(1, {0, 0, 20, 20});
  auto b = AddObj(1, {100, 0, 120, 20});
  auto line = AddConnector(a, b, {10, 10}, {150, 40});
  line->QueryLine()->SetAttr55(2);
  ASSERT_EQ(ActivePage()->RemoveDataObj(a), 0u);
  auto drawable = std::dynamic_pointer_cast<CDCObjLine>(CreateDCObjFromElement(line));
  ASSERT_NE(drawable, nullptr);
  std::vector<tagAnnoPointF> points;
  ASSERT_EQ(drawable->GetPoints(points), 0u);
  ASSERT_EQ(points.size(), 2u);
  EXPECT_FLOAT_EQ(points.front().x, 10.0f);
  EXPECT_FLOAT_EQ(points.front().y, 10.0f);
  EXPECT_FLOAT_EQ(points.back().x, 100.0f);
  EXPECT_FLOAT_EQ(points.back().y, 10.0f);
}

// A connector that goes with the group it lies in is not looked at again afterwards.
TEST_F(DCPageObjsTest, AConnectorRemovedWithItsGroupIsNoFailure) {
  auto a = AddObj(1, {0, 0, 20, 20});
  auto line = AddConnector(a, nullptr, {10, 10}, {110, 10});
  auto group = GroupOf({a, line});
  EXPECT_EQ(ActivePage()->RemoveDataObj(group), 0u);
  EXPECT_FALSE(OnPage(line));
  EXPECT_FALSE(OnPage(a));
}

TEST_F(DCPageObjsTest, HitTestTakesTheUpperTopLevelObject) {
  auto lower = AddObj(1, {0, 0, 100, 100});
  auto upper = AddObj(1, {40, 40, 60, 60});
  const std::shared_ptr<CDCPage> page = ActivePage();
  auto hit = page->HitTestPoint(50, 50, 0, false, nullptr);
  ASSERT_NE(hit, nullptr);
  EXPECT_EQ(hit->GetObjID(), ObjId(upper));

  hit = page->HitTestPoint(50, 50, 0, false, std::make_shared<dc_obj_test::PlainDCObj>(upper));
  ASSERT_NE(hit, nullptr);
  EXPECT_EQ(hit->GetObjID(), ObjId(lower));
  EXPECT_EQ(page->HitTestPoint(500, 500, 0, false, nullptr), nullptr);
  EXPECT_EQ(CDCPage(nullptr).HitTestPoint(50, 50, 0, false, nullptr), nullptr);
}

TEST_F(DCPageObjsTest, PreferFilledPassesOverALineToTheShapeBelow) {
  auto shape = AddObj(1, {0, 0, 100, 100});
  AddConnector(nullptr, nullptr, {0, 50}, {100, 50});
  const std::shared_ptr<CDCPage> page = ActivePage();
  auto plain = page->HitTestPoint(50, 50, 2, false, nullptr);
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->GetObjType(), 2u);  // the line is on top
  auto filled = page->HitTestPoint(50, 50, 2, true, nullptr);
  ASSERT_NE(filled, nullptr);
  EXPECT_EQ(filled->GetObjID(), ObjId(shape));
}

TEST_F(DCPageObjsTest, HitTestPassesOverWhatANonRenderableGroupHolds) {
  auto below = AddObj(1, {0, 0, 100, 100});
  auto member = AddObj(1, {40, 40, 60, 60});
  auto group = GroupOf({member});
  MakeFallback(group);
  auto hit = ActivePage()->HitTestPoint(50, 50, 0, false, nullptr);
  ASSERT_NE(hit, nullptr);
  EXPECT_EQ(hit->GetObjID(), ObjId(below));
}

TEST_F(DCPageObjsTest, FindObjWrapsWhatThePageHolds) {
  auto obj = AddObj(1, {0, 0, 10, 10});
  auto found = ActivePage()->FindObj(ObjId(obj));
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->GetWBObj(), obj);
  EXPECT_EQ(ActivePage()->FindObj(0x7777), nullptr);
}

TEST_F(DCPageObjsTest, ASelectedGroupStandsForTheSelectedObjectsItHolds) {
  auto a = AddObj(1, {0, 0, 10, 10});
  auto b = AddObj(1, {20, 0, 30, 10});
  auto c = AddObj(1, {40, 0, 50, 10});
  auto group = GroupOf({a, b});
  for (const auto& obj : {a, c, group}) obj->SetSelectState(3, false);
  // In z-order: the group was made after c.
  EXPECT_EQ(IdsOf(ActivePage()->GetSelectedObjs()), (std::vector<uint64_t>{ObjId(c), ObjId(group)}));
  EXPECT_TRUE(CDCPage(nullptr).GetSelectedObjs().empty());
}

TEST_F(DCPageObjsTest, CollectObjsWithoutPageOrObjects) {
  CAnnoLayerDrawSession session(static_cast<CAnnoLayer*>(nullptr));
  EXPECT_EQ(CDCPage(nullptr).CollectObjs(session, {0, 0, 100, 100}), 1u);
  AddObj(1, {0, 0, 10, 10});
  EXPECT_EQ(ActivePage()->CollectObjs(session, {500, 500, 600, 600}), 0u);
}

// [X, G = [A, B], Y] all in the region: a non-renderable G is drawn once, in its first member's
// place, instead of its members; a renderable one leaves its members to draw themselves.
TEST_F(DCPageObjsTest, CollectObjsDrawsInOrderWithNonRenderableGroupsAsOne) {
  // The page keeps the drawables of its objects alive and the factory hands out those live
  // ones: the maker is installed before the objects exist, and outlives the pages.
  dc_obj_test::RecordingDCObjMaker maker;
  for (const bool fallback_group : {true, false}) {
    SCOPED_TRACE(fallback_group ? "non-renderable group" : "renderable group");
    maker.journal.clear();
    dc_obj_test::ScopedDCObjMaker installed(&maker);
    auto page = AddPage();
    ASSERT_EQ(doc_.SwitchToPage(page), 0u);
    auto x = AddObj(1, {0, 0, 10, 10});
    auto a = AddObj(1, {20, 0, 30, 10});
    auto b = AddObj(1, {40, 0, 50, 10});
    auto group = GroupOf({a, b});
    auto y = AddObj(1, {60, 0, 70, 10});
    if (fallback_group) MakeFallback(group);

    CAnnoLayerDrawSession session(static_cast<CAnnoLayer*>(nullptr));
    EXPECT_EQ(ActivePage()->CollectObjs(session, {-5, -5, 100, 20}), 0u);
    const std::vector<uint64_t> expected =
        fallback_group ? std::vector<uint64_t>{ObjId(x), ObjId(group), ObjId(y)}
                       : std::vector<uint64_t>{ObjId(x), ObjId(a), ObjId(b), ObjId(y)};
    EXPECT_EQ(maker.journal, expected);
  }
}

}  // namespace
}  // namespace dc_doc_test
