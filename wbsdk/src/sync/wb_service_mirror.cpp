#include "wbsdk/src/sync/wb_service_mirror.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "wbsdk/src/data/wb_attr_table.h"
#include "wbsdk/src/data/wb_data.h"
#include "wbsdk/src/data/wb_data_event.h"
#include "wbsdk/src/data/wb_doc.h"
#include "wbsdk/src/data/wb_element.h"
#include "wbsdk/src/data/wb_page.h"
#include "wbsdk/src/proto/wb_data_proto.h"

namespace wbsdk::sync {

namespace {

// Groups nest; a tree deeper than this is not followed further (the loaders keep trees far
// shallower).
constexpr size_t kMaxDepth = 64;

// The copy sends nothing; the link only lets the data model queue events for pages whose
// package has not come yet, as the client's does.
class SilentLink final : public data::IWBSDKClientLink {
 public:
  uint32_t SetSendLocalEvents(bool, bool& previous) override {
    previous = false;
    return 0;
  }
};

SilentLink& Link() {
  static SilentLink link;
  return link;
}

std::shared_ptr<data::CWBElement> ElementOf(data::CWBData& wbdata, uint64_t id) {
  return std::dynamic_pointer_cast<data::CWBElement>(wbdata.FindElement(id));
}

// Whether the event can change a children list or the page list: every add, deletion, grouping
// and ungrouping, and a change of an attribute that names a children list (a drag stream of
// transforms does not, and needs no alignment).
bool ChangesOrder(const proto::WBDataEvent& event) {
  using Type = data::WBDataEventType;
  const auto type = static_cast<Type>(event.data_event_type());
  if (type != Type::kUpdateAttribute && type != Type::kAppendAttribute &&
      type != Type::kRemoveAttribute) {
    return true;
  }
  for (const WBDataElement& record : event.elements()) {
    for (const WBAttribute& attribute : record.attributes()) {
      if (attribute.attr_id() == static_cast<uint32_t>(data::WBAttr::kElementChildren)) return true;
    }
  }
  return false;
}

// An id the copy does not list whose object here names another parent is no child of the owner
// anywhere: an own undo step writes the list it recorded, and a peer may have moved a member on
// since (into another group, say). It goes from the list.
void DropHungElsewhere(data::CWBElement& owner, const std::list<uint64_t>& order,
                       std::list<uint64_t>& list) {
  auto page = std::dynamic_pointer_cast<data::CWBPage>(owner.PageElement());
  if (!page) page = std::dynamic_pointer_cast<data::CWBPage>(owner.SharedFromThis());
  if (!page) return;
  const std::set<uint64_t> listed(order.begin(), order.end());
  list.remove_if([&](uint64_t id) {
    if (listed.count(id) != 0) return false;
    auto child = page->FindObj(id);
    uint64_t parent = 0;
    return child && child != page && child->GetParentID(parent) == 0 && parent != owner.GetID();
  });
}

}  // namespace

ServiceMirror::ServiceMirror() = default;

ServiceMirror::~ServiceMirror() {
  ScopedWBSdkContext scope(context_);
  doc_.reset();
  if (data_) data_->CloseAllDocs();
  data_.reset();
}

std::unique_ptr<ServiceMirror> ServiceMirror::FromArchive(const proto::WBDataDocArchive& archive) {
  std::unique_ptr<ServiceMirror> mirror(new ServiceMirror());
  ScopedWBSdkContext scope(mirror->context_);
  mirror->data_ = data::CreateWBData();
  mirror->data_->SetSDKClient(&Link());
  data::DocMeta_s meta;
  meta.doc_id = archive.doc_id();
  mirror->doc_ = std::dynamic_pointer_cast<data::CWBDoc>(mirror->data_->CreateWBDoc(meta));
  if (mirror->doc_ && archive.has_doc_element() && archive.doc_element().id() != 0) {
    mirror->doc_->SetElementID(archive.doc_element().id());
  }
  if (!mirror->doc_ ||
      proto::WBDataProto::LoadWBDocFromArchive(mirror->doc_, &archive, mirror->data_.get()) != 0) {
    return nullptr;
  }
  for (const proto::WBDataPageArchive& page : archive.page_archives()) {
    mirror->ReplayQueued(page.page_element().id());
  }
  return mirror;
}

uint32_t ServiceMirror::Apply(const proto::WBDataEvent& event) {
  uint32_t result = 0;
  {
    ScopedWBSdkContext scope(context_);
    result = data_->LoadDataEvent(event);
  }
  if (ChangesOrder(event)) Mark(event.page_id());
  return result;
}

bool ServiceMirror::ParentOf(uint64_t id, uint64_t& parent_id) {
  ScopedWBSdkContext scope(context_);
  auto element = data_->FindElement(id);
  return element && element->GetParentID(parent_id) == 0;
}

void ServiceMirror::LoadPagePackage(const proto::WBDataPageArchive& archive, bool clear) {
  const uint64_t page_id = archive.page_element().id();
  {
    ScopedWBSdkContext scope(context_);
    if (doc_->LoadPagePackage(&archive, clear) == 0) ReplayQueued(page_id);
  }
  Mark(page_id);
}

void ServiceMirror::ReplayQueued(uint64_t page_id) {
  if (data_->QueuedEventCount(page_id) != 0) data_->LoadPageMsgQueue(page_id);
}

void ServiceMirror::Mark(uint64_t page_id) {
  if (page_id == 0 || all_marked_) return;
  if (marked_.size() >= kMaxMarkedPages && marked_.count(page_id) == 0) {
    all_marked_ = true;
    marked_.clear();
    return;
  }
  marked_.insert(page_id);
}

void ServiceMirror::Refused(const proto::WBDataEvent& event) {
  refused_.Note(event);
  Mark(event.page_id());
}

void ServiceMirror::Collect(uint64_t owner_id,
                            std::list<Listing>& lists,
                            size_t depth) {
  auto owner = ElementOf(*data_, owner_id);
  std::list<uint64_t> children;
  if (!owner) return;
  // (A group that never had members may hold no list: here it names none.)
  const bool listed = owner->GetListAttr(data::WBAttr::kElementChildren, children) == 0;
  auto obj = std::dynamic_pointer_cast<data::CWBObj>(owner);
  if (!listed && !(obj && obj->QueryGroup())) return;
  lists.push_back({owner_id, children, listed});
  if (depth >= kMaxDepth) return;
  for (uint64_t id : children) Collect(id, lists, depth + 1);
}

void ServiceMirror::Align(data::CWBData& local, data::CWBDoc& doc) {
  refused_.TakeValues({*data_, *doc_, context_}, {local, doc, CurrentContext()});
  if (marked_.empty() && !all_marked_) return;
  std::list<Listing> lists;
  std::list<uint64_t> pages;
  {
    ScopedWBSdkContext scope(context_);
    for (const auto& page : doc_->Pages()) pages.push_back(page->GetID());
    if (all_marked_) {
      for (const auto& page : doc_->Pages()) Collect(page->GetID(), lists, 0);
    } else {
      for (uint64_t page_id : marked_) Collect(page_id, lists, 0);
    }
  }
  marked_.clear();
  all_marked_ = false;
  doc.OrderPagesLike(pages);
  for (const Listing& listing : lists) {
    auto owner = ElementOf(local, listing.owner);
    std::list<uint64_t> held;
    if (!owner || owner->GetListAttr(data::WBAttr::kElementChildren, held) != 0) continue;
    std::list<uint64_t> aligned = data::CWBElement::OrderIdListLike(held, listing.ids);
    DropHungElsewhere(*owner, listing.ids, aligned);
    if (aligned.empty() && !listing.listed) {
      owner->SetAttribute(data::WBAttr::kElementChildren, nullptr, false);
    } else if (aligned != held) {
      owner->SetChildren(aligned, false);
    }
  }
}

}  // namespace wbsdk::sync
