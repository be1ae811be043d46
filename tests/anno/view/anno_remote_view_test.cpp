// The remote view: which events each role queues, where and how many the sender's ticks send, how
// received bytes are refused or queued, and which document each role's receiver applies them to.
#include "anno/view/anno_remote_view_impl.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "anno/doc/anno_viewer_doc.h"
#include "port/test/port_test.h"
#include "tests/anno/view/anno_pdu_test_support.h"

namespace anno_test {
namespace {

constexpr uint32_t kPresenter = 0x00056400;
constexpr uint32_t kTick = CAnnoRemoteViewImpl::kTickMs;
constexpr uint32_t kDocId = 0x77;
constexpr uint32_t kPageId = 0x88;

// The application's face as the sender sees it: every SendData call, answered with result.
class CRecordingHost final : public CAnnoViewObserver {
 public:
  struct tagSent {
    uint32_t destination;
    Bytes bytes;
  };

  uint32_t OnViewEvent(uint32_t, tagAnnoViewEvent*) override { return 0; }
  uint32_t SendData(uint32_t dest_user_id, const uint8_t* bytes, uint32_t length) override {
    sent.push_back({dest_user_id, Bytes(bytes, bytes + length)});
    return result;
  }
  uint32_t ViewObserverOp2(uint64_t, uint64_t) override { return 0; }
  uint32_t ViewObserverOp3(uint64_t, uint64_t) override { return 0; }
  uint32_t ViewObserverOp4(uint64_t, uint64_t) override { return 0; }
  uint32_t ViewObserverOp5(uint64_t, uint64_t) override { return 0; }
  uint32_t ViewObserverOp6(uint64_t, uint64_t) override { return 0; }
  uint32_t ViewObserverOp7(uint64_t, uint64_t) override { return 0; }
  uint32_t ViewObserverOp8(uint64_t, uint64_t) override { return 0; }
  uint32_t ViewObserverOp9(uint64_t, uint64_t) override { return 0; }

  std::vector<tagSent> sent;
  uint32_t result = 0;
};

// A main document that takes every received record and keeps what it was given.
class CRecordingDoc final : public CAnnoDoc {
 public:
  struct tagCall {
    std::string entry;  // "draw", "page" or "obj"
    uint32_t type;
    uint32_t time_stamp;
    uint32_t user_id;
    uint32_t doc_id;
    uint32_t page_id;
    std::vector<uint32_t> object_ids;
    bool applying;  // the view's applying flag during the call
  };

  CRecordingDoc() : CAnnoDoc(kLocalUser, 0, 1, 0) {}

  uint32_t HandleDrawPdu(uint32_t type, const tagAnnoPduData* data, uint8_t& handled) override {
    return Record("draw", type, data, handled);
  }
  uint32_t HandlePdu(uint32_t type, const tagAnnoPduData* data, uint8_t& handled) override {
    return Record("page", type, data, handled);
  }
  uint32_t HandleObjPdu(uint32_t type, const tagAnnoPduData* data, uint8_t& handled) override {
    return Record("obj", type, data, handled);
  }

  std::vector<tagCall> calls;
  const CAnnoRemoteViewImpl* view = nullptr;

 private:
  uint32_t Record(const char* entry, uint32_t type, const tagAnnoPduData* data,
                  uint8_t& handled) {
    EXPECT_NE(data, nullptr);
    if (data == nullptr) return 1;
    calls.push_back({entry, type, data->time_stamp, data->user_id, data->doc_id, data->page_id,
                     data->object_ids, view != nullptr && view->IsApplying()});
    handled = 1;
    return 0;
  }
};

tagAnnoDocEvent EventFrom(uint32_t user) {
  tagAnnoDocEvent event;
  event.user_id = user;
  event.doc_id = kDocId;
  event.page_id = kPageId;
  return event;
}

// The encoding another participant's remote view would send for the event.
Bytes WireFor(AnnoDocEventKind kind, const tagAnnoDocEvent& event) {
  std::unique_ptr<CAnnoPdu> pdu = CAnnoPduFactory::CreateForEvent(kind, event);
  EXPECT_NE(pdu, nullptr);
  return pdu != nullptr ? EncodingOf(*pdu) : Bytes{};
}

class RemoteViewTest : public port::test::PortTest {
 protected:
  void TearDown() override {
    view.reset();
    PortTest::TearDown();
  }

