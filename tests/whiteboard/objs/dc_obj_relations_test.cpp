// A drawable's surroundings: its parent group, the outermost fallback-drawn group around it, the
// stacking moves on its page, the connector lines attached to it, and the reaction to an
// outside change of its transform.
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
