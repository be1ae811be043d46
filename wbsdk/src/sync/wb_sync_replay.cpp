#include "wbsdk/src/sync/wb_sync_replay.h"

#include <algorithm>

#include "wbsdk/src/data/wb_attr_table.h"
#include "wbsdk/src/data/wb_data.h"
#include "wbsdk/src/data/wb_data_event.h"
#include "wbsdk/src/data/wb_doc.h"
#include "wbsdk/src/data/wb_element.h"
#include "wbsdk/src/proto/wb_data_proto.h"
#include "wbsdk/src/util/wb_sdk_logger.h"

namespace wbsdk::sync {

using data::WBDataEventType;
using Kind = OwnEditReplay::Edit::Kind;

namespace {

constexpr int kLogError = 3;
constexpr AttrOperation kOverwrite = AttrOperation::kAttrOverwrite;
constexpr AttrOperation kAppendToArray = AttrOperation::kAttrAppendToArray;
constexpr AttrOperation kReorderArray = AttrOperation::kAttrReorderArray;

WBDataEventType TypeOf(const proto::WBDataEvent& event) {
  return static_cast<WBDataEventType>(event.data_event_type());
}

// The parent a received or written object record names; the page when it names none.
uint64_t ParentOf(const WBDataElement& record, uint64_t page_id) {
  for (const WBAttribute& attribute : record.attributes()) {
    if (attribute.attr_id() != static_cast<uint32_t>(data::WBAttr::kParentID)) continue;
    if (attribute.attr_data_case() == WBAttribute::kValFixed64 && attribute.val_fixed64() != 0) {
      return attribute.val_fixed64();
    }
    return page_id;
  }
  return page_id;
}

bool WithinWireLimits(const WBAttribute& attribute) {
  using Limits = proto::WBWireLimits;
  switch (attribute.attr_data_case()) {
    case WBAttribute::kValFixed64ArrayReorder:
      return static_cast<size_t>(attribute.val_fixed64_array_reorder().val_size()) <=
             Limits::kMaxIds;
    case WBAttribute::kValFixed64List:
      return static_cast<size_t>(attribute.val_fixed64_list().val_size()) <= Limits::kMaxIds;
    case WBAttribute::kValFloatArray:
      return static_cast<size_t>(attribute.val_float_array().val_size()) <= Limits::kMaxFloats;
    default:
      return true;
  }
}

// The children list an added record carries; null when it carries none or an empty one.
const google::protobuf::RepeatedField<uint64_t>* ChildrenOf(const WBDataElement& record) {
  for (const WBAttribute& attribute : record.attributes()) {
    if (attribute.attr_id() != static_cast<uint32_t>(data::WBAttr::kElementChildren)) continue;
    if (attribute.attr_data_case() != WBAttribute::kValFixed64List ||
        !WithinWireLimits(attribute) || attribute.val_fixed64_list().val_size() == 0) {
      return nullptr;
    }
    return &attribute.val_fixed64_list().val();
  }
  return nullptr;
}

// The changes of replayed values an event carries, in the order the service applies them. A
// delete names the page's list; the list that held the object is found by the caller.
std::vector<OwnEditReplay::Edit> EditsOf(const proto::WBDataEvent& event) {
  std::vector<OwnEditReplay::Edit> edits;
  const uint64_t page_id = event.page_id();
  auto edit = [&](Kind kind, uint64_t element, int32_t key) -> OwnEditReplay::Edit& {
    OwnEditReplay::Edit& made = edits.emplace_back();
    made.kind = kind;
    made.element = element;
    made.key = key;
    made.page_id = page_id;
    return made;
  };
  const auto type = TypeOf(event);
  for (const WBDataElement& record : event.elements()) {
    if (type == WBDataEventType::kAddObj || type == WBDataEventType::kAddPage) {
      // An added page or group brings its children list in its record (a page brought back is
      // announced so, its objects following as adds of ids that list already holds): the
      // service takes that list, and the adds that follow leave it as it is.
      if (const auto* children = ChildrenOf(record)) {
        edit(Kind::kOverwrite, record.id(), data::WBAttr::kElementChildren)
            .ids.assign(children->begin(), children->end());
      }
      if (type == WBDataEventType::kAddObj && page_id != 0) {
        edit(Kind::kAdd, ParentOf(record, page_id), data::WBAttr::kElementChildren).id =
            record.id();
      }
      continue;
    }
    if (type == WBDataEventType::kDeleteElement) {
      if (page_id != 0 && record.id() != page_id) {
        edit(Kind::kRemove, page_id, data::WBAttr::kElementChildren).id = record.id();
      }
      continue;
    }
    if (type != WBDataEventType::kUpdateAttribute && type != WBDataEventType::kAppendAttribute) {
      continue;
    }
    for (const WBAttribute& attribute : record.attributes()) {
      const auto key = static_cast<int32_t>(attribute.attr_id());
      const auto member = attribute.attr_data_case();
      // Values beyond the wire's limits are skipped by the loaders, at the service as here.
      if (!WithinWireLimits(attribute)) continue;
      if (key == data::WBAttr::kElementChildren) {
        if (attribute.operation() == kReorderArray &&
            member == WBAttribute::kValFixed64ArrayReorder) {
          edit(Kind::kReorder, record.id(), key).reorder = attribute.val_fixed64_array_reorder();
        } else if (attribute.operation() == kOverwrite && member == WBAttribute::kValFixed64List) {
          const auto& ids = attribute.val_fixed64_list().val();
          edit(Kind::kOverwrite, record.id(), key).ids.assign(ids.begin(), ids.end());
        }
        continue;
      }
      if (member != WBAttribute::kValFloatArray) continue;
      const auto& values = attribute.val_float_array().val();
      if (attribute.operation() == kAppendToArray) {
        edit(Kind::kAppend, record.id(), key).floats.assign(values.begin(), values.end());
      } else if (attribute.operation() == kOverwrite) {
        edit(Kind::kOverwrite, record.id(), key).floats.assign(values.begin(), values.end());
      }
    }
  }
  return edits;
}

// The float array the element holds under the key; false when it holds none.
bool ReadFloats(const data::CWBElement& element, int32_t key, std::vector<float>& out) {
  auto it = element.Attributes().find(key);
  if (it == element.Attributes().end() || !it->second) return false;
  const auto* stored = data::AttrDataAs<std::vector<float>>(it->second.get());
  if (stored == nullptr) return false;
  out = stored->value;
  return true;
}

std::shared_ptr<data::CWBElement> ElementOf(data::CWBData& wbdata, uint64_t id) {
  return std::dynamic_pointer_cast<data::CWBElement>(wbdata.FindElement(id));
}

}  // namespace

bool OwnEditReplay::IsChildren(const Target& target) {
  return target.second == data::WBAttr::kElementChildren;
}

std::vector<OwnEditReplay::Edit> OwnEditReplay::Collect(const data::CWBData_Event& event,
                                                        const proto::WBDataEvent& out) {
  std::vector<Edit> edits = EditsOf(out);
  for (Edit& edit : edits) {
    if (edit.kind == Kind::kRemove && event.children_owner_ != 0) {
      edit.element = event.children_owner_;
    }
    const bool list_write = edit.kind == Kind::kOverwrite && IsChildren({edit.element, edit.key});
    if (edit.kind == Kind::kRemove || edit.kind == Kind::kReorder || list_write) {
      if (event.children_owner_ == edit.element) edit.before = event.children_before_;
    }
  }
  return edits;
}

void OwnEditReplay::Track(data::CWBData& wbdata, std::vector<Edit> edits,
                          const std::string& message_key) {
  for (Edit& edit : edits) {
    const Target target{edit.element, edit.key};
    if (IsChildren(target) && grouping_.count(edit.page_id) != 0) continue;
    auto it = values_.find(target);
    if (it == values_.end()) {
      // Float arrays are replayed from their first own append on: a value that is only ever
      // overwritten (a transform) ends in the service's order through the echo of the last own
      // overwrite, and one overwritten before an append gets its service value from that echo.
      if (!IsChildren(target) && edit.kind != Kind::kAppend) continue;
      if (values_.size() >= kMaxValues) {
        util::SdkLog(kLogError, "[OwnEditReplay::Track] too many values in flight, element %llu "
                     "is not replayed.", static_cast<unsigned long long>(edit.element));
        continue;
      }
      // The first own change in flight: the service's value is the local one without it.
      Value value;
      value.page_id = edit.page_id;
      auto element = ElementOf(wbdata, edit.element);
      if (IsChildren(target)) {
        std::list<uint64_t> local;
        if (element) element->GetListAttr(edit.key, local);
        switch (edit.kind) {
          case Kind::kAdd:
            local.remove(edit.id);
            value.known = true;
            break;
          case Kind::kRemove:
          case Kind::kReorder:
          case Kind::kOverwrite:
            value.known = edit.before != nullptr;
            if (edit.before) local = *edit.before;
            break;
          default:
            break;
        }
        value.ids = std::move(local);
      } else if (edit.kind == Kind::kAppend) {
        std::vector<float> local;
        if (element && ReadFloats(*element, edit.key, local) &&
            local.size() >= edit.floats.size()) {
          local.resize(local.size() - edit.floats.size());
          value.known = true;
          value.floats = std::move(local);
        }
      }
      it = values_.emplace(target, std::move(value)).first;
    }
    edit.before.reset();
    it->second.own.emplace_back(message_key, std::move(edit));
    in_flight_.insert(message_key);
  }
}

void OwnEditReplay::Apply(Value& value, const Edit& edit) {
  switch (edit.kind) {
    case Kind::kAppend:
      value.floats.insert(value.floats.end(), edit.floats.begin(), edit.floats.end());
      break;
    case Kind::kOverwrite:
      // A children list is taken only with the ids it holds, as the loaders take it: one written
      // before a peer's add or delete arrived changes nothing at the service.
      if (edit.key == data::WBAttr::kElementChildren && value.known &&
          data::WBIdSet(edit.ids.begin(), edit.ids.end()) !=
              data::WBIdSet(value.ids.begin(), value.ids.end())) {
        break;
      }
      value.floats = edit.floats;
      value.ids = edit.ids;
      value.known = true;
      break;
    case Kind::kAdd:
      if (std::find(value.ids.begin(), value.ids.end(), edit.id) == value.ids.end()) {
        value.ids.push_back(edit.id);
      }
      break;
    case Kind::kRemove:
      value.ids.remove(edit.id);
      break;
    case Kind::kReorder:
      // A move the list refuses changes nothing, at the service as here.
      data::CWBElement::ReorderIdList(value.ids, edit.reorder);
      break;
  }
}

void OwnEditReplay::Advance(const proto::WBDataEvent& event, std::vector<Target>& touched) {
  const auto type = TypeOf(event);
  if (type == WBDataEventType::kGroupObjects || type == WBDataEventType::kUngroupObjects) {
    LetGoChildren(event.page_id());
    return;
  }
  if (type == WBDataEventType::kDeleteElement) {
    for (const WBDataElement& record : event.elements()) {
      if (record.id() == event.page_id() || event.page_id() == 0) DropPage(record.id(), touched);
      // A deleted element's own values go with it. Own changes still in flight were made after
      // the delete (answers come in order), on the element an own restore brought back: they
      // stay, to be replayed on the value that restore gives the service.
      for (auto it = values_.lower_bound({record.id(), INT32_MIN});
           it != values_.end() && it->first.first == record.id();) {
        if (it->second.own.empty()) {
          it = values_.erase(it);
          continue;
        }
        it->second.known = false;
        it->second.floats.clear();
        it->second.ids.clear();
        ++it;
      }
      // It leaves whichever list of the page held it (an id stands in one list only).
      for (auto& [target, value] : values_) {
        if (!IsChildren(target) || value.page_id != event.page_id()) continue;
        const size_t before = value.ids.size();
        value.ids.remove(record.id());
        if (value.ids.size() != before) touched.push_back(target);
      }
    }
    return;
  }
  if (type == WBDataEventType::kAddObj) {
    // An added (or restored) object's values are the service's as its record gives them.
    for (const WBDataElement& record : event.elements()) {
      for (const WBAttribute& attribute : record.attributes()) {
        auto it = values_.find({record.id(), static_cast<int32_t>(attribute.attr_id())});
        if (it == values_.end() || IsChildren(it->first) ||
            attribute.attr_data_case() != WBAttribute::kValFloatArray ||
            !WithinWireLimits(attribute)) {
          continue;
        }
        const auto& floats = attribute.val_float_array().val();
        it->second.floats.assign(floats.begin(), floats.end());
        it->second.known = true;
        touched.push_back(it->first);
      }
    }
  }
  for (const Edit& edit : EditsOf(event)) {
    const Target target{edit.element, edit.key};
    auto it = values_.find(target);
    if (it == values_.end()) continue;
    // An append to a value not known stays unknown; an overwrite makes it known.
    Apply(it->second, edit);
    touched.push_back(target);
  }
}

void OwnEditReplay::LetGoChildren(uint64_t page_id) {
  for (auto it = values_.begin(); it != values_.end();) {
    const bool drop = IsChildren(it->first) && it->second.page_id == page_id;
    it = drop ? values_.erase(it) : std::next(it);
  }
}

void OwnEditReplay::HoldChildren(uint64_t page_id, const std::string& message_key) {
  LetGoChildren(page_id);
  grouping_[page_id].insert(message_key);
}

void OwnEditReplay::Answered(const std::string& message_key) {
  for (auto it = grouping_.begin(); it != grouping_.end();) {
    it->second.erase(message_key);
    it = it->second.empty() ? grouping_.erase(it) : std::next(it);
  }
}

void OwnEditReplay::DropPage(uint64_t page_id, std::vector<Target>& touched) {
  // Values on a deleted page go with it, as a deleted element's do: own changes still in flight
  // reach the service after the deletion, where they apply if the page came back meanwhile (an
  // own or a peer's restore), so they stay, on a value the restore's records make known again.
  for (auto it = values_.begin(); it != values_.end();) {
    if (it->second.page_id != page_id) {
      ++it;
    } else if (it->second.own.empty()) {
      it = values_.erase(it);
    } else {
      it->second.known = false;
      it->second.floats.clear();
      it->second.ids.clear();
      ++it;
    }
  }
  touched.erase(std::remove_if(touched.begin(), touched.end(),
                               [&](const Target& t) { return values_.count(t) == 0; }),
                touched.end());
}

void OwnEditReplay::Forget(const std::string& message_key, std::vector<Target>& touched) {
  auto counted = in_flight_.find(message_key);
  if (counted == in_flight_.end()) return;
  for (auto& [target, value] : values_) {
    auto& own = value.own;
    const size_t before = own.size();
    // Answers come in the order the changes were sent: the front first.
    while (!own.empty() && own.front().first == message_key) own.pop_front();
    if (own.size() == before) {
      own.erase(std::remove_if(own.begin(), own.end(),
                               [&](const auto& entry) { return entry.first == message_key; }),
                own.end());
    }
    if (own.size() != before) touched.push_back(target);
  }
  in_flight_.erase(counted);
}

void OwnEditReplay::Show(data::CWBData& wbdata, const std::string& doc_id,
                         const std::vector<Target>& touched) {
  for (const Target& target : touched) {
    auto it = values_.find(target);
    if (it == values_.end()) continue;
    Value& value = it->second;
    Value shown;
    shown.known = value.known;
    shown.floats = value.floats;
    shown.ids = value.ids;
    for (const auto& [key, edit] : value.own) {
      if (!shown.known && edit.kind != Kind::kOverwrite) break;
      Apply(shown, edit);
    }
    const bool settled = value.own.empty();
    const uint64_t page_id = value.page_id;
    if (settled) values_.erase(it);
    if (values_.empty()) in_flight_.clear();
    if (!shown.known) continue;
    auto element = ElementOf(wbdata, target.first);
    if (!element) continue;
    if (IsChildren(target)) {
      // Only the order is replayed: the loaders decide what a list holds, and a value kept
      // across an own deletion and restore of the page can name objects the page no longer has.
      std::list<uint64_t> local;
      element->GetListAttr(target.second, local);
      std::list<uint64_t> ordered = data::CWBElement::OrderIdListLike(local, shown.ids);
      if (local != ordered) element->SetChildren(ordered, false);
      // A document's children are its pages: the page list follows.
      if (auto doc = std::dynamic_pointer_cast<data::CWBDoc>(element)) doc->OrderPagesLike(ordered);
      continue;
    }
    std::vector<float> local;
    if (!ReadFloats(*element, target.second, local) || local == shown.floats) continue;
    // Through the loader, so that the object's local state follows its new points.
    proto::WBDataEvent rewrite;
    rewrite.set_doc_id(doc_id);
    rewrite.set_page_id(page_id);
    rewrite.set_data_event_type(static_cast<uint32_t>(WBDataEventType::kUpdateAttribute));
    WBDataElement* record = rewrite.add_elements();
    record->set_id(target.first);
    WBAttribute* attribute = record->add_attributes();
    attribute->set_attr_id(static_cast<uint32_t>(target.second));
    attribute->set_operation(kOverwrite);
    attribute->mutable_val_float_array()->mutable_val()->Add(shown.floats.begin(),
                                                             shown.floats.end());
    wbdata.LoadDataEvent(rewrite);
  }
}

void OwnEditReplay::Received(data::CWBData& wbdata, const proto::WBDataEvent& event,
                             const std::string& message_key) {
  Answered(message_key);
  if (values_.empty()) return;
  std::vector<Target> touched;
  Advance(event, touched);
  Forget(message_key, touched);
  std::sort(touched.begin(), touched.end());
  touched.erase(std::unique(touched.begin(), touched.end()), touched.end());
  Show(wbdata, event.doc_id(), touched);
}

void OwnEditReplay::Refused(data::CWBData& wbdata, const std::string& doc_id,
                            const std::string& message_key) {
  Answered(message_key);
  if (values_.empty()) return;
  std::vector<Target> touched;
  Forget(message_key, touched);
  Show(wbdata, doc_id, touched);
}

}  // namespace wbsdk::sync