  // The view of a presenter (sharer) or an attendee in annoMode mode, attached to the host and
  // the recording main document.
  CAnnoRemoteViewImpl& Make(bool presenter, uint32_t mode) {
    settings.user_id = presenter ? kPresenter : kLocalUser;
    settings.host_value = kPresenter;
    settings.sharer = presenter ? 1 : 0;
    settings.mode = mode;
    view = std::make_unique<CAnnoRemoteViewImpl>(settings);
    view->observer = &host;
    view->document = &main;
    main.view = view.get();
    return *view;
  }

  uint32_t Receive(const Bytes& bytes) {
    return view->OnRecvData(bytes.data(), static_cast<uint32_t>(bytes.size()));
  }

  bool LoggedWarning() const {
    for (const tkb::log_line& line : const_cast<RemoteViewTest*>(this)->logs().lines()) {
      if (line.level >= tkb::log_level::warning) return true;
    }
    return false;
  }

  CAnnoAppSettings settings;
  CRecordingHost host;
  CRecordingDoc main;
  std::unique_ptr<CAnnoRemoteViewImpl> view;
};

// ---- Send filter ------------------------------------------------------------------------------

TEST_F(RemoteViewTest, EachRoleQueuesOnlyTheEventsItSends) {
  struct tagCase {
    const char* name;
    bool presenter;
    uint32_t mode;
    AnnoDocEventKind kind;
    size_t queued;
  };
  const tagCase cases[] = {
      {"attendee mode 0 AddObj", false, 0, AnnoDocEventKind::kAddObj, 1},
      {"attendee mode 1 RemoveArrow", false, 1, AnnoDocEventKind::kRemoveArrow, 1},
      {"attendee mode 3 AddObj", false, 3, AnnoDocEventKind::kAddObj, 0},
      {"attendee local-only kind", false, 0, AnnoDocEventKind::kBeginEditObj, 0},
      {"presenter AddObj", true, 0, AnnoDocEventKind::kAddObj, 0},
      {"presenter DocRequestDraw", true, 1, AnnoDocEventKind::kDocRequestDraw, 0},
      {"presenter DocRequestDrawAck", true, 0, AnnoDocEventKind::kDocRequestDrawAck, 1},
      {"presenter mode 3 AddPage", true, 3, AnnoDocEventKind::kAddPage, 1},
      {"presenter SyncPage", true, 1, AnnoDocEventKind::kSyncPage, 1},
      {"presenter AddObjAck", true, 0, AnnoDocEventKind::kAddObjAck, 1},
      {"presenter RemoveObj", true, 0, AnnoDocEventKind::kRemoveObj, 0},
      {"presenter mode 2 AddPage", true, 2, AnnoDocEventKind::kAddPage, 0},
  };
  for (const tagCase& test : cases) {
    CAnnoRemoteViewImpl& remote = Make(test.presenter, test.mode);
    EXPECT_EQ(remote.OnDocEvent(test.kind, EventFrom(settings.user_id)), 0u) << test.name;
    EXPECT_EQ(remote.QueuedToSend(), test.queued) << test.name;
  }
}

// ---- Sender -----------------------------------------------------------------------------------

TEST_F(RemoteViewTest, AttendeeObjectGoesToThePresenterAtTheNextTick) {
  CAnnoRemoteViewImpl& remote = Make(false, 0);
  ASSERT_EQ(remote.OnDocEvent(AnnoDocEventKind::kAddObj, EventFrom(kLocalUser)), 0u);

  advance(kTick - 1);
  EXPECT_TRUE(host.sent.empty());
  advance(1);
  ASSERT_EQ(host.sent.size(), 1u);
  EXPECT_EQ(host.sent[0].destination, kPresenter);
  const Bytes& bytes = host.sent[0].bytes;
  ASSERT_GE(bytes.size(), 18u);
  // Base section: u16 22, u32 22, type 0x10001, then the sequence and the sender.
  EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 10),
            (Bytes{0x16, 0x00, 0x16, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00}));
  EXPECT_EQ(Bytes(bytes.begin() + 14, bytes.begin() + 18), (Bytes{0x00, 0x2C, 0x01, 0x00}));
  EXPECT_EQ(remote.QueuedToSend(), 0u);
}

