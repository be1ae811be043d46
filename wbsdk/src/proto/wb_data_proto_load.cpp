// From wire records to the data model: the client and server loaders, nested values, object
// records with their local state, text-format entries and the envelope parse.
#include <cmath>
#include <list>
#include <map>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "wbsdk/src/data/wb_data.h"
#include "wbsdk/src/data/wb_element.h"
#include "wbsdk/src/data/wb_obj.h"
#include "wbsdk/src/data/wb_obj_group.h"
#include "wbsdk/src/data/wb_page.h"
#include "wbsdk/src/proto/wb_data_proto.h"
#include "wbsdk/src/sync/wb_wire_scan.h"
#include "wbsdk/src/util/wb_sdk_context.h"
#include "wbsdk/src/util/wb_sdk_logger.h"

namespace wbsdk::proto {

using data::AttrDataAs;
using data::CWBElement;
using data::CWBObj;
using data::IWBMutableAttrData;
namespace WBAttr = data::WBAttr;

namespace {

// Levels handed to util::SdkLog: progress lines go out as kLogInfo, refused or skipped input as
// kLogError.
constexpr int kLogInfo = 0;
constexpr int kLogError = 3;

using Case = WBAttribute::AttrDataCase;
using T = WBAttrDataType;

// Whether the holder is of the class the type names.
bool HolderIs(const IWBMutableAttrData* holder, WBAttrDataType type) {
  // The test is on the C++ class inside the holder, so it can't tell apart types that share a
  // class. The known-types check in TypeAgrees covers that difference.
  switch (type) {
    case T::kBool_t: return AttrDataAs<bool>(holder) != nullptr;
    case T::kInt32_t: return AttrDataAs<int32_t>(holder) != nullptr;
    case T::kInt64_t: return AttrDataAs<int64_t>(holder) != nullptr;
    case T::kUint32_t: return AttrDataAs<uint32_t>(holder) != nullptr;
    case T::kUint64_t: return AttrDataAs<uint64_t>(holder) != nullptr;
    case T::kFloat_t: return AttrDataAs<float>(holder) != nullptr;
    case T::kDouble_t: return AttrDataAs<double>(holder) != nullptr;
    // Five floats and a float vector of free length live in the same std::vector<float> holder, so
    // either type matches it here.
    case T::kFloat5_t:
    case T::kFloatVector_t: return AttrDataAs<std::vector<float>>(holder) != nullptr;
    case T::kString_t: return AttrDataAs<std::string>(holder) != nullptr;
    case T::kFloatUint32Pair_t: return AttrDataAs<std::pair<float, uint32_t>>(holder) != nullptr;
    case T::kFloatPair_t: return AttrDataAs<std::pair<float, float>>(holder) != nullptr;
    case T::kUint32Pair_t: return AttrDataAs<std::pair<uint32_t, uint32_t>>(holder) != nullptr;
    case T::kUint32Vector_t: return AttrDataAs<std::vector<uint32_t>>(holder) != nullptr;
    case T::kUint64Vector_t:
    case T::kUint64Vector2_t: return AttrDataAs<std::vector<uint64_t>>(holder) != nullptr;
    case T::kMapFixed64String_t:
      return AttrDataAs<std::map<uint64_t, std::string>>(holder) != nullptr;
    case T::kListUint64_t: return AttrDataAs<std::list<uint64_t>>(holder) != nullptr;
    case T::kAttrUnion_t: return AttrDataAs<AttrUnion>(holder) != nullptr;
    // A type with no holder class listed above matches nothing, which makes TypeAgrees refuse it
    // once the key has a stored holder.
    default: return false;
  }
}

// The value type a oneof member carries; none for the members the loaders do not accept.
std::optional<WBAttrDataType> TypeOfMember(Case member) {
  // The client loader takes the value's type from this mapping. The server loader compares it with
  // the type its table gives the key. Two members map to kListUint64_t, so both loaders must still
  // look at the member itself to tell a list from a reorder request.
  switch (member) {
    case WBAttribute::kValBool: return T::kBool_t;
    case WBAttribute::kValFixed32: return T::kUint32_t;
    case WBAttribute::kValFixed64: return T::kUint64_t;
    case WBAttribute::kValFloat: return T::kFloat_t;
    case WBAttribute::kValString: return T::kString_t;
    case WBAttribute::kValFloatArray: return T::kFloatVector_t;
    case WBAttribute::kValFixed64Array: return T::kUint64Vector_t;
    case WBAttribute::kValFixed32Array: return T::kUint32Vector_t;
    case WBAttribute::kValFloatUint32Pair: return T::kFloatUint32Pair_t;
    case WBAttribute::kValUint32Pair: return T::kUint32Pair_t;
    case WBAttribute::kValFloatPair: return T::kFloatPair_t;
    case WBAttribute::kValFloat5: return T::kFloat5_t;
    case WBAttribute::kValMapfixed64String: return T::kMapFixed64String_t;
    case WBAttribute::kValFixed64ArrayReorder: return T::kListUint64_t;  // reorders a list
    case WBAttribute::kValFixed64List: return T::kListUint64_t;
    case WBAttribute::kValDouble: return T::kDouble_t;
    case WBAttribute::kValInt32: return T::kInt32_t;
    case WBAttribute::kValInt64: return T::kInt64_t;
    case WBAttribute::kValAttributeArray: return T::kAttrUnion_t;
    // Covers an attribute with no member set as well as members not listed. The client skips such
    // an attribute; the server treats it as carrying no value of the key's type.
    default: return std::nullopt;
  }
}

// Number of values the key holds now, for the total that an append would reach. A key that is
// absent, or whose holder is of another class, counts as 0.
template <typename Container>
size_t StoredSize(const CWBElement& element, int32_t key) {
  auto it = element.Attributes().find(key);
  if (it == element.Attributes().end()) return 0;
  const auto* typed = AttrDataAs<Container>(it->second.get());
  return typed != nullptr ? typed->value.size() : 0;
}

// Counts and sizes a message may ask for, checked before anything is built from them.
bool WithinLimit(const char* loader, int32_t key, size_t size, size_t limit) {
  // The limit itself is allowed: with kMaxIds at 65,536, a list of 65,536 ids passes and one of
  // 65,537 is refused whole, not cut short.
  if (size <= limit) return true;
  util::SdkLog(kLogError, "[%s] attr_id: %d carries %zu values, more than the %zu allowed; skipped.",
               loader, key, size, limit);
  return false;
}

// Walks the nested arrays without building anything. `depth` is 0 for the outermost array, so 32
// arrays inside one another pass (depths 0 to 31) and a 33rd fails, even when empty. `members` is
// one running count for the whole tree, passed by reference, so many small arrays can't each use
// up the limit afresh. The caller starts it at 0.
bool NestedWithinLimits(const WBAttributeArray& array, size_t depth, size_t& members) {
  if (depth >= WBWireLimits::kMaxNestedDepth) return false;
  for (const WBAttribute& member : array.attributes()) {
    // Counted before the descent, so the walk stops at the first member past the limit instead of
    // visiting the rest.
    if (++members > WBWireLimits::kMaxNestedMembers) return false;
    if (member.attr_data_case() == WBAttribute::kValAttributeArray &&
        !NestedWithinLimits(member.val_attribute_array(), depth + 1, members)) {
      return false;
    }
  }
  return true;
}

// Builds the in-memory tree for one attribute, calling itself for each nested member. It expects a
// fresh AttrUnion: children are added to those present, and a member it doesn't convert leaves
// `value` as it was. It keeps no count of depth or members, which is why StoreOverwrite runs
// NestedWithinLimits first.
void AttrUnionFromProtoAt(const WBAttribute& attribute, AttrUnion& value) {
  // V is deduced from the accessor's result, so the holder's class follows the protobuf field:
  // val_fixed32 gives a uint32_t holder, val_string a std::string one. The type tag passed beside
  // it must name the same class, as readers of the tag rely on the pair agreeing.
  auto scalar = [&]<typename V>(WBAttrDataType type, V v) {
    value.id = attribute.attr_id();
    value.type = static_cast<uint32_t>(type);
    value.value = std::make_shared<data::WBMutableAttrData<V>>(std::move(v));
  };
  switch (attribute.attr_data_case()) {
    case WBAttribute::kValBool: scalar(T::kBool_t, attribute.val_bool()); break;
    case WBAttribute::kValFixed32: scalar(T::kUint32_t, attribute.val_fixed32()); break;
    case WBAttribute::kValFixed64: scalar(T::kUint64_t, attribute.val_fixed64()); break;
    case WBAttribute::kValFloat: scalar(T::kFloat_t, attribute.val_float()); break;
    case WBAttribute::kValString: scalar(T::kString_t, attribute.val_string()); break;
    case WBAttribute::kValDouble: scalar(T::kDouble_t, attribute.val_double()); break;
    case WBAttribute::kValInt32: scalar(T::kInt32_t, attribute.val_int32()); break;
    case WBAttribute::kValInt64: scalar(T::kInt64_t, attribute.val_int64()); break;
    case WBAttribute::kValAttributeArray:
      // A nested array sets id, type and children but no holder: its values are found in the
      // children.
      value.id = attribute.attr_id();
      value.type = static_cast<uint32_t>(T::kAttrUnion_t);
      for (const WBAttribute& member : attribute.val_attribute_array().attributes()) {
        auto child = std::make_shared<AttrUnion>();
        AttrUnionFromProtoAt(member, *child);
        // Children are added in the order of the record's members.
        value.children.push_back(std::move(child));
      }
      break;
    default: break;
  }
}

// The checks every loader makes before a value is stored.
class AttributeGate {
 public:
  // Keeps a reference to the element and the bare loader pointer, so a gate must not outlive
  // either. The loaders make one per call and pass a static string.
  AttributeGate(const char* loader, CWBElement& element, WBLoadKind kind)
      : loader_(loader), element_(element), kind_(kind) {}

