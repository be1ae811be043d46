// The sync client between a registry in client mode and a transport that keeps what it is
// handed: buffering and folding of local changes, flushing, echo recognition, and the rollback
// of changes the service refused.
#include "wbsdk/src/sync/wb_sync_client.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/wbsdk/data/wb_doc_test_support.h"
#include "tests/wbsdk/sync/wb_hostile_wire.h"
#include "tests/wbsdk/sync/wb_sync_test_support.h"
#include "wbsdk/src/data/wb_obj_scribble.h"
#include "wbsdk/src/sync/wb_proto_factory.h"
#include "wbsdk/src/user/wb_user_client.h"

namespace wbsdk::sync {
namespace {

using data::CWBObj;
using data::WBObjRect;
using proto::WBMessage;

// Keeps the data events handed to it instead of applying them.
class RecordingData : public data::CWBData {
 public:
  uint32_t LoadDataEvent(const proto::WBDataEvent& event) override {
    loaded.push_back(event);
    bool previous = false;
    if (SetSendLocalEvents(false, previous) == 0) {
      sending_during_load.push_back(previous);
      SetSendLocalEvents(previous, previous);
    }
    return 0;
  }
  void SetDocReceivingRemoteEvent(bool receiving) override { receiving_calls.push_back(receiving); }
  std::vector<proto::WBDataEvent> loaded;
  std::vector<bool> receiving_calls;
  std::vector<bool> sending_during_load;
};

using test::RecordingTransport;

class WBSyncClientTest : public data::test::WBDocTestOf<RecordingData>,
                         public IWBSyncOwner,
                         public data::IWBSDKClientLink {
 protected:
  static constexpr uint32_t kMe = 7;

  WBSyncClientTest() {
    SetMyUserIndex(kMe);
    sync_.SetSDKClient(this);
    sync_.SetSessionWrapper(&transport_);
    data_.SetSDKClient(this);
    data_.AddDocObserver(&sync_);
  }

  data::CWBData* GetWBData() override { return &data_; }
  user::IWBUserClient* GetUserClientRef() override { return nullptr; }
  uint32_t SetSendLocalEvents(bool send, bool& previous) override {
    return sync_.SetSendLocalEvents(send, previous);
  }

  static constexpr uint32_t kUpdateAttribute = 4;
  static constexpr uint32_t kAppendAttribute = 5;
  static std::unique_ptr<WBMessage> Update(uint64_t element_id, uint32_t type = kUpdateAttribute) {
    auto message = ProtoFactory::CreateWBMessage(3);
    ProtoFactory::PrepareDataEvent(message->mutable_data_event(), "doc-1", 5, type);
    message->mutable_data_event()->add_elements()->set_id(element_id);
    return message;
  }
  // A copy of a sent message as the service answers it.
  WBMessage Answer(size_t sent_index, uint32_t status, uint32_t value = 0) {
    WBMessage message = transport_.Parsed(sent_index);
    message.mutable_header()->set_status_code(status);
    message.mutable_header()->set_status_value(value);
    return message;
  }
  void Receive(const WBMessage& message) {
    const std::string bytes = message.SerializeAsString();
    sync_.OnRecvWBMessage(1, bytes.data(), static_cast<uint32_t>(bytes.size()), 0);
  }
  // Adds an object locally and sends it; the index of the sent message.
  std::shared_ptr<CWBObj> AddAndSend() {
    auto obj = Box(3, WBObjRect{0, 0, 10, 10});
    doc_->CommitOperations();
    sync_.FlushBuffers();
    return obj;
  }
  bool OnPage(uint64_t id) {
    std::shared_ptr<data::IWBObj> obj;
    return page_->GetObjByID(id, obj) == 0 && obj;
  }

  RecordingTransport transport_;
  CWBSyncClient sync_;
};

TEST_F(WBSyncClientTest, UpdatesPushedBackToBackLeaveInOneMessageWithTheFirstUid) {
  auto first = Update(0x10);
  const std::string first_uid = first->header().msg_uid();
  sync_.PushOutgoing(std::move(first));
  sync_.PushOutgoing(Update(0x20));
  ASSERT_EQ(sync_.BufferedCount(), 1u);
  sync_.FlushBuffers();
  ASSERT_EQ(transport_.sent.size(), 1u);
  const WBMessage sent = transport_.Parsed(0);
  EXPECT_EQ(sent.header().msg_uid(), first_uid);
  EXPECT_EQ(sent.header().sender_index(), kMe);
  ASSERT_EQ(sent.data_event().elements_size(), 2);
  EXPECT_EQ(sent.data_event().elements(0).id(), 0x10u);
  EXPECT_EQ(sent.data_event().elements(1).id(), 0x20u);
  EXPECT_FALSE(transport_.flags[0]);
  EXPECT_EQ(sync_.PendingCount("doc-1"), 1u);
}

TEST_F(WBSyncClientTest, AnEchoIsSkippedOnceAndASecondCopyApplied) {
  sync_.PushOutgoing(Update(0x10, kAppendAttribute));
  sync_.FlushBuffers();
  const WBMessage echo = Answer(0, 200);
  Receive(echo);
  EXPECT_TRUE(data_.loaded.empty());
  EXPECT_TRUE(Logged("skip my data event for msg id = " + echo.header().msg_uid()));
  EXPECT_EQ(sync_.PendingCount("doc-1"), 0u);
  Receive(echo);
  EXPECT_EQ(data_.loaded.size(), 1u);
  EXPECT_EQ(data_.receiving_calls, (std::vector<bool>{true, false, true, false}));
}

// The echo of an own attribute update is set again (a peer's update the service ordered first
// may have overwritten it meanwhile), and it is no longer pending.
TEST_F(WBSyncClientTest, AnEchoOfAnOwnUpdateIsSetAgain) {
  sync_.PushOutgoing(Update(0x10));
  sync_.FlushBuffers();
  Receive(Answer(0, 200));
  EXPECT_EQ(data_.loaded.size(), 1u);
  EXPECT_EQ(sync_.PendingCount("doc-1"), 0u);
}

// The echo of an own add or delete is applied again only for the objects a peer's earlier change
// undid here meanwhile: an added object that is gone, a deleted object that is back.
TEST_F(WBSyncClientTest, AnEchoOfAnOwnAddOrDeleteAppliesOnlyWhatAPeerUndidHere) {
  auto kept = AddAndSend();
  Receive(Answer(0, 200));
  EXPECT_TRUE(data_.loaded.empty());

  auto gone = AddAndSend();
  const size_t add = transport_.sent.size() - 1;
  page_->RemoveObj(gone->GetID(), false);  // as a peer's delete ordered before the add does
  Receive(Answer(add, 200));
  ASSERT_EQ(data_.loaded.size(), 1u);
  ASSERT_EQ(data_.loaded[0].elements_size(), 1);
  EXPECT_EQ(data_.loaded[0].elements(0).id(), gone->GetID());

  ASSERT_EQ(page_->DeleteObj(kept), 0u);
  doc_->CommitOperations();
  sync_.FlushBuffers();
  Receive(Answer(transport_.LastOfType(3), 200));
  EXPECT_EQ(data_.loaded.size(), 1u);  // gone here as the service has it
  EXPECT_EQ(sync_.PendingCount("doc-1"), 0u);
}

TEST_F(WBSyncClientTest, AnotherSendersEventWithTheSameUidIsNoEcho) {
  sync_.PushOutgoing(Update(0x10, kAppendAttribute));
  sync_.FlushBuffers();
  WBMessage other = Answer(0, 0);
  other.mutable_header()->set_sender_index(kMe + 1);
  Receive(other);
  EXPECT_EQ(data_.loaded.size(), 1u);
  EXPECT_EQ(sync_.PendingCount("doc-1"), 1u);
  Receive(Answer(0, 0));
  EXPECT_EQ(data_.loaded.size(), 1u);
}

TEST_F(WBSyncClientTest, AnEchoAfterClearDocStateIsAppliedAsARemoteEvent) {
  sync_.PushOutgoing(Update(0x10));
  sync_.FlushBuffers();
  sync_.ClearDocState("doc-1");
  Receive(Answer(0, 200));
  EXPECT_EQ(data_.loaded.size(), 1u);
}

TEST_F(WBSyncClientTest, RemoteChangesAreAppliedWithSendingOff) {
  WBMessage remote = *Update(0x10);
  remote.mutable_header()->set_sender_index(kMe + 1);
  Receive(remote);
  EXPECT_EQ(data_.sending_during_load, (std::vector<bool>{false}));
  bool previous = false;
  sync_.SetSendLocalEvents(true, previous);
  EXPECT_TRUE(previous);
}

TEST_F(WBSyncClientTest, SizeLimitOnAnAddRollsTheObjectBackAndReportsTheLimit) {
  auto obj = AddAndSend();
  ASSERT_EQ(transport_.sent.size(), 1u);
  ASSERT_TRUE(OnPage(obj->GetID()));
  Receive(Answer(0, 413, 5000));
  EXPECT_FALSE(OnPage(obj->GetID()));
  EXPECT_EQ(observer_.limits, (std::vector<uint64_t>{5000}));
  EXPECT_EQ(sync_.PendingCount("doc-1"), 0u);
}

TEST_F(WBSyncClientTest, ARefusedUpdateOnlyLogs) {
  auto obj = AddAndSend();
  obj->UpdateFloatPairAttr(data::WBAttr::kSize, {20, 20}, true);
  doc_->CommitOperations();
  sync_.FlushBuffers();
  ASSERT_EQ(transport_.sent.size(), 2u);
  Receive(Answer(1, 500));
  EXPECT_TRUE(Logged("Received a failed kDataEvent, but the WBDataEventType is 4"));
  EXPECT_TRUE(OnPage(obj->GetID()));
  EXPECT_TRUE(observer_.limits.empty());
  EXPECT_EQ(sync_.PendingCount("doc-1"), 1u);  // the add's echo is still awaited
}

TEST_F(WBSyncClientTest, OnlyOwnPendingEventsAreRolledBackAndOnlyOnce) {
  auto obj = AddAndSend();
  WBMessage refusal = Answer(0, 413, 1);
  refusal.mutable_header()->set_sender_index(kMe + 1);
  Receive(refusal);
  EXPECT_TRUE(OnPage(obj->GetID()));
  Receive(Answer(0, 200));  // accepted: the echo
  EXPECT_EQ(sync_.PendingCount("doc-1"), 0u);
  Receive(Answer(0, 413, 1));  // answered already
  EXPECT_TRUE(OnPage(obj->GetID()));
  EXPECT_EQ(observer_.limits.size(), 0u);
}

// A refused add is undone on the page it was made on, while another page is shown: the shown
// page stays, and the history keeps what the user can still redo.
TEST_F(WBSyncClientTest, ARefusedAddOnAPageNotShownIsRolledBackThere) {
  std::shared_ptr<data::IWBPage> face;
  ASSERT_EQ(doc_->CreateAndAddPage(face), 0u);
  auto other = std::dynamic_pointer_cast<data::CWBPage>(face);
  const auto send = [&] {
    doc_->CommitOperations();
    sync_.FlushBuffers();
    return transport_.sent.size() - 1;
  };
  auto added = Box(3, WBObjRect{20, 0, 30, 10}, other.get());
  const size_t add_sent = send();
  ASSERT_EQ(doc_->SetActivePage(page_->GetID()), 0u);
  auto kept = Box(3, WBObjRect{0, 0, 10, 10});
  send();
  ASSERT_EQ(doc_->Undo(), 0u);  // to be redone after the refusals
  send();

  Receive(Answer(add_sent, 413, 100));
  EXPECT_FALSE(other->FindObj(added->GetID()));
  EXPECT_EQ(doc_->ActivePageId(), page_->GetID());
  ASSERT_EQ(doc_->Redo(), 0u);
  EXPECT_TRUE(OnPage(kept->GetID()));
}

TEST_F(WBSyncClientTest, RollbackFollowsTheEventType) {
  // An added page is deleted.
  std::shared_ptr<data::IWBPage> added;
  ASSERT_EQ(doc_->CreateAndAddPage(added), 0u);
  const uint64_t page_id = dynamic_cast<data::CWBElement&>(*added->QueryElement()).GetID();
  doc_->CommitOperations();
  sync_.FlushBuffers();
  Receive(Answer(transport_.LastOfType(1), 500));
  std::shared_ptr<data::IWBPage> found;
  EXPECT_NE(doc_->GetPageByID(page_id, found), 0u);

  // A deleted page comes back (apply, then refresh).
  std::shared_ptr<data::IWBPage> second;
  ASSERT_EQ(doc_->CreateAndAddPage(second), 0u);
  const uint64_t second_id = dynamic_cast<data::CWBElement&>(*second->QueryElement()).GetID();
  doc_->CommitOperations();
  sync_.FlushBuffers();
  ASSERT_EQ(doc_->DeletePageByID(second_id, true), 0u);
  doc_->CommitOperations();
  sync_.FlushBuffers();
  Receive(Answer(transport_.LastOfType(3), 500));
  EXPECT_EQ(doc_->GetPageByID(second_id, found), 0u);
}

// A refused deletion of an object brings the object back here, where the service and the peers
// still hold it; the restore travels nowhere.
TEST_F(WBSyncClientTest, ARefusedObjectDeletionBringsTheObjectBack) {
  auto obj = AddAndSend();
  Receive(Answer(0, 200));
  ASSERT_EQ(page_->DeleteObj(obj), 0u);
  doc_->CommitOperations();
  sync_.FlushBuffers();
  ASSERT_FALSE(OnPage(obj->GetID()));
  const size_t sent = transport_.sent.size();
  Receive(Answer(transport_.LastOfType(3), 500));
  EXPECT_TRUE(OnPage(obj->GetID()));
  EXPECT_EQ(Children(*page_), (std::list<uint64_t>{obj->GetID()}));
  EXPECT_EQ(sync_.BufferedCount(), 0u);
  EXPECT_EQ(transport_.sent.size(), sent);
  EXPECT_EQ(sync_.PendingCount("doc-1"), 0u);
}

// A refused add of an object on a page the user is not looking at takes the object away there;
// the user stays on the page shown, and the add leaves the history.
TEST_F(WBSyncClientTest, ARefusedAddOnAnotherPageIsTakenBackWithoutSwitchingPages) {
  std::shared_ptr<data::IWBPage> face;
  ASSERT_EQ(doc_->CreateAndAddPage(face), 0u);
  auto other = std::dynamic_pointer_cast<data::CWBPage>(face);
  doc_->SetActivePage(page_->GetID());
  doc_->CommitOperations();
  auto obj = Box(3, WBObjRect{0, 0, 10, 10}, other.get());
  doc_->CommitOperations();
  sync_.FlushBuffers();
  data::ActionManager& history = *doc_->GetActionManager();
  const size_t undoable = history.UndoCount();
  Receive(Answer(transport_.LastOfType(2), 500));
  EXPECT_EQ(doc_->ActivePageId(), page_->GetID());
  std::shared_ptr<data::IWBObj> found;
  EXPECT_NE(other->GetObjByID(obj->GetID(), found), 0u);
  EXPECT_TRUE(Children(*other).empty());
  EXPECT_EQ(history.UndoCount(), undoable - 1);
  EXPECT_EQ(history.RedoCount(), 0u);
}

TEST_F(WBSyncClientTest, RollbackSkipsMissingElementsAndOtherElementTypes) {
  auto obj = AddAndSend();
  WBMessage refusal = Answer(0, 413, 9);
  refusal.mutable_data_event()->mutable_elements(0)->set_id(0xdead0000);
  Receive(refusal);
  EXPECT_TRUE(OnPage(obj->GetID()));
  EXPECT_EQ(observer_.limits, (std::vector<uint64_t>{9}));
}

TEST_F(WBSyncClientTest, FlushingWithoutTransportDiscardsTheBuffer) {
  sync_.SetSessionWrapper(nullptr);
  sync_.PushOutgoing(Update(0x10));
  sync_.FlushBuffers();
  EXPECT_EQ(sync_.BufferedCount(), 0u);
  EXPECT_EQ(sync_.PendingCount("doc-1"), 0u);
  sync_.SetSessionWrapper(&transport_);
  sync_.FlushBuffers();
  EXPECT_TRUE(transport_.sent.empty());
}

TEST_F(WBSyncClientTest, UserEventsAreSentWithTheJoinFlagAndTrackNothing) {
  sync_.PushOutgoing(Update(0x10));
  sync_.PushOutgoing(ProtoFactory::CreateUserJoin("doc-1", kMe, "me", 0, "", "u", "", "", 0, 0));
  sync_.PushOutgoing(ProtoFactory::CreateUserUpdate("doc-1", kMe, "u", "me2"));
  sync_.FlushBuffers();
  EXPECT_EQ(transport_.flags, (std::vector<bool>{false, true, false}));
  EXPECT_EQ(sync_.PendingCount("doc-1"), 1u);
  size_t notes = 0;
  for (const auto& [level, line] : logger_.lines) {
    notes += line.find("does not is not WBDataEvent") != std::string::npos;
  }
  EXPECT_EQ(notes, 2u);
}

TEST_F(WBSyncClientTest, EchoStateIsBoundedAndLeftOnLeave) {
  for (size_t i = 0; i < CWBSyncClient::kMaxPendingPerDoc + 5; ++i) {
    sync_.PushOutgoing(Update(0x10));
    sync_.FlushBuffers();
  }
  EXPECT_EQ(sync_.PendingCount("doc-1"), CWBSyncClient::kMaxPendingPerDoc);
  for (size_t i = 0; i < CWBSyncClient::kMaxTrackedDocs + 3; ++i) {
    auto message = Update(0x10);
    message->mutable_data_event()->set_doc_id("doc-x" + std::to_string(i));
    sync_.PushOutgoing(std::move(message));
    sync_.FlushBuffers();
  }
  EXPECT_EQ(sync_.TrackedDocCount(), CWBSyncClient::kMaxTrackedDocs);
  sync_.PushOutgoing(ProtoFactory::CreateUserLeave("doc-1", kMe, "u"));
  sync_.FlushBuffers();
  EXPECT_EQ(sync_.TrackedDocCount(), 0u);
}

TEST_F(WBSyncClientTest, LocalChangesBecomeDataEventsOrNothing) {
  auto obj = Box(3, WBObjRect{0, 0, 10, 10});
  ASSERT_EQ(sync_.BufferedCount(), 1u);
  sync_.FlushBuffers();
  const WBMessage add = transport_.Parsed(0);
  EXPECT_EQ(add.data_event().data_event_type(), 2u);
  EXPECT_EQ(add.data_event().page_id(), page_->GetID());
  EXPECT_EQ(add.data_event().elements(0).id(), obj->GetID());

  // Keys an undo step took away go as a removal naming each key without a value.
  auto remove = std::make_shared<data::CWBData_Event>(data::WBDataEventType::kRemoveAttribute,
                                                      obj->GetID(), obj.get(), 24);
  remove->page_id_ = page_->GetID();
  remove->attr_keys_ = {24, 30};
  sync_.OnDocumentEvent(remove);
  sync_.FlushBuffers();
  const WBMessage removal = transport_.Parsed(1);
  EXPECT_EQ(removal.data_event().data_event_type(), 6u);
  ASSERT_EQ(removal.data_event().elements_size(), 1);
  const auto& record = removal.data_event().elements(0);
  EXPECT_EQ(record.id(), obj->GetID());
  ASSERT_EQ(record.attributes_size(), 2);
  EXPECT_EQ(record.attributes(0).attr_id(), 24u);
  EXPECT_EQ(record.attributes(1).attr_id(), 30u);
  EXPECT_EQ(record.attributes(0).attr_data_case(), WBAttribute::ATTR_DATA_NOT_SET);

  auto orphan = std::make_shared<data::CWBData_Event>(data::WBDataEventType::kDeleteElement,
                                                      obj->GetID(), obj.get(), 0);
  orphan->page_id_ = 0;
  sync_.OnDocumentEvent(orphan);
  EXPECT_EQ(sync_.BufferedCount(), 0u);
  EXPECT_TRUE(Logged("event of type kDeleteElement has 0 page_id_, but is not about page deletion."));
}

TEST_F(WBSyncClientTest, UnparsableBytesLeaveTheReceivingStateUntouched) {
  const char junk[] = {'\xff', '\xff', '\xff'};
  sync_.OnRecvWBMessage(1, junk, sizeof junk, 0);
  EXPECT_TRUE(Logged("protobuf msg deserializatio failed."));
  EXPECT_TRUE(data_.receiving_calls.empty());
}

// The worst shape found: 16 MiB of empty rosters, which protobuf's parse alone would take 48
// times (800 MB) to hold; it is refused as bytes that do not parse are.
TEST_F(WBSyncClientTest, AMessageWhoseParseWouldTakeTooMuchMemoryIsRefusedUnparsed) {
  const std::string bytes = test::EmptyRoastersWire(ProtoFactory::kMaxParseBytes);
  ASSERT_LE(bytes.size(), ProtoFactory::kMaxParseBytes);
  sync_.OnRecvWBMessage(1, bytes.data(), static_cast<uint32_t>(bytes.size()), 0);
  EXPECT_TRUE(Logged("[ProtoFactory::ParseWBMessage] " + std::to_string(bytes.size()) +
                     " bytes would take more than"));
  EXPECT_TRUE(Logged("CWBSyncClient::OnRecvWBMessage error proto_msg: protobuf msg "
                     "deserializatio failed."));
  EXPECT_TRUE(data_.receiving_calls.empty());
}

}  // namespace
}  // namespace wbsdk::sync

