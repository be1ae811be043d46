// Tests of received PDUs applied to the documents: objects added once and acknowledged, removals
// and restores by id, the host's removal notices, arrows, page PDUs and the page-list sync, draw
// requests, the screen-share viewer's pending strokes, and the records that are refused whole.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "anno/doc/anno_doc.h"
#include "anno/doc/anno_doc_cmd.h"
#include "anno/doc/anno_doc_event.h"
#include "anno/doc/anno_objs.h"
#include "anno/doc/anno_page.h"
#include "anno/doc/anno_pages.h"
#include "anno/doc/anno_pdu_data.h"
#include "anno/doc/anno_viewer_doc.h"
#include "engine/anno_buf.h"
#include "port/tkb/logger.h"
#include "tests/anno/doc/anno_doc_test_support.h"

namespace {

using anno_test::CRecordingView;
using anno_test::CTestObj;
using anno_test::kLocalUser;
using anno_test::kOtherUser;
using anno_test::MakeArrow;
using anno_test::MakeObj;
using Kind = AnnoDocEventKind;
using Kinds = std::vector<AnnoDocEventKind>;

// Document id that the received records carry. It differs in role from doc.GetDocId(): an added
// object takes this one, while an acknowledgement that goes back names our own document.
constexpr uint32_t kSenderDoc = 0x00034805;
// Page id that no test puts in the document's list, used for records that name a page we do not
// have.
constexpr uint32_t kUnknownPage = 0x0BAD0001;

// A view that also keeps a copy of every record (the acknowledgement fields included).
class CKeepingView : public CRecordingView {
 public:
  using CRecordingView::CRecordingView;
  // The copy is taken before the base class runs, and nothing is filtered, so records and Kinds()
  // are meant to stay in step: tests read records[i] as the details of Kinds()[i].
  uint32_t OnDocEvent(AnnoDocEventKind kind, const tagAnnoDocEvent& event) override {
    records.push_back(event);
    return CRecordingView::OnDocEvent(kind, event);
  }
  // Clears both the base class's lists and the copies. Calling only Forget() would leave old
  // records in front, and records[0] would no longer belong to the first kind seen afterwards.
  void ForgetAll() {
    Forget();
    records.clear();
  }
  std::vector<tagAnnoDocEvent> records;
};

// Every log line while it lives, so that a test can ask why a record was refused.
class CLogCapture {
 public:
  // The sink is installed for the whole logger, not for one document, so a capture must be created
  // before the call whose message is wanted. The shared pointer lets this object read the text
  // while the logger holds the same sink.
  CLogCapture() : sink_(std::make_shared<tkb::memory_log_sink>()) {
    tkb::set_log_sink(sink_, tkb::log_level::info);
  }
  // Done in the destructor so that a failed ASSERT, which returns from the test early, also gives
  // the logger its normal sink back.
  ~CLogCapture() { tkb::reset_log_sink(); }
  // A copy would reset the sink when it went out of scope, while the first capture still expected
  // to receive lines.
  CLogCapture(const CLogCapture&) = delete;
  CLogCapture& operator=(const CLogCapture&) = delete;

  bool Contains(const std::string& fragment) const { return sink_->contains(fragment); }
  std::string Text() const { return sink_->text(); }

 private:
  std::shared_ptr<tkb::memory_log_sink> sink_;
};

// Pages in order with id, mark, name and the current marker, then every object and arrow with
// owner, id and state: whatever a refused record must leave as it was.
std::string Describe(const CAnnoDoc& doc) {
  std::ostringstream out;
  out << "current " << doc.CurrentPageId() << " shown " << doc.Pages()->PagesShown() << "\n";
  doc.Pages()->ForEachPage([&](const CAnnoPage& page) {
    // The wide name is narrowed character by character. That is enough for comparing two
    // descriptions, as the names used here are plain ASCII.
    out << "page " << page.GetPageId() << " removed " << page.IsRemoved() << " number "
        << page.PageNumber() << " name " << std::string(page.Name().begin(), page.Name().end())
        << " observer " << (page.Observer() == &doc) << "\n";
    // Arrows and transient objects are walked as well as ordinary ones, so an object that landed
    // in the wrong collection changes the text too.
    for (const CAnnoObjs* collection : {page.Objects(), page.Arrows(), page.Transient()}) {
      collection->ForEachMember([&](const CAnnoObj& member) {
        out << "  obj " << member.OwnerUserId() << "/" << member.GetObjId() << " state "
            << member.StateFlags() << " page " << member.PageId() << "\n";
      });
    }
  });
  return out.str();
}

// One document watched by a local and a remote view. Most checks here ask which of the two was
// told: a received change belongs on the local side, while the remote side should see just what we
// send as an answer.
class ReceivedFixture : public ::testing::Test {
 protected:
  ReceivedFixture() {
    doc.AddObserver(&local);
    doc.AddObserver(&remote);
    EXPECT_EQ(doc.Init(), 0u);
    // The views are attached before Init(), so whatever it reports is dropped here and a test's
    // first event is one the test caused.
    ForgetAll();
  }

  void ForgetAll() {
    local.ForgetAll();
    remote.ForgetAll();
  }

  // A record from kOtherUser about the current page.
  tagAnnoPduData From(uint32_t user = kOtherUser) const {
    // The page id is read at the moment of the call. A record built before a page is added or
    // switched keeps the former id, so build it after the pages are set up or set page_id by hand.
    tagAnnoPduData data;
    data.user_id = user;
    data.doc_id = kSenderDoc;
    data.page_id = doc.CurrentPageId();
    return data;
  }
  // The record shares the object with the caller, it does not clone it. Tests rely on this to
  // compare pointers afterwards. The time stamp is what the acknowledgement should return as
  // ack_time.
  tagAnnoPduData WithObject(CAnnoRefPtr<CAnnoObj> object, uint32_t time_stamp = 0) const {
    tagAnnoPduData data = From();
    data.object = std::move(object);
    data.time_stamp = time_stamp;
    return data;
  }
  tagAnnoPduData WithIds(std::vector<uint32_t> ids) const {
    tagAnnoPduData data = From();
    data.object_ids = std::move(ids);
    return data;
  }

  // The flag is preset to a value that is neither 0 nor 1, so a check for either one also proves
  // that the handler wrote it.
  uint32_t Obj(uint32_t type, const tagAnnoPduData& data) {
    handled = 0x5A;
    return doc.HandleObjPdu(type, &data, handled);
  }
  // Same preset as in Obj(), but through the page entry point. The two handlers divide the types
  // between them: an object type passed here comes back with handled at 0.
  uint32_t Page(uint32_t type, const tagAnnoPduData& data) {
    handled = 0x5A;
    return doc.HandlePdu(type, &data, handled);
  }
  // Page or object PDU, by type.
  uint32_t Any(uint32_t type, const tagAnnoPduData& data) {
    // Relies on the page types used by the tests lying between kAnnoPduAddPage and
    // kAnnoPduSyncPage. A page type numbered outside that range would be sent to the object
    // handler and come back unhandled.
    return type >= kAnnoPduAddPage && type <= kAnnoPduSyncPage ? Page(type, data)
                                                               : Obj(type, data);
  }

  // An object of kOtherUser on the current page, as an earlier AddObj left it.
  CAnnoRefPtr<CTestObj> Received(uint32_t id) {
    // The caller's reference and the page's entry are the same object, so IsRemoved() on the
    // result shows the page's state. Later records should take the id from GetObjId(), since the
    // id after the add has the author worked into it.
    CAnnoRefPtr<CTestObj> object = MakeObj(kOtherUser, id);
    // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns one.
    EXPECT_EQ(Obj(kAnnoPduAddObj, WithObject(object)), 0u);
    return object;
  }

