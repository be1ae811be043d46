// The element: the node of the whiteboard data model (documents, pages and objects are elements)
// holding all persistent state as typed attributes, with the typed updates that record undo data
// and fire a data event for every change.
#pragma once

#include <cstdint>
#include <iterator>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <type_traits>
#include <unordered_set>
#include <utility>
#include <vector>

#include "wbsdk/src/data/wb_attr_data.h"
#include "wbsdk/src/data/wb_attr_store.h"
#include "wbsdk/src/data/wb_attr_table.h"
#include "wbsdk/src/data/wb_children_index.h"
#include "wbsdk/src/data/wb_data_event.h"

class CompFixed64ArrayReorder;

namespace wbsdk::data {

// A set of element ids, as the z-order operations take it.
using WBIdSet = std::set<uint64_t>;

// One weak self-reference shared by every interface of a node.
class IWBEnableSharedFromThisBase
    : public std::enable_shared_from_this<IWBEnableSharedFromThisBase> {
 public:
  virtual ~IWBEnableSharedFromThisBase() = default;
};

// T's own face of the node. Only T (directly, or through a face template made for T) derives
// from IWBEnableSharedFromThis<T>, so this subobject always lies within a T: the pointer is
// adjusted statically and shares the node's ownership, where a dynamic cast from the shared
// base would search the whole class graph on every query.
template <typename T>
class IWBEnableSharedFromThis : public virtual IWBEnableSharedFromThisBase {
 public:
  std::shared_ptr<T> SharedFromThis() {
    std::shared_ptr<IWBEnableSharedFromThisBase> owner = weak_from_this().lock();
    if (!owner) return nullptr;
    return std::shared_ptr<T>(std::move(owner), static_cast<T*>(this));
  }
};

class IWBElement;
class IWBObj;  // the object interface: wb_obj.h

// The faces of the document and page kinds; each hands out its node as an element. Their own
// operations belong to the documents and pages that implement them.
class IWBDoc : public IWBEnableSharedFromThis<IWBDoc> {
 public:
  virtual std::shared_ptr<IWBElement> QueryElement() = 0;
};
class IWBPage : public IWBEnableSharedFromThis<IWBPage> {
 public:
  virtual std::shared_ptr<IWBElement> QueryElement() = 0;
  // The registered element of that id as an object (empty when it is none) and 0; 3 when no
  // element of that id is registered.
  virtual uint32_t GetObjByID(uint64_t id, std::shared_ptr<IWBObj>& obj) = 0;
};

class IWBElement : public IWBEnableSharedFromThis<IWBElement> {
 public:
  ~IWBElement() override = default;
  // Getters: 6 when the key is missing (output untouched), 2 when it holds a value of another
  // type (output untouched), 0 otherwise (zero for a key present without a value).
  virtual uint32_t GetElementType(uint32_t& type) const = 0;
  virtual uint32_t GetElementID(uint64_t& id) const = 0;
  virtual uint32_t GetAttr3(uint32_t& value) const = 0;
  virtual uint32_t GetAttr2(std::string& value) const = 0;
  virtual uint32_t GetAttr4(uint64_t& value) const = 0;
  virtual uint32_t GetAttr5(uint64_t& value) const = 0;
  virtual uint32_t IsFlag1Set(bool& set) const = 0;
  // Reads the flag word (0 without a value) and changes nothing.
  virtual uint32_t CheckFlags(uint32_t& word) const = 0;
  virtual uint32_t IsFlag2Set(bool& set) const = 0;
  virtual uint32_t SetFlag2(bool on) = 0;
  virtual std::shared_ptr<IWBDoc> QueryDoc() = 0;
  virtual std::shared_ptr<IWBPage> QueryPage() = 0;
  virtual std::shared_ptr<IWBObj> QueryObj() = 0;

  // The children list (key 7), back to front. GetChildren: 0, the list cleared and refilled.
  virtual uint32_t GetChildren(std::list<uint64_t>& children) const = 0;
  virtual uint32_t AddChild(uint64_t id) = 0;
  virtual uint32_t RemoveChild(uint64_t id) = 0;
  virtual uint32_t SetChildren(const std::list<uint64_t>& children) = 0;
  virtual uint32_t AddChildElement(const std::shared_ptr<IWBElement>& child) = 0;
  virtual uint32_t RemoveChildElement(const std::shared_ptr<IWBElement>& child) = 0;