  // An update never rewrites the element's id or kind: a record that would is dropped (the id
  // is what pages, parents and children find the element by).
  bool IdentityKept(const WBAttribute& attribute) const {
    // Keys are unsigned on the wire and signed in the model and its tables, hence the cast before
    // each look-up.
    const int32_t key = static_cast<int32_t>(attribute.attr_id());
    // Whole and fresh loads are where an element gets its id and kind, so they pass. Only updates
    // are held to the identity already stored.
    if (kind_ != WBLoadKind::kUpdate) return true;
    if (key != WBAttr::kElementID && key != WBAttr::kElementType) return true;
    auto it = element_.Attributes().find(key);
    if (it == element_.Attributes().end()) return true;  // nothing to rewrite yet
    // Same means the expected member, the expected holder class and an equal value, all three. For
    // element 7, an update with id 7 in val_fixed64 is skipped quietly; id 9, or a 7 sent in
    // val_fixed32, is logged and dropped.
    const bool same =
        key == WBAttr::kElementID
            ? (attribute.attr_data_case() == WBAttribute::kValFixed64 &&
               AttrDataAs<uint64_t>(it->second.get()) != nullptr &&
               AttrDataAs<uint64_t>(it->second.get())->value == attribute.val_fixed64())
            : (attribute.attr_data_case() == WBAttribute::kValFixed32 &&
               AttrDataAs<uint32_t>(it->second.get()) != nullptr &&
               AttrDataAs<uint32_t>(it->second.get())->value == attribute.val_fixed32());
    if (!same) {
      util::SdkLog(kLogError, "[%s] an update may not change attr_id %d of element {E}%llu{/E}; "
                   "dropped.", loader_, key, static_cast<unsigned long long>(element_.GetID()));
    }
    return false;  // the same value needs no store either
  }

