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

}  // namespace
}  // namespace dc_obj_test
