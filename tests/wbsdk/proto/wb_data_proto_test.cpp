// The attribute-type tables and the writers from elements, nested values and data events to
// wire records.
#include "wbsdk/src/proto/wb_data_proto.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/wbsdk/data/wb_obj_test_support.h"
#include "tests/wbsdk/proto/wb_proto_test_support.h"

namespace wbsdk::proto {
namespace {

using data::test::WBDataTest;
using data::test::WBObjTest;
using namespace data;  // NOLINT: the model's holder names

// Stores typed holders on a bare element, turns them into wire records and reads back the keys,
// values, return codes and log lines. The type of a key comes from the built-in table or, for the
// whole-element form, from the registry of learned keys as well; the tests at the top pin down
// both. The writers differ in what they put out: the whole element, chosen keys behind the id, the
// tail of a vector, or a reorder. Events choose among these by their type and operation. The group
// test uses a fixture with a page, because its objects need a parent.
class WBDataProtoWriteTest : public WBDataTest {
 protected:
  std::shared_ptr<data::test::RecordingElement> element_ = MakeElement(0x42);
};

TEST_F(WBDataProtoWriteTest, BuiltInTableHasItsKeysAndGaps) {
  const auto& table = WBDataProto::GetAttrDataTypeMap();
  EXPECT_EQ(table.size(), 107u);
  // These keys are missing altogether. Key 25 below is another matter: it is in the table, but
  // with the undefined type.
  for (int32_t gap : {11, 68, 69, 70, 71, 72, 73}) EXPECT_FALSE(table.contains(gap)) << gap;
  EXPECT_EQ(table.at(74), WBAttrDataType::kUint32_t);
  EXPECT_EQ(table.at(25), WBAttrDataType::kUndefined_t);
  EXPECT_EQ(table.at(47), WBAttrDataType::kUint64Vector2_t);
  EXPECT_EQ(table.at(7), WBAttrDataType::kListUint64_t);
  EXPECT_EQ(table.at(1501), WBAttrDataType::kFloatVector_t);
}

// The look-up the loaders make per attribute reads an index built apart from the table.
TEST_F(WBDataProtoWriteTest, BuiltInLookUpAgreesWithTheTableForEveryKey) {
  const auto& table = WBDataProto::GetAttrDataTypeMap();
  // Starting below zero and ending past the last key takes in both edges and the gaps between. The
  // last key is found through rbegin, which relies on the table being sorted.
  for (int32_t key = -2; key <= table.rbegin()->first + 2; ++key) {
    const auto it = table.find(key);
    const std::optional<WBAttrDataType> expected =
        it == table.end() ? std::nullopt : std::optional(it->second);
    EXPECT_EQ(WBDataProto::FindBuiltinAttrDataType(key), expected) << key;
  }
  // Keys far outside the index must give no value, at either end of the range.
  EXPECT_FALSE(WBDataProto::FindBuiltinAttrDataType(INT32_MAX).has_value());
  EXPECT_FALSE(WBDataProto::FindBuiltinAttrDataType(INT32_MIN).has_value());
}

TEST_F(WBDataProtoWriteTest, RegistrationLearnsOnlyKeysNotKnownYet) {
  // The built-in type wins, and the refused attempt leaves no entry in the registry either.
  WBDataProto::RegisterAttrDataType(19, WBAttrDataType::kString_t);
  EXPECT_EQ(WBDataProto::FindKnownAttrDataType(19), WBAttrDataType::kUint32_t);
  // This also needs the registry to be empty when the test starts, so keys learned by one test
  // must not reach another.
  EXPECT_TRUE(WBDataProto::GetRegisteredAttrDataTypeMap().empty());

  WBDataProto::RegisterAttrDataType(2000, WBAttrDataType::kFloat_t);
  // The first type learned stays; a later one for the same key is ignored.
  WBDataProto::RegisterAttrDataType(2000, WBAttrDataType::kString_t);
  EXPECT_EQ(WBDataProto::FindKnownAttrDataType(2000), WBAttrDataType::kFloat_t);
  // Learned keys live apart from the built-in table, whose size stays at 107.
  EXPECT_FALSE(WBDataProto::GetAttrDataTypeMap().contains(2000));
  EXPECT_EQ(WBDataProto::GetAttrDataTypeMap().size(), 107u);
  EXPECT_FALSE(WBDataProto::FindKnownAttrDataType(2001).has_value());
}

TEST_F(WBDataProtoWriteTest, RegistrationStopsAtItsCapAndLogsOnce) {
  const int32_t first = 10000;
  // Goes five keys past the cap. All five are turned away, but the log gets a single line, so a
  // flood of new keys cannot flood the log too.
  for (int32_t i = 0; i < static_cast<int32_t>(WBWireLimits::kMaxRegisteredKeys) + 5; ++i) {
    WBDataProto::RegisterAttrDataType(first + i, WBAttrDataType::kString_t);
  }
  EXPECT_EQ(WBDataProto::GetRegisteredAttrDataTypeMap().size(), WBWireLimits::kMaxRegisteredKeys);
  // The offset is a fixed number: raising the cap above 1024 would make this key a learned one,
  // and the line would have to change with it.
  EXPECT_FALSE(WBDataProto::FindKnownAttrDataType(first + 1024).has_value());
  EXPECT_EQ(CountLogged(logger_, "not learned"), 1u);
}

TEST_F(WBDataProtoWriteTest, WholeElementCarriesItsKeysAndId) {
  element_->StoreAttribute(0, std::make_shared<WBUint32Attr>(2));
  element_->StoreAttribute(6, std::make_shared<WBUint64Attr>(0x9000));
  // Key 47 needs two ids and holds one. It is left out of the output without a log line.
  element_->StoreAttribute(47, std::make_shared<WBUint64VectorAttr>(std::vector<uint64_t>{1}));
  WBDataElement out;
  ASSERT_EQ(WBDataProto::ToProto(element_.get(), &out, nullptr), 0);
  EXPECT_EQ(out.id(), 0x42u);
  // Keys come out in ascending order. Key 1 was not stored by this test; the element has it from
  // its id.
  EXPECT_EQ(KeysOf(out), (std::vector<uint32_t>{0, 1, 6}));
  EXPECT_TRUE(logger_.lines.empty());
  EXPECT_EQ(WBDataProto::ToProto(nullptr, &out, nullptr), 2);
  EXPECT_EQ(WBDataProto::ToProto(element_.get(), nullptr, nullptr), 2);
}

TEST_F(WBDataProtoWriteTest, UndefinedAndUnknownKeysAreLoggedAndLeftOut) {
  // Being in the table is not enough to be written, since the type of 25 is undefined. Key 2000 is
  // skipped for another reason: its type is not known at all.
  element_->StoreAttribute(25, std::make_shared<WBUint32Attr>(1));
  element_->StoreAttribute(2000, std::make_shared<WBStringAttr>("s"));
  WBDataElement out;
  // A skipped key is no failure of the call, which still returns 0 with the remaining keys
  // written.
  ASSERT_EQ(WBDataProto::ToProto(element_.get(), &out, nullptr), 0);
  EXPECT_EQ(KeysOf(out), (std::vector<uint32_t>{1}));
  EXPECT_TRUE(LoggedAt(logger_, 3, "WBAttrDataType::kUndefined_t for attr: 25"));
  EXPECT_TRUE(LoggedAt(logger_, 3, "attr_id: 2000 has an unknown data type."));

  // Once learned, the whole form writes it (with a warning); the update form never does.
  WBDataProto::RegisterAttrDataType(2000, WBAttrDataType::kString_t);
  WBDataElement whole;
  ASSERT_EQ(WBDataProto::ToProto(element_.get(), &whole, nullptr), 0);
  ASSERT_EQ(KeysOf(whole), (std::vector<uint32_t>{1, 2000}));
  EXPECT_EQ(whole.attributes(1).val_string(), "s");
  EXPECT_TRUE(LoggedAt(logger_, 2, "unexpected attr_id: 2000 "));
  WBDataElement update;
  // The update form goes by the built-in table alone, so the learned key is logged as an error and
  // just the id is written.
  ASSERT_EQ(WBDataProto::ToProtoUpdateAttr(element_.get(), &update, {2000}), 0);
  EXPECT_EQ(KeysOf(update), (std::vector<uint32_t>{1}));
  EXPECT_TRUE(LoggedAt(logger_, 3, "[WBDataProto::ToProtoUpdateAttr] unexpected attr id: 2000 "));
  WBDataElement tail;
  // The tail form turns the learned key down as well, but tells the caller with 3 instead of
  // returning 0.
  EXPECT_EQ(WBDataProto::ToProtoUpdateAttr(element_.get(), &tail, 2000, 1), 3);
  EXPECT_EQ(tail.attributes_size(), 0);
}

TEST_F(WBDataProtoWriteTest, TransformReplacesTheStoredOneWhenGiven) {
  element_->StoreAttribute(21, std::make_shared<WBFloatVectorAttr>(std::vector<float>{1, 0, 0, 1, 0, 0}));
  const WBDataProto::Transform moved = {2, 0, 0, 2, 5, 6};
  WBDataElement with;
  // The given transform replaces key 21 in this output only. The second call, without one, still
  // writes the stored values.
  WBDataProto::ToProto(element_.get(), &with, &moved);
  WBDataElement without;
  WBDataProto::ToProto(element_.get(), &without, nullptr);
  // Index 0 is the id, so the transform is found at index 1.
  EXPECT_EQ(FloatsOf(with.attributes(1)), (std::vector<float>{2, 0, 0, 2, 5, 6}));
  EXPECT_EQ(FloatsOf(without.attributes(1)), (std::vector<float>{1, 0, 0, 1, 0, 0}));
}

TEST_F(WBDataProtoWriteTest, FiveFloatsOfTheWrongSizeLeaveTheKeyWithoutValue) {
  // Four floats where the type needs five. Both forms write the key with no value, so a reader can
  // meet an attribute whose oneof is not set; the two differ in their log line.
  element_->StoreAttribute(22, std::make_shared<WBFloatVectorAttr>(std::vector<float>{0, 1, 1, 0}));
  WBDataElement whole;
  WBDataProto::ToProto(element_.get(), &whole, nullptr);
  ASSERT_EQ(KeysOf(whole), (std::vector<uint32_t>{1, 22}));
  EXPECT_EQ(whole.attributes(1).attr_data_case(), WBAttribute::ATTR_DATA_NOT_SET);
  EXPECT_TRUE(LoggedAt(logger_, 3, "kFloat5_t get unepxected size 4 "));
  WBDataElement update;
  WBDataProto::ToProtoUpdateAttr(element_.get(), &update, {22});
  ASSERT_EQ(KeysOf(update), (std::vector<uint32_t>{1, 22}));
  EXPECT_EQ(update.attributes(1).attr_data_case(), WBAttribute::ATTR_DATA_NOT_SET);
  EXPECT_TRUE(LoggedAt(logger_, 3, "attr_id:22 size:4 "));
}

TEST_F(WBDataProtoWriteTest, EmptyMapWritesNothingEmptyVectorAnEmptyMember) {
  // An empty map drops its key from the record, whereas an empty vector is written as an empty
  // member, so a receiver can tell it from a missing one.
  element_->StoreAttribute(52, std::make_shared<WBMapAttr>());
  element_->StoreAttribute(35, std::make_shared<WBFloatVectorAttr>());
  WBDataElement out;
  WBDataProto::ToProto(element_.get(), &out, nullptr);
  ASSERT_EQ(KeysOf(out), (std::vector<uint32_t>{1, 35}));
  EXPECT_EQ(out.attributes(1).attr_data_case(), WBAttribute::kValFloatArray);
  // attr_id 35 (08 23), then field 9 empty (4a 00).
  EXPECT_EQ(out.attributes(1).SerializeAsString(), std::string("\x08\x23\x4a\x00", 4));
}

TEST_F(WBDataProtoWriteTest, UpdateFormPutsTheIdFirst) {
  element_->StoreAttribute(36, std::make_shared<WBFloatAttr>(2.5f));
  WBDataElement out;
  ASSERT_EQ(WBDataProto::ToProtoUpdateAttr(element_.get(), &out, {36}), 0);
  EXPECT_EQ(out.id(), 0x42u);
  ASSERT_EQ(KeysOf(out), (std::vector<uint32_t>{1, 36}));
  EXPECT_EQ(out.attributes(1).val_float(), 2.5f);
  // Overwrite is the default operation; the update form leaves it so.
  EXPECT_EQ(out.attributes(1).operation(), kAttrOverwrite);
}

TEST_F(WBDataProtoWriteTest, CountFormWritesTheTail) {
  std::vector<float> ten(10);
  for (size_t i = 0; i < ten.size(); ++i) ten[i] = static_cast<float>(i);
  element_->StoreAttribute(35, std::make_shared<WBFloatVectorAttr>(ten));
  WBDataElement out;
  // Six of ten floats means starting at index 4, which gives the values 4 to 9.
  ASSERT_EQ(WBDataProto::ToProtoUpdateAttr(element_.get(), &out, 35, 6), 0);
  EXPECT_EQ(out.id(), 0x42u);
  // Unlike the update form, this one adds no id attribute. The id stands only in the element's own
  // id field.
  ASSERT_EQ(out.attributes_size(), 1);
  EXPECT_EQ(out.attributes(0).operation(), kAttrAppendToArray);
  EXPECT_EQ(FloatsOf(out.attributes(0)), (std::vector<float>{4, 5, 6, 7, 8, 9}));
  WBDataElement over;
  // Eleven is more than the ten floats held. The call refuses with 6 and does not cut the count
  // down.
  EXPECT_EQ(WBDataProto::ToProtoUpdateAttr(element_.get(), &over, 35, 11), 6);
  EXPECT_EQ(over.attributes_size(), 0);
  // A count of 0 and a key the element does not hold both give 3, and neither leaves an attribute
  // behind.
  EXPECT_EQ(WBDataProto::ToProtoUpdateAttr(element_.get(), &over, 35, 0), 3);
  EXPECT_EQ(WBDataProto::ToProtoUpdateAttr(element_.get(), &over, 37, 1), 3);  // not held
}

TEST_F(WBDataProtoWriteTest, ReorderWritesCaseAndDistance) {
  element_->StoreAttribute(7, std::make_shared<WBListUint64Attr>(std::list<uint64_t>{5, 6}));
  WBDataProto::ReorderEntries entries{{7, {6}}};
  WBDataElement out;
  // The move is passed as a number that matches the field number of the member to set: 4 is the
  // move to the left, with distance 1. The ids come from the entry for the key, here 6.
  ASSERT_EQ(WBDataProto::ToProtoReorderAttr(element_.get(), entries, 4, 1, &out, {7}), 0);
  ASSERT_EQ(out.attributes_size(), 1);
  const WBAttribute& attr = out.attributes(0);
  EXPECT_EQ(attr.attr_id(), 7u);
  EXPECT_EQ(attr.operation(), kAttrReorderArray);
  EXPECT_EQ(attr.val_fixed64_array_reorder().move_to_left(), 1u);
  EXPECT_EQ(attr.val_fixed64_array_reorder().val(0), 6u);

  WBDataElement none;
  // The key is allowed and the list is there, but no ids were given for it, so the result is 7.
  EXPECT_EQ(WBDataProto::ToProtoReorderAttr(element_.get(), {}, 4, 1, &none, {7}), 7);
  EXPECT_TRUE(LoggedAt(logger_, 3, "no entries to reorder for attr id 7"));
  // Key 6 is no id list, and the bare element below has no key 7. Both give 3, before any
  // attribute is added.
  EXPECT_EQ(WBDataProto::ToProtoReorderAttr(element_.get(), entries, 4, 1, &none, {6}), 3);
  auto bare = MakeElement(1);
  EXPECT_EQ(WBDataProto::ToProtoReorderAttr(bare.get(), entries, 4, 1, &none, {7}), 3);

  // Through the event, as the sync client writes it.
  CWBData_Event event(WBDataEventType::kUpdateAttribute, 0x42, element_.get(), 7, 2, 0);
  // The ids travel on the event, next to the move and the distance. Move 2 selects the right end,
  // which needs no distance.
  event.reorder_entries_ = entries;
  WBDataElement front;
  ASSERT_EQ(WBDataProto::AttrEventToProto(&event, &front, {7}), 0);
  EXPECT_TRUE(front.attributes(0).val_fixed64_array_reorder().move_to_right_most());
}

TEST_F(WBDataProtoWriteTest, AttributeEventsPickTheirWriter) {
  element_->StoreAttribute(35, std::make_shared<WBFloatVectorAttr>(std::vector<float>{1, 2, 3}));
  // The last argument is the number of values appended, and the writer sends that many from the
  // end: 2 of 1, 2, 3 gives 2, 3.
  CWBData_Event append(WBDataEventType::kAppendAttribute, 0x42, element_.get(), 35, 2u);
  WBDataElement tail;
  ASSERT_EQ(WBDataProto::AttrEventToProto(&append, &tail, {35}), 0);
  EXPECT_EQ(FloatsOf(tail.attributes(0)), (std::vector<float>{2, 3}));

  WBDataElement out;
  // An attribute event has to name a key; an empty list gives 6.
  EXPECT_EQ(WBDataProto::AttrEventToProto(&append, &out, {}), 6);
  CWBData_Event odd(WBDataEventType::kUpdateAttribute, 0x42, element_.get(), 35);
  // The event type says update and the operation says append. No writer takes this pair, so
  // nothing is written, though the result is 0.
  odd.attr_operation_ = static_cast<uint32_t>(AttrOperation::kAttrAppendToArray);
  EXPECT_EQ(WBDataProto::AttrEventToProto(&odd, &out, {35}), 0);
  EXPECT_EQ(out.attributes_size(), 0);
  EXPECT_EQ(WBDataProto::AttrEventToProto(nullptr, &out, {35}), 2);
}

TEST_F(WBDataProtoWriteTest, NestedValuesNestToAnyDepth) {
  AttrUnion root;
  root.id = 64;
  root.type = static_cast<uint32_t>(WBAttrDataType::kAttrUnion_t);
  root.children.push_back(Scalar(1, WBAttrDataType::kBool_t, std::make_shared<WBBoolAttr>(true)));
  root.children.push_back(Scalar(2, WBAttrDataType::kUint64_t, std::make_shared<WBUint64Attr>(9)));
  auto inner = std::make_shared<AttrUnion>();
  inner->id = 1301;
  inner->type = static_cast<uint32_t>(WBAttrDataType::kAttrUnion_t);
  inner->children.push_back(Scalar(1302, WBAttrDataType::kString_t, std::make_shared<WBStringAttr>("a")));
  inner->children.push_back(Scalar(1305, WBAttrDataType::kFloat_t, std::make_shared<WBFloatAttr>(1.5f)));
  root.children.push_back(inner);
  // A null child is passed over completely, so five children give four members.
  root.children.push_back(nullptr);  // skipped
  // A holder of another type than the node says: the key alone.
  root.children.push_back(Scalar(3, WBAttrDataType::kFloat_t, std::make_shared<WBStringAttr>("x")));

  WBAttribute out;
  WBDataProto::AttrUnionToProto(&out, root);
  ASSERT_EQ(out.attr_data_case(), WBAttribute::kValAttributeArray);
  const auto& members = out.val_attribute_array().attributes();
  ASSERT_EQ(members.size(), 4);
  EXPECT_TRUE(members[0].val_bool());
  // A uint64 goes out as fixed64 in nested values too.
  EXPECT_EQ(members[1].val_fixed64(), 9u);
  ASSERT_EQ(members[2].val_attribute_array().attributes_size(), 2);
  EXPECT_EQ(members[2].val_attribute_array().attributes(0).val_string(), "a");
  EXPECT_EQ(members[3].attr_id(), 3u);
  EXPECT_EQ(members[3].attr_data_case(), WBAttribute::ATTR_DATA_NOT_SET);
}

TEST_F(WBDataProtoWriteTest, AHolderOfAnotherTypeIsNeverWrittenAsTheKeysType) {
  // The writer compares the holder's real type with the one the key calls for. Trusting the table
  // alone would read a string as a float.
  element_->StoreAttribute(36, std::make_shared<WBStringAttr>("not a float"));
  WBDataElement out;
  ASSERT_EQ(WBDataProto::ToProto(element_.get(), &out, nullptr), 0);
  EXPECT_EQ(KeysOf(out), (std::vector<uint32_t>{1}));
  EXPECT_TRUE(LoggedAt(logger_, 3, "attr_id: 36 holds a value of another type."));
  element_->StoreAttribute(35, std::make_shared<WBStringAttr>("not floats"));
  WBDataElement tail;
  // The tail form meets the same kind of mismatch and returns 6, with nothing written.
  EXPECT_EQ(WBDataProto::ToProtoUpdateAttr(element_.get(), &tail, 35, 1), 6);
  EXPECT_EQ(tail.attributes_size(), 0);
}

class WBDataProtoGroupTest : public WBObjTest {};

TEST_F(WBDataProtoGroupTest, GroupEventWritesTheGroupWholeThenMembersByKeys) {
  auto group = Make<CWBObjGroup>(0x10);
  group->StoreAttribute(WBAttr::kObjType, std::make_shared<WBUint32Attr>(5));
  std::vector<CWBElement*> members;
  std::vector<std::shared_ptr<data::test::PlainObj>> objs;
  for (uint64_t id : {0x11u, 0x12u, 0x13u}) {
    auto obj = Make(id, kWBIdentity, std::pair{1.f, 2.f}, group.get());
    // Gives every member a key that must not show up in the output, which proves that members are
    // written by chosen keys and not whole.
    obj->StoreAttribute(36, std::make_shared<WBFloatAttr>(1.f));
    members.push_back(obj.get());
    // The event holds raw pointers, so the shared pointers here keep the members alive while it is
    // written.
    objs.push_back(obj);
  }
  CWBData_Event event(WBDataEventType::kGroupObjects, 0x10, group.get(), 7);
  event.members_ = members;
  WBDataEvent out;
  ASSERT_EQ(WBDataProto::EventGroupToProto(&event, &out), 0);
  ASSERT_EQ(out.elements_size(), 4);
  // The group comes first and with all its keys, so a reader meets the parent before the members.
  EXPECT_EQ(KeysOf(out.elements(0)), (std::vector<uint32_t>{0, 1, 6, 7, 19, 21, 26}));
  for (int i = 1; i < 4; ++i) {
    // Members carry their id, parent and transform, the keys that grouping changes, and follow in
    // the order of the event's list.
    EXPECT_EQ(KeysOf(out.elements(i)), (std::vector<uint32_t>{1, 6, 21})) << i;
    EXPECT_EQ(out.elements(i).id(), 0x10u + static_cast<uint64_t>(i));
  }
  CWBData_Event add(WBDataEventType::kAddObj, 0x10, group.get(), 7);
  WBDataEvent none;
  // Any other event type is refused with 1 before an element is added; this one is an ordinary add
  // of the same group.
  EXPECT_EQ(WBDataProto::EventGroupToProto(&add, &none), 1);
  EXPECT_EQ(none.elements_size(), 0);
}

}  // namespace
}  // namespace wbsdk::proto