TEST_F(RemoteViewTest, PresenterAddressesEachPduByItsKind) {
  const auto owned = MakeObj(kOtherUser, 5);
  struct tagCase {
    const char* name;
    AnnoDocEventKind kind;
    uint32_t target;
    CAnnoObj* object;
    bool sent;
    uint32_t destination;
  };
  const tagCase cases[] = {
      {"AddPage to everyone", AnnoDocEventKind::kAddPage, kNoUserId, nullptr, true, 0},
      {"RemovePage to everyone", AnnoDocEventKind::kRemovePage, kNoUserId, nullptr, true, 0},
      {"RestorePage to everyone", AnnoDocEventKind::kRestorePage, kNoUserId, nullptr, true, 0},
      {"SwitchWhiteboard to everyone", AnnoDocEventKind::kSwitchWhiteboard, kNoUserId, nullptr,
       true, 0},
      {"DocRequestDrawAck to the requester", AnnoDocEventKind::kDocRequestDrawAck, kOtherUser,
       nullptr, true, kOtherUser},
      {"SyncPage to its target", AnnoDocEventKind::kSyncPage, kOtherUser, nullptr, true,
       kOtherUser},
      {"SyncPage without target", AnnoDocEventKind::kSyncPage, kNoUserId, nullptr, false, 0},
      {"AddObjAck to the owner", AnnoDocEventKind::kAddObjAck, kNoUserId, owned.Get(), true,
       kOtherUser},
      {"AddObjAck without object", AnnoDocEventKind::kAddObjAck, kNoUserId, nullptr, false, 0},
  };
  for (const tagCase& test : cases) {
    host.sent.clear();
    logs().clear();
    CAnnoRemoteViewImpl& remote = Make(true, 1);
    tagAnnoDocEvent event = EventFrom(kPresenter);
    event.target_user_id = test.target;
    event.object = test.object;
    ASSERT_EQ(remote.OnDocEvent(test.kind, event), 0u) << test.name;
    advance(kTick);
    EXPECT_EQ(remote.QueuedToSend(), 0u) << test.name;
    ASSERT_EQ(host.sent.size(), test.sent ? 1u : 0u) << test.name;
    if (test.sent) {
      EXPECT_EQ(host.sent[0].destination, test.destination) << test.name;
    } else {
      EXPECT_TRUE(logs().contains("without a destination")) << test.name << logs().text();
    }
  }
}

TEST_F(RemoteViewTest, PresenterDropsToolInputQuietly) {
  CAnnoRemoteViewImpl& remote = Make(true, 0);
  auto input = std::make_unique<CAnnoPduToolInput>();
  ASSERT_EQ(input->Encode(), 0u);
  EXPECT_EQ(remote.QueueForSending(std::move(input)), 0u);
  EXPECT_EQ(remote.QueueForSending(std::make_unique<CAnnoPduToolInput>()), 1u) << "unencoded";
  EXPECT_EQ(remote.QueueForSending(nullptr), 1u);
  logs().clear();
  advance(kTick);
  EXPECT_TRUE(host.sent.empty());
  EXPECT_EQ(remote.QueuedToSend(), 0u);
  EXPECT_FALSE(LoggedWarning()) << logs().text();
}

TEST_F(RemoteViewTest, DestinationIsChosenWhenThePduLeaves) {
  for (const uint32_t mode_at_tick : {3u, 1u}) {
    host.sent.clear();
    CAnnoRemoteViewImpl& remote = Make(true, 3);
    ASSERT_EQ(remote.OnDocEvent(AnnoDocEventKind::kAddPage, EventFrom(kPresenter)), 0u);
    settings.mode = mode_at_tick;
    advance(kTick);
    EXPECT_EQ(remote.QueuedToSend(), 0u);
    if (mode_at_tick == 3) {
      EXPECT_TRUE(host.sent.empty());
    } else {
      ASSERT_EQ(host.sent.size(), 1u);
      EXPECT_EQ(host.sent[0].destination, 0u);
    }
  }
}