  // CreatePage() alone does not list the page; AddPage() does, and it also makes the page current
  // and reports it. Tests that count events therefore call ForgetAll() afterwards, and those that
  // need the former page switch back to it.
  uint32_t AddOwnPage() {
    CAnnoRefPtr<CAnnoPage> page = doc.CreatePage();
    tagAnnoDocEvent event = doc.MakeEvent(page->GetPageId());
    event.page = page.Get();
    EXPECT_EQ(doc.AddPage(event), 0u);
    return page->GetPageId();
  }

  std::vector<uint32_t> PageIds() const {
    std::vector<uint32_t> ids;
    doc.Pages()->ForEachPage([&](const CAnnoPage& page) { ids.push_back(page.GetPageId()); });
    return ids;
  }

  // The document gets raw pointers to the views. They are declared before it, so they are
  // destroyed after it and outlive the pointers it holds.
  CKeepingView local{CAnnoDocObserver::kViewTypeLocal};
  CKeepingView remote{CAnnoDocObserver::kViewTypeRemote};
  CAnnoDoc doc{kLocalUser, 0, 1, 0};
  uint8_t handled = 0x5A;
};

// ---- Objects ----------------------------------------------------------------------------------

TEST_F(ReceivedFixture, AnAddedObjectAppliesOnceReportsLocallyAndIsAcknowledged) {
  auto object = MakeObj(kOtherUser, 0x51);
  const tagAnnoPduData data = WithObject(object, 123456);
  data.object->SetOwner(kLocalUser, 1, 2);  // whatever the reader left: the PDU's fields win

  ASSERT_EQ(Obj(kAnnoPduAddObj, data), 0u);
  EXPECT_EQ(handled, 1);
  // The object is sent with the bare id 0x51, and the page files it under the id combined with its
  // sender. Lookups and the acknowledgement use the combined form.
  const uint32_t id = AnnoObjIdWithAuthor(0x51, kOtherUser);
  EXPECT_EQ(object->OwnerUserId(), kOtherUser);
  EXPECT_EQ(object->DocId(), kSenderDoc);
  EXPECT_EQ(object->PageId(), doc.CurrentPageId());
  EXPECT_EQ(object->GetObjId(), id);
  EXPECT_EQ(doc.CurrentPage()->Objects()->FindObj(kOtherUser, id), object.Get());
  EXPECT_FALSE(doc.CanUndo());  // somebody else's stroke is not ours to undo

  ASSERT_EQ(local.Kinds(), Kinds{Kind::kAddObj});
  EXPECT_EQ(local.records[0].received, 1u);
  EXPECT_EQ(local.records[0].user_id, kOtherUser);
  // The remote view gets an answer and not kAddObj. A remote kAddObj stands for a stroke to send
  // out, so reporting it there would echo the stroke to the people who already have it.
  ASSERT_EQ(remote.Kinds(), Kinds{Kind::kAddObjAck});
  const tagAnnoDocEvent& ack = remote.records[0];
  // The acknowledgement is our own message: received is 0, and the user, document and page are
  // ours. The sender appears only as the target, and its stamp 123456 returns unchanged so that it
  // can match the answer to its request.
  EXPECT_EQ(ack.received, 0u);
  EXPECT_EQ(ack.ack_time, 123456u);
  EXPECT_EQ(ack.user_id, kLocalUser);
  EXPECT_EQ(ack.doc_id, doc.GetDocId());
  EXPECT_EQ(ack.page_id, doc.CurrentPageId());
  EXPECT_EQ(ack.target_user_id, kOtherUser);
  EXPECT_EQ(ack.object_ids, std::vector<uint32_t>{id});

  // The same PDU again, and another object under the same sender and id: the page keeps the
  // first, the views hear of nothing new, the sender is told again that we have it.
  ForgetAll();
  EXPECT_EQ(Obj(kAnnoPduAddObj, data), 0u);
  // A different object with the same owner and id. The pointer comparison below tells keeping the
  // first from replacing it, which the entry count of 1 alone could not.
  auto impostor = MakeObj(kOtherUser, 0x51);
  EXPECT_EQ(Obj(kAnnoPduAddObj, WithObject(impostor, 999)), 0u);
  EXPECT_EQ(doc.CurrentPage()->Objects()->EntryCount(), 1u);
  EXPECT_EQ(doc.CurrentPage()->Objects()->FindObj(kOtherUser, id), object.Get());
  EXPECT_TRUE(local.events.empty());
  // Two repeats give two acknowledgements, and the second carries 999, the stamp of the repeat
  // itself and not the one stored with the first add.
  EXPECT_EQ(remote.Kinds(), (Kinds{Kind::kAddObjAck, Kind::kAddObjAck}));
  EXPECT_EQ(remote.records[1].ack_time, 999u);
}

TEST_F(ReceivedFixture, ARepeatedAddDoesNotBringBackAnErasedObject) {
  auto object = Received(0x52);
  ASSERT_EQ(Obj(kAnnoPduRemoveObj, WithIds({object->GetObjId()})), 0u);
  ASSERT_TRUE(object->IsRemoved());
  // The repeat succeeds, because the object is already listed, but it leaves the removal mark
  // alone. Otherwise an add that arrives twice, once on each side of an erasure, would bring the
  // stroke back.
  EXPECT_EQ(Obj(kAnnoPduAddObj, WithObject(object)), 0u);
  EXPECT_TRUE(object->IsRemoved());
  EXPECT_EQ(doc.CurrentPage()->Objects()->LiveCount(), 0u);
}

// A participant who drew before our page list reached it names a page of its own: its objects and
// arrows go to our current page, the records and the acknowledgement name that page, and its
// later removals and restores find them there.
TEST_F(ReceivedFixture, ObjectChangesNamingAPageNotOursApplyToTheCurrentPage) {
  AddOwnPage();  // the current page is not the first
  ForgetAll();
  // Taken before any record is applied, so the checks below also show that the foreign page id did
  // not move the current page.
  const uint32_t current = doc.CurrentPageId();
  auto object = MakeObj(kOtherUser, 0x57);
  tagAnnoPduData add = WithObject(object, 777);
  add.page_id = kUnknownPage;
  CLogCapture log;
  ASSERT_EQ(Obj(kAnnoPduAddObj, add), 0u);
  // The redirection returns success, so the log line is where it can be noticed.
  EXPECT_TRUE(log.Contains("names page 0x0bad0001, which is not listed")) << log.Text();
  EXPECT_EQ(doc.CurrentPage()->Objects()->FindObj(kOtherUser, object->GetObjId()), object.Get());
  EXPECT_EQ(object->PageId(), current);
  // The named page is not created as a side effect. A page comes into the list through page PDUs,
  // not through an object that mentions it.
  EXPECT_EQ(doc.Pages()->FindPage(kUnknownPage), nullptr);
  ASSERT_EQ(local.Kinds(), Kinds{Kind::kAddObj});
  EXPECT_EQ(local.records[0].page_id, current);
  ASSERT_EQ(remote.Kinds(), Kinds{Kind::kAddObjAck});
  EXPECT_EQ(remote.records[0].page_id, current);
  EXPECT_EQ(remote.records[0].ack_time, 777u);
  EXPECT_EQ(remote.records[0].object_ids, std::vector<uint32_t>{object->GetObjId()});

  tagAnnoPduData ids = WithIds({object->GetObjId()});
  // The removal repeats the sender's own page id, as the sender does not know where its object
  // went. Looking the id up on the named page would find nothing.
  ids.page_id = kUnknownPage;
  ASSERT_EQ(Obj(kAnnoPduRemoveObj, ids), 0u);
  EXPECT_TRUE(object->IsRemoved());
  ASSERT_EQ(Obj(kAnnoPduRestoreObj, ids), 0u);
  EXPECT_FALSE(object->IsRemoved());

  CAnnoRefPtr<CAnnoObj> arrow = MakeArrow(kOtherUser, 0x62);
  tagAnnoPduData shown = WithObject(arrow);
  shown.page_id = kUnknownPage;
  ASSERT_EQ(Obj(kAnnoPduAddArrow, shown), 0u);
  EXPECT_EQ(doc.CurrentPage()->Arrows()->FindObj(kOtherUser, arrow->GetObjId()), arrow.Get());
  EXPECT_EQ(arrow->PageId(), current);
  tagAnnoPduData hidden = WithIds({arrow->GetObjId()});
  hidden.page_id = kUnknownPage;
  ASSERT_EQ(Obj(kAnnoPduRemoveArrow, hidden), 0u);
  EXPECT_TRUE(arrow->IsRemoved());
  // The views are given our page id in all five records (add, remove and restore of the object,
  // add and remove of the arrow), so they need not know about the redirection.
  for (const tagAnnoDocEvent& record : local.records) EXPECT_EQ(record.page_id, current);
}

TEST_F(ReceivedFixture, RemovalsAndRestoresByIdReachOnlyTheLocalViews) {
  // One row per pair of types. The first two pairs report the same event kinds, and the pair for a
  // user's objects has kinds of its own.
  struct Case {
    const char* name;
    uint32_t remove;
    uint32_t restore;
    Kinds kinds;
  };
  const Case cases[] = {
      {"objects", kAnnoPduRemoveObj, kAnnoPduRestoreObj, {Kind::kRemoveObj, Kind::kRestoreObj}},
      {"all objects", kAnnoPduRemoveAllObj, kAnnoPduRestoreAllObj,
       {Kind::kRemoveObj, Kind::kRestoreObj}},
      {"a user's objects", kAnnoPduRemoveUserObj, kAnnoPduRestoreUserObj,
       {Kind::kRemoveUserObj, Kind::kRestoreUserObj}},
  };
  auto first = Received(0x53);
  auto second = Received(0x54);
  // Its id is in none of the records. It shows that even the types named for all objects, or for a
  // user's objects, act on the listed ids and not on whatever the page or the sender has.
  auto kept = Received(0x55);
  const std::vector<uint32_t> ids = {first->GetObjId(), second->GetObjId()};
  // The rows share the same objects. That works because a row ends with its restore, so the next
  // one starts with the objects live again.
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    ForgetAll();
    ASSERT_EQ(Obj(test.remove, WithIds(ids)), 0u);
    EXPECT_EQ(handled, 1);
    EXPECT_TRUE(first->IsRemoved());
    EXPECT_TRUE(second->IsRemoved());
    EXPECT_FALSE(kept->IsRemoved());
    ASSERT_EQ(Obj(test.restore, WithIds(ids)), 0u);
    EXPECT_FALSE(first->IsRemoved());
    EXPECT_FALSE(second->IsRemoved());
    EXPECT_EQ(local.Kinds(), test.kinds);
    EXPECT_EQ(local.records[0].received, 1u);
    EXPECT_EQ(local.records[0].object_ids, ids);
    // Unlike an add, a removal or a restore is not acknowledged, so nothing goes to the remote
    // side.
    EXPECT_TRUE(remote.events.empty());
  }
}