  // The parent id (key 6) and the parent element.
  virtual uint32_t SetParentID(uint64_t id) = 0;
  virtual uint32_t SetParentIDEx(uint64_t id, bool record) = 0;
  virtual uint32_t SetParent(const std::shared_ptr<IWBElement>& parent) = 0;
  virtual uint32_t GetParentID(uint64_t& id) const = 0;
  virtual uint32_t GetParent(std::shared_ptr<IWBElement>& parent) = 0;
};

class CWBElement : public IWBData_EventListner, public IWBElement {
 public:
  using AttrStorageMap = WBAttrStore;

  ~CWBElement() override = default;
  CWBElement(const CWBElement&) = delete;
  CWBElement& operator=(const CWBElement&) = delete;

  uint32_t GetElementType(uint32_t& type) const override;
  uint32_t GetElementID(uint64_t& id) const override;
  uint32_t GetAttr3(uint32_t& value) const override;
  uint32_t GetAttr2(std::string& value) const override;
  uint32_t GetAttr4(uint64_t& value) const override;
  uint32_t GetAttr5(uint64_t& value) const override;
  uint32_t IsFlag1Set(bool& set) const override;
  uint32_t CheckFlags(uint32_t& word) const override;
  uint32_t IsFlag2Set(bool& set) const override;
  uint32_t SetFlag2(bool on) override;
  void SetFlag4(bool on);

  // Replaces this store by clones of the source's values (all but the element id), without
  // recording or events; takes over the reserved word and the page reference. 2 for no source.
  virtual uint32_t CopyAttributesFrom(const std::shared_ptr<CWBElement>& source);

  std::shared_ptr<IWBDoc> QueryDoc() override { return QueryNone<IWBDoc>(); }
  std::shared_ptr<IWBPage> QueryPage() override { return QueryNone<IWBPage>(); }
  std::shared_ptr<IWBObj> QueryObj() override { return QueryNone<IWBObj>(); }

  // Children and z-order. The end of the list is the front. The record flag is the typed
  // updates' one.
  // 6 key missing (list untouched); 2 a value of another type (list untouched); 0 otherwise
  // (list untouched for a key without value, else replaced by a copy).
  uint32_t GetListAttr(int32_t key, std::list<uint64_t>& list) const;
  uint32_t GetChildren(std::list<uint64_t>& children) const override;
  uint32_t AddChild(uint64_t id) override { return AddChild(id, true); }
  // Appends the id unless it is listed already (then nothing is stored or fired); 0.
  uint32_t AddChild(uint64_t id, bool record);
  uint32_t RemoveChild(uint64_t id) override { return RemoveChild(id, true); }
  // Removes every occurrence; stores only when something was removed; 0.
  uint32_t RemoveChild(uint64_t id, bool record);
  uint32_t SetChildren(const std::list<uint64_t>& children) override {
    return SetChildren(children, true);
  }
  uint32_t SetChildren(const std::list<uint64_t>& children, bool record);
  uint32_t GetChildCount() const;
  // Inserts the ids not yet listed, in their order, right after the first child equal to the
  // anchor (at the end when none is).
  void InsertChildrenAfter(const std::vector<uint64_t>& ids, uint64_t anchor, bool record);
  // Stores the list without the given ids.
  void ReplaceChildren(const WBIdSet& ids, bool record);
  // Whether at least one of the children could move one place toward the front (back); 3 with
  // false when an id is not a child.
  uint32_t CanMoveChildrenForward(bool& can, WBIdSet ids) const;
  uint32_t CanMoveChildrenBackward(bool& can, WBIdSet ids) const;
  // 0 for an empty set, else the reorder's result.
  uint32_t MoveChildrenToFront(const WBIdSet& ids, bool record);
  uint32_t MoveChildrenToBack(const WBIdSet& ids, bool record);
  uint32_t MoveChildrenOneForward(const WBIdSet& ids, bool record);
  uint32_t MoveChildrenOneBackward(const WBIdSet& ids, bool record);
  // Reorders a list attribute as the request says, stores it (recorded as a list update whose
  // plain event stays on the page) and fires one reorder event. 3, with nothing changed or
  // fired, for a key that is missing or no list, a request without a known move, or a move the
  // list refuses (an id that is not listed, more ids than entries).
  uint32_t ReorderAttribute(int32_t key, const CompFixed64ArrayReorder& request, bool record);
  // The move of ReorderAttribute on a bare list: false, with the list untouched, for a request
  // without a known move or one the list refuses.
  static bool ReorderIdList(std::list<uint64_t>& list, const CompFixed64ArrayReorder& request);
  // `list` with the ids that `order` lists too put into `order`'s order, in the places they hold
  // in `list`; the others keep their places. Nothing is added or dropped.
  static std::list<uint64_t> OrderIdListLike(const std::list<uint64_t>& list,
                                             const std::list<uint64_t>& order);
  // Swaps the event forwarding of the page this element is or lies on; 6 when there is none.
  uint32_t SetPageForwardsEvents(bool forward, bool& previous);
  // The order key of the first entry of the id in the children list (larger is further to the
  // front), or none when the id is not listed. From the index kept beside the list.
  std::optional<int64_t> ChildOrderKey(uint64_t id) const;

