// The attribute value messages on the wire, against bytes written out by hand.
#include "wbsdk/src/proto/wb_attribute.pb.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Bytes(std::initializer_list<unsigned char> bytes) {
  return std::string(bytes.begin(), bytes.end());
}

TEST(WBAttributeProto, ReorderIsPackedIdsThenTheSetMove) {
  CompFixed64ArrayReorder reorder;
  reorder.add_val(2);
  reorder.add_val(0x0102030405060708ull);
  reorder.set_move_to_right(1);
  // Field 1 packed fixed64 (key 0x0a, 16 bytes, little-endian), field 5 varint (key 0x28).
  const std::string expected = Bytes({0x0a, 0x10, 0x02, 0, 0, 0, 0, 0, 0, 0,
                                      0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01,
                                      0x28, 0x01});
  EXPECT_EQ(reorder.SerializeAsString(), expected);

  // A bool member is written also as false would be: the set member is what counts.
  CompFixed64ArrayReorder front;
  front.set_move_to_left_most(true);
  EXPECT_EQ(front.SerializeAsString(), Bytes({0x18, 0x01}));
  EXPECT_EQ(front.reorder_op_case(), CompFixed64ArrayReorder::kMoveToLeftMost);
}

TEST(WBAttributeProto, ReorderParsesUnpackedIdsAsThePackedForm) {
  // Two separate fixed64 fields of number 1 (key 0x09), then field 4 = 3 (key 0x20).
  const std::string wire = Bytes({0x09, 0x05, 0, 0, 0, 0, 0, 0, 0,
                                  0x09, 0x06, 0, 0, 0, 0, 0, 0, 0, 0x20, 0x03});
  CompFixed64ArrayReorder reorder;
  ASSERT_TRUE(reorder.ParseFromString(wire));
  ASSERT_EQ(reorder.val_size(), 2);
  EXPECT_EQ(reorder.val(0), 5u);
  EXPECT_EQ(reorder.val(1), 6u);
  EXPECT_EQ(reorder.reorder_op_case(), CompFixed64ArrayReorder::kMoveToLeft);
  EXPECT_EQ(reorder.move_to_left(), 3u);
}

TEST(WBAttributeProto, OneofMembersAreWrittenEvenWhenZero) {
  WBAttribute fixed32;
  fixed32.set_val_fixed32(0);  // key 0 and operation 0 are absent
  EXPECT_EQ(fixed32.SerializeAsString(), Bytes({0x25, 0, 0, 0, 0}));

  WBAttribute flag;
  flag.set_attr_id(13);
  flag.set_val_bool(false);
  EXPECT_EQ(flag.SerializeAsString(), Bytes({0x08, 0x0d, 0x18, 0x00}));

  WBAttribute params;
  params.mutable_val_float5();
  EXPECT_EQ(params.SerializeAsString(), Bytes({0x7a, 0x00}));  // field 15, empty message
}

TEST(WBAttributeProto, ElementCarriesItsIdAndNestedAttributes) {
  WBDataElement element;
  element.set_id(7);
  WBAttribute* children = element.add_attributes();
  children->set_attr_id(7);
  children->set_operation(kAttrReorderArray);
  children->mutable_val_fixed64_array_reorder()->set_move_to_right_most(true);
  // id: key 0x09 + 8 bytes; attribute: key 0x12, length 9:
  //   08 07 (attr_id 7), 10 04 (operation 4), 8a 01 02 (field 17, two bytes), 10 01.
  const std::string expected = Bytes({0x09, 0x07, 0, 0, 0, 0, 0, 0, 0,
                                      0x12, 0x09, 0x08, 0x07, 0x10, 0x04, 0x8a, 0x01, 0x02, 0x10,
                                      0x01});
  EXPECT_EQ(element.SerializeAsString(), expected);

  WBDataElement back;
  ASSERT_TRUE(back.ParseFromString(expected));
  ASSERT_EQ(back.attributes_size(), 1);
  EXPECT_EQ(back.attributes(0).attr_data_case(), WBAttribute::kValFixed64ArrayReorder);
}

TEST(WBAttributeProto, UnknownOperationAndFieldsAreKept) {
  // operation 9, then field 30 as a varint (key 0xf0 0x01) that the schema does not define.
  const std::string wire = Bytes({0x08, 0x01, 0x10, 0x09, 0xf0, 0x01, 0x05});
  WBAttribute attribute;
  ASSERT_TRUE(attribute.ParseFromString(wire));
  EXPECT_EQ(static_cast<int>(attribute.operation()), 9);
  EXPECT_EQ(attribute.attr_data_case(), WBAttribute::ATTR_DATA_NOT_SET);
  EXPECT_EQ(attribute.SerializeAsString(), wire);
}

}  // namespace