// The record names a page we do not have and still returns 0, since no page is looked up for it.
// The document passes the notice on and leaves its objects alone.
TEST_F(ReceivedFixture, TheHostsRemovalArrivesAsANoticeForTheLocalViews) {
  tagAnnoPduData data = From();
  data.page_id = kUnknownPage;  // the notice is about the sender, not about a page
  auto object = Received(0x56);
  ForgetAll();
  ASSERT_EQ(Obj(kAnnoPduRemoveAllObjByHost, data), 0u);
  EXPECT_EQ(handled, 1);
  ASSERT_EQ(Obj(kAnnoPduRestoreAllObjByHost, data), 0u);
  ASSERT_EQ(local.Kinds(),
            (Kinds{Kind::kRemoveAllObjByHostNotice, Kind::kRestoreAllObjByHostNotice}));
  EXPECT_EQ(local.records[0].user_id, kOtherUser);
  EXPECT_TRUE(remote.events.empty());
  EXPECT_FALSE(object->IsRemoved());  // the views carry the removal out
}

// Arrows are kept in a collection of their own and follow the same rule for the owner as objects
// do, but they are not acknowledged: the remote view stays silent through add, change and removal.
TEST_F(ReceivedFixture, ArrowsAreShownChangedAndRemovedForTheLocalViews) {
  CAnnoRefPtr<CAnnoObj> arrow = MakeArrow(kLocalUser, 0x61);  // owner from the PDU
  ASSERT_EQ(Obj(kAnnoPduAddArrow, WithObject(arrow)), 0u);
  EXPECT_EQ(arrow->OwnerUserId(), kOtherUser);
  const uint32_t id = arrow->GetObjId();
  EXPECT_EQ(doc.CurrentPage()->Arrows()->FindObj(kOtherUser, id), arrow.Get());
  // The change record carries the arrow itself, while the removal below names it by id.
  ASSERT_EQ(Obj(kAnnoPduChangeArrow, WithObject(arrow)), 0u);
  ASSERT_EQ(Obj(kAnnoPduRemoveArrow, WithIds({id})), 0u);
  EXPECT_TRUE(arrow->IsRemoved());
  EXPECT_EQ(local.Kinds(), (Kinds{Kind::kAddArrow, Kind::kChangeArrow, Kind::kRemoveArrow}));
  for (const tagAnnoDocEvent& record : local.records) EXPECT_EQ(record.received, 1u);
  EXPECT_TRUE(remote.events.empty());
}

// A type that is not this document's returns 0 with handled at 0, which differs from a refusal (1
// and 1). The caller can then offer the record to another document.
TEST_F(ReceivedFixture, TypesOfOtherDocumentsAreLeftForThem) {
  const tagAnnoPduData data = WithIds({1});
  // The enumerators are converted so that the braces hold a single type. Mixed with plain unsigned
  // literals they would leave the loop's list without one.
  for (const uint32_t type : {uint32_t{kAnnoPduAddObjAck}, uint32_t{kAnnoPduRemoveOthersObj},
                              uint32_t{kAnnoPduRestoreOthersObj}, uint32_t{kAnnoPduAddPage},
                              0x20004u}) {
    SCOPED_TRACE(type);
    EXPECT_EQ(Obj(type, data), 0u);
    EXPECT_EQ(handled, 0);
  }
  for (const uint32_t type : {0x3000u, 0x3006u, uint32_t{kAnnoPduAddObj}}) {
    EXPECT_EQ(Page(type, data), 0u);
    EXPECT_EQ(handled, 0);
  }
  // Starts at 1 so that the 0 expected below must have been written by the handler. The main
  // document leaves this type to the viewer document, which does handle it.
  uint8_t flag = 1;
  EXPECT_EQ(doc.HandleDrawPdu(kAnnoPduDocRequestDrawAck, &data, flag), 0u);
  EXPECT_EQ(flag, 0);
  EXPECT_TRUE(local.events.empty());
}

// ---- Refused records --------------------------------------------------------------------------