  // A value of one type for a key that has another (known, or stored) is refused: it would
  // leave a holder that every reader of the key takes for its type.
  // `known` is the key's type in the known-types table, when it has one.
  bool TypeAgrees(int32_t key, WBAttrDataType carried,
                  std::optional<WBAttrDataType> known) const {
    // The table is asked first because it is stricter than the holder test: five floats and a
    // float vector share a holder class, but a key known as kFloat5_t still refuses a
    // kFloatVector_t value here.
    if (known && *known != carried) {
      util::SdkLog(kLogError, "[%s] attr_id: %d is of type %u, the record carries type %u; refused.",
                   loader_, key, static_cast<uint32_t>(*known), static_cast<uint32_t>(carried));
      return false;
    }
    // This also covers keys the table doesn't have, for instance those carrying int32, int64 or
    // double values, which the client loader doesn't register. An absent key or an empty holder
    // has no type to disagree with.
    auto it = element_.Attributes().find(key);
    if (it != element_.Attributes().end() && it->second && !HolderIs(it->second.get(), carried)) {
      util::SdkLog(kLogError, "[%s] attr_id: %d holds a value of another type than %u; refused.",
                   loader_, key, static_cast<uint32_t>(carried));
      return false;
    }
    return true;
  }

  // Lets the shared store functions log under the name of the loader that called them.
  const char* Loader() const { return loader_; }

 private:
  const char* loader_;
  CWBElement& element_;
  WBLoadKind kind_;
};

// Where a loader puts a value: through the typed updates, whose data events the observers of an
// element in the model hear, or, for an element nothing observes yet (loaded fresh), straight
// into its holder, with no event that nobody would hear and no copy between record and holder.
class ValueSink {
 public:
  // Only kFresh bypasses the typed updates. A kWhole load goes through them just as an update
  // does, so its data events still fire.
  ValueSink(CWBElement& element, WBLoadKind kind)
      : element_(element), fresh_(kind == WBLoadKind::kFresh) {}

  // Both routes report 0 for success, turned here into true. Callers name V outright because
  // several of them pass a braced list, from which it could not be deduced.
  template <typename V>
  bool Put(int32_t key, V value) {
    if (fresh_) return element_.StoreFreshAttr<V>(key, std::move(value)) == 0;
    return Update(key, std::move(value)) == 0;
  }

  // The values added at the end of the vector the key holds.
  template <typename V, typename Values>
  bool Append(int32_t key, const Values& values) {
    // The fresh route hands over the protobuf field as it stands; the typed appends below take a
    // std::vector, which needs the copy.
    if (fresh_) return element_.AppendFreshAttr<V>(key, values) == 0;
    const std::vector<V> copy(values.begin(), values.end());
    if constexpr (std::is_same_v<V, float>) {
      return element_.AppendFloatsAttr(key, copy, false) == 0;
    } else if constexpr (std::is_same_v<V, uint32_t>) {
      return element_.AppendUint32sAttr(key, copy, false) == 0;
    } else {
      // Takes each V that is neither float nor uint32_t, so in practice uint64_t, the third type
      // StoreAppend uses. A new element type needs a branch of its own above.
      return element_.AppendUint64sAttr(key, copy, false) == 0;
    }
  }

  // Read access for StoreAppend, which needs the size already held before it adds to it.
  const CWBElement& Element() const { return element_; }

 private:
  // Picks the typed update for V at compile time; the branches not taken are discarded, so each
  // instance holds a single call. V has to match exactly: there is no conversion from, say,
  // uint32_t to uint64_t that would pick a neighbour's update.
  template <typename V>
  uint32_t Update(int32_t key, V value) {
    CWBElement& e = element_;
    if constexpr (std::is_same_v<V, bool>) return e.UpdateBoolAttr(key, value, false);
    else if constexpr (std::is_same_v<V, uint32_t>) return e.UpdateUint32Attr(key, value, false);
    else if constexpr (std::is_same_v<V, uint64_t>) return e.UpdateUint64Attr(key, value, false);
    else if constexpr (std::is_same_v<V, float>) return e.UpdateFloatAttr(key, value, false);
    else if constexpr (std::is_same_v<V, double>) return e.UpdateDoubleAttr(key, value, false);
    else if constexpr (std::is_same_v<V, int32_t>) return e.UpdateInt32Attr(key, value, false);
    else if constexpr (std::is_same_v<V, int64_t>) return e.UpdateInt64Attr(key, value, false);
    else if constexpr (std::is_same_v<V, std::string>) return e.UpdateStringAttr(key, value, false);
    else if constexpr (std::is_same_v<V, std::vector<float>>) {
      return e.UpdateFloatVectorAttr(key, value, false);
    } else if constexpr (std::is_same_v<V, std::vector<uint32_t>>) {
      return e.UpdateUint32VectorAttr(key, value, false);
    } else if constexpr (std::is_same_v<V, std::vector<uint64_t>>) {
      return e.UpdateUint64VectorAttr(key, value, false);
    } else if constexpr (std::is_same_v<V, std::list<uint64_t>>) {
      return e.UpdateListUint64Attr(key, value, false);
    } else if constexpr (std::is_same_v<V, std::pair<float, uint32_t>>) {
      return e.UpdateFloatUint32PairAttr(key, value, false);
    } else if constexpr (std::is_same_v<V, std::pair<float, float>>) {
      return e.UpdateFloatPairAttr(key, value, false);
    } else if constexpr (std::is_same_v<V, std::pair<uint32_t, uint32_t>>) {
      return e.UpdateUint32PairAttr(key, value, false);
    } else if constexpr (std::is_same_v<V, std::map<uint64_t, std::string>>) {
      return e.UpdateMapAttr(key, value, false);
    } else {
      // The condition depends on V, so it is judged only when this last branch is instantiated. A
      // value type added to StoreOverwrite without an update here then stops the build instead of
      // failing at run time.
      static_assert(std::is_same_v<V, AttrUnion>, "a value type no typed update takes");
      return e.UpdateAttrUnionAttr(key, value, false);
    }
  }

