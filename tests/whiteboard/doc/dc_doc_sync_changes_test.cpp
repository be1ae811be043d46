// The document applying data-model events: what each kind of event changes in the document's
// bookkeeping, which pictures it asks for, and which events the view hears, for local changes
// (forwarded from the data model as they happen) and a peer's (built here, marked remote).
#include <gtest/gtest.h>

#include <functional>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

#include "port/test/port_test.h"
#include "port/tkb/logger.h"
#include "tests/whiteboard/doc/dc_doc_test_support.h"
#include "wbsdk/src/data/wb_obj_group.h"
#include "wbsdk/src/data/wb_obj_kinds.h"
#include "wbsdk/src/proto/wbsdk.pb.h"

namespace dc_doc_test {
namespace {

using wbsdk::data::CWBData_Event;
using wbsdk::data::CWBObj;
using wbsdk::data::IWBObj;
using wbsdk::data::WBDataEventType;
using Codes = std::vector<uint32_t>;

// These numbers are the data model's own type values, passed straight to AddObj. The tests reach
// the matching interface through QueryGroup and QueryImage, so a wrong number here would break the
// set-up.
constexpr uint32_t kShape = 1;
constexpr uint32_t kGroup = 5;
constexpr uint32_t kImage = 8;

// Events reach the document in two ways. A change made on the data model is forwarded at once
// while forwarder_.forwarding is true; a peer's change is built by hand and passed to
// ApplySyncChanges. Both end up in view_.events, which is why set-up goes through Quietly.
class DCDocSyncTest : public DCDocTest {
 protected:
  // An event as the sync client hands over a peer's change of an element of the active page.
  std::shared_ptr<CWBData_Event> PeerEvent(WBDataEventType type, uint64_t element_id,
                                           std::set<uint32_t> keys = {}) {
    // The event carries only ids and keys, never the new values. The document reads those from the
    // data model, so a test has to make the change there first.
    auto event = std::make_shared<CWBData_Event>(type, element_id, nullptr, 0);
    event->doc_id_ = "doc-1";
    // The active page is named even when the element lies elsewhere; a test that cares overwrites
    // the field.
    event->page_id_ = PageId(first_page_);
    event->remote_ = true;
    event->attr_keys_ = std::move(keys);
    return event;
  }
  std::shared_ptr<CWBData_Event> LocalEvent(WBDataEventType type, uint64_t element_id,
                                            std::set<uint32_t> keys = {}) {
    // Only remote_ differs from a peer's event, so a different result for the two comes from the
    // origin alone.
    auto event = PeerEvent(type, element_id, std::move(keys));
    event->remote_ = false;
    return event;
  }
  // Set-up the document is not to hear of.
  template <typename Step>
  void Quietly(Step&& step) {
    // Clearing the record afterwards also drops events from before the call, so check those first.
    // Forwarding is switched on at the end whatever it was before; a nested call would therefore
    // let the rest of the outer step be heard.
    forwarder_.forwarding = false;
    step();
    forwarder_.forwarding = true;
    view_.events.clear();
  }
  std::shared_ptr<IWBObj> QuietObj(uint32_t type, bool renderable = true) {
    std::shared_ptr<IWBObj> obj;
    Quietly([&] {
      obj = AddObj(type, {0, 0, 40, 40});
      // An object loaded with attributes the drawables do not know is shown from a picture.
      if (!renderable) dynamic_cast<CWBObj&>(*obj).SetLocalFlagA(false);
    });
    return obj;
  }
  static uint32_t TransformState(const std::shared_ptr<IWBObj>& obj) {
    // The start value 0 is the idle state, so a getter that writes nothing reads as idle.
    uint32_t state = 0;
    obj->GetTransformState(state);
    return state;
  }
  static bool RecaptureMark(const std::shared_ptr<IWBObj>& obj) {
    bool mark = false;
    obj->GetLocalFlagB(mark);
    return mark;
  }
  // The queue holds one request, for that object of the active page.
  void ExpectOneRequest(uint32_t kind, uint32_t request_type, uint64_t obj_id) {
    // The assertion guards the dereference below, since an empty queue gives a null request. A
    // failure leaves this helper only, not the test that called it.
    ASSERT_EQ(doc_.QueuedRenderRequestCount(), 1u);
    const DCRenderRequest& request = *doc_.OldestRenderRequest();
    EXPECT_EQ(request.kind, kind);
    EXPECT_EQ(request.request_type, request_type);
    EXPECT_EQ(request.object_id, obj_id);
    EXPECT_EQ(request.doc_id, "doc-1");
    // The request carries the page id as decimal text, while the object id stays a number.
    EXPECT_EQ(request.page_id, std::to_string(PageId(first_page_)));
  }
  static uint64_t EventObjId(const RecordingDocObserver::Event& event) {
    // An event without an object gives 0, so callers can compare ids without a null check of their
    // own.
    return event.data.object != nullptr ? event.data.object->GetObjID() : 0;
  }
};

// ---- Objects added ----

using DCDocObjAddedTest = DCDocSyncTest;

TEST_F(DCDocObjAddedTest, ALocalAddIsReportedAndAsksForNoPicture) {
  auto obj = AddObj(kShape, {0, 0, 40, 40});
  // The whole list of codes is asserted before the first event is read: this rules out extra
  // events and keeps events[0] within bounds.
  ASSERT_EQ(view_.Codes(), Codes{kDCDocEventObjAdded});
  EXPECT_EQ(view_.events[0].data.flag, 0u);
  EXPECT_EQ(EventObjId(view_.events[0]), ObjId(obj));
  EXPECT_EQ(doc_.QueuedRenderRequestCount(), 0u);
}

TEST_F(DCDocObjAddedTest, APasteReportsWhatItAddedOnceNotEachAdd) {
  auto obj = QuietObj(kShape);
  ASSERT_EQ(doc_.CopyToClipboard(CreateDCObjFromElement(obj)), 0u);
  // The id is read before the paste. The object reported later must carry it, which shows that the
  // clipboard's clone is what was added, not the object that was copied.
  const uint64_t clone_id = doc_.Clipboard()->GetObjID();
  view_.events.clear();
  ASSERT_EQ(doc_.Paste(false), 0u);
  // Only the added events are counted, because a paste may raise other kinds as well. One is
  // allowed: the paste's own report, with the single add behind it kept silent.
  ASSERT_EQ(view_.Count(kDCDocEventObjAdded), 1u);
  for (const auto& event : view_.events) {
    if (event.code == kDCDocEventObjAdded) {
      EXPECT_EQ(EventObjId(event), clone_id);
    }
  }
  // Once the paste is over, local adds are reported again.
  view_.events.clear();
  AddObj(kShape, {50, 50, 60, 60});
  EXPECT_EQ(view_.Codes(), Codes{kDCDocEventObjAdded});
}

TEST_F(DCDocObjAddedTest, APeersObjectIsReportedAsRemote) {
  // The object is put into the data model unheard, as it would be when a peer's event is applied.
  // The event then only has to name its id.
  auto obj = QuietObj(kShape);
  doc_.ApplySyncChanges(PeerEvent(WBDataEventType::kAddObj, ObjId(obj)));
  ASSERT_EQ(view_.Codes(), Codes{kDCDocEventObjAdded});
  EXPECT_EQ(view_.events[0].data.flag, 1u);
  EXPECT_EQ(EventObjId(view_.events[0]), ObjId(obj));
  // A peer's object that the drawables can draw stays idle and queues nothing; being remote is not
  // in itself a reason to ask for a picture.
  EXPECT_EQ(TransformState(obj), 0u);
  EXPECT_EQ(doc_.QueuedRenderRequestCount(), 0u);
}

TEST_F(DCDocObjAddedTest, APeersObjectTheDrawablesCannotDrawAsksForItsPicture) {
  auto obj = QuietObj(kShape, /*renderable=*/false);
  doc_.ApplySyncChanges(PeerEvent(WBDataEventType::kAddObj, ObjId(obj)));
  EXPECT_EQ(view_.Codes(), Codes{kDCDocEventObjAdded});
  // State 2 means the picture is on its way: the request is queued and the state moved in the same
  // call, so a second event would not find the object idle.
  EXPECT_EQ(TransformState(obj), 2u);
  ExpectOneRequest(kDCRenderKindTransform, kDCRenderTypeObject, ObjId(obj));
  // The picture is made from the data event that would add the object.
  wbsdk::proto::WBMessage message;
  // Each level is asserted before the next is read, since elements(0) is only valid on a list that
  // is not empty.
  ASSERT_TRUE(message.ParseFromString(doc_.OldestRenderRequest()->payload));
  ASSERT_TRUE(message.has_data_event());
  EXPECT_EQ(message.data_event().data_event_type(), 2u);
  EXPECT_EQ(message.data_event().doc_id(), "doc-1");
  ASSERT_EQ(message.data_event().elements_size(), 1);
  EXPECT_EQ(message.data_event().elements(0).id(), ObjId(obj));
}

TEST_F(DCDocObjAddedTest, APeersImageAsksForItsImage) {
  std::shared_ptr<IWBObj> image;
  Quietly([&] {
    image = AddObj(kImage, {0, 0, 40, 40});
    // This text must come back unchanged as the payload of the image request, so it is what the
    // request identifies the image by.
    image->QueryImage()->SetAttr49("resource-49");
  });
  doc_.ApplySyncChanges(PeerEvent(WBDataEventType::kAddObj, ObjId(image)));
  EXPECT_EQ(view_.Codes(), Codes{kDCDocEventObjAdded});
  EXPECT_EQ(GetObjImageLocalState(image), 2u);
  // An image is tracked by its own local state. The transform state stays idle, so the two kinds
  // of request do not get in each other's way.
  EXPECT_EQ(TransformState(image), 0u);
  ExpectOneRequest(kDCRenderKindImage, kDCRenderTypeImage, ObjId(image));
  EXPECT_EQ(doc_.OldestRenderRequest()->payload, "resource-49");
}

// A peer's object inside a group shown as one picture: the group's picture is asked again,
// unless one is on its way (then the group is marked to ask once it arrives) or already asked.
TEST_F(DCDocObjAddedTest, APeersObjectInAPictureGroupRefreshesTheGroupsPicture) {
  // The first two fields set the group up; the other three are what one added member must lead to.
  struct Case {
    uint32_t group_state;
    bool group_marked;
    uint32_t state_after;
    bool marked_after;
    size_t requests;
  };
  // Taking the second row: the group is in state 2, so no request is queued, the state stays 2 and
  // the mark is set. The last row differs from the first only in the mark, which wins over the
  // idle state: nothing is asked and the state stays 0.
  const Case cases[] = {
      {0, false, 2, false, 1},  // idle: asked and on its way
      {2, false, 2, true, 0},   // on its way: marked
      {1, false, 1, false, 0},  // asked already
      {3, false, 2, false, 1},  // present: asked again
      {4, false, 2, false, 1},  // failed: asked again
      {0, true, 0, true, 0},    // marked already
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "state " << c.group_state << " marked " << c.group_marked);
    std::shared_ptr<IWBObj> group;
    std::shared_ptr<IWBObj> member;
    Quietly([&] {
      member = AddObj(kShape, {0, 0, 40, 40});
      group = AddObj(kGroup, {0, 0, 40, 40});
      // Grouping comes before the flag, the state and the mark are set, so the values under test
      // are the last ones written to the group.
      ASSERT_EQ(group->QueryGroup()->Group({member}), 0u);
      dynamic_cast<CWBObj&>(*group).SetLocalFlagA(false);
      group->SetTransformState(c.group_state);
      if (c.group_marked) group->SetLocalFlagB();
    });
    const size_t queued_before = doc_.QueuedRenderRequestCount();

    doc_.ApplySyncChanges(PeerEvent(WBDataEventType::kAddObj, ObjId(member)));
    ASSERT_EQ(view_.Codes(), Codes{kDCDocEventObjAdded});
    EXPECT_EQ(EventObjId(view_.events[0]), ObjId(member));
    EXPECT_EQ(TransformState(group), c.state_after);
    EXPECT_EQ(RecaptureMark(group), c.marked_after);
    // The member itself never asks: its group's picture already shows it.
    EXPECT_EQ(TransformState(member), 0u);
    // Counting the growth of the queue, not its length, ties the result to this one event.
    ASSERT_EQ(doc_.QueuedRenderRequestCount() - queued_before, c.requests);
    if (c.requests == 1) {
      // The oldest request is this group's only because each pass empties the queue before the
      // next begins.
      EXPECT_EQ(doc_.OldestRenderRequest()->object_id, ObjId(group));
    }
    while (doc_.QueuedRenderRequestCount() > 0) doc_.PopRenderRequest();
  }
}

TEST_F(DCDocObjAddedTest, AnObjectNotOnTheActivePageIsNotReported) {
  auto other_page = AddPage();
  std::shared_ptr<IWBObj> elsewhere;
  Quietly([&] { elsewhere = AddObj(kShape, {0, 0, 10, 10}, other_page); });
  // The event names the active page although the object lies on another. Nothing is told, so where
  // the object is found decides, not the page id in the event.
  doc_.ApplySyncChanges(PeerEvent(WBDataEventType::kAddObj, ObjId(elsewhere)));
  // This id belongs to no element at all, and the event has to pass without a report.
  doc_.ApplySyncChanges(PeerEvent(WBDataEventType::kAddObj, 424242));
  EXPECT_TRUE(view_.events.empty());
}

// ---- Pages added and deleted ----

using DCDocPageEventsTest = DCDocSyncTest;

TEST_F(DCDocPageEventsTest, AnArrivingPageIsLoadedAndGetsAFreshWrapperInTheDefaultColours) {
  std::shared_ptr<wbsdk::data::CWBPage> page;
  Quietly([&] { page = AddPage(); });
  const uint64_t id = PageId(page);
  // Asking for the page makes its wrapper. Holding on to it keeps its address in use, so the later
  // check for a different pointer cannot fail by the new wrapper landing on the same address.
  std::shared_ptr<CDCPage> older = doc_.GetPageByID(id);
  ASSERT_NE(older, nullptr);
  // The defaults change after the older wrapper was made. Finding the new colours below shows that
  // the wrapper was built again and not merely kept.
  doc_.SetDefaultPageBackground(0x00112233, 0.5f);

  doc_.ApplySyncChanges(PeerEvent(WBDataEventType::kAddPage, id));
  ASSERT_EQ(view_.Codes(), Codes{kDCDocEventPageAdded});
  EXPECT_EQ(view_.events[0].data.id, id);
  EXPECT_EQ(doc_.LoadedPages().count(id), 1u);
  std::shared_ptr<CDCPage> wrapper = doc_.GetPageByID(id);
  ASSERT_NE(wrapper, nullptr);
  EXPECT_NE(wrapper, older);
  // Page() returns the interface type, so the concrete pointer is converted first to compare like
  // with like.
  EXPECT_EQ(wrapper->Page(), std::shared_ptr<wbsdk::data::IWBPage>(page));
  EXPECT_EQ(wrapper->BackgroundColor(), 0x00112233u);
  EXPECT_EQ(wrapper->BackgroundAlpha(), 0.5f);
  EXPECT_EQ(wrapper->ImageRequestCount(), 0u);
}

TEST_F(DCDocPageEventsTest, ALocallyMadePageIsAnnouncedToo) {
  auto page = AddPage();
  // AddPage runs with forwarding on, so the document hears of the page without a hand-built event.
  // Only the one code is counted, as making a page may raise others.
  EXPECT_EQ(view_.Count(kDCDocEventPageAdded), 1u);
  EXPECT_EQ(doc_.LoadedPages().count(PageId(page)), 1u);
}

TEST_F(DCDocPageEventsTest, APageTheDocumentCannotFindIsStillCountedLoaded) {
  doc_.ApplySyncChanges(PeerEvent(WBDataEventType::kAddPage, 777));
  ASSERT_EQ(view_.Codes(), Codes{kDCDocEventPageAdded});
  EXPECT_EQ(view_.events[0].data.id, 777u);
  // The loaded set can hold an id for which GetPageByID gives null. Code that walks the set has to
  // allow for that.
  EXPECT_EQ(doc_.LoadedPages(), (std::unordered_set<uint64_t>{PageId(first_page_), 777}));
  EXPECT_EQ(doc_.GetPageByID(777), nullptr);
}

// A peer deleting the page being edited ends the tool's editing before the deletion is told; the
// page's wrapper goes either way.
TEST_F(DCDocPageEventsTest, DeletingTheActivePageDropsItsWrapper) {
  struct Case {
    bool remote;
    Codes codes;
  };
  // The tool's editing is ended only for a peer's deletion, and that event comes first, so the
  // tool can let go before the view hears that the page is gone. A local deletion goes straight to
  // the report.
  const Case cases[] = {
      {true, {kDCDocEventEndEditing, kDCDocEventDeleted}},
      {false, {kDCDocEventDeleted}},
  };
  const uint64_t id = PageId(first_page_);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.remote);
    view_.events.clear();
    // The old wrapper is held through the pass, so its address cannot be used again and the
    // pointer check at the end stays meaningful. The event does not remove the page from the data
    // model, which is why the second pass can get a wrapper for the same id.
    std::shared_ptr<CDCPage> before = doc_.GetActivePage();
    ASSERT_NE(before, nullptr);
    auto event = PeerEvent(WBDataEventType::kDeleteElement, id);
    event->remote_ = c.remote;
    doc_.ApplySyncChanges(event);
    ASSERT_EQ(view_.Codes(), c.codes);
    const auto& deleted = view_.events.back();
    EXPECT_EQ(deleted.data.flag, c.remote ? 1u : 0u);
    EXPECT_EQ(deleted.deleted_id, id);
    EXPECT_NE(doc_.GetActivePage(), before);
  }
}

