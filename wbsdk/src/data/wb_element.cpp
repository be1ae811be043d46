// The element's getters, flag word, typed updates, generic store and store copy.
#include "wbsdk/src/data/wb_element.h"

#include "wbsdk/src/util/wb_sdk_context.h"
#include "wbsdk/src/util/wb_sdk_logger.h"

namespace wbsdk::data {
namespace {

constexpr int kLogError = 3;
// These are masks, not bit positions: a word of 5 has kFlag1 and kFlag4 set and kFlag2 clear.
constexpr uint32_t kFlag1 = 1;
constexpr uint32_t kFlag2 = 2;
constexpr uint32_t kFlag4 = 4;

}  // namespace

uint32_t CWBElement::GetElementType(uint32_t& type) const {
  return GetTypedAttr(WBAttr::kElementType, type);
}
uint32_t CWBElement::GetElementID(uint64_t& id) const { return GetTypedAttr(WBAttr::kElementID, id); }
uint32_t CWBElement::GetAttr3(uint32_t& value) const { return GetTypedAttr(WBAttr::kAttr3, value); }
uint32_t CWBElement::GetAttr2(std::string& value) const { return GetTypedAttr(WBAttr::kAttr2, value); }
uint32_t CWBElement::GetAttr4(uint64_t& value) const { return GetTypedAttr(WBAttr::kAttr4, value); }
uint32_t CWBElement::GetAttr5(uint64_t& value) const { return GetTypedAttr(WBAttr::kAttr5, value); }

// Reads the id from the attribute store each time. A missing id and one held as another type both
// come back as 0, so 0 has to be read as "no id".
uint64_t CWBElement::GetID() const {
  uint64_t id = 0;
  return GetTypedAttr(WBAttr::kElementID, id) == 0 ? id : 0;
}

// 3 stands for a type that is missing, empty or held as another type. 0 could not do that job,
// because it is the element type a document carries.
uint32_t CWBElement::GetElementTypeValue() const {
  uint32_t type = 0;
  auto it = attrs_.find(WBAttr::kElementType);
  if (it == attrs_.end() || !it->second) return 3;
  return GetTypedAttr(WBAttr::kElementType, type) == 0 ? type : 3;
}

// The word is written only on success. An element without a flag word gives a failure code, which
// differs from a stored word of 0.
uint32_t CWBElement::CheckFlags(uint32_t& word) const {
  uint32_t read = 0;
  uint32_t result = GetTypedAttr(WBAttr::kFlags, read);
  if (result == 0) word = read;
  return result;
}

// On failure `set` keeps the caller's value, so the result has to be tested before it is used.
// With a word of 6 this gives false and IsFlag2Set gives true, both returning 0.
uint32_t CWBElement::IsFlag1Set(bool& set) const {
  uint32_t word = 0;
  uint32_t result = GetTypedAttr(WBAttr::kFlags, word);
  if (result == 0) set = (word & kFlag1) != 0;
  return result;
}

uint32_t CWBElement::IsFlag2Set(bool& set) const {
  uint32_t word = 0;
  uint32_t result = GetTypedAttr(WBAttr::kFlags, word);
  if (result == 0) set = (word & kFlag2) != 0;
  return result;
}

// Only the one bit changes: the other 31 bits of the word are kept as they are.
uint32_t CWBElement::SetFlagBit(uint32_t bit, bool on) {
  uint32_t word = 0;
  uint32_t result = GetTypedAttr(WBAttr::kFlags, word);
  // A missing flag word is not created here: the failure goes back to the caller and neither an
  // event nor an undo record is made. The word has to be stored before single bits can be
  // switched.
  if (result != 0) return result;
  // `bit` is a mask. Turning on 2 in a word of 5 gives 7, and turning off 4 in 5 gives 1.
  word = on ? (word | bit) : (word & ~bit);
  return UpdateUint32Attr(WBAttr::kFlags, word, true);
}

uint32_t CWBElement::SetFlag2(bool on) { return SetFlagBit(kFlag2, on); }
void CWBElement::SetFlag4(bool on) { SetFlagBit(kFlag4, on); }

void CWBElement::SetElementType(uint32_t type) { UpdateUint32Attr(WBAttr::kElementType, type, true); }
// The undo record is made before the store changes and the event after it, so for this key the
// record carries the old id and the event the new one.
void CWBElement::SetElementID(uint64_t id) { UpdateUint64Attr(WBAttr::kElementID, id, true); }
uint32_t CWBElement::SetAttr2(const std::string& value) {
  UpdateStringAttr(WBAttr::kAttr2, value, true);
  return 0;
}
void CWBElement::SetAttr4(uint64_t value) { UpdateUint64Attr(WBAttr::kAttr4, value, true); }
void CWBElement::SetAttr5(uint64_t value) { UpdateUint64Attr(WBAttr::kAttr5, value, true); }

// Puts the holder straight into the store, with no type check, event or undo record. The reference
// itself is kept, so whoever else holds it sees later in-place updates. An empty holder leaves the
// key present but without a value, and ChangeAttr then refuses that key with 2.
void CWBElement::StoreAttribute(int32_t key, std::shared_ptr<IWBMutableAttrData> value) {
  attrs_[key] = std::move(value);
  NoteStored(key);
}

// Replaces the whole store instead of merging: keys that the source lacks are gone afterwards. No
// event is raised and no undo record is made.
uint32_t CWBElement::CopyAttributesFrom(const std::shared_ptr<CWBElement>& source) {
  if (!source) return 2;
  // Built aside first: the source may be this element.
  AttrStorageMap copy;
  copy.Reserve(source->attrs_.size());
  for (const auto& [key, value] : source->attrs_) {
    // The id is left out so that two elements don't share one. The swap below also drops this
    // element's own id, so GetID gives 0 until one is set.
    if (key == WBAttr::kElementID || !value) continue;
    // Cloned, because updates write into the holder in place: with a shared holder, a change to
    // either element would show up in the other.
    copy.try_emplace(key).first->second = CloneAttrData(value);
  }
  attrs_.swap(copy);
  NoteStored(WBAttr::kElementChildren);
  reserved_word_ = source->reserved_word_;
  // The copy now counts as being on the source's page, so its recorded changes carry that page's
  // id.
  page_ = source->page_;
  return 0;
}

// Stores a value whose type is known only at run time: the key's entry in the type table picks the
// typed update, which then does the storing, recording and notifying.
void CWBElement::SetAttribute(int32_t key, const std::shared_ptr<IWBMutableAttrData>& value,
                              bool record) {
  const auto& table = WBDataProto::GetAttrDataTypeMap();
  auto known = table.find(key);
  if (known == table.end()) {
    util::SdkLog(kLogError,
                 "[CWBElement::SetAttribute] Attribute key %d in WBAttr was not found in "
                 "AttrStorageMap.",
                 key);
    return;
  }
  if (!value) {
    // An empty value removes the key. This path raises no event and makes no undo record, even
    // when `record` is true.
    attrs_.erase(key);
    NoteStored(key);
    return;
  }
  // The holder comes from outside (received values among them): its type is checked, never
  // assumed from the key.
  auto forward = [&]<typename T>(uint32_t (CWBElement::*update)(int32_t, T, bool)) {
    using Value = std::remove_cvref_t<T>;
    const auto* typed = AttrDataAs<Value>(value.get());
    if (typed == nullptr) {
      util::SdkLog(kLogError,
                   "[CWBElement::SetAttribute] Attribute key %d was given a value of another type.",
                   key);
      return;
    }
    Value copy = typed->value;  // the holder may be the one stored under the key
    (this->*update)(key, copy, record);
  };
  switch (known->second) {
    case WBAttrDataType::kBool_t: forward(&CWBElement::UpdateBoolAttr); break;
    case WBAttrDataType::kUint32_t: forward(&CWBElement::UpdateUint32Attr); break;
    case WBAttrDataType::kUint64_t: forward(&CWBElement::UpdateUint64Attr); break;
    case WBAttrDataType::kFloat_t: forward(&CWBElement::UpdateFloatAttr); break;
    case WBAttrDataType::kString_t: forward(&CWBElement::UpdateStringAttr); break;
    // Both codes share one holder type, and the number of floats is not checked against the code.
    case WBAttrDataType::kFloat5_t:
    case WBAttrDataType::kFloatVector_t: forward(&CWBElement::UpdateFloatVectorAttr); break;
    case WBAttrDataType::kFloatUint32Pair_t: forward(&CWBElement::UpdateFloatUint32PairAttr); break;
    case WBAttrDataType::kFloatPair_t: forward(&CWBElement::UpdateFloatPairAttr); break;
    case WBAttrDataType::kUint32Pair_t: forward(&CWBElement::UpdateUint32PairAttr); break;
    case WBAttrDataType::kUint32Vector_t: forward(&CWBElement::UpdateUint32VectorAttr); break;
    case WBAttrDataType::kUint64Vector_t:
    case WBAttrDataType::kUint64Vector2_t: forward(&CWBElement::UpdateUint64VectorAttr); break;
    case WBAttrDataType::kMapFixed64String_t: forward(&CWBElement::UpdateMapAttr); break;
    case WBAttrDataType::kListUint64_t: forward(&CWBElement::UpdateListUint64Attr); break;
    case WBAttrDataType::kAttrUnion_t: forward(&CWBElement::UpdateAttrUnionAttr); break;
    default: break;  // undefined and the wire-only codes store nothing
  }
}

// Decides whether a change can be undone and under which page it is filed. The children of a
// document give (id, 0), an object 7 on page 3 gives (7, 3), and the children of page 3 give (3,
// 3). CWBDoc::IsDocOrPageLevel tells the levels apart by these pairs. Without a record the change
// is still made and announced.
std::unique_ptr<UserOperation> CWBElement::MakeUndoRecord(int32_t key, bool record) {
  if (!record || !IsSDKClientMode()) return nullptr;
  const uint64_t id = GetID();
  if (key == WBAttr::kElementChildren && QueryDoc()) return std::make_unique<UserOperation>(id, 0);
  // page_ is a weak reference: an object whose page is gone, or that was never put on one, gets no
  // record.
  if (auto page = page_.lock()) return std::make_unique<UserOperation>(id, page->GetID());
  if (key == WBAttr::kElementChildren && QueryPage()) return std::make_unique<UserOperation>(id, id);
  return nullptr;  // documents and pages record only their children; objects only on a page
}

// The path that typed updates and appends share: make the record, keep the old value, change the
// holder in place, keep the new value, then raise the event. Nothing compares old and new, so
// writing an equal value still raises an event and can still be recorded.
template <typename T, typename Change>
uint32_t CWBElement::ChangeAttr(int32_t key, bool record, Change&& change, WBDataEventType type,
                                uint32_t append_count) {
  // Has to come first, since the record takes its element id from the store that is about to
  // change.
  std::unique_ptr<UserOperation> operation = MakeUndoRecord(key, record);
  const auto record_key = static_cast<uint32_t>(key);
  auto it = attrs_.find(key);
  // A key present with an empty holder is refused before anything is touched, and the unused
  // record is dropped.
  if (it != attrs_.end() && !it->second) return 2;
  if (it == attrs_.end()) {
    it = attrs_.try_emplace(key).first;
    it->second = attrs_.MakeHolder<T>();
    // An empty "before" entry means that the key did not exist, which differs from any cloned
    // value.
    if (operation) operation->attribute_before.emplace(record_key, nullptr);
  } else {
    // The old value has to be a clone. The holder is changed in place, so keeping its reference
    // would turn a recorded change from 1 to 3 into one from 3 to 3.
    if (operation) operation->attribute_before.emplace(record_key, CloneAttrData(it->second));
    if (AttrDataAs<T>(it->second.get()) == nullptr) {
      // A holder of another type (a received value): replaced, never reinterpreted. On the heap:
      // a key whose type keeps changing would otherwise leave dead holders in blocks.
      it->second = std::make_shared<WBMutableAttrData<T>>();
    }
  }
  // In place: every holder of the reference sees the change.
  change(AttrDataAs<T>(it->second.get())->value);
  NoteStored(key);
  if (operation) operation->attribute_after.emplace(record_key, CloneAttrData(it->second));
  auto event = type == WBDataEventType::kAppendAttribute
                   ? std::make_shared<CWBData_Event>(type, GetID(), this, record_key, append_count)
                   : std::make_shared<CWBData_Event>(type, GetID(), this, record_key);
  // Raised last, so that whoever handles the event reads the new value. The record goes along by
  // reference to its owning pointer, which lets the handler take it over; it is empty when nothing
  // is recorded.
  OnEvent(event, operation);
  return 0;
}

// `value` is the method's own copy, so the caller may pass a reference into this element's store.
// Moving it is fine because ChangeAttr runs the change once.
template <typename T>
uint32_t CWBElement::UpdateAttr(int32_t key, T value, bool record) {
  return ChangeAttr<T>(key, record, [&](T& stored) { stored = std::move(value); });
}

// Adds the id at the end without looking for a duplicate. A missing list is created first, and a
// holder of another type is replaced by a new list, where AppendAttr would refuse.
uint32_t CWBElement::AppendListEntry(int32_t key, uint64_t id, bool record) {
  return ChangeAttr<std::list<uint64_t>>(key, record,
                                         [&](std::list<uint64_t>& list) { list.push_back(id); });
}

// Appends despite its name: two calls with three floats each leave six in the store.
uint32_t CWBElement::SetAttrWithEvent(int32_t key, const std::vector<float>& values,
                                      bool record) {
  return AppendFloatsAttr(key, values, record);
}

// The argument type chooses the holder type in this and the following wrappers. Writing a key
// through a wrapper of another type replaces its holder instead of converting the value.
uint32_t CWBElement::UpdateBoolAttr(int32_t key, bool value, bool record) {
  return UpdateAttr(key, value, record);
}
uint32_t CWBElement::UpdateUint32Attr(int32_t key, uint32_t value, bool record) {
  return UpdateAttr(key, value, record);
}
uint32_t CWBElement::UpdateUint64Attr(int32_t key, uint64_t value, bool record) {
  return UpdateAttr(key, value, record);
}
uint32_t CWBElement::UpdateFloatAttr(int32_t key, float value, bool record) {
  return UpdateAttr(key, value, record);
}
uint32_t CWBElement::UpdateStringAttr(int32_t key, const std::string& value, bool record) {
  return UpdateAttr(key, value, record);
}
uint32_t CWBElement::UpdateFloatVectorAttr(int32_t key, const std::vector<float>& value,
                                           bool record) {
  return UpdateAttr(key, value, record);
}
uint32_t CWBElement::UpdateFloatUint32PairAttr(int32_t key, std::pair<float, uint32_t> value,
                                               bool record) {
  return UpdateAttr(key, value, record);
}
uint32_t CWBElement::UpdateFloatPairAttr(int32_t key, std::pair<float, float> value, bool record) {
  return UpdateAttr(key, value, record);
}
uint32_t CWBElement::UpdateUint32PairAttr(int32_t key, std::pair<uint32_t, uint32_t> value,
                                          bool record) {
  return UpdateAttr(key, value, record);
}
uint32_t CWBElement::UpdateUint32VectorAttr(int32_t key, const std::vector<uint32_t>& value,
                                            bool record) {
  return UpdateAttr(key, value, record);
}
uint32_t CWBElement::UpdateUint64VectorAttr(int32_t key, const std::vector<uint64_t>& value,
                                            bool record) {
  return UpdateAttr(key, value, record);
}
uint32_t CWBElement::UpdateMapAttr(int32_t key, const std::map<uint64_t, std::string>& value,
                                   bool record) {
  return UpdateAttr(key, value, record);
}
uint32_t CWBElement::UpdateListUint64Attr(int32_t key, const std::list<uint64_t>& value,
                                          bool record) {
  return UpdateAttr(key, value, record);
}
uint32_t CWBElement::UpdateAttrUnionAttr(int32_t key, const AttrUnion& value, bool record) {
  return UpdateAttr(key, value, record);
}

// SetAttribute has no case that leads to the int32, int64 and double updates, so these types are
// stored through direct calls.
uint32_t CWBElement::UpdateInt32Attr(int32_t key, int32_t value, bool record) {
  return UpdateAttr(key, value, record);
}
uint32_t CWBElement::UpdateInt64Attr(int32_t key, int64_t value, bool record) {
  return UpdateAttr(key, value, record);
}
uint32_t CWBElement::UpdateDoubleAttr(int32_t key, double value, bool record) {
  return UpdateAttr(key, value, record);
}

// Extends a vector and tells observers how much was added. Appending 4 values to 10 raises an
// event with a count of 4, while the undo record keeps the full vectors of 10 and 14.
template <typename T>
uint32_t CWBElement::AppendAttr(int32_t key, const std::vector<T>& values, bool record) {
  auto it = attrs_.find(key);
  // Only a key that is present can fail here. A missing one passes, and ChangeAttr starts it as an
  // empty vector.
  if (it != attrs_.end() && AttrDataAs<std::vector<T>>(it->second.get()) == nullptr) {
    // No holder, or one of another type (a received value): appending would mix types.
    util::SdkLog(kLogError, "[CWBElement::AppendAttr] Attribute key %d holds no vector to append to.",
                 key);
    return 2;
  }
  return ChangeAttr<std::vector<T>>(
      key, record,
      [&](std::vector<T>& stored) { stored.insert(stored.end(), values.begin(), values.end()); },
      WBDataEventType::kAppendAttribute, static_cast<uint32_t>(values.size()));
}

uint32_t CWBElement::AppendFloatsAttr(int32_t key, const std::vector<float>& values, bool record) {
  return AppendAttr(key, values, record);
}
uint32_t CWBElement::AppendUint32sAttr(int32_t key, const std::vector<uint32_t>& values,
                                       bool record) {
  return AppendAttr(key, values, record);
}
uint32_t CWBElement::AppendUint64sAttr(int32_t key, const std::vector<uint64_t>& values,
                                       bool record) {
  return AppendAttr(key, values, record);
}

// Announces the child list without changing the store, for use when the stored list is already up
// to date.
void CWBElement::NotifyChildrenChanged() {
  auto event = std::make_shared<CWBData_Event>(WBDataEventType::kLocalUpdate, GetID(), this,
                                               static_cast<uint32_t>(WBAttr::kElementChildren));
  // OnEvent takes a reference to an owning pointer, so an empty one is passed to say that there is
  // nothing to undo.
  std::unique_ptr<UserOperation> none;
  OnEvent(event, none);
}

}  // namespace wbsdk::data