  // Parent links. Documents and pages keep the parent id as any attribute; objects resolve it
  // on their page.
  uint32_t AddChildElement(const std::shared_ptr<IWBElement>& child) override;
  uint32_t RemoveChildElement(const std::shared_ptr<IWBElement>& child) override;
  uint32_t SetParentID(uint64_t id) override { return SetParentIDEx(id, true); }
  uint32_t SetParentIDEx(uint64_t id, bool record) override;
  uint32_t SetParent(const std::shared_ptr<IWBElement>& parent) override;
  uint32_t GetParentID(uint64_t& id) const override;
  uint32_t GetParent(std::shared_ptr<IWBElement>& parent) override;

  void SetElementType(uint32_t type);
  void SetElementID(uint64_t id);
  uint32_t SetAttr2(const std::string& value);
  void SetAttr4(uint64_t value);
  void SetAttr5(uint64_t value);
  // Attribute 1, 0 without one.
  uint64_t GetID() const;
  // Attribute 0, 3 without one.
  uint32_t GetElementTypeValue() const;

  // The generic store: converts by the key table to the typed update; an empty value removes
  // the key without recording or event; unknown keys are logged and ignored.
  void SetAttribute(int32_t key, const std::shared_ptr<IWBMutableAttrData>& value, bool record);

  // The typed updates: store the value (in place when the key already holds one of its type),
  // record before and after while recording is on, and fire a kUpdateAttribute event. 0 stored;
  // 2 the key is present without a value (nothing stored, nothing fired).
  uint32_t UpdateBoolAttr(int32_t key, bool value, bool record);
  uint32_t UpdateUint32Attr(int32_t key, uint32_t value, bool record);
  uint32_t UpdateUint64Attr(int32_t key, uint64_t value, bool record);
  uint32_t UpdateFloatAttr(int32_t key, float value, bool record);
  uint32_t UpdateStringAttr(int32_t key, const std::string& value, bool record);
  uint32_t UpdateFloatVectorAttr(int32_t key, const std::vector<float>& value, bool record);
  uint32_t UpdateFloatUint32PairAttr(int32_t key, std::pair<float, uint32_t> value, bool record);
  uint32_t UpdateFloatPairAttr(int32_t key, std::pair<float, float> value, bool record);
  uint32_t UpdateUint32PairAttr(int32_t key, std::pair<uint32_t, uint32_t> value, bool record);
  uint32_t UpdateUint32VectorAttr(int32_t key, const std::vector<uint32_t>& value, bool record);
  uint32_t UpdateUint64VectorAttr(int32_t key, const std::vector<uint64_t>& value, bool record);
  uint32_t UpdateMapAttr(int32_t key, const std::map<uint64_t, std::string>& value, bool record);
  uint32_t UpdateListUint64Attr(int32_t key, const std::list<uint64_t>& value, bool record);
  uint32_t UpdateAttrUnionAttr(int32_t key, const AttrUnion& value, bool record);
  // The append of a float list as the objects make it (a scribble growing): AppendFloatsAttr.
  uint32_t SetAttrWithEvent(int32_t key, const std::vector<float>& values, bool record);
  // The value types no key of the table has; received nested values and unknown keys use them.
  uint32_t UpdateInt32Attr(int32_t key, int32_t value, bool record);
  uint32_t UpdateInt64Attr(int32_t key, int64_t value, bool record);
  uint32_t UpdateDoubleAttr(int32_t key, double value, bool record);

  // The appends: add the values at the end of the stored vector (a new vector of them when the
  // key is missing), record before and after while recording is on, and fire a kAppendAttribute
  // event with the number of values. 0 stored; 2 the key is present without a value or holds a
  // value of another type (nothing stored, nothing fired).
  uint32_t AppendFloatsAttr(int32_t key, const std::vector<float>& values, bool record);
  uint32_t AppendUint32sAttr(int32_t key, const std::vector<uint32_t>& values, bool record);
  uint32_t AppendUint64sAttr(int32_t key, const std::vector<uint64_t>& values, bool record);

  // A local notification that the children list was rewritten: kLocalUpdate for key 7.
  void NotifyChildrenChanged();