  CWBElement& element_;
  bool fresh_;
};

// A packed field's values as a vector, copied as one block (its iterators are no pointers, so
// the range constructor would copy them one by one: a scribble's points are thousands).
template <typename V>
std::vector<V> VectorOf(const google::protobuf::RepeatedField<V>& values) {
  // An empty field gives an empty vector, so overwriting with no values clears the key's vector
  // instead of leaving the old one.
  return std::vector<V>(values.data(), values.data() + values.size());
}

// Stores a value of the given member type from the attribute; false when it is refused. Shared
// by both loaders: the client reads the member that arrived, the server the member of the key's
// type (or nothing, taking the zero value).
bool StoreOverwrite(ValueSink& sink, const AttributeGate& gate, int32_t key, WBAttrDataType type,
                    const WBAttribute* source) {
  // The result tells the client loader whether to go on and register the key's type, so each
  // refusal has to return false.
  const char* loader = gate.Loader();
  // Members that are not set read as their zero values.
  const WBAttribute& src = source != nullptr ? *source : WBAttribute::default_instance();
  // Binds the loader name and key, so that each case gives only its count and its limit. It runs
  // before the container is built, so an oversized value costs no copy.
  auto check = [&](size_t size, size_t limit) { return WithinLimit(loader, key, size, limit); };
  switch (type) {
    // With a null source, src is the default instance and this stores false. The scalar cases
    // below store 0 or an empty string in the same way.
    case T::kBool_t: return sink.Put<bool>(key, src.val_bool());
    case T::kUint32_t: return sink.Put<uint32_t>(key, src.val_fixed32());
    case T::kUint64_t: return sink.Put<uint64_t>(key, src.val_fixed64());
    case T::kFloat_t: return sink.Put<float>(key, src.val_float());
    case T::kDouble_t: return sink.Put<double>(key, src.val_double());
    case T::kInt32_t: return sink.Put<int32_t>(key, src.val_int32());
    case T::kInt64_t: return sink.Put<int64_t>(key, src.val_int64());
    case T::kString_t: return sink.Put<std::string>(key, src.val_string());
    // The five values are separate fields of the message, so the count is fixed and needs no limit
    // check. Without a source, five zeros are stored, not an empty vector.
    case T::kFloat5_t: {
      const CompFloat5& five = src.val_float5();
      return sink.Put<std::vector<float>>(
          key, {five.val1(), five.val2(), five.val3(), five.val4(), five.val5()});
    }
    case T::kFloatVector_t: {
      const auto& values = src.val_float_array().val();
      if (!check(static_cast<size_t>(values.size()), WBWireLimits::kMaxFloats)) return false;
      return sink.Put<std::vector<float>>(key, VectorOf(values));
    }
    case T::kUint32Vector_t: {
      const auto& values = src.val_fixed32_array().val();
      if (!check(static_cast<size_t>(values.size()), WBWireLimits::kMaxIds)) return false;
      return sink.Put<std::vector<uint32_t>>(key, VectorOf(values));
    }
    case T::kUint64Vector_t: {
      const auto& values = src.val_fixed64_array().val();
      if (!check(static_cast<size_t>(values.size()), WBWireLimits::kMaxIds)) return false;
      return sink.Put<std::vector<uint64_t>>(key, VectorOf(values));
    }
    case T::kListUint64_t: {
      const auto& values = src.val_fixed64_list().val();
      if (!check(static_cast<size_t>(values.size()), WBWireLimits::kMaxIds)) return false;
      // The braces reach the list's range constructor, as the field's iterators don't convert to
      // uint64_t. The order of the ids is kept, and so are repeated ids.
      return sink.Put<std::list<uint64_t>>(key, {values.begin(), values.end()});
    }
    case T::kFloatUint32Pair_t: {
      const auto& pair = src.val_float_uint32_pair();
      return sink.Put<std::pair<float, uint32_t>>(key, {pair.first(), pair.second()});
    }
    case T::kFloatPair_t: {
      const auto& pair = src.val_float_pair();
      return sink.Put<std::pair<float, float>>(key, {pair.first(), pair.second()});
    }
    case T::kUint32Pair_t: {
      const auto& pair = src.val_uint32_pair();
      return sink.Put<std::pair<uint32_t, uint32_t>>(key, {pair.first(), pair.second()});
    }
    case T::kMapFixed64String_t: {
      // A protobuf map has no set iteration order and holds one entry per key, so the size checked
      // is the number of distinct keys. The std::map built from it puts them in key order.
      const auto& entries = src.val_mapfixed64_string().val_kv();
      if (!check(entries.size(), WBWireLimits::kMaxMapEntries)) return false;
      return sink.Put<std::map<uint64_t, std::string>>(key, {entries.begin(), entries.end()});
    }
    case T::kAttrUnion_t: {
      // Nested values have no zero form to fall back on, so without a source there is nothing to
      // store.
      if (source == nullptr) return false;
      size_t members = 0;
      // Has to come before the conversion, which recurses and allocates for each member. After
      // this check both its depth and its number of nodes are bounded.
      if (!NestedWithinLimits(source->val_attribute_array(), 0, members)) {
        util::SdkLog(kLogError, "[%s] attr_id: %d nests too deep or too many values; skipped.",
                     loader, key);
        return false;
      }
      AttrUnion value;
      AttrUnionFromProtoAt(*source, value);
      return sink.Put<AttrUnion>(key, std::move(value));
    }
    // Reached by types with no overwrite, such as kUint64Vector2_t, which TypeOfMember doesn't
    // return and the server loader turns away beforehand.
    default: return false;
  }
}

// Adds the attribute's values to the end of the vector held. A null source reads as an empty
// array, so nothing is added.
bool StoreAppend(ValueSink& sink, const AttributeGate& gate, int32_t key, WBAttrDataType type,
                 const WBAttribute* source) {
  const WBAttribute& src = source != nullptr ? *source : WBAttribute::default_instance();
  // V appears in no parameter and so can't be deduced, which is why the calls below spell out
  // operator()<float> and the like.
  auto append = [&]<typename V>(const auto& values, size_t limit) {
    // The limit is on the vector after the append, not on what one record brings; otherwise many
    // small appends could pass it together. With 1,048,000 floats held, another 1,000 would make
    // 1,049,000, above 1,048,576, so the whole append is refused and the vector stays as it was.
    const size_t total =
        StoredSize<std::vector<V>>(sink.Element(), key) + static_cast<size_t>(values.size());
    if (!WithinLimit(gate.Loader(), key, total, limit)) return false;
    return sink.template Append<V>(key, values);
  };
  switch (type) {
    case T::kFloatVector_t:
      return append.operator()<float>(src.val_float_array().val(), WBWireLimits::kMaxFloats);
    case T::kUint32Vector_t:
      return append.operator()<uint32_t>(src.val_fixed32_array().val(), WBWireLimits::kMaxIds);
    case T::kUint64Vector_t:
      return append.operator()<uint64_t>(src.val_fixed64_array().val(), WBWireLimits::kMaxIds);
    // Scalars, pairs and the five-float type can't grow, so an append to them stores nothing.
    default: return false;
  }
}

// Checks a reorder request and hands it to the element, which does the reordering. Refusals are
// logged and leave the list alone; the caller gets no result.
void Reorder(CWBElement& element, const char* loader, int32_t key,
             const CompFixed64ArrayReorder& request) {
  std::list<uint64_t> list;
  // The copy serves to find out whether the key holds a list at all; the reorder below works on
  // the element's own attribute.
  if (element.GetListAttr(key, list) != 0) {
    util::SdkLog(kLogError, "[%s] attr_id: %d has no list to reorder.", loader, key);
    return;
  }
  // Bounds the ids named in the request, not the length of the list held.
  if (!WithinLimit(loader, key, static_cast<size_t>(request.val_size()), WBWireLimits::kMaxIds)) {
    return;
  }
  element.ReorderAttribute(key, request, false);
}

// Tells by run-time type, since the loaders receive documents and pages through the same
// CWBElement pointer and the flag handled below exists on CWBObj.
bool IsObject(CWBElement& element) { return dynamic_cast<CWBObj*>(&element) != nullptr; }

// Lowers the flag that LoadWBObjFromArchive set before loading; nothing in the client loader
// raises it again. Does nothing for an element that is no CWBObj.
void ClearFlagA(CWBElement& element) {
  if (auto* obj = dynamic_cast<CWBObj*>(&element)) obj->SetLocalFlagA(false);
}

}  // namespace

// The checks run from cheapest to dearest, and the message is left untouched until the last one.
// Callers must look at the result: a failed parse may leave the message partly filled.
bool ParseWBMessage(const void* data, size_t size, WBMessage& message) {
  if (data == nullptr || size == 0) {
    util::SdkLog(kLogError, "[ProtoFactory::ParseWBMessage] no bytes to parse.");
    return false;
  }
  // Besides bounding the work, the cap of 16,777,216 bytes keeps the size within int, which the
  // cast for ParseFromArray below depends on.
  if (size > WBWireLimits::kMaxMessageBytes) {
    util::SdkLog(kLogError, "[ProtoFactory::ParseWBMessage] %zu bytes, more than a message may "
                 "hold; dropped.", size);
    return false;
  }
  // Works on the raw bytes, so a refusal comes before any record has been built from them.
  if (!sync::ParseFitsMemoryBound(sync::WireRoot::kMessage, data, size,
                                  "ProtoFactory::ParseWBMessage")) {
    return false;
  }
  // ParseFromArray clears the message first, so one used before carries nothing over from its
  // earlier content.
  if (!message.ParseFromArray(data, static_cast<int>(size))) {
    util::SdkLog(kLogError, "[ProtoFactory::ParseWBMessage] %zu bytes are no message; dropped.",
                 size);
    return false;
  }
  return true;
}

namespace {

// Settings for the arena behind WBArenaMessage.
google::protobuf::ArenaOptions PackageArenaOptions() {
  google::protobuf::ArenaOptions options;
  // Blocks of 32 KiB: a package of several MB takes a few hundred. Smaller than the sizes at
  // which the C library hands blocks to the system (page faults on every package) or, when one
  // is freed, sweeps up all its small free chunks.
  options.start_block_size = 32u << 10;
  // Equal to the start size on purpose: an arena otherwise makes each new block larger than the
  // last, up to this maximum, and would leave the size range chosen above. A single allocation too
  // large for a block still gets a bigger one.
  options.max_block_size = 32u << 10;
  return options;
}

}  // namespace

// The arena has to exist before the message made on it, which holds because arena_ is declared
// first. The arena owns the message, so message_ must not be deleted, and references taken from
// Message() end with this object.
WBArenaMessage::WBArenaMessage()
    : arena_(PackageArenaOptions()),
      message_(google::protobuf::Arena::CreateMessage<WBMessage>(&arena_)) {}

// Opens the conversion to callers outside this unit. The nesting limits are applied by
// StoreOverwrite, not here, so a caller passing a received attribute has to measure it beforehand.
void WBDataProto::AttrUnionFromProto(const WBAttribute& attribute, AttrUnion& value) {
  AttrUnionFromProtoAt(attribute, value);
}

// Common entry for pages, documents and objects. The mode decides where a value's type comes from:
// the member that arrived (client) or the built-in table's entry for the key (server). Gives 0, or
// 2 without an element or record.
int WBDataProto::LoadElementFromArchive(const std::shared_ptr<CWBElement>& element,
                                        const WBDataElement* record, WBLoadKind kind) {
  // Makes room once instead of growing attribute by attribute. The sum is an upper bound, as a key
  // that is repeated or already held takes no new place. Null arguments are let through, because
  // the loaders below log them and return 2.
  if (kind == WBLoadKind::kFresh && element && record != nullptr) {
    element->ReserveAttributes(element->Attributes().size() +
                               static_cast<size_t>(record->attributes_size()));
  }
  if (IsSDKClientMode()) return LoadWBElementFromArchiveClient(element, record, kind);
  return WBDataProtoServer::LoadWBElementFromArchive(element, record, kind);
}

// Applies the attributes in record order, each on its own: a refused one is skipped and the next
// still applies, and when a key is overwritten twice the later value stands. A key in neither
// table is accepted and its type learned from the first value stored.
int WBDataProto::LoadWBElementFromArchiveClient(const std::shared_ptr<CWBElement>& element,
                                                const WBDataElement* record, WBLoadKind kind) {
  static constexpr const char* kLoader = "WBDataProto::LoadWBElementFromArchiveClient";
  if (!element || record == nullptr) {
    util::SdkLog(kLogError, "[WBDataProto::LoadWBElementFromArchiveClient] no element or record.");
    return 2;
  }
  const bool is_obj = IsObject(*element);
  const AttributeGate gate(kLoader, *element, kind);
  ValueSink sink(*element, kind);
  // Asked once per record: a page package has thousands of attributes.
  const bool progress_logged = util::SdkLogOn(kLogInfo);
  for (const WBAttribute& attribute : record->attributes()) {
    const int32_t key = static_cast<int32_t>(attribute.attr_id());
    if (progress_logged) {
      util::SdkLog(kLogInfo,
                   "[WBDataProto::LoadWBElementFromArchiveClient] loading element ID: "
                   "{E}%lld{/E}, attr_id: %d",
                   static_cast<long long>(record->id()), key);
    }
    // One look-up of the key's type serves every check below.
    const std::optional<WBAttrDataType> in_builtin = FindBuiltinAttrDataType(key);
    // The built-in type wins, and the learned table is searched only when there is none.
    // in_builtin is kept apart because the flag below depends on the built-in table alone.
    const std::optional<WBAttrDataType> known =
        in_builtin ? in_builtin : FindKnownAttrDataType(key);
    // A key learned from an earlier record still clears the flag: only the built-in table counts
    // here.
    if (is_obj && !in_builtin) ClearFlagA(*element);
    const Case member = attribute.attr_data_case();
    const std::optional<WBAttrDataType> carried = TypeOfMember(member);
    if (!carried) {
      util::SdkLog(kLogError, "[WBDataProto::LoadWBElementFromArchiveClient] unexpected "
                   "AttrDataCase: %u ", static_cast<uint32_t>(member));
      if (is_obj) ClearFlagA(*element);
      continue;
    }
    // The member says what arrived, the operation what to do with it. Each branch below checks
    // that the two fit.
    const auto operation = static_cast<AttrOperation>(attribute.operation());
    // Only noted: with the overwrite operation the empty map is still stored and replaces the
    // entries held.
    if (member == WBAttribute::kValMapfixed64String &&
        attribute.val_mapfixed64_string().val_kv().empty()) {
      util::SdkLog(kLogError, "[WBDataProto::LoadWBElementFromArchiveClient] empty AttrDataCase: "
                   "kValMapfixed64String ");
    }
    if (operation == AttrOperation::kAttrOverwrite) {
      // TypeOfMember gives a reorder request the list type, so StoreOverwrite would read the unset
      // val_fixed64_list and replace the key's list with an empty one.
      if (member == WBAttribute::kValFixed64ArrayReorder) continue;
      // Both checks must come before the store, as a typed update would already have changed the
      // element and told its observers.
      if (!gate.IdentityKept(attribute) || !gate.TypeAgrees(key, *carried, known)) continue;
      if (!StoreOverwrite(sink, gate, key, *carried, &attribute)) continue;
      // Keys carrying double, int32 or int64 are left out of the learned table, so for them
      // TypeAgrees has only the holder on the element itself to compare with.
      const bool registers = *carried != T::kDouble_t && *carried != T::kInt32_t &&
                             *carried != T::kInt64_t;
      // Placed after the store so that a refused value teaches nothing. Once a key in neither
      // table has arrived as a float and been learned, a later record bringing a string under it
      // is refused, on whichever element it lands.
      if (registers && !known) RegisterAttrDataType(key, *carried);
      if (member == WBAttribute::kValFixed64 && key == WBAttr::kParentID) {
        util::SdkLog(kLogInfo,
                     "[WBDataProto::LoadWBElementFromArchiveClient] Set parent id. this element = "
                     "%lld, parent id = %lld",
                     static_cast<long long>(element->GetID()),
                     static_cast<long long>(attribute.val_fixed64()));
      }
    } else if (operation == AttrOperation::kAttrAppendToArray) {
      if (member == WBAttribute::kValMapfixed64String) {
        util::SdkLog(kLogError, "[WBDataProto::LoadWBElementFromArchiveClient] "
                     "AttrDataCase::kValMapfixed64String, AttrOperation::kAttrAppendToArray not "
                     "implemented.");
      } else if (member == WBAttribute::kValFixed64List) {
        util::SdkLog(kLogError, "[WBDataProto::LoadWBElementFromArchiveClient] "
                     "AttrDataCase::kValFixed64List, AttrOperation::kAttrAppendToArray not "
                     "implemented.");
      } else if (member == WBAttribute::kValFloatArray || member == WBAttribute::kValFixed32Array ||
                 member == WBAttribute::kValFixed64Array) {
        // Needed as much as for an overwrite: floats appended to a key known as kFloat5_t are
        // refused here, which keeps that vector at five values. An append doesn't register the
        // key.
        if (gate.TypeAgrees(key, *carried, known)) {
          StoreAppend(sink, gate, key, *carried, &attribute);
        }
      } else if (member == WBAttribute::kValAttributeArray) {
        util::SdkLog(kLogError, "[WBDataProto::LoadWBElementFromArchiveClient] attr_id: %d, nested "
                     "attributes with operation %u are not applied.", key,
                     static_cast<uint32_t>(operation));
      }
    } else if (operation == AttrOperation::kAttrReorderArray) {
      if (member == WBAttribute::kValFixed64ArrayReorder) {
        // Checked as a list, since the request itself carries only instructions for one. Reorder
        // then makes sure that the element really holds a list.
        if (gate.TypeAgrees(key, T::kListUint64_t, known)) {
          Reorder(*element, kLoader, key, attribute.val_fixed64_array_reorder());
        }
      } else if (member == WBAttribute::kValAttributeArray) {
        util::SdkLog(kLogError, "[WBDataProto::LoadWBElementFromArchiveClient] attr_id: %d, nested "
                     "attributes with operation %u are not applied.", key,
                     static_cast<uint32_t>(operation));
      }
    } else if (member == WBAttribute::kValAttributeArray) {
      util::SdkLog(kLogError, "[WBDataProto::LoadWBElementFromArchiveClient] attr_id: %d, nested "
                   "attributes with operation %u are not applied.", key,
                   static_cast<uint32_t>(operation));
    }
  }
  // Says that the record was gone through, not that each value was stored; refusals show in the
  // log alone.
  return 0;
}

// Here the key decides the type and the member has to follow it. Keys outside the built-in table
// are logged and skipped, even those the client loader would have learned.
int WBDataProtoServer::LoadWBElementFromArchive(const std::shared_ptr<CWBElement>& element,
                                                const WBDataElement* record, WBLoadKind kind) {
  static constexpr const char* kLoader = "WBDataProto::LoadWBElementFromArchive";
  if (!element || record == nullptr) {
    util::SdkLog(kLogError, "[WBDataProto::LoadWBElementFromArchive]");
    return 2;
  }
  const AttributeGate gate(kLoader, *element, kind);
  ValueSink sink(*element, kind);
  for (const WBAttribute& attribute : record->attributes()) {
    const int32_t key = static_cast<int32_t>(attribute.attr_id());
    const std::optional<WBAttrDataType> known = WBDataProto::FindBuiltinAttrDataType(key);
    if (!known) {
      util::SdkLog(kLogError, "[WBDataProto::LoadWBElementFromArchive] unexpected attr_id: %d ", key);
      continue;
    }
    const WBAttrDataType type = *known;
    // Types this loader doesn't store. The `continue` below acts on the attribute loop, not on the
    // switch, so the next attribute is taken.
    switch (type) {
      case T::kUndefined_t:
      case T::kInt32_t:
      case T::kInt64_t:
      case T::kDouble_t:
      case T::kUint64Vector2_t:
      case T::kAttrUnion_t:
        util::SdkLog(kLogError, "[WBDataProto::LoadWBElementFromArchive] unexpected attribute data "
                     "type: %u ", static_cast<uint32_t>(type));
        continue;
      default: break;
    }
    // The member of the key's type, or none: then the value is the type's zero.
    const WBAttribute* source = TypeOfMember(attribute.attr_data_case()) == type &&
                                        attribute.attr_data_case() !=
                                            WBAttribute::kValFixed64ArrayReorder
                                    ? &attribute
                                    : nullptr;
    const auto operation = static_cast<AttrOperation>(attribute.operation());
    // The log line doesn't stop the store: with the overwrite operation an empty map replaces the
    // entries held.
    if (type == T::kMapFixed64String_t &&
        (source == nullptr || attribute.val_mapfixed64_string().val_kv().empty())) {
      util::SdkLog(kLogError, "[WBDataProto::LoadWBElementFromArchive] empty attribute type: "
                   "kMapFixed64String_t ");
    }
    if (operation == AttrOperation::kAttrOverwrite) {
      // Given the attribute itself, not `source`. On an update, an id sent in the wrong member
      // therefore counts as a change and is dropped, where storing the null source would set the
      // id to 0.
      if (!gate.IdentityKept(attribute)) continue;
      // For a key of type kFloat5_t, a record carrying a float array has a null source, since
      // TypeOfMember gives kFloatVector_t, and five zeros are stored. The type needs no TypeAgrees
      // check against the table, having come from it.
      StoreOverwrite(sink, gate, key, type, source);
    } else if (operation == AttrOperation::kAttrAppendToArray) {
      if (type == T::kMapFixed64String_t) {
        util::SdkLog(kLogError, "[WBDataProto::LoadWBElementFromArchive] "
                     "WBAttrDataType::kMapFixed64String_t, AttrOperation::kAttrAppendToArray not "
                     "implemented.");
      } else if (type == T::kListUint64_t) {
        util::SdkLog(kLogError, "[WBDataProto::LoadWBElementFromArchive] "
                     "WBAttrDataType::kListUint64_t, AttrOperation::kAttrAppendToArray not "
                     "implemented.");
      } else {
        // Types that can't grow end in StoreAppend's default case, and a null source adds no
        // values.
        StoreAppend(sink, gate, key, type, source);
      }
    } else if (operation == AttrOperation::kAttrReorderArray && type == T::kListUint64_t) {
      // val_fixed64_array_reorder may only be passed on when it is the member set; otherwise an
      // empty request stands in for it.
      const bool has_reorder = attribute.attr_data_case() == WBAttribute::kValFixed64ArrayReorder;
      Reorder(*element, kLoader, key,
              has_reorder ? attribute.val_fixed64_array_reorder()
                          : CompFixed64ArrayReorder::default_instance());
    }
  }
  return 0;
}

// Reads the record twice: first for the kind, which decides whether the object can be reused, then
// to load the values. Gives 2 without a record or when no object could be made, 6 when the kind is
// missing or malformed, else the loader's result.
int WBDataProto::LoadWBObjFromArchive(std::shared_ptr<CWBObj>& obj, const WBDataElement* record,
                                      const WBObjMaker& make, WBLoadKind new_object) {
  util::SdkLog(kLogInfo,
               "[WBDataProto::LoadWBObjFromArchive] Load an object from proto WBDataElement");
  if (record == nullptr) {
    util::SdkLog(kLogError, "[WBDataProto::LoadWBObjFromArchive] proto not found");
    return 2;
  }
  bool all_known = true;
  uint32_t kind = 0;
  // The loop runs on after finding the kind because all_known needs each key checked. If the kind
  // is repeated, the last one counts.
  for (const WBAttribute& attribute : record->attributes()) {
    const int32_t key = static_cast<int32_t>(attribute.attr_id());
    if (!FindBuiltinAttrDataType(key)) all_known = false;
    if (key != WBAttr::kObjType) continue;
    if (attribute.attr_data_case() != WBAttribute::kValFixed32) {
      util::SdkLog(kLogError, "[WBDataProto::LoadWBObjFromArchive] objtype should be Fixed32");
      // Leaves before `obj` is touched, so the caller's object survives a malformed record.
      return 6;
    }
    kind = attribute.val_fixed32();
    util::SdkLog(kLogInfo,
                 "[WBDataProto::LoadWBObjFromArchive] objtype verified from WBAttr::kObjType");
  }
  // 0 serves as "no kind found", so a record without the attribute and one carrying 0 end the same
  // way.
  if (kind == 0) {
    util::SdkLog(kLogError, "[WBDataProto::LoadWBObjFromArchive] objtype is incorrect");
    return 6;
  }
  if (obj) {
    uint32_t current = 0;
    obj->GetObjType(current);
    // An object can't change its kind, so one of another kind is let go and replaced below. Only
    // this pointer is released; if no new object can be made, the caller is left with none.
    if (current != kind) obj.reset();
  }
  // Stays kUpdate when the object passed in was kept, so the gate protects its id and kind from
  // the record.
  WBLoadKind load = WBLoadKind::kUpdate;
  if (!obj) {
    const bool fresh = new_object == WBLoadKind::kFresh;
    // The maker comes first even for a fresh load. Its object is then filled without data events,
    // so with kFresh it must return one that nothing observes yet.
    if (make) {
      obj = make(kind);
    } else if (fresh) {
      // The record's attribute count goes along as the number of attributes to expect.
      obj = data::WBDataFactory::CreateFreshWBObj(kind,
                                                  static_cast<size_t>(record->attributes_size()));
    } else {
      obj = std::dynamic_pointer_cast<CWBObj>(data::WBDataFactory::CreateWBObj(kind));
    }
    if (!obj) return 2;
    load = fresh ? WBLoadKind::kFresh : WBLoadKind::kWhole;
  }
  // Has to come before the load: the client loader may clear the flag for a member it doesn't
  // accept, and setting it afterwards would undo that.
  obj->SetLocalFlagA(all_known);
  return LoadElementFromArchive(obj, record, load);
}

// Tells a newly loaded object which keys its record carried. Call it after the load, when the
// values are in place, as LoadWBPageFromArchive does before inserting the object. Outside client
// mode it returns 0 before looking at its arguments.
int WBDataProto::InitLocalAttrFromArchive(const std::shared_ptr<CWBObj>& obj,
                                          const WBDataElement* record) {
  if (!IsSDKClientMode()) return 0;
  util::SdkLog(kLogInfo, "[WBDataProto::InitLocalAttrFromArchive] Load object local attr from "
               "proto WBDataElement");
  if (record == nullptr) {
    util::SdkLog(kLogError, "[WBDataProto::InitLocalAttrFromArchive] proto not found");
    return 2;
  }
  if (!obj) {
    util::SdkLog(kLogError, "[WBDataProto::InitLocalAttrFromArchive] obj not found");
    return 2;
  }
  std::vector<uint32_t> keys;
  keys.reserve(static_cast<size_t>(record->attributes_size()));
  // The keys come from the record, not from what was stored, so they include those of attributes
  // the loader refused.
  for (const WBAttribute& attribute : record->attributes()) keys.push_back(attribute.attr_id());
  obj->OnAttributesChanged(keys);
  return 0;
}

// The counterpart of InitLocalAttrFromArchive for an object already on a page: it passes on the
// same keys and then brings the page's index up to date if need be.
int WBDataProto::UpdateLocalAttrFromArchive(const std::shared_ptr<data::CWBPage>& page,
                                            const std::shared_ptr<CWBObj>& obj,
                                            const WBDataElement* record) {
  if (!IsSDKClientMode()) return 0;
  util::SdkLog(kLogInfo, "[WBDataProto::UpdateLocalAttrFromArchive] Load object local attr from "
               "proto WBDataElement");
  // Names the first thing missing, in the order record, object, page.
  const char* missing = record == nullptr ? "proto" : !obj ? "obj" : !page ? "page" : nullptr;
  if (missing != nullptr) {
    util::SdkLog(kLogError, "[WBDataProto::UpdateLocalAttrFromArchive] %s not found", missing);
    return 2;
  }
  std::vector<uint32_t> keys;
  keys.reserve(static_cast<size_t>(record->attributes_size()));
  for (const WBAttribute& attribute : record->attributes()) keys.push_back(attribute.attr_id());
  obj->OnAttributesChanged(keys);
  // The index is touched only when the object says that these keys affect its bounds, so a change
  // of other attributes costs no index work. Objects from a page archive are indexed by
  // LoadWBPageFromArchive once inserted.
  if (obj->NeedsBoundsUpdate(keys)) page->UpdateObjInIndex(*obj);
  return 0;
}

}  // namespace wbsdk::proto
