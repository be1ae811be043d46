// The page colour attribute: what a page without one, or with an empty one, reads as.
#include <gtest/gtest.h>

#include "tests/wbsdk/data/wb_doc_test_support.h"

namespace wbsdk::data::test {
namespace {

using WBPageColourTest = WBDocTest;

TEST_F(WBPageColourTest, MissingEmptyAndStoredColours) {
  uint32_t color = 0;
  EXPECT_EQ(page_->GetAttr17(color), 6u);
  EXPECT_EQ(color, 0xFFFFFFFFu);

  page_->SetDirty(false);
  observer_.events.clear();
  EXPECT_EQ(page_->SetAttr17(0x11223344), 0u);
  EXPECT_TRUE(page_->IsDirty());
  EXPECT_EQ(observer_.Count(WBDataEventType::kUpdateAttribute), 1u);  // peers hear of it
  EXPECT_EQ(page_->GetAttr17(color), 0u);
  EXPECT_EQ(color, 0x11223344u);

  page_->StoreAttribute(17, nullptr);  // a key without value
  color = 0;
  EXPECT_EQ(page_->GetAttr17(color), 0u);
  EXPECT_EQ(color, 0xFFFFFFFFu);

  page_->StoreAttribute(17, std::make_shared<WBStringAttr>("red"));  // a peer's odd value
  EXPECT_EQ(page_->GetAttr17(color), 2u);
  EXPECT_EQ(color, 0xFFFFFFFFu);
}

}  // namespace
}  // namespace wbsdk::data::test