  // The store as it is, for the readers that walk it (copies, the wire conversion).
  const AttrStorageMap& Attributes() const { return attrs_; }
  // Room for that many attributes in all, made at once: a record says how many it brings.
  void ReserveAttributes(size_t count) { attrs_.Reserve(count); }
  // Stores a holder under a key as given (an empty one included), without conversion, recording
  // or event: the received-value path that brings holders of its own.
  void StoreAttribute(int32_t key, std::shared_ptr<IWBMutableAttrData> value);
  // A whole record's value for an element nothing can observe yet (a new object, a page on no
  // document): stored straight into its holder, with no undo record and no data event, since
  // nothing could take either. As the typed updates do, a holder of another type is replaced and
  // a later value of a key replaces an earlier one. 0 stored; 2 the key is present without a
  // value (nothing stored).
  template <typename T>
  uint32_t StoreFreshAttr(int32_t key, T value);
  // The append of the typed appends for such an element: 0 stored; 2 the key is present without
  // a value or holds a value of another type (nothing stored).
  template <typename T, typename Values>
  uint32_t AppendFreshAttr(int32_t key, const Values& values);

  // The page the element lies on; set by the page when it takes the element.
  void SetPageElement(const std::weak_ptr<CWBElement>& page) { page_ = page; }
  std::shared_ptr<CWBElement> PageElement() const { return page_.lock(); }

 protected:
  CWBElement() = default;

  template <typename Interface>
  static std::shared_ptr<Interface> QueryNone() {
    return nullptr;
  }

  // Reads a single value by the getter rule above.
  template <typename T>
  uint32_t GetTypedAttr(int32_t key, T& out) const {
    auto it = attrs_.find(key);
    if (it == attrs_.end()) return 6;
    if (!it->second) {
      if constexpr (std::is_arithmetic_v<T>) out = T{};
      return 0;
    }
    const auto* typed = AttrDataAs<T>(it->second.get());
    if (typed == nullptr) return 2;
    out = typed->value;
    return 0;
  }

 private:
  // The typed update's steps around a change of the stored value in place.
  template <typename T, typename Change>
  uint32_t ChangeAttr(int32_t key, bool record, Change&& change,
                      WBDataEventType type = WBDataEventType::kUpdateAttribute,
                      uint32_t append_count = 0);
  template <typename T>
  uint32_t UpdateAttr(int32_t key, T value, bool record);
  template <typename T>
  uint32_t AppendAttr(int32_t key, const std::vector<T>& values, bool record);
  // A list update that appends one id, without copying the list.
  uint32_t AppendListEntry(int32_t key, uint64_t id, bool record);
  std::unique_ptr<UserOperation> MakeUndoRecord(int32_t key, bool record);
  uint32_t SetFlagBit(uint32_t bit, bool on);
  // Every store under a key that may be the children list counts, so that the index beside the
  // list knows it no longer describes it.
  void NoteStored(int32_t key) {
    if (key == WBAttr::kElementChildren) ++children_generation_;
  }
  // The stored children list read in place (null when there is none or it holds no list).
  const std::list<uint64_t>* StoredChildren() const;
  WBChildrenIndex::Stamp ChildrenStamp() const;
  // The index, first brought in step with the list when some store changed it behind its back.
  const WBChildrenIndex& ChildrenIndex() const;
  // After a reorder's own list store: the keys of the moved ids follow where they can.
  void FollowMoveInIndex(const std::list<uint64_t>& list,
                         const std::unordered_set<uint64_t>& selected, uint32_t move);

  uint64_t reserved_word_ = 0;
  std::weak_ptr<CWBElement> page_;
  AttrStorageMap attrs_;
  uint64_t children_generation_ = 0;
  mutable WBChildrenIndex children_index_;
};

template <typename T>
uint32_t CWBElement::StoreFreshAttr(int32_t key, T value) {
  auto [it, made] = attrs_.try_emplace(key);
  if (!made && !it->second) return 2;
  NoteStored(key);
  if (auto* held = AttrDataAs<T>(it->second.get())) {
    held->value = std::move(value);
  } else {
    it->second = attrs_.MakeHolder<T>(std::move(value));
  }
  return 0;
}

template <typename T, typename Values>
uint32_t CWBElement::AppendFreshAttr(int32_t key, const Values& values) {
  auto [it, made] = attrs_.try_emplace(key);
  NoteStored(key);
  if (made) {
    it->second = attrs_.MakeHolder<std::vector<T>>(std::vector<T>(values.begin(), values.end()));
    return 0;
  }
  auto* held = AttrDataAs<std::vector<T>>(it->second.get());
  if (held == nullptr) return 2;
  held->value.insert(held->value.end(), values.begin(), values.end());
  return 0;
}

}  // namespace wbsdk::data
