// Received data events applied to the open document: pending pages and their queues, adds,
// deletes, updates, appends, groups and ungroups, and the refusals that keep a page's maps and
// children lists sound against what peers send.
#include <gtest/gtest.h>

#include <algorithm>
#include <list>
#include <map>
#include <string>
#include <vector>

#include "tests/wbsdk/data/wb_doc_test_support.h"
#include "tests/wbsdk/proto/wb_proto_test_support.h"
#include "wbsdk/src/data/wb_obj_scribble.h"
#include "wbsdk/src/proto/wb_data_proto.h"

namespace wbsdk::data::test {
namespace {

using proto::Add;
using proto::ObjRecord;
using proto::WBDataEvent;

constexpr uint64_t kPendingPage = 0x7001;

class WBDataEventsTest : public WBDocTest {
 protected:
  static void ListChildren(WBDataElement& record, const std::vector<uint64_t>& ids) {
    auto* list = Add(record, WBAttr::kElementChildren)->mutable_val_fixed64_list();
    for (uint64_t id : ids) list->add_val(id);
  }
  WBDataEvent Event(WBDataEventType type, uint64_t page_id) const {
    WBDataEvent event;
    event.set_doc_id("doc-1");
    event.set_page_id(page_id);
    event.set_data_event_type(static_cast<uint32_t>(type));
    return event;
  }
  WBDataEvent AddObjEvent(uint64_t page_id, uint64_t id, uint32_t kind = 1) const {
    WBDataEvent event = Event(WBDataEventType::kAddObj, page_id);
    ObjRecord(*event.add_elements(), id, kind, page_id);
    return event;
  }
  // The group first, then its members, each record naming the page as the new parent.
  WBDataEvent UngroupEvent(const std::vector<std::shared_ptr<CWBObj>>& objs) const {
    WBDataEvent event = Event(WBDataEventType::kUngroupObjects, page_->GetID());
    for (const auto& obj : objs) {
      WBDataElement* record = event.add_elements();
      record->set_id(obj->GetID());
      Add(*record, WBAttr::kParentID)->set_val_fixed64(page_->GetID());
    }
    return event;
  }
  void MarkPage(uint64_t page_id, const std::string& state) {
    doc_->UpdateMapAttr(52, {{page_id, state}}, false);
  }
  // A page package of one empty page of the open document.
  static std::string PagePackage(uint64_t page_id, const std::string& doc_id = "doc-1") {
    proto::WBMessage message;
    proto::WBDataPageArchive* archive = message.mutable_page_archive();
    archive->set_doc_id(doc_id);
    WBDataElement* page = archive->mutable_page_element();
    page->set_id(page_id);
    Add(*page, WBAttr::kElementType)->set_val_fixed32(1);
    Add(*page, WBAttr::kElementID)->set_val_fixed64(page_id);
    return message.SerializeAsString();
  }
  template <typename T>
  static const T* Value(const CWBElement& element, int32_t key) {
    auto it = element.Attributes().find(key);
    if (it == element.Attributes().end()) return nullptr;
    const auto* held = AttrDataAs<T>(it->second.get());
    return held == nullptr ? nullptr : &held->value;
  }
  std::shared_ptr<CWBObj> OnPage(uint64_t id) {
    return std::dynamic_pointer_cast<CWBObj>(page_->FindObj(id));
  }
  std::shared_ptr<CWBObj> Child(uint32_t type, const std::shared_ptr<CWBObj>& parent) {
    auto obj = std::dynamic_pointer_cast<CWBObj>(WBDataFactory::CreateWBObj(type));
    obj->SetParentID(parent->GetID());
    EXPECT_EQ(page_->AddObj(obj), 0u);
    return obj;
  }
  // The page holds each object its children lists reach, and each registered object's parent
  // lists it.
  void ExpectPageConsistent() {
    std::list<std::shared_ptr<IWBObj>> objs;
    page_->GetAllObjs(objs);
    for (const auto& face : objs) {
      auto& obj = dynamic_cast<CWBElement&>(*face);
      EXPECT_EQ(page_->FindObj(obj.GetID()).get(), &obj);
      uint64_t parent_id = 0;
      obj.GetParentID(parent_id);
      auto parent = page_->FindObj(parent_id);
      ASSERT_NE(parent, nullptr) << obj.GetID();
      std::list<uint64_t> siblings = Children(*parent);
      EXPECT_NE(std::find(siblings.begin(), siblings.end(), obj.GetID()), siblings.end());
    }
  }
};

// ---- Pending pages ----

TEST_F(WBDataEventsTest, AddToAnAbsentPageQueuesOnlyWhenThePageIsPending) {
  struct Case {
    const char* state;
    uint32_t result;
    size_t queued;
  };
  for (const Case& c : {Case{"{empty}", 7, 0}, Case{"{pending}", 0, 1}}) {
    SCOPED_TRACE(c.state);
    MarkPage(kPendingPage, c.state);
    EXPECT_EQ(data_.LoadDataEvent(AddObjEvent(kPendingPage, 0x8001)), c.result);
    EXPECT_EQ(data_.QueuedEventCount(kPendingPage), c.queued);
  }
}

TEST_F(WBDataEventsTest, QueuedEventsApplyOnceThePagePackageLoads) {
  MarkPage(kPendingPage, "{pending}");
  ASSERT_EQ(data_.LoadDataEvent(AddObjEvent(kPendingPage, 0x8001)), 0u);
  WBDataEvent update = Event(WBDataEventType::kUpdateAttribute, kPendingPage);
  WBDataElement* record = update.add_elements();
  record->set_id(0x8001);
  Add(*record, 36)->set_val_float(3.5f);
  ASSERT_EQ(data_.LoadDataEvent(update), 0u);
  ASSERT_EQ(data_.QueuedEventCount(kPendingPage), 2u);

  const std::string bytes = PagePackage(kPendingPage);
  ASSERT_EQ(data_.LoadPagePackage(bytes.data(), bytes.size(), false), 0u);
  std::shared_ptr<IWBPage> face;
  ASSERT_EQ(doc_->GetPageByID(kPendingPage, face), 0u);
  ASSERT_NE(face, nullptr);
  auto page = std::dynamic_pointer_cast<CWBPage>(face->QueryElement());
  auto obj = std::dynamic_pointer_cast<CWBObj>(page->FindObj(0x8001));
  ASSERT_NE(obj, nullptr);
  const float* width = Value<float>(*obj, 36);  // the update came after the add, in order
  ASSERT_NE(width, nullptr);
  EXPECT_EQ(*width, 3.5f);
  EXPECT_EQ(Children(*page), std::list<uint64_t>{0x8001});
  EXPECT_EQ(data_.QueuedEventCount(kPendingPage), 0u);
}

TEST_F(WBDataEventsTest, ReplayDropsFailedEventsAndEventsQueuedAgainMeanwhile) {
  MarkPage(kPendingPage, "{pending}");
  // A delete of an element the package does not bring: while the page stays marked pending the
  // replay queues it again, and that copy must not outlive the replay.
  WBDataEvent orphan_delete = Event(WBDataEventType::kDeleteElement, kPendingPage);
  orphan_delete.add_elements()->set_id(0x8009);
  ASSERT_EQ(data_.LoadDataEvent(orphan_delete), 0u);
  // An add whose record makes no object fails when replayed; the add after it still applies.
  WBDataEvent failing = Event(WBDataEventType::kAddObj, kPendingPage);
  WBDataElement* bad = failing.add_elements();
  bad->set_id(0x8002);
  Add(*bad, WBAttr::kElementID)->set_val_fixed64(0x8002);  // no kind
  ASSERT_EQ(data_.LoadDataEvent(failing), 0u);
  ASSERT_EQ(data_.LoadDataEvent(AddObjEvent(kPendingPage, 0x8001)), 0u);
  ASSERT_EQ(data_.QueuedEventCount(kPendingPage), 3u);

  const std::string bytes = PagePackage(kPendingPage);
  ASSERT_EQ(data_.LoadPagePackage(bytes.data(), bytes.size(), false), 0u);
  std::shared_ptr<IWBPage> face;
  ASSERT_EQ(doc_->GetPageByID(kPendingPage, face), 0u);
  auto page = std::dynamic_pointer_cast<CWBPage>(face->QueryElement());
  EXPECT_NE(page->FindObj(0x8001), nullptr);
  EXPECT_EQ(page->FindObj(0x8002), nullptr);
  EXPECT_EQ(Children(*page), std::list<uint64_t>{0x8001});
  const auto requeued = std::count_if(logger_.lines.begin(), logger_.lines.end(), [](const auto& entry) {
    return entry.second.find("Pushing kDeleteElement event into queue") != std::string::npos;
  });
  EXPECT_EQ(requeued, 2);  // once on arrival, once again during the replay
  EXPECT_EQ(data_.QueuedEventCount(kPendingPage), 0u);
  EXPECT_EQ(data_.QueuedPageCount(), 0u);
  EXPECT_EQ(data_.QueuedBytes(), 0u);
}

TEST_F(WBDataEventsTest, WithoutAnSdkClientNothingIsQueued) {
  data_.SetSDKClient(nullptr);
  MarkPage(kPendingPage, "{pending}");
  data_.LoadDataEvent(AddObjEvent(kPendingPage, 0x8001));
  EXPECT_EQ(data_.QueuedEventCount(kPendingPage), 0u);
  EXPECT_EQ(data_.QueuedPageCount(), 0u);
  EXPECT_EQ(data_.QueuedBytes(), 0u);
  // The package still loads the page; there is nothing to replay.
  const std::string bytes = PagePackage(kPendingPage);
  ASSERT_EQ(data_.LoadPagePackage(bytes.data(), bytes.size(), false), 0u);
  std::shared_ptr<IWBPage> face;
  ASSERT_EQ(doc_->GetPageByID(kPendingPage, face), 0u);
  auto page = std::dynamic_pointer_cast<CWBPage>(face->QueryElement());
  EXPECT_EQ(page->FindObj(0x8001), nullptr);
}

TEST_F(WBDataEventsTest, QueuesAreBoundedAndClosingTheDocumentDropsThem) {
  MarkPage(kPendingPage, "{pending}");
  const WBDataEvent event = AddObjEvent(kPendingPage, 0x8001);
  for (size_t i = 0; i < CWBData::kMaxQueuedEventsPerPage + 5; ++i) data_.LoadDataEvent(event);
  EXPECT_EQ(data_.QueuedEventCount(kPendingPage), CWBData::kMaxQueuedEventsPerPage);
  EXPECT_TRUE(Logged("the page's queue is full"));

  std::map<uint64_t, std::string> states;
  for (uint64_t i = 0; i < CWBData::kMaxQueuedPages + 5; ++i) states[0x9000 + i] = "{pending}";
  doc_->UpdateMapAttr(52, states, false);
  for (const auto& [id, state] : states) data_.LoadDataEvent(AddObjEvent(id, 0x8002));
  EXPECT_EQ(data_.QueuedPageCount(), CWBData::kMaxQueuedPages);
  EXPECT_TRUE(Logged("too many pending pages"));

  EXPECT_EQ(data_.CloseDoc("doc-1"), 0u);
  EXPECT_EQ(data_.QueuedPageCount(), 0u);
  EXPECT_EQ(data_.QueuedBytes(), 0u);
}

TEST_F(WBDataEventsTest, QueuedEventsTogetherHoldABoundedNumberOfBytes) {
  MarkPage(kPendingPage, "{pending}");
  WBDataEvent event = AddObjEvent(kPendingPage, 0x8001);
  Add(*event.mutable_elements(0), 38)->set_val_string(std::string(4u << 20, 'x'));
  const size_t fits = CWBData::kMaxQueuedBytes / event.ByteSizeLong();
  for (size_t i = 0; i < fits + 3; ++i) data_.LoadDataEvent(event);
  EXPECT_EQ(data_.QueuedEventCount(kPendingPage), fits);
  EXPECT_LE(data_.QueuedBytes(), CWBData::kMaxQueuedBytes);
  EXPECT_TRUE(Logged("pending events hold too many bytes"));
  const std::string bytes = PagePackage(kPendingPage);
  ASSERT_EQ(data_.LoadPagePackage(bytes.data(), bytes.size(), false), 0u);
  EXPECT_EQ(data_.QueuedBytes(), 0u);
}

// ---- Adds ----

TEST_F(WBDataEventsTest, AddStopsAtTheFirstRecordThatMakesNoObject) {
  WBDataEvent event = AddObjEvent(page_->GetID(), 0x8001);
  WBDataElement* bad = event.add_elements();
  bad->set_id(0x8002);
  Add(*bad, WBAttr::kElementID)->set_val_fixed64(0x8002);  // no kind
  ObjRecord(*event.add_elements(), 0x8003, 1, page_->GetID());
  EXPECT_EQ(data_.LoadDataEvent(event), 7u);
  EXPECT_NE(OnPage(0x8001), nullptr);
  EXPECT_EQ(OnPage(0x8002), nullptr);
  EXPECT_EQ(OnPage(0x8003), nullptr);
  EXPECT_EQ(Children(*page_), std::list<uint64_t>{0x8001});
  ExpectPageConsistent();
}

// A group brought back with its members, one of which the page holds already (elsewhere): that
// record is refused and the members after it still come, so the group names only members the
// page holds.
TEST_F(WBDataEventsTest, AnAddGoesOnPastARecordWhoseObjectIsHeldAlready) {
  auto held = Box(1, {0, 0, 10, 10});
  WBDataEvent event = AddObjEvent(page_->GetID(), 0x8001, 5);
  ListChildren(*event.mutable_elements(0), {held->GetID(), 0x8003});
  ObjRecord(*event.add_elements(), held->GetID(), 1, 0x8001);
  ObjRecord(*event.add_elements(), 0x8003, 1, 0x8001);
  EXPECT_EQ(data_.LoadDataEvent(event), 7u);
  ASSERT_NE(OnPage(0x8003), nullptr);
  EXPECT_EQ(Children(*OnPage(0x8001)), std::list<uint64_t>{0x8003});
  EXPECT_EQ(Children(*page_), (std::list<uint64_t>{held->GetID(), 0x8001}));
  ExpectPageConsistent();
}

TEST_F(WBDataEventsTest, AddsThatWouldBreakThePageAreRefused) {
  auto group = Box(5, {0, 0, 10, 10});
  auto inner = Child(1, group);
  std::shared_ptr<IWBPage> other_face;
  ASSERT_EQ(doc_->CreateAndAddPage(other_face), 0u);
  auto other_page = std::dynamic_pointer_cast<CWBPage>(other_face);
  auto elsewhere = Box(1, {20, 20, 30, 30}, other_page.get());
  struct Case {
    const char* what;
    uint64_t id;
    uint64_t parent;
    std::vector<uint64_t> children;
  };
  const Case cases[] = {
      {"unknown parent", 0x8101, 0x5555, {}},
      {"an id the page holds", inner->GetID(), page_->GetID(), {}},
      {"an id another page holds", elsewhere->GetID(), page_->GetID(), {}},
      {"that id inside a group", elsewhere->GetID(), group->GetID(), {}},
      {"lists its own ancestor as child", 0x8102, inner->GetID(), {group->GetID()}},
      {"its own parent", 0x8103, 0x8103, {}},
  };
  const std::list<uint64_t> page_children = Children(*page_);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WBDataEvent event = Event(WBDataEventType::kAddObj, page_->GetID());
    ObjRecord(*event.add_elements(), c.id, 5, c.parent);
    if (!c.children.empty()) ListChildren(*event.mutable_elements(0), c.children);
    EXPECT_EQ(data_.LoadDataEvent(event), 7u);
    EXPECT_EQ(Children(*page_), page_children);
    EXPECT_EQ(Children(*group), std::list<uint64_t>{inner->GetID()});
    ExpectPageConsistent();
  }
  EXPECT_EQ(OnPage(inner->GetID()), inner);
  EXPECT_EQ(OnPage(elsewhere->GetID()), nullptr);
  EXPECT_EQ(other_page->FindObj(elsewhere->GetID()), elsewhere);
  std::shared_ptr<IWBElement> found;
  ASSERT_EQ(data_.GetElement(elsewhere->GetID(), found), 0u);
  EXPECT_EQ(found, std::static_pointer_cast<IWBElement>(elsewhere));
}

// ---- Updates and appends ----

TEST_F(WBDataEventsTest, AReceivedAppendGrowsTheStroke) {
  auto stroke = std::dynamic_pointer_cast<CWBObj>(WBDataFactory::CreateWBObj(6));
  stroke->UpdateFloatVectorAttr(35, {0, 0, 1, 1}, false);
  ASSERT_EQ(page_->AddObj(stroke), 0u);
  for (const std::vector<float>& tail : {std::vector<float>{2, 2}, std::vector<float>{3, 4}}) {
    WBDataEvent event = Event(WBDataEventType::kAppendAttribute, page_->GetID());
    WBDataElement* record = event.add_elements();
    record->set_id(stroke->GetID());
    WBAttribute* points = Add(*record, 35);
    points->set_operation(::kAttrAppendToArray);
    for (float v : tail) points->mutable_val_float_array()->add_val(v);
    EXPECT_EQ(data_.LoadDataEvent(event), 0u);
  }
  const auto* points = Value<std::vector<float>>(*stroke, 35);
  ASSERT_NE(points, nullptr);
  EXPECT_EQ(*points, (std::vector<float>{0, 0, 1, 1, 2, 2, 3, 4}));
}

// A removal names the keys without values: they are taken away (the others in the record apply
// as written); the keys that link or name the element may not be.
TEST_F(WBDataEventsTest, AReceivedRemovalTakesAwayTheKeysItNames) {
  auto shape = std::dynamic_pointer_cast<CWBObj>(WBDataFactory::CreateWBObj(1));
  shape->UpdateUint32Attr(WBAttr::kFillColor, 0xff112233u, false);
  ASSERT_EQ(page_->AddObj(shape), 0u);
  WBDataEvent event = Event(WBDataEventType::kRemoveAttribute, page_->GetID());
  WBDataElement* record = event.add_elements();
  record->set_id(shape->GetID());
  Add(*record, WBAttr::kFillColor);
  EXPECT_EQ(data_.LoadDataEvent(event), 0u);
  EXPECT_EQ(shape->Attributes().count(WBAttr::kFillColor), 0u);
  for (int32_t key : {WBAttr::kElementID, WBAttr::kParentID, WBAttr::kElementChildren}) {
    SCOPED_TRACE(key);
    WBDataEvent refused = Event(WBDataEventType::kRemoveAttribute, page_->GetID());
    WBDataElement* named = refused.add_elements();
    named->set_id(shape->GetID());
    Add(*named, key);
    const size_t held = shape->Attributes().count(key);
    EXPECT_EQ(data_.LoadDataEvent(refused), 7u);
    EXPECT_EQ(shape->Attributes().count(key), held);
  }
}

TEST_F(WBDataEventsTest, UpdatesThatChangeAnIdKindOrParentAreRefusedWhole) {
  auto obj = Box(1, {0, 0, 10, 10});
  const uint64_t id = obj->GetID();
  struct Case {
    const char* what;
    uint32_t key;
    bool fixed64;
    uint64_t value;
  };
  const Case cases[] = {
      {"id", WBAttr::kElementID, true, id + 1},
      {"element type", WBAttr::kElementType, false, 1},
      {"object kind", WBAttr::kObjType, false, 6},
      // The page would go on listing an object that names another parent.
      {"parent", WBAttr::kParentID, true, 0x5555},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (WBDataEventType type : {WBDataEventType::kUpdateAttribute,
                                 WBDataEventType::kRemoveAttribute}) {
      WBDataEvent event = Event(type, page_->GetID());
      WBDataElement* record = event.add_elements();
      record->set_id(id);
      Add(*record, 36)->set_val_float(9);
      WBAttribute* attribute = Add(*record, c.key);
      if (c.fixed64) attribute->set_val_fixed64(c.value);
      else attribute->set_val_fixed32(static_cast<uint32_t>(c.value));
      EXPECT_EQ(data_.LoadDataEvent(event), 7u);
      EXPECT_FALSE(obj->Attributes().contains(36));  // nothing of the record applied
    }
  }
  uint32_t kind = 0;
  obj->GetObjType(kind);
  EXPECT_EQ(kind, 1u);
  EXPECT_EQ(obj->GetID(), id);
  EXPECT_EQ(OnPage(id), obj);
  EXPECT_TRUE(Logged("may not change an id or type"));
  EXPECT_TRUE(Logged("may not move an element between parents"));
  uint64_t parent = 0;
  obj->GetParentID(parent);
  EXPECT_EQ(parent, page_->GetID());
}

// A children list from a peer never lists an object twice or one that names another parent,
// which would then be listed twice or below itself: an update giving other ids than the list
// holds is refused whole, and an added element's list keeps each id once, none of another
// parent's, and the ids of objects still to arrive.
TEST_F(WBDataEventsTest, ReceivedChildrenListsKeepEachObjectOnceUnderItsOwnParent) {
  auto a = Box(1, {0, 0, 10, 10});
  auto b = Box(1, {20, 0, 30, 10});
  auto g = Box(5, {40, 0, 50, 10});
  auto member = Child(1, g);
  const uint64_t later = 0x9901;
  struct Case {
    const char* what;
    WBDataEventType type;
    uint64_t page_id;
    uint64_t owner;
    std::vector<uint64_t> sent;
    std::vector<uint64_t> kept;
    uint32_t result;
  };
  const uint64_t page = page_->GetID();
  const Case cases[] = {
      {"page list naming an object twice", WBDataEventType::kUpdateAttribute, page, page,
       {a->GetID(), b->GetID(), a->GetID(), g->GetID()}, {a->GetID(), b->GetID(), g->GetID()}, 7},
      {"document-level update of the page's list", WBDataEventType::kUpdateAttribute, 0, page,
       {b->GetID(), b->GetID(), a->GetID(), g->GetID()}, {a->GetID(), b->GetID(), g->GetID()}, 7},
      {"group list naming the page's objects and itself", WBDataEventType::kUpdateAttribute, page,
       g->GetID(), {member->GetID(), a->GetID(), g->GetID(), later}, {member->GetID()}, 7},
      {"added group listing an object of the page", WBDataEventType::kAddObj, page, 0x9902,
       {b->GetID(), later}, {later}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WBDataEvent event = Event(c.type, c.page_id);
    WBDataElement* record = event.add_elements();
    if (c.type == WBDataEventType::kAddObj) ObjRecord(*record, c.owner, 5, page);
    else record->set_id(c.owner);
    ListChildren(*record, c.sent);
    EXPECT_EQ(data_.LoadDataEvent(event), c.result);
    auto owner = page_->FindObj(c.owner);
    ASSERT_NE(owner, nullptr);
    const std::list<uint64_t> kept(c.kept.begin(), c.kept.end());
    EXPECT_EQ(Children(*owner), kept);
  }
  EXPECT_EQ(Children(*page_), (std::list<uint64_t>{a->GetID(), b->GetID(), g->GetID(), 0x9902}));
  ExpectPageConsistent();
}

// Parent and children links change with the objects they link (adds, deletes, groups,
// ungroups). A received update or removal that moves an object to another parent, or gives a
// children list other ids, would leave one list naming an object whose parent is another: it is
// refused whole, at page level and at document level alike.
TEST_F(WBDataEventsTest, RecordsThatRewriteParentOrChildrenLinksAreRefusedWhole) {
  auto group = Box(5, {0, 0, 10, 10});
  auto loose = Box(1, {20, 0, 30, 10});
  auto member = Child(1, group);
  struct Case {
    const char* what;
    uint64_t id;
    int32_t key;
    std::vector<uint64_t> ids;  // the parent for key 6, the list for key 7
  };
  const Case cases[] = {
      {"an object moved into a group", loose->GetID(), WBAttr::kParentID, {group->GetID()}},
      {"a member moved onto the page", member->GetID(), WBAttr::kParentID, {page_->GetID()}},
      {"a page list without an object", page_->GetID(), WBAttr::kElementChildren,
       {group->GetID()}},
      {"a page list that takes a member", page_->GetID(), WBAttr::kElementChildren,
       {group->GetID(), loose->GetID(), member->GetID()}},
      {"a group list emptied", group->GetID(), WBAttr::kElementChildren, {}},
  };
  for (const Case& c : cases) {
    for (WBDataEventType type : {WBDataEventType::kUpdateAttribute,
                                 WBDataEventType::kRemoveAttribute}) {
      for (uint64_t page_id : {page_->GetID(), uint64_t{0}}) {
        SCOPED_TRACE(std::string(c.what) + (type == WBDataEventType::kUpdateAttribute
                                                ? ", update" : ", removal") +
                     (page_id == 0 ? ", document level" : ""));
        WBDataEvent event = Event(type, page_id);
        WBDataElement* record = event.add_elements();
        record->set_id(c.id);
        Add(*record, 36)->set_val_float(9);
        if (c.key == WBAttr::kParentID) {
          Add(*record, c.key)->set_val_fixed64(c.ids.front());
        } else {
          ListChildren(*record, c.ids);
        }
        EXPECT_EQ(data_.LoadDataEvent(event), 7u);
        EXPECT_FALSE(page_->FindObj(c.id)->Attributes().contains(36));  // nothing applied
        ExpectPageConsistent();
      }
    }
  }
  EXPECT_EQ(Children(*page_), (std::list<uint64_t>{group->GetID(), loose->GetID()}));
  EXPECT_EQ(Children(*group), (std::list<uint64_t>{member->GetID()}));
  EXPECT_TRUE(Logged("may not move an element between parents or rewrite a children list"));
}

// The same links given as they stand, or a children list in another order, apply.
TEST_F(WBDataEventsTest, RecordsThatKeepTheLinksApply) {
  auto a = Box(1, {0, 0, 10, 10});
  auto b = Box(1, {20, 0, 30, 10});
  WBDataEvent event = Event(WBDataEventType::kUpdateAttribute, page_->GetID());
  WBDataElement* same_parent = event.add_elements();
  same_parent->set_id(a->GetID());
  Add(*same_parent, 36)->set_val_float(9);
  Add(*same_parent, WBAttr::kParentID)->set_val_fixed64(page_->GetID());
  WBDataElement* reordered = event.add_elements();
  reordered->set_id(page_->GetID());
  ListChildren(*reordered, {b->GetID(), a->GetID()});
  // The page is no object: its record applies, then the event ends with 7 as for any page.
  EXPECT_EQ(data_.LoadDataEvent(event), 7u);
  EXPECT_TRUE(a->Attributes().contains(36));
  EXPECT_EQ(Children(*page_), (std::list<uint64_t>{b->GetID(), a->GetID()}));
  ExpectPageConsistent();
}

TEST_F(WBDataEventsTest, DocumentLevelUpdateReachesAnyElement) {
  WBDataEvent event = Event(WBDataEventType::kUpdateAttribute, 0);
  WBDataElement* record = event.add_elements();
  record->set_id(page_->GetID());
  Add(*record, 16)->set_val_string("page title");
  EXPECT_EQ(data_.LoadDataEvent(event), 0u);
  const std::string* title = Value<std::string>(*page_, 16);
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(*title, "page title");
}

// ---- Deletes ----

// The document's children are its pages: a received new order of them reorders the page list.
TEST_F(WBDataEventsTest, AReceivedPageOrderReordersThePageList) {
  std::shared_ptr<IWBPage> second;
  doc_->CreateAndAddPage(second);
  const uint64_t first_id = page_->GetID();
  const uint64_t second_id = dynamic_cast<CWBElement&>(*second->QueryElement()).GetID();
  WBDataEvent event = Event(WBDataEventType::kUpdateAttribute, 0);
  WBDataElement* record = event.add_elements();
  record->set_id(doc_->GetID());
  ListChildren(*record, {second_id, first_id});
  EXPECT_EQ(data_.LoadDataEvent(event), 0u);
  std::list<uint64_t> pages;
  for (const auto& page : doc_->Pages()) pages.push_back(page->GetID());
  EXPECT_EQ(pages, (std::list<uint64_t>{second_id, first_id}));
}

TEST_F(WBDataEventsTest, DeleteRemovesObjectsAndLeavesTheDocument) {
  auto obj = Box(1, {0, 0, 10, 10});
  WBDataEvent event = Event(WBDataEventType::kDeleteElement, page_->GetID());
  uint64_t doc_id = doc_->GetID();
  event.add_elements()->set_id(doc_id);
  event.add_elements()->set_id(obj->GetID());
  EXPECT_EQ(data_.LoadDataEvent(event), 0u);
  EXPECT_EQ(OnPage(obj->GetID()), nullptr);
  EXPECT_TRUE(Children(*page_).empty());
}

// ---- Groups ----

TEST_F(WBDataEventsTest, GroupMakesTheGroupAndMovesTheMembersIntoIt) {
  auto a = Box(1, {0, 0, 10, 10});
  auto b = Box(1, {20, 0, 30, 10});
  auto c = Box(1, {40, 0, 50, 10});
  const uint64_t g = 0x8201;
  WBDataEvent event = Event(WBDataEventType::kGroupObjects, page_->GetID());
  ObjRecord(*event.add_elements(), g, 5, page_->GetID());
  ListChildren(*event.mutable_elements(0), {a->GetID(), b->GetID()});
  for (const auto& member : {a, b}) {
    WBDataElement* record = event.add_elements();
    record->set_id(member->GetID());
    Add(*record, WBAttr::kParentID)->set_val_fixed64(g);
  }
  EXPECT_EQ(data_.LoadDataEvent(event), 0u);
  EXPECT_EQ(Children(*page_), (std::list<uint64_t>{c->GetID(), g}));
  ASSERT_NE(OnPage(g), nullptr);
  EXPECT_EQ(Children(*OnPage(g)), (std::list<uint64_t>{a->GetID(), b->GetID()}));
  EXPECT_TRUE(data_.DocSizeNotify());
  ExpectPageConsistent();
}

TEST_F(WBDataEventsTest, GroupWithoutAParentAnswersOneAndNotifiesAgain) {
  auto a = Box(1, {0, 0, 10, 10});
  WBDataEvent event = Event(WBDataEventType::kGroupObjects, page_->GetID());
  WBDataElement* group = event.add_elements();
  group->set_id(0x8301);
  Add(*group, WBAttr::kObjType)->set_val_fixed32(5);
  event.add_elements()->set_id(a->GetID());
  EXPECT_EQ(data_.LoadDataEvent(event), 1u);
  EXPECT_TRUE(data_.DocSizeNotify());
  EXPECT_EQ(OnPage(0x8301), nullptr);
}

TEST_F(WBDataEventsTest, GroupsThatWouldLoopOrNameUnknownParentsChangeNothing) {
  auto outer = Box(5, {0, 0, 10, 10});
  auto inner = Child(1, outer);
  struct Case {
    const char* what;
    uint64_t parent;
    uint64_t member;
    uint32_t result;
  };
  const Case cases[] = {
      // The new group under outer would take outer in: outer would lie below itself.
      {"group takes its own parent in", outer->GetID(), outer->GetID(), 7},
      {"unknown parent", 0x5555, inner->GetID(), 7},
      {"parent is no group", inner->GetID(), inner->GetID(), 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const uint64_t g = 0x8401;
    WBDataEvent event = Event(WBDataEventType::kGroupObjects, page_->GetID());
    ObjRecord(*event.add_elements(), g, 5, c.parent);
    ListChildren(*event.mutable_elements(0), {c.member});
    WBDataElement* record = event.add_elements();
    record->set_id(c.member);
    Add(*record, WBAttr::kParentID)->set_val_fixed64(g);
    EXPECT_EQ(data_.LoadDataEvent(event), c.result);
    EXPECT_EQ(OnPage(g), nullptr);
    uint64_t parent = 0;
    outer->GetParentID(parent);
    EXPECT_EQ(parent, page_->GetID());
    inner->GetParentID(parent);
    EXPECT_EQ(parent, outer->GetID());
    EXPECT_TRUE(data_.DocSizeNotify());
    ExpectPageConsistent();
  }
}

// The group record is applied to the group whole, so a second key 6 in it would be the one
// that stays: the group, listed by the page, would name a parent that does not list it (and a new
// group would be refused only after its members had moved into it).
TEST_F(WBDataEventsTest, GroupRecordsNamingASecondParentChangeNothing) {
  auto existing = Box(5, {60, 0, 70, 10});
  for (const bool group_exists : {false, true}) {
    SCOPED_TRACE(group_exists ? "existing group" : "new group");
    auto a = Box(1, {0, 0, 10, 10});
    const uint64_t g = group_exists ? existing->GetID() : 0x8601;
    WBDataEvent event = Event(WBDataEventType::kGroupObjects, page_->GetID());
    ObjRecord(*event.add_elements(), g, 5, page_->GetID());
    Add(*event.mutable_elements(0), WBAttr::kParentID)->set_val_fixed64(0x5555);
    ListChildren(*event.mutable_elements(0), {a->GetID()});
    WBDataElement* record = event.add_elements();
    record->set_id(a->GetID());
    Add(*record, WBAttr::kParentID)->set_val_fixed64(g);
    EXPECT_EQ(data_.LoadDataEvent(event), 7u);
    uint64_t parent = 0;
    a->GetParentID(parent);
    EXPECT_EQ(parent, page_->GetID());
    existing->GetParentID(parent);
    EXPECT_EQ(parent, page_->GetID());
    EXPECT_EQ(OnPage(0x8601), nullptr);
    EXPECT_TRUE(data_.DocSizeNotify());
    ExpectPageConsistent();
  }
}

// Only objects of the event's page group and join groups there: an object of another page would
// leave that page's lists for a group its page does not hold (or take the record's parent there),
// and the page itself would leave its document's list (or name itself its parent).
TEST_F(WBDataEventsTest, GroupsTakeNothingFromOutsideTheirPage) {
  std::shared_ptr<IWBPage> face;
  ASSERT_EQ(doc_->CreateAndAddPage(face), 0u);
  auto other = std::dynamic_pointer_cast<CWBPage>(face);
  ASSERT_EQ(doc_->SetActivePage(page_->GetID()), 0u);
  auto elsewhere = Box(1, {0, 0, 10, 10}, other.get());
  auto here = Box(1, {0, 0, 10, 10});
  const std::list<uint64_t> pages = Children(*doc_);
  const std::list<uint64_t> on_page = Children(*page_);
  const uint64_t fresh = 0x8701;
  struct Case {
    const char* what;
    uint64_t group;
    uint64_t member;
  };
  const Case cases[] = {
      {"member of another page", fresh, elsewhere->GetID()},
      {"the page as a member", fresh, page_->GetID()},
      {"group of another page", elsewhere->GetID(), here->GetID()},
      {"the page as the group", page_->GetID(), here->GetID()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WBDataEvent event = Event(WBDataEventType::kGroupObjects, page_->GetID());
    WBDataElement* group = event.add_elements();
    group->set_id(c.group);
    Add(*group, WBAttr::kParentID)->set_val_fixed64(page_->GetID());
    if (c.group == fresh) Add(*group, WBAttr::kObjType)->set_val_fixed32(5);
    ListChildren(*group, {c.member});
    WBDataElement* record = event.add_elements();
    record->set_id(c.member);
    Add(*record, WBAttr::kParentID)->set_val_fixed64(c.group);
    EXPECT_EQ(data_.LoadDataEvent(event), 7u);
    EXPECT_EQ(OnPage(fresh), nullptr);
    EXPECT_EQ(Children(*other), std::list<uint64_t>{elsewhere->GetID()});
    EXPECT_EQ(Children(*doc_), pages);
    EXPECT_EQ(Children(*page_), on_page);
    uint64_t parent = 0;
    elsewhere->GetParentID(parent);
    EXPECT_EQ(parent, other->GetID());
    here->GetParentID(parent);
    EXPECT_EQ(parent, page_->GetID());
    page_->GetParentID(parent);
    EXPECT_EQ(parent, doc_->GetID());
  }
}

TEST_F(WBDataEventsTest, UngroupPutsTheMembersInFrontOfTheGroupsSiblings) {
  auto a = Box(1, {0, 0, 10, 10});
  auto g = Box(5, {0, 0, 10, 10});
  auto b = Box(1, {20, 0, 30, 10});
  auto x = Child(1, g);
  auto y = Child(1, g);
  auto elsewhere = Box(5, {0, 0, 10, 10});
  auto z = Child(1, elsewhere);
  WBDataEvent event = UngroupEvent({g, x, z, y});
  EXPECT_EQ(data_.LoadDataEvent(event), 0u);
  EXPECT_EQ(Children(*page_), (std::list<uint64_t>{a->GetID(), b->GetID(), elsewhere->GetID(),
                                                   x->GetID(), y->GetID()}));
  EXPECT_TRUE(Children(*g).empty());
  EXPECT_EQ(Children(*elsewhere), std::list<uint64_t>{z->GetID()});
  ExpectPageConsistent();
}

TEST_F(WBDataEventsTest, GroupThatMakesNoGroupObjectLeavesTheMembersAlone) {
  auto a = Box(1, {0, 0, 10, 10});
  WBDataEvent event = Event(WBDataEventType::kGroupObjects, page_->GetID());
  WBDataElement* group = event.add_elements();
  group->set_id(0x8501);
  Add(*group, WBAttr::kParentID)->set_val_fixed64(page_->GetID());  // no kind
  WBDataElement* member = event.add_elements();
  member->set_id(a->GetID());
  Add(*member, WBAttr::kParentID)->set_val_fixed64(0x8501);
  EXPECT_EQ(data_.LoadDataEvent(event), 7u);
  uint64_t parent = 0;
  a->GetParentID(parent);
  EXPECT_EQ(parent, page_->GetID());
  ExpectPageConsistent();
}

TEST_F(WBDataEventsTest, UngroupWithARecordThatChangesAnIdAppliesNothing) {
  auto g = Box(5, {0, 0, 10, 10});
  auto x = Child(1, g);
  auto y = Child(1, g);
  WBDataEvent event = UngroupEvent({g, x, y});
  Add(*event.mutable_elements(2), WBAttr::kElementID)->set_val_fixed64(0x5555);
  EXPECT_EQ(data_.LoadDataEvent(event), 7u);
  uint64_t parent = 0;
  x->GetParentID(parent);
  EXPECT_EQ(parent, g->GetID());
  EXPECT_EQ(Children(*page_), std::list<uint64_t>{g->GetID()});
  ExpectPageConsistent();
}

TEST_F(WBDataEventsTest, UngroupThatWouldLoopIsRefused) {
  auto outer = Box(5, {0, 0, 10, 10});
  auto inner = Child(5, outer);
  // inner's record claims outer as its parent and names outer as a former member.
  WBDataEvent event = Event(WBDataEventType::kUngroupObjects, page_->GetID());
  WBDataElement* group = event.add_elements();
  group->set_id(inner->GetID());
  Add(*group, WBAttr::kParentID)->set_val_fixed64(outer->GetID());
  WBDataElement* member = event.add_elements();
  member->set_id(outer->GetID());
  Add(*member, WBAttr::kParentID)->set_val_fixed64(outer->GetID());
  EXPECT_EQ(data_.LoadDataEvent(event), 7u);
  EXPECT_EQ(Children(*outer), std::list<uint64_t>{inner->GetID()});
  ExpectPageConsistent();
}

// An ungroup moves the group's own members to the parent the group has, each record naming that
// parent: a record naming another parent, or a group record naming a parent the group does not
// have, would leave objects listed by elements they do not name (refused whole); a record of an
// object that is no member of the group is skipped, so that its parent does not list it twice.
TEST_F(WBDataEventsTest, UngroupsThatDoNotMatchTheTreeMoveNoObjectElsewhere) {
  struct Case {
    const char* what;
    int record;           // the record changed: 0 the group's, 1 and 2 the members'
    uint64_t named;       // the parent it names then (0: none)
    bool stranger;        // the second member record names an object of the page instead
    uint32_t result;
  };
  const Case cases[] = {
      {"member naming another parent", 2, 1, false, 7},
      {"member naming no parent", 1, 0, false, 7},
      {"group naming a parent it does not have", 0, 1, false, 3},
      {"object that is no member", -1, 0, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto g = Box(5, {0, 0, 10, 10});
    auto x = Child(1, g);
    auto y = Child(1, g);
    auto b = Box(1, {20, 0, 30, 10});
    auto h = Box(5, {40, 0, 50, 10});
    WBDataEvent event = UngroupEvent({g, x, c.stranger ? b : y});
    if (c.record >= 0) {
      WBDataElement* record = event.mutable_elements(c.record);
      record->clear_attributes();
      if (c.named != 0) Add(*record, WBAttr::kParentID)->set_val_fixed64(h->GetID());
    }
    EXPECT_EQ(data_.LoadDataEvent(event), c.result);
    const std::list<uint64_t> page_children = Children(*page_);
    EXPECT_EQ(std::count(page_children.begin(), page_children.end(), b->GetID()), 1);
    EXPECT_TRUE(Children(*h).empty());
    uint64_t parent = 0;
    y->GetParentID(parent);
    EXPECT_EQ(parent, g->GetID());
    if (c.result != 0) {
      EXPECT_EQ(Children(*g), (std::list<uint64_t>{x->GetID(), y->GetID()}));
      g->GetParentID(parent);
      EXPECT_EQ(parent, page_->GetID());
    }
    ExpectPageConsistent();
  }
}

// ---- Page packages and element records ----

TEST_F(WBDataEventsTest, PagePackagesOtherThanAPageArchiveAreRefused) {
  proto::WBMessage event_message;
  event_message.mutable_data_event()->set_doc_id("doc-1");
  const std::string event_bytes = event_message.SerializeAsString();
  EXPECT_EQ(data_.LoadPagePackage(event_bytes.data(), event_bytes.size(), false), 6u);
  const std::string garbage = "\xff\xff\xff\xff";
  EXPECT_EQ(data_.LoadPagePackage(garbage.data(), garbage.size(), false), 4u);
  EXPECT_EQ(data_.LoadPagePackage(nullptr, 0, false), 4u);
  const std::string other_doc = PagePackage(kPendingPage, "doc-2");
  EXPECT_EQ(data_.LoadPagePackage(other_doc.data(), other_doc.size(), false), 6u);
  std::shared_ptr<IWBPage> face;
  doc_->GetPageByID(kPendingPage, face);
  EXPECT_EQ(face, nullptr);
}

TEST_F(WBDataEventsTest, ElementArchiveSkipsIdsWithoutAnElement) {
  for (uint64_t id : {5u, 3u}) {
    auto obj = std::dynamic_pointer_cast<CWBObj>(WBDataFactory::CreateWBObj(1));
    obj->SetElementID(id);
    obj->SetParentID(page_->GetID());
    ASSERT_EQ(page_->AddObj(obj), 0u);
  }
  std::vector<std::unique_ptr<WBDataElement>> records;
  EXPECT_TRUE(data_.GetElementArchive({5, 3, 9}, records));
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0]->id(), 3u);
  EXPECT_EQ(records[1]->id(), 5u);
}

}  // namespace
}  // namespace wbsdk::data::test
