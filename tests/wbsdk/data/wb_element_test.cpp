// The element: key table, getters, flag word, generic store and store copy.
#include "wbsdk/src/data/wb_element.h"

#include <gtest/gtest.h>

#include "tests/wbsdk/data/wb_test_element.h"

namespace wbsdk::data::test {
namespace {

// Checks how an element stores and reads its attributes: the table that gives each key its type,
// the typed getters and setters, the flag word, the generic store and the copy of a whole store.
// The getters share result codes: 0 for a key that is held, even without a value, 2 for a value of
// another type and 6 for a missing key. Recording elements count the events, so the tests also
// show which writes stay silent.
TEST(WBAttrTable, HoldsTheKnownKeysWithTheirTypes) {
  const auto& table = WBDataProto::GetAttrDataTypeMap();
  EXPECT_EQ(table.size(), 107u);
  for (int32_t absent : {11, 68, 69, 70, 71, 72, 73, 75, 900, 926, 1300, 1314, 1500, 1502, -1}) {
    EXPECT_EQ(table.count(absent), 0u) << absent;
  }
  // These are 68 keys, 0 to 74 without 11 and 68 to 73, which leaves 39 of the 107 for keys
  // outside that range.
  for (int32_t key = 0; key <= 74; ++key) {
    if (key == 11 || (key >= 68 && key <= 73)) continue;
    EXPECT_EQ(table.count(key), 1u) << key;
  }
  const std::pair<int32_t, WBAttrDataType> samples[] = {
      {0, WBAttrDataType::kUint32_t},      {1, WBAttrDataType::kUint64_t},
      {2, WBAttrDataType::kString_t},      {7, WBAttrDataType::kListUint64_t},
      {13, WBAttrDataType::kBool_t},       {21, WBAttrDataType::kFloatVector_t},
      {22, WBAttrDataType::kFloat5_t},     {23, WBAttrDataType::kUint64Vector_t},
      {25, WBAttrDataType::kUndefined_t},  {26, WBAttrDataType::kFloatPair_t},
      {39, WBAttrDataType::kUint32Pair_t}, {47, WBAttrDataType::kUint64Vector2_t},
      {52, WBAttrDataType::kMapFixed64String_t}, {64, WBAttrDataType::kAttrUnion_t},
      {910, WBAttrDataType::kUint32_t},    {915, WBAttrDataType::kUint64_t},
      {905, WBAttrDataType::kString_t},    {920, WBAttrDataType::kBool_t},
      {925, WBAttrDataType::kFloat_t},     {1301, WBAttrDataType::kAttrUnion_t},
      {1305, WBAttrDataType::kFloat_t},    {1501, WBAttrDataType::kFloatVector_t},
  };
  for (const auto& [key, type] : samples) EXPECT_EQ(table.at(key), type) << key;
}

using WBElementTest = WBDataTest;

TEST_F(WBElementTest, GettersTellMissingFromEmptyFromForeign) {
  auto element = std::make_shared<RecordingElement>();
  // Starting values that no getter would give here, so an output that was left alone can be told
  // from one set to 0.
  uint32_t type = 77;
  uint64_t id = 77;
  std::string name = "kept";
  EXPECT_EQ(element->GetElementType(type), 6u);
  EXPECT_EQ(element->GetElementID(id), 6u);
  EXPECT_EQ(element->GetAttr2(name), 6u);
  EXPECT_EQ(type, 77u);
  EXPECT_EQ(id, 77u);
  EXPECT_EQ(name, "kept");

  // Storing null keeps the key without a value. The number getters then answer 0 and write 0,
  // while the string getter answers 0 and leaves the caller's text.
  for (int32_t key : {0, 1, 2}) element->StoreAttribute(key, nullptr);
  EXPECT_EQ(element->GetElementType(type), 0u);
  EXPECT_EQ(element->GetElementID(id), 0u);
  EXPECT_EQ(element->GetAttr2(name), 0u);
  EXPECT_EQ(type, 0u);
  EXPECT_EQ(id, 0u);
  EXPECT_EQ(name, "kept");

  // The wire makes int32, int64 and double holders; a getter never reads one as its own type.
  element->StoreAttribute(0, std::make_shared<WBInt32Attr>(-5));
  element->StoreAttribute(1, std::make_shared<WBDoubleAttr>(2.5));
  element->StoreAttribute(4, std::make_shared<WBInt64Attr>(-9));
  uint64_t attr4 = 77;
  type = 77;
  id = 77;
  EXPECT_EQ(element->GetElementType(type), 2u);
  EXPECT_EQ(element->GetElementID(id), 2u);
  EXPECT_EQ(element->GetAttr4(attr4), 2u);
  EXPECT_EQ(type, 77u);
  EXPECT_EQ(id, 77u);
  EXPECT_EQ(attr4, 77u);
  // The short getters give no code: for a missing or foreign value they fall back to id 0 and type
  // 3, so a caller cannot tell the two apart.
  EXPECT_EQ(element->GetID(), 0u);
  EXPECT_EQ(element->GetElementTypeValue(), 3u);
}

TEST_F(WBElementTest, IdAndTypeFallBackWhenMissing) {
  auto element = std::make_shared<RecordingElement>();
  EXPECT_EQ(element->GetID(), 0u);
  EXPECT_EQ(element->GetElementTypeValue(), 3u);
  element->SetElementType(static_cast<uint32_t>(WBElementType::kObj));
  element->SetElementID(0x1234);
  EXPECT_EQ(element->GetID(), 0x1234u);
  EXPECT_EQ(element->GetElementTypeValue(), 2u);
  EXPECT_EQ(element->SetAttr2("name"), 0u);
  element->SetAttr4(4);
  element->SetAttr5(5);
  std::string name;
  uint64_t four = 0, five = 0;
  EXPECT_EQ(element->GetAttr2(name), 0u);
  EXPECT_EQ(element->GetAttr4(four), 0u);
  EXPECT_EQ(element->GetAttr5(five), 0u);
  EXPECT_EQ(name, "name");
  EXPECT_EQ(four, 4u);
  EXPECT_EQ(five, 5u);
}

TEST_F(WBElementTest, FlagWritesChangeOnlyTheirBit) {
  struct Case {
    uint32_t word;
    bool flag2;  // SetFlag2 when true, SetFlag4 when false
    bool on;
    uint32_t expected;
  };
  // Flag 2 is the bit 0x2 and flag 4 the bit 0x4. Clearing flag 2 in 0x00010003 gives 0x00010001,
  // and clearing flag 4 in 0x80000006 gives 0x80000002. The high bits show that the whole word is
  // written back, not just its low half.
  const Case cases[] = {
      {0x00010003u, true, false, 0x00010001u}, {0xFFFF0000u, true, true, 0xFFFF0002u},
      {0x80000006u, false, false, 0x80000002u}, {0x00020000u, false, true, 0x00020004u},
      {0x00000002u, true, true, 0x00000002u},
  };
  for (const Case& c : cases) {
    // A new element for each case, so that the event count below is that of one write.
    auto element = MakeElement(1);
    element->StoreAttribute(WBAttr::kFlags, std::make_shared<WBUint32Attr>(c.word));
    if (c.flag2) EXPECT_EQ(element->SetFlag2(c.on), 0u);
    else element->SetFlag4(c.on);
    uint32_t word = 0;
    EXPECT_EQ(element->CheckFlags(word), 0u);
    EXPECT_EQ(word, c.expected) << std::hex << c.word;
    EXPECT_EQ(element->events.size(), 1u);  // written even when the bit was already so
  }
}

TEST_F(WBElementTest, FlagsWithoutTheWord) {
  auto element = MakeElement(1);
  bool set = true;
  uint32_t word = 5;
  EXPECT_EQ(element->IsFlag1Set(set), 6u);
  EXPECT_EQ(element->IsFlag2Set(set), 6u);
  EXPECT_EQ(element->CheckFlags(word), 6u);
  // A flag write needs an existing word. It does not create one, so the key stays absent and no
  // event fires.
  EXPECT_EQ(element->SetFlag2(true), 6u);
  element->SetFlag4(true);
  EXPECT_TRUE(element->events.empty());
  EXPECT_EQ(element->Attributes().count(WBAttr::kFlags), 0u);

  element->StoreAttribute(WBAttr::kFlags, nullptr);
  // A word without a value reads as no flags set, with answer 0 and not 6.
  EXPECT_EQ(element->IsFlag1Set(set), 0u);
  EXPECT_FALSE(set);
  // The value 3 is 0x1 and 0x2 together, so both flags read as set.
  element->StoreAttribute(WBAttr::kFlags, std::make_shared<WBUint32Attr>(3));
  EXPECT_EQ(element->IsFlag1Set(set), 0u);
  EXPECT_TRUE(set);
  EXPECT_EQ(element->IsFlag2Set(set), 0u);
  EXPECT_TRUE(set);
}

TEST_F(WBElementTest, SetAttributeIgnoresUnknownAndUndefinedKeys) {
  auto element = MakeElement(1);
  element->SetAttribute(11, std::make_shared<WBUint32Attr>(1), true);
  ASSERT_EQ(logger_.lines.size(), 1u);
  EXPECT_EQ(logger_.lines[0].first, 3);
  EXPECT_EQ(logger_.lines[0].second,
            "[CWBElement::SetAttribute] Attribute key 11 in WBAttr was not found in "
            "AttrStorageMap.");
  // Key 25 is in the table with an undefined type. It is dropped like key 11 but without a log
  // line, so the count stays at one.
  element->SetAttribute(25, std::make_shared<WBUint32Attr>(1), true);
  EXPECT_EQ(logger_.lines.size(), 1u);
  // The one attribute left is the id that MakeElement gave the element.
  EXPECT_EQ(element->Attributes().size(), 1u);
  EXPECT_TRUE(element->events.empty());
}

TEST_F(WBElementTest, SetAttributeWithNoValueRemovesTheKeyQuietly) {
  auto element = MakeElement(1);
  element->StoreAttribute(19, std::make_shared<WBUint32Attr>(6));
  // Unlike StoreAttribute with null, which keeps the key without a value, this erases the key, and
  // getters would answer 6 afterwards.
  element->SetAttribute(19, nullptr, true);
  EXPECT_EQ(element->Attributes().count(19), 0u);
  EXPECT_TRUE(element->events.empty());
}

TEST_F(WBElementTest, SetAttributeConvertsByTheKeyTable) {
  auto element = MakeElement(1);
  // Keys 22 and 47 have fixed-size types in the table, five floats and two ids, and accept plain
  // vectors of just that length.
  element->SetAttribute(22, std::make_shared<WBFloatVectorAttr>(std::vector<float>{0, 1, 1, 0, 0}),
                        false);
  element->SetAttribute(47, std::make_shared<WBUint64VectorAttr>(std::vector<uint64_t>{4, 5}), false);
  element->SetAttribute(7, std::make_shared<WBListUint64Attr>(std::list<uint64_t>{8, 9}), false);
  ASSERT_EQ(element->events.size(), 3u);
  EXPECT_EQ(AttrDataAs<std::vector<uint64_t>>(element->Attributes().at(47).get())->value,
            (std::vector<uint64_t>{4, 5}));
  EXPECT_EQ(AttrDataAs<std::list<uint64_t>>(element->Attributes().at(7).get())->value,
            (std::list<uint64_t>{8, 9}));

  // A holder that does not match its key's type is refused and logged, never reinterpreted.
  element->SetAttribute(19, std::make_shared<WBInt64Attr>(3), false);
  EXPECT_EQ(element->Attributes().count(19), 0u);
  EXPECT_EQ(element->events.size(), 3u);
  ASSERT_EQ(logger_.lines.size(), 1u);
  EXPECT_EQ(logger_.lines[0].first, 3);
}

TEST_F(WBElementTest, SetAttributeOfTheStoredHolderItself) {
  auto element = MakeElement(1);
  element->SetAttribute(21, std::make_shared<WBFloatVectorAttr>(std::vector<float>{1, 2}), false);
  auto stored = element->Attributes().at(21);
  // The argument and the stored holder are the same object here. Emptying the target before
  // reading the source would lose the values 1 and 2.
  element->SetAttribute(21, stored, false);
  EXPECT_EQ(AttrDataAs<std::vector<float>>(stored.get())->value, (std::vector<float>{1, 2}));
}

TEST_F(WBElementTest, CopyAttributesFromClonesAllButTheId) {
  auto source = MakeElement(0x99);
  source->StoreAttribute(0, std::make_shared<WBUint32Attr>(2));
  source->StoreAttribute(19, std::make_shared<WBUint32Attr>(6));
  source->StoreAttribute(2, nullptr);
  auto page = MakeElement(0x50);
  source->SetPageElement(page);
  auto copy = MakeElement(0x11);
  copy->StoreAttribute(21, std::make_shared<WBFloatVectorAttr>());

  EXPECT_EQ(copy->CopyAttributesFrom(source), 0u);
  // Keys 0 and 19 are what remains. The source's id and its key 2 without a value are not copied,
  // and the copy's own id and key 21 are gone, so a caller must set an id again.
  ASSERT_EQ(copy->Attributes().size(), 2u);
  EXPECT_EQ(copy->Attributes().count(0), 1u);
  EXPECT_EQ(copy->Attributes().count(19), 1u);
  EXPECT_NE(copy->Attributes().at(0), source->Attributes().at(0));
  EXPECT_NE(copy->Attributes().at(19), source->Attributes().at(19));
  // Changing the source after the copy shows that the holders are separate: the copy still reads
  // 6.
  AttrDataAs<uint32_t>(source->Attributes().at(19).get())->value = 8;
  uint32_t type = 0;
  EXPECT_EQ(copy->GetElementType(type), 0u);
  EXPECT_EQ(type, 2u);
  EXPECT_EQ(AttrDataAs<uint32_t>(copy->Attributes().at(19).get())->value, 6u);
  // The link to the page comes along with the attributes, although it is not one of them.
  EXPECT_EQ(copy->PageElement(), page);
  EXPECT_TRUE(copy->events.empty());
  EXPECT_EQ(copy->CopyAttributesFrom(nullptr), 2u);
}

TEST_F(WBElementTest, CopyAttributesFromItselfKeepsTheStore) {
  auto element = MakeElement(0x99);
  element->StoreAttribute(19, std::make_shared<WBUint32Attr>(6));
  // Source and target are one store, so clearing it before the values are cloned would lose key
  // 19.
  EXPECT_EQ(element->CopyAttributesFrom(element), 0u);
  EXPECT_EQ(AttrDataAs<uint32_t>(element->Attributes().at(19).get())->value, 6u);
}

TEST_F(WBElementTest, QueriesOfAPlainElementAnswerNothing) {
  auto element = MakeElement(1);
  EXPECT_EQ(element->QueryDoc(), nullptr);
  EXPECT_EQ(element->QueryPage(), nullptr);
  EXPECT_EQ(element->QueryObj(), nullptr);
  // Compares pointers: the element hands out the same object that the test holds, not a copy.
  EXPECT_EQ(element->SharedFromThis(), element);
}

}  // namespace
}  // namespace wbsdk::data::test