TEST_F(RemoteViewTest, AThousandPdusLeavePerTickInArrivalOrder) {
  CAnnoRemoteViewImpl& remote = Make(false, 0);
  for (uint32_t index = 0; index < 1500; ++index) {
    tagAnnoDocEvent event = EventFrom(kLocalUser);
    const CAnnoRefPtr<CTestObj> object = MakeObj(kLocalUser, index);
    event.object = object.Get();
    ASSERT_EQ(remote.OnDocEvent(AnnoDocEventKind::kRemoveObj, event), 0u);
  }
  advance(kTick);
  EXPECT_EQ(host.sent.size(), 1000u);
  EXPECT_EQ(remote.QueuedToSend(), 500u);
  advance(kTick);
  ASSERT_EQ(host.sent.size(), 1500u);
  // The id list's single id is the last u32 of each encoding.
  for (uint32_t index = 0; index < 1500; index += 499) {
    const Bytes& bytes = host.sent[index].bytes;
    ASSERT_GE(bytes.size(), 4u);
    EXPECT_EQ(Bytes(bytes.end() - 4, bytes.end()), U32s({index})) << index;
  }
}

TEST_F(RemoteViewTest, PdusThatCannotGoOutAreLoggedNotLostSilently) {
  struct tagCase {
    const char* name;
    bool has_observer;
    uint32_t host_result;
    const char* logged;
  };
  const tagCase cases[] = {
      {"no observer", false, 0, "1 without an observer"},
      {"host refuses", true, 1, "1 refused by the host"},
  };
  for (const tagCase& test : cases) {
    CAnnoRemoteViewImpl& remote = Make(false, 0);
    if (!test.has_observer) remote.observer = nullptr;
    host.result = test.host_result;
    logs().clear();
    ASSERT_EQ(remote.OnDocEvent(AnnoDocEventKind::kAddObj, EventFrom(kLocalUser)), 0u);
    advance(kTick);
    EXPECT_EQ(remote.QueuedToSend(), 0u) << test.name;
    EXPECT_TRUE(logs().contains(test.logged)) << test.name << logs().text();
  }
}

// ---- Receiving bytes --------------------------------------------------------------------------

TEST_F(RemoteViewTest, BadBytesAreRefusedWithAReason) {
  Bytes tool_input;
  {
    CAnnoPduToolInput pdu;
    ASSERT_EQ(pdu.Encode(), 0u);
    tool_input = EncodingOf(pdu);
  }
  Bytes unknown_type = BaseSection(0x9999, 1, kOtherUser, 0);
  Bytes over_long = WireFor(AnnoDocEventKind::kAddPage, EventFrom(kOtherUser));
  over_long.resize(kAnnoPduMaxEncodedSize + 1);
  struct tagCase {
    const char* name;
    Bytes bytes;
  };
  const tagCase cases[] = {
      {"too short for the base section", Bytes{0x16, 0x00, 0x16}},
      {"inconsistent base section", Concat({Bytes{0x30, 0x00, 0x16, 0x00, 0x00, 0x00},
                                            U32s({kAnnoPduAddPage, 1, 2, 3})})},
      {"unknown type", unknown_type},
      {"tool input", tool_input},
      {"over-long", over_long},
  };
  CAnnoRemoteViewImpl& remote = Make(false, 0);
  for (const tagCase& test : cases) {
    logs().clear();
    EXPECT_EQ(Receive(test.bytes), 1u) << test.name;
    EXPECT_EQ(remote.QueuedReceived(), 0u) << test.name;
    EXPECT_TRUE(LoggedWarning()) << test.name;
  }
  logs().clear();
  EXPECT_EQ(remote.OnRecvData(nullptr, 4), 1u);
  EXPECT_EQ(remote.OnRecvData(tool_input.data(), 0), 1u);
  EXPECT_TRUE(LoggedWarning());
  advance(kTick);
  EXPECT_TRUE(main.calls.empty());
}