TEST_F(DCDocPageEventsTest, APeerDeletingAnotherPageOrAnObjectOnlyTellsTheDeletion) {
  std::shared_ptr<wbsdk::data::CWBPage> other;
  Quietly([&] { other = AddPage(); });
  auto obj = QuietObj(kShape);
  // One id is a page that is not active, the other an object on the active page. Neither may end
  // the tool's editing; that is kept for the active page itself.
  for (uint64_t id : {PageId(other), ObjId(obj)}) {
    view_.events.clear();
    doc_.ApplySyncChanges(PeerEvent(WBDataEventType::kDeleteElement, id));
    ASSERT_EQ(view_.Codes(), Codes{kDCDocEventDeleted});
    EXPECT_EQ(view_.events[0].data.flag, 1u);
    EXPECT_EQ(view_.events[0].deleted_id, id);
  }
}

// ---- The document's children: its page order ----

using DCDocPageOrderTest = DCDocSyncTest;

TEST_F(DCDocPageOrderTest, ThePeersFirstOrderIsKeptAndEveryOrderIsTold) {
  const uint64_t doc_id = data_doc_->GetID();
  const uint64_t first = PageId(first_page_);
  // Key 7 is the list of children. On the document element this is the page order, while on a page
  // or an object it only leads to a redraw.
  doc_.ApplySyncChanges(PeerEvent(WBDataEventType::kUpdateAttribute, doc_id, {7}));
  ASSERT_EQ(view_.Codes(), Codes{kDCDocEventPageOrder});
  EXPECT_EQ(view_.events[0].data.flag, 1u);
  EXPECT_EQ(view_.events[0].data.ids, std::vector<uint64_t>{first});
  EXPECT_EQ(doc_.PageOrder(), std::vector<uint64_t>{first});

  std::shared_ptr<wbsdk::data::CWBPage> second;
  Quietly([&] { second = AddPage(); });
  doc_.ApplySyncChanges(PeerEvent(WBDataEventType::kUpdateAttribute, doc_id, {7}));
  ASSERT_EQ(view_.Codes(), Codes{kDCDocEventPageOrder});
  EXPECT_EQ(view_.events[0].data.ids, (std::vector<uint64_t>{first, PageId(second)}));
  // The view was just told {first, second}, but PageOrder() still holds {first}. The kept list is
  // the first one a peer sent, so it must not be read as the current order.
  EXPECT_EQ(doc_.PageOrder(), std::vector<uint64_t>{first});
}

