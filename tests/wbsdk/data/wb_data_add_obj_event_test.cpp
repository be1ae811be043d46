// The add-object data event written for elements of a page: what a peer or the picture maker
// reads to rebuild them, the first placed by the transform given.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/wbsdk/data/wb_doc_test_support.h"
#include "tests/wbsdk/proto/wb_proto_test_support.h"

namespace wbsdk::data::test {
namespace {

class WBDataAddObjEventTest : public WBDocTest {
 protected:
  // The pointer returned points into the record, so the parsed message must outlive it. The first
  // attribute with the key wins, and a key that is absent gives nullptr, which is why callers
  // assert before they dereference.
  static const WBAttribute* Attr(const WBDataElement& record, uint32_t key) {
    for (const auto& attribute : record.attributes()) {
      if (attribute.attr_id() == key) return &attribute;
    }
    return nullptr;
  }
  // A helper that returns a value can't use the ASSERT macros, which need a void function. Bytes
  // that don't parse therefore mark the test failed, but the caller still runs on.
  static proto::WBMessage Parse(const std::string& bytes) {
    proto::WBMessage message;
    EXPECT_TRUE(message.ParseFromString(bytes));
    return message;
  }
};

TEST_F(WBDataAddObjEventTest, GroupAndMemberAddedTheGroupPlacedByTheTransform) {
  auto member = Box(3, {0, 0, 10, 10});  // at (5, 5)
  // An empty box centred on the origin gives the group an identity transform, so the member's (5,
  // 5) reads the same relative to the group as on the page.
  auto group = Box(5, {0, 0, 0, 0});
  ASSERT_EQ(std::dynamic_pointer_cast<CWBObjGroup>(group)->Group({member}), 0u);
  // Scale 2, then a shift of (30, 40). Folded into the member as well, it would move (5, 5) to
  // (2*5+30, 2*5+40) = (40, 50), so the values checked below tell the two cases apart.
  const WBMatrix placed = {2, 0, 0, 2, 30, 40};

  std::string bytes;
  // Order matters here: the transform goes to the first id listed, so the group must come before
  // its member.
  ASSERT_EQ(data_.CreateWBDataAddObj("doc-1", page_->GetID(), {group->GetID(), member->GetID()},
                                     &placed, bytes),
            0u);
  const proto::WBMessage message = Parse(bytes);
  EXPECT_EQ(message.header().msg_uid(), "");
  ASSERT_TRUE(message.has_data_event());
  const proto::WBDataEvent& event = message.data_event();
  EXPECT_EQ(event.doc_id(), "doc-1");
  EXPECT_EQ(event.page_id(), page_->GetID());
  EXPECT_EQ(event.data_event_type(), static_cast<uint32_t>(WBDataEventType::kAddObj));
  // Asserted rather than expected, because the indexed reads that follow need both elements.
  ASSERT_EQ(event.elements_size(), 2);
  EXPECT_EQ(event.elements(0).id(), group->GetID());
  EXPECT_EQ(event.elements(1).id(), member->GetID());

  const WBAttribute* group_transform = Attr(event.elements(0), WBAttr::kTransform);
  ASSERT_NE(group_transform, nullptr);
  EXPECT_EQ(proto::FloatsOf(*group_transform), (std::vector<float>{2, 0, 0, 2, 30, 40}));
  // The member keeps its own transform: relative to the group, which is the identity.
  const WBAttribute* member_transform = Attr(event.elements(1), WBAttr::kTransform);
  ASSERT_NE(member_transform, nullptr);
  EXPECT_EQ(proto::FloatsOf(*member_transform), (std::vector<float>{1, 0, 0, 1, 5, 5}));
  const WBAttribute* parent = Attr(event.elements(1), WBAttr::kParentID);
  ASSERT_NE(parent, nullptr);
  EXPECT_EQ(parent->val_fixed64(), group->GetID());
}

TEST_F(WBDataAddObjEventTest, WithoutTransformEachElementKeepsItsOwn) {
  // The four numbers are edges, not a size: (10+30)/2 = 20 and (20+60)/2 = 40 become the
  // translation.
  auto obj = Box(3, {10, 20, 30, 60});  // centre (20, 40)
  std::string bytes;
  ASSERT_EQ(data_.CreateWBDataAddObj("doc-1", page_->GetID(), {obj->GetID()}, nullptr, bytes), 0u);
  const proto::WBMessage message = Parse(bytes);
  ASSERT_EQ(message.data_event().elements_size(), 1);
  const WBAttribute* transform = Attr(message.data_event().elements(0), WBAttr::kTransform);
  ASSERT_NE(transform, nullptr);
  EXPECT_EQ(proto::FloatsOf(*transform), (std::vector<float>{1, 0, 0, 1, 20, 40}));
}

TEST_F(WBDataAddObjEventTest, FailuresLeaveTheOutputAsItWas) {
  auto obj = Box(3, {0, 0, 10, 10});
  // Starting from text that isn't empty makes a cleared or partly written output show up.
  std::string bytes = "kept";
  // The first id resolves and the second doesn't, so one missing element fails the whole call.
  EXPECT_EQ(data_.CreateWBDataAddObj("doc-1", page_->GetID(), {obj->GetID(), 0x7777}, nullptr,
                                     bytes),
            1u);
  EXPECT_TRUE(proto::LoggedAt(logger_, 3, "[CWBData::CreateWBDataAddObj] cannot find the obj"));
  EXPECT_EQ(data_.PrepareDataEventMessage("doc-1", page_->GetID(), {}, nullptr, bytes), 6u);
  EXPECT_EQ(data_.PrepareDataEventMessage("doc-1", page_->GetID(), {obj->QueryElement(), nullptr},
                                          nullptr, bytes),
            2u);
  EXPECT_EQ(data_.CreateWBDataAddObj("doc-1", page_->GetID(), {}, nullptr, bytes), 6u);
  // All four failing calls were handed this same string, so one check at the end covers them.
  EXPECT_EQ(bytes, "kept");
}

}  // namespace
}  // namespace wbsdk::data::test