TEST_F(RemoteViewTest, BytesThatDoNotReadAreDroppedAtTheirTick) {
  CAnnoRemoteViewImpl& remote = Make(false, 0);
  Bytes broken = WireFor(AnnoDocEventKind::kAddPage, EventFrom(kOtherUser));
  broken.resize(CAnnoPdu::kBaseSectionSize + 4);  // the page section cut short
  ASSERT_EQ(Receive(broken), 0u);
  EXPECT_EQ(remote.QueuedReceived(), 1u);
  logs().clear();
  advance(kTick);
  EXPECT_EQ(remote.QueuedReceived(), 0u);
  EXPECT_TRUE(main.calls.empty());
  EXPECT_TRUE(LoggedWarning()) << logs().text();
}

TEST_F(RemoteViewTest, AFloodOfReceivedBytesIsBoundedAndLogged) {
  CAnnoRemoteViewImpl& remote = Make(false, 0);
  const Bytes bytes = WireFor(AnnoDocEventKind::kRemovePage, EventFrom(kOtherUser));
  for (size_t index = 0; index < CAnnoRemoteViewImpl::kMaxQueuedPdus; ++index) {
    ASSERT_EQ(Receive(bytes), 0u) << index;
  }
  logs().clear();
  for (int extra = 0; extra < 3; ++extra) EXPECT_EQ(Receive(bytes), 1u);
  EXPECT_EQ(remote.QueuedReceived(), CAnnoRemoteViewImpl::kMaxQueuedPdus);
  EXPECT_EQ(logs().lines().size(), 1u) << "one line for the start of the drops";
  EXPECT_TRUE(logs().contains("queue full"));

  advance(kTick);
  EXPECT_TRUE(logs().contains("3 PDUs were dropped")) << logs().text();
  EXPECT_EQ(main.calls.size(), size_t{CAnnoRemoteViewImpl::kReceiveQuotaPerTick});
  EXPECT_EQ(Receive(bytes), 0u) << "room again after a tick";
}

TEST_F(RemoteViewTest, AFloodOfLargePdusIsBoundedByBytes) {
  CAnnoRemoteViewImpl& remote = Make(false, 0);
  tagAnnoDocEvent event = EventFrom(kOtherUser);
  std::vector<uint32_t> ids(16000);
  for (uint32_t index = 0; index < ids.size(); ++index) ids[index] = index;
  const CAnnoRefPtr<CAnnoObjs> group = GroupOfIds(kOtherUser, ids);
  event.object = group.Get();  // about 64 000 bytes of ids on the wire
  const Bytes bytes = WireFor(AnnoDocEventKind::kRemoveObj, event);
  ASSERT_GT(bytes.size(), 60000u);
  const size_t fit = CAnnoRemoteViewImpl::kMaxQueuedBytes / bytes.size();
  for (size_t index = 0; index < fit; ++index) ASSERT_EQ(Receive(bytes), 0u) << index;
  EXPECT_EQ(Receive(bytes), 1u);
  EXPECT_EQ(remote.QueuedReceived(), fit);
}

// ---- Receiver ---------------------------------------------------------------------------------