struct tagBadRecord {
  // Shown by SCOPED_TRACE when a case fails, as the cases share one set of checks.
  const char* name;
  uint32_t type;
  // Edits the common record that the loop builds, so that it has the fault the case is named for.
  std::function<void(tagAnnoPduData&)> spoil;
};

// Makes a new object on each call, with an id different from the 0x70 already on the page. If such
// a record were accepted, a new line would appear in Describe() instead of the add passing as a
// repeat.
CAnnoRefPtr<CAnnoObj> ObjOfKind(AnnoObjKind kind) { return MakeObj(kOtherUser, 0x71, kind); }

TEST_F(ReceivedFixture, ABadRecordChangesNothingAndSaysWhy) {
  // Something on the page and a second page, so that a half-applied change would show.
  auto object = Received(0x70);
  const uint32_t second_page = AddOwnPage();
  // AddOwnPage() left the second page current. Going back to the first makes a wrongly applied
  // switch or page removal visible in either direction.
  tagAnnoDocEvent back = doc.MakeEvent(PageIds().front());
  ASSERT_EQ(doc.SwitchPage(back), 0u);
  const uint32_t current = doc.CurrentPageId();
  // Names the first page "kept", which is not what it is called now. The sync cases put this good
  // part first, so a sync applied entry by entry would rename the page before it reached the bad
  // entry.
  const std::vector<tagAnnoPageEntry> keep_both = {{current, 0, L"kept"}, {second_page, 0, L"b"}};

  const tagBadRecord cases[] = {
      {"object missing", kAnnoPduAddObj, [](tagAnnoPduData& d) { d.object = nullptr; }},
      {"kind no class has", kAnnoPduAddObj,
       [](tagAnnoPduData& d) { d.object = ObjOfKind(AnnoObjKind::kDummy); }},
      {"kind without a number", kAnnoPduAddObj,
       [](tagAnnoPduData& d) { d.object = ObjOfKind(static_cast<AnnoObjKind>(5)); }},
      {"a group", kAnnoPduAddObj,
       [](tagAnnoPduData& d) {
         // The group has an id and a member, so neither a missing id nor an empty group can be the
         // cause of the refusal.
         auto group = MakeAnnoRef<CAnnoObjs>();
         group->SetObjId(0x72);
         group->AddObj(MakeObj(kOtherUser, 0x73).Get());
         d.object = group;
       }},
      {"an arrow as an object", kAnnoPduAddObj,
       [](tagAnnoPduData& d) { d.object = ObjOfKind(AnnoObjKind::kArrow); }},
      {"object without id", kAnnoPduAddObj,
       [](tagAnnoPduData& d) { d.object->SetObjId(CAnnoObjId::kUnsetObjId); }},
      {"sender unset", kAnnoPduAddObj,
       [](tagAnnoPduData& d) { d.user_id = kAnnoDocNoUser; }},
      {"sender zero", kAnnoPduRemoveObj, [](tagAnnoPduData& d) { d.user_id = 0; }},
      {"too many ids", kAnnoPduRemoveObj,
       [](tagAnnoPduData& d) { d.object_ids.assign(kAnnoPduMaxObjectIds + 1, 0x70); }},
      {"arrow that is none", kAnnoPduAddArrow,
       [](tagAnnoPduData& d) { d.object = ObjOfKind(AnnoObjKind::kPen); }},
      {"arrow change without arrow", kAnnoPduChangeArrow,
       [](tagAnnoPduData& d) { d.object = nullptr; }},
      {"host notice from nobody", kAnnoPduRemoveAllObjByHost,
       [](tagAnnoPduData& d) { d.user_id = kAnnoDocNoUser; }},
      {"new page without id", kAnnoPduAddPage,
       [](tagAnnoPduData& d) { d.page_id = kAnnoDocNoPage; }},
      {"new page with a long name", kAnnoPduAddPage,
       [](tagAnnoPduData& d) {
         d.page_id = 0x7101;
         // One character over the limit, with an otherwise usable page id, so the length is what
         // decides.
         d.page_name.assign(kAnnoPduMaxNameLength + 1, L'x');
       }},
      {"removing a page not ours", kAnnoPduRemovePage,
       [](tagAnnoPduData& d) { d.page_id = kUnknownPage; }},
      {"restoring a page not ours", kAnnoPduRestorePage,
       [](tagAnnoPduData& d) { d.page_id = kUnknownPage; }},
      {"switching to a page not ours", kAnnoPduSwitchWhiteboard,
       [](tagAnnoPduData& d) { d.page_id = kUnknownPage; }},
      {"page sync listing a page twice", kAnnoPduSyncPage,
       [&](tagAnnoPduData& d) {
         d.page_entries = keep_both;
         d.page_entries.push_back({0x7102, 0, L"c"});
         // The repeated id comes after a new page, 0x7102. The list must be checked to its end
         // before a page is created, or that page would remain.
         d.page_entries.push_back({current, 1, L"again"});
       }},
      {"page sync with an unset id", kAnnoPduSyncPage,
       [&](tagAnnoPduData& d) {
         d.page_entries = keep_both;
         d.page_entries.push_back({kAnnoDocNoPage, 0, L""});
       }},
      {"page sync with a mark that is no mark", kAnnoPduSyncPage,
       [&](tagAnnoPduData& d) {
         d.page_entries = keep_both;
         // In these lists 0 marks a shown page and 1 a removed one. A 2 is refused rather than
         // read as "not zero, so removed".
         d.page_entries.push_back({0x7103, 2, L""});
       }},
      {"page sync with a long name last", kAnnoPduSyncPage,
       [&](tagAnnoPduData& d) {
         d.page_entries = keep_both;
         d.page_entries.push_back({0x7104, 0, std::wstring(kAnnoPduMaxNameLength + 1, L'n')});
       }},
      {"page sync of too many pages", kAnnoPduSyncPage,
       [](tagAnnoPduData& d) {
         // Produces the limit plus one entries with distinct, set ids, so that the count is the
         // sole reason to refuse.
         for (uint32_t id = 1; id <= kAnnoPduMaxPageEntries + 1; ++id) {
           d.page_entries.push_back({0x100000 + id, 0, L""});
         }
       }},
      {"page sync from nobody", kAnnoPduSyncPage,
       [&](tagAnnoPduData& d) {
         d.page_entries = {{0x7105, 0, L""}};
         d.user_id = 0;
       }},
  };
  // Taken once, after the setup. Since a refused record changes nothing, the same text serves for
  // the whole table, and a leak in one case would also show in those after it.
  const std::string before = Describe(doc);
  ForgetAll();
  for (const tagBadRecord& test : cases) {
    SCOPED_TRACE(test.name);
    tagAnnoPduData data = WithObject(ObjOfKind(AnnoObjKind::kPen));
    // Names the live object 0x70, so the removal sent by user 0 would visibly mark it if it were
    // let through.
    data.object_ids = {object->GetObjId()};
    test.spoil(data);
    // A new capture for each case. With one capture for the whole loop, the word "refused" from an
    // earlier case would satisfy the later ones.
    CLogCapture log;
    // The pair of 1 and 1 means that the type is ours but the record failed. Nobody else should be
    // offered it.
    EXPECT_EQ(Any(test.type, data), 1u);
    EXPECT_EQ(handled, 1);
    EXPECT_TRUE(log.Contains("refused")) << log.Text();
    EXPECT_EQ(Describe(doc), before);
  }
  EXPECT_TRUE(local.events.empty());
  EXPECT_TRUE(remote.events.empty());
  // The page numbers are reported apart from the document events, so their silence has to be
  // checked separately.
  EXPECT_TRUE(local.page_numbers.empty());
}