TEST_F(DCDocPageOrderTest, ALocalOrderIsToldButNotKept) {
  // Apart from the origin this is the event of the previous test. The flag is 0 and nothing is
  // kept, so a local order does not use up the place of the peer's first one.
  doc_.ApplySyncChanges(LocalEvent(WBDataEventType::kUpdateAttribute, data_doc_->GetID(), {7}));
  ASSERT_EQ(view_.Codes(), Codes{kDCDocEventPageOrder});
  EXPECT_EQ(view_.events[0].data.flag, 0u);
  EXPECT_EQ(view_.events[0].data.ids, std::vector<uint64_t>{PageId(first_page_)});
  EXPECT_TRUE(doc_.PageOrder().empty());
}

TEST_F(DCDocPageOrderTest, AnEmptyOrderFromAPeerLeavesTheOrderToFill) {
  // The list is emptied in the data model, as the event itself carries no order.
  Quietly([&] { data_doc_->SetChildren({}); });
  doc_.ApplySyncChanges(PeerEvent(WBDataEventType::kUpdateAttribute, data_doc_->GetID(), {7}));
  // An empty order is still reported, with no ids, so a view must not assume at least one page.
  ASSERT_EQ(view_.Codes(), Codes{kDCDocEventPageOrder});
  EXPECT_TRUE(view_.events[0].data.ids.empty());
  EXPECT_TRUE(doc_.PageOrder().empty());
}

