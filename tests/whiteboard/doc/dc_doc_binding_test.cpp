// The document's binding to the joined data-model document and the reports every command shares.
#include <gtest/gtest.h>

#include "tests/whiteboard/doc/dc_doc_test_support.h"

namespace dc_doc_test {
namespace {

// The document id is two fields in one number: the counter under kCounterMask and the user bits
// above it. Changing the user must not disturb the counter.
TEST_F(DCDocTest, TheIdKeepsItsCounterAndTakesTheUserBits) {
  const uint32_t counter = doc_.GetDocId() & CAnnoDocId::kCounterMask;
  EXPECT_EQ(doc_.GetDocId() & ~CAnnoDocId::kCounterMask, 0x12345400u);
  doc_.SetUserId(0xABCDE7FF);
  EXPECT_EQ(doc_.GetDocId(), (0xABCDE7FFu & ~CAnnoDocId::kCounterMask) | counter);
  // UserId() gives back all of 0xABCDE7FF, including the bits that the counter displaces in the
  // document id, so it can't be rebuilt from that id.
  EXPECT_EQ(doc_.UserId(), 0xABCDE7FFu);
  CDCDoc next(0);
  // The sum is masked because the counter wraps to zero once it passes the mask.
  EXPECT_EQ(next.GetDocId() & CAnnoDocId::kCounterMask, (counter + 1) & CAnnoDocId::kCounterMask);
}

TEST_F(DCDocTest, UndoStateAndSizeLimitReachTheView) {
  AddObj(3, {0, 0, 10, 10});
  data_doc_->CommitOperations();
  view_.events.clear();
  doc_.ReportUndoState();
  ASSERT_EQ(view_.Codes(), std::vector<uint32_t>{kDCDocEventUndoState});
  // One committed add can be undone (1) and nothing can be redone yet (0).
  EXPECT_EQ(view_.events[0].data.value_a, 1u);
  EXPECT_EQ(view_.events[0].data.value_b, 0u);

  CDCDoc::NotifyDocSizeLimit(&view_, 12);
  ASSERT_EQ(view_.events.size(), 2u);
  EXPECT_EQ(view_.events[1].code, kDCDocEventSizeLimit);
  EXPECT_EQ(view_.events[1].data.flag, 1u);
  EXPECT_EQ(view_.events[1].data.value_a, 12u);
  CDCDoc::NotifyDocSizeLimit(nullptr, 12);  // nothing to tell
}

TEST_F(DCDocTest, LeavingForgetsTheDocumentAndWhatCameWithIt) {
  EXPECT_EQ(GetWBDocId(doc_.SDKDocument()), "doc-1");
  doc_.ForgetSDKDocument();
  EXPECT_EQ(doc_.SDKDocument(), nullptr);
  EXPECT_EQ(doc_.SDKClient(), nullptr);
  EXPECT_EQ(doc_.DataRegistry(), nullptr);
  EXPECT_EQ(GetWBDocId(nullptr), "");
  // Cleared so that the check below sees only what the unbound report sends.
  view_.events.clear();
  doc_.ReportUndoState();  // unbound: nothing to report
  EXPECT_TRUE(view_.events.empty());
}

}  // namespace
}  // namespace dc_doc_test