// The type is judged before the data, so a null record of a known type counts as handled and
// fails. The flags start at 0 to show that they were set.
TEST_F(ReceivedFixture, ARecordWithoutDataIsHandledAndFails) {
  for (const uint32_t type : {uint32_t{kAnnoPduAddObj}, uint32_t{kAnnoPduRemoveArrow}}) {
    uint8_t flag = 0;
    CLogCapture log;
    EXPECT_EQ(doc.HandleObjPdu(type, nullptr, flag), 1u);
    EXPECT_EQ(flag, 1);
    EXPECT_TRUE(log.Contains("without its data"));
  }
  uint8_t flag = 0;
  EXPECT_EQ(doc.HandlePdu(kAnnoPduSyncPage, nullptr, flag), 1u);
  EXPECT_EQ(flag, 1);
  flag = 0;
  EXPECT_EQ(doc.HandleDrawPdu(kAnnoPduDocRequestDraw, nullptr, flag), 1u);
  EXPECT_EQ(flag, 1);
  EXPECT_TRUE(local.events.empty());
  EXPECT_TRUE(remote.events.empty());
}

// ---- Page PDUs --------------------------------------------------------------------------------

TEST_F(ReceivedFixture, AnAddedPageKeepsItsIdAndNameAndBecomesCurrent) {
  tagAnnoPduData data = From();
  data.page_id = 0x7201;
  data.page_name = L"Sketches";
  ASSERT_EQ(Page(kAnnoPduAddPage, data), 0u);
  EXPECT_EQ(handled, 1);
  ASSERT_EQ(doc.CurrentPageId(), 0x7201u);
  EXPECT_EQ(doc.CurrentPage()->Name(), L"Sketches");
  EXPECT_EQ(doc.CurrentPage()->Observer(), &doc);
  // Becoming current is part of the add. The views get one kAddPage and no separate
  // kSwitchWhiteboard.
  EXPECT_EQ(local.Kinds(), Kinds{Kind::kAddPage});
  EXPECT_EQ(local.records[0].received, 1u);
  EXPECT_TRUE(remote.events.empty());
  // Page 2 of 2 now; the undo state did not change.
  EXPECT_EQ(local.page_numbers, (std::vector<std::pair<uint32_t, uint32_t>>{{2, 2}}));
  EXPECT_TRUE(local.undo_states.empty());
}

TEST_F(ReceivedFixture, AnAddedPageWhoseIdIsListedIsShownInsteadOfAddedTwice) {
  const uint32_t first = doc.CurrentPageId();
  // Makes a second page current, so that showing the first one again is a real switch that can be
  // observed.
  AddOwnPage();
  ForgetAll();
  tagAnnoPduData data = From();
  data.page_id = first;
  data.page_name = L"twin";
  ASSERT_EQ(Page(kAnnoPduAddPage, data), 0u);
  EXPECT_EQ(doc.Pages()->EntryCount(), 2u);
  EXPECT_EQ(doc.CurrentPageId(), first);
  EXPECT_EQ(doc.Pages()->FindPage(first), doc.CurrentPage());
  // The record came in as an added page, but the views are told what happened here, which is a
  // switch.
  EXPECT_EQ(local.Kinds(), Kinds{Kind::kSwitchWhiteboard});

  // Listed but marked removed: refused, nothing comes back.
  const uint32_t second = PageIds().back();
  // Removes the page that is not current, so the first page stays current and a wrong restore by
  // the next record would move it.
  tagAnnoDocEvent removal = doc.MakeEvent(second);
  ASSERT_EQ(doc.RemovePage(removal), 0u);
  ForgetAll();
  data.page_id = second;
  CLogCapture log;
  // Adding does not double as restoring: that has its own PDU. The refusal leaves both the mark
  // and the current page as they were.
  EXPECT_EQ(Page(kAnnoPduAddPage, data), 1u);
  EXPECT_TRUE(doc.Pages()->FindPage(second)->IsRemoved());
  EXPECT_EQ(doc.CurrentPageId(), first);
  EXPECT_TRUE(log.Contains("marked removed"));
  EXPECT_TRUE(local.events.empty());
}

TEST_F(ReceivedFixture, RemovingRestoringAndSwitchingPagesFollowTheSender) {
  const uint32_t first = doc.CurrentPageId();
  const uint32_t second = AddOwnPage();
  ForgetAll();
  tagAnnoPduData data = From();
  data.page_id = second;
  ASSERT_EQ(Page(kAnnoPduRemovePage, data), 0u);
  EXPECT_EQ(doc.CurrentPageId(), first);
  // The pair is the current page's number and the count of shown pages. With the second page
  // removed it is 1 of 1, although the list still has two entries.
  EXPECT_EQ(local.page_numbers.back(), (std::pair<uint32_t, uint32_t>{1, 1}));
  ASSERT_EQ(Page(kAnnoPduRestorePage, data), 0u);
  // A restored page becomes current, just as an added one does. It does not merely reappear in the
  // list.
  EXPECT_EQ(doc.CurrentPageId(), second);
  data.page_id = first;
  ASSERT_EQ(Page(kAnnoPduSwitchWhiteboard, data), 0u);
  EXPECT_EQ(doc.CurrentPageId(), first);
  EXPECT_EQ(local.Kinds(), (Kinds{Kind::kRemovePage, Kind::kRestorePage, Kind::kSwitchWhiteboard}));
  EXPECT_TRUE(remote.events.empty());
  // Both pages are shown again and the first is current, hence 1 of 2.
  EXPECT_EQ(local.page_numbers.back(), (std::pair<uint32_t, uint32_t>{1, 2}));
}

// ---- Page-list sync ---------------------------------------------------------------------------

class SyncFixture : public ReceivedFixture {
 protected:
  // The sender's current page travels in page_id and the list in page_entries, in page order. A
  // current id that is missing from the list or marked removed is not an error, as the tests below
  // show.
  uint32_t Sync(std::vector<tagAnnoPageEntry> entries, uint32_t current) {
    tagAnnoPduData data = From();
    data.page_id = current;
    data.page_entries = std::move(entries);
    return Page(kAnnoPduSyncPage, data);
  }
};

TEST_F(SyncFixture, AnUnknownPageIsCreatedWithItsIdAndListedPagesKeepTheirObjects) {
  const uint32_t ours = doc.CurrentPageId();
  auto object = Received(0x81);
  ForgetAll();
  ASSERT_EQ(Sync({{ours, 0, L"one"}, {0x7301, 0, L"two"}}, 0x7301), 0u);
  EXPECT_EQ(handled, 1);
  EXPECT_EQ(PageIds(), (std::vector<uint32_t>{ours, 0x7301}));
  ASSERT_EQ(doc.CurrentPageId(), 0x7301u);
  EXPECT_EQ(doc.CurrentPage()->Name(), L"two");
  EXPECT_EQ(doc.CurrentPage()->Observer(), &doc);
  CAnnoPage* carried = doc.Pages()->FindPage(ours);
  // A listed page takes its name from the sender but keeps its own contents.
  EXPECT_EQ(carried->Name(), L"one");
  EXPECT_EQ(carried->Objects()->FindObj(kOtherUser, object->GetObjId()), object.Get());
  // The object must still report to the page it is on. If the page were carried over without its
  // links, later changes to the object would go unnoticed.
  EXPECT_EQ(object->Observer(), carried);
  // No document event, but the page numbers moved.
  EXPECT_TRUE(local.events.empty());
  EXPECT_TRUE(remote.events.empty());
  EXPECT_EQ(local.page_numbers, (std::vector<std::pair<uint32_t, uint32_t>>{{2, 2}}));
}