TEST_F(DCDocPageOrderTest, ChildrenOfAPageOrAnObjectRedrawThePage) {
  auto obj = QuietObj(kShape);
  for (uint64_t id : {PageId(first_page_), ObjId(obj)}) {
    view_.events.clear();
    doc_.ApplySyncChanges(LocalEvent(WBDataEventType::kUpdateAttribute, id, {7}));
    EXPECT_EQ(view_.Codes(), Codes{kDCDocEventRedrawPage});
  }
  view_.events.clear();
  // The event names the active page, but the element cannot be found. The page id alone is not
  // enough to cause a redraw.
  doc_.ApplySyncChanges(PeerEvent(WBDataEventType::kUpdateAttribute, 424242, {7}));
  EXPECT_TRUE(view_.events.empty());  // no such element
}

// ---- Document attributes ----

using DCDocAttributesTest = DCDocSyncTest;

TEST_F(DCDocAttributesTest, Attribute59IsToldOnlyWhenItChanges) {
  // The same value is written twice and gives one event: the second write matches the kept value
  // \"v1\". Writing \"v2\" then raises the count to two.
  data_doc_->SetAttr59("v1");
  data_doc_->SetAttr59("v1");
  EXPECT_EQ(view_.Codes(), Codes{kDCDocEventAttribute59});
  EXPECT_EQ(doc_.Attribute59Value(), "v1");
  data_doc_->SetAttr59("v2");
  EXPECT_EQ(view_.Count(kDCDocEventAttribute59), 2u);
  EXPECT_EQ(doc_.Attribute59Value(), "v2");
}