namespace wbsdk::sync {
namespace {

// Undo and redo write recorded values back into the model; peers must see those writes too, or
// an undone change stays on every other screen.
TEST_F(WBSyncClientTest, UndoAndRedoOfAnAttributeChangeReachThePeers) {
  auto obj = AddAndSend();
  obj->UpdateFloatPairAttr(data::WBAttr::kSize, {20, 20}, true);
  doc_->CommitOperations();
  sync_.FlushBuffers();
  const size_t before_undo = transport_.sent.size();
  ASSERT_EQ(doc_->Undo(), 0u);
  sync_.FlushBuffers();
  ASSERT_GT(transport_.sent.size(), before_undo);
  const WBMessage undo = transport_.Parsed(transport_.LastOfType(4));
  ASSERT_EQ(undo.data_event().elements_size(), 1);
  EXPECT_EQ(undo.data_event().elements(0).id(), obj->GetID());
  EXPECT_EQ(undo.data_event().page_id(), page_->GetID());
  EXPECT_EQ(undo.data_event().doc_id(), "doc-1");

  const size_t before_redo = transport_.sent.size();
  ASSERT_EQ(doc_->Redo(), 0u);
  sync_.FlushBuffers();
  EXPECT_GT(transport_.sent.size(), before_redo);
}

// A stroke's own appends are replayed on the service's points while they are in flight: the
// replay ends with the answer, or with the document's echo state.
TEST_F(WBSyncClientTest, OwnAppendsAreReplayedUntilAnsweredOrForgotten) {
  auto stroke =
      std::dynamic_pointer_cast<data::CWBObjScribble>(data::WBDataFactory::CreateWBObj(6));
  ASSERT_TRUE(stroke);
  stroke->SetPoints({{1, 1}});
  ASSERT_EQ(page_->AddObj(stroke), 0u);
  doc_->CommitOperations();
  sync_.FlushBuffers();
  Receive(Answer(0, 200));
  EXPECT_EQ(sync_.ReplayedValueCount("doc-1"), 0u);  // the page's list, answered

  auto append = [&] {
    stroke->AppendPoints({{2, 2}});
    doc_->CommitOperations();
    sync_.FlushBuffers();
    return transport_.LastOfType(kAppendAttribute);
  };
  const size_t sent = append();
  EXPECT_EQ(sync_.ReplayedValueCount("doc-1"), 1u);
  Receive(Answer(sent, 200));
  EXPECT_EQ(sync_.ReplayedValueCount("doc-1"), 0u);

  append();
  ASSERT_EQ(sync_.ReplayedValueCount("doc-1"), 1u);
  sync_.ClearDocState("doc-1");
  EXPECT_EQ(sync_.ReplayedValueCount("doc-1"), 0u);
  append();
  ASSERT_EQ(sync_.ReplayedValueCount("doc-1"), 1u);
  sync_.ClearAllDocStates();
  EXPECT_EQ(sync_.ReplayedValueCount("doc-1"), 0u);
}

TEST_F(WBSyncClientTest, UndoAndRedoOfAGroupReachThePeers) {
  auto a = Box(3, WBObjRect{0, 0, 10, 10});
  auto b = Box(3, WBObjRect{20, 0, 30, 10});
  std::shared_ptr<data::IWBObj> made;
  ASSERT_EQ(data_.CreateWBObj(5, made), 0u);
  auto group = std::dynamic_pointer_cast<data::CWBObjGroup>(made);
  ASSERT_TRUE(group);
  ASSERT_EQ(page_->AddObj(group), 0u);
  ASSERT_EQ(group->Group({a, b}), 0u);
  doc_->CommitOperations();
  sync_.FlushBuffers();
  const size_t sent = transport_.sent.size();
  ASSERT_EQ(doc_->Undo(), 0u);
  sync_.FlushBuffers();
  ASSERT_GT(transport_.sent.size(), sent);
  std::vector<uint32_t> types;
  for (size_t i = sent; i < transport_.sent.size(); ++i) {
    types.push_back(transport_.Parsed(i).data_event().data_event_type());
  }
  // The members leave the group, then the group goes.
  EXPECT_EQ(types, (std::vector<uint32_t>{8, 3}));  // one message folds the three removals
}

}  // namespace
}  // namespace wbsdk::sync

