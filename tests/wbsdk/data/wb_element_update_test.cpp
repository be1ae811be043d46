// The typed updates: storing in place, undo records while in client mode, and data events.
#include <gtest/gtest.h>

#include "tests/wbsdk/data/wb_test_element.h"
#include "wbsdk/src/data/wb_element.h"

namespace wbsdk::data::test {
namespace {

// Both elements come from MakeElement with fixed ids, and object_ lies on no page until a test
// calls PlaceOnPage. A test that expects a record must make that call and enter client mode first;
// data events need neither.
class WBElementUpdateTest : public WBDataTest {
 protected:
  // An object lying on a page, the one case where an object's changes are recorded.
  void PlaceOnPage() { object_->SetPageElement(page_); }

  // The ids return in the assertions: 0x5000 as the page id of a record, 0x7000 as the element id
  // of records and events.
  std::shared_ptr<RecordingElement> page_ = MakeElement(0x5000);
  std::shared_ptr<RecordingElement> object_ = MakeElement(0x7000);
};

TEST_F(WBElementUpdateTest, AKeyWithoutValueRefusesUpdatesUntilRemoved) {
  // StoreAttribute writes the holder as given, even a null one, and fires no event, so the key is
  // now present without a value. This differs from an absent key, for which an update creates a
  // holder.
  object_->StoreAttribute(21, nullptr);
  EXPECT_EQ(object_->UpdateFloatVectorAttr(21, {1, 0, 0, 1, 0, 0}, true), 2u);
  EXPECT_TRUE(object_->events.empty());
  EXPECT_EQ(object_->Attributes().at(21), nullptr);

  // Setting null through SetAttribute removes the key. If it stored the null instead, the next
  // update would return 2 again. The one event counted below covers this call and the update
  // together.
  object_->SetAttribute(21, nullptr, true);
  EXPECT_EQ(object_->UpdateFloatVectorAttr(21, {1, 0, 0, 1, 0, 0}, true), 0u);
  EXPECT_EQ(object_->events.size(), 1u);
}

TEST_F(WBElementUpdateTest, ThePresentHolderChangesInPlace) {
  object_->UpdateStringAttr(2, "first", false);
  // The copied pointer keeps the first holder alive, so the comparison below proves identity and
  // cannot match a new holder at a reused address. Code that keeps a holder therefore sees later
  // updates through it.
  auto held = object_->Attributes().at(2);
  EXPECT_EQ(object_->UpdateStringAttr(2, "second", false), 0u);
  EXPECT_EQ(object_->Attributes().at(2), held);
  EXPECT_EQ(AttrDataAs<std::string>(held.get())->value, "second");
}

// The key holds a signed 64-bit value while the update brings an unsigned one. The update puts a
// new holder under the key and never writes through the old one, so foreign still reads -3 while
// the element reads 12.
TEST_F(WBElementUpdateTest, AForeignHolderIsReplaced) {
  auto foreign = std::make_shared<WBInt64Attr>(-3);
  object_->StoreAttribute(4, foreign);
  EXPECT_EQ(object_->UpdateUint64Attr(4, 12, false), 0u);
  EXPECT_EQ(foreign->value, -3);
  uint64_t value = 0;
  EXPECT_EQ(object_->GetAttr4(value), 0u);
  EXPECT_EQ(value, 12u);
}

// Updates do not compare the new value with the stored one: writing 6 twice gives two events and
// two undo records.
TEST_F(WBElementUpdateTest, AnEqualValueStoresAndFiresAgain) {
  context_.EnterClientMode();
  PlaceOnPage();
  object_->UpdateUint32Attr(19, 6, true);
  object_->UpdateUint32Attr(19, 6, true);
  ASSERT_EQ(object_->events.size(), 2u);
  EXPECT_EQ(object_->records.size(), 2u);
  for (const auto& event : object_->events) {
    EXPECT_EQ(event->type_, WBDataEventType::kUpdateAttribute);
    EXPECT_EQ(event->attr_operation_, 0u);
    EXPECT_EQ(event->element_id_, 0x7000u);
    EXPECT_EQ(event->element_, object_.get());
    EXPECT_EQ(event->attr_keys_, (std::set<uint32_t>{19}));
    // The event carries the placeholder document id and page id 0 although the object lies on page
    // 0x5000. A listener must not expect the update to fill these in.
    EXPECT_EQ(event->doc_id_, "undefined");
    EXPECT_EQ(event->page_id_, 0u);
    EXPECT_FALSE(event->remote_);
  }
}

// A record needs three things at once: a placed object, client mode and the caller's flag. Each
// step here lacks one of them until the last update, while the event fires even without client
// mode.
TEST_F(WBElementUpdateTest, NothingIsRecordedBeforeClientMode) {
  PlaceOnPage();
  object_->UpdateUint32Attr(19, 6, true);
  EXPECT_EQ(object_->events.size(), 1u);
  EXPECT_TRUE(object_->records.empty());
  // A record that was offered but not taken would be listed here, so checking both lists shows
  // that none was offered at all.
  EXPECT_TRUE(object_->records_left.empty());

  context_.EnterClientMode();
  object_->UpdateUint32Attr(19, 7, false);  // the caller did not ask
  EXPECT_TRUE(object_->records.empty());
  object_->UpdateUint32Attr(19, 8, true);
  EXPECT_EQ(object_->records.size(), 1u);
}

TEST_F(WBElementUpdateTest, ClientModeBelongsToTheCurrentContext) {
  PlaceOnPage();
  WBSdkContext other;
  other.EnterClientMode();
  {
    // The mode is looked up in the context that is current when the update runs. Inside this scope
    // that is other, which is in client mode; after it context_ is current again, which is not, so
    // the second update adds no record.
    ScopedWBSdkContext scope(other);
    object_->UpdateUint32Attr(19, 6, true);
  }
  object_->UpdateUint32Attr(19, 7, true);
  EXPECT_EQ(object_->records.size(), 1u);
}

// Events do not depend on placement: both updates are reported, yet neither is recorded, not even
// the one to the list under key 7.
TEST_F(WBElementUpdateTest, AnObjectOffAPageRecordsNothing) {
  context_.EnterClientMode();
  object_->UpdateUint32Attr(19, 6, true);
  object_->UpdateListUint64Attr(7, {1}, true);
  EXPECT_EQ(object_->events.size(), 2u);
  EXPECT_TRUE(object_->records.empty());
}

// The key had no value before, so the record lists it with a null holder in attribute_before. Code
// that reads a record must accept null there as "was absent".
TEST_F(WBElementUpdateTest, AFirstSetRecordsAnEmptyBeforeValue) {
  context_.EnterClientMode();
  PlaceOnPage();
  object_->UpdateFloatPairAttr(26, {10, 20}, true);
  ASSERT_EQ(object_->records.size(), 1u);
  const UserOperation& record = *object_->records[0];
  EXPECT_EQ(record.element_id, 0x7000u);
  EXPECT_EQ(record.page_id, 0x5000u);
  EXPECT_EQ(record.reserved, 0u);
  EXPECT_EQ(record.group_mark, 0u);
  EXPECT_EQ(record.ungroup_mark, 0u);
  EXPECT_TRUE(record.members.empty());
  // The count is checked first because at() throws on a missing key, and a missing key is not the
  // same result as a key with a null value.
  ASSERT_EQ(record.attribute_before.count(26), 1u);
  EXPECT_EQ(record.attribute_before.at(26), nullptr);
  ASSERT_EQ(record.attribute_after.count(26), 1u);
  auto after = AttrDataAs<std::pair<float, float>>(record.attribute_after.at(26).get());
  ASSERT_NE(after, nullptr);
  EXPECT_EQ(after->value, (std::pair<float, float>{10, 20}));
}

TEST_F(WBElementUpdateTest, RecordedValuesAreClonesOfBeforeAndAfter) {
  context_.EnterClientMode();
  PlaceOnPage();
  // This update is left unrecorded on purpose: it only supplies the value that the next one must
  // report as its before value.
  object_->UpdateFloatVectorAttr(21, {1, 0, 0, 1, 0, 0}, false);
  object_->UpdateFloatVectorAttr(21, {2, 0, 0, 2, 5, 5}, true);
  ASSERT_EQ(object_->records.size(), 1u);
  const UserOperation& record = *object_->records[0];
  const auto& stored = object_->Attributes().at(21);
  EXPECT_NE(record.attribute_before.at(21), stored);
  EXPECT_NE(record.attribute_after.at(21), stored);
  EXPECT_EQ(AttrDataAs<std::vector<float>>(record.attribute_before.at(21).get())->value,
            (std::vector<float>{1, 0, 0, 1, 0, 0}));
  // Index 4 was recorded as 5. Writing 99 into the live holder must leave that 5 alone, otherwise
  // a later in-place update would rewrite the undo history.
  AttrDataAs<std::vector<float>>(stored.get())->value[4] = 99;
  EXPECT_EQ(AttrDataAs<std::vector<float>>(record.attribute_after.at(21).get())->value,
            (std::vector<float>{2, 0, 0, 2, 5, 5}));
}

// Ownership of a record passes on only if the listener takes it; otherwise the update frees it
// before returning. Only the count is checked here, as the record itself does not outlive the
// call.
TEST_F(WBElementUpdateTest, ARecordTheListenerLeavesIsDestroyedByTheUpdate) {
  context_.EnterClientMode();
  PlaceOnPage();
  object_->take_records = false;
  object_->UpdateUint32Attr(19, 6, true);
  EXPECT_EQ(object_->records_left.size(), 1u);  // handed over; the sanitizer run checks the free
  EXPECT_TRUE(object_->records.empty());
}

TEST_F(WBElementUpdateTest, AStructuredValueIsStoredAsADeepCopy) {
  AttrUnion root;
  root.id = 64;
  root.type = static_cast<uint32_t>(WBAttrDataType::kAttrUnion_t);
  auto run = std::make_shared<AttrUnion>();
  run->id = 1301;
  root.children.push_back(run);
  object_->UpdateAttrUnionAttr(64, root, false);
  // The child is held by shared pointer, so a shallow copy of root would share it and show 5
  // below. The stored 1301 proves that the children were copied too.
  run->id = 5;
  const auto* stored = AttrDataAs<AttrUnion>(object_->Attributes().at(64).get());
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored->value.children.at(0)->id, 1301u);
}

// Client mode and a placed object would be enough to record a flagged update, but this notice only
// reports key 7 as a local update and leaves no undo step.
TEST_F(WBElementUpdateTest, ChildrenChangedIsALocalEventWithoutRecord) {
  context_.EnterClientMode();
  PlaceOnPage();
  object_->NotifyChildrenChanged();
  ASSERT_EQ(object_->events.size(), 1u);
  EXPECT_EQ(object_->events[0]->type_, WBDataEventType::kLocalUpdate);
  EXPECT_EQ(object_->events[0]->attr_keys_, (std::set<uint32_t>{7}));
  EXPECT_TRUE(object_->records.empty());
}

// The last two arguments become the reorder case (4) and the distance (2). This constructor sets
// the operation itself and leaves the append count, entries and members empty.
TEST(CWBData_Event, TheReorderFormCarriesItsOperation) {
  CWBData_Event event(WBDataEventType::kUpdateAttribute, 3, nullptr, 7, 4, 2);
  EXPECT_EQ(event.attr_operation_, static_cast<uint32_t>(AttrOperation::kAttrReorderArray));
  EXPECT_EQ(event.reorder_case_, 4u);
  EXPECT_EQ(event.reorder_distance_, 2u);
  EXPECT_EQ(event.append_count_, 0u);
  EXPECT_TRUE(event.reorder_entries_.empty());
  EXPECT_TRUE(event.members_.empty());
}

}  // namespace
}  // namespace wbsdk::data::test