TEST_F(RemoteViewTest, EachRoleAppliesOnlyItsPdusToTheMainDocument) {
  struct tagCase {
    const char* name;
    bool presenter;
    uint32_t mode;
    AnnoDocEventKind kind;
    const char* entry;  // the main document's entry called, "" for none
  };
  const tagCase cases[] = {
      {"presenter AddObj", true, 0, AnnoDocEventKind::kAddObj, "obj"},
      {"presenter RemoveObj", true, 1, AnnoDocEventKind::kRemoveObj, "obj"},
      {"presenter RemoveAllObjByHost", true, 0, AnnoDocEventKind::kRemoveAllObjByHost, "obj"},
      {"presenter RemoveArrow", true, 0, AnnoDocEventKind::kRemoveArrow, "obj"},
      {"presenter DocRequestDraw", true, 0, AnnoDocEventKind::kDocRequestDraw, "draw"},
      {"presenter AddObjAck", true, 0, AnnoDocEventKind::kAddObjAck, ""},
      {"presenter RemoveOthersObj", true, 0, AnnoDocEventKind::kRemoveOthersObj, ""},
      {"presenter RestoreOthersObj", true, 0, AnnoDocEventKind::kRestoreOthersObj, ""},
      {"presenter AddPage", true, 0, AnnoDocEventKind::kAddPage, ""},
      {"presenter mode 3 AddObj", true, 3, AnnoDocEventKind::kAddObj, ""},
      {"attendee AddPage", false, 0, AnnoDocEventKind::kAddPage, "page"},
      {"attendee SyncPage", false, 1, AnnoDocEventKind::kSyncPage, "page"},
      {"attendee SwitchWhiteboard", false, 0, AnnoDocEventKind::kSwitchWhiteboard, "page"},
      {"attendee AddObj", false, 0, AnnoDocEventKind::kAddObj, ""},
      {"attendee DocRequestDraw", false, 0, AnnoDocEventKind::kDocRequestDraw, ""},
      {"attendee mode 2 AddPage", false, 2, AnnoDocEventKind::kAddPage, ""},
  };
  for (const tagCase& test : cases) {
    main.calls.clear();
    Make(test.presenter, test.mode);
    tagAnnoDocEvent event = EventFrom(kOtherUser);
    event.object_ids = {41, 42};
    ASSERT_EQ(Receive(WireFor(test.kind, event)), 0u) << test.name;
    EXPECT_TRUE(main.calls.empty()) << test.name << ": applied before the tick";
    advance(kTick);
    if (std::string(test.entry).empty()) {
      EXPECT_TRUE(main.calls.empty()) << test.name;
      continue;
    }
    ASSERT_EQ(main.calls.size(), 1u) << test.name;
    const CRecordingDoc::tagCall& call = main.calls[0];
    EXPECT_EQ(call.entry, test.entry) << test.name;
    EXPECT_EQ(call.type, CAnnoPduFactory::PduTypeOfEvent(test.kind)) << test.name;
    EXPECT_EQ(call.user_id, kOtherUser) << test.name;
    EXPECT_EQ(call.applying, test.presenter) << test.name;
    if (call.entry != "draw") {
      EXPECT_EQ(call.doc_id, kDocId) << test.name;
      EXPECT_EQ(call.page_id, kPageId) << test.name;
    }
  }
}

TEST_F(RemoteViewTest, PresenterAppliesObjectRecordsWithTheirStampAndIds) {
  CAnnoRemoteViewImpl& remote = Make(true, 0);
  tagAnnoDocEvent event = EventFrom(kOtherUser);
  advance(1234);  // a stamp that cannot be mistaken for 0
  const std::unique_ptr<CAnnoPdu> add = CAnnoPduFactory::CreateForEvent(AnnoDocEventKind::kAddObj,
                                                                        event);
  ASSERT_NE(add, nullptr);
  ASSERT_NE(add->Time(), 0u);
  ASSERT_EQ(Receive(EncodingOf(*add)), 0u);
  const CAnnoRefPtr<CAnnoObjs> removed = GroupOfIds(kOtherUser, {9, 10});
  event.object = removed.Get();
  ASSERT_EQ(Receive(WireFor(AnnoDocEventKind::kRemoveObj, event)), 0u);
  advance(kTick);
  ASSERT_EQ(main.calls.size(), 2u);
  EXPECT_EQ(main.calls[0].time_stamp, add->Time()) << "AddObj keeps its stamp";
  EXPECT_EQ(main.calls[1].time_stamp, 0u);
  EXPECT_EQ(main.calls[1].object_ids, (std::vector<uint32_t>{9, 10}));
  EXPECT_FALSE(remote.IsApplying());
}

TEST_F(RemoteViewTest, FiveHundredReceivedPdusAreAppliedPerTick) {
  CAnnoRemoteViewImpl& remote = Make(false, 0);
  const Bytes bytes = WireFor(AnnoDocEventKind::kRemovePage, EventFrom(kOtherUser));
  for (int index = 0; index < 700; ++index) ASSERT_EQ(Receive(bytes), 0u);
  advance(kTick);
  EXPECT_EQ(main.calls.size(), 500u);
  EXPECT_EQ(remote.QueuedReceived(), 200u);
  advance(kTick);
  EXPECT_EQ(main.calls.size(), 700u);
  EXPECT_EQ(remote.QueuedReceived(), 0u);
}