TEST_F(DCDocAttributesTest, EachPackageTableReplacesTheLast) {
  data_doc_->SetAttr52({{1, "a"}, {2, "b"}});
  data_doc_->SetAttr52({{3, "c"}});
  // The extra parentheses stop the macro from taking the comma inside the braces as the end of an
  // argument.
  EXPECT_EQ(view_.Codes(), (Codes{kDCDocEventPackageTable, kDCDocEventPackageTable}));
  // Keys 1 and 2 are gone after the second write, so the tables are not merged and an entry left
  // out is an entry removed.
  EXPECT_EQ(doc_.PackageTable(), (std::map<uint64_t, std::string>{{3, "c"}}));
}

TEST_F(DCDocAttributesTest, Attribute74IsToldWithItsValue) {
  data_doc_->SetAttr74(74000);
  ASSERT_EQ(view_.Codes(), Codes{kDCDocEventAttribute74});
  EXPECT_EQ(view_.events[0].number, 74000u);
}

// Attribute 10 comes from a peer as UTF-8: each ill-formed sequence reaches the view as one
// U+FFFD, and the rest of the text is kept.
TEST_F(DCDocAttributesTest, Attribute10ReachesTheViewAsWideTextWithBadBytesReplaced) {
  struct Case {
    std::string utf8;
    std::wstring wide;
  };
  // C3 A9 is one well-formed sequence and gives U+00E9; a lone C3 at the end is cut short and
  // gives one U+FFFD. The literal with FF is split in two because a hex escape takes every hex
  // digit that follows, and the b would become part of it.
  const Case cases[] = {
      {"\xC3\xA9", L"\u00E9"},
      {"Plan \xE2\x82\xAC", L"Plan \u20AC"},
      {"a\xFF" "b", L"a\uFFFDb"},
      {"end\xC3", L"end\uFFFD"},
      {"\xC0\xAF", L"\uFFFD\uFFFD"},  // an overlong form: two bad bytes
      {"", L""},
  };
  auto sink = std::make_shared<tkb::memory_log_sink>();
  // The current sink is read before it is replaced, so it can be put back at the end and later
  // tests do not log into this one.
  auto previous = tkb::current_log_sink();
  // Debug is the lowest threshold needed here: it lets the message through whatever level it is
  // logged at.
  tkb::set_log_sink(sink, tkb::log_level::debug);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.utf8);
    view_.events.clear();
    sink->clear();
    data_doc_->SetAttr10(c.utf8);
    ASSERT_EQ(view_.Codes(), Codes{kDCDocEventDocTitle});
    EXPECT_EQ(view_.events[0].text, c.wide);
    // Two truth values are compared, so the check works both ways: a replaced byte must be logged,
    // and well-formed or empty text must not be.
    EXPECT_EQ(sink->contains("ill-formed"), c.wide.find(L'\uFFFD') != std::wstring::npos);
  }
  tkb::set_log_sink(previous, tkb::log_level::warning);
}

// A document attribute that is missing, or that a peer sent with a value of another type, tells
// the view nothing.
TEST_F(DCDocAttributesTest, AnAttributeThatCannotBeReadIsNotTold) {
  // The same events are applied twice: first while the attributes are missing, then after they
  // were given values of the wrong type. Each event has one key, so a key that does tell something
  // is named by the trace.
  auto apply_each = [&] {
    for (uint32_t key : {10u, 59u, 74u}) {
      SCOPED_TRACE(key);
      doc_.ApplySyncChanges(
          PeerEvent(WBDataEventType::kUpdateAttribute, data_doc_->GetID(), {key}));
      EXPECT_TRUE(view_.events.empty());
    }
  };
  apply_each();
  Quietly([&] {
    // Attributes 10 and 59 are read as text and get numbers; 74 is read as a number and gets text.
    data_doc_->UpdateUint32Attr(10, 5, false);
    data_doc_->UpdateUint32Attr(59, 5, false);
    data_doc_->UpdateStringAttr(74, "five", false);
  });
  apply_each();
  EXPECT_EQ(doc_.Attribute59Value(), "");
}

TEST_F(DCDocAttributesTest, KeysOfTheElementItselfAreNotTold) {
  // The list leaves out 7, 8 and 21, which redraw, and 10, 52, 59 and 74, which the document
  // reports. All the keys go in one event, so a single one that told something would fail the
  // test.
  const std::set<uint32_t> keys{0, 1, 2, 3, 4, 5, 6, 9, 12, 16, 19, 51, 53};
  auto obj = QuietObj(kShape);
  doc_.ApplySyncChanges(PeerEvent(WBDataEventType::kUpdateAttribute, ObjId(obj), keys));
  doc_.ApplySyncChanges(PeerEvent(WBDataEventType::kUpdateAttribute, data_doc_->GetID(), keys));
  EXPECT_TRUE(view_.events.empty());
}

