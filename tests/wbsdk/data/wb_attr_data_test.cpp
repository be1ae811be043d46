// Typed attribute holders: copies between holders, clones and the structured value's deep copy.
#include "wbsdk/src/data/wb_attr_data.h"

#include <gtest/gtest.h>

namespace wbsdk::data {
namespace {

// Checks the rules that typed attribute holders keep when values move between them. CopyFrom takes
// a value over only from a holder of the same type, Clone returns a holder with a value of its
// own, and AttrDataAs answers null for a mismatch. The later tests turn to AttrUnion, a tree whose
// children are shared pointers, where a plain member copy would leave two trees using the same
// nodes; TextRunTree builds the sample and FieldText reads its deepest value.
TEST(WBMutableAttrData, CopyFromNullOrAnotherTypeKeepsTheValue) {
  WBUint32Attr target(7);
  WBUint64Attr wider(9);
  // As wide as the target but signed: the type decides, not the size. Taken over bit for bit, -1
  // would show up as 4294967295.
  WBInt32Attr signed_value(-1);
  target.CopyFrom(nullptr);
  target.CopyFrom(&wider);
  target.CopyFrom(&signed_value);
  EXPECT_EQ(target.value, 7u);

  WBUint32Attr same(12);
  target.CopyFrom(&same);
  EXPECT_EQ(target.value, 12u);
}

// A copy that cleared the target before reading the source would end with an empty list here.
TEST(WBMutableAttrData, CopyFromItselfKeepsAList) {
  WBListUint64Attr list(std::list<uint64_t>{3, 1, 2});
  list.CopyFrom(&list);
  EXPECT_EQ(list.value, (std::list<uint64_t>{3, 1, 2}));
}

TEST(WBMutableAttrData, CloneOfAFloatVectorIsIndependent) {
  WBFloatVectorAttr source(std::vector<float>{1, 2, 3});
  std::unique_ptr<IWBMutableAttrData> clone(source.Clone());
  // One write in place and one that grows the vector: neither may show in the clone.
  source.value[0] = 9;
  source.value.push_back(4);
  auto* typed = AttrDataAs<std::vector<float>>(clone.get());
  ASSERT_NE(typed, nullptr);
  EXPECT_EQ(typed->value, (std::vector<float>{1, 2, 3}));
}

// No conversion takes place, even though 5 fits both types and both are 64 bits wide. A null
// holder gives null as well, so one check of the result covers both cases.
TEST(WBMutableAttrData, TypedAccessRefusesAHolderOfAnotherType) {
  WBInt64Attr from_the_wire(5);
  EXPECT_EQ(AttrDataAs<uint64_t>(&from_the_wire), nullptr);
  EXPECT_NE(AttrDataAs<int64_t>(&from_the_wire), nullptr);
  EXPECT_EQ(AttrDataAs<uint64_t>(static_cast<IWBMutableAttrData*>(nullptr)), nullptr);
}

TEST(AttrUnion, AFreshNodeIsEmpty) {
  AttrUnion node;
  EXPECT_EQ(node.id, 0xFFFFFFFFu);
  EXPECT_EQ(node.type, 0u);
  EXPECT_EQ(node.value, nullptr);
  EXPECT_TRUE(node.children.empty());
}

// A text run: a node 1301 with one string field 1302 below a root 64.
AttrUnion TextRunTree() {
  auto field = std::make_shared<AttrUnion>();
  field->id = 1302;
  field->type = static_cast<uint32_t>(WBAttrDataType::kString_t);
  field->value = std::make_shared<WBStringAttr>("hello");
  auto run = std::make_shared<AttrUnion>();
  run->id = 1301;
  run->type = static_cast<uint32_t>(WBAttrDataType::kAttrUnion_t);
  run->children.push_back(field);
  AttrUnion root;
  root.id = 64;
  root.type = static_cast<uint32_t>(WBAttrDataType::kAttrUnion_t);
  root.children.push_back(run);
  return root;
}

// Follows root, run and field by position and uses the cast unchecked, so the tree must have the
// shape TextRunTree gives it.
std::string FieldText(const AttrUnion& root) {
  return AttrDataAs<std::string>(root.children.at(0)->children.at(0)->value.get())->value;
}

// A clone goes into undo records and other stores; sharing nodes with its source would let a
// later edit of the source rewrite them.
TEST(AttrUnion, CloneAndCopyFromDuplicateEveryNode) {
  WBAttrUnionAttr source(TextRunTree());
  std::unique_ptr<IWBMutableAttrData> clone(source.Clone());
  WBAttrUnionAttr copied;
  copied.CopyFrom(&source);

  // Edits the source at two depths after copying. A copy that duplicated just the root would now
  // read "changed" and count two children under node 1301.
  AttrDataAs<std::string>(source.value.children[0]->children[0]->value.get())->value = "changed";
  source.value.children[0]->children.push_back(std::make_shared<AttrUnion>());

  for (const AttrUnion* copy : {&AttrDataAs<AttrUnion>(clone.get())->value, &copied.value}) {
    EXPECT_EQ(copy->id, 64u);
    EXPECT_EQ(copy->children.at(0)->id, 1301u);
    EXPECT_EQ(copy->children.at(0)->children.size(), 1u);
    EXPECT_EQ(FieldText(*copy), "hello");
    EXPECT_NE(copy->children[0], source.value.children[0]);
  }
}

TEST(AttrUnion, AssigningANodeItsOwnChildKeepsTheChildsContent) {
  AttrUnion root = TextRunTree();
  // The right side lives inside the left side's children. Replacing those first could free the run
  // node while it is still being read, so its content has to be secured before the old children
  // go.
  root = *root.children[0];
  EXPECT_EQ(root.id, 1301u);
  ASSERT_EQ(root.children.size(), 1u);
  EXPECT_EQ(root.children[0]->id, 1302u);
}

}  // namespace
}  // namespace wbsdk::data