// Our objects on a page the sync leaves out were drawn before the sender's list reached us; the
// sender put them on its current page, and here they go to the page that becomes current, with
// their removal marks and their history steps. Others' objects and page steps stay as they were.
TEST_F(SyncFixture, OurObjectsOnAPageTheSyncLeavesOutFollowToTheNewCurrentPage) {
  // The command takes the object as an integer made from its raw pointer, so the caller keeps its
  // own reference for as long as the call runs.
  auto Run = [this](AnnoDocCommand code, CAnnoObj* object) {
    return doc.DoCommand(static_cast<uint32_t>(code), reinterpret_cast<uintptr_t>(object),
                         handled);
  };
  auto mine = MakeObj(kLocalUser, 0x91);
  auto gone = MakeObj(kLocalUser, 0x92);
  ASSERT_EQ(Run(AnnoDocCommand::kAddAnnoObj, mine.Get()), 0u);
  ASSERT_EQ(Run(AnnoDocCommand::kAddAnnoObj, gone.Get()), 0u);
  // Leaves an object that is present but marked removed, together with a step that can be undone.
  // Both have to survive the move.
  ASSERT_EQ(Run(AnnoDocCommand::kRemoveAnnoObj, gone.Get()), 0u);
  auto theirs = Received(0x93);
  ASSERT_EQ(doc.AddNewPage(), 0u);  // a page step, which names the page it adds
  const uint32_t page_step = doc.CurrentPageId();

  CLogCapture log;
  ASSERT_EQ(Sync({{0x7501, 0, L""}}, 0x7501), 0u);
  ASSERT_EQ(doc.CurrentPageId(), 0x7501u);
  CAnnoObjs& objects = *doc.CurrentPage()->Objects();
  EXPECT_EQ(objects.FindObj(kLocalUser, mine->GetObjId()), mine.Get());
  EXPECT_EQ(objects.FindObj(kLocalUser, gone->GetObjId()), gone.Get());
  // The sender's list is the authority for others' objects, so theirs is not taken along with the
  // page that is dropped.
  EXPECT_EQ(objects.FindObj(kOtherUser, theirs->GetObjId()), nullptr);
  // Two objects moved and one of them is marked removed, so one is live. The move must not clear
  // the mark.
  EXPECT_EQ(objects.LiveCount(), 1u);
  EXPECT_TRUE(gone->IsRemoved());
  for (const CAnnoObj* object : {mine.Get(), gone.Get()}) {
    EXPECT_EQ(object->PageId(), 0x7501u);
    // The page they came from is gone from the list, so the objects must now report to the new
    // one.
    EXPECT_EQ(object->Observer(), doc.CurrentPage());
  }
  // The count of 2 includes the removed object.
  EXPECT_TRUE(log.Contains("its 2 objects of ours go to page 0x00007501")) << log.Text();
  std::vector<uint32_t> steps;
  doc.CmdStack()->ForEachCommand(
      [&](const CAnnoCmd& command) { steps.push_back(command.AsDocCmd()->PageId()); });
  // Oldest first: add mine, add gone, remove gone, then the new page. The three object steps now
  // name 0x7501. The page step keeps the id of its own page, as pointing it at 0x7501 would make
  // undo act on the wrong page.
  EXPECT_EQ(steps, (std::vector<uint32_t>{0x7501, 0x7501, 0x7501, page_step}));

  // The page step undoes nothing (its page went); the next step brings the removed object back
  // where it now is.
  ASSERT_EQ(doc.Undo(), 0u);
  ASSERT_EQ(doc.Undo(), 0u);
  EXPECT_FALSE(gone->IsRemoved());
  EXPECT_EQ(objects.LiveCount(), 2u);
}

TEST_F(SyncFixture, DroppingTheCurrentPageMakesTheFirstShownPageCurrent) {
  CAnnoPage* dropped = doc.CurrentPage();
  auto object = Received(0x82);
  // Holds a reference of its own, so the page can still be examined after the sync has taken it
  // out of the list.
  const CAnnoRefPtr<CAnnoPage> watch = CAnnoRefPtr<CAnnoPage>::AddRef(dropped);
  // The sender calls 0x7401 current but also marks it removed. The choice falls to the next shown
  // page, 0x7402, which is page 1 because removed pages are not counted, and two pages are shown
  // in total.
  ASSERT_EQ(Sync({{0x7401, 1, L""}, {0x7402, 0, L""}, {0x7403, 0, L""}}, 0x7401), 0u);
  ASSERT_NE(doc.CurrentPage(), nullptr);
  EXPECT_EQ(doc.CurrentPageId(), 0x7402u);
  EXPECT_FALSE(doc.CurrentPage()->IsRemoved());
  EXPECT_EQ(doc.CurrentPage()->PageNumber(), 1u);
  EXPECT_EQ(doc.Pages()->PagesShown(), 2u);
  // The page that went no longer reports to the document, nor its objects to the page.
  EXPECT_EQ(doc.Pages()->FindPage(watch->GetPageId()), nullptr);
  EXPECT_EQ(watch->Observer(), nullptr);
  // The object outlives the page's place in the list through the test's reference. A link left
  // here could later point to a page that no longer exists.
  EXPECT_EQ(object->Observer(), nullptr);
}