// A host may hand received bytes over from its own network thread while the main thread runs the
// receiver's ticks: every PDU is applied once, in arrival order, and the queue ends empty.
TEST_F(RemoteViewTest, BytesFromANetworkThreadMeetTheReceiverTickSafely) {
  constexpr size_t kPdus = 3000;
  CAnnoRemoteViewImpl& remote = Make(false, 0);
  std::vector<Bytes> wire;
  for (size_t index = 0; index < kPdus; ++index) {
    tagAnnoDocEvent event = EventFrom(kOtherUser);
    event.page_id = static_cast<uint32_t>(index);
    wire.push_back(WireFor(AnnoDocEventKind::kRemovePage, event));
  }
  std::atomic<size_t> refused{0};
  std::thread network([&] {
    for (const Bytes& bytes : wire) {
      if (remote.OnRecvData(bytes.data(), static_cast<uint32_t>(bytes.size())) != 0) ++refused;
    }
  });
  // The main thread ticks while the bytes arrive, and on until all of them were applied.
  for (int ticks = 0; ticks < 100000 && main.calls.size() < kPdus; ++ticks) advance(kTick);
  network.join();
  advance(kTick);
  EXPECT_EQ(refused.load(), 0u);
  ASSERT_EQ(main.calls.size(), kPdus);
  for (size_t index = 0; index < kPdus; ++index) {
    ASSERT_EQ(main.calls[index].page_id, index) << "applied out of arrival order";
  }
  EXPECT_EQ(remote.QueuedReceived(), 0u);
}

// Object PDUs reach the viewer document first and the main one only when the viewer did not
// take them.
TEST_F(RemoteViewTest, ObjectPdusTryTheViewerDocumentFirst) {
  CAnnoScreenShareViewerDoc viewer(kLocalUser, 0, 0, 0);
  CRecordingView viewer_local(CAnnoDocObserver::kViewTypeLocal);
  viewer.AddObserver(&viewer_local);
  ASSERT_EQ(viewer.Init(), 0u);
  viewer_local.Forget();

  // The viewer document takes only acknowledgements: a presenter's AddObj goes on to main.
  CAnnoRemoteViewImpl& presenter = Make(true, 0);
  presenter.viewer_document = &viewer;
  ASSERT_EQ(Receive(WireFor(AnnoDocEventKind::kAddObj, EventFrom(kOtherUser))), 0u);
  advance(kTick);
  ASSERT_EQ(main.calls.size(), 1u);
  EXPECT_EQ(main.calls[0].type, uint32_t{kAnnoPduAddObj});

  // An attendee's AddObjAck stays with the viewer document, which reports it to its views.
  main.calls.clear();
  CAnnoRemoteViewImpl& attendee = Make(false, 0);
  attendee.viewer_document = &viewer;
  tagAnnoDocEvent ack = EventFrom(kPresenter);
  ack.page_id = viewer.CurrentPageId();
  ASSERT_EQ(Receive(WireFor(AnnoDocEventKind::kAddObjAck, ack)), 0u);
  advance(kTick);
  EXPECT_TRUE(main.calls.empty());
  EXPECT_EQ(viewer_local.Kinds(), (std::vector<AnnoDocEventKind>{AnnoDocEventKind::kAddObjAck}));
  view.reset();
}

