// The drawable collection: adding members, moving them together on their page, drawing them,
// and the normalisations around fallback-drawn groups.
#include <gtest/gtest.h>

#include "tests/whiteboard/objs/dc_obj_fixture.h"
#include "tests/whiteboard/objs/dc_obj_test_support.h"

namespace dc_obj_test {
namespace {

using DCObjsTest = DCObjTest;

TEST_F(DCObjsTest, AddingSplicesCollectionsAndKeepsRepeats) {
  auto a = Wrap(MakeObj(1, kBox));
  auto b = Wrap(MakeObj(1, kBox));
  auto c = Wrap(MakeObj(1, kBox));
  auto inner = std::make_shared<CDCObjs>();
  inner->Add(b);
  inner->Add(c);
  auto nested = std::make_shared<CDCObjs>();
  nested->Add(inner);

  CDCObjs objs;
  objs.Add(a);
  objs.Add(nullptr);
  objs.Add(nested);
  objs.Add(a);
  EXPECT_EQ(objs.Members(), (std::vector<std::shared_ptr<CDCObj>>{a, b, c, a}));
  EXPECT_TRUE(objs.IsMultiple());
  EXPECT_EQ(objs.GetObjID(), kDCNoObjId);
  EXPECT_EQ(objs.GetWBObj(), nullptr);
}

TEST_F(DCObjsTest, AddingACollectionToItselfDoublesItsMembers) {
  auto a = Wrap(MakeObj(1, kBox));
  auto b = Wrap(MakeObj(1, kBox));
  auto objs = std::make_shared<CDCObjs>();
  objs->Add(a);
  objs->Add(b);
  objs->Add(objs);
  EXPECT_EQ(objs->Members(), (std::vector<std::shared_ptr<CDCObj>>{a, b, a, b}));
}

TEST_F(DCObjsTest, MembersMoveTogetherOnTheirPage) {
  auto a = AddShape();
  auto b = AddShape();
  auto c = AddShape();
  auto d = AddShape();
  const uint64_t ia = ObjId(a), ib = ObjId(b), ic = ObjId(c), id = ObjId(d);
  auto objs = MakeDCObjs({a, b});
  EXPECT_EQ(objs->MoveToFront(), 0u);
  EXPECT_EQ(ZOrder(), (std::vector<uint64_t>{ic, id, ia, ib}));
  EXPECT_EQ(objs->MoveBackward(), 0u);
  EXPECT_EQ(ZOrder(), (std::vector<uint64_t>{ic, ia, ib, id}));
  EXPECT_EQ(objs->MoveToBack(), 0u);
  EXPECT_EQ(ZOrder(), (std::vector<uint64_t>{ia, ib, ic, id}));
  EXPECT_EQ(objs->MoveForward(), 0u);
  EXPECT_EQ(ZOrder(), (std::vector<uint64_t>{ic, ia, ib, id}));
  // A single member's page is the collection's.
  EXPECT_EQ(MakeDCObjs({d})->MoveToBack(), 0u);
  EXPECT_EQ(ZOrder(), (std::vector<uint64_t>{id, ic, ia, ib}));
}

TEST_F(DCObjsTest, MembersOnTwoPagesOrNoneDoNotMove) {
  auto a = AddShape();
  auto elsewhere = AddObj(1, kBox, AddPage());
  const auto before = ZOrder();
  for (auto objs :
       {MakeDCObjs({a, elsewhere}), MakeDCObjs({a, MakeObj(1, kBox)}), MakeDCObjs({})}) {
    EXPECT_EQ(objs->MoveForward(), 1u);
    EXPECT_EQ(objs->MoveToFront(), 1u);
    EXPECT_EQ(objs->MoveBackward(), 1u);
    EXPECT_EQ(objs->MoveToBack(), 1u);
  }
  EXPECT_EQ(ZOrder(), before);
}

TEST_F(DCObjsTest, DrawingSkipsFlaggedMembersAndThoseInALocalTransform) {
  RecordingDCObjMaker maker;
  ScopedDCObjMaker scope(&maker);
  auto drawn = AddShape();
  auto flagged = AddShape();
  auto moving = AddShape();
  Element(flagged).UpdateUint32Attr(wbsdk::data::WBAttr::kFlags, 2, false);
  moving->SetSelectState(2, false);
  auto objs = MakeDCObjs({drawn, flagged, moving});
  EXPECT_EQ(objs->DrawWithDecorations(UnusedDrawSession(), false, nullptr), 0u);
  EXPECT_EQ(maker.journal, (std::vector<uint64_t>{ObjId(drawn)}));
  EXPECT_EQ(CDCObjs().DrawWithDecorations(UnusedDrawSession(), false, nullptr), 0u);
}

// Objects inside groups: A and B in fallback group G; C in renderable group R; D in renderable
// group R2 inside fallback group G2; E at the top.
class DCObjsLiftTest : public DCObjTest {
 protected:
  DCObjsLiftTest() {
    a = AddShape();
    b = AddShape();
    c = AddShape();
    d = AddShape();
    e = AddShape();
    g = AddGroup({a, b});
    r = AddGroup({c});
    r2 = AddGroup({d});
    g2 = AddGroup({r2});
    MakeFallback(g);
    MakeFallback(g2);
  }
  std::vector<uint64_t> Lifted(const ObjList& members, uint32_t mode) {
    auto objs = MakeDCObjs(members);
    objs->LiftToTopLevel(mode);
    return MemberIds(*objs);
  }
  std::shared_ptr<wbsdk::data::IWBObj> a, b, c, d, e, g, r, r2, g2;
};

TEST_F(DCObjsLiftTest, MembersInsideAFallbackGroupAreLiftedOrDropped) {
  struct Case {
    const char* name;
    ObjList members;
    uint32_t mode;
    std::vector<uint64_t> expected;
  };
  const Case cases[] = {
      {"one group at the first member's place", {e, a, c, b}, 1, {ObjId(e), ObjId(g), ObjId(c)}},
      {"dropped", {e, a, c, b}, 0, {ObjId(e), ObjId(c)}},
      {"any mode but 1 drops", {a, e}, 2, {ObjId(e)}},
      {"only the low byte counts", {a, e}, 0x101, {ObjId(g), ObjId(e)}},
      {"the outer fallback group around a renderable one", {d}, 1, {ObjId(g2)}},
      {"group first, then its child", {g, a}, 1, {ObjId(g)}},
      {"child first, then its group", {a, g}, 1, {ObjId(g)}},
      {"a listed group at its own place", {a, e, g}, 1, {ObjId(e), ObjId(g)}},
      {"group kept in mode 0", {a, g}, 0, {ObjId(g)}},
      {"top-level renderable objects stay", {e, c, r}, 1, {ObjId(e), ObjId(c), ObjId(r)}},
      {"empty", {}, 1, {}},
  };
  for (const Case& cs : cases) EXPECT_EQ(Lifted(cs.members, cs.mode), cs.expected) << cs.name;
}

TEST_F(DCObjsLiftTest, FallbackContainersAreRemoved) {
  auto lone = AddShape();
  MakeFallback(lone);
  auto objs = MakeDCObjs({g, lone, r, e});
  objs->RemoveFallbackContainers();
  EXPECT_EQ(MemberIds(*objs), (std::vector<uint64_t>{ObjId(lone), ObjId(r), ObjId(e)}));
  auto kept = MakeDCObjs({r, e});
  const auto members = kept->Members();
  kept->RemoveFallbackContainers();
  EXPECT_EQ(kept->Members(), members);
}

TEST_F(DCObjsTest, DescendantIdsComeChildrenFirstThenEachChildsOwn) {
  auto one = AddShape();
  auto three = AddShape();
  auto four = AddShape();
  auto two = AddGroup({three, four});
  auto group = AddGroup({one, two});
  EXPECT_EQ(CollectDescendantIds(Wrap(group)),
            (std::vector<uint64_t>{ObjId(one), ObjId(two), ObjId(three), ObjId(four)}));

  auto five = AddShape();
  auto three_b = AddShape();
  auto four_b = AddShape();
  auto one_b = AddGroup({five});
  auto two_b = AddGroup({three_b, four_b});
  auto group_b = AddGroup({one_b, two_b});
  EXPECT_EQ(CollectDescendantIds(Wrap(group_b)),
            (std::vector<uint64_t>{ObjId(one_b), ObjId(two_b), ObjId(five), ObjId(three_b),
                                   ObjId(four_b)}));
  EXPECT_TRUE(CollectDescendantIds(Wrap(AddShape())).empty());
  EXPECT_TRUE(CollectDescendantIds(nullptr).empty());
}

TEST_F(DCObjsTest, DescendantIdsOffAPageAreTheDirectChildren) {
  auto group = MakeObj(5, kBox);
  Element(group).SetChildren({11, 12});
  EXPECT_EQ(CollectDescendantIds(Wrap(group)), (std::vector<uint64_t>{11, 12}));
}

}  // namespace
}  // namespace dc_obj_test
