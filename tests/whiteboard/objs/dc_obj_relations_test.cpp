// A drawable's surroundings: its page, parent group and enclosing groups, the outermost
// fallback-drawn group around it, the stacking moves on its page, the connector lines attached to
// it, and the reaction to an outside change of its transform.
#include <gtest/gtest.h>

#include "tests/whiteboard/objs/dc_obj_fixture.h"

namespace dc_obj_test {
namespace {

using DCObjRelationsTest = DCObjTest;

TEST_F(DCObjRelationsTest, TheParentIsTheEnclosingGroup) {
  auto child = AddShape();
  auto inner = AddGroup({child});
  auto outer = AddGroup({inner});
  ASSERT_NE(Wrap(child)->GetParent(), nullptr);
  EXPECT_EQ(Wrap(child)->GetParent()->GetObjID(), ObjId(inner));
  EXPECT_EQ(Wrap(inner)->GetParent()->GetObjID(), ObjId(outer));
  // The page is no parent drawable, but it is the parent element.
  EXPECT_EQ(Wrap(outer)->GetParent(), nullptr);
  auto page_element = Wrap(outer)->GetParentElement();
  ASSERT_NE(page_element, nullptr);
  EXPECT_NE(page_element->QueryPage(), nullptr);
}

TEST_F(DCObjRelationsTest, TheTopLevelGroupIsTheOutermostFallbackDrawnOne) {
  auto child = AddShape();
  auto inner = AddGroup({child});
  auto outer = AddGroup({inner});
  struct Case {
    const char* name;
    bool inner_fallback;
    bool outer_fallback;
    std::shared_ptr<wbsdk::data::IWBObj> expected;
  };
  const Case cases[] = {
      {"all renderable", false, false, nullptr},
      {"inner fallback", true, false, inner},
      {"outer fallback around a renderable group", false, true, outer},
      {"both fallback", true, true, outer},
  };
  for (const Case& c : cases) {
    dynamic_cast<wbsdk::data::CWBObj&>(*inner).SetLocalFlagA(!c.inner_fallback);
    dynamic_cast<wbsdk::data::CWBObj&>(*outer).SetLocalFlagA(!c.outer_fallback);
    auto top = GetTopLevelGroup(Wrap(child));
    EXPECT_EQ(top ? top->GetWBObj() : nullptr, c.expected) << c.name;
    EXPECT_EQ(IsTopLevelObj(Wrap(child)), c.expected == nullptr) << c.name;
  }
  // The group itself is at the top; an empty object is too.
  EXPECT_TRUE(IsTopLevelObj(Wrap(outer)));
  EXPECT_TRUE(IsTopLevelObj(nullptr));
}

TEST_F(DCObjRelationsTest, StackingMovesReorderThePage) {
  auto a = AddShape();
  auto b = AddShape();
  auto c = AddShape();
  const uint64_t ia = ObjId(a), ib = ObjId(b), ic = ObjId(c);
  ASSERT_EQ(ZOrder(), (std::vector<uint64_t>{ia, ib, ic}));

  EXPECT_EQ(Wrap(a)->MoveForward(), 0u);
  EXPECT_EQ(ZOrder(), (std::vector<uint64_t>{ib, ia, ic}));
  EXPECT_EQ(Wrap(b)->MoveToFront(), 0u);
  EXPECT_EQ(ZOrder(), (std::vector<uint64_t>{ia, ic, ib}));
  EXPECT_EQ(Wrap(b)->MoveBackward(), 0u);
  EXPECT_EQ(ZOrder(), (std::vector<uint64_t>{ia, ib, ic}));
  EXPECT_EQ(Wrap(c)->MoveToBack(), 0u);
  EXPECT_EQ(ZOrder(), (std::vector<uint64_t>{ic, ia, ib}));
  // Already in front, or already at the back: nothing to do.
  EXPECT_EQ(Wrap(b)->MoveToFront(), 0u);
  EXPECT_EQ(Wrap(c)->MoveBackward(), 0u);
  EXPECT_EQ(ZOrder(), (std::vector<uint64_t>{ic, ia, ib}));
  // Not on a page.
  EXPECT_EQ(Wrap(MakeObj(1, kBox))->MoveForward(), 1u);
}

TEST_F(DCObjRelationsTest, ConnectedLinesAreTheRenderableOnesTouchingTheObject) {
  auto box = AddShape();
  auto other = AddShape();
  auto both_ends = AddLine();
  auto to_other = AddLine();
  auto hidden = AddLine();
  auto start_only = AddLine();
  both_ends->QueryLine()->SetStartObj(box);
  both_ends->QueryLine()->SetEndObj(box);
  to_other->QueryLine()->SetStartObj(other);
  hidden->QueryLine()->SetEndObj(box);
  MakeFallback(hidden);
  start_only->QueryLine()->SetStartObj(other);
  start_only->QueryLine()->SetEndObj(box);

  std::vector<uint64_t> ids;
  for (const auto& line : Wrap(box)->GetConnectedLines()) {
    ASSERT_NE(line, nullptr);
    ids.push_back(line->GetObjID());
  }
  EXPECT_EQ(ids, (std::vector<uint64_t>{ObjId(both_ends), ObjId(start_only)}));
}

std::vector<uint64_t> Ids(const std::vector<std::shared_ptr<wbsdk::data::IWBObj>>& objs) {
  std::vector<uint64_t> ids;
  for (const auto& obj : objs) ids.push_back(ObjElementId(obj));
  return ids;
}

TEST_F(DCObjRelationsTest, ATopLevelObjectHasNoGroupsButItsPage) {
  auto obj = Wrap(AddShape());
  EXPECT_EQ(obj->GetParentGroup(), nullptr);
  EXPECT_EQ(obj->GetOutermostGroup(), nullptr);
  EXPECT_EQ(obj->GetParent(), nullptr);
  EXPECT_TRUE(obj->GetAncestorGroups(true).empty());
  EXPECT_TRUE(obj->GetAncestorGroups(false).empty());
  EXPECT_EQ(obj->GetPage(), ActiveDataPage());
  EXPECT_EQ(obj->GetSingleWBObj(), obj->GetWBObj());
  // Off any page: no page either.
  EXPECT_EQ(Wrap(MakeObj(1, kBox))->GetPage(), nullptr);
}

TEST_F(DCObjRelationsTest, TheEnclosingGroupsRunEitherWay) {
  auto child = AddShape();
  auto g1 = AddGroup({child});
  auto g2 = AddGroup({g1});
  auto obj = Wrap(child);
  EXPECT_EQ(Ids(obj->GetAncestorGroups(true)), (std::vector<uint64_t>{ObjId(g2), ObjId(g1)}));
  EXPECT_EQ(Ids(obj->GetAncestorGroups(false)), (std::vector<uint64_t>{ObjId(g1), ObjId(g2)}));
  // The outermost group's drawable is its live one.
  auto outer = Wrap(g2);
  EXPECT_EQ(obj->GetOutermostGroup(), outer);
  ASSERT_NE(obj->GetParent(), nullptr);
  EXPECT_EQ(obj->GetParent()->GetWBObj(), g1);
  ASSERT_NE(obj->GetParentGroup(), nullptr);
  EXPECT_EQ(obj->GetParentGroup()->QueryObj(), g1);
  EXPECT_EQ(obj->GetPage(), ActiveDataPage());
}

TEST_F(DCObjRelationsTest, ACollectionStandsForItsOnlyMember) {
  auto a = AddShape();
  auto b = AddShape();
  auto group = AddGroup({a});
  auto one = MakeDCObjs({a});
  EXPECT_EQ(one->GetSingleWBObj(), a);
  EXPECT_EQ(one->GetPage(), ActiveDataPage());
  EXPECT_EQ(Ids(one->GetAncestorGroups(true)), (std::vector<uint64_t>{ObjId(group)}));
  EXPECT_NE(one->GetParentElement(), nullptr);
  // It has no data object of its own: no parent drawable.
  EXPECT_EQ(one->GetParent(), nullptr);
  auto two = MakeDCObjs({a, b});
  EXPECT_EQ(two->GetSingleWBObj(), nullptr);
  EXPECT_EQ(two->GetPage(), nullptr);
  EXPECT_TRUE(two->GetAncestorGroups(true).empty());
  EXPECT_EQ(two->GetParentElement(), nullptr);
  EXPECT_EQ(MakeDCObjs({})->GetPage(), nullptr);
}

TEST_F(DCObjRelationsTest, AnObjectHasItsOwnIdOnly) {
  auto a = AddShape();
  auto obj = Wrap(a);
  EXPECT_TRUE(obj->HasObjID(ObjId(a)));
  EXPECT_FALSE(obj->HasObjID(ObjId(a) + 1));
  EXPECT_FALSE(obj->HasObjID(kDCNoObjId));
}

// Parent ids come from peers: b's parent is a, whose parent is b. The walk up stops where the
// chain repeats and logs it; no page lies at its end.
TEST_F(DCObjRelationsTest, AParentChainThatLoopsEndsTheGroupList) {
  auto child = AddShape();
  auto a = AddGroup({child});
  auto b = AddGroup({a});
  Element(b).SetParentIDEx(ObjId(a), false);
  auto obj = Wrap(child);
  EXPECT_EQ(Ids(obj->GetAncestorGroups(false)), (std::vector<uint64_t>{ObjId(a), ObjId(b)}));
  EXPECT_EQ(Ids(obj->GetAncestorGroups(true)), (std::vector<uint64_t>{ObjId(b), ObjId(a)}));
  EXPECT_EQ(obj->GetOutermostGroup(), Wrap(b));
  EXPECT_EQ(obj->GetPage(), nullptr);
  EXPECT_GE(DrawableLogLines(), 1u);
}

class DCObjTransformUpdateTest : public DCObjTest {};

TEST_F(DCObjTransformUpdateTest, ARenderableObjectEndsItsCapture) {
  // State 3: a captured picture stands in for the object until the change ends.
  for (uint32_t state : {0u, 1u, 2u, 3u}) {
    auto obj = Wrap(AddShape());
    obj->SetTransformState(state);
    EXPECT_EQ(obj->OnTransformUpdated(&doc_, false), state == 3) << "state " << state;
    EXPECT_EQ(obj->GetTransformState(), 0u) << "state " << state;
    EXPECT_FALSE(obj->IsTransformCaptured()) << "state " << state;
  }
}

TEST_F(DCObjTransformUpdateTest, AFallbackObjectAsksForACapture) {
  struct Case {
    const char* name;
    uint32_t state;
    bool flag_b;
    uint32_t state_after;
    bool flag_b_after;
  };
  const Case cases[] = {
      {"idle", 0, false, 1, false},          {"after a capture", 3, false, 1, false},
      {"asked already", 1, false, 1, false}, {"being captured", 2, false, 2, true},
      {"marked already", 0, true, 0, true},
  };
  for (const Case& c : cases) {
    for (CDCDoc* document : {static_cast<CDCDoc*>(nullptr), &doc_}) {
      auto data = AddShape();
      MakeFallback(data);
      auto obj = Wrap(data);
      obj->SetTransformState(c.state);
      if (c.flag_b) obj->SetLocalFlagB();
      EXPECT_FALSE(obj->OnTransformUpdated(document, false)) << c.name;
      // Asked for (1), a document's capture goes on to waiting (2).
      const bool captured = document != nullptr && c.state != 1 && c.state_after == 1;
      const uint32_t expected = captured ? 2 : c.state_after;
      EXPECT_EQ(obj->GetTransformState(), expected) << c.name;
      EXPECT_EQ(obj->GetLocalFlagB(), c.flag_b_after) << c.name;
    }
  }
}

TEST_F(DCObjTransformUpdateTest, InsideAFallbackGroupTheGroupAnswers) {
  auto child = AddShape();
  auto group = AddGroup({child});
  MakeFallback(group);
  auto obj = Wrap(child);
  obj->SetTransformState(3);
  EXPECT_FALSE(obj->OnTransformUpdated(&doc_, false));
  // The child keeps its state; the group is the one captured again (asked for, then waiting).
  EXPECT_EQ(obj->GetTransformState(), 3u);
  EXPECT_EQ(Wrap(group)->GetTransformState(), 2u);
}

}  // namespace
}  // namespace dc_obj_test
