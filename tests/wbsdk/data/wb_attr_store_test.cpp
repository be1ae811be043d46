// The element's attribute store: key order and lookups, holders carved from shared blocks, and
// values that stay whole when something keeps them beyond the store, the key or the element.
#include "wbsdk/src/data/wb_attr_store.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/wbsdk/data/wb_test_element.h"
#include "wbsdk/src/data/wb_element.h"

namespace wbsdk::data::test {
namespace {

std::vector<int32_t> KeysOf(const WBAttrStore& store) {
  std::vector<int32_t> keys;
  for (const auto& [key, holder] : store) keys.push_back(key);
  return keys;
}

const std::string& StringIn(const std::shared_ptr<IWBMutableAttrData>& holder) {
  return AttrDataAs<std::string>(holder.get())->value;
}

TEST(WBAttrStore, WalksItsKeysInAscendingOrderWhateverOrderTheyCameIn) {
  const struct {
    const char* name;
    std::vector<int32_t> arriving;
    std::vector<int32_t> walked;
  } cases[] = {
      {"ascending", {0, 1, 6, 21}, {0, 1, 6, 21}},
      {"descending", {21, 6, 1, 0}, {0, 1, 6, 21}},
      {"mixed, with repeats", {7, 2, 900, 2, 0, 7, 35}, {0, 2, 7, 35, 900}},
      {"negative keys first", {3, -1, 1300}, {-1, 3, 1300}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WBAttrStore store;
    for (int32_t key : c.arriving) store.try_emplace(key);
    EXPECT_EQ(KeysOf(store), c.walked);
    EXPECT_EQ(store.size(), c.walked.size());
  }
}

TEST(WBAttrStore, FindsCountsReplacesAndErasesByKey) {
  WBAttrStore store;
  EXPECT_TRUE(store.empty());
  EXPECT_EQ(store.find(4), store.end());
  EXPECT_THROW(store.at(4), std::out_of_range);

  auto [made, fresh] = store.try_emplace(4);
  EXPECT_TRUE(fresh);
  EXPECT_EQ(made->second, nullptr);  // a key without value until one is stored
  made->second = store.MakeHolder<std::string>("four");
  auto [again, fresh_again] = store.try_emplace(4);
  EXPECT_FALSE(fresh_again);
  EXPECT_EQ(StringIn(again->second), "four");

  store[2] = store.MakeHolder<std::string>("two");
  store[4] = store.MakeHolder<std::string>("four again");
  EXPECT_EQ(KeysOf(store), (std::vector<int32_t>{2, 4}));
  EXPECT_EQ(StringIn(store.at(4)), "four again");
  EXPECT_EQ(store.count(2), 1u);
  EXPECT_TRUE(store.contains(2));
  EXPECT_FALSE(store.contains(3));

  EXPECT_EQ(store.erase(3), 0u);
  EXPECT_EQ(store.erase(2), 1u);
  EXPECT_EQ(KeysOf(store), (std::vector<int32_t>{4}));
  EXPECT_EQ(store.count(2), 0u);
}

// More holders than one block takes, of every size a holder has: each keeps its own value, and
// all of them outlive the store that made them.
TEST(WBAttrStore, HoldersOfManyBlocksKeepTheirValuesBeyondTheStore) {
  std::vector<std::shared_ptr<IWBMutableAttrData>> kept;
  {
    WBAttrStore store;
    store.Reserve(3);  // far fewer than come: later blocks are made as needed
    for (int32_t key = 0; key < 600; ++key) {
      std::shared_ptr<IWBMutableAttrData> holder;
      switch (key % 4) {
        case 0: holder = store.MakeHolder<uint32_t>(static_cast<uint32_t>(key)); break;
        case 1: holder = store.MakeHolder<std::string>(std::string(40, 'a' + key % 26)); break;
        case 2: holder = store.MakeHolder<std::vector<float>>(std::vector<float>(3, key)); break;
        default: {
          AttrUnion tree;
          tree.id = static_cast<uint32_t>(key);
          holder = store.MakeHolder<AttrUnion>(std::move(tree));
        }
      }
      store[key] = holder;
      if (key % 3 == 0) kept.push_back(holder);
    }
    ASSERT_EQ(store.size(), 600u);
  }
  ASSERT_EQ(kept.size(), 200u);
  for (size_t i = 0; i < kept.size(); ++i) {
    const auto key = static_cast<int32_t>(3 * i);
    SCOPED_TRACE(key);
    switch (key % 4) {
      case 0: EXPECT_EQ(AttrDataAs<uint32_t>(kept[i].get())->value, static_cast<uint32_t>(key)); break;
      case 1: EXPECT_EQ(StringIn(kept[i]), std::string(40, 'a' + key % 26)); break;
      case 2:
        EXPECT_EQ(AttrDataAs<std::vector<float>>(kept[i].get())->value,
                  std::vector<float>(3, key));
        break;
      default: EXPECT_EQ(AttrDataAs<AttrUnion>(kept[i].get())->value.id, static_cast<uint32_t>(key));
    }
  }
}

using WBAttrStoreElementTest = WBDataTest;

// A reader that keeps a holder shares it with the element: it sees the element's later changes
// in place, and keeps the value whole once the element replaces the holder, drops the key or is
// gone.
TEST_F(WBAttrStoreElementTest, AKeptHolderOutlivesTheKeyAndTheElement) {
  std::shared_ptr<IWBMutableAttrData> loaded;
  std::shared_ptr<IWBMutableAttrData> updated;
  std::shared_ptr<IWBMutableAttrData> retyped;
  {
    auto element = MakeElement(0x7000);
    element->ReserveAttributes(4);
    ASSERT_EQ(element->StoreFreshAttr<std::string>(2, "loaded"), 0u);
    ASSERT_EQ(element->UpdateFloatVectorAttr(21, {1, 0, 0, 1, 0, 0}, false), 0u);
    ASSERT_EQ(element->StoreFreshAttr<uint64_t>(4, 9), 0u);
    loaded = element->Attributes().at(2);
    updated = element->Attributes().at(21);
    retyped = element->Attributes().at(4);

    ASSERT_EQ(element->UpdateStringAttr(2, "changed in place", false), 0u);
    EXPECT_EQ(StringIn(loaded), "changed in place");
    element->StoreAttribute(4, std::make_shared<WBInt64Attr>(-3));  // another type: a new holder
    EXPECT_EQ(AttrDataAs<uint64_t>(retyped.get())->value, 9u);
    element->SetAttribute(21, nullptr, false);  // the key goes
    EXPECT_FALSE(element->Attributes().contains(21));
  }
  EXPECT_EQ(StringIn(loaded), "changed in place");
  EXPECT_EQ(AttrDataAs<std::vector<float>>(updated.get())->value,
            (std::vector<float>{1, 0, 0, 1, 0, 0}));
  EXPECT_EQ(AttrDataAs<uint64_t>(retyped.get())->value, 9u);
}

// The undo records of changes to values loaded into the element's blocks keep their own copies:
// the element changing the value again, and then going away, leaves them as they were made.
TEST_F(WBAttrStoreElementTest, UndoRecordsKeepTheirValuesAfterTheElementChangedAndWent) {
  context_.EnterClientMode();
  auto page = MakeElement(0x5000);
  std::vector<std::unique_ptr<UserOperation>> records;
  {
    auto element = MakeElement(0x7000);
    element->SetPageElement(page);
    ASSERT_EQ(element->StoreFreshAttr<std::vector<float>>(21, {1, 0, 0, 1, 0, 0}), 0u);
    ASSERT_EQ(element->StoreFreshAttr<std::string>(2, "before"), 0u);
    ASSERT_EQ(element->UpdateFloatVectorAttr(21, {2, 0, 0, 2, 5, 5}, true), 0u);
    ASSERT_EQ(element->UpdateStringAttr(2, "after", true), 0u);
    ASSERT_EQ(element->UpdateStringAttr(2, "later still", false), 0u);
    records = std::move(element->records);
  }
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(AttrDataAs<std::vector<float>>(records[0]->attribute_before.at(21).get())->value,
            (std::vector<float>{1, 0, 0, 1, 0, 0}));
  EXPECT_EQ(AttrDataAs<std::vector<float>>(records[0]->attribute_after.at(21).get())->value,
            (std::vector<float>{2, 0, 0, 2, 5, 5}));
  EXPECT_EQ(StringIn(records[1]->attribute_before.at(2)), "before");
  EXPECT_EQ(StringIn(records[1]->attribute_after.at(2)), "after");
}

}  // namespace
}  // namespace wbsdk::data::test