// ---- Object attributes ----

using DCDocObjAttributesTest = DCDocSyncTest;

// Children and another key of an object of the active page: the page is redrawn for the children
// and again, with the object, after the walk; a peer's change of the selected object also ends
// the tool's editing.
TEST_F(DCDocObjAttributesTest, ChildrenAndAnotherKeyRedrawTwice) {
  struct Case {
    bool remote;
    bool selected;
    Codes codes;
  };
  // With keys {7, 8}, the 7 gives a redraw that carries no object, and the 8 gives one that names
  // it. Editing ends only in the last row: a remote change of an object that is not selected
  // leaves the tool alone, and so does a local change of the selected one.
  const Case cases[] = {
      {false, false, {kDCDocEventRedrawPage, kDCDocEventRedrawPage}},
      {false, true, {kDCDocEventRedrawPage, kDCDocEventRedrawPage}},
      {true, false, {kDCDocEventRedrawPage, kDCDocEventRedrawPage}},
      {true, true, {kDCDocEventRedrawPage, kDCDocEventRedrawPage, kDCDocEventEndEditing}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "remote " << c.remote << " selected " << c.selected);
    // Each row gets a new object, so a selection made in one row does not carry over to the next.
    auto obj = QuietObj(kShape);
    if (c.selected) obj->SetSelectState(3, false);
    auto event = PeerEvent(WBDataEventType::kUpdateAttribute, ObjId(obj), {7, 8});
    event->remote_ = c.remote;
    doc_.ApplySyncChanges(event);
    ASSERT_EQ(view_.Codes(), c.codes);
    EXPECT_EQ(view_.events[0].data.object, nullptr);
    EXPECT_EQ(EventObjId(view_.events[1]), ObjId(obj));
  }
}

TEST_F(DCDocObjAttributesTest, ALocalChangeRedrawsThePageWithTheObject) {
  auto obj = QuietObj(kShape);
  // The setter goes through the forwarder, so this checks the whole local path and not a
  // hand-built event. One changed key gives one redraw.
  obj->SetFillColor(0x11223344);
  ASSERT_EQ(view_.Codes(), Codes{kDCDocEventRedrawPage});
  EXPECT_EQ(EventObjId(view_.events[0]), ObjId(obj));
}

// A peer's change of an object whose picture transform is held ends it (6) before the redraw; a
// local change leaves it.
TEST_F(DCDocObjAttributesTest, APeersChangeEndsAHeldTransform) {
  for (bool remote : {true, false}) {
    SCOPED_TRACE(remote);
    auto obj = QuietObj(kShape);
    // State 3 is what makes the transform count as held; the assertion below makes sure the test
    // starts from there.
    obj->SetTransformState(3);
    ASSERT_TRUE(obj->IsTransformCaptured());
    auto event = PeerEvent(WBDataEventType::kUpdateAttribute, ObjId(obj), {21});
    event->remote_ = remote;
    doc_.ApplySyncChanges(event);
    // For the peer's event the view first hears that the object changed, then the redraw, so it
    // draws with the transform already let go. For the local one only the redraw comes and the
    // transform stays held.
    const Codes expected = remote ? Codes{kDCDocEventObjectChanged, kDCDocEventRedrawPage}
                                  : Codes{kDCDocEventRedrawPage};
    EXPECT_EQ(view_.Codes(), expected);
    EXPECT_EQ(obj->IsTransformCaptured(), !remote);
    view_.events.clear();
  }
}

// The view, told that a held transform ended, shows another page: the change is no longer on
// the active page and is not redrawn there.
// A view that acts when told one event (as a real view may), while the document is still
// walking the change; it records everything as the fixture's view does.
class ActingView final : public CDCDocObserver {
 public:
  // The record is held by reference, and an action usually captures by reference too, so both must
  // outlive this view.
  ActingView(RecordingDocObserver& record, uint32_t on_code, std::function<void()> action)
      : record_(record), on_code_(on_code), action_(std::move(action)) {}
  tagAnnoWindow GetViewTransform() override { return {}; }
  uint32_t OnDocEvent(uint32_t code, const DCDocEventData& data) override {
    // The action runs before the event is recorded. An action that calls Quietly clears the
    // record; recorded first, the event would be lost.
    if (code == on_code_) action_();
    // Codes other than the chosen one are only recorded, and the answer is always that of the
    // fixture's view.
    return record_.OnDocEvent(code, data);
  }
  tagAnnoRectF GetVisiblePageRect() override { return {0, 0, 0, 0}; }
  bool IsLocalUserFlag3Set() override { return false; }

 private:
  RecordingDocObserver& record_;
  uint32_t on_code_;
  std::function<void()> action_;
};