// An attendee that draws before the presenter's page list has reached it sends an AddObj naming
// its own first page. A fresh presenter puts the object on its current page and acknowledges it
// to its author.
TEST_F(RemoteViewTest, APresenterTakesAnObjectOnAPageItDoesNotKnowAndAcknowledgesIt) {
  constexpr uint32_t kAttendee = 0x00001000;     // author bits 4
  constexpr uint32_t kAttendeePage = 0x00001001;  // the attendee's first page
  constexpr uint32_t kAttendeeDoc = 0x00001001;
  constexpr uint32_t kObjId = 0x00100005;  // serial 5 under the attendee's author bits
  constexpr uint32_t kStamp = 4321;
  const Bytes pen = Concat({
      // object section: header 18, section 58, kind 2 (pen), format mask 2 (line), the id
      {0x12, 0x00, 0x3A, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00},
      U32s({kObjId}),
      // line format: header 10, section 40, kind 1; colour line: header 30, section 30, dash 0,
      // join 1, cap 1, width 4, colour 0x000000FF, alpha 1.0
      {0x0A, 0x00, 0x28, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x1E, 0x00, 0x1E, 0x00, 0x00,
       0x00},
      U32s({0, 1, 1, 4, 0x000000FF, 0x3F800000}),
      // stroke section: header 6, section 26, two points (10, 20) and (200, 20)
      {0x06, 0x00, 0x1A, 0x00, 0x00, 0x00},
      U32s({2, 10, 20, 200, 20}),
  });
  const Bytes add_obj = Concat({BaseSection(kAnnoPduAddObj, 7, kAttendee, kStamp),
                                Section(U32s({kAttendeeDoc, kAttendeePage}), pen)});

  CAnnoRemoteViewImpl& remote = Make(true, 0);
  CAnnoDoc presenter(kPresenter, 0, 1, 0);
  presenter.AddObserver(&remote);
  ASSERT_EQ(presenter.Init(), 0u);
  ASSERT_EQ(presenter.Pages()->FindPage(kAttendeePage), nullptr);
  remote.document = &presenter;
  ASSERT_EQ(Receive(add_obj), 0u);
  advance(kTick);
  advance(kTick);

  CAnnoObj* taken = presenter.CurrentPage()->Objects()->FindObj(kAttendee, kObjId);
  ASSERT_NE(taken, nullptr) << logs().text();
  EXPECT_EQ(taken->Kind(), AnnoObjKind::kPen);
  EXPECT_EQ(taken->PageId(), presenter.CurrentPageId());
  EXPECT_EQ(presenter.Pages()->EntryCount(), 1u);
  EXPECT_TRUE(logs().contains("not listed; applied to the current page")) << logs().text();

  // One AddObjAck to the author: the AddObj's stamp, code 10, the page that holds the object.
  ASSERT_EQ(host.sent.size(), 1u);
  EXPECT_EQ(host.sent[0].destination, kAttendee);
  const Bytes& ack = host.sent[0].bytes;
  ASSERT_GE(ack.size(), 22u);
  uint32_t sequence = 0;
  uint32_t time = 0;
  std::memcpy(&sequence, &ack[10], sizeof(sequence));
  std::memcpy(&time, &ack[18], sizeof(time));
  EXPECT_EQ(ack, Concat({BaseSection(kAnnoPduAddObjAck, sequence, kPresenter, time),
                         Section(Concat({U32s({presenter.GetDocId(), presenter.CurrentPageId(),
                                               kStamp}),
                                         {0x0A}}),
                                 U32s({1, kObjId}))}));
  remote.document = nullptr;
  view.reset();
}

TEST_F(RemoteViewTest, ARecordNoDocumentTakesIsLogged) {
  CAnnoRemoteViewImpl& remote = Make(false, 0);
  remote.document = nullptr;
  ASSERT_EQ(Receive(WireFor(AnnoDocEventKind::kAddPage, EventFrom(kOtherUser))), 0u);
  logs().clear();
  advance(kTick);
  EXPECT_TRUE(logs().contains("no document took CAnnoPduAddPage")) << logs().text();
  uint8_t handled = 1;
  tagAnnoPduData data;
  EXPECT_EQ(remote.OnRecvPagePdu(kAnnoPduAddPage, &data, handled), 1u);
  EXPECT_EQ(handled, 0u);
  EXPECT_EQ(remote.OnRecvDocPdu(kAnnoPduDocRequestDrawAck, &data, handled), 0u);
  EXPECT_EQ(handled, 0u);
}

TEST_F(RemoteViewTest, QueuedPdusDieWithTheView) {
  CAnnoRemoteViewImpl& remote = Make(false, 0);
  ASSERT_EQ(remote.OnDocEvent(AnnoDocEventKind::kAddObj, EventFrom(kLocalUser)), 0u);
  ASSERT_EQ(Receive(WireFor(AnnoDocEventKind::kAddPage, EventFrom(kOtherUser))), 0u);
  const size_t timers = AnnoTimerRegistrySize();
  view.reset();
  EXPECT_EQ(AnnoTimerRegistrySize(), timers - 2);
  advance(kTick);
  EXPECT_TRUE(host.sent.empty());
  EXPECT_TRUE(main.calls.empty());
}

}  // namespace
}  // namespace anno_test