namespace wbsdk::sync {
namespace {

// Keeps the user and control events handed on; answers nothing else.
class RecordingUsers : public user::IWBUserClient {
 public:
  void SetSDKClient(user::IWBUserClientOwner*) override {}
  void RecvUserMsg(const WBMessage& message) override { user_events.push_back(message); }
  void RecvControlMsg(const WBMessage& message) override { control_events.push_back(message); }
  uint32_t Join(const user::UserInfo_s&, const std::string&, uint32_t) override { return 0; }
  uint32_t Leave() override { return 0; }
  uint32_t UpdateUserName(const std::string&) override { return 0; }
  uint32_t SendCursor(uint64_t, uint32_t, float, float) override { return 0; }
  uint32_t SubscribeActivity(int32_t, const std::vector<uint32_t>&) override { return 0; }
  uint32_t UnsubscribeActivity(int32_t, const std::vector<uint32_t>&) override { return 0; }
  uint32_t RequestSession(uint32_t) override { return 0; }
  uint32_t UpdateActivitySubscription() override { return 0; }
  uint32_t RespondSession(const std::vector<uint32_t>&, uint32_t) override { return 0; }
  uint32_t SendViewport(uint64_t, float, float, float, float) override { return 0; }
  uint32_t EndSession() override { return 0; }
  uint32_t GetDcsToken(std::string&) const override { return 0; }
  uint32_t GetMyUserIndex() const override { return 0; }
  uint32_t GetAllUsers(std::shared_ptr<user::UserRoster>&, uint32_t&) const override { return 0; }
  uint32_t ClearUsers() override { return 0; }
  uint32_t GetUserInfo(user::UserRecord&, uint32_t) const override { return 0; }
  uint32_t SetUserObserver(user::IWBUserObserver*) override { return 0; }

