// Normalising collections around fallback-drawn groups (members lifted to the group or dropped,
// fallback-drawn containers removed) and the ids below an object.
#include <gtest/gtest.h>

#include "tests/whiteboard/objs/dc_obj_fixture.h"

namespace dc_obj_test {
namespace {

using DCObjsTest = DCObjTest;

// Objects inside groups: A and B in fallback group G; C in renderable group R; D in renderable
// group R2 inside fallback group G2; E at the top.
class DCObjsLiftTest : public DCObjTest {
 protected:
  // Only g and g2 are made fallback-drawn, so r and r2 stay renderable. D therefore sits two
  // levels down, with a renderable group between it and the fallback group that draws it.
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
  // LiftToTopLevel changes the collection in place, so the ids are read back from the same object
  // after the call.
  std::vector<uint64_t> Lifted(const ObjList& members, uint32_t mode) {
    auto objs = MakeDCObjs(members);
    objs->LiftToTopLevel(mode);
    return MemberIds(*objs);
  }
  std::shared_ptr<wbsdk::data::IWBObj> a, b, c, d, e, g, r, r2, g2;
};

// In mode 1 a member inside a fallback group is replaced by that group, which enters once: in {e,
// a, c, b}, a becomes g and b adds nothing, giving {e, g, c}. A group that is itself listed keeps
// its own place, so {a, e, g} gives {e, g}.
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
  // Both g and lone are fallback-drawn, but lone has no children. Being a container is what gets g
  // removed.
  auto objs = MakeDCObjs({g, lone, r, e});
  objs->RemoveFallbackContainers();
  EXPECT_EQ(MemberIds(*objs), (std::vector<uint64_t>{ObjId(lone), ObjId(r), ObjId(e)}));
  auto kept = MakeDCObjs({r, e});
  // This copies the list of pointers, so the comparison below demands the same drawables, not new
  // ones for the same data.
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
  // This tree tells the order apart from a depth-first walk, which would put five straight after
  // one_b. In the first tree both walks give the same list.
  EXPECT_EQ(CollectDescendantIds(Wrap(group_b)),
            (std::vector<uint64_t>{ObjId(one_b), ObjId(two_b), ObjId(five), ObjId(three_b),
                                   ObjId(four_b)}));
  EXPECT_TRUE(CollectDescendantIds(Wrap(AddShape())).empty());
  EXPECT_TRUE(CollectDescendantIds(nullptr).empty());
}

// The group stores 11 and 12 as bare ids and the test makes no objects for them, so there is
// nothing to descend into and just the stored ids come back.
TEST_F(DCObjsTest, DescendantIdsOffAPageAreTheDirectChildren) {
  auto group = MakeObj(5, kBox);
  Element(group).SetChildren({11, 12});
  EXPECT_EQ(CollectDescendantIds(Wrap(group)), (std::vector<uint64_t>{11, 12}));
}

TEST_F(DCObjsLiftTest, EmptyAndTopLevelCollectionsStayAsTheyAre) {
  auto empty = MakeDCObjs({});
  empty->LiftToTopLevel(1);
  empty->RemoveFallbackContainers();
  EXPECT_TRUE(empty->Members().empty());
  auto tops = MakeDCObjs({e, r});
  const auto members = tops->Members();
  // Both modes run on the same collection, so the second pass also shows that lifting an already
  // lifted list changes nothing.
  for (uint32_t mode : {0u, 1u}) {
    tops->LiftToTopLevel(mode);
    EXPECT_EQ(tops->Members(), members) << "mode " << mode;
  }
}

TEST_F(DCObjsLiftTest, AFallbackGroupOfOneChildIsAContainerToo) {
  auto only = AddShape();
  auto holder = AddGroup({only});
  MakeFallback(holder);
  auto objs = MakeDCObjs({holder, e});
  objs->RemoveFallbackContainers();
  EXPECT_EQ(MemberIds(*objs), (std::vector<uint64_t>{ObjId(e)}));
}

}  // namespace
}  // namespace dc_obj_test