TEST_F(DCDocObjAttributesTest, APageSwitchByTheViewDuringTheWalkIsSeen) {
  class SwitchingView final : public CDCDocObserver {
   public:
    SwitchingView(RecordingDocObserver& record, std::function<void()> on_changed)
        : record_(record), on_changed_(std::move(on_changed)) {}
    tagAnnoWindow GetViewTransform() override { return {}; }
    uint32_t OnDocEvent(uint32_t code, const DCDocEventData& data) override {
      if (code == kDCDocEventObjectChanged) on_changed_();
      return record_.OnDocEvent(code, data);
    }
    tagAnnoRectF GetVisiblePageRect() override { return {0, 0, 0, 0}; }
    bool IsLocalUserFlag3Set() override { return false; }

   private:
    RecordingDocObserver& record_;
    std::function<void()> on_changed_;
  };
  std::shared_ptr<wbsdk::data::CWBPage> second;
  Quietly([&] { second = AddPage(); });
  auto obj = QuietObj(kShape);
  // The held transform is what makes a peer's change raise the object-changed event, and that
  // event is the moment the view acts on.
  obj->SetTransformState(3);
  // The switch is made quietly, so the document hears of it through no event. It has to look at
  // the active page again after telling the view.
  ActingView view(view_, kDCDocEventObjectChanged,
                  [&] { Quietly([&] { data_doc_->SetActivePage(PageId(second)); }); });
  doc_.SetObserver(&view);
  doc_.ApplySyncChanges(PeerEvent(WBDataEventType::kUpdateAttribute, ObjId(obj), {21}));
  // Key 21 would normally be followed by a redraw. It is missing here because, by the end of the
  // walk, the object is no longer on the active page.
  EXPECT_EQ(view_.Codes(), Codes{kDCDocEventObjectChanged});
  // The acting view is a local object. The document is pointed back at the fixture's view before
  // it goes out of scope.
  doc_.SetObserver(&view_);
}

TEST_F(DCDocObjAttributesTest, AViewLeavingTheDocumentDuringTheWalkEndsIt) {
  // The document is let go from inside the report of the page order, so the walk is still running
  // when its data disappears.
  ActingView view(view_, kDCDocEventPageOrder, [&] { doc_.ForgetSDKDocument(); });
  doc_.SetObserver(&view);
  // The children come first (ascending keys); the keys after them need the document.
  doc_.ApplySyncChanges(PeerEvent(WBDataEventType::kUpdateAttribute, data_doc_->GetID(),
                                  {7, 10, 21, 52, 59, 74}));
  // Any report to the view may end the binding. What the walk knew before the call cannot be
  // relied on after it, and the five remaining keys must be dropped.
  EXPECT_EQ(view_.Codes(), Codes{kDCDocEventPageOrder});
  doc_.SetObserver(&view_);
}

TEST_F(DCDocObjAttributesTest, AChangeOnAnotherPageIsNotRedrawn) {
  std::shared_ptr<wbsdk::data::CWBPage> other;
  std::shared_ptr<IWBObj> obj;
  Quietly([&] {
    other = AddPage();
    obj = AddObj(kShape, {0, 0, 10, 10}, other);
  });
  auto event = PeerEvent(WBDataEventType::kUpdateAttribute, ObjId(obj), {21});
  // The event is given the object's real page, so page and object agree and neither is the active
  // one.
  event->page_id_ = PageId(other);
  doc_.ApplySyncChanges(event);
  // This second change is local and arrives through the forwarder. Both paths have to stay silent.
  obj->SetFillColor(5);
  EXPECT_TRUE(view_.events.empty());
}

// Attributes appended to or removed from an object of the active page.
TEST_F(DCDocObjAttributesTest, AppendedOrRemovedAttributesAreToldWithTheObject) {
  auto obj = QuietObj(kShape);
  // Both types and both origins give the same single event, and only its flag follows the origin.
  // Unlike an update, no redraw is asked for here.
  for (auto type : {WBDataEventType::kAppendAttribute, WBDataEventType::kRemoveAttribute}) {
    for (bool remote : {true, false}) {
      SCOPED_TRACE(testing::Message() << static_cast<uint32_t>(type) << " remote " << remote);
      view_.events.clear();
      auto event = PeerEvent(type, ObjId(obj), {28});
      event->remote_ = remote;
      doc_.ApplySyncChanges(event);
      ASSERT_EQ(view_.Codes(), Codes{kDCDocEventObjAttrsChanged});
      EXPECT_EQ(view_.events[0].data.flag, remote ? 1u : 0u);
      EXPECT_EQ(EventObjId(view_.events[0]), ObjId(obj));
    }
  }
  view_.events.clear();
  // There is no object to hand over for this id, so the view is told nothing instead of getting an
  // event with an empty object.
  doc_.ApplySyncChanges(PeerEvent(WBDataEventType::kAppendAttribute, 424242, {28}));
  EXPECT_TRUE(view_.events.empty());
}

// ---- Local-only changes ----

using DCDocLocalUpdateTest = DCDocSyncTest;

TEST_F(DCDocLocalUpdateTest, AnotherActivePageIsToldThenRedrawn) {
  std::shared_ptr<wbsdk::data::CWBPage> second;
  Quietly([&] { second = AddPage(); });
  data_doc_->SetActivePage(PageId(second));
  // The new active page comes first, so the view already knows which page is meant when the redraw
  // arrives.
  ASSERT_EQ(view_.Codes(), (Codes{kDCDocEventActivePage, kDCDocEventRedrawPage}));
  EXPECT_EQ(view_.events[0].data.id, PageId(second));
}

TEST_F(DCDocLocalUpdateTest, ChildrenOfAnObjectEndItsHeldTransform) {
  auto obj = QuietObj(kShape);
  obj->SetTransformState(3);
  // A local-only update of the children ends the held transform although it is not a peer's
  // change; an ordinary local update leaves it.
  doc_.ApplySyncChanges(LocalEvent(WBDataEventType::kLocalUpdate, ObjId(obj), {7}));
  EXPECT_EQ(view_.Codes(), Codes{kDCDocEventObjectChanged});
  EXPECT_FALSE(obj->IsTransformCaptured());
  view_.events.clear();
  // These keys would redraw the page in an ordinary update. In a local-only one they tell nothing
  // for an object.
  doc_.ApplySyncChanges(LocalEvent(WBDataEventType::kLocalUpdate, ObjId(obj), {8, 21}));
  EXPECT_TRUE(view_.events.empty());
}

