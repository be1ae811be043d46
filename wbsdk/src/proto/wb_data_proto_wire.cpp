// Page packages written straight from the elements: the wire form of each element record, sized
// first and then written into one buffer, with no message built per record or attribute.
#include <bit>
#include <cstdint>
#include <cstring>
#include <list>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "wbsdk/src/data/wb_element.h"
#include "wbsdk/src/proto/wb_data_proto.h"
#include "wbsdk/src/util/wb_sdk_logger.h"

namespace wbsdk::proto {

using data::AttrDataAs;
using data::CWBElement;
using data::IWBMutableAttrData;
namespace WBAttr = data::WBAttr;

namespace {

// Numbers reach the buffer through memcpy, while the protobuf encoding stores fixed-width values
// low byte first. A big-endian host would write every such value reversed, so the build stops
// there instead.
static_assert(std::endian::native == std::endian::little,
              "fixed-width wire values are copied as they lie in memory");

constexpr int kLogWarning = 2;
constexpr int kLogError = 3;

using T = WBAttrDataType;

// Wire types of the protobuf encoding.
constexpr uint32_t kVarint = 0;
// The wire type tells a reader how far a field extends, so even one that doesn't know the field
// number can skip it. Size and write code must agree on the type for each field.
constexpr uint32_t kFixed64 = 1;
constexpr uint32_t kDelimited = 2;
constexpr uint32_t kFixed32 = 5;

// Field numbers of the messages written here (wbsdk.proto, wb_attribute.proto).
constexpr uint32_t kMessageHeader = 1;
constexpr uint32_t kMessagePageArchive = 4;
constexpr uint32_t kArchiveDocId = 1;
constexpr uint32_t kArchivePageElement = 2;
constexpr uint32_t kArchiveObjElements = 3;
constexpr uint32_t kElementId = 1;
constexpr uint32_t kElementAttributes = 2;
constexpr uint32_t kAttrId = 1;
constexpr uint32_t kValBool = 3;
constexpr uint32_t kValFixed32 = 4;
constexpr uint32_t kValFixed64 = 5;
constexpr uint32_t kValFloat = 6;
constexpr uint32_t kValString = 7;
constexpr uint32_t kValFloatArray = 9;
constexpr uint32_t kValFixed64Array = 10;
constexpr uint32_t kValFixed32Array = 11;
constexpr uint32_t kValFloatUint32Pair = 12;
constexpr uint32_t kValUint32Pair = 13;
constexpr uint32_t kValFloatPair = 14;
constexpr uint32_t kValFloat5 = 15;
// From field 16 up the tag no longer fits one byte: 16 << 3 | 2 is 130, which takes two varint
// bytes. TagSize accounts for this, so tag widths should not be hard-coded as 1.
constexpr uint32_t kValMap = 16;
constexpr uint32_t kValFixed64List = 18;
constexpr uint32_t kPackedValues = 1;  // `val` of the array messages, `val_kv` of the map
constexpr uint32_t kMapKey = 1;
constexpr uint32_t kMapValue = 2;

// Counts seven-bit groups, starting at 1 because zero still takes a byte: 127 gives 1, 128 gives
// 2, 300 gives 2. The loop must stay in step with PutVarint, which emits exactly this many bytes.
constexpr size_t VarintSize(uint64_t value) {
  size_t size = 1;
  while (value >= 0x80) {
    value >>= 7;
    ++size;
  }
  return size;
}

constexpr uint32_t Tag(uint32_t field, uint32_t wire_type) { return field << 3 | wire_type; }
// The wire type fills only the low three bits, so it can't change the length and 0 serves for
// every type.
constexpr size_t TagSize(uint32_t field) { return VarintSize(Tag(field, 0)); }

// A length-delimited field of a body of `size` bytes: tag, length, body.
constexpr size_t DelimitedSize(uint32_t field, size_t size) {
  return TagSize(field) + VarintSize(size) + size;
}

// Writes low groups first, with the high bit set on every byte but the last. For 300 the first
// byte is 0xAC, 300 >> 7 leaves 2, and the last byte is 0x02. Returns the position after the last
// byte, as all the Put functions do, so that calls can be nested.
uint8_t* PutVarint(uint64_t value, uint8_t* out) {
  while (value >= 0x80) {
    *out++ = static_cast<uint8_t>(value | 0x80);
    value >>= 7;
  }
  *out++ = static_cast<uint8_t>(value);
  return out;
}

uint8_t* PutTag(uint32_t field, uint32_t wire_type, uint8_t* out) {
  return PutVarint(Tag(field, wire_type), out);
}

uint8_t* PutBytes(const void* data, size_t size, uint8_t* out) {
  // An empty container may give a null data pointer, which memcpy must not receive even for zero
  // bytes.
  if (size != 0) std::memcpy(out, data, size);
  return out + size;
}

// Writes only the tag and length. The caller must follow with exactly `size` bytes, or a reader
// will misplace every later field.
uint8_t* PutDelimitedHead(uint32_t field, size_t size, uint8_t* out) {
  return PutVarint(size, PutTag(field, kDelimited, out));
}

// The wire type follows from the width of V, so V must be a 4-byte or 8-byte type. There is no
// zero test here: oneof members and map keys are written even when they are zero.
template <typename V>
uint8_t* PutFixed(uint32_t field, V value, uint8_t* out) {
  out = PutTag(field, sizeof(V) == 8 ? kFixed64 : kFixed32, out);
  return PutBytes(&value, sizeof(V), out);
}

// proto3 writes a plain (not oneof) scalar only when it is not zero: a float by its bits, so
// that -0 is written.
template <typename V>
bool Present(V value) {
  if constexpr (std::is_same_v<V, float>) return std::bit_cast<uint32_t>(value) != 0;
  return value != V{};
}

// The size PutPlain will write, zero for an absent value. Floats take four fixed bytes and
// integers a varint, so field 2 holding 300 takes 1 + 2 = 3 bytes.
template <typename V>
size_t PlainSize(uint32_t field, V value) {
  if (!Present(value)) return 0;
  if constexpr (std::is_same_v<V, float>) return TagSize(field) + 4;
  return TagSize(field) + VarintSize(value);
}

// Skips a value on the same Present test as PlainSize. The two must change together, since
// enclosing lengths are computed from PlainSize before anything is written here.
template <typename V>
uint8_t* PutPlain(uint32_t field, V value, uint8_t* out) {
  if (!Present(value)) return out;
  if constexpr (std::is_same_v<V, float>) return PutFixed(field, value, out);
  return PutVarint(value, PutTag(field, kVarint, out));
}

// A message holding one packed list of fixed-width values (the array and list messages).
template <typename V>
size_t PackedBodySize(size_t count) {
  // An empty list gives an empty message body, without even the tag of the packed field. Three
  // floats give 1 + 1 + 12 = 14 bytes.
  return count == 0 ? 0 : DelimitedSize(kPackedValues, count * sizeof(V));
}

template <typename Container>
uint8_t* PutPacked(const Container& values, uint8_t* out) {
  using V = typename Container::value_type;
  if (values.empty()) return out;
  out = PutDelimitedHead(kPackedValues, values.size() * sizeof(V), out);
  // Contiguous containers are copied as one block. A std::list has no data(), so its values are
  // copied node by node to the same layout.
  if constexpr (requires { values.data(); }) {
    return PutBytes(values.data(), values.size() * sizeof(V), out);
  } else {
    for (V value : values) out = PutBytes(&value, sizeof(V), out);
    return out;
  }
}

// The key is fixed-width and always written, so its value has no effect on the size. An entry with
// the text "ab" takes 1 + 8 for the key and 1 + 1 + 2 for the text, 13 bytes in all.
size_t MapEntrySize(uint64_t /*key*/, const std::string& text) {
  return TagSize(kMapKey) + 8 + DelimitedSize(kMapValue, text.size());
}

// Points into the holder rather than copying, so the result lasts only as long as the holder's
// value. Null means the holder is not of the requested type, which SizeValue uses as its type
// check.
template <typename V>
const V* ValueOf(const IWBMutableAttrData* holder) {
  const auto* typed = AttrDataAs<V>(holder);
  return typed != nullptr ? &typed->value : nullptr;
}

// Element records in two passes: the first sizes every record (and logs what the whole-element
// form of ToProto logs), the second writes them, sizing each attribute again rather than keeping
// a plan per attribute, which would take as much memory as the values it describes.
class WBElementWire {
 public:
  // Sizes the record of the element; its size.
  size_t Size(const CWBElement& element);
  // Writes the record of the element, the next of those sized, in the same order.
  uint8_t* Write(const CWBElement& element, uint8_t* out);

