// From the data model to wire records: the known-types table, elements whole, by keys and as
// updates, appends and reorders, nested values and group events.
#include <iterator>

#include "wbsdk/src/data/wb_element.h"
#include "wbsdk/src/proto/wb_data_proto.h"
#include "wbsdk/src/util/wb_sdk_context.h"
#include "wbsdk/src/util/wb_sdk_logger.h"

namespace wbsdk::proto {

using data::AttrDataAs;
using data::CWBElement;
using data::IWBMutableAttrData;
namespace WBAttr = data::WBAttr;

namespace {

constexpr int kLogInfo = 0;
constexpr int kLogWarning = 2;
constexpr int kLogError = 3;

// WriteValue tells AddAttribute through this what it left in the attribute. Only kNothing makes
// AddAttribute take the attribute back; kKeyOnly stays in the record as a key and operation
// without a value.
enum class Written { kValue, kKeyOnly, kNothing };

// How a writer reports a five-float value of the wrong size.
enum class Float5Log { kWhole, kUpdate, kSilent };

// Points into the holder, so the result must not outlive it. Null means AttrDataAs found no T
// there, and callers check for that before they dereference.
template <typename T>
const T* ValueOf(const IWBMutableAttrData* holder) {
  const auto* typed = AttrDataAs<T>(holder);
  return typed != nullptr ? &typed->value : nullptr;
}

// kSilent matches neither branch and logs nothing. The casts bring key and size to the widths that
// the %d and %u of the two formats expect.
void LogFloat5Size(Float5Log log, int32_t key, size_t size) {
  if (log == Float5Log::kWhole) {
    util::SdkLog(kLogError,
                 "[WBDataProto::ToProto] error msg: WBAttrDataType::kFloat5_t get unepxected size %d ",
                 static_cast<int>(size));
  } else if (log == Float5Log::kUpdate) {
    util::SdkLog(kLogError,
                 "[WBDataProto::ToProtoUpdateAttr] WBAttrDataType::kFloat5_t unexpected vector size, "
                 "attr_id:%u size:%u ",
                 static_cast<uint32_t>(key), static_cast<uint32_t>(size));
  }
}

// Recursive: each member of a union becomes an attribute of its own in the parent's
// val_attribute_array. Depth counts the unions above this one and starts at 0. A holder that does
// not match value.type leaves just the id in the attribute, without the log entry WriteValue would
// make.
void AttrUnionToProtoAt(WBAttribute* out, const AttrUnion& value, size_t depth) {
  out->set_attr_id(value.id);
  const IWBMutableAttrData* holder = value.value.get();
  switch (static_cast<WBAttrDataType>(value.type)) {
    case WBAttrDataType::kBool_t:
      if (const auto* v = ValueOf<bool>(holder)) out->set_val_bool(*v);
      break;
    case WBAttrDataType::kInt32_t:
      if (const auto* v = ValueOf<int32_t>(holder)) out->set_val_int32(*v);
      break;
    case WBAttrDataType::kInt64_t:
      if (const auto* v = ValueOf<int64_t>(holder)) out->set_val_int64(*v);
      break;
    case WBAttrDataType::kUint32_t:
      if (const auto* v = ValueOf<uint32_t>(holder)) out->set_val_fixed32(*v);
      break;
    case WBAttrDataType::kUint64_t:
      if (const auto* v = ValueOf<uint64_t>(holder)) out->set_val_fixed64(*v);
      break;
    case WBAttrDataType::kFloat_t:
      if (const auto* v = ValueOf<float>(holder)) out->set_val_float(*v);
      break;
    case WBAttrDataType::kDouble_t:
      if (const auto* v = ValueOf<double>(holder)) out->set_val_double(*v);
      break;
    case WBAttrDataType::kString_t:
      if (const auto* v = ValueOf<std::string>(holder)) out->set_val_string(*v);
      break;
    case WBAttrDataType::kAttrUnion_t: {
      // Created before the depth check, so a union at the limit still goes out as a union, with an
      // empty array. With a limit of 2, unions at depth 0 and 1 write their members and one at
      // depth 2 writes none.
      WBAttributeArray* members = out->mutable_val_attribute_array();
      if (depth >= WBWireLimits::kMaxNestedDepth) break;  // deeper members are not written
      for (const auto& member : value.children) {
        // A null member is skipped without a placeholder, so the ones after it move up: children
        // a, null, b are written as a, b.
        if (member) AttrUnionToProtoAt(members->add_attributes(), *member, depth + 1);
      }
      break;
    }
    default: break;  // nothing beyond the key
  }
}

// Writes the holder's value as the type says into the attribute (its key already set).
Written WriteValue(WBAttribute& attr, WBDataElement& element, int32_t key, WBAttrDataType type,
                   const IWBMutableAttrData* holder, Float5Log float5_log) {
  // A holder of another class than the type names (never expected from the model's own setters)
  // is not written: the peer would read it under the wrong type.
  auto mismatch = [&] {
    util::SdkLog(kLogError, "[WBDataProto::ToProto] attr_id: %d holds a value of another type.",
                 key);
    return Written::kNothing;
  };
  using T = WBAttrDataType;
  // Each case checks the holder before it touches the attribute, so a mismatch leaves no
  // half-written value. The type picks the wire member, and the reader depends on that choice:
  // ReadStanding in wb_received_archive.cpp takes an element type only from the fixed32 member and
  // an element id only from the fixed64 one.
  switch (type) {
    case T::kBool_t: {
      const auto* v = ValueOf<bool>(holder);
      if (v == nullptr) return mismatch();
      attr.set_val_bool(*v);
      return Written::kValue;
    }
    case T::kUint32_t: {
      const auto* v = ValueOf<uint32_t>(holder);
      if (v == nullptr) return mismatch();
      attr.set_val_fixed32(*v);
      return Written::kValue;
    }
    case T::kUint64_t: {
      const auto* v = ValueOf<uint64_t>(holder);
      if (v == nullptr) return mismatch();
      attr.set_val_fixed64(*v);
      // The id stands twice in a record, as an attribute and as the record's own id. Writing the
      // kElementID attribute is what fills the second, which is why the element is passed in here
      // and why the partial writers below force this key into their output.
      if (key == WBAttr::kElementID) element.set_id(*v);
      return Written::kValue;
    }
    case T::kFloat_t: {
      const auto* v = ValueOf<float>(holder);
      if (v == nullptr) return mismatch();
      attr.set_val_float(*v);
      return Written::kValue;
    }
    case T::kFloat5_t: {
      const auto* v = ValueOf<std::vector<float>>(holder);
      if (v == nullptr) return mismatch();
      // The wire message has exactly five named fields, and the indexing below needs all five
      // values. Any other size sends the key alone, logged as the caller's Float5Log asks.
      if (v->size() != 5) {
        LogFloat5Size(float5_log, key, v->size());
        return Written::kKeyOnly;
      }
      CompFloat5* five = attr.mutable_val_float5();
      five->set_val1((*v)[0]);
      five->set_val2((*v)[1]);
      five->set_val3((*v)[2]);
      five->set_val4((*v)[3]);
      five->set_val5((*v)[4]);
      return Written::kValue;
    }
    case T::kString_t: {
      const auto* v = ValueOf<std::string>(holder);
      if (v == nullptr) return mismatch();
      attr.set_val_string(*v);
      return Written::kValue;
    }
    case T::kFloatVector_t: {
      const auto* v = ValueOf<std::vector<float>>(holder);
      if (v == nullptr) return mismatch();
      // The mutable calls alone mark the member as set, so an empty vector is still sent, as an
      // empty array, and the peer can tell it from an attribute that is absent.
      attr.mutable_val_float_array()->mutable_val()->Add(v->begin(), v->end());
      return Written::kValue;
    }
    case T::kFloatUint32Pair_t: {
      const auto* v = ValueOf<std::pair<float, uint32_t>>(holder);
      if (v == nullptr) return mismatch();
      attr.mutable_val_float_uint32_pair()->set_first(v->first);
      attr.mutable_val_float_uint32_pair()->set_second(v->second);
      return Written::kValue;
    }
    case T::kFloatPair_t: {
      const auto* v = ValueOf<std::pair<float, float>>(holder);
      if (v == nullptr) return mismatch();
      attr.mutable_val_float_pair()->set_first(v->first);
      attr.mutable_val_float_pair()->set_second(v->second);
      return Written::kValue;
    }
    case T::kUint32Pair_t: {
      const auto* v = ValueOf<std::pair<uint32_t, uint32_t>>(holder);
      if (v == nullptr) return mismatch();
      attr.mutable_val_uint32_pair()->set_first(v->first);
      attr.mutable_val_uint32_pair()->set_second(v->second);
      return Written::kValue;
    }
    case T::kUint32Vector_t: {
      const auto* v = ValueOf<std::vector<uint32_t>>(holder);
      if (v == nullptr) return mismatch();
      attr.mutable_val_fixed32_array()->mutable_val()->Add(v->begin(), v->end());
      return Written::kValue;
    }
    case T::kUint64Vector_t: {
      const auto* v = ValueOf<std::vector<uint64_t>>(holder);
      if (v == nullptr) return mismatch();
      attr.mutable_val_fixed64_array()->mutable_val()->Add(v->begin(), v->end());
      return Written::kValue;
    }
    case T::kMapFixed64String_t: {
      const auto* v = ValueOf<std::map<uint64_t, std::string>>(holder);
      if (v == nullptr) return mismatch();
      // Unlike an empty vector, an empty map is not sent: this returns before the member is
      // created, and AddAttribute removes the attribute.
      if (v->empty()) return Written::kNothing;
      auto* map = attr.mutable_val_mapfixed64_string()->mutable_val_kv();
      for (const auto& [id, text] : *v) (*map)[id] = text;
      return Written::kValue;
    }
    case T::kListUint64_t: {
      const auto* v = ValueOf<std::list<uint64_t>>(holder);
      if (v == nullptr) return mismatch();
      // Lists and vectors of 64-bit ids use different wire members. ReadStanding accepts an
      // element's children only from this list member, not from val_fixed64_array.
      attr.mutable_val_fixed64_list()->mutable_val()->Add(v->begin(), v->end());
      return Written::kValue;
    }
    case T::kAttrUnion_t: {
      const auto* v = ValueOf<AttrUnion>(holder);
      if (v == nullptr) return mismatch();
      AttrUnionToProtoAt(&attr, *v, 0);
      // AttrUnionToProtoAt has just put the union's own id into attr_id. The key must be set again
      // afterwards, or the value would arrive under the wrong attribute.
      attr.set_attr_id(static_cast<uint32_t>(key));
      return Written::kValue;
    }
    default: return Written::kNothing;  // undefined, local-only and message-only types
  }
}

// Adds one attribute of the key; taken back when nothing is to be written.
void AddAttribute(WBDataElement& out, int32_t key, WBAttrDataType type,
                  const IWBMutableAttrData* holder, Float5Log float5_log,
                  AttrOperation operation = AttrOperation::kAttrOverwrite) {
  // The attribute is added first because WriteValue needs a place to write to. RemoveLast can then
  // undo it, as WriteValue adds no further attribute to the same record; a change there that did
  // would make this remove the wrong one.
  WBAttribute* attr = out.add_attributes();
  attr->set_attr_id(static_cast<uint32_t>(key));
  attr->set_operation(operation);
  if (WriteValue(*attr, out, key, type, holder, float5_log) == Written::kNothing) {
    out.mutable_attributes()->RemoveLast();
  }
}

// The upper bound matters for learned keys too, since their types are kept as plain numbers: one
// beyond kAttrUnion_t is not written.
bool Travels(WBAttrDataType type) {
  return type != WBAttrDataType::kUndefined_t && type != WBAttrDataType::kUint64Vector2_t &&
         static_cast<uint32_t>(type) <= static_cast<uint32_t>(WBAttrDataType::kAttrUnion_t);
}

// Null both for a key the element lacks and for a key stored with an empty holder, so callers
// treat the two alike.
const IWBMutableAttrData* HolderOf(const CWBElement& element, int32_t key) {
  auto it = element.Attributes().find(key);
  return it == element.Attributes().end() ? nullptr : it->second.get();
}

// The last count values of a sequence, in stored order.
template <typename Container, typename Repeated>
void AddTail(const Container& values, uint64_t count, Repeated* out) {
  // Needs count <= values.size(), which the caller checks; otherwise the unsigned subtraction
  // would wrap. For 4, 5, 6, 7 and a count of 2 it advances by 2 and adds 6, 7. std::advance lets
  // the same code serve std::list, whose iterators have no operator+.
  auto from = values.begin();
  std::advance(from, static_cast<std::ptrdiff_t>(values.size() - count));
  out->Add(from, values.end());
}

}  // namespace

// ---- Attribute types ----

std::optional<WBAttrDataType> WBDataProto::FindKnownAttrDataType(int32_t key) {
  // The built-in table comes first, so a learned entry can never change the type of a built-in
  // key.
  if (std::optional<WBAttrDataType> builtin = FindBuiltinAttrDataType(key)) return builtin;
  const auto& learned = CurrentContext().RegisteredAttrTypes();
  if (auto it = learned.find(key); it != learned.end()) return static_cast<WBAttrDataType>(it->second);
  return std::nullopt;
}

// The live table of the current context, not a copy: a later RegisterAttrDataType shows through
// the reference.
const std::map<int32_t, uint32_t>& WBDataProto::GetRegisteredAttrDataTypeMap() {
  return CurrentContext().RegisteredAttrTypes();
}

void WBDataProto::RegisterAttrDataType(int32_t key, WBAttrDataType type) {
  // The first type known for a key stays. Registering a built-in or already learned key again,
  // even with another type, changes nothing.
  if (FindKnownAttrDataType(key)) return;
  WBSdkContext& context = CurrentContext();
  auto& learned = context.RegisteredAttrTypes();
  if (learned.size() >= WBWireLimits::kMaxRegisteredKeys) {
    // Every key a peer invents would otherwise stay for the life of the process.
    if (!context.RegistrationRefusalLogged()) {
      context.RegistrationRefusalLogged() = true;
      util::SdkLog(kLogWarning,
                   "[WBDataProto::RegisterAttrDataType] %zu received keys known already; attr_id %d "
                   "and further ones are not learned.",
                   learned.size(), key);
    }
    return;
  }
  learned.emplace(key, static_cast<uint32_t>(type));
}

// ---- Model to messages ----

void WBDataProto::AttrUnionToProto(WBAttribute* out, const AttrUnion& value) {
  if (out != nullptr) AttrUnionToProtoAt(out, value, 0);
}

// Writes every attribute the element holds whose type is known and travels. Returns 2 for a null
// argument and otherwise 0, even when single attributes were skipped; those show only in the log.
// Attributes are added to what the record already holds, so callers pass a fresh one.
int WBDataProto::ToProto(const CWBElement* element, WBDataElement* out, const Transform* transform) {
  if (element == nullptr || out == nullptr) return 2;
  const auto& builtin = GetAttrDataTypeMap();
  for (const auto& [key, holder] : element->Attributes()) {
    if (!holder) continue;
    // Only a warning: a key missing from the built-in table may still have been learned from a
    // peer, and is then written with its learned type below.
    if (builtin.find(key) == builtin.end()) {
      util::SdkLog(kLogWarning, "[WBDataProto::ToProto] unexpected attr_id: %d ", key);
    }
    const std::optional<WBAttrDataType> type = FindKnownAttrDataType(key);
    if (!type) {
      util::SdkLog(kLogError, "[WBDataProto::ToProto] attr_id: %d has an unknown data type.", key);
      continue;
    }
    if (*type == WBAttrDataType::kUndefined_t) {
      util::SdkLog(kLogError, "[WBDataProto::ToProto] WBAttrDataType::kUndefined_t for attr: %d",
                   key);
      continue;
    }
    if (!Travels(*type)) continue;
    // The caller's transform replaces the stored one in the record, while the element itself stays
    // unchanged. It applies only if the element holds a kTransform attribute, since the loop runs
    // over the stored ones.
    if (key == WBAttr::kTransform && transform != nullptr &&
        *type == WBAttrDataType::kFloatVector_t) {
      WBAttribute* attr = out->add_attributes();
      attr->set_attr_id(static_cast<uint32_t>(key));
      attr->mutable_val_float_array()->mutable_val()->Add(transform->begin(), transform->end());
      continue;
    }
    AddAttribute(*out, key, *type, holder.get(), Float5Log::kWhole);
  }
  return 0;
}

// Writes only the named attributes that the element holds. Keys it lacks are passed over in
// silence, and a five-float value of the wrong size is not logged here.
int WBDataProto::ToProto(const CWBElement* element, WBDataElement* out, KeySet keys) {
  if (element == nullptr || out == nullptr) return 2;
  // The set is taken by value, so this does not reach the caller's. With the id always among the
  // keys, WriteValue can fill the record's own id.
  keys.insert(WBAttr::kElementID);
  const auto& builtin = GetAttrDataTypeMap();
  for (int32_t key : keys) {
    const IWBMutableAttrData* holder = HolderOf(*element, key);
    if (holder == nullptr) continue;
    // Stricter than the whole-element form: just the built-in table counts here, so a learned key
    // is logged as an error and left out.
    auto known = builtin.find(key);
    if (known == builtin.end()) {
      util::SdkLog(kLogError, "[WBDataProto::ToProto] unexpected attr_id: %d ", key);
      continue;
    }
    if (!Travels(known->second)) continue;
    AddAttribute(*out, key, known->second, holder, Float5Log::kSilent);
  }
  return 0;
}

int WBDataProto::ToProtoUpdateAttr(const CWBElement* element, WBDataElement* out,
                                   const KeySet& keys) {
  if (element == nullptr || out == nullptr) return 2;
  // The keys are a const reference, so the id is written by a call of its own instead of being
  // inserted. That call's set contains kElementID, so the recursion ends after one level, and the
  // id comes before the other attributes.
  if (!keys.contains(WBAttr::kElementID)) {
    if (int result = ToProtoUpdateAttr(element, out, KeySet{WBAttr::kElementID}); result != 0) {
      return result;
    }
  }
  const auto& builtin = GetAttrDataTypeMap();
  for (int32_t key : keys) {
    const IWBMutableAttrData* holder = HolderOf(*element, key);
    if (holder == nullptr) continue;
    auto known = builtin.find(key);
    if (known == builtin.end()) {
      util::SdkLog(kLogError, "[WBDataProto::ToProtoUpdateAttr] unexpected attr id: %d ", key);
      continue;
    }
    if (!Travels(known->second)) continue;
    AddAttribute(*out, key, known->second, holder, Float5Log::kUpdate);
  }
  return 0;
}

// Sends only the last count values of a sequence, for the peer to append to its own. Returns 2 for
// a null argument, 3 when there is nothing to send or the key is not built in, and 6 when the
// value has another type or fewer than count entries.
int WBDataProto::ToProtoUpdateAttr(const CWBElement* element, WBDataElement* out, int32_t key,
                                   uint64_t count) {
  if (element == nullptr || out == nullptr) return 2;
  if (count == 0) return 3;
  const IWBMutableAttrData* holder = HolderOf(*element, key);
  if (holder == nullptr) return 3;
  const auto& builtin = GetAttrDataTypeMap();
  auto known = builtin.find(key);
  if (known == builtin.end()) {
    util::SdkLog(kLogError, "[WBDataProto::ToProtoUpdateAttr] unexpected attr id: %d ", key);
    return 3;
  }
  // Set directly, because no kElementID attribute is written on this path. It happens before the
  // checks in append_tail, so a result of 6 leaves a record with an id and no attributes.
  out->set_id(element->GetID());
  // Container cannot be deduced from the argument, which is why the calls below name it through
  // operator(). The argument only picks the wire member that receives the values.
  auto append_tail = [&]<typename Container>(auto mutable_member) -> int {
    const auto* values = ValueOf<Container>(holder);
    if (values == nullptr) {
      util::SdkLog(kLogError, "[WBDataProto::ToProtoUpdateAttr] attr id: %d holds a value of "
                   "another type.", key);
      return 6;
    }
    // AddTail relies on this check. It also comes before add_attributes, so a refused append
    // leaves no empty attribute behind.
    if (count > values->size()) return 6;
    WBAttribute* attr = out->add_attributes();
    attr->set_attr_id(static_cast<uint32_t>(key));
    attr->set_operation(AttrOperation::kAttrAppendToArray);
    AddTail(*values, count, mutable_member(*attr));
    return 0;
  };
  using T = WBAttrDataType;
  switch (known->second) {
    case T::kFloatVector_t:
      return append_tail.operator()<std::vector<float>>(
          [](WBAttribute& a) { return a.mutable_val_float_array()->mutable_val(); });
    case T::kUint32Vector_t:
      return append_tail.operator()<std::vector<uint32_t>>(
          [](WBAttribute& a) { return a.mutable_val_fixed32_array()->mutable_val(); });
    case T::kUint64Vector_t:
      return append_tail.operator()<std::vector<uint64_t>>(
          [](WBAttribute& a) { return a.mutable_val_fixed64_array()->mutable_val(); });
    case T::kListUint64_t:
      return append_tail.operator()<std::list<uint64_t>>(
          [](WBAttribute& a) { return a.mutable_val_fixed64_list()->mutable_val(); });
    case T::kMapFixed64String_t:
      // A map has no tail in order of insertion, so all its entries go out, marked as an append,
      // whatever the count is.
      AddAttribute(*out, key, known->second, holder, Float5Log::kSilent,
                   AttrOperation::kAttrAppendToArray);
      return 0;
    case T::kAttrUnion_t:
    case T::kBool_t:
    case T::kUint32_t:
    case T::kUint64_t:
    case T::kString_t:
    case T::kFloatUint32Pair_t:
    case T::kFloatPair_t:
    case T::kUint32Pair_t:
      // These types cannot be appended to; the whole value is sent with AddAttribute's default
      // operation, an overwrite.
      AddAttribute(*out, key, known->second, holder, Float5Log::kUpdate);
      return 0;
    // The remaining types, kFloat_t and kFloat5_t among them, send nothing but the record's id and
    // still count as success.
    default: return 0;
  }
}

// Only the children list can be reordered. The record carries the moved ids and the direction, not
// the resulting list: entries 7, 9 with kMoveToLeft and distance 2 give val 7, 9 and move_to_left
// 2. Returns 2 for null arguments, 3 when the children are not asked for or not held, and 7
// without entries for them.
int WBDataProto::ToProtoReorderAttr(const CWBElement* element, const ReorderEntries& entries,
                                    uint32_t reorder_case, uint64_t distance, WBDataElement* out,
                                    const KeySet& keys) {
  if (element == nullptr || out == nullptr) return 2;
  const auto& builtin = GetAttrDataTypeMap();
  auto known = builtin.find(WBAttr::kElementChildren);
  if (!keys.contains(WBAttr::kElementChildren) ||
      HolderOf(*element, WBAttr::kElementChildren) == nullptr || known == builtin.end()) {
    return 3;
  }
  auto entry = entries.find(static_cast<uint32_t>(WBAttr::kElementChildren));
  if (entry == entries.end()) {
    util::SdkLog(kLogError, "[WBDataProto::ToProtoReorderAttr] no entries to reorder for attr id %d",
                 WBAttr::kElementChildren);
    return 7;
  }
  out->set_id(element->GetID());
  if (known->second != WBAttrDataType::kListUint64_t) return 0;
  WBAttribute* attr = out->add_attributes();
  attr->set_attr_id(static_cast<uint32_t>(WBAttr::kElementChildren));
  attr->set_operation(AttrOperation::kAttrReorderArray);
  CompFixed64ArrayReorder* reorder = attr->mutable_val_fixed64_array_reorder();
  reorder->mutable_val()->Add(entry->second.begin(), entry->second.end());
  // The distance counts only for the two stepwise moves. An unknown case leaves the direction
  // unset, yet the ids are still sent.
  switch (reorder_case) {
    case CompFixed64ArrayReorder::kMoveToRightMost: reorder->set_move_to_right_most(true); break;
    case CompFixed64ArrayReorder::kMoveToLeftMost: reorder->set_move_to_left_most(true); break;
    case CompFixed64ArrayReorder::kMoveToLeft:
      reorder->set_move_to_left(static_cast<uint32_t>(distance));
      break;
    case CompFixed64ArrayReorder::kMoveToRight:
      reorder->set_move_to_right(static_cast<uint32_t>(distance));
      break;
    default: break;
  }
  return 0;
}

// Chooses the writer from the event's type and, for updates, from its operation. Other events and
// operations return 0 and leave the record untouched, so 0 alone does not prove that something was
// written.
int WBDataProto::AttrEventToProto(const data::CWBData_Event* event, WBDataElement* out,
                                  KeySet keys) {
  if (event == nullptr || out == nullptr || event->element_ == nullptr) return 2;
  if (keys.empty()) return 6;
  using data::WBDataEventType;
  // An append concerns a single attribute: only the first key is used. The check for an empty set
  // above makes the dereference valid.
  if (event->type_ == WBDataEventType::kAppendAttribute) {
    return ToProtoUpdateAttr(event->element_, out, *keys.begin(), event->append_count_);
  }
  if (event->type_ != WBDataEventType::kUpdateAttribute) return 0;
  switch (static_cast<AttrOperation>(event->attr_operation_)) {
    case AttrOperation::kAttrReorderArray:
      return ToProtoReorderAttr(event->element_, event->reorder_entries_, event->reorder_case_,
                                event->reorder_distance_, out, keys);
    case AttrOperation::kAttrOverwrite: return ToProtoUpdateAttr(event->element_, out, keys);
    default: return 0;
  }
}

// Fills the event with the group element whole, followed by its members in the event's order, each
// with only its id, parent and transform. Events other than grouping and ungrouping return 1
// before anything is added.
int WBDataProto::EventGroupToProto(const data::CWBData_Event* event, WBDataEvent* out) {
  if (event == nullptr || out == nullptr || event->element_ == nullptr) return 2;
  using data::WBDataEventType;
  util::SdkLog(kLogInfo, "[WBDataProto::EventGroupToProto] element_id_ = %lld, event type = %d",
               static_cast<long long>(event->element_id_), static_cast<int>(event->type_));
  if (event->type_ != WBDataEventType::kGroupObjects &&
      event->type_ != WBDataEventType::kUngroupObjects) {
    return 1;
  }
  // With a null transform the group's stored one is written.
  ToProto(event->element_, out->add_elements(), static_cast<const Transform*>(nullptr));
  const KeySet member_keys{WBAttr::kElementID, WBAttr::kParentID, WBAttr::kTransform};
  for (const CWBElement* member : event->members_) {
    if (member != nullptr) ToProto(member, out->add_elements(), member_keys);
  }
  if (event->type_ == WBDataEventType::kGroupObjects) {
    util::SdkLog(kLogInfo,
                 "[WBDataProto::EventGroupToProto] proto, doc id = {E}%s{/E}, page id = %lld, "
                 "type = %lld, element size = %lld",
                 out->doc_id().c_str(), static_cast<long long>(out->page_id()),
                 static_cast<long long>(out->data_event_type()),
                 static_cast<long long>(out->elements_size()));
  }
  return 0;
}

}  // namespace wbsdk::proto
