// The document attributes the front end reads: title text (10), page package table (52), the text
// page downloads carry (59) and the number 74 — stored, announced, and refused when absent
// or of another type.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "tests/wbsdk/data/wb_doc_test_support.h"

namespace wbsdk::data::test {
namespace {

using WBDocAttrsTest = WBDocTest;

TEST_F(WBDocAttrsTest, WhatIsSetIsReadBackAndAnnouncedUnderItsKey) {
  const std::map<uint64_t, std::string> table{{11, "{empty}"}, {12, "pkg/12"}};
  ASSERT_EQ(doc_->SetAttr10("Plan \xC3\xA9t\xC3\xA9"), 0u);
  ASSERT_EQ(doc_->SetAttr52(table), 0u);
  ASSERT_EQ(doc_->SetAttr59("token-59"), 0u);
  ASSERT_EQ(doc_->SetAttr74(740), 0u);

  std::string title;
  std::map<uint64_t, std::string> read_table;
  std::string text59;
  uint32_t value74 = 0;
  EXPECT_EQ(doc_->GetAttr10(title), 0u);
  EXPECT_EQ(title, "Plan \xC3\xA9t\xC3\xA9");
  EXPECT_EQ(doc_->GetAttr52(read_table), 0u);
  EXPECT_EQ(read_table, table);
  EXPECT_EQ(doc_->GetAttr59(text59), 0u);
  EXPECT_EQ(text59, "token-59");
  EXPECT_EQ(doc_->GetAttr74(value74), 0u);
  EXPECT_EQ(value74, 740u);

  ASSERT_EQ(observer_.events.size(), 4u);
  const uint32_t keys[] = {10, 52, 59, 74};
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(keys[i]);
    const CWBData_Event& event = *observer_.events[i];
    EXPECT_EQ(event.type_, WBDataEventType::kUpdateAttribute);
    EXPECT_EQ(event.element_id_, doc_->GetID());
    EXPECT_EQ(event.doc_id_, "doc-1");
    EXPECT_EQ(event.attr_keys_, std::set<uint32_t>{keys[i]});
  }
}

TEST_F(WBDocAttrsTest, ASecondTableReplacesTheFirstWhole) {
  doc_->SetAttr52({{1, "a"}, {2, "b"}});
  doc_->SetAttr52({{3, "c"}});
  std::map<uint64_t, std::string> table{{9, "stale"}};
  ASSERT_EQ(doc_->GetAttr52(table), 0u);
  EXPECT_EQ(table, (std::map<uint64_t, std::string>{{3, "c"}}));
}

// A getter leaves its output as it was when the attribute is missing (6) or holds a value of
// another type (2), as a peer's record may give it.
TEST_F(WBDocAttrsTest, MissingOrMistypedAttributesLeaveTheOutputAlone) {
  auto read_untouched = [&](uint32_t key) {
    std::string text = "kept";
    std::map<uint64_t, std::string> table{{1, "kept"}};
    uint32_t value = 99;
    uint32_t result = 0;
    switch (key) {
      case 10: result = doc_->GetAttr10(text); break;
      case 52: result = doc_->GetAttr52(table); break;
      case 59: result = doc_->GetAttr59(text); break;
      default: result = doc_->GetAttr74(value); break;
    }
    EXPECT_EQ(text, "kept");
    EXPECT_EQ(table, (std::map<uint64_t, std::string>{{1, "kept"}}));
    EXPECT_EQ(value, 99u);
    return result;
  };
  const uint32_t keys[] = {10, 52, 59, 74};
  for (uint32_t key : keys) {
    SCOPED_TRACE(key);
    EXPECT_EQ(read_untouched(key), 6u);
  }
  doc_->UpdateUint32Attr(10, 5, false);
  doc_->UpdateStringAttr(52, "not a table", false);
  doc_->UpdateUint32Attr(59, 5, false);
  doc_->UpdateStringAttr(74, "not a number", false);
  for (uint32_t key : keys) {
    SCOPED_TRACE(key);
    EXPECT_EQ(read_untouched(key), 2u);
  }
}

}  // namespace
}  // namespace wbsdk::data::test