 private:
  // How one attribute is written.
  struct Attr {
    int32_t key;
    WBAttrDataType type;
    // Borrowed from the element, which must outlive this plan.
    const IWBMutableAttrData* holder;
    size_t inner_size = 0;  // the body of a length-delimited member
    size_t value_size = 0;  // the oneof member as written (0 for an attribute of its key only)
    size_t body_size = 0;   // the whole attribute message
  };

  // The attribute as written, with the id when it is the element id; none when it is not
  // written at all. Logs only while sizing.
  std::optional<Attr> Layout(int32_t key, const IWBMutableAttrData* holder, uint64_t& id);
  // Sizes the attribute's member; false when the attribute is not written at all.
  bool SizeValue(Attr& attr, uint64_t& id);
  uint8_t* WriteValue(const Attr& attr, uint8_t* out);

  // Set by Size and cleared by Write. It keeps Layout, which runs in both passes, from logging
  // twice or serializing nested values again.
  bool sizing_ = true;
  // Members protobuf wrote for nested values while sizing, taken in the same order by Write.
  std::vector<std::string> nested_;
  // Index of the first nested value not yet written. WriteValue advances it and SizeValue only
  // reads it, so in the write pass each Layout must be followed by its WriteValue before the next
  // Layout.
  size_t next_nested_ = 0;
};

// Two outcomes leave value_size at zero in different ways: returning false drops the whole
// attribute, while returning true without a size keeps the attribute with its key alone.
bool WBElementWire::SizeValue(Attr& attr, uint64_t& id) {
  const int32_t key = attr.key;
  const IWBMutableAttrData* holder = attr.holder;
  auto mismatch = [&] {
    if (sizing_) {
      util::SdkLog(kLogError, "[WBDataProto::ToProto] attr_id: %d holds a value of another type.",
                   key);
    }
    return false;
  };
  auto fixed = [&](uint32_t field, size_t width) {
    attr.value_size = TagSize(field) + width;
    return true;
  };
  // Records both the inner size, needed later for the length prefix, and the full member size. An
  // empty string or vector still gets a tag and a zero length, so a reader can tell which member
  // was set.
  auto delimited = [&](uint32_t field, size_t inner) {
    attr.inner_size = inner;
    attr.value_size = DelimitedSize(field, inner);
    return true;
  };
  switch (attr.type) {
    // The test is on the pointer, not on the bool it points to, so a stored false is still
    // written. The width is 1 because either value fits one varint byte.
    case T::kBool_t: return ValueOf<bool>(holder) ? fixed(kValBool, 1) : mismatch();
    case T::kUint32_t: return ValueOf<uint32_t>(holder) ? fixed(kValFixed32, 4) : mismatch();
    case T::kUint64_t: {
      const auto* v = ValueOf<uint64_t>(holder);
      if (v == nullptr) return mismatch();
      // The id is only reported to the caller here. The attribute is also kept in the attribute
      // list, so a nonzero id appears twice in the record.
      if (key == WBAttr::kElementID) id = *v;
      return fixed(kValFixed64, 8);
    }
    case T::kFloat_t: return ValueOf<float>(holder) ? fixed(kValFloat, 4) : mismatch();
    case T::kFloat5_t: {
      const auto* v = ValueOf<std::vector<float>>(holder);
      if (v == nullptr) return mismatch();
      if (v->size() != 5) {
        if (!sizing_) return true;
        util::SdkLog(kLogError,
                     "[WBDataProto::ToProto] error msg: WBAttrDataType::kFloat5_t get unepxected "
                     "size %d ",
                     static_cast<int>(v->size()));
        return true;  // the key without a value
      }
      size_t inner = 0;
      // Elements become fields 1 to 5, and zeros are left out. The values {1, 0, 0, 0, 2} take 5 +
      // 5 = 10 bytes, with positions preserved by the field numbers.
      for (uint32_t i = 0; i < 5; ++i) inner += PlainSize(i + 1, (*v)[i]);
      return delimited(kValFloat5, inner);
    }
    case T::kString_t: {
      const auto* v = ValueOf<std::string>(holder);
      return v != nullptr ? delimited(kValString, v->size()) : mismatch();
    }
    case T::kFloatVector_t: {
      const auto* v = ValueOf<std::vector<float>>(holder);
      if (v == nullptr) return mismatch();
      return delimited(kValFloatArray, PackedBodySize<float>(v->size()));
    }
    case T::kFloatUint32Pair_t: {
      const auto* v = ValueOf<std::pair<float, uint32_t>>(holder);
      if (v == nullptr) return mismatch();
      return delimited(kValFloatUint32Pair, PlainSize(1, v->first) + PlainSize(2, v->second));
    }
    case T::kFloatPair_t: {
      const auto* v = ValueOf<std::pair<float, float>>(holder);
      if (v == nullptr) return mismatch();
      return delimited(kValFloatPair, PlainSize(1, v->first) + PlainSize(2, v->second));
    }
    case T::kUint32Pair_t: {
      const auto* v = ValueOf<std::pair<uint32_t, uint32_t>>(holder);
      if (v == nullptr) return mismatch();
      return delimited(kValUint32Pair, PlainSize(1, v->first) + PlainSize(2, v->second));
    }
    case T::kUint32Vector_t: {
      const auto* v = ValueOf<std::vector<uint32_t>>(holder);
      if (v == nullptr) return mismatch();
      return delimited(kValFixed32Array, PackedBodySize<uint32_t>(v->size()));
    }
    case T::kUint64Vector_t: {
      const auto* v = ValueOf<std::vector<uint64_t>>(holder);
      if (v == nullptr) return mismatch();
      return delimited(kValFixed64Array, PackedBodySize<uint64_t>(v->size()));
    }
    case T::kMapFixed64String_t: {
      const auto* v = ValueOf<std::map<uint64_t, std::string>>(holder);
      if (v == nullptr) return mismatch();
      // Unlike an empty vector or string, an empty map removes the attribute entirely, key
      // included.
      if (v->empty()) return false;
      size_t inner = 0;
      for (const auto& [entry_key, text] : *v) {
        // Each entry is its own length-delimited message, so the 13-byte entry for "ab" adds 1 + 1
        // + 13 = 15 here. The map's iteration order is the order on the wire in both passes.
        inner += DelimitedSize(kPackedValues, MapEntrySize(entry_key, text));
      }
      return delimited(kValMap, inner);
    }
    case T::kListUint64_t: {
      const auto* v = ValueOf<std::list<uint64_t>>(holder);
      if (v == nullptr) return mismatch();
      return delimited(kValFixed64List, PackedBodySize<uint64_t>(v->size()));
    }
    case T::kAttrUnion_t: {
      // Nested values are rare and of any depth: protobuf writes the member.
      const auto* v = ValueOf<AttrUnion>(holder);
      if (v == nullptr) return mismatch();
      if (sizing_) {
        WBAttribute nested;
        WBDataProto::AttrUnionToProto(&nested, *v);
        // The enclosing attribute writes its own id, so the nested message must hold only the
        // value. The serialized bytes already carry the member's tag and length and are appended
        // to the attribute body as they are.
        nested.clear_attr_id();
        nested_.push_back(nested.SerializeAsString());
        attr.value_size = nested_.back().size();
      } else {
        attr.value_size = nested_[next_nested_].size();
      }
      return true;
    }
    default: return false;  // undefined, local-only and message-only types
  }
}

// Decides whether and how an attribute is written. Both passes go through it, so what Size counted
// is what Write emits.
std::optional<WBElementWire::Attr> WBElementWire::Layout(int32_t key,
                                                         const IWBMutableAttrData* holder,
                                                         uint64_t& id) {
  const std::optional<WBAttrDataType> builtin = WBDataProto::FindBuiltinAttrDataType(key);
  if (!builtin && sizing_) {
    util::SdkLog(kLogWarning, "[WBDataProto::ToProto] unexpected attr_id: %d ", key);
  }
  // A key outside the built-in table is warned about but not yet rejected: it is still written if
  // the second lookup knows its type.
  const std::optional<WBAttrDataType> type =
      builtin ? builtin : WBDataProto::FindKnownAttrDataType(key);
  if (!type) {
    if (sizing_) {
      util::SdkLog(kLogError, "[WBDataProto::ToProto] attr_id: %d has an unknown data type.", key);
    }
    return std::nullopt;
  }
  if (*type == T::kUndefined_t) {
    if (sizing_) {
      util::SdkLog(kLogError, "[WBDataProto::ToProto] WBAttrDataType::kUndefined_t for attr: %d",
                   key);
    }
    return std::nullopt;
  }
  if (*type == T::kUint64Vector2_t ||
      static_cast<uint32_t>(*type) > static_cast<uint32_t>(T::kAttrUnion_t)) {
    return std::nullopt;
  }
  Attr attr{key, *type, holder};
  if (!SizeValue(attr, id)) return std::nullopt;
  // A key of zero adds no bytes, because PutPlain leaves it out as well.
  attr.body_size = PlainSize(kAttrId, static_cast<uint32_t>(key)) + attr.value_size;
  return attr;
}

// Sizes attributes in the order Write will visit them, which also fixes the order of nested_. The
// element must not change between the two passes, since lengths already computed would no longer
// match its contents.
size_t WBElementWire::Size(const CWBElement& element) {
  sizing_ = true;
  uint64_t id = 0;
  size_t size = 0;
  for (const auto& [key, holder] : element.Attributes()) {
    if (!holder) continue;
    if (std::optional<Attr> attr = Layout(key, holder.get(), id)) {
      size += DelimitedSize(kElementAttributes, attr->body_size);
    }
  }
  // A zero id is left out, matching the nonzero test in Write. When present it takes one tag byte
  // and eight value bytes.
  return size + (id != 0 ? TagSize(kElementId) + 8 : 0);
}

uint8_t* WBElementWire::WriteValue(const Attr& attr, uint8_t* out) {
  // This comes before the zero-size test because a nested value that serialized to nothing still
  // occupies a slot in nested_. Skipping it would shift every later nested value by one.
  if (attr.type == T::kAttrUnion_t) {
    const std::string& bytes = nested_[next_nested_++];
    return PutBytes(bytes.data(), bytes.size(), out);
  }
  if (attr.value_size == 0) return out;  // a five-float value of the wrong size: the key only
  const IWBMutableAttrData* holder = attr.holder;
  // Captures `out` by reference, so it writes at the current position. Its result must be assigned
  // or passed on, as it doesn't move `out` itself.
  auto head = [&](uint32_t field) { return PutDelimitedHead(field, attr.inner_size, out); };
  // The pointers from ValueOf are dereferenced without a test because Layout has just checked the
  // type of the same holder.
  switch (attr.type) {
    case T::kBool_t:
      out = PutTag(kValBool, kVarint, out);
      *out++ = *ValueOf<bool>(holder) ? 1 : 0;
      return out;
    case T::kUint32_t: return PutFixed(kValFixed32, *ValueOf<uint32_t>(holder), out);
    case T::kUint64_t: return PutFixed(kValFixed64, *ValueOf<uint64_t>(holder), out);
    case T::kFloat_t: return PutFixed(kValFloat, *ValueOf<float>(holder), out);
    case T::kFloat5_t: {
      const auto& v = *ValueOf<std::vector<float>>(holder);
      out = head(kValFloat5);
      for (uint32_t i = 0; i < 5; ++i) out = PutPlain(i + 1, v[i], out);
      return out;
    }
    case T::kString_t: {
      const auto& v = *ValueOf<std::string>(holder);
      return PutBytes(v.data(), v.size(), PutDelimitedHead(kValString, v.size(), out));
    }
    case T::kFloatVector_t:
      return PutPacked(*ValueOf<std::vector<float>>(holder), head(kValFloatArray));
    case T::kFloatUint32Pair_t: {
      const auto& v = *ValueOf<std::pair<float, uint32_t>>(holder);
      return PutPlain(2, v.second, PutPlain(1, v.first, head(kValFloatUint32Pair)));
    }
    case T::kFloatPair_t: {
      const auto& v = *ValueOf<std::pair<float, float>>(holder);
      return PutPlain(2, v.second, PutPlain(1, v.first, head(kValFloatPair)));
    }
    case T::kUint32Pair_t: {
      const auto& v = *ValueOf<std::pair<uint32_t, uint32_t>>(holder);
      return PutPlain(2, v.second, PutPlain(1, v.first, head(kValUint32Pair)));
    }
    case T::kUint32Vector_t:
      return PutPacked(*ValueOf<std::vector<uint32_t>>(holder), head(kValFixed32Array));
    case T::kUint64Vector_t:
      return PutPacked(*ValueOf<std::vector<uint64_t>>(holder), head(kValFixed64Array));
    case T::kMapFixed64String_t: {
      out = head(kValMap);
      for (const auto& [key, text] : *ValueOf<std::map<uint64_t, std::string>>(holder)) {
        out = PutDelimitedHead(kPackedValues, MapEntrySize(key, text), out);
        out = PutFixed(kMapKey, key, out);
        out = PutBytes(text.data(), text.size(), PutDelimitedHead(kMapValue, text.size(), out));
      }
      return out;
    }
    case T::kListUint64_t:
      return PutPacked(*ValueOf<std::list<uint64_t>>(holder), head(kValFixed64List));
    default: return out;
  }
}

// Writes only the record body. The caller has already put the tag and the length that Size
// returned.
uint8_t* WBElementWire::Write(const CWBElement& element, uint8_t* out) {
  sizing_ = false;
  // The id goes first on the wire: the value of key 1 when it is written as one (field 1).
  auto id_at = element.Attributes().find(WBAttr::kElementID);
  if (id_at != element.Attributes().end() && id_at->second) {
    const auto* id = ValueOf<uint64_t>(id_at->second.get());
    // Size learns the id from the attribute's declared type, while this reads it from the holder,
    // so the two agree as long as the id key is declared as kUint64_t.
    if (id != nullptr && *id != 0) out = PutFixed(kElementId, *id, out);
  }
  for (const auto& [key, holder] : element.Attributes()) {
    if (!holder) continue;
    uint64_t unused = 0;
    std::optional<Attr> attr = Layout(key, holder.get(), unused);
    if (!attr) continue;
    out = PutDelimitedHead(kElementAttributes, attr->body_size, out);
    out = PutPlain(kAttrId, static_cast<uint32_t>(key), out);
    out = WriteValue(*attr, out);
  }
  return out;
}

}  // namespace

// Lengths precede their contents on the wire, so sizes are worked out from the innermost record
// outwards before the buffer exists. With only the doc id "ab", the archive is 1 + 1 + 2 = 4 bytes
// and the package 1 + 1 + 4 = 6.
std::string WBDataProto::WritePagePackage(const WBMessageHeader* header, const std::string& doc_id,
                                          const CWBElement* page,
                                          const std::vector<const CWBElement*>& objects) {
  WBElementWire wire;
  // The page is sized before the objects because it is written before them, and nested values are
  // consumed in sizing order.
  const size_t page_size = page != nullptr ? wire.Size(*page) : 0;
  std::vector<size_t> sizes;
  sizes.reserve(objects.size());
  for (const CWBElement* obj : objects) {
    if (obj != nullptr) sizes.push_back(wire.Size(*obj));
  }
  size_t archive = doc_id.empty() ? 0 : DelimitedSize(kArchiveDocId, doc_id.size());
  if (page != nullptr) archive += DelimitedSize(kArchivePageElement, page_size);
  for (size_t size : sizes) archive += DelimitedSize(kArchiveObjElements, size);
  const std::string header_bytes = header != nullptr ? header->SerializeAsString() : std::string();
  // A header that serializes to nothing still gets its tag and a zero length, which keeps it
  // distinct from a null header.
  const size_t header_size =
      header != nullptr ? DelimitedSize(kMessageHeader, header_bytes.size()) : 0;
  // The archive field is written even when it is empty, so the smallest package is two bytes.
  const size_t total = header_size + DelimitedSize(kMessagePageArchive, archive);

  // The Put functions take no end pointer: they fill this buffer on the strength of `total` alone.
  // Any new field must therefore be added to the sizing above as well as to the writing below.
  std::string bytes(total, '\0');
  auto* out = reinterpret_cast<uint8_t*>(bytes.data());
  if (header != nullptr) {
    out = PutBytes(header_bytes.data(), header_bytes.size(),
                   PutDelimitedHead(kMessageHeader, header_bytes.size(), out));
  }
  out = PutDelimitedHead(kMessagePageArchive, archive, out);
  if (!doc_id.empty()) {
    out = PutDelimitedHead(kArchiveDocId, doc_id.size(), out);
    out = PutBytes(doc_id.data(), doc_id.size(), out);
  }
  if (page != nullptr) {
    out = wire.Write(*page, PutDelimitedHead(kArchivePageElement, page_size, out));
  }
  size_t next = 0;
  for (const CWBElement* obj : objects) {
    if (obj == nullptr) continue;
    // `sizes` has no entries for null objects, so `next` advances only for objects that are
    // written and can't be replaced by the loop position.
    out = wire.Write(*obj, PutDelimitedHead(kArchiveObjElements, sizes[next++], out));
  }
  return bytes;
}

}  // namespace wbsdk::proto