namespace wbsdk::data::test {
namespace {

// Documents and pages record only changes of their children list.
TEST_F(WBElementUpdateTest, PagesAndDocumentsRecordOnlyTheirChildren) {
  context_.EnterClientMode();
  auto page = std::make_shared<RecordingKind<IWBPage>>();
  page->StoreAttribute(WBAttr::kElementID, std::make_shared<WBUint64Attr>(0x5100));
  auto doc = std::make_shared<RecordingKind<IWBDoc>>();
  doc->StoreAttribute(WBAttr::kElementID, std::make_shared<WBUint64Attr>(0x6100));
  ASSERT_NE(page->QueryPage(), nullptr);
  ASSERT_NE(doc->QueryDoc(), nullptr);
  EXPECT_EQ(page->QueryPage()->QueryElement(), page);

  // Key 19 is flagged for recording in client mode, which suffices for a placed object, but not
  // for a page or a document.
  page->UpdateUint32Attr(19, 1, true);
  doc->UpdateUint32Attr(19, 1, true);
  EXPECT_TRUE(page->records.empty());
  EXPECT_TRUE(doc->records.empty());

  page->UpdateListUint64Attr(WBAttr::kElementChildren, {1, 2}, true);
  doc->UpdateListUint64Attr(WBAttr::kElementChildren, {0x5100}, true);
  ASSERT_EQ(page->records.size(), 1u);
  EXPECT_EQ(page->records[0]->element_id, 0x5100u);
  // A page's record names the page itself as its page, while a document's record below carries
  // page id 0.
  EXPECT_EQ(page->records[0]->page_id, 0x5100u);
  ASSERT_EQ(doc->records.size(), 1u);
  EXPECT_EQ(doc->records[0]->element_id, 0x6100u);
  EXPECT_EQ(doc->records[0]->page_id, 0u);
}

}  // namespace
}  // namespace wbsdk::data::test