TEST_F(SyncFixture, AListShowingNoPageGetsAPageOfOurOwn) {
  struct Case {
    const char* name;
    std::vector<tagAnnoPageEntry> entries;
  };
  const Case cases[] = {
      {"every page removed", {{0x7501, 1, L""}, {0x7502, 1, L""}}},
      {"no pages at all", {}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    ASSERT_EQ(Sync(test.entries, 0x7501), 0u);
    ASSERT_NE(doc.CurrentPage(), nullptr);
    EXPECT_FALSE(doc.CurrentPage()->IsRemoved());
    // Our page is added to the sender's entries instead of replacing them: 2 + 1 = 3 entries in
    // the first case and 0 + 1 = 1 in the second.
    EXPECT_EQ(doc.Pages()->EntryCount(), test.entries.size() + 1);
    EXPECT_EQ(doc.Pages()->PagesShown(), 1u);
    // The bits of a page id outside the counter mask hold the user who made it, so this shows that
    // the new page is ours.
    EXPECT_EQ(doc.CurrentPageId() & ~CAnnoPageId::kCounterMask, kLocalUser);
    EXPECT_EQ(doc.Pages()->FindPage(doc.CurrentPageId()), doc.CurrentPage());
  }
}

// The sync entries carry id, mark and name but no background, so the values must be taken over
// from the present list. Pages created afterwards get the colour from there as well.
TEST_F(SyncFixture, TheDocumentsBackgroundSurvivesTheNewList) {
  doc.Pages()->SetBackground(0x00336699, 0.25f);
  ASSERT_EQ(Sync({{0x7601, 0, L""}}, 0x7601), 0u);
  EXPECT_EQ(doc.Pages()->Color(), 0x00336699u);
  EXPECT_EQ(doc.Pages()->FloatValue(), 0.25f);
  EXPECT_EQ(doc.CreatePage()->Color(), 0x00336699u);
}

TEST_F(SyncFixture, ACarriedPageTakesTheSendersMarkAndTheCurrentOneStaysWhenNotNamed) {
  const uint32_t ours = doc.CurrentPageId();
  const uint32_t other = AddOwnPage();
  tagAnnoDocEvent back = doc.MakeEvent(ours);
  doc.SwitchPage(back);
  // The named current page is neither listed nor ours. Since our current page is still shown, it
  // stays, and the other one takes the removal mark from the list.
  ASSERT_EQ(Sync({{ours, 0, L"a"}, {other, 1, L"b"}}, kUnknownPage), 0u);
  EXPECT_EQ(doc.CurrentPageId(), ours);
  EXPECT_TRUE(doc.Pages()->FindPage(other)->IsRemoved());
  EXPECT_EQ(doc.Pages()->PagesShown(), 1u);
}

// ---- Draw requests ----------------------------------------------------------------------------

TEST_F(ReceivedFixture, ADrawRequestIsAnsweredWithTheAcknowledgementAndThePageList) {
  doc.SetLocalUserName(L"Ann");
  ForgetAll();
  const tagAnnoPduData request = From();
  ASSERT_EQ(doc.HandleDrawPdu(kAnnoPduDocRequestDraw, &request, handled), 0u);
  EXPECT_EQ(handled, 1);
  EXPECT_EQ(local.draw_requests, 1);
  // Both views get the request through a callback of its own, counted in draw_requests. That is
  // why the local view's event list is empty although it was told.
  EXPECT_EQ(remote.draw_requests, 1);
  EXPECT_TRUE(local.events.empty());
  // The order matters to the requester: first that it may draw, then the pages to draw on. Both
  // replies go through the remote view.
  ASSERT_EQ(remote.Kinds(), (Kinds{Kind::kDocRequestDrawAck, Kind::kSyncPage}));
  for (const tagAnnoDocEvent& reply : remote.records) {
    EXPECT_EQ(reply.received, 0u);
    EXPECT_EQ(reply.user_id, kLocalUser);
    EXPECT_EQ(reply.doc_id, doc.GetDocId());
    EXPECT_EQ(reply.page_id, doc.CurrentPageId());
    EXPECT_EQ(reply.user_name, L"Ann");
    EXPECT_EQ(reply.target_user_id, kOtherUser);
    EXPECT_EQ(reply.reply_state, 1u);
    // Both replies point to the page list as a whole, not to the current page.
    EXPECT_EQ(reply.page, doc.Pages());
  }

  ForgetAll();
  CLogCapture log;
  const tagAnnoPduData from_nobody = From(0);
  EXPECT_EQ(doc.HandleDrawPdu(kAnnoPduDocRequestDraw, &from_nobody, handled), 1u);
  EXPECT_EQ(handled, 1);
  EXPECT_TRUE(log.Contains("refused"));
  EXPECT_EQ(local.draw_requests, 0);
  EXPECT_TRUE(remote.events.empty());
}

// ---- Screen-share viewer document -------------------------------------------------------------

class ViewerFixture : public ::testing::Test {
 protected:
  ViewerFixture() {
    viewer.AddObserver(&local);
    viewer.AddObserver(&remote);
    EXPECT_EQ(viewer.Init(), 0u);
    local.ForgetAll();
    remote.ForgetAll();
  }

  // Sends an acknowledgement with the given ids. The viewer matches by object id alone, so the
  // foreign page id must not get in the way. The values 777 and 3 should turn up in the local
  // view's record.
  uint32_t AckNaming(std::vector<uint32_t> ids) {
    tagAnnoPduData ack;
    ack.time_stamp = 777;
    ack.value = 3;
    ack.user_id = kOtherUser;
    ack.doc_id = kSenderDoc;
    ack.page_id = kUnknownPage;  // the presenter's page, not one of ours
    ack.object_ids = std::move(ids);
    return viewer.HandleObjPdu(kAnnoPduAddObjAck, &ack, handled);
  }

  CKeepingView local{CAnnoDocObserver::kViewTypeLocal};
  CKeepingView remote{CAnnoDocObserver::kViewTypeRemote};
  CAnnoScreenShareViewerDoc viewer{kLocalUser, 0, 1, 0};
  uint8_t handled = 0x5A;
};

TEST_F(ViewerFixture, TheOwnStrokeShowsUntilTheAcknowledgementNamesIt) {
  auto stroke = MakeObj(kLocalUser, 0x91);
  ASSERT_EQ(viewer.DoCommand(static_cast<uint32_t>(AnnoDocCommand::kAddAnnoObj),
                             reinterpret_cast<uintptr_t>(stroke.Get()), handled),
            0u);
  EXPECT_EQ(handled, 1);
  // The viewer document only shows the stroke for the time being. It neither reports it nor makes
  // it undoable, so a stroke given to this document and to the main one is not sent or undone
  // twice.
  EXPECT_TRUE(local.events.empty());
  EXPECT_FALSE(viewer.CanUndo());
  // The test object counts its draw calls and needs no drawing target. Here the count stands for
  // "still pending".
  viewer.Draw(nullptr);
  EXPECT_EQ(stroke->draw_calls, 1);

  // Returns 1 because no pending stroke matched, and our stroke goes on being drawn: the count
  // rises to 2.
  EXPECT_EQ(AckNaming({0x92}), 1u);  // somebody else's stroke: not ours to hide
  viewer.Draw(nullptr);
  EXPECT_EQ(stroke->draw_calls, 2);

  EXPECT_EQ(AckNaming({0x91}), 0u);
  EXPECT_EQ(handled, 1);
  viewer.Draw(nullptr);
  // Still 2 after a third Draw(), so the acknowledged stroke is no longer painted.
  EXPECT_EQ(stroke->draw_calls, 2);
  // Both acknowledgements reach the local view, including the one that matched nothing. The return
  // value says whether a stroke was hidden, not whether the views were told.
  ASSERT_EQ(local.Kinds(), (Kinds{Kind::kAddObjAck, Kind::kAddObjAck}));
  EXPECT_EQ(local.records[1].received, 1u);
  EXPECT_EQ(local.records[1].ack_time, 777u);
  EXPECT_EQ(local.records[1].ack_value, 3u);
  EXPECT_TRUE(remote.events.empty());
}

TEST_F(ViewerFixture, OnlyAddingIsTheViewersCommand) {
  auto stroke = MakeObj(kLocalUser, 0x93);
  for (const uint32_t code : {0u, 3u, 23u, 29u, 44u, 47u}) {
    SCOPED_TRACE(code);
    // Other commands return 0 with handled at 0, as unknown PDU types do, and leave the object out
    // of the page.
    EXPECT_EQ(viewer.DoCommand(code, reinterpret_cast<uintptr_t>(stroke.Get()), handled), 0u);
    EXPECT_EQ(handled, 0);
  }
  EXPECT_EQ(viewer.CurrentPage()->Objects()->EntryCount(), 0u);
  handled = 0;
  // Adding is the viewer's own command, so a null object is a failure it answers for (1 and 1) and
  // not something to pass on.
  EXPECT_EQ(viewer.DoCommand(static_cast<uint32_t>(AnnoDocCommand::kAddAnnoObj), 0, handled), 1u);
  EXPECT_EQ(handled, 1);
}

TEST_F(ViewerFixture, TheViewerLeavesOtherPdusToTheMainDocument) {
  tagAnnoPduData data;
  data.user_id = kOtherUser;
  data.object = MakeObj(kOtherUser, 0x94);
  for (const uint32_t type : {uint32_t{kAnnoPduAddObj}, uint32_t{kAnnoPduRemoveObj}}) {
    EXPECT_EQ(viewer.HandleObjPdu(type, &data, handled), 0u);
    EXPECT_EQ(handled, 0);
  }
  // Answering draw requests is the main document's task. If the viewer answered too, the requester
  // would get two replies.
  EXPECT_EQ(viewer.HandleDrawPdu(kAnnoPduDocRequestDraw, &data, handled), 0u);
  EXPECT_EQ(handled, 0);
  EXPECT_EQ(viewer.CurrentPage()->Objects()->EntryCount(), 0u);
  EXPECT_TRUE(remote.events.empty());
}

TEST_F(ViewerFixture, TheDrawAcknowledgementReachesTheLocalViewsWithASaneScale) {
  tagAnnoPduData ack;
  ack.user_id = kOtherUser;
  ack.doc_id = kSenderDoc;
  ack.reply_state = 1;
  ack.scale = 2.0f;
  ack.user_name = L"Presenter";
  ASSERT_EQ(viewer.HandleDrawPdu(kAnnoPduDocRequestDrawAck, &ack, handled), 0u);
  EXPECT_EQ(handled, 1);
  ASSERT_EQ(local.Kinds(), Kinds{Kind::kDocRequestDrawAck});
  const tagAnnoDocEvent& record = local.records[0];
  EXPECT_EQ(record.received, 1u);
  // The reply is not tied to a page, so the record says so explicitly.
  EXPECT_EQ(record.page_id, kAnnoDocNoPage);
  EXPECT_EQ(record.user_id, kOtherUser);
  EXPECT_EQ(record.scale, 2.0f);
  EXPECT_EQ(record.reply_state, 1u);
  EXPECT_EQ(record.user_name, L"Presenter");
  EXPECT_TRUE(remote.events.empty());

  local.ForgetAll();
  // NaN needs its own place in the list: it compares false with everything, so a test such as
  // "scale <= 0 or scale > maximum" would let it pass. The last value is a finite one above the
  // maximum.
  for (const float scale : {std::nanf(""), std::numeric_limits<float>::infinity(), 0.0f, -1.0f,
                            kAnnoPduMaxScale * 2}) {
    SCOPED_TRACE(scale);
    ack.scale = scale;
    CLogCapture log;
    EXPECT_EQ(viewer.HandleDrawPdu(kAnnoPduDocRequestDrawAck, &ack, handled), 1u);
    EXPECT_EQ(handled, 1);
    EXPECT_TRUE(log.Contains("refused"));
  }
  EXPECT_EQ(viewer.HandleDrawPdu(kAnnoPduDocRequestDrawAck, nullptr, handled), 1u);
  EXPECT_EQ(viewer.HandleObjPdu(kAnnoPduAddObjAck, nullptr, handled), 1u);
  EXPECT_EQ(handled, 1);
  // Refused acknowledgements must not reach the views, which would otherwise work with the bad
  // scale.
  EXPECT_TRUE(local.events.empty());
}

// ---- A stroke from an attendee to the presenter and back -------------------------------------

// Turns what a remote view was told into the record the other side's reader would fill.
tagAnnoPduData PduOf(const tagAnnoDocEvent& record) {
  // Copies only the plain fields. The object and the page entries stay empty, and a caller that
  // needs them fills them in, as the round trip below does.
  tagAnnoPduData data;
  data.time_stamp = record.ack_time;
  data.value = record.ack_value;
  data.user_id = record.user_id;
  data.doc_id = record.doc_id;
  data.page_id = record.page_id;
  data.object_ids = record.object_ids;
  return data;
}

TEST(AnnoDocRoundTrip, TheAttendeesStrokeIsSyncedAddedAcknowledgedAndNoLongerPending) {
  CKeepingView attendee_local(CAnnoDocObserver::kViewTypeLocal);
  CKeepingView attendee_remote(CAnnoDocObserver::kViewTypeRemote);
  CKeepingView presenter_remote(CAnnoDocObserver::kViewTypeRemote);
  CAnnoDoc attendee(kLocalUser, 0, 1, 0);
  CAnnoScreenShareViewerDoc pending(kLocalUser, 0, 1, 0);
  CAnnoDoc presenter(kOtherUser, 0, 1, 0);
  // Both of the attendee's documents report to the same two views, as one client would have it.
  // The casts give the list a single type.
  for (CAnnoDoc* doc : {static_cast<CAnnoDoc*>(&attendee), static_cast<CAnnoDoc*>(&pending)}) {
    doc->AddObserver(&attendee_local);
    doc->AddObserver(&attendee_remote);
    ASSERT_EQ(doc->Init(), 0u);
  }
  presenter.AddObserver(&presenter_remote);
  ASSERT_EQ(presenter.Init(), 0u);
  uint8_t handled = 0;

  // The attendee asks; the presenter answers with its page list, written and read as on the wire.
  ASSERT_EQ(attendee.RequestDraw(), 0u);
  tagAnnoPduData request = PduOf(attendee_remote.records.back());
  ASSERT_EQ(presenter.HandleDrawPdu(kAnnoPduDocRequestDraw, &request, handled), 0u);
  // A reference into the view's vector, so it holds only until the presenter reports something
  // else. It is last used before the stroke is sent to the presenter.
  const tagAnnoDocEvent& sync = presenter_remote.records.back();
  ASSERT_EQ(presenter_remote.Kinds().back(), Kind::kSyncPage);
  CAnnoBuf written;
  // The event carries a pointer to the presenter's live page list, so it is serialized at once,
  // before that list can change.
  ASSERT_EQ(static_cast<CAnnoPages*>(sync.page)->Serialize(written), 0u);
  CAnnoBuf read = CAnnoBuf::FromBytes(written.Data(), written.Length());
  tagAnnoPduData page_list = PduOf(sync);
  ASSERT_EQ(ReadAnnoPageEntries(read, page_list.page_entries), 0u);
  ASSERT_EQ(attendee.HandlePdu(kAnnoPduSyncPage, &page_list, handled), 0u);
  // Both sides now share the presenter's page id. From here on the stroke can name a page that the
  // presenter knows.
  ASSERT_EQ(attendee.CurrentPageId(), presenter.CurrentPageId());

  // The stroke goes to both of the attendee's documents, as the local view sends it.
  auto stroke = MakeObj(kLocalUser, 0xA1);
  for (CAnnoDoc* doc : {static_cast<CAnnoDoc*>(&attendee), static_cast<CAnnoDoc*>(&pending)}) {
    doc->DoCommand(static_cast<uint32_t>(AnnoDocCommand::kAddAnnoObj),
                   reinterpret_cast<uintptr_t>(stroke.Get()), handled);
  }
  // The pending document reports nothing when it gets the stroke, so this record comes from the
  // main document and the stroke goes out once.
  ASSERT_EQ(attendee_remote.Kinds().back(), Kind::kAddObj);
  tagAnnoPduData add = PduOf(attendee_remote.records.back());
  add.time_stamp = 4242;
  add.object = MakeObj(kLocalUser, stroke->GetObjId());  // the presenter reads its own copy
  ASSERT_EQ(presenter.HandleObjPdu(kAnnoPduAddObj, &add, handled), 0u);
  EXPECT_EQ(presenter.CurrentPage()->Objects()->LiveCount(), 1u);

  // The presenter already has the stroke, but its answer has not been delivered, so the pending
  // copy is still drawn.
  pending.Draw(nullptr);
  EXPECT_EQ(stroke->draw_calls, 1);
  ASSERT_EQ(presenter_remote.Kinds().back(), Kind::kAddObjAck);
  tagAnnoPduData ack = PduOf(presenter_remote.records.back());
  EXPECT_EQ(ack.time_stamp, 4242u);
  // The answer names the stroke by the id under which the presenter filed it. That has to match
  // the attendee's pending one, or this call would return 1.
  ASSERT_EQ(pending.HandleObjPdu(kAnnoPduAddObjAck, &ack, handled), 0u);
  pending.Draw(nullptr);
  // The count stays at 1: the pending copy is gone, while the main document still has the stroke.
  EXPECT_EQ(stroke->draw_calls, 1);
}

}  // namespace