  std::vector<WBMessage> user_events;
  std::vector<WBMessage> control_events;
};

class WBSyncClientRoutingTest : public WBSyncClientTest {
 protected:
  user::IWBUserClient* GetUserClientRef() override { return &users_; }
  RecordingUsers users_;
};

TEST_F(WBSyncClientRoutingTest, UserEventsAndCloseConnectionReachTheUserClient) {
  Receive(*ProtoFactory::CreateUserUpdate("doc-1", 3, "u", "name"));
  EXPECT_EQ(users_.user_events.size(), 1u);

  WBMessage close;
  close.mutable_control_event()->mutable_close_connection()->set_doc_id("doc-1");
  Receive(close);
  WBMessage history_end;
  history_end.mutable_control_event()->mutable_history_msg_end()->set_doc_id("doc-1");
  Receive(history_end);
  EXPECT_EQ(users_.control_events.size(), 1u);
  EXPECT_TRUE(users_.control_events[0].control_event().has_close_connection());

  WBMessage element_only;
  element_only.mutable_data_element()->set_id(1);
  Receive(element_only);
  EXPECT_TRUE(Logged("unexpected proto_msg 5."));
  EXPECT_TRUE(data_.loaded.empty());
}

}  // namespace
}  // namespace wbsdk::sync