// ---- What is ignored ----

using DCDocIgnoredEventsTest = DCDocSyncTest;

TEST_F(DCDocIgnoredEventsTest, DocumentsGroupsUngroupsAndUnknownTypesTellNothing) {
  auto obj = QuietObj(kShape, /*renderable=*/false);
  const std::unordered_set<uint64_t> loaded = doc_.LoadedPages();
  // These values are cast to the event type, some beyond any named one. The object cannot be drawn
  // and the keys include reported ones, so an event sent to the wrong handler would show up as a
  // request or a report.
  for (uint32_t type : {0u, 7u, 8u, 10u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(type);
    doc_.ApplySyncChanges(
        PeerEvent(static_cast<WBDataEventType>(type), ObjId(obj), {7, 8, 10, 52, 59, 74}));
  }
  // A null event has to be accepted and leave everything as it was.
  doc_.ApplySyncChanges(nullptr);
  EXPECT_TRUE(view_.events.empty());
  EXPECT_EQ(doc_.QueuedRenderRequestCount(), 0u);
  // The set is compared with a copy taken before the events, as it is not empty to begin with: the
  // first page is in it.
  EXPECT_EQ(doc_.LoadedPages(), loaded);
  EXPECT_TRUE(doc_.PageOrder().empty());
  EXPECT_TRUE(doc_.PackageTable().empty());
}

TEST_F(DCDocIgnoredEventsTest, AnUnboundDocumentTakesNothingFromEvents) {
  auto obj = QuietObj(kShape, /*renderable=*/false);
  // Both ids are taken while the document is still bound, so the events below name elements that
  // exist. Only the missing binding can be the reason that nothing happens.
  const uint64_t page = PageId(first_page_);
  const uint64_t doc_element = data_doc_->GetID();
  doc_.ForgetSDKDocument();
  doc_.ApplySyncChanges(PeerEvent(WBDataEventType::kAddPage, page));
  doc_.ApplySyncChanges(PeerEvent(WBDataEventType::kAddObj, ObjId(obj)));
  doc_.ApplySyncChanges(PeerEvent(WBDataEventType::kDeleteElement, page));
  doc_.ApplySyncChanges(PeerEvent(WBDataEventType::kUpdateAttribute, doc_element, {7, 10, 52}));
  doc_.ApplySyncChanges(PeerEvent(WBDataEventType::kUpdateAttribute, ObjId(obj), {21}));
  doc_.ApplySyncChanges(PeerEvent(WBDataEventType::kAppendAttribute, ObjId(obj), {28}));
  doc_.ApplySyncChanges(LocalEvent(WBDataEventType::kLocalUpdate, doc_element, {15}));
  EXPECT_TRUE(view_.events.empty());
  // The first page was in this set before, so forgetting the document empties it, and the
  // page-added event must not put an id back.
  EXPECT_TRUE(doc_.LoadedPages().empty());
  EXPECT_TRUE(doc_.PageOrder().empty());
  EXPECT_EQ(doc_.QueuedRenderRequestCount(), 0u);
  // The object is one that would normally ask for a picture. It must stay idle, since a state of 2
  // with no request queued would wait for a picture that was never asked for.
  EXPECT_EQ(TransformState(obj), 0u);
}

TEST_F(DCDocIgnoredEventsTest, WithoutAViewTheBookkeepingStillHappens) {
  // A null observer is a valid state, so each report has to check for it, while requests, loaded
  // pages, kept values and the page order are still updated.
  doc_.SetObserver(nullptr);
  auto obj = QuietObj(kShape, /*renderable=*/false);
  doc_.ApplySyncChanges(PeerEvent(WBDataEventType::kAddObj, ObjId(obj)));
  doc_.ApplySyncChanges(PeerEvent(WBDataEventType::kAddPage, 777));
  data_doc_->SetAttr59("v");
  doc_.ApplySyncChanges(PeerEvent(WBDataEventType::kUpdateAttribute, data_doc_->GetID(), {7}));
  EXPECT_EQ(doc_.QueuedRenderRequestCount(), 1u);
  EXPECT_EQ(doc_.LoadedPages().count(777), 1u);
  EXPECT_EQ(doc_.Attribute59Value(), "v");
  // Page 777 counts as loaded but is not in the order, because the order is read from the data
  // model's children, which do not include it.
  EXPECT_EQ(doc_.PageOrder(), std::vector<uint64_t>{PageId(first_page_)});
  EXPECT_TRUE(view_.events.empty());
}

}  // namespace
}  // namespace dc_doc_test

namespace {

// Data-model events are applied on the whiteboard's one thread only.
class DCDocSyncThreadTest : public port::test::PortTest {};

#ifndef NDEBUG
// The test is compiled only where NDEBUG is not defined, as the thread check is an assertion that
// release builds leave out.
TEST_F(DCDocSyncThreadTest, EventsFromAnotherThreadAreRefused) {
  CDCDoc doc(0);
  // The statement runs in a child process, so the abort does not end the test run. The join keeps
  // that process alive until the other thread has made its call; the text is matched against what
  // the child writes to stderr.
  EXPECT_DEATH(
      {
        std::thread other([&] { doc.ApplySyncChanges(nullptr); });
        other.join();
      },
      "OnWhiteboardThread");
}
#endif

}  // namespace
