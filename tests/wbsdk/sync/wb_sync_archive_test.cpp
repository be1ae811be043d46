// Received document and page archives: a document archive lists the pages and their states, and
// events for pages whose content is still to come wait for it; a page archive fills a known page
// or brings a new one; an archive that would not leave the document hanging together is refused
// before anything changes.
#include <gtest/gtest.h>

#include <list>
#include <map>
#include <string>
#include <vector>

#include "tests/wbsdk/data/wb_doc_test_support.h"
#include "tests/wbsdk/data/wb_doc_tree_check.h"
#include "wbsdk/src/sync/wb_proto_factory.h"
#include "wbsdk/src/sync/wb_sync_client.h"

namespace wbsdk::sync {
namespace {

using data::test::DocHangsTogether;
using proto::WBMessage;

constexpr uint32_t kGenericKind = 3;
constexpr int kLogError = 3;

::WBAttribute* Fixed32(::WBDataElement& record, uint32_t key, uint32_t value) {
  ::WBAttribute* attribute = record.add_attributes();
  attribute->set_attr_id(key);
  attribute->set_val_fixed32(value);
  return attribute;
}
::WBAttribute* Fixed64(::WBDataElement& record, uint32_t key, uint64_t value) {
  ::WBAttribute* attribute = record.add_attributes();
  attribute->set_attr_id(key);
  attribute->set_val_fixed64(value);
  return attribute;
}
::WBAttribute* List(::WBDataElement& record, uint32_t key, const std::vector<uint64_t>& ids) {
  ::WBAttribute* attribute = record.add_attributes();
  attribute->set_attr_id(key);
  auto* list = attribute->mutable_val_fixed64_list();
  for (uint64_t id : ids) list->add_val(id);
  return attribute;
}

// An object record as a peer writes it: kind, id, parent, kind of object, children.
void Obj(::WBDataElement& record, uint64_t id, uint64_t parent,
         const std::vector<uint64_t>& children = {}) {
  record.set_id(id);
  Fixed32(record, 0, 2);
  Fixed64(record, 1, id);
  Fixed64(record, 6, parent);
  Fixed32(record, 19, kGenericKind);
  if (!children.empty()) List(record, 7, children);
}

struct ObjSpec {
  uint64_t id;
  uint64_t parent;
  std::vector<uint64_t> children;
};

WBMessage PageArchive(uint64_t page_id, const std::vector<uint64_t>& children,
                      const std::vector<ObjSpec>& objs, const std::string& doc_id = "doc-1") {
  WBMessage message;
  auto* archive = message.mutable_page_archive();
  archive->set_doc_id(doc_id);
  ::WBDataElement* page = archive->mutable_page_element();
  page->set_id(page_id);
  Fixed32(*page, 0, 1);
  Fixed64(*page, 1, page_id);
  List(*page, 7, children);
  for (const ObjSpec& obj : objs)
    Obj(*archive->add_obj_elements(), obj.id, obj.parent, obj.children);
  return message;
}

WBMessage DocArchive(const std::vector<uint64_t>& pages,
                     const std::map<uint64_t, std::string>& states,
                     const std::string& doc_id = "doc-1") {
  WBMessage message;
  auto* archive = message.mutable_doc_archive();
  archive->set_doc_id(doc_id);
  ::WBDataElement* doc = archive->mutable_doc_element();
  doc->set_id(999);  // the service's document element, whose id the client's document takes
  List(*doc, 7, pages);
  ::WBAttribute* map = doc->add_attributes();
  map->set_attr_id(52);
  auto* entries = map->mutable_val_mapfixed64_string()->mutable_val_kv();
  for (const auto& [id, state] : states) (*entries)[id] = state;
  return message;
}

WBMessage AddObjEvent(uint64_t page_id, uint64_t obj_id) {
  WBMessage message;
  message.mutable_header()->set_sender_index(3);
  message.mutable_header()->set_msg_uid("peer-" + std::to_string(obj_id));
  auto* event = message.mutable_data_event();
  event->set_doc_id("doc-1");
  event->set_page_id(page_id);
  event->set_data_event_type(2);
  Obj(*event->add_elements(), obj_id, page_id);
  return message;
}

class WBSyncArchiveTest : public data::test::WBDocTest,
                          public IWBSyncOwner,
                          public data::IWBSDKClientLink {
 protected:
  WBSyncArchiveTest() {
    SetMyUserIndex(7);
    sync_.SetSDKClient(this);
    data_.SetSDKClient(this);
    data_.AddDocObserver(&sync_);
  }

  data::CWBData* GetWBData() override { return registry_ ? &data_ : nullptr; }
  user::IWBUserClient* GetUserClientRef() override { return nullptr; }
  uint32_t SetSendLocalEvents(bool send, bool& previous) override {
    return sync_.SetSendLocalEvents(send, previous);
  }

  void Receive(const WBMessage& message, CWBSyncClient* sync = nullptr) {
    const std::string bytes = message.SerializeAsString();
    (sync != nullptr ? *sync : sync_)
        .OnRecvWBMessage(1, bytes.data(), static_cast<uint32_t>(bytes.size()), 0);
  }
  std::shared_ptr<data::CWBPage> Page(uint64_t id) {
    std::shared_ptr<data::IWBPage> face;
    doc_->GetPageByID(id, face);
    return std::dynamic_pointer_cast<data::CWBPage>(face);
  }
  bool Holds(uint64_t id) { return data_.FindElement(id) != nullptr; }
  ::testing::AssertionResult LoggedAt(int level, const std::string& text) const {
    std::string seen;
    for (const auto& [at, line] : logger_.lines) {
      if (at == level && line.find(text) != std::string::npos) return ::testing::AssertionSuccess();
      if (at == level) seen += "\n  " + line;
    }
    return ::testing::AssertionFailure()
           << "not logged at " << level << ": " << text << "; logged:" << seen;
  }
  uint32_t LoadPackage(const WBMessage& package) {
    const std::string bytes = package.SerializeAsString();
    return data_.LoadPagePackage(bytes.data(), bytes.size(), false);
  }

  struct Refused {
    const char* name;
    WBMessage archive;
    const char* reason;
  };
  // Receives the archive and expects it refused with the reason and the handler's failure line,
  // the document still hanging together with its one page.
  void ExpectRefused(const Refused& test, const std::string& handler, const char* failure) {
    logger_.lines.clear();
    Receive(test.archive);
    EXPECT_TRUE(LoggedAt(kLogError, "[CWBSyncClient::" + handler + "] archive refused: "));
    EXPECT_TRUE(LoggedAt(kLogError, test.reason));
    EXPECT_TRUE(LoggedAt(kLogError, "[CWBSyncClient::" + handler + "] " + failure));
    EXPECT_EQ(doc_->Pages().size(), 1u);
    EXPECT_TRUE(DocHangsTogether(*doc_));
  }

  bool registry_ = true;
  CWBSyncClient sync_;
};

// The document archive lists the pages: an "{empty}" page is made at once, a page whose content
// is to come stays pending, and what arrives for it meanwhile waits until its package loads.
TEST_F(WBSyncArchiveTest, ADocumentArchiveMarksPagesAndEventsForPendingPagesWait) {
  const uint64_t mine = page_->GetID();
  Receive(DocArchive({mine, 11, 12}, {{11, "{empty}"}, {12, "{pending}"}}));
  EXPECT_EQ(Children(*doc_), (std::list<uint64_t>{mine, 11, 12}));
  ASSERT_TRUE(Page(11));
  EXPECT_FALSE(Page(12));
  EXPECT_EQ(doc_->GetID(), 999u);
  EXPECT_TRUE(DocHangsTogether(*doc_));

  Receive(AddObjEvent(12, 41));
  EXPECT_EQ(data_.QueuedEventCount(12), 1u);
  EXPECT_FALSE(Holds(41));
  Receive(AddObjEvent(11, 42));  // the empty page takes it at once
  EXPECT_TRUE(Holds(42));

  ASSERT_EQ(LoadPackage(PageArchive(12, {40}, {{40, 12, {}}})), 0u);
  ASSERT_TRUE(Page(12));
  EXPECT_TRUE(Holds(40));
  EXPECT_TRUE(Holds(41));
  EXPECT_EQ(Children(*Page(12)), (std::list<uint64_t>{40, 41}));
  EXPECT_EQ(data_.QueuedPageCount(), 0u);
  EXPECT_EQ(Children(*doc_), (std::list<uint64_t>{mine, 11, 12}));
  EXPECT_TRUE(DocHangsTogether(*doc_));
}

TEST_F(WBSyncArchiveTest, APageArchiveFillsAKnownPage) {
  const uint64_t mine = page_->GetID();
  Receive(PageArchive(mine, {50, 51}, {{50, mine, {52}}, {51, mine, {}}, {52, 50, {}}}));
  EXPECT_EQ(doc_->Pages().size(), 1u);
  EXPECT_EQ(Children(*page_), (std::list<uint64_t>{50, 51}));
  EXPECT_TRUE(Holds(50) && Holds(51) && Holds(52));
  EXPECT_TRUE(DocHangsTogether(*doc_));
  EXPECT_FALSE(LoggedAt(kLogError, "[CWBSyncClient::HandleWBMsgPageArchive]"));
}

// A page archive for a page the document has not got adds it; events that waited for it apply.
TEST_F(WBSyncArchiveTest, APageArchiveBringsANewPageAndItsWaitingEvents) {
  const uint64_t mine = page_->GetID();
  Receive(DocArchive({mine, 60}, {{60, "{pending}"}}));
  Receive(AddObjEvent(60, 62));
  ASSERT_EQ(data_.QueuedEventCount(60), 1u);
  Receive(PageArchive(60, {61}, {{61, 60, {}}}));
  ASSERT_TRUE(Page(60));
  EXPECT_EQ(Children(*Page(60)), (std::list<uint64_t>{61, 62}));
  EXPECT_EQ(data_.QueuedPageCount(), 0u);
  EXPECT_EQ(Children(*doc_), (std::list<uint64_t>{mine, 60}));
  EXPECT_TRUE(DocHangsTogether(*doc_));
}

// Received archives that would rename or retype elements, hang objects nowhere or reuse held
// ids: refused whole, with the reason, and nothing changes.
TEST_F(WBSyncArchiveTest, APageArchiveThatWouldNotHangTogetherIsRefusedWhole) {
  const uint64_t mine = page_->GetID();
  auto held = Box(kGenericKind, data::WBObjRect{0, 0, 10, 10});
  const uint64_t other = held->GetID();
  auto with = [](WBMessage message, auto&& change) {
    change(*message.mutable_page_archive());
    return message;
  };
  const std::vector<Refused> cases = {
      {"object turned page",
       with(PageArchive(70, {71}, {{71, 70, {}}}),
            [](auto& a) { a.mutable_obj_elements(0)->mutable_attributes(0)->set_val_fixed32(1); }),
       "would become an element of type 1"},
      {"object renamed",
       with(PageArchive(70, {71}, {{71, 70, {}}}),
            [](auto& a) { a.mutable_obj_elements(0)->mutable_attributes(1)->set_val_fixed64(72); }),
       "object 71 would take the id 72"},
      {"known page renamed",
       with(PageArchive(mine, {}, {}),
            [](auto& a) { a.mutable_page_element()->mutable_attributes(1)->set_val_fixed64(73); }),
       "would take the id 73"},
      {"page turned object",
       with(PageArchive(70, {}, {}),
            [](auto& a) { a.mutable_page_element()->mutable_attributes(0)->set_val_fixed32(2); }),
       "page 70 would become an element of type 2"},
      {"unknown parent", PageArchive(70, {71}, {{71, 70, {}}, {72, 555, {}}}),
       "object 72 names an unknown parent 555"},
      {"object of another page", PageArchive(70, {other}, {{other, 70, {}}}),
       "collides with an element held already"},
      {"page id of a held object", PageArchive(other, {}, {}),
       "collides with an element held already"},
      {"object the page holds", PageArchive(mine, {other}, {{other, mine, {}}}),
       "collides with an element held already"},
      {"object id twice", PageArchive(70, {71}, {{71, 70, {}}, {71, 70, {}}}),
       "object 71 collides"},
      {"child not held", PageArchive(70, {71, 79}, {{71, 70, {}}}),
       "70 lists a child 79 that the page does not hold"},
      {"object not listed", PageArchive(70, {71}, {{71, 70, {}}, {72, 70, {}}}),
       "object 72 is not listed by its parent 70"},
      {"listed under another", PageArchive(70, {71, 72}, {{71, 70, {72}}, {72, 71, {}}}),
       "object 72 is listed under 70 but names the parent 71"},
      {"a cycle beside the page", PageArchive(70, {}, {{71, 72, {72}}, {72, 71, {71}}}),
       "is not listed by its parent"},
      {"no object kind",
       with(PageArchive(70, {71}, {{71, 70, {}}}),
            [](auto& a) { a.mutable_obj_elements(0)->mutable_attributes()->RemoveLast(); }),
       "object 71 names no object kind"},
      {"children as another type",
       with(PageArchive(70, {}, {}),
            [](auto& a) { a.mutable_page_element()->mutable_attributes(2)->set_val_fixed64(1); }),
       "element 70 carries attribute 7 in a form that cannot be loaded"},
      {"no page", with(PageArchive(70, {}, {}), [](auto& a) { a.clear_page_element(); }),
       "the archive names no page"},
  };
  for (const Refused& test : cases) {
    SCOPED_TRACE(test.name);
    ExpectRefused(test, "HandleWBMsgPageArchive", "failed to load a page archive");
    EXPECT_EQ(page_->GetID(), mine);
    EXPECT_EQ(Children(*page_), (std::list<uint64_t>{other}));
    EXPECT_FALSE(Holds(70) || Holds(71) || Holds(72));
  }
}

TEST_F(WBSyncArchiveTest, ADocumentArchiveThatWouldNotHangTogetherIsRefusedWhole) {
  const uint64_t mine = page_->GetID();
  auto held = Box(kGenericKind, data::WBObjRect{0, 0, 10, 10});
  const uint64_t obj = held->GetID();
  auto with = [](WBMessage message, auto&& change) {
    change(*message.mutable_doc_archive());
    return message;
  };
  const std::vector<Refused> cases = {
      {"document named twice",
       with(DocArchive({mine}, {}), [](auto& a) { Fixed64(*a.mutable_doc_element(), 1, 998); }),
       "the document would take the id 998"},
      {"document named as an object",
       with(DocArchive({mine}, {}), [&](auto& a) { a.mutable_doc_element()->set_id(obj); }),
       "of another element"},
      {"document turned page",
       with(DocArchive({mine}, {}), [](auto& a) { Fixed32(*a.mutable_doc_element(), 0, 1); }),
       "the document would become an element of type 1"},
      {"held page dropped", DocArchive({11}, {{11, "{pending}"}}), "the archive would drop page"},
      {"page without state", DocArchive({mine, 13}, {}),
       "page 13 is listed with neither content nor a page state"},
      {"page listed twice", DocArchive({mine, 11, 11}, {{11, "{pending}"}}),
       "page 11 is listed twice"},
      {"pending page with an object's id", DocArchive({mine, obj}, {{obj, "{pending}"}}),
       "collides with an element held already"},
      {"empty page with an object's id", DocArchive({mine, obj}, {{obj, "{empty}"}}),
       "collides with an element held already"},
      {"page archive of a held page",
       with(DocArchive({mine}, {}),
            [&](auto& a) { *a.add_page_archives() = PageArchive(mine, {}, {}).page_archive(); }),
       "collides with an element held already"},
      {"two page archives sharing an object",
       with(DocArchive({mine, 80, 81}, {}),
            [](auto& a) {
              *a.add_page_archives() = PageArchive(80, {85}, {{85, 80, {}}}).page_archive();
              *a.add_page_archives() = PageArchive(81, {85}, {{85, 81, {}}}).page_archive();
            }),
       "object 85 collides"},
  };
  for (const Refused& test : cases) {
    SCOPED_TRACE(test.name);
    ExpectRefused(test, "HandleWBMsgDocArchive", "fail to load docarchive");
    EXPECT_EQ(Children(*doc_), (std::list<uint64_t>{mine}));
    EXPECT_EQ(doc_->Attributes().count(52), 0u);
  }
}

// A document archive with page archives adds them, objects and all.
TEST_F(WBSyncArchiveTest, ADocumentArchiveWithPageArchivesAddsThePages) {
  const uint64_t mine = page_->GetID();
  WBMessage message = DocArchive({mine, 80}, {});
  *message.mutable_doc_archive()->add_page_archives() =
      PageArchive(80, {85}, {{85, 80, {}}}).page_archive();
  Receive(message);
  ASSERT_TRUE(Page(80));
  EXPECT_TRUE(Holds(85));
  EXPECT_EQ(Children(*doc_), (std::list<uint64_t>{mine, 80}));
  EXPECT_TRUE(DocHangsTogether(*doc_));
}

// A page the document holds that the archive marks "{empty}" keeps its content.
TEST_F(WBSyncArchiveTest, ADocumentArchiveLeavesAHeldEmptyMarkedPageAsItIs) {
  const uint64_t mine = page_->GetID();
  auto held = Box(kGenericKind, data::WBObjRect{0, 0, 10, 10});
  Receive(DocArchive({mine}, {{mine, "{empty}"}}));
  EXPECT_EQ(doc_->Pages().size(), 1u);
  EXPECT_TRUE(Holds(held->GetID()));
  EXPECT_TRUE(DocHangsTogether(*doc_));
}

TEST_F(WBSyncArchiveTest, EachWayAnArchiveFindsNoPlaceIsLogged) {
  Receive(DocArchive({}, {}, "doc-x"));
  EXPECT_TRUE(LoggedAt(kLogError, "[CWBSyncClient::HandleWBMsgDocArchive] doc_id doesn't match"));
  EXPECT_TRUE(LoggedAt(kLogError, "[CWBSyncClient::HandleWBMsgDocArchive] doc error"));

  Receive(PageArchive(70, {}, {}, "doc-x"));
  EXPECT_TRUE(LoggedAt(kLogError, "[CWBSyncClient::HandleWBMsgPageArchive] document not found"));
  EXPECT_FALSE(Page(70));

  CWBSyncClient orphan;
  Receive(PageArchive(70, {}, {}), &orphan);
  EXPECT_TRUE(LoggedAt(kLogError, "[CWBSyncClient::HandleWBMsgPageArchive] error"));

  registry_ = false;
  Receive(DocArchive({}, {}));
  EXPECT_TRUE(LoggedAt(kLogError, "[CWBSyncClient::HandleWBMsgDocArchive] wbdata not found"));
  Receive(PageArchive(70, {}, {}));
  EXPECT_TRUE(LoggedAt(kLogError, "[CWBSyncClient::HandleWBMsgPageArchive] wbdata not found"));
  registry_ = true;

  data_.CloseAllDocs();
  logger_.lines.clear();
  Receive(PageArchive(70, {}, {}));
  EXPECT_TRUE(LoggedAt(kLogError, "[CWBSyncClient::HandleWBMsgPageArchive] document not found"));
}

}  // namespace
}  // namespace wbsdk::sync
