// The tools' owner: new drawables come from the data model and finished ones land on the page.
#include <gtest/gtest.h>

#include <memory>

#include "tests/whiteboard/tools/dc_tool_test_support.h"
#include "whiteboard/objs/dc_obj_kinds.h"

namespace dc_tool_test {
namespace {

using DCToolFixtureTest = DCToolTest;

TEST_F(DCToolFixtureTest, MadeDrawablesLandOnThePageWhenAdded) {
  std::shared_ptr<CDCObj> shape = owner_.CreateDCObj(1);
  ASSERT_NE(std::dynamic_pointer_cast<CDCObjShape>(shape), nullptr);
  EXPECT_EQ(ZOrder().size(), 0u);
  bool handled = false;
  owner_.OnCmd(1, &shape, handled);
  ASSERT_EQ(owner_.Sent(1).size(), 1u);
  EXPECT_EQ(owner_.Sent(1)[0], shape);
  EXPECT_EQ(ZOrder().size(), 1u);
  owner_.refuse_objects = true;
  EXPECT_EQ(owner_.CreateDCObj(1), nullptr);
  EXPECT_EQ(owner_.created_types, (std::vector<uint32_t>{1, 1}));
}

}  // namespace
}  // namespace dc_tool_test
