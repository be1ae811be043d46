// The pages either side of the active page: the neighbours in page order, and 6 with the output
// untouched where there is none.
#include <gtest/gtest.h>

#include "tests/wbsdk/data/wb_doc_test_support.h"

namespace wbsdk::data::test {
namespace {

class WBDocNeighbourPagesTest : public WBDocTest {
 protected:
  WBDocNeighbourPagesTest() {
    std::shared_ptr<IWBPage> page;
    doc_->CreateAndAddPage(page);
    second_ = page;
    doc_->CreateAndAddPage(page);
    third_ = page;
  }
  static uint64_t IdOf(const std::shared_ptr<IWBPage>& page) {
    return dynamic_cast<CWBElement&>(*page->QueryElement()).GetID();
  }

  std::shared_ptr<IWBPage> second_;
  std::shared_ptr<IWBPage> third_;
};

TEST_F(WBDocNeighbourPagesTest, TheMiddlePageHasTheThirdAfterItAndTheFirstBefore) {
  doc_->SetActivePage(IdOf(second_));
  std::shared_ptr<IWBPage> next;
  std::shared_ptr<IWBPage> prev;
  EXPECT_EQ(doc_->GetNextPage(next), 0u);
  EXPECT_EQ(next, third_);
  EXPECT_EQ(doc_->GetPrevPage(prev), 0u);
  EXPECT_EQ(IdOf(prev), page_->GetID());
}

TEST_F(WBDocNeighbourPagesTest, WithoutNeighbourTheAnswerIs6AndTheOutputStays) {
  struct Case {
    const char* name;
    uint64_t active;
    bool next;  // asks for the next page, else for the previous one
  };
  const Case cases[] = {
      {"last page, next", IdOf(third_), true},
      {"first page, previous", page_->GetID(), false},
      {"unknown active page, next", 0x4242, true},
      {"unknown active page, previous", 0x4242, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    doc_->SetActivePage(c.active);
    std::shared_ptr<IWBPage> out = second_;
    EXPECT_EQ(c.next ? doc_->GetNextPage(out) : doc_->GetPrevPage(out), 6u);
    EXPECT_EQ(out, second_);
  }
}

TEST_F(WBDocNeighbourPagesTest, AFirstPageThatIsActiveHasTheSecondAfterIt) {
  std::shared_ptr<IWBPage> next;
  EXPECT_EQ(doc_->GetNextPage(next), 0u);
  EXPECT_EQ(next, second_);
}

}  // namespace
}  // namespace wbsdk::data::test
